// Removal of the program's scratch trees, limited to the folders the program
// owns, so that a wrong path or a planted link can never reach a user's files.
#pragma once

#include "base/result.h"

#include <QString>
#include <QStringList>

// Removes the tree at path (a folder, a file or a link) when it lies strictly
// inside one of allowedRoots (the data folder, the MIF work root ...); the
// roots themselves are refused. Symbolic links are removed, never followed.
// Read-only entries are made writable first. A path that does not exist is
// success (nothing to remove). On failure the message names an entry that
// stayed. (MyRemoveDir)
Status removeOwnedTree(const QString &path, const QStringList &allowedRoots);

// The same check alone: whether path lies strictly inside one of the roots
// (links in path's parent folders are resolved, a link as last part is not).
bool isInsideRoots(const QString &path, const QStringList &allowedRoots);
