// The rules of the text pane beside the grid that need no window: finding
// text, the web search of a selection, and what applying hand edits does to
// the text and the dialect.
#pragma once

#include "document/menudialect.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace textpane {

// The next occurrence of needle (ignoring letter case) at or after from,
// wrapping to the top when none follows; -1 when the text has none.
int findNext(const QString &text, const QString &needle, int from);

// The address of the web search for a selection: "UID+" in front of an
// eight-character selection or one holding "0x", every "&" and "?" made "_".
QString webSearchText(const QString &selection);
QUrl webSearchUrl(const QString &selection);

struct Applied
{
    QString text;                       // the new document text
    std::optional<MenuDialect> dialect; // unset when the dialect is fixed by hand
};
// What applying the pane's text gives; nullopt for an empty pane, which
// changes nothing. The dialect test is narrower than the one used on
// loading: matrix only when the text holds "<menu:folder".
std::optional<Applied> applyText(const QString &workingText, bool dialectFixedByHand);

} // namespace textpane
