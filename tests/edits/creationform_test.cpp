// The creation window's lists and field commands without the window: list
// lines, display names, the search, what a chosen line fills in.
#include "document/appnamedatabase.h"
#include "edits/creationform.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace creation;

namespace {

// Calls the creation namespace's free functions with literal list lines, ids and addresses and
// compares what they return, so no window is needed. The folder line below serves both the display
// name test and the folder fields test. It carries a key ending in ";", a quoted name, an icon, an
// id and a skin minor, so changing any part shifts expectations in both. Only the last test uses
// the disk, loading a small folders file into a name database before asking for the lists.
const QString kFolderLine =
    QStringLiteral("&qtn_fldr_inst; \"Installed\" icon=qgn_menu_inst.mif id=16390 minor=1a2b");

TEST(CreationForm, DisplayNameIsBetweenTheFirstTwoQuotes)
{
    EXPECT_EQ(standardDisplayName(kFolderLine), QStringLiteral("Installed"));
    // A later quoted part is ignored: the "y" after the name plays no role.
    EXPECT_EQ(standardDisplayName(QStringLiteral("0x10005901:\"Калькулятор\" x \"y\"")),
              QStringLiteral("Калькулятор"));
    // With no quote, or with only one, there is no name between quotes and the marker value comes
    // back instead of a partial text.
    EXPECT_EQ(standardDisplayName(QStringLiteral("0x10005901:Calc")), kNameNotFound);
    EXPECT_EQ(standardDisplayName(QStringLiteral("one \" quote")), kNameNotFound);
}

TEST(CreationForm, SearchGoesOnAfterTheLastFoundAndRoundToTheTop)
{
    // The last argument is the index of the line found before, with -1 for a start at the top.
    // Matching ignores case and accepts part of a line, so "alpha" hits both index 0 and index 2.
    const QStringList lines{QStringLiteral("Alpha"), QStringLiteral("beta"),
                            QStringLiteral("ALPHABET"), QStringLiteral("gamma")};
    EXPECT_EQ(searchStandardList(lines, QStringLiteral("alpha"), -1), 0);
    EXPECT_EQ(searchStandardList(lines, QStringLiteral("alpha"), 0), 2);
    EXPECT_EQ(searchStandardList(lines, QStringLiteral("alpha"), 2), 0);
    // The starting line is itself tried last: from 3 the search goes round through 0, 1 and 2 and
    // comes back to "gamma" at 3.
    EXPECT_EQ(searchStandardList(lines, QStringLiteral("GAMMA"), 3), 3);
    EXPECT_EQ(searchStandardList(lines, QStringLiteral("delta"), 1), -1);
    EXPECT_EQ(searchStandardList(lines, QString(), -1), -1);
}

TEST(CreationForm, FolderLineFillsGroupKeyIconAndSkin)
{
    const FolderLineFields m = folderLineFields(kFolderLine, true, false);
    // The group name differs from the display name: "Installed" belongs to Applications here, and
    // "Игры" to Games in the next test.
    EXPECT_EQ(m.groupName, QStringLiteral("Applications"));
    EXPECT_EQ(m.key, QStringLiteral("&qtn_fldr_inst;"));
    EXPECT_EQ(identifierOfKey(m.key), QStringLiteral("qtn_fldr_inst"));
    EXPECT_EQ(m.displayName, QStringLiteral("Installed"));
    EXPECT_TRUE(m.iconFieldsSet);
    EXPECT_EQ(m.iconFile, QStringLiteral("qgn_menu_inst.mif"));
    EXPECT_EQ(m.iconId, QStringLiteral("16390"));
    // The mask id is the icon id plus one, 16390 + 1 = 16391.
    EXPECT_EQ(m.maskId, QStringLiteral("16391"));
    EXPECT_EQ(m.skinMinor, QStringLiteral("1a2b"));
    // The major id isn't in the line. It is supplied because the line has a minor; without one
    // both stay empty, as the games line shows.
    EXPECT_EQ(m.skinMajor, QStringLiteral("101F86E3"));

    const FolderLineFields a = folderLineFields(kFolderLine, false, false);
    // With the second argument false the bare icon file name gets the resource folder in front.
    EXPECT_EQ(a.iconFile, QStringLiteral("Z:\\Resource\\Apps\\qgn_menu_inst.mif"));

    // With the third argument true the icon fields are left unset, and iconFieldsSet tells the
    // caller so.
    const FolderLineFields chosen = folderLineFields(kFolderLine, true, true);
    EXPECT_FALSE(chosen.iconFieldsSet);
    EXPECT_TRUE(chosen.iconFile.isEmpty());
}

TEST(CreationForm, FolderLineWithoutIdOrIcon)
{
    const FolderLineFields g =
        folderLineFields(QStringLiteral("&qtn_fldr_games; \"Игры\" icon=games.mif"), true, false);
    EXPECT_EQ(g.groupName, QStringLiteral("Games"));
    EXPECT_EQ(g.iconFile, QStringLiteral("games.mif"));
    // An icon without an id falls back to 16384, and the mask follows as 16385. A line without an
    // icon gets neither number.
    EXPECT_EQ(g.iconId, QStringLiteral("16384"));
    EXPECT_EQ(g.maskId, QStringLiteral("16385"));
    EXPECT_TRUE(g.skinMinor.isEmpty());
    EXPECT_TRUE(g.skinMajor.isEmpty());

    const FolderLineFields n = folderLineFields(QStringLiteral("&qtn_x; \"Office\""), true, false);
    EXPECT_TRUE(n.groupName.isEmpty());
    EXPECT_TRUE(n.iconFile.isEmpty());
    EXPECT_TRUE(n.iconId.isEmpty());
    EXPECT_TRUE(n.maskId.isEmpty());
    // Without a ";" the whole line is the key.
    EXPECT_EQ(folderLineFields(QStringLiteral("Plain"), true, false).key, QStringLiteral("Plain"));
}

TEST(CreationForm, UidOfLineAndCommands)
{
    const QString line = QStringLiteral("0x10005901:\"Calc\"");
    EXPECT_EQ(uidOfLine(line, true), QStringLiteral("0x10005901"));
    EXPECT_EQ(uidOfLine(line, false), QStringLiteral("10005901"));
    EXPECT_EQ(nextMaskId(QStringLiteral("16384")), QStringLiteral("16385"));
    // Text that isn't wholly a number gives an empty mask id, not a number read from its leading
    // digits.
    EXPECT_TRUE(nextMaskId(QStringLiteral("1x")).isEmpty());
    EXPECT_TRUE(nextMaskId(QString()).isEmpty());
    EXPECT_EQ(defaultIcon(QString()).iconFile, QStringLiteral("menu.mif"));
    EXPECT_EQ(defaultIcon(QStringLiteral("a.mif")).iconFile, QStringLiteral("a.mif"));
    EXPECT_EQ(defaultSkin(QString()).minor, QStringLiteral("1234"));
    EXPECT_EQ(defaultSkin(QStringLiteral("00ff")).minor, QStringLiteral("00ff"));
    EXPECT_EQ(defaultSkin(QString()).major, QStringLiteral("101F86E3"));
    EXPECT_TRUE(gridNameOfUrl(QStringLiteral("0x1000")).isEmpty());
    // The proposal is the host, and it always passes the grid name's check.
    const std::pair<const char *, const char *> urls[] = {
        {"http://nokia.com", "nokia.com"},
        {"http://example.com/qa", "example.com"},
        {"http:\\\\example.org\\path", "example.org"},
        {"http://user:pw@example.com:8080/a?b#c", "example.com"},
        {"http://ex*am|ple.com?q", "example.com"},
        {"http://", ""},
    };
    for (const auto &[typed, proposed] : urls) {
        EXPECT_EQ(gridNameOfUrl(QString::fromLatin1(typed)), QString::fromLatin1(proposed))
            << typed;
        NewItemFields f;
        f.mode = CreationMode::Application;
        f.uidOrUrl = QString::fromLatin1(typed) + QStringLiteral("x");
        f.shortName = gridNameOfUrl(f.uidOrUrl);
        EXPECT_TRUE(checkFields(f, true, nullptr).ok()) << typed;
    }
}

TEST(CreationForm, StandardListLinesPerMode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile folders(dir.filePath(AppNameDatabase::kMatrixFoldersFile));
    ASSERT_TRUE(folders.open(QIODevice::WriteOnly));
    folders.write("# comment\r\n&qtn_a; \"A\"\r\n&qtn_b; \"B\"\r\n");
    // Closing flushes the buffered lines to disk, so the load below reads the complete file.
    folders.close();
    AppNameDatabase names;
    names.load(dir.path());
    names.setUidLines({QStringLiteral("0x10005901:\"Calc\""),
                       QStringLiteral("&&qtn_mine;:\"Mine\""), QStringLiteral("other")});
    // Folder mode lists the file's lines first, without the comment and the line ends, then the
    // UID line starting with "&&". Application mode takes the "0x" line, and "other" appears in
    // neither.
    EXPECT_EQ(standardListLines(names, true, CreationMode::Folder),
              (QStringList{QStringLiteral("&qtn_a; \"A\""), QStringLiteral("&qtn_b; \"B\""),
                           QStringLiteral("&&qtn_mine;:\"Mine\"")}));
    EXPECT_EQ(standardListLines(names, true, CreationMode::Application),
              QStringList{QStringLiteral("0x10005901:\"Calc\"")});
}

} // namespace
