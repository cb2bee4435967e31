// Where an edit puts its text so that the menu keeps reading like a hand
// written file: an element on a line of its own, indented as its
// neighbours are.
#pragma once

#include <QString>
#include <optional>

namespace textlayout {

// The line start and indentation for an element that goes in front of the
// closing tag at position `at` (0-based), when that tag stands alone on its
// line after blanks. The indentation is the one of the last line with text
// after childrenStart (the folder's last child), else the closing tag's
// own plus one step (a tab where it is indented by tabs, else two blanks).
// Nothing when the closing tag shares its line with other text: the
// element then goes directly in front of it, as before.
struct LineSlot
{
    int lineStart = 0;
    QString indent;
};
std::optional<LineSlot> lineSlotBefore(const QString &text, int at, int childrenStart);

// The range a deletion of [position, position + length) takes: the whole
// line, with its line break, when nothing but blanks stands beside the
// element on it; else just the element.
struct Span
{
    int position = 0;
    int length = 0;
};
Span wholeLineOf(const QString &text, int position, int length);

// The lines an element of [position, position + length) stands on, with
// the comment line directly above it when that comment names it (as
// "<!--Calendar-->" does): what a move or reorder takes along. Just the
// element when other text shares its first or last line.
Span elementLines(const QString &text, int position, int length);

// Where an element goes in front of the closing tag at closeAt when that tag
// stands alone on its line: like lineSlotBefore, for a folder whose start is
// not known (its children's indentation is read off the line above; the
// folder's own start tag there, folderOpen, means one step in).
std::optional<LineSlot> lineSlotBeforeClosing(const QString &text, int closeAt,
                                              const QString &folderOpen);

// The element's lines with their indentation changed from the first line's
// own to indent (every line that starts with the old indentation).
QString reindented(const QString &lines, const QString &indent);

// The line break the text uses (CR LF unless it has bare LFs only).
QString lineBreakOf(const QString &text);

} // namespace textlayout
