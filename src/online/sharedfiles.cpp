/*
 * Gives access to the icon archive under one mutex, so that a synchronisation run and the windows
 * do not meet in the file. Each method takes the lock itself and holds it until it returns; a
 * caller that already holds iconArchiveLock() must not call them, as the mutex is not recursive.
 */
#include "online/sharedfiles.h"

#include "document/iconarchive.h"
#include "document/zipsupport.h"

#include <QFileInfo>
#include <QSet>
#include <zip.h>

Status SharedFiles::addPictures(const QString &zipPath,
                                const QList<std::pair<QString, QByteArray>> &entries)
{
    // With nothing to add the archive is neither locked nor rewritten.
    if (entries.isEmpty())
        return Status::success();
    QMutexLocker lock(&m_iconLock);
    return IconArchive::addEntries(zipPath, entries);
}

Result<QStringList> SharedFiles::pictureNames(const QString &zipPath)
{
    QMutexLocker lock(&m_iconLock);
    // A missing archive is not an error: the user simply has no pictures yet. It is tested under
    // the lock, so the answer still holds when the file is opened.
    if (!QFileInfo::exists(zipPath))
        return QStringList();
    IconArchive archive;
    if (!archive.openPath(zipPath))
        return Result<QStringList>::failure(
            QStringLiteral("\"%1\" is not a readable zip archive").arg(zipPath));
    (void)archive.findIcon(IconArchive::kListingKey);
    return archive.nameList();
}

// Walks the archive by index and compares lower-cased names. Asking for "a.png" therefore returns
// both "A.png" and "a.png" if both are stored, each under its stored name. A wanted name that the
// archive lacks is left out without a failure.
Result<QList<std::pair<QString, QByteArray>>>
SharedFiles::readPictures(const QString &zipPath, const QStringList &lowerNames)
{
    using Entries = QList<std::pair<QString, QByteArray>>;
    QMutexLocker lock(&m_iconLock);
    const QSet<QString> wanted(lowerNames.cbegin(), lowerNames.cend());
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return Result<Entries>::failure(
            QStringLiteral("Cannot read \"%1\": %2").arg(zipPath, zipsupport::zipErrorText(error)));
    Entries result;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !st.name)
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (!wanted.contains(name.toLower()))
            continue;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        const bool read = file && (st.valid & ZIP_STAT_SIZE) && st.size <= 16u * 1024 * 1024 &&
                          zip_fread(file, bytes.data(), st.size) == zip_int64_t(st.size);
        // Closed on success and failure alike, before the archive it belongs to is discarded.
        if (file)
            zip_fclose(file);
        if (!read) {
            // One unreadable picture fails the whole call, and those read before it are dropped.
            zip_discard(archive);
            return Result<Entries>::failure(
                QStringLiteral("Cannot read \"%1\" from \"%2\"").arg(name, zipPath));
        }
        result.append({name, bytes});
    }
    // The archive was only read, so it is closed by discarding it, with nothing written back.
    zip_discard(archive);
    return result;
}
