// The rename window's decisions that need no widget.
#include "localisation/dtdcatalog.h"
#include "localisation/renaming.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates the languages in the order given, so a position in numbers is also the catalogue index
// the tests expect. The fixed time keeps the clock out of the result. The caller's dir must
// outlive the catalogue's use, since the scratch folder is there. EXPECT is used because a fatal
// assertion cannot return from a function with a value.
DtdCatalog catalogOf(const QTemporaryDir &dir, const QStringList &numbers)
{
    DtdCatalog c;
    c.setScratchFolder(dir.path());
    for (const QString &n : numbers)
        EXPECT_TRUE(c.createLanguage(n, QDateTime(QDate(2024, 1, 1), QTime(12, 0))).ok());
    return c;
}
} // namespace

// Both 93 and 16 are present, and 93 wins by standing first, not by its number. The groups hold
// catalogue indexes, while choices holds display names.
TEST(Renaming, FirstGroupTakesTheFirstPhoneLanguageInCatalogueOrder)
{
    QTemporaryDir dir;
    const DtdCatalog c = catalogOf(dir, {"93", "01", "16"});
    const auto g = renaming::assignGroups(c);
    EXPECT_EQ(g.group[0], 0);
    EXPECT_EQ(g.group[1], 1);
    EXPECT_EQ(g.group[2], 2);
    EXPECT_EQ(g.choices, QStringList{DtdCatalog::languageDisplayName("16")});
}

// 16 at index 2 is pulled to the first group; the others keep their order, so 05 and 07 fill
// groups two and three. The choices begin with the third group's own language, 07, and go on with
// 09 and 02, leaving out the two already placed.
TEST(Renaming, PreferredLanguageLeadsAndTheRestFollow)
{
    QTemporaryDir dir;
    const DtdCatalog c = catalogOf(dir, {"05", "07", "16", "09", "02"});
    const auto g = renaming::assignGroups(c);
    EXPECT_EQ(g.group[0], 2);
    EXPECT_EQ(g.group[1], 0);
    EXPECT_EQ(g.group[2], 1);
    EXPECT_EQ(g.choices, (QStringList{DtdCatalog::languageDisplayName("07"),
                                      DtdCatalog::languageDisplayName("09"),
                                      DtdCatalog::languageDisplayName("02")}));
}

// With no preferred language present, the first group falls back to index 0. An index of -1 marks
// a group without a language, so it must be tested before it is used for a lookup.
TEST(Renaming, TwoOtherLanguagesLeaveTheThirdGroupEmpty)
{
    QTemporaryDir dir;
    const DtdCatalog c = catalogOf(dir, {"05", "07"});
    const auto g = renaming::assignGroups(c);
    EXPECT_EQ(g.group[0], 0);
    EXPECT_EQ(g.group[1], 1);
    EXPECT_EQ(g.group[2], -1);
    EXPECT_TRUE(g.choices.isEmpty());
}

TEST(Renaming, FieldChecksInTheOrderTheQuestionsCome)
{
    using Problem = renaming::RenameFieldsCheck::Problem;
    const renaming::GroupFields full{true, "a", "b", "c"};
    const renaming::GroupFields off{false, "", "", ""};
    // Takes the group by value and clears one text through a member pointer, so full stays intact
    // for the other rows.
    auto without = [](renaming::GroupFields g, QString renaming::GroupFields::*text) {
        g.*text = QString();
        return g;
    };
    const auto noShort = without(full, &renaming::GroupFields::shortText);
    const auto noList = without(full, &renaming::GroupFields::listText);
    const auto noTitle = without(full, &renaming::GroupFields::titleText);
    // One call per row. The expected group is an index from 0 for an incomplete group and -1
    // otherwise, blank identifiers included. Whitespace counts as blank. In the row with noList
    // and noShort both later groups lack a text, and the answer is 2, not 1. The title identifier
    // and title text matter only when isFolder is true.
    struct Case
    {
        const char *what;
        const char *shortId, *listId, *titleId;
        renaming::GroupFields groups[3];
        bool isFolder;
        Problem problem;
        int group;
    } cases[] = {
        {"complete", "s", "l", "t", {full, full, full}, true, Problem::None, -1},
        {"blank short id", " ", "l", "t", {full, full, full}, true, Problem::BlankIdentifier, -1},
        {"blank list id", "s", "\t", "t", {full, full, full}, false, Problem::BlankIdentifier, -1},
        {"third group asked before the second",
         "s",
         "l",
         "t",
         {full, noList, noShort},
         true,
         Problem::IncompleteGroup,
         2},
        {"second group", "s", "l", "t", {full, noList, full}, true, Problem::IncompleteGroup, 1},
        {"disabled group is not asked about",
         "s",
         "l",
         "t",
         {full, off, full},
         true,
         Problem::None,
         -1},
        {"blank title id of a folder",
         "s",
         "l",
         "",
         {full, off, full},
         true,
         Problem::BlankIdentifier,
         -1},
        {"items have no title", "s", "l", "", {noTitle, off, full}, false, Problem::None, -1},
        {"empty title of a folder",
         "s",
         "l",
         "t",
         {noTitle, off, full},
         true,
         Problem::IncompleteGroup,
         0},
    };
    for (const Case &c : cases) {
        const renaming::RenameFieldsCheck check =
            renaming::checkRenameFields(c.shortId, c.listId, c.titleId, c.groups, c.isFolder);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(check.group, c.group) << c.what;
    }
}

// NAME in a template is replaced by the given number. For 12 as an item, the short and list names
// use apps, yet the title name still uses folder; for 3 as a folder, all three use folder.
TEST(Renaming, QtnNamesAndIdentifiers)
{
    const renaming::QtnTemplates t;
    EXPECT_EQ(renaming::qtnName(t.shortName), QStringLiteral("&qtn_apps_NAME_short;"));
    EXPECT_EQ(renaming::qtnIdentifiers(t, 12, false),
              (QStringList{"qtn_apps_12_short", "qtn_apps_12_list", "qtn_folder_12_title"}));
    EXPECT_EQ(renaming::qtnIdentifiers(t, 3, true),
              (QStringList{"qtn_folder_3_short", "qtn_folder_3_list", "qtn_folder_3_title"}));
    // Only the digits between the parentheses are taken from a display name; the language's own
    // name after them is dropped.
    EXPECT_EQ(renaming::numberOfChoice(QStringLiteral("(16)Русский")), QStringLiteral("16"));
}

TEST(Renaming, SnapshotRestoresLinesAndFiles)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {"16"});
    const auto snap = renaming::takeSnapshot(c);
    ASSERT_TRUE(c.setEntity(0, "qtn_a", "Текст").ok());
    // Saving puts the edit on disk too, so the restore has to undo both the lines in memory and
    // the file.
    ASSERT_TRUE(c.saveLanguage(0).ok());
    ASSERT_TRUE(renaming::restoreSnapshot(c, snap).ok());
    EXPECT_EQ(c.language(0).lines(), snap[0].lines);
    // A second catalogue reads the file afresh, because the lines held by c would match even if
    // nothing had been written back.
    DtdCatalog reread;
    ASSERT_TRUE(reread.loadLanguages({{"16", c.language(0).path}}).ok());
    EXPECT_EQ(reread.language(0).lines(), snap[0].lines);
}

TEST(Renaming, ARestoreThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {"16"});
    const auto snap = renaming::takeSnapshot(c);
    ASSERT_TRUE(c.setEntity(0, "qtn_a", "Текст").ok());
    // A folder where the language file was: no write can succeed, even as root.
    const QString path = c.language(0).path;
    // The file must go first, as mkdir fails while something with that name exists.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    const Status restored = renaming::restoreSnapshot(c, snap);
    EXPECT_FALSE(restored.ok());
    EXPECT_FALSE(restored.error().isEmpty());
    EXPECT_EQ(c.language(0).lines(), snap[0].lines) << "memory goes back all the same";
}

TEST(Renaming, EntityFieldsAreXmlNamesAndOneLineTexts)
{
    // The quote in the first group's title is the one bad text here. It would end the quoted value
    // of an entity declaration early.
    renaming::GroupFields g[3] = {{true, "a", "b", "c\"d"}, {}, {}};
    // A shortcut's title text is never written.
    EXPECT_TRUE(renaming::checkEntityFields({"qtn_a", "qtn_b", ""}, g, false).ok());
    EXPECT_EQ(renaming::checkEntityFields({"qtn_a", "qtn_b", "qtn_c"}, g, true).message(),
              Message(msg::DtdQuoteInText));
    // Only the quote is taken out, and the same call then passes, which shows that the quote
    // caused the refusal above.
    g[0].titleText = "c";
    EXPECT_TRUE(renaming::checkEntityFields({"qtn_a", "qtn_b", "qtn_c"}, g, true).ok());
    // An XML name may not start with a digit, so 1qtn is refused although the texts are now fine.
    EXPECT_FALSE(renaming::checkEntityFields({"1qtn", "qtn_b", "qtn_c"}, g, true).ok());
}
