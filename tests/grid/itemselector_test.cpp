// Tiles named by index, UID or caption, as scripts name them.
#include "grid/itemselector.h"

#include <gtest/gtest.h>

using itemselect::Selector;

namespace {

// The caption is passed apart from the tag, so a tile can carry a name that its tag does not
// mention, as the applications below do.
TileView tile(int index, ElementKind kind, const QString &tag, const QString &caption)
{
    TileView t;
    t.index = index;
    t.kind = kind;
    t.startTag = tag;
    t.caption = caption;
    return t;
}

} // namespace

TEST(ItemSelector, ParsesIndexesUidsAndNamesAndRefusesTheRest)
{
    struct Case
    {
        const char *text;
        std::optional<Selector> expected;
    };
    // A UID is brought to one spelling, 0x and lower-case digits, so that later comparison does
    // not depend on how it was typed. Only the first colon ends the prefix, which is why a:b is a
    // whole name. Refused are an empty body, a prefix in another letter case, nine hex digits and
    // an index too large for a 32-bit int.
    const Case cases[] = {
        {"3", Selector{Selector::By::Index, 3, {}}},
        {"uid:0x10005901", Selector{Selector::By::Uid, 0, "0x10005901"}},
        {"uid:101F4CCE", Selector{Selector::By::Uid, 0, "0x101f4cce"}},
        {"name:Календарь", Selector{Selector::By::Name, 0, "Календарь"}},
        {"name:a:b", Selector{Selector::By::Name, 0, "a:b"}},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"3x", std::nullopt},
        {"uid:", std::nullopt},
        {"uid:0x1000590g", std::nullopt},
        {"uid:0x123456789", std::nullopt},
        {"name:", std::nullopt},
        {"Name:x", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(itemselect::parseSelector(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(ItemSelector, SplitsPathsAndListsWithEscapedSeparators)
{
    const auto path = itemselect::parseSelectors(
        QStringLiteral("name:Приложения/2/name:A\\/B\\\\/uid:10005901"), u'/');
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 4);
    EXPECT_EQ(path->at(0).text, QStringLiteral("Приложения"));
    EXPECT_EQ(path->at(1).index, 2);
    EXPECT_EQ(path->at(2).text, QStringLiteral("A/B\\"));
    EXPECT_EQ(path->at(3).text, QStringLiteral("0x10005901"));

    const auto list = itemselect::parseSelectors(QStringLiteral("1,name:x\\, y,0"), u',');
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(1).text, QStringLiteral("x, y"));
    // A slash needs no escape in a list, nor a comma in a path.
    EXPECT_EQ(itemselect::parseSelectors(QStringLiteral("name:a/b,1"), u',')->at(0).text,
              QStringLiteral("a/b"));
    EXPECT_EQ(itemselect::parseSelectors(QStringLiteral("name:a,b"), u'/')->at(0).text,
              QStringLiteral("a,b"));

    // Empty text is a valid path with no steps. An empty piece, in contrast, refuses the whole
    // text, even when the other pieces are good.
    EXPECT_TRUE(itemselect::parseSelectors(QString(), u'/')->isEmpty());
    // The second character picks the separator, so a new entry for the comma must have it there,
    // and an entry needs at least two characters.
    for (const char *bad : {"1//2", "1/", "/1", "name:/x", "1,,2"})
        EXPECT_FALSE(
            itemselect::parseSelectors(QString::fromUtf8(bad), QChar(bad[1] == u',' ? u',' : u'/')))
            << bad;
}

TEST(ItemSelector, MatchesUidsInEitherDialectAndCaptionsExactlyBeforeLetterCase)
{
    const QVector<TileView> matrix = {
        tile(0, ElementKind::Item, "<menu:application uid=\"0x10005901\"/>", "Календарь"),
        tile(1, ElementKind::Folder, "<menu:folder short_name=\"Игры\">", "Игры"),
        tile(2, ElementKind::Item, "<menu:application uid=\"0x101F4CCE\"/>", "игры"),
        tile(3, ElementKind::Item, "<menu:application uid=\"0x10005902\"/>", "Календарь"),
    };
    using itemselect::matchingTiles;
    // The optional is dereferenced unchecked, so the text given here must be one that
    // parseSelector accepts.
    const auto sel = [](const char *text) {
        return *itemselect::parseSelector(QString::fromUtf8(text));
    };
    EXPECT_EQ(matchingTiles(matrix, sel("uid:0x10005901"), MenuDialect::Matrix), QList<int>{0});
    EXPECT_EQ(matchingTiles(matrix, sel("uid:0x101f4cce"), MenuDialect::Matrix), QList<int>{2});
    // A selector without a match gives an empty list, and one with several gives them in tile
    // order; choosing among them is left to the caller.
    EXPECT_EQ(matchingTiles(matrix, sel("uid:0x10000000"), MenuDialect::Matrix), QList<int>{});
    EXPECT_EQ(matchingTiles(matrix, sel("name:Календарь"), MenuDialect::Matrix),
              (QList<int>{0, 3}));
    // The exact caption wins over one that differs in letter case only.
    EXPECT_EQ(matchingTiles(matrix, sel("name:Игры"), MenuDialect::Matrix), QList<int>{1});
    // No caption is spelled ИГРЫ, so the comparison without letter case decides and finds both
    // tiles. With an exact match present, as above, that second step is not used.
    EXPECT_EQ(matchingTiles(matrix, sel("name:ИГРЫ"), MenuDialect::Matrix), (QList<int>{1, 2}));
    EXPECT_EQ(matchingTiles(matrix, sel("2"), MenuDialect::Matrix), QList<int>{2});

    // This dialect writes the UID without 0x and the element without the menu: prefix, yet the
    // same selector text finds it.
    const QVector<TileView> appshell = {
        tile(0, ElementKind::Item, "<application uid=\"10005901\"/>", "Calendar"),
        tile(1, ElementKind::Folder, "<folder uid=\"10005901\">", "Folder"),
    };
    // A folder's own uid attribute names no application.
    EXPECT_EQ(matchingTiles(appshell, sel("uid:10005901"), MenuDialect::Appshell), QList<int>{0});
}
