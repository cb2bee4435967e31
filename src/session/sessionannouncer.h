// How the session tells the open views that what it owns has changed: one
// signal carrying what changed, after every command, undo, redo, open, close
// and new file. QtCore only, so the command line keeps it without QtGui.
// A view connects to it, and redraws from the session's state (never from a
// copy of its own) when a part it shows is named.
#pragma once

#include <QFlags>
#include <QObject>

enum class SessionChange : unsigned {
    // The menu text, its dialect or its path (the grid and text pane redraw).
    MenuText = 1u << 0,
    // The hidden-UID text or its changed flag.
    HiddenText = 1u << 1,
    // The DTD languages: their texts, the list of them, the current language.
    Languages = 1u << 2,
    // The name lists: uids.txt, the folder lists, the system UIDs.
    NameLists = 1u << 3,
    // The MIF packs staged for the next save.
    StagedPacks = 1u << 4,
    // Another document: opened, closed or made by "new file". Everything
    // shown of the old one is stale; the other bits are set with it.
    Document = 1u << 5,
    // The undo and redo state, a barrier, the modified flag (a save).
    History = 1u << 6,
    // The shown folder or the scan filters.
    ShownFolder = 1u << 7,
};
Q_DECLARE_FLAGS(SessionChanges, SessionChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(SessionChanges)

// Everything at once: what an open, a close or a new file announces.
inline constexpr SessionChanges kEverySessionChange = SessionChanges::fromInt(0xff);

class SessionAnnouncer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Emitted once per command, after the session's state is complete (a
    // view may read anything of it from the slot). Never emitted while a
    // command is half done.
    void changed(SessionChanges what);
};
