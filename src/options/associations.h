// Per-user file associations on a freedesktop desktop: a desktop entry for
// the program that declares exactly the checked types, a shared-mime-info
// package for the types no other package declares, and the user's default
// applications in the mimeapps.list files. Only our own id is ever put into
// or taken out of a list: a checked type gets it at the front (so the
// default it had before comes back when it is taken out again), and the
// lists of types that are not checked are not touched.
#pragma once

#include "base/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace associations {

// One file type of the association window (chk1..chk3).
struct FileType
{
    QString pattern;   // "*.MIF": the check box's caption
    QString extension; // ".mif"
    QString mimeType;
    bool ownMimeType = false; // declared by our MIME package (svg is the system's)
};
const QList<FileType> &fileTypes();
// The type of an extension ("mif", ".MIF" and ".mif" alike); nullptr if none.
const FileType *typeOf(const QString &extension);

// Where the entries live; by default the XDG locations of the user.
struct Places
{
    QString dataHome;       // $XDG_DATA_HOME, else ~/.local/share
    QString configHome;     // $XDG_CONFIG_HOME, else ~/.config
    QString executable;     // absolute path of the program to open the files with
    QStringList configDirs; // $XDG_CONFIG_DIRS, else /etc/xdg
    QStringList dataDirs;   // $XDG_DATA_DIRS, else /usr/local/share and /usr/share
    QStringList desktops;   // $XDG_CURRENT_DESKTOP's names, lower-cased, in order
    static Places forUser(const QString &executable);

    QString desktopFile() const;  // dataHome/applications/<id>
    QString mimePackage() const;  // dataHome/mime/packages/...
    QString mimeAppsList() const; // configHome/mimeapps.list
    // The user's lists that outrank mimeapps.list: configHome's
    // <desktop>-mimeapps.list, one per desktop name.
    QStringList desktopMimeAppsLists() const;
    // Every list in the order a desktop reads them: per folder (config home, config dirs, then the
    // applications folders of data home and data dirs) the desktop-specific lists first.
    QStringList readingOrder() const;
    // The applications folders where desktop entries are installed, in order.
    QStringList applicationFolders() const;
};
// The desktop entry's id (file name) the associations point at.
inline const QString kDesktopId = QStringLiteral("quillon-associations.desktop");

// The Exec value for an executable: quoted as the desktop entry format
// wants (so a path with blanks or "$" survives), followed by %f.
QString execLine(const QString &executable);

// The desktop entry (its id) that opens a MIME type now, read as the
// desktop reads it: the first installed entry of the first "Default
// Applications" list that names one, else of the "Added Associations", else
// of the applications folders' mimeinfo.cache. Empty when none does.
QString defaultApplication(const Places &places, const QString &mimeType);

// True when the extension's type opens with our desktop entry and that
// entry runs this executable. Unreadable files: false.
bool isAssociated(const Places &places, const QString &extension);

// What became of one type, for the window's report.
struct Outcome
{
    QString pattern;
    QString mimeType;
    Status status = Status::success();
    // The type's default afterwards, read back (defaultApplication).
    QString nowDefault;
    // The report's line: the pattern and who opens it now.
    Message line() const;
};

// Makes the program the default of every checked type (checked holds the
// extensions, ".mif" or "mif") and takes it away from the unchecked types it
// held, putting back the default they had before; the desktop entry then
// declares exactly the checked types (none: it goes). The desktop's
// databases are refreshed before the defaults are read back.
QList<Outcome> apply(const Places &places, const QStringList &checked);

// Runs update-mime-database and update-desktop-database on the user's
// folders when they are installed; the tools missing is no failure.
Status refreshDesktopDatabases(const Places &places);

} // namespace associations
