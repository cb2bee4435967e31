/*
 * Computes tile sizes, positions, scrolling and key moves from plain numbers, keeping no state
 * between calls. A GridGeometry is passed in and a changed copy handed back, so the caller has to
 * store the result. placeTiles, slotPoint and dropIndex share one horizontal step, gap + iconSize
 * + 5, from a left edge of 10, and must change together. Most functions raise perRow to at least 1
 * before dividing by it.
 */
#include "grid/gridlayout.h"

#include "base/textops.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace gridlayout {

GridGeometry startOfScan(GridGeometry g, bool automaticSize, int clientWidth)
{
    // Uses the gap from before this call; the new gap is derived from the new size afterwards.
    // Width 300, gap 10 and 3 per row give (300 - 30 - 30) / 3 = 80, then gap 8.
    if (automaticSize && g.perRow > 0)
        g.iconSize =
            int(text::roundHalfEven((clientWidth - double(g.gap) * g.perRow - 30) / g.perRow));
    g.gap = std::clamp(g.iconSize / 10, 1, 10);
    return g;
}

QVector<QPoint> placeTiles(int count, const GridGeometry &g, int firstTileHeight)
{
    QVector<QPoint> points;
    points.reserve(count);
    int x = 10;
    int y = 30;
    int column = 1;
    const int perRow = std::max(1, g.perRow);
    for (int i = 0; i < count; ++i) {
        points.append(QPoint(x, y));
        x += g.gap + g.iconSize + 5;
        if (column == perRow) {
            y += firstTileHeight + 5;
            x = 10;
            column = 0;
        }
        ++column;
    }
    return points;
}

int rowWidth(const GridGeometry &g)
{
    const qint64 needed = qint64(g.perRow) * g.iconSize + qint64(g.gap + 10) * g.perRow + 10;
    return int(std::min<qint64>(needed, std::numeric_limits<int>::max()));
}

int widthNeeded(const GridGeometry &g, int clientWidth)
{
    const int needed = rowWidth(g);
    // Up to 10 pixels may be missing: the default geometry needs 286, so 276 still suffices and
    // 275 asks for 286.
    return clientWidth < qint64(needed) - 10 ? needed : 0;
}

bool resizeTiles(GridGeometry g, const QVector<int> &captionHeights, int selectionFrameWidth,
                 Resized *out)
{
    // A frame is iconSize + 6 wide, so 16 means the tiles are already at the minimum of 10. out is
    // left untouched then.
    if (g.iconSize < 10) {
        if (selectionFrameWidth == 16)
            return false;
        g.iconSize = 10;
    }
    const int s = g.iconSize;
    // This gap includes the 5 pixels that placeTiles adds separately, so both give the same step
    // below size 60; from there the cap holds it at size + 10.
    g.gap = std::clamp(s / 10 + 5, 1, 10);
    const int rowExtra = g.gap < 7 ? 5 : 3;
    const int perRow = std::max(1, g.perRow);
    QVector<QRect> frames;
    frames.reserve(captionHeights.size());
    for (int i = 0; i < captionHeights.size(); ++i) {
        const int k = i % perRow;
        QRect r(10, 30, s + 6, s + captionHeights[i]);
        if (k > 0)
            r.moveLeft(frames[i - 1].left() + s + g.gap);
        // The first tile's height sets the step for each row, whatever the other captions need.
        if (i >= perRow)
            r.moveTop(frames[i - perRow].top() + frames[0].height() + rowExtra + 5);
        frames.append(r);
    }
    out->geometry = g;
    out->frames = frames;
    return true;
}

GridGeometry splitterMoved(GridGeometry g, int w, bool automaticSize, bool automaticPerRow)
{
    if (automaticSize && automaticPerRow) {
        if (w <= 150)
            g.iconSize = 32;
        else if (w <= 300)
            g.iconSize = 64;
        else if (w <= 1024)
            g.iconSize = 84;
        else if (w >= 2048)
            g.iconSize = 240;
        else
            g.iconSize = 120;
    }
    if (automaticPerRow) {
        // Needs the icon size chosen above. Width 300 gives size 64 and 300 / 74, rounded to 4;
        // with gap 11 four tiles would need 21 * 5 + 256 = 361, so one is dropped.
        g.perRow = int(text::roundHalfEven(double(w) / (g.iconSize + 10)));
        g.gap = g.iconSize / 10 + 5;
        if (w < (g.gap + 10) * (g.perRow + 1) + g.iconSize * g.perRow)
            g.perRow -= 1;
        g.perRow = std::max(1, g.perRow);
    } else if (automaticSize && g.perRow > 0) {
        g.iconSize = int(text::roundHalfEven((w - double(g.gap) * g.perRow - 30) / g.perRow));
    }
    return g;
}

QPoint slotPoint(int slot, const GridGeometry &g, int rowStep)
{
    const int perRow = std::max(1, g.perRow);
    return QPoint(10 + (slot % perRow) * (g.gap + g.iconSize + 5), 30 + (slot / perRow) * rowStep);
}

WheelScroll wheelScroll(qint64 carry, int angleDelta, int rowStep, int scrollSpeed, int boost)
{
    constexpr qint64 kNotch = 120;
    constexpr qint64 kDefaultSpeed = 5;
    constexpr qint64 kPerPixel = kNotch * kDefaultSpeed;
    // Counts in 1/600 pixel, so 120 * rowStep * 5 is exactly one row. A delta of 30 with row step
    // 90 and speed 1 gives 2700: 4 pixels, carry 300; the same turn again gives 3000: 5 pixels,
    // carry 0.
    const qint64 total = carry + qint64(angleDelta) * std::clamp(rowStep, 1, 1 << 16) *
                                     std::clamp(scrollSpeed, 1, 1000) * std::clamp(boost, 1, 100);
    const qint64 pixels = std::clamp<qint64>(total / kPerPixel, -(1 << 24), 1 << 24);
    // Division truncates toward zero, so the carry keeps the sign of the turn.
    return {int(pixels), total - pixels * kPerPixel};
}

int dropIndex(QPoint centre, int from, int count, const GridGeometry &g, int rowStep)
{
    if (count <= 1)
        return 0;
    const int perRow = std::max(1, g.perRow);
    const int pitch = std::max(1, g.gap + g.iconSize + 5);
    const int x = centre.x() - 10;
    const int column = std::clamp(x >= 0 ? x / pitch : -1, 0, perRow - 1);
    // Left of a tile's middle the gap before it is nearer, right of it the one after.
    const int gapColumn = x < column * pitch + (g.iconSize + 6) / 2 ? column : column + 1;
    const int y = centre.y() - 30;
    const int row = std::clamp(y >= 0 ? y / std::max(1, rowStep) : 0, 0, (count - 1) / perRow);
    const int gap = std::clamp(row * perRow + gapColumn, 0, count);
    // Taking the tile out shifts later gaps down by one, so the gaps on both sides of the tile
    // leave it where it is. With the defaults, x 150 in the first row is past the middle of column
    // 1: gap 2, and a tile from 0 lands at 1.
    return std::clamp(gap > from ? gap - 1 : gap, 0, count - 1);
}

int selectionAfterRefresh(int index, int count)
{
    if (count <= 0)
        return -1;
    if (index >= 0 && index < count)
        return index;
    return index == count ? count - 1 : 0;
}

QStringList captionLines(const QString &caption, int width,
                         const std::function<int(const QString &)> &measure)
{
    static const QString kEllipsis(QChar(0x2026));
    auto elided = [&](const QString &word) {
        if (measure(word) <= width)
            return word;
        // Starts one short, as the whole word did not fit. At 0 the ellipsis stands alone, even if
        // it is wider than the tile.
        int n = int(word.size()) - 1;
        while (n > 0 && measure(word.left(n) + kEllipsis) > width)
            --n;
        // Keep a surrogate pair whole.
        if (n > 0 && word.at(n - 1).isHighSurrogate())
            --n;
        return word.left(n) + kEllipsis;
    };
    QStringList lines;
    QString line;
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    const QStringList paragraphs =
        caption.contains(QLatin1Char('\r')) || caption.contains(QLatin1Char('\n'))
            ? caption.split(lineBreaks)
            : QStringList{caption};
    for (const QString &paragraph : paragraphs) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &word : words) {
            // Runs of spaces shrink to one, because empty parts were skipped in the split.
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && measure(joined) > width) {
                lines << line;
                line = elided(word);
            } else {
                line = line.isEmpty() ? elided(word) : joined;
            }
        }
        // A paragraph ends its line even when the next word would fit; blank paragraphs add none.
        if (!line.isEmpty()) {
            lines << line;
            line.clear();
        }
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

NavResult navigate(NavKey key, int index, int count, int perRow, bool grab)
{
    NavResult r{index, false};
    if (count <= 0)
        return r;
    const int last = count - 1;
    switch (key) {
    case NavKey::Left:
        if (index > 0)
            r = {index - 1, grab};
        break;
    case NavKey::Right:
        if (index < last)
            r = {index + 1, grab};
        break;
    case NavKey::Up:
        if (perRow > 0 && index >= perRow)
            r = {index - perRow, grab};
        break;
    // Moves only when a tile lies directly below: with 5 tiles, 3 per row, index 1 goes to 4 but
    // index 2 stays.
    case NavKey::Down:
        // Written as a difference: index + perRow overflows for a huge perRow.
        if (perRow > 0 && index <= last - perRow)
            r = {index + perRow, grab};
        break;
    }
    return r;
}

} // namespace gridlayout
