// What the creation window does with its standard lists and field buttons,
// without widgets: which lines the lists hold, what a line shows, the list
// search, and the fields a chosen line or a field command fills in.
#pragma once

#include "edits/creation.h"

#include <QString>
#include <QStringList>

class AppNameDatabase;

namespace creation {

inline const QString kNameNotFound = QStringLiteral("<name not found>");
inline const QString kStandardIconFolder = QStringLiteral("Z:\\Resource\\Apps\\");

// Folder mode: the dialect's folder list without "#" lines, then the uids.txt
// lines holding "&&"; application mode: the uids.txt lines holding "0x".
QStringList standardListLines(const AppNameDatabase &names, bool matrix, CreationMode mode);
// The text between the line's first two double quotes.
QString standardDisplayName(const QString &line);

// The search of the list: the next line after lastFound that contains needle
// (any letter case), going round to the top; -1 when no line matches.
int searchStandardList(const QStringList &lines, const QString &needle, int lastFound);

// The fields a chosen folder line fills.
struct FolderLineFields
{
    QString groupName;
    QString key; // the line up to and including its first ";"
    QString displayName;
    bool iconFieldsSet = false; // false: the icon fields stay as they are
    QString iconFile, iconId, maskId;
    QString skinMinor, skinMajor;
};
// iconFolderChosen: the new-file wizard chose an icon folder, so the line's
// icon does not replace the user's.
FolderLineFields folderLineFields(const QString &line, bool matrix, bool iconFolderChosen);
// The DTD face's identifiers from a folder key ("&qtn_x;" gives "qtn_x").
QString identifierOfKey(const QString &key);

// The UID field for a chosen application line.
QString uidOfLine(const QString &line, bool matrix);

// icon_id + 1, or empty when icon_id is no number.
QString nextMaskId(const QString &iconId);

// The "по умолч." buttons and "clear".
struct IconDefaults
{
    QString iconFile, iconId, maskId;
};
IconDefaults defaultIcon(const QString &iconFile);
struct SkinIds
{
    QString minor, major;
};
SkinIds defaultSkin(const QString &minor);

// Application mode: the grid name proposed for a typed address: its host,
// without user, port or any character the grid name refuses; empty when the
// field holds no address.
QString gridNameOfUrl(const QString &field);

} // namespace creation
