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

inline const QString kChooseTitle = QStringLiteral("Выберите желаемую иконку");
inline const QString kSaveTitle = QStringLiteral("Сохранение иконки на диск...");
inline const QString kSvgMessage = QStringLiteral("svg is not support this");
inline const QString kCopyErrorMessage =
    QStringLiteral("Copy file error!\rОшибка при копировании файла во временную папку");
inline const QString kBadImageMessage = QStringLiteral("Error!\rbad image file!");
inline const QString kSaveErrorMessage = QStringLiteral("err");
inline const QString kDeleteQuestion =
    QStringLiteral("Серьёзно? Удалить иконку приложения из архива?");
inline const QString kAddErrorMessage = QStringLiteral("Ошибка при добавлении файла в архив!");
// %1 is the picture's key.
inline const QString kNoPictureMessage = QStringLiteral("Иконка отсутствует в базе: %1");
// Pictures larger than this are refused unread.
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;

// A bare name of at most 64 characters of a-z 0-9 _ & ; . - without "..".
Status checkKey(const QString &key);
// The entry a picked file becomes: key + its extension, lower-cased.
// Refuses an SVG (kSvgMessage) and a file without a PNG or JPEG header
// (kBadImageMessage).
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
