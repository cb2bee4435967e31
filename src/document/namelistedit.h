// What a user changed in a text copy of a name list (the settings window's
// memo of uids.txt), laid over the list as it is now. The list may have
// learned names since the copy was shown (a rename, a synchronisation):
// applying the copy as the list would drop them, applying what was changed
// keeps them.
#pragma once

#include <QStringList>

namespace namelistedit {

// shown: the lines the copy was filled with; typed: the copy now; current:
// the list now. Lines taken out of the copy leave current, lines added to it
// (a changed line is taken out and added) come in after the line they
// follow in the copy, or at the top when they lead it; every other line of
// current stays where it is. Nothing typed: current. Lines are compared
// whole; blank lines of the copy are not lines of the list.
QStringList applyEdit(const QStringList &shown, const QStringList &typed,
                      const QStringList &current);

} // namespace namelistedit
