// A whole editing session on every real phone menu, through quillon-cli's
// commands (run inside the test process; a few runs of the program itself
// check that the same session works through its arguments and exit codes): the
// real English DTD as language 01 and a small Russian one of our own as 16;
// a folder with entity names in both languages gets a shortcut, a URL item
// and an empty folder; items are renamed per language, moved into the
// self-closing folder, reordered and deleted; the result is saved in the
// three forms and each reopens to the same menu and languages.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::phonePath;
using testsupport::readAll;
using testsupport::runCli;
using testsupport::runCliInProcess;
using testsupport::writeAll;

namespace {

const QByteArray kRussian = "<!ENTITY qtn_apps_internet_grid \"Интернет\">\r\n"
                            "<!ENTITY qtn_apps_photos_grid \"Фото\">\r\n";

// One tile as ls --json prints it, without its text position.
QString row(const QJsonObject &o)
{
    return o.value("caption").toString() + QLatin1Char('|') +
           QString::number(o.value("kind").toInt()) + QLatin1Char('|') +
           o.value("iconKey").toString();
}

struct Session
{
    QTemporaryDir work;
    QString data01, data16; // data folders whose set.ini picks the default language
    QString menu;

    explicit Session(const QString &realMenu)
    {
        const QString content = work.filePath(QStringLiteral("in/Private/200113dd/content"));
        menu = content + QStringLiteral("/matrixmenudata.xml");
        writeAll(menu, readAll(realMenu));
        writeAll(content + QStringLiteral("/dtd/01/matrixmenudata.dtd"),
                 readAll(phonePath(
                     QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"))));
        writeAll(content + QStringLiteral("/dtd/16/matrixmenudata.dtd"), kRussian);
        data01 = work.filePath(QStringLiteral("data01"));
        data16 = work.filePath(QStringLiteral("data16"));
        writeAll(data01 + QStringLiteral("/set.ini"), "[Settings]\r\ndeflngid=01\r\n");
        writeAll(data16 + QStringLiteral("/set.ini"), "[Settings]\r\ndeflngid=16\r\n");
    }

    // Runs a command on the menu; a failure is reported with its message.
    // The session runs a hundred commands per menu, so they run inside this
    // process unless a separate program is asked for.
    testsupport::CliRun run(const QString &command, QStringList args, const QString &file = {},
                            const QString &data = {}, bool separateProcess = false) const
    {
        const QStringList all = QStringList{command, file.isEmpty() ? menu : file} + args;
        const QString dataDir = data.isEmpty() ? data01 : data;
        const auto r = separateProcess ? runCli(all, dataDir) : runCliInProcess(all, dataDir);
        EXPECT_EQ(r.exitCode, 0) << command.toStdString() << ": " << r.err.toStdString();
        return r;
    }

    // The tiles of a folder (index path, "" for the root) as rows.
    QStringList ls(const QString &folder, const QString &file = {}, const QString &data = {},
                   bool separateProcess = false) const
    {
        const auto r = run(QStringLiteral("ls"),
                           {QStringLiteral("--folder"), folder, QStringLiteral("--json")}, file,
                           data, separateProcess);
        QStringList rows;
        for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
            rows << row(v.toObject());
        return rows;
    }
    QStringList captions(const QString &folder, const QString &file = {},
                         const QString &data = {}) const
    {
        QStringList out;
        for (const QString &r : ls(folder, file, data))
            out << r.section(QLatin1Char('|'), 0, 0);
        return out;
    }
    QString entity(const QString &id, const char *lang, const QString &file = {}) const
    {
        return QString::fromUtf8(run(QStringLiteral("dtd"),
                                     {QStringLiteral("get"), id, QStringLiteral("--lang"),
                                      QString::fromLatin1(lang)},
                                     file)
                                     .out)
            .trimmed();
    }
};

QStringList realMenus()
{
    QStringList menus;
    QDirIterator it(phonePath(QStringLiteral("menu")), {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext())
        menus << it.next();
    menus.sort();
    return menus;
}

} // namespace

TEST(CliRoundTrip, EditSaveAndReopenEveryRealMenuWithTwoLanguages)
{
    const QStringList menus = realMenus();
    ASSERT_EQ(menus.size(), 7);
    for (const QString &real : menus) {
        SCOPED_TRACE(real.toStdString());
        Session s(real);
        // The program itself runs a few commands of the first menu's session.
        const bool program = real == menus.first();

        // Entity names show in the default language the settings choose.
        ASSERT_TRUE(s.captions(QString()).contains(QStringLiteral("Internet")));
        ASSERT_TRUE(s.captions(QString(), {}, s.data16).contains(QStringLiteral("Интернет")));
        const int rootCount = int(s.ls(QString()).size());

        // A folder named by entities in both languages, with three children.
        s.run(QStringLiteral("new-folder"),
              {QStringLiteral("--short"), QStringLiteral("&qtn_quillon_games_grid;"),
               QStringLiteral("--long"), QStringLiteral("&qtn_quillon_games_list;"),
               QStringLiteral("--title"), QStringLiteral("&qtn_quillon_games_title;")});
        for (const auto &[id, en, ru] :
             {std::tuple{"qtn_quillon_games_grid", "Games", "Игры"},
              std::tuple{"qtn_quillon_games_list", "Games list", "Список игр"},
              std::tuple{"qtn_quillon_games_title", "Games title", "Заголовок игр"}}) {
            s.run(QStringLiteral("dtd"),
                  {QStringLiteral("set"), QString::fromLatin1(id), QString::fromUtf8(en),
                   QStringLiteral("--lang"), QStringLiteral("01")});
            s.run(QStringLiteral("dtd"),
                  {QStringLiteral("set"), QString::fromLatin1(id), QString::fromUtf8(ru),
                   QStringLiteral("--lang"), QStringLiteral("16")});
        }
        const QString games = QString::number(rootCount);
        ASSERT_EQ(s.captions(QString()).value(rootCount), QStringLiteral("Games"));
        s.run(QStringLiteral("new-app"),
              {QStringLiteral("--folder"), games, QStringLiteral("--uid"),
               QStringLiteral("0x10005901"), QStringLiteral("--short"), QStringLiteral("Notes")});
        s.run(QStringLiteral("new-url"),
              {QStringLiteral("--folder"), games, QStringLiteral("--url"),
               QStringLiteral("http://example.com/"), QStringLiteral("--short"),
               QStringLiteral("Site")});
        s.run(QStringLiteral("new-folder"), {QStringLiteral("--folder"), games,
                                             QStringLiteral("--short"), QStringLiteral("Empty")});
        ASSERT_EQ(s.captions(games), (QStringList{QStringLiteral("Notes"), QStringLiteral("Site"),
                                                  QStringLiteral("Empty")}));
        ASSERT_TRUE(readAll(s.menu).contains("<menu:folder short_name=\"Empty\" />"));

        // Renaming: the folder's Russian names through the entity face, the
        // shortcut with a plain name.
        s.run(QStringLiteral("rename-entity"),
              {QStringLiteral("--tile"), games, QStringLiteral("--short-id"),
               QStringLiteral("qtn_quillon_games_grid"), QStringLiteral("--long-id"),
               QStringLiteral("qtn_quillon_games_list"), QStringLiteral("--title-id"),
               QStringLiteral("qtn_quillon_games_title"), QStringLiteral("--lang"),
               QStringLiteral("16"), QStringLiteral("--short"), QStringLiteral("Мои игры"),
               QStringLiteral("--long"), QStringLiteral("Мои игры списком"),
               QStringLiteral("--title"), QStringLiteral("Мои игры")});
        s.run(QStringLiteral("rename"),
              {QStringLiteral("--folder"), games, QStringLiteral("--tile"), QStringLiteral("0"),
               QStringLiteral("--short"), QStringLiteral("Заметки")});
        // Moving the URL item into the self-closing folder, reordering and
        // deleting the first item of the root.
        s.run(QStringLiteral("move"),
              {QStringLiteral("--folder"), games, QStringLiteral("--tile"), QStringLiteral("1"),
               QStringLiteral("--to"), games + QStringLiteral("/2")});
        ASSERT_EQ(s.captions(games),
                  (QStringList{QStringLiteral("Заметки"), QStringLiteral("Empty")}));
        ASSERT_EQ(s.captions(games + QStringLiteral("/1")), QStringList{QStringLiteral("Site")});
        s.run(QStringLiteral("reorder"),
              {QStringLiteral("--folder"), games, QStringLiteral("--tile"), QStringLiteral("1"),
               QStringLiteral("--key"), QStringLiteral("left")});
        ASSERT_EQ(s.captions(games),
                  (QStringList{QStringLiteral("Empty"), QStringLiteral("Заметки")}));
        const QStringList beforeDelete = s.ls(QString());
        EXPECT_EQ(s.ls(QString(), {}, {}, program), beforeDelete)
            << "the program lists as its commands do";
        s.run(QStringLiteral("delete"), {QStringLiteral("--tile"), QStringLiteral("0")}, {}, {},
              program);
        const QStringList root = s.ls(QString());
        ASSERT_EQ(root, beforeDelete.mid(1));
        const QString gamesNow = QString::number(rootCount - 1);
        ASSERT_EQ(s.captions(QString(), {}, s.data16).value(rootCount - 1),
                  QStringLiteral("Мои игры"));
        ASSERT_EQ(s.entity(QStringLiteral("qtn_quillon_games_list"), "01"),
                  QStringLiteral("Games list"));

        const QStringList inGames = s.ls(gamesNow);
        const QStringList inEmpty = s.ls(gamesNow + QStringLiteral("/0"));
        const QStringList root16 = s.ls(QString(), {}, s.data16);
        const QString folderForm = s.work.filePath(QStringLiteral("saved-folder"));
        const QString zipForm = s.work.filePath(QStringLiteral("saved.zip"));
        const QString xmlForm = s.work.filePath(QStringLiteral("saved-xml/menu.xml"));
        QDir().mkpath(s.work.filePath(QStringLiteral("saved-xml")));
        for (const auto &[form, to] : {std::pair{"folder", folderForm}, std::pair{"zip", zipForm},
                                       std::pair{"xml", xmlForm}})
            s.run(QStringLiteral("save"),
                  {QStringLiteral("--form"), QString::fromLatin1(form), QStringLiteral("--to"), to},
                  {}, {}, program && form == std::string_view("zip"));

        for (const QString &reopened : {folderForm, zipForm, xmlForm}) {
            SCOPED_TRACE(reopened.toStdString());
            EXPECT_EQ(s.ls(QString(), reopened), root);
            EXPECT_EQ(s.ls(QString(), reopened, s.data16), root16);
            EXPECT_EQ(s.ls(gamesNow, reopened), inGames);
            EXPECT_EQ(s.ls(gamesNow + QStringLiteral("/0"), reopened), inEmpty);
        }
        // The plain form keeps both languages beside the menu, every
        // character intact.
        EXPECT_EQ(s.entity(QStringLiteral("qtn_quillon_games_grid"), "16", xmlForm),
                  QStringLiteral("Мои игры"));
        EXPECT_EQ(s.entity(QStringLiteral("qtn_apps_internet_grid"), "16", xmlForm),
                  QStringLiteral("Интернет"));
        EXPECT_EQ(s.entity(QStringLiteral("qtn_quillon_games_title"), "01", xmlForm),
                  QStringLiteral("Games title"));
        EXPECT_EQ(s.entity(QStringLiteral("qtn_apps_photos_grid"), "01", xmlForm),
                  QStringLiteral("Photos"));
    }
}
