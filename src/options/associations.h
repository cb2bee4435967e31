// Per-user file associations on a freedesktop desktop: a desktop entry for
// the program, a shared-mime-info package for the types no other package
// declares, and the user's default applications in mimeapps.list. Only our
// own entries are ever written or removed: another program's default or
// type stays as it is.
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
    QString dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    QString configHome; // $XDG_CONFIG_HOME, else ~/.config
    QString executable; // absolute path of the program to open the files with
    static Places forUser(const QString &executable);

    QString desktopFile() const;  // dataHome/applications/<id>
    QString mimePackage() const;  // dataHome/mime/packages/...
    QString mimeAppsList() const; // configHome/mimeapps.list
};
// The desktop entry's id (file name) the associations point at.
inline const QString kDesktopId = QStringLiteral("quillon-associations.desktop");

// The Exec value for an executable: quoted as the desktop entry format
// wants (so a path with blanks or "$" survives), followed by %f.
QString execLine(const QString &executable);

// True when the user's default application for the extension's type is our
// desktop entry and that entry runs this executable. Unreadable files: false.
bool isAssociated(const Places &places, const QString &extension);

// What one change did, for the window's report.
struct Outcome
{
    QString pattern;
    Status status = Status::success();
    QString note; // e.g. another program keeps the default
};

// Makes the program the default for the extension's type: writes the
// desktop entry and the MIME package (when the type is ours) and the
// default in mimeapps.list. A type whose default belongs to another program
// only gets us added to its "open with" list: its default is not changed.
Outcome associate(const Places &places, const QString &extension);
// Takes away our default for the extension's type; a default of another
// program is left alone. The desktop entry and the MIME package go once no
// type of ours is still associated.
Outcome unassociate(const Places &places, const QString &extension);

// Runs update-mime-database and update-desktop-database on the user's
// folders when they are installed; the tools missing is no failure.
Status refreshDesktopDatabases(const Places &places);

} // namespace associations
