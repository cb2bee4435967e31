// The arithmetic of the tile grid: icon size and spacing, where each tile
// goes, how the grid follows the splitter, and what the navigation keys do.
// Kept free of widgets so that it can be tested on its own.
#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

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

// The width the grid needs after a scan (0 when the current one suffices).
int widthNeeded(const GridGeometry &g, int clientWidth);

// Tiles resized in place (icon size changed or splitter moved): the new
// spacing, the frames for tiles of the given caption heights, and the row
// extra. Returns false when S is too small and the grid stays as it is.
struct Resized
{
    GridGeometry geometry;
    QVector<QRect> frames;
};
bool ResizeIms(GridGeometry g, const QVector<int> &captionHeights, int selectionFrameWidth,
               Resized *out);

// Splitter moved to a grid client width W: the new icon size and icons per
// row for the automatic choices.
GridGeometry splitterMoved(GridGeometry g, int clientWidth, bool automaticSize,
                           bool automaticPerRow);

// The navigation keys of the grid.
enum class NavKey { Left, Right, Up, Down };
struct NavResult
{
    int index = 0;     // the tile selected afterwards
    bool move = false; // in grab style: move the element from the old index to index
};
NavResult navigate(NavKey key, int index, int count, int perRow, bool grab);

} // namespace gridlayout
