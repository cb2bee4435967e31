// quillon-cli delete, rename, rename-entity, move and reorder on scratch
// copies: what each writes back and prints, and what each refuses.
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

// Root tiles: 0 One, 1 folder A (holds A1), 2 Empty (self-closing), 3 Site,
// 4 an application without names.
const QByteArray kMenu =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\" version=\"5.0\">\n"
    "<menu:folder short_name=\"&qtn_fldr_root_level;\">\n"
    "  <menu:application uid=\"0x10000001\" short_name=\"One\"/>\n"
    "  <menu:folder short_name=\"A\">\n"
    "    <menu:folder short_name=\"A1\">\n"
    "      <menu:application uid=\"0x10000003\" short_name=\"Three\"/>\n"
    "    </menu:folder>\n"
    "  </menu:folder>\n"
    "  <menu:folder short_name=\"Empty\"/>\n"
    "  <menu:url short_name=\"Site\" url=\"http://x\"/>\n"
    "  <menu:application uid=\"0x2000AAAA\"/>\n"
    "</menu:folder>\n"
    "</menu:data>\n";

// A menu file and an empty data folder for one test, in two separate temporary folders that vanish
// with the object. What a command learns, such as a line in uids.txt, therefore reaches neither
// the menu folder nor another test.
struct Scratch
{
    QTemporaryDir dir;
    QTemporaryDir data;
    QString menu;

    explicit Scratch(const QByteArray &bytes = kMenu)
    {
        menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        writeAll(menu, bytes);
    }
    // The menu path always follows the command name: run("delete", {"--tile", "0"}) starts "delete
    // <menu> --tile 0".
    testsupport::CliRun run(const QString &command, const QStringList &args) const
    {
        return runCli(QStringList{command, menu} + args, data.path());
    }
    QString text() const { return QString::fromUtf8(readAll(menu)); }
    // Only builds the path, so dtd("16") ends in dtd/16/matrixmenudata.dtd whether or not that
    // language exists yet.
    QString dtd(const QString &code) const
    {
        return dir.filePath(QStringLiteral("dtd/%1/matrixmenudata.dtd").arg(code));
    }
};

// Takes the captions from a --json listing in the order printed. Output that is not a JSON array
// gives an empty list and no error, so the exit code has to be checked separately.
QStringList captions(const testsupport::CliRun &r)
{
    QStringList l;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
        l << v.toObject().value(QStringLiteral("caption")).toString();
    return l;
}

} // namespace

TEST(CliChange, DeleteWritesCrLfWithTheModifiedByComment)
{
    Scratch s;
    const auto r = s.run(QStringLiteral("delete"), {"--tile", "0,3", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both indices count in the list as it was before the command: 0 is One and 3 is Site. Were 3
    // counted after One had gone, the nameless application would be deleted instead. That
    // application is listed by its UID.
    EXPECT_EQ(captions(r), (QStringList{"A", "Empty", "0x2000AAAA"}));
    const QString t = s.text();
    EXPECT_FALSE(t.contains(QLatin1String("One")));
    EXPECT_FALSE(t.contains(QLatin1String("Site")));
    EXPECT_TRUE(t.contains(QLatin1String("<!--This file modified by Quillon-->")));
    // kMenu has bare LF line ends, so equal counts mean that each one was turned into CRLF, not
    // just those near the change.
    EXPECT_EQ(t.count(QLatin1String("\r\n")), t.count(u'\n'));
}

TEST(CliChange, RenameAndItsListing)
{
    Scratch s;
    const auto r = s.run(QStringLiteral("rename"),
                         {"--tile", "1", "--short", "Игры", "--title", "T", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(captions(r)[1], QStringLiteral("Игры"));
    EXPECT_TRUE(
        s.text().contains(QStringLiteral("<menu:folder short_name=\"Игры\" title_name=\"T\">")));

    // Removing the names drops the attributes themselves and does not leave them empty, which is
    // why the bare tag is expected next.
    const auto gone = s.run(QStringLiteral("rename"), {"--tile", "1", "--remove-names"});
    ASSERT_EQ(gone.exitCode, 0) << gone.err.toStdString();
    EXPECT_TRUE(s.text().contains(QLatin1String("  <menu:folder>\r\n")));
}

// The application has no name in the menu, so the first rename adds its UID with the new name to
// uids.txt. The second rename finds the UID there and leaves the line alone: it still says Notes,
// not Notes 2.
TEST(CliChange, RenameTeachesUidsTxtOnce)
{
    Scratch s;
    ASSERT_EQ(s.run(QStringLiteral("rename"), {"--tile", "4", "--short", "Notes"}).exitCode, 0);
    ASSERT_EQ(s.run(QStringLiteral("rename"), {"--tile", "4", "--short", "Notes 2"}).exitCode, 0);
    const QString uids =
        QString::fromUtf8(readAll(QDir(s.data.path()).filePath(QStringLiteral("uids.txt"))));
    EXPECT_EQ(uids.count(QLatin1String("0x2000AAAA")), 1);
    EXPECT_TRUE(uids.contains(QLatin1String("0x2000AAAA:Notes\r\n")));
}

// The menu receives only references such as &qtn_a_short;, while the texts go into the DTD of the
// chosen language, after the entity that was there already. Language 16 exists here because the
// test writes its DTD first.
TEST(CliChange, RenameEntityWritesTheLanguageAndTheNames)
{
    Scratch s;
    writeAll(s.dtd(QStringLiteral("16")), "<!ENTITY qtn_other \"x\">\r\n");
    const auto r = s.run(QStringLiteral("rename-entity"),
                         {"--tile", "1", "--short-id", "qtn_a_short", "--long-id", "qtn_a_list",
                          "--title-id", "qtn_a_title", "--lang", "16", "--short", "Папка", "--long",
                          "Папка А", "--title", "А"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(s.text().contains(
        QLatin1String("<menu:folder long_name=\"&qtn_a_list;\" short_name=\"&qtn_a_short;\" "
                      "title_name=\"&qtn_a_title;\">")));
    const QString dtd = QString::fromUtf8(readAll(s.dtd(QStringLiteral("16"))));
    EXPECT_EQ(
        dtd, QStringLiteral("<!ENTITY qtn_other \"x\">\r\n<!ENTITY qtn_a_short \"Папка\">\r\n"
                            "<!ENTITY qtn_a_list \"Папка А\">\r\n<!ENTITY qtn_a_title \"А\">\r\n"));

    // Read after the successful rename, so the comparison at the end covers just the two refusals.
    // The first names language 01, which has no DTD in this scratch folder; the second leaves out
    // the title options for a folder that has a title name by now.
    const QByteArray before = readAll(s.menu);
    const auto noLang = s.run(QStringLiteral("rename-entity"),
                              {"--tile", "1", "--short-id", "a", "--long-id", "b", "--title-id",
                               "c", "--lang", "01", "--short", "x", "--long", "y"});
    EXPECT_EQ(noLang.exitCode, 2);
    const auto noTitle =
        s.run(QStringLiteral("rename-entity"), {"--tile", "1", "--short-id", "a", "--long-id", "b",
                                                "--lang", "16", "--short", "x", "--long", "y"});
    EXPECT_EQ(noTitle.exitCode, 2);
    EXPECT_EQ(readAll(s.menu), before);
}

// Tiles arrive in the order given, so "3,0" puts Site before One. The target index counts before
// the move: 2 is Empty, which becomes root tile 1 once One has left, hence "--folder 1" in the
// listing that follows.
TEST(CliChange, MoveIntoASelfClosingFolderAndBack)
{
    Scratch s;
    auto r = s.run(QStringLiteral("move"), {"--tile", "3,0", "--to", "2", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(captions(r), (QStringList{"A", "Empty", "0x2000AAAA"}));
    r = runCli({QStringLiteral("ls"), s.menu, "--folder", "1", "--json"}, s.data.path());
    EXPECT_EQ(captions(r), (QStringList{"Site", "One"}));
    // The self-closing tag has to be opened to take children, and they go in without line breaks
    // between them.
    EXPECT_TRUE(s.text().contains(QLatin1String(
        "<menu:folder short_name=\"Empty\"><menu:url short_name=\"Site\" url=\"http://x\"/>"
        "<menu:application uid=\"0x10000001\" short_name=\"One\"/></menu:folder>")));
    // From inside A1 back to the root (empty --to).
    r = s.run(QStringLiteral("move"), {"--folder", "0/0", "--tile", "0", "--to", "", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // After the first move A is root tile 0 and A1 its tile 0, so "0/0" names A1. The listing
    // printed is that of the source folder, which Three has just left empty.
    EXPECT_TRUE(captions(r).isEmpty());
    r = runCli({QStringLiteral("ls"), s.menu, "--json"}, s.data.path());
    EXPECT_EQ(captions(r).last(), QStringLiteral("Three"));
}

// Every case runs on the same scratch menu, so a single comparison at the end shows that none of
// them wrote anything. Path 1/0 is A1 inside A.
TEST(CliChange, MoveRefusals)
{
    Scratch s;
    const QByteArray before = readAll(s.menu);
    struct Case
    {
        QStringList args;
    };
    const Case cases[] = {
        {{"--tile", "1", "--to", "1"}},   // into itself
        {{"--tile", "1", "--to", "1/0"}}, // into its own subfolder
        {{"--tile", "0", "--to", "0"}},   // not a folder
        {{"--tile", "0", "--to", "9"}},   // no such tile
        {{"--tile", "9", "--to", "2"}},   // no such tile to move
        {{"--tile", "0,0", "--to", "2"}}, // twice
        {{"--tile", "0"}},                // no target
    };
    for (const Case &c : cases) {
        const auto r = s.run(QStringLiteral("move"), c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_EQ(readAll(s.menu), before);
}

// Left swaps A with One. With two tiles per row the rows are then A One, Empty Site and the
// nameless application, so down takes A from index 0 to index 2. The tiles between move up by one:
// One, Empty, A. A plain swap with Empty would have given Empty, One, A.
TEST(CliChange, ReorderByKey)
{
    Scratch s;
    auto r = s.run(QStringLiteral("reorder"), {"--tile", "1", "--key", "left", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(captions(r), (QStringList{"A", "One", "Empty", "Site", "0x2000AAAA"}));
    r = s.run(QStringLiteral("reorder"),
              {"--tile", "0", "--key", "down", "--per-row", "2", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(captions(r), (QStringList{"One", "Empty", "A", "Site", "0x2000AAAA"}));
    // Right on the last tile changes nothing, not even the file's bytes.
    const QByteArray before = readAll(s.menu);
    r = s.run(QStringLiteral("reorder"), {"--tile", "4", "--key", "right"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readAll(s.menu), before);
    // An unknown key and a selection of two tiles are errors with code 2, unlike the move past the
    // end above, which succeeds without doing anything.
    EXPECT_EQ(s.run(QStringLiteral("reorder"), {"--tile", "1", "--key", "sideways"}).exitCode, 2);
    EXPECT_EQ(s.run(QStringLiteral("reorder"), {"--tile", "1,2", "--key", "left"}).exitCode, 2);
    EXPECT_EQ(readAll(s.menu), before);
}

TEST(CliChange, RealMenuMoveKeepsTheComments)
{
    const QString fixture = testsupport::phonePath(
        QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml"));
    // The scratch menu gets a copy of the fixture's bytes, so the move never touches the fixture
    // itself.
    Scratch s(readAll(fixture));
    const QString before = s.text();
    auto ls = runCli({QStringLiteral("ls"), s.menu, "--json"}, s.data.path());
    const QJsonArray tiles = QJsonDocument::fromJson(ls.out).array();
    // Takes the first tile of each kind, so the test does not depend on where the fixture has
    // them. -1 means none was found, and the two assertions below stop the test before it could be
    // passed on as a tile index.
    int folder = -1, item = -1;
    for (const QJsonValue &v : tiles) {
        const QJsonObject o = v.toObject();
        if (o.value("kind").toInt() == 1 && folder < 0)
            folder = o.value("index").toInt();
        if (o.value("kind").toInt() == 0 && item < 0)
            item = o.value("index").toInt();
    }
    ASSERT_GE(folder, 0);
    ASSERT_GE(item, 0);
    const auto r = s.run(QStringLiteral("move"), {"--tile", QString::number(item), "--to",
                                                  QString::number(folder), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The listing is that of the root, which has one tile fewer because the item now sits in the
    // folder.
    EXPECT_EQ(QJsonDocument::fromJson(r.out).array().size(), tiles.size() - 1);
    const QString after = s.text();
    EXPECT_EQ(after.count(QLatin1String("<!--")),
              before.count(QLatin1String("<!--")) + 1); // + modified-by
    // Openings and endings are counted separately, so a comment cut in half by the move would show
    // in one of the two.
    EXPECT_EQ(after.count(QLatin1String("-->")), before.count(QLatin1String("-->")) + 1);
    // The count stays equal only because the target folder has an end tag already; a self-closing
    // one would gain a tag, as Empty does in the test above.
    EXPECT_EQ(after.count(QLatin1String("</menu:folder>")),
              before.count(QLatin1String("</menu:folder>")));
}
