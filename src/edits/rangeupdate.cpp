/*
 * Carries folder ranges and tile positions between the scanner and an edit, and moves them
 * whenever the menu text changes. Edits go through RangeTracker::replace, which changes the
 * document first and then passes each stored position through shifted.
 */
#include "edits/rangeupdate.h"

namespace {
const QString kRootMarker = QStringLiteral("root_level;\">");
}

FolderState FolderState::of(const MenuScanner &scanner, bool overflowed)
{
    FolderState s;
    s.currentRange = scanner.currentRange();
    s.folderStack = scanner.folderStack();
    s.lastFolderEnd = scanner.lastFolderEnd();
    s.tiles = scanner.tiles();
    s.overflowed = overflowed;
    return s;
}

void FolderState::storeRanges(MenuScanner &scanner) const
{
    scanner.setCurrentRange(currentRange);
    scanner.folderStack() = folderStack;
}

FolderRange FolderState::rootRange() const
{
    return folderStack.isEmpty() ? currentRange : folderStack.first();
}

int FolderState::lastFolderTileEnd() const
{
    for (int i = int(tiles.size()) - 1; i >= 0; --i) {
        // Folder tiles without a known end are skipped.
        if (tiles[i].kind == ElementKind::Folder && tiles[i].folderEnd >= 0)
            return tiles[i].folderEnd;
    }
    return lastFolderEnd;
}

void RangeTracker::restoreStart(const QString &text, FolderRange &r)
{
    // The root range starts right after its marker, so it must not move on to the first "<".
    if (!r.valid || QStringView(text).left(r.start).endsWith(kRootMarker))
        return;
    const int lt = int(text.indexOf(u'<', r.start));
    // In a folder left empty the next "<" may lie past its end; the start then stays.
    if (lt >= 0 && lt <= r.end)
        r.start = lt;
}

int RangeTracker::shifted(int x, int pos, int length, int newLength, bool isStart)
{
    // Negative values mean "none" and stay so. Replacing 4 characters at 10 by 6 keeps 9, turns 12
    // into 10 and 20 into 22.
    if (x < 0 || x < pos)
        return x;
    if (length == 0) {
        if (x == pos && isStart)
            return x;
        return x + newLength;
    }
    if (x < pos + length)
        return pos; // inside the removed text
    return x + newLength - length;
}

void RangeTracker::replace(int pos, int length, const QString &with)
{
    const int n = int(with.size());
    m_doc.replace(pos, length, with);
    auto start = [&](int &x) { x = shifted(x, pos, length, n, true); };
    auto end = [&](int &x) { x = shifted(x, pos, length, n, false); };
    const QString &t = m_doc.text();
    auto range = [&](FolderRange &r) {
        if (!r.valid)
            return;
        // Must be worked out before start() moves r.start.
        const bool removedAtStart = length > 0 && r.start >= pos && r.start < pos + length;
        start(r.start);
        end(r.end);
        if (removedAtStart)
            restoreStart(t, r);
    };
    range(m_state.currentRange);
    for (FolderRange &r : m_state.folderStack)
        range(r);
    end(m_state.lastFolderEnd);
    for (TileRecord &t : m_state.tiles) {
        // A tile's "<" is the start of its element, but text inserted there
        // goes before the element.
        end(t.position);
        end(t.folderEnd);
    }
    for (int *p : m_positions)
        start(*p);
    for (int *e : m_ends)
        end(*e);
}
