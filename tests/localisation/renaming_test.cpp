// The rename window's decisions that need no widget.
#include "localisation/dtdcatalog.h"
#include "localisation/renaming.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
DtdCatalog catalogOf(const QTemporaryDir &dir, const QStringList &numbers)
{
    DtdCatalog c;
    c.setScratchFolder(dir.path());
    for (const QString &n : numbers)
        EXPECT_TRUE(c.AddNewLanguage(n, QDateTime(QDate(2024, 1, 1), QTime(12, 0))).ok);
    return c;
}
} // namespace

TEST(Renaming, FirstGroupTakesTheFirstPhoneLanguageInCatalogueOrder)
{
    QTemporaryDir dir;
    const DtdCatalog c = catalogOf(dir, {"93", "01", "16"});
    const auto g = renaming::assignGroups(c);
    EXPECT_EQ(g.group[0], 0);
    EXPECT_EQ(g.group[1], 1);
    EXPECT_EQ(g.group[2], 2);
    EXPECT_EQ(g.choices, QStringList{DtdCatalog::LanguageDisplayName("16")});
}

TEST(Renaming, PreferredLanguageLeadsAndTheRestFollow)
{
    QTemporaryDir dir;
    const DtdCatalog c = catalogOf(dir, {"05", "07", "16", "09", "02"});
    const auto g = renaming::assignGroups(c);
    EXPECT_EQ(g.group[0], 2);
    EXPECT_EQ(g.group[1], 0);
    EXPECT_EQ(g.group[2], 1);
    EXPECT_EQ(g.choices, (QStringList{DtdCatalog::LanguageDisplayName("07"),
                                      DtdCatalog::LanguageDisplayName("09"),
                                      DtdCatalog::LanguageDisplayName("02")}));
}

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

TEST(Renaming, ValidationCodesInTheirOrder)
{
    renaming::GroupFields full{true, "a", "b", "c"};
    renaming::GroupFields g[3] = {full, full, full};
    EXPECT_EQ(renaming::ValidateRenameFields("s", "l", "t", g, true), 0);
    EXPECT_EQ(renaming::ValidateRenameFields(" ", "l", "t", g, true), 1);
    g[1].listText.clear();
    g[2].shortText.clear();
    EXPECT_EQ(renaming::ValidateRenameFields("s", "l", "t", g, true), 23);
    g[2].shortText = "x";
    EXPECT_EQ(renaming::ValidateRenameFields("s", "l", "t", g, true), 22);
    g[1].enabled = false;
    EXPECT_EQ(renaming::ValidateRenameFields("s", "l", "", g, true), 1);
    EXPECT_EQ(renaming::ValidateRenameFields("s", "l", "", g, false), 0);
    g[0].titleText.clear();
    EXPECT_EQ(renaming::ValidateRenameFields("s", "l", "t", g, true), 21);
}

TEST(Renaming, QtnNamesAndIdentifiers)
{
    const renaming::QtnTemplates t;
    EXPECT_EQ(renaming::qtnName(t.shortName), QStringLiteral("&qtn_apps_NAME_short;"));
    EXPECT_EQ(renaming::qtnIdentifiers(t, 12, false),
              (QStringList{"qtn_apps_12_short", "qtn_apps_12_list", "qtn_folder_12_title"}));
    EXPECT_EQ(renaming::qtnIdentifiers(t, 3, true),
              (QStringList{"qtn_folder_3_short", "qtn_folder_3_list", "qtn_folder_3_title"}));
    EXPECT_EQ(renaming::numberOfChoice(QStringLiteral("(16)Русский")), QStringLiteral("16"));
}

TEST(Renaming, SnapshotRestoresLinesAndFiles)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {"16"});
    const auto snap = renaming::takeSnapshot(c);
    ASSERT_TRUE(c.SetEntity(0, "qtn_a", "Текст").ok);
    ASSERT_TRUE(c.SaveOnecDTD(0).ok);
    ASSERT_TRUE(renaming::restoreSnapshot(c, snap).ok);
    EXPECT_EQ(c.language(0).lines, snap[0].lines);
    DtdCatalog reread;
    ASSERT_TRUE(reread.LoadDtdCatalog({{"16", c.language(0).path}}).ok);
    EXPECT_EQ(reread.language(0).lines, snap[0].lines);
}

TEST(Renaming, ARestoreThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {"16"});
    const auto snap = renaming::takeSnapshot(c);
    ASSERT_TRUE(c.SetEntity(0, "qtn_a", "Текст").ok);
    // A folder where the language file was: no write can succeed, even as root.
    const QString path = c.language(0).path;
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    const Status restored = renaming::restoreSnapshot(c, snap);
    EXPECT_FALSE(restored.ok);
    EXPECT_FALSE(restored.error.isEmpty());
    EXPECT_EQ(c.language(0).lines, snap[0].lines) << "memory goes back all the same";
}

TEST(Renaming, EntityFieldsAreXmlNamesAndOneLineTexts)
{
    renaming::GroupFields g[3] = {{true, "a", "b", "c\"d"}, {}, {}};
    // A shortcut's title text is never written.
    EXPECT_TRUE(renaming::checkEntityFields({"qtn_a", "qtn_b", ""}, g, false).ok);
    EXPECT_EQ(renaming::checkEntityFields({"qtn_a", "qtn_b", "qtn_c"}, g, true).error,
              DtdCatalog::kQuoteInTextMessage);
    g[0].titleText = "c";
    EXPECT_TRUE(renaming::checkEntityFields({"qtn_a", "qtn_b", "qtn_c"}, g, true).ok);
    EXPECT_FALSE(renaming::checkEntityFields({"1qtn", "qtn_b", "qtn_c"}, g, true).ok);
}
