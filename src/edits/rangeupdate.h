// Keeps the stored positions of the shown folder true while an edit replaces
// ranges of the menu text: the folder's range, the ranges of the folders
// above it, the end of its last folder child and its tiles. Edits that
// update the grid in place (renaming, reordering, creating) work on a
// FolderState; the others end with a re-scan of its currentRange.
#pragma once

#include "document/menudocument.h"
#include "document/scanner.h"

#include <QVector>

struct FolderState
{
    FolderRange currentRange;
    QVector<FolderRange> folderStack;
    int lastFolderEnd = -1;
    QVector<TileRecord> tiles;
    // The last scan of the shown folder hit the step limit: its tiles are
    // incomplete, so edits that rely on them refuse.
    bool overflowed = false;

    // The scanner's state after its last grid scan.
    static FolderState of(const MenuScanner &scanner, bool overflowed = false);
    // Writes the ranges back into the scanner (the tiles and LastFolderEnd
    // come back with the next scan).
    void storeRanges(MenuScanner &scanner) const;

    // The root folder's range: the bottom of the stack, or the shown range.
    FolderRange rootRange() const;
    // The end of the last folder tile (what a fresh scan leaves as
    // LastFolderEnd), or the stored value when there is no folder tile.
    int lastFolderTileEnd() const;

    bool operator==(const FolderState &o) const = default;
};

// Replaces ranges of the document text and moves every stored position so
// that it keeps pointing at the same character. Text inserted exactly at a
// stored position goes before it, except at the start of a range: the
// inserted text then belongs to the range. Positions inside removed text
// collapse to the start of the removal.
class RangeTracker
{
public:
    RangeTracker(MenuDocument &doc, FolderState &state)
        : m_doc(doc)
        , m_state(state)
    {
    }

    // Extra positions to keep true (for example a move's target), each
    // either the start of something or the end of something.
    void trackPosition(int *position) { m_positions.append(position); }
    void trackEnd(int *end) { m_ends.append(end); }

    void replace(int pos, int length, const QString &with);

    // Where a position lands after replacing [pos, pos + length) by newLength
    // characters; isStart keeps a position at pos where it is on insertion.
    static int shifted(int x, int pos, int length, int newLength, bool isStart);

    // A folder's children start at the first "<" after its start tag (the
    // root's just after its marker): puts r.start there again after the
    // element it pointed at went away.
    static void restoreStart(const QString &text, FolderRange &r);

private:
    MenuDocument &m_doc;
    FolderState &m_state;
    QVector<int *> m_positions;
    QVector<int *> m_ends;
};
