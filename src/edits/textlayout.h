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

// The line break the text uses (CR LF unless it has bare LFs only).
QString lineBreakOf(const QString &text);

} // namespace textlayout
