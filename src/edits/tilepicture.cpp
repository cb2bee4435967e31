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
    if (!re.match(key).hasMatch() || !safename::isSafeFileName(key) ||
        key.contains(QLatin1String("..")))
        return Status::failure(
            QStringLiteral("\"%1\": имя иконки может содержать до 64 символов a-z 0-9 _ & ; . -")
                .arg(key));
    return Status::success();
}

Result<QString> entryNameFor(const QString &key, const QString &fileName, const QByteArray &bytes)
{
    using R = Result<QString>;
    if (Status s = checkKey(key); !s)
        return R::failure(s.error());
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return R::failure(kSvgMessage);
    const bool png = bytes.startsWith("\x89PNG");
    if (!looksLikePicture({bytes, png}))
        return R::failure(kBadImageMessage);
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
        return R::failure(read.problem == cappedfile::Problem::TooLarge ? kBadImageMessage
                                                                        : read.text());
    auto entry = entryNameFor(key, file, read.bytes);
    if (!entry)
        return entry;
    if (stagingFolder.isEmpty() || !QDir().mkpath(stagingFolder))
        return R::failure(kCopyErrorMessage);
    const QString staged = QDir(stagingFolder).filePath(entry.value());
    if (!textcodec::writeFileAtomically(staged, read.bytes))
        return R::failure(kCopyErrorMessage);
    // The new entry first: a failed write then loses no old picture.
    auto old = IconArchive::entriesNamed(archivePath, key);
    Status written = old ? IconArchive::addEntry(archivePath, entry.value(), read.bytes)
                         : Status::failure(old.error());
    QFile::remove(staged);
    if (!written)
        return R::failure(kAddErrorMessage + u'\n' + written.error());
    // The same key under another extension would shadow the new picture.
    for (const QString &name : old.value()) {
        if (name.compare(entry.value(), Qt::CaseInsensitive) == 0)
            continue;
        if (Status s = IconArchive::deleteEntry(archivePath, name); !s)
            return R::failure(s.error());
    }
    return entry;
}

Result<QByteArray> picture(const QString &archivePath, const QString &key)
{
    using R = Result<QByteArray>;
    if (Status s = checkKey(key); !s)
        return R::failure(s.error());
    auto names = IconArchive::entriesNamed(archivePath, key);
    if (!names)
        return R::failure(names.error());
    if (names.value().isEmpty())
        return R::failure(kNoPictureMessage.arg(key));
    return IconArchive::readEntry(archivePath, names.value().first());
}

Result<int> removePicture(const QString &archivePath, const QString &key)
{
    if (Status s = checkKey(key); !s)
        return Result<int>::failure(s.error());
    return IconArchive::deleteEntriesNamed(archivePath, key);
}

} // namespace tilepicture
