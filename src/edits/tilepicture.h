// Tile pictures kept in the data folder's icons.zpk under the tile's key: set
// from a file, saved to disk and deleted. The key comes from a menu, so it is
// checked before it names anything; the picked file is staged in the
// instance's temporary folder, never in the data folder; the archive is
// rewritten beside itself and renamed over (a failed write leaves it whole).
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>

namespace tilepicture {

// Pictures larger than this are refused unread.
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;

// A bare name of at most 64 characters of a-z 0-9 _ & ; . - without "..".
Status checkKey(const QString &key);
// The entry a picked file becomes: key + its extension, lower-cased.
// Refuses an SVG (EditSvgPicture) and a file without a PNG or JPEG header
// (EditBadPicture).
Result<QString> entryNameFor(const QString &key, const QString &fileName, const QByteArray &bytes);

// Sets the picture of key from file: read (capped), checked, staged in
// stagingFolder, added to the archive, and only then the staged copy removed.
// The value is the entry name written.
Result<QString> setPicture(const QString &archivePath, const QString &key, const QString &file,
                           const QString &stagingFolder);
// The bytes of key's picture (the first entry of that base name).
Result<QByteArray> picture(const QString &archivePath, const QString &key);
// Removes every entry of base name key; the value is how many went.
Result<int> removePicture(const QString &archivePath, const QString &key);

} // namespace tilepicture
