// The arithmetic of the tile grid: icon size and spacing, where each tile
// goes, how the grid follows the splitter, and what the navigation keys do.
// Kept free of widgets so that it can be tested on its own.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>

struct GridGeometry
{
    int iconSize = 72; // S
    int gap = 10;      // G
    int perRow = 3;    // C

    bool operator==(const GridGeometry &) const = default;
};

namespace gridlayout {

// Icon size and spacing at the start of every grid scan. With automatic
// size, S follows the grid's client width W.
GridGeometry startOfScan(GridGeometry g, bool automaticSize, int clientWidth);

// Top-left corners of count tiles as a scan places them (scroll position 0):
// x from 10 in steps of G + S + 5, rows from y 30 in steps of the first
// tile's height + 5.
QVector<QPoint> placeTiles(int count, const GridGeometry &g, int firstTileHeight);

// The width a full row of tiles takes, saturated: the product of two
// settings must not wrap.
int rowWidth(const GridGeometry &g);
// The width the grid needs after a scan (0 when the current one suffices).
int widthNeeded(const GridGeometry &g, int clientWidth);

// Tiles resized in place (icon size changed or splitter moved): the new
// spacing, the frames for tiles of the given caption heights, and the row
// extra. Returns false when S is too small and the grid stays as it is.
// (ResizeIms)
struct Resized
{
    GridGeometry geometry;
    QVector<QRect> frames;
};
bool resizeTiles(GridGeometry g, const QVector<int> &captionHeights, int selectionFrameWidth,
                 Resized *out);

// Splitter moved to a grid client width W: the new icon size and icons per
// row for the automatic choices.
GridGeometry splitterMoved(GridGeometry g, int clientWidth, bool automaticSize,
                           bool automaticPerRow);

// The top-left corner of the tile in slot i when every row is rowStep
// pixels below the one above (the tallest tile's height + 5).
QPoint slotPoint(int slot, const GridGeometry &g, int rowStep);

// Where a dragged tile lands: the gap nearest to centre (the middle of the
// dragged picture, in grid coordinates) among count tiles, given as the
// dragged tile's new index (from: its index now).
int dropIndex(QPoint centre, int from, int count, const GridGeometry &g, int rowStep);

// Pixels the grid scrolls for a wheel turn of angleDelta (120 per notch; a
// fine wheel sends parts of it): one row of tiles per notch at the default
// speed of 5, scaled by the speed setting and by boost. What is left below a
// pixel is carried into the next turn, so part-notches add up to whole ones.
struct WheelScroll
{
    int pixels = 0;
    qint64 carry = 0;
};
WheelScroll wheelScroll(qint64 carry, int angleDelta, int rowStep, int scrollSpeed, int boost = 1);

// The selection after a re-scan: the same index while it exists, the last
// tile when the index equals the new count, else the first (-1 without
// tiles).
int selectionAfterRefresh(int index, int count);

// A caption broken into the lines a tile of the given width shows: words
// go on a line while they fit; a word wider than the tile shows its start
// and ends with "…". measure gives a text's width in pixels.
QStringList captionLines(const QString &caption, int width,
                         const std::function<int(const QString &)> &measure);

// The navigation keys of the grid.
enum class NavKey { Left, Right, Up, Down };
struct NavResult
{
    int index = 0;     // the tile selected afterwards
    bool move = false; // in grab style: move the element from the old index to index
};
NavResult navigate(NavKey key, int index, int count, int perRow, bool grab);

} // namespace gridlayout
