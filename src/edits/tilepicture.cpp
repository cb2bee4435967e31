/*
 * Stores, reads and deletes the pictures that belong to a tile key in an archive. Each path runs
 * checkKey before the key reaches the archive or names a staged file. setPicture takes the longest
 * way: read the file, derive the entry name from key and content, stage a copy, add the entry,
 * then delete the key's other entries. Failures come back as a Status or Result, and the first one
 * ends the operation.
 */
#include "edits/tilepicture.h"

#include "base/cappedfile.h"
#include "base/safename.h"
#include "base/textcodec.h"
#include "document/iconarchive.h"
#include "document/tilebuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tilepicture {

Status checkKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9_&;.\\-]{1,64}$"));
    // The pattern allows dots, so it would accept two in a row; that case needs its own test.
    if (!re.match(key).hasMatch() || !safename::isSafeFileName(key) ||
        key.contains(QLatin1String("..")))
        return Status::failure(Message(msg::EditIconKeyRule, key));
    return Status::success();
}

Result<QString> entryNameFor(const QString &key, const QString &fileName, const QByteArray &bytes)
{
    using R = Result<QString>;
    if (Status s = checkKey(key); !s)
        return R::failure(s);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return R::failure(Message(msg::EditSvgPicture));
    // The content picks the extension, not the file's name: PNG bytes in a file called a.jpg
    // become key.png, and JPEG bytes in a.png become key.jpg.
    const bool png = bytes.startsWith("\x89PNG");
    if (!looksLikePicture({bytes, png}))
        return R::failure(Message(msg::EditBadPicture));
    // The archive's readers take ".png" entries as PNG and the rest as JPEG.
    const QString extension =
        png ? QStringLiteral("png")
            : (suffix == QLatin1String("jpeg") ? suffix : QStringLiteral("jpg"));
    return key + u'.' + extension;
}

Result<QString> setPicture(const QString &archivePath, const QString &key, const QString &file,
                           const QString &stagingFolder)
{
    using R = Result<QString>;
    const cappedfile::CappedRead read = cappedfile::readFile(file, kMaxPictureBytes);
    if (!read)
        return R::failure(read.message);
    auto entry = entryNameFor(key, file, read.bytes);
    if (!entry)
        return entry;
    if (stagingFolder.isEmpty() || !QDir().mkpath(stagingFolder))
        return R::failure(Message(msg::EditCopyPictureFailed));
    const QString staged = QDir(stagingFolder).filePath(entry.value());
    if (!textcodec::writeFileAtomically(staged, read.bytes))
        return R::failure(Message(msg::EditCopyPictureFailed));
    // The new entry first: a failed write then loses no old picture.
    auto old = IconArchive::entriesNamed(archivePath, key);
    // Old entries are listed before the new one is added. If the listing fails, nothing is written
    // and its status stands in for the write's.
    Status written =
        old ? IconArchive::addEntry(archivePath, entry.value(), read.bytes) : old.status();
    // Runs before the result is looked at, so the staged copy goes after a failed write too.
    QFile::remove(staged);
    if (!written)
        return R::failure(Message(msg::EditAddPictureFailed, written.message()));
    // The same key under another extension would shadow the new picture.
    for (const QString &name : old.value()) {
        // A name that differs only in case counts as the entry just written and must not be
        // deleted.
        if (name.compare(entry.value(), Qt::CaseInsensitive) == 0)
            continue;
        // A failure at this point is reported although the new picture is already in the archive.
        if (Status s = IconArchive::deleteEntry(archivePath, name); !s)
            return R::failure(s);
    }
    return entry;
}

Result<QByteArray> picture(const QString &archivePath, const QString &key)
{
    using R = Result<QByteArray>;
    if (Status s = checkKey(key); !s)
        return R::failure(s);
    auto names = IconArchive::entriesNamed(archivePath, key);
    if (!names)
        return R::failure(names.status());
    if (names.value().isEmpty())
        return R::failure(Message(msg::EditNoPicture, key));
    return IconArchive::readEntry(archivePath, names.value().first());
}

Result<int> removePicture(const QString &archivePath, const QString &key)
{
    if (Status s = checkKey(key); !s)
        return Result<int>::failure(s);
    return IconArchive::deleteEntriesNamed(archivePath, key);
}

} // namespace tilepicture
