// Finding names on disk without regard to letter case. Phone folders are
// written in mixed case (Private\200113dd\Content, 101F4CD2 vs 101f4cd2) and
// firmware dumps spell them every way, so on a case-sensitive file system
// every probe goes through here. The caller's own path is used as given:
// only the names looked up below it are matched loosely.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {

enum class EntryType { Any, File, Folder };

// Name order for every listing: case-insensitive, ties broken by the exact
// spelling so that the order is total and the same on every run.
bool nameLessThan(const QString &a, const QString &b);

// The entries of folder sorted by nameLessThan ("." and ".." never included).
QStringList sortedEntryNames(const QString &folder, EntryType type = EntryType::Any);

// A relative path split at both "\" and "/"; empty pieces dropped.
QStringList pathSegments(QStringView relative);

// The child of folder called name: the exact spelling when it exists with
// the wanted type, else the first case-insensitive match in name order.
// Empty when none exists; "." and ".." are not names and never match.
QString resolveName(const QString &folder, const QString &name, EntryType type = EntryType::Any);

// Resolves a relative path of one or more names ("\" or "/" between them)
// under base, one name at a time; the inner names must be folders. Returns
// base joined with the names as they are spelled on disk, or empty.
QString resolvePath(const QString &base, QStringView relative, EntryType type = EntryType::Any);

// path joined with name by "/", without doubling a trailing "/".
QString joinPath(const QString &folder, const QString &name);

} // namespace platform
