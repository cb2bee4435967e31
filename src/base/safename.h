// The one check for names that come from outside (archive entries, server
// names, pack names, picture keys, staged phone paths) before they become
// part of a host path: whatever passes stays inside the folder it is
// resolved in.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace safename {

// One name without a folder part: not empty, not "." or "..", no "/" or
// "\", no ":" (a drive or an NTFS stream), no control character.
bool isSafeFileName(QStringView name);

// The names of a relative path ("/" and "\" both separate; empty pieces are
// skipped), each a safe file name; nothing when the path is absolute (a
// leading separator or a drive) or a piece is not safe.
std::optional<QStringList> relativePieces(QStringView path);

inline bool isSafeRelativePath(QStringView path)
{
    return relativePieces(path).has_value();
}

} // namespace safename
