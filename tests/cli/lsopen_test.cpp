// quillon-cli ls on folders and zip archives, with the hidden-UID companion
// loaded as the editor loads it. Trees and archives are built at test time
// from the bundled example.
#include "phonetree.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::runCli;

namespace {

// The whole Private folder, not just the menu file, because the hidden-UID list lives in a sibling
// of the menu's folder.
const QString kExampleRoot = QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone/Private");
const QString kExampleMenu = kExampleRoot + QStringLiteral("/200113dd/content/matrixmenudata.xml");
const QString kExampleHidden = kExampleRoot + QStringLiteral("/10202be9/101F8847.txt");

// Checks nothing itself, so the same helper serves both the runs that must succeed and those that
// must fail.
testsupport::CliRun ls(const QStringList &args, const QString &data)
{
    return runCli(QStringList{QStringLiteral("ls")} + args + QStringList{QStringLiteral("--json")},
                  data);
}

} // namespace

TEST(CliLsOpen, FolderAndZipListTheSameTilesAsTheFile)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString tree = dir.filePath(QStringLiteral("Phone Copy"));
    // The letter case of folders and file names differs on purpose from the example's. On a
    // case-sensitive file system the menu and its companion are found only if names are compared
    // without regard to case.
    phonetree::copyInto(tree, QStringLiteral("Private/200113DD/Content/MatrixMenuData.xml"),
                        kExampleMenu);
    phonetree::copyInto(tree, QStringLiteral("Private/10202BE9/101f8847.TXT"), kExampleHidden);
    // Entity names come from the default language (16) on every route.
    phonetree::copyInto(tree, QStringLiteral("Private/200113DD/Content/dtd/16/matrixmenudata.dtd"),
                        kExampleRoot +
                            QStringLiteral("/200113dd/content/dtd/16/matrixmenudata.dtd"));
    const QString zip = dir.filePath(QStringLiteral("phone.zip"));
    // The first entry name uses backslashes and the other two forward slashes, so the reader must
    // accept both separators within one archive.
    ASSERT_TRUE(phonetree::writeZip(
        zip,
        {{QStringLiteral("Private\\200113dd\\content\\matrixmenudata.xml"),
          testsupport::readAll(kExampleMenu)},
         {QStringLiteral("Private/200113dd/content/dtd/16/matrixmenudata.dtd"),
          testsupport::readAll(kExampleRoot +
                               QStringLiteral("/200113dd/content/dtd/16/matrixmenudata.dtd"))},
         {QStringLiteral("Private/10202be9/101F8847.txt"), testsupport::readAll(kExampleHidden)}}));

    // The root and folder 2 are both compared. Folder 2 is where the companion matters: with it
    // the listing has 2 rows, without it 3, so a route that failed to load the companion would
    // give different output.
    for (const QString &folder : {QString(), QStringLiteral("2")}) {
        QStringList extra;
        if (!folder.isEmpty())
            extra << QStringLiteral("--folder") << folder;
        // The listing of the plain file is the reference for the other routes. It must be a
        // success and not blank, or equal but useless outputs would pass the comparison below.
        const auto file = ls(QStringList{kExampleMenu} + extra, data);
        ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
        ASSERT_FALSE(file.out.trimmed().isEmpty());
        // Three ways to the same menu: the top of the copied tree, the menu's own application
        // folder inside it, and the archive.
        for (const QString &other : {tree, tree + QStringLiteral("/Private/200113DD"), zip}) {
            const auto run = ls(QStringList{other} + extra, data);
            EXPECT_EQ(run.exitCode, 0) << other.toStdString() << run.err.toStdString();
            EXPECT_EQ(run.out, file.out) << other.toStdString();
        }
    }
    // The zip's scratch folder goes with the command.
    EXPECT_TRUE(QDir(data)
                    .entryList({QStringLiteral("temp_*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

// Both runs use the same menu and open the same folder; only the presence of the companion file
// changes. Each case gets a new temporary folder, so the companion copied for the first can't be
// found by the second.
TEST(CliLsOpen, TheCompanionDecidesWhatIsHiddenAndTheTemplateStandsIn)
{
    // The example's list hides 0x10005907 in folder 2; the matrix template does not.
    const struct
    {
        const char *name;
        bool withCompanion;
        // Folder 2 holds three tiles that can be shown. The example's list takes one away and
        // leaves 2; the template leaves all 3.
        qsizetype rows;
    } cases[] = {{"companion", true, 2}, {"template", false, 3}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString menu = phonetree::copyInto(
            dir.path(), QStringLiteral("menu/matrixmenudata.xml"), kExampleMenu);
        // The companion goes in a 10202be9 folder directly beside the menu file, a different
        // layout from the Private tree used above.
        if (c.withCompanion)
            phonetree::copyInto(dir.path(), QStringLiteral("menu/10202be9/101f8847.txt"),
                                kExampleHidden);
        const auto run = ls({menu, QStringLiteral("--folder"), QStringLiteral("2")},
                            dir.filePath(QStringLiteral("data")));
        ASSERT_EQ(run.exitCode, 0) << c.name;
        // Each row carries the index key once, so counting the quoted key counts the rows without
        // parsing the JSON.
        EXPECT_EQ(run.out.count("\"index\""), c.rows) << c.name;
    }
}

TEST(CliLsOpen, PathsWithoutAMenuExitOneWithOneLine)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    // The folder has to exist, or this case would only repeat the "absent" one at the end of the
    // list.
    QDir().mkpath(empty);
    const QString hiddenOnly = dir.filePath(QStringLiteral("hidden-only"));
    // A tree that has the companion but no menu: finding the hidden-UID list alone must not count
    // as finding something to list.
    phonetree::copyInto(hiddenOnly, QStringLiteral("Private/10202be9/101F8847.txt"),
                        kExampleHidden);
    const QString zipNoMenu = dir.filePath(QStringLiteral("nomenu.zip"));
    ASSERT_TRUE(phonetree::writeZip(
        zipNoMenu, {{QStringLiteral("101F8847.txt"), testsupport::readAll(kExampleHidden)}}));
    // Begins with the signature of a zip entry, so it looks like an archive at first, but has no
    // directory of entries behind it.
    const QString corrupt =
        phonetree::put(dir.path(), QStringLiteral("corrupt.zip"), "PK\x03\x04 but nothing else");
    // The companion file given directly as the path: it exists and can be read, yet it is not a
    // menu.
    const QString txt =
        phonetree::copyInto(dir.path(), QStringLiteral("101F8847.txt"), kExampleHidden);

    for (const QString &path :
         {empty, hiddenOnly, zipNoMenu, corrupt, txt, dir.filePath(QStringLiteral("absent"))}) {
        const auto run = ls({path}, data);
        // Nothing to read there: a result to look at, not a wrong argument.
        EXPECT_EQ(run.exitCode, 1) << path.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << path.toStdString();
        EXPECT_EQ(run.err.trimmed().count('\n'), 0) << run.err.toStdString();
        // Together with the line count above this asks for exactly one line, since the count alone
        // would also accept an empty message.
        EXPECT_FALSE(run.err.trimmed().isEmpty()) << path.toStdString();
    }
}
