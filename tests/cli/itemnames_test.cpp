// Tiles and folders named by UID or caption on the real menus: the same
// item whatever the filters hide, a refusal with the candidates when a name
// is missing or means several tiles.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::runCli;

namespace {

const QString kMenu = QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");

// A copy of the real menu with a hidden-UID file beside it that hides the
// Calendar (0x10005901): the default listing leaves it out.
struct Phone
{
    QTemporaryDir dir;
    QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    QString data = dir.filePath(QStringLiteral("data"));

    Phone()
    {
        QDir().mkpath(data);
        testsupport::writeAll(menu, testsupport::readAll(testsupport::phonePath(kMenu)));
        const QString hidden = dir.filePath(QStringLiteral("101F8847.txt"));
        EXPECT_EQ(runCli({"hidden", hidden, "new", "--template", "matrix"}, data).exitCode, 0);
        EXPECT_EQ(runCli({"hidden", hidden, "add", "0x10005901"}, data).exitCode, 0);
    }
    testsupport::CliRun run(QStringList args) const { return runCli(args, data); }
    // The captions of an ls listing's rows.
    QStringList captions(const QStringList &args) const
    {
        QStringList out;
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString &row : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
            out << row.section(u'\t', 3, 3);
        return out;
    }
};

} // namespace

TEST(CliItemNames, UidAndNameFindTheSameTileAsItsIndexAndHiddenTilesToo)
{
    Phone p;
    const QStringList shown = p.captions({"ls", p.menu});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QStringLiteral("Календарь"))) << "hidden by the list";
    const QStringList all = p.captions({"ls", p.menu, "--show-hidden"});
    const qsizetype contacts = shown.indexOf(QStringLiteral("Контакты"));
    ASSERT_GE(contacts, 0);

    // The same properties by index, UID (any case, with or without 0x) and caption.
    const auto byIndex = p.run({"props", p.menu, "--tile", QString::number(contacts), "--json"});
    ASSERT_EQ(byIndex.exitCode, 0) << byIndex.err.toStdString();
    for (const char *tile : {"uid:0x101F4CCE", "uid:101f4cce", "name:Контакты", "name:контакты"}) {
        const auto r = p.run({"props", p.menu, "--tile", tile, "--json"});
        EXPECT_EQ(r.exitCode, 0) << tile << r.err.toStdString();
        EXPECT_EQ(r.out, byIndex.out) << tile;
    }

    // The hidden Calendar is found by UID and by caption without --show-hidden.
    const auto hiddenByIndex =
        p.run({"props", p.menu, "--show-hidden", "--tile",
               QString::number(all.indexOf(QStringLiteral("Календарь"))), "--json"});
    ASSERT_EQ(hiddenByIndex.exitCode, 0) << hiddenByIndex.err.toStdString();
    for (const char *tile : {"uid:0x10005901", "name:Календарь"}) {
        const auto r = p.run({"props", p.menu, "--tile", tile, "--json"});
        EXPECT_EQ(r.exitCode, 0) << tile << r.err.toStdString();
        EXPECT_EQ(r.out, hiddenByIndex.out) << tile;
        EXPECT_TRUE(r.out.contains("\"uid\": \"0x10005901\"")) << r.out.toStdString();
    }

    // A hidden folder's content by its caption; the steps go on inside it.
    const QStringList plugins = p.captions({"ls", p.menu, "--folder", "name:mcsplugin_folder"});
    EXPECT_TRUE(plugins.contains(QStringLiteral("Connectivity")))
        << plugins.join(u',').toStdString();
    const QStringList games = p.captions({"ls", p.menu, "--folder", "name:Игры"});
    EXPECT_EQ(games, p.captions({"ls", p.menu, "--folder",
                                 QString::number(shown.indexOf(QStringLiteral("Игры")))}));
}

TEST(CliItemNames, AnEditByUidStaysOnItsItemWhenIndexesMove)
{
    Phone p;
    const QByteArray before = testsupport::readAll(p.menu);
    // Hiding the Contacts moves every later index; the UID still names it.
    ASSERT_EQ(p.run({"props", p.menu, "--tile", "uid:0x101F4CCE", "--flag", "+hidden"}).exitCode,
              0);
    EXPECT_FALSE(p.captions({"ls", p.menu}).contains(QStringLiteral("Контакты")));
    const auto shownAgain =
        p.run({"props", p.menu, "--tile", "uid:0x101F4CCE", "--flag", "-hidden"});
    ASSERT_EQ(shownAgain.exitCode, 0) << shownAgain.err.toStdString();
    EXPECT_TRUE(p.captions({"ls", p.menu}).contains(QStringLiteral("Контакты")));

    // Renaming a hidden item by UID, and moving a tile into a folder named by caption.
    const auto renamed = p.run({"rename", p.menu, "--tile", "uid:0x10005901", "--short", "Кал"});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err.toStdString();
    const QStringList afterRename = p.captions({"ls", p.menu, "--show-hidden"});
    EXPECT_TRUE(afterRename.contains(QStringLiteral("Кал")));
    EXPECT_FALSE(afterRename.contains(QStringLiteral("Календарь")));
    const auto moved =
        p.run({"move", p.menu, "--tile", "name:Контакты", "--to", "name:Приложения"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    EXPECT_FALSE(p.captions({"ls", p.menu}).contains(QStringLiteral("Контакты")));
    EXPECT_TRUE(p.captions({"ls", p.menu, "--folder", "name:Приложения"})
                    .contains(QStringLiteral("Контакты")));
    EXPECT_NE(testsupport::readAll(p.menu), before);
}

TEST(CliItemNames, MissingAndAmbiguousNamesExitTwoWithTheCandidates)
{
    Phone p;
    const QByteArray before = testsupport::readAll(p.menu);
    struct Case
    {
        QStringList args;
        const char *said;
        const char *candidate; // one of the candidates listed
    };
    const Case cases[] = {
        {{"delete", p.menu, "--tile", "name:<untitled folder>"},
         "matches several tiles",
         "name:<untitled folder>"},
        {{"ls", p.menu, "--folder", "name:<untitled folder>"},
         "matches several tiles",
         "name:<untitled folder>"},
        {{"delete", p.menu, "--tile", "uid:0x12345678"},
         "no tile matches uid:0x12345678",
         "uid:0x10005901"},
        {{"ls", p.menu, "--folder", "name:Игры/name:Нет"}, "no tile matches name:Нет", "name:"},
        {{"ls", p.menu, "--folder", "name:Контакты"}, "name:Контакты is not a folder", ""},
        {{"delete", p.menu, "--tile", "1,uid:0x101f4cce,name:Контакты"}, "given twice", ""},
        {{"move", p.menu, "--tile", "0", "--to", "name:Нет"},
         "no tile matches name:Нет",
         "name:Игры"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const auto r = p.run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        const QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.said))) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.candidate))) << err.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(testsupport::readAll(p.menu), before);
}
