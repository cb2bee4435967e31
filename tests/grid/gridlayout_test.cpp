/*
 * Checks the functions that lay out icon tiles in a grid, and the mapping between a document with
 * CR LF line ends and a text pane with single line breaks. The layout functions take plain numbers
 * and return geometry, rectangles or indexes, so the cases need no window and share no state. A
 * GridGeometry is written as icon size, gap G and tiles per row C, in that order. Expected pixels
 * are spelled out by hand, so a changed margin or rounding rule shows here.
 */
#include "document/panetext.h"
#include "grid/gridlayout.h"

#include <gtest/gtest.h>

using namespace gridlayout;

TEST(GridLayout, ScanStartDerivesSpacingFromIconSize)
{
    // The gap is a tenth of the icon size as a whole number, held between 1 and 10. The old gap of
    // 10 plays no part while the size is not automatic. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(startOfScan({72, 10, 3}, false, 300), (GridGeometry{72, 7, 3}));
    EXPECT_EQ(startOfScan({5, 10, 3}, false, 300).gap, 1);
    EXPECT_EQ(startOfScan({240, 10, 3}, false, 300).gap, 10);
    // Automatic: S = round((W - G*C - 30) / C) with the gap before the scan.
    EXPECT_EQ(startOfScan({72, 7, 3}, true, 300), (GridGeometry{83, 8, 3}));
    // (300 - 10 * 4 - 30) / 4 is 57.5. A tie goes to the even neighbour, so 56.5 would give 56 and
    // not 57.
    EXPECT_EQ(startOfScan({72, 10, 4}, true, 300).iconSize, 58); // 57.5 rounds to even
}

TEST(GridLayout, TilesFillRowsOfC)
{
    // Columns are 72 + 7 + 5 = 84 apart, rows 100 + 5 = 105. With three to a row, index 6 opens
    // the third row at 30 + 2 * 105 = 240.
    const auto points = placeTiles(7, {72, 7, 3}, 100);
    ASSERT_EQ(points.size(), 7);
    EXPECT_EQ(points[0], QPoint(10, 30));
    EXPECT_EQ(points[1], QPoint(94, 30));
    EXPECT_EQ(points[2], QPoint(178, 30));
    EXPECT_EQ(points[3], QPoint(10, 135));
    EXPECT_EQ(points[6], QPoint(10, 240));
    // The row needs 216 + 51 + 10 = 277 pixels, more than 200. In 400 it fits, and 0 says so.
    EXPECT_EQ(widthNeeded({72, 7, 3}, 200), 3 * 72 + 17 * 3 + 10);
    EXPECT_EQ(widthNeeded({72, 7, 3}, 400), 0);
}

TEST(GridLayout, ResizeInPlaceKeepsColumnsAndRows)
{
    Resized r;
    // The list holds one value per tile, which adds to the icon size: 50 + 20 = 70 high. The
    // column step is 50 + 10 here, without the extra 5 of placeTiles. Tile 2 stands under tile 0
    // and takes its top from that tile's 70, not from the larger value of tile 1.
    ASSERT_TRUE(resizeTiles({50, 10, 2}, {20, 30, 20}, 55, &r));
    EXPECT_EQ(r.geometry.gap, 10);
    EXPECT_EQ(r.frames[0], QRect(10, 30, 56, 70));
    EXPECT_EQ(r.frames[1].left(), 10 + 50 + 10);
    EXPECT_EQ(r.frames[2].topLeft(), QPoint(10, 30 + 70 + 3 + 5));
    // Too small: raised to 10 once, then left alone.
    ASSERT_TRUE(resizeTiles({4, 10, 2}, {20}, 55, &r));
    EXPECT_EQ(r.geometry.iconSize, 10);
    // 16 is 10 + 6, the width a tile has at the raised size, so there is nothing left to change.
    EXPECT_FALSE(resizeTiles({4, 10, 2}, {20}, 16, &r));
}

TEST(GridLayout, SplitterPicksAutomaticSizes)
{
    struct Case
    {
        int width;
        int size;
    } cases[] = {{150, 32}, {300, 64}, {1024, 84}, {1500, 120}, {2048, 240}};
    for (const Case &c : cases)
        EXPECT_EQ(splitterMoved({72, 10, 3}, c.width, true, true).iconSize, c.size) << c.width;
    // The first count uses the new size with the old gap, 64 + 10 = 74. The row would take 105 +
    // 256 = 361 pixels, so one column is given up.
    const GridGeometry g = splitterMoved({72, 10, 3}, 300, true, true);
    // C = round(300 / 74) = 4, G = 11, and 4 tiles of 64 need 21*5 + 256 > 300.
    EXPECT_EQ(g.perRow, 3);
    EXPECT_EQ(splitterMoved({72, 10, 3}, 300, true, false).iconSize,
              int(std::nearbyint((300 - 30 - 30) / 3.0)));
}

TEST(GridLayout, NavigationKeysSelectOrMove)
{
    // Left and Right step by one, Up and Down by perRow. A step to an index that does not exist
    // keeps the selection, with no jump to the end of a short last row: Down from 2 of 5 with 3 to
    // a row would be 5. With grab set, a step that succeeds also asks for the tile to move.
    struct Case
    {
        NavKey key;
        int index;
        int count;
        int perRow;
        bool grab;
        NavResult expected;
    } cases[] = {
        {NavKey::Left, 0, 5, 3, false, {0, false}}, {NavKey::Left, 2, 5, 3, false, {1, false}},
        {NavKey::Left, 2, 5, 3, true, {1, true}},   {NavKey::Right, 4, 5, 3, false, {4, false}},
        {NavKey::Right, 3, 5, 2, true, {4, true}},  {NavKey::Up, 2, 5, 3, false, {2, false}},
        {NavKey::Up, 3, 5, 3, false, {0, false}},   {NavKey::Up, 4, 9, 4, true, {0, true}},
        {NavKey::Down, 1, 5, 3, false, {4, false}}, {NavKey::Down, 2, 5, 3, false, {2, false}},
        {NavKey::Down, 0, 5, 4, true, {4, true}},   {NavKey::Down, 1, 5, 4, false, {1, false}},
        {NavKey::Down, 0, 2, 2, false, {0, false}},
    };
    for (const Case &c : cases) {
        const NavResult r = navigate(c.key, c.index, c.count, c.perRow, c.grab);
        EXPECT_EQ(r.index, c.expected.index)
            << int(c.key) << " from " << c.index << " C=" << c.perRow;
        EXPECT_EQ(r.move, c.expected.move) << int(c.key) << " from " << c.index;
    }
}

TEST(PaneText, PositionsMapAcrossCrLf)
{
    const QString text = QStringLiteral("<a>\r\n<b>\r\n\r\n<c>");
    const PaneTextMap map(text);
    EXPECT_EQ(PaneTextMap::paneText(text), QStringLiteral("<a>\n<b>\n\n<c>"));
    // The tag starts at 12 in the document; the three CRs before it are dropped, which gives 9 in
    // the pane.
    const int c = int(text.indexOf(QLatin1String("<c>")));
    EXPECT_EQ(map.toPane(c), 9);
    EXPECT_EQ(map.fromPane(9), c);
    // The end position, text.size(), is included, since a cursor can stand after the last
    // character.
    for (int p = 0; p <= text.size(); ++p) {
        if (p > 0 && text[p - 1] == u'\r')
            continue; // between CR and LF: not a pane position
        EXPECT_EQ(map.fromPane(map.toPane(p)), p) << p;
    }
    EXPECT_EQ(PaneTextMap::workingText(QStringLiteral("a\nb") + QChar::ParagraphSeparator + "c"),
              QStringLiteral("a\r\nb\r\nc"));
}

TEST(PaneText, RawTextKeepsNoBreakSpaceAndLineSeparator)
{
    // The document's own characters survive the way through the pane.
    const QString text = QStringLiteral("<a b=\"x\u00A0y\"/>\r\n<c d=\"1\u20282\"/>\r\n");
    // Line breaks become U+2029, which leaves U+2028 free to stand for itself. That is what makes
    // the way back exact.
    const QString raw = PaneTextMap::rawPaneText(text);
    EXPECT_EQ(raw, QStringLiteral("<a b=\"x\u00A0y\"/>\u2029<c d=\"1\u20282\"/>\u2029"));
    EXPECT_EQ(PaneTextMap::workingText(raw), text);
    EXPECT_EQ(PaneTextMap::rawPaneText(QStringLiteral("a\rb\nc")),
              QStringLiteral("a\u2029b\u2029c"));
}

TEST(GridLayout, RefreshKeepsTheIndexOrTakesTheNewLastTile)
{
    // An index equal to the count means the last tile went away, so the new last one is taken: 4
    // of 4 gives 3, and 0 of 0 gives -1, no selection. An index further out, or a negative one,
    // falls back to 0.
    struct Case
    {
        int index, count, expected;
    };
    for (const Case c : {Case{3, 5, 3}, Case{4, 4, 3}, Case{0, 1, 0}, Case{1, 1, 0}, Case{7, 4, 0},
                         Case{-1, 4, 0}, Case{0, 0, -1}})
        EXPECT_EQ(selectionAfterRefresh(c.index, c.count), c.expected)
            << c.index << " of " << c.count;
}

TEST(GridLayout, SlotsUseOneRowStepAndDropsGoToTheNearestGap)
{
    const GridGeometry g{72, 7, 3}; // pitch 84, tiles 78 wide
    EXPECT_EQ(slotPoint(0, g, 110), QPoint(10, 30));
    EXPECT_EQ(slotPoint(5, g, 110), QPoint(178, 140));
    // 39 is half the tile width of 78, so a dx of 1 or -1 decides which half is hit.
    auto centreOf = [&](int slot, int dx = 0, int dy = 0) {
        return slotPoint(slot, g, 110) + QPoint(39 + dx, 39 + dy);
    };
    // Onto a tile's right half: after it; left half: before it.
    EXPECT_EQ(dropIndex(centreOf(2, 1), 0, 9, g, 110), 2);
    // The drop finds a gap in the full row, then the index after the dragged tile is taken out.
    // Left of tile 2 is gap 2; a tile from 0 leaves a place before it, hence 1. A tile from 5 lies
    // behind gap 1, so there the index stays 1.
    EXPECT_EQ(dropIndex(centreOf(2, -1), 0, 9, g, 110), 1);
    EXPECT_EQ(dropIndex(centreOf(1, -1), 5, 9, g, 110), 1);
    EXPECT_EQ(dropIndex(centreOf(1, 1), 5, 9, g, 110), 2);
    // In the gap between two tiles, and below the last row.
    EXPECT_EQ(dropIndex(slotPoint(4, g, 110) + QPoint(-3, 40), 0, 9, g, 110), 3);
    EXPECT_EQ(dropIndex(QPoint(400, 2000), 0, 9, g, 110), 8);
    EXPECT_EQ(dropIndex(QPoint(-50, -50), 8, 9, g, 110), 0);
    // Its own place leaves the tile where it is.
    EXPECT_EQ(dropIndex(centreOf(4), 4, 9, g, 110), 4);
    // The gaps on both sides of tile 4, 4 and 5, lead back to index 4.
    EXPECT_EQ(dropIndex(centreOf(4, -1), 4, 9, g, 110), 4);
}

TEST(GridLayout, CaptionsBreakAtBlanksAndElideWordsWiderThanTheTile)
{
    // At 6 pixels a character, a width of 72 holds 12 characters, the ellipsis included.
    const auto byChars = [](const QString &s) { return int(s.size()) * 6; }; // 6 px a character
    EXPECT_EQ(captionLines(QStringLiteral("<untitled folder>"), 72, byChars),
              (QStringList{QStringLiteral("<untitled"), QStringLiteral("folder>")}));
    EXPECT_EQ(captionLines(QStringLiteral("&qtn_apps_music_folder"), 72, byChars),
              QStringList{QStringLiteral("&qtn_apps_m…")})
        << "the start shows, the end is elided";
    EXPECT_EQ(captionLines(QStringLiteral("Go to averyveryverylongword now"), 72, byChars),
              (QStringList{QStringLiteral("Go to"), QStringLiteral("averyveryve…"),
                           QStringLiteral("now")}));
    EXPECT_EQ(captionLines(QStringLiteral("Контакты"), 72, byChars),
              QStringList{QStringLiteral("Контакты")});
    EXPECT_EQ(captionLines(QString(), 72, byChars), QStringList{QString()});
    // The ellipsis is kept even where it is too wide itself, 6 pixels against 5.
    EXPECT_EQ(captionLines(QStringLiteral("abc"), 5, byChars), QStringList{QStringLiteral("…")});
}
