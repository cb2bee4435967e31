/*
 * Guards the picture archive on two levels: m_iconLock for the threads of this program, and a lock
 * file beside the archive for writers in other programs. Writers take the mutex first and the lock
 * file second; the two readers take the mutex alone and rely on writers renaming a finished
 * archive into place. The cleanup tries lock files without waiting, to tell a dead run's remains
 * from work still going on.
 */
#include "online/sharedfiles.h"

#include "document/iconarchive.h"
#include "document/zipsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <memory>
#include <zip.h>

const QString SharedFiles::kSyncFolderPrefix = QStringLiteral("temp_sync_");

namespace {
// A shared picture is a few kilobytes; one past this is a hostile archive.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;

// Held by whoever rewrites icons.zpk, across programs: libzip's temporary
// icons.zpk.XXXXXX beside it is a leftover only while nobody holds it.
std::unique_ptr<QLockFile> writerLock(const QString &zipPath)
{
    auto lock = std::make_unique<QLockFile>(zipPath + QStringLiteral(".lock"));
    // Zero means that age alone never makes the lock stale, so a long write keeps it; a lock whose
    // owner process has died can still be taken over.
    lock->setStaleLockTime(0);
    return lock;
}

bool isArchiveLeftover(const QString &name)
{
    // Exactly six letters or digits must follow, so icons.zpk itself and its icons.zpk.lock, with
    // four, never match.
    static const QRegularExpression pattern(QStringLiteral("^icons\\.zpk\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}
} // namespace

QStringList SharedFiles::removeLeftovers(const QString &dataFolder)
{
    QStringList removed;
    const QDir dir(dataFolder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // A linked folder is left alone, since its content may belong to something outside the
        // data folder.
        if (name.startsWith(kSyncFolderPrefix) && entry.isDir() && !entry.isSymLink()) {
            QLockFile lock(entry.absoluteFilePath() + QStringLiteral(".lock"));
            lock.setStaleLockTime(0);
            if (!lock.tryLock(0))
                continue; // a run in another program still works there
            if (QDir(entry.absoluteFilePath()).removeRecursively())
                removed << entry.absoluteFilePath();
            lock.unlock();
        }
    }
    const QString zipPath = dir.filePath(IconArchive::kFileName);
    // Held until the method returns, so no writer using writeLocked() can create a new temporary
    // file while the old ones are being removed.
    auto lock = writerLock(zipPath);
    if (!lock->tryLock(0))
        return removed;
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && isArchiveLeftover(entry.fileName()) &&
            QFile::remove(entry.absoluteFilePath()))
            removed << entry.absoluteFilePath();
    }
    return removed;
}

Status SharedFiles::writeLocked(const QString &zipPath, const std::function<Status()> &write)
{
    QMutexLocker lock(&m_iconLock);
    auto writer = writerLock(zipPath);
    // Waits up to 30 seconds for another program; m_iconLock stays held meanwhile, so readers here
    // wait too.
    if (!writer->tryLock(30000))
        return Status::failure(Message(msg::SyncPictureArchiveBusy, zipPath));
    return write();
}

Status SharedFiles::addPictureFiles(const QString &zipPath,
                                    const QList<std::pair<QString, QString>> &entryFiles)
{
    // Nothing to add succeeds without touching the locks or the archive.
    if (entryFiles.isEmpty())
        return Status::success();
    return writeLocked(zipPath, [&] { return IconArchive::addFiles(zipPath, entryFiles); });
}

Status SharedFiles::addPictures(const QString &zipPath,
                                const QList<std::pair<QString, QByteArray>> &entries)
{
    if (entries.isEmpty())
        return Status::success();
    return writeLocked(zipPath, [&] { return IconArchive::addEntries(zipPath, entries); });
}

Result<QStringList> SharedFiles::pictureNames(const QString &zipPath)
{
    QMutexLocker lock(&m_iconLock);
    // No archive yet counts as an empty one, not as an error; readPictures() fails in that case.
    if (!QFileInfo::exists(zipPath))
        return QStringList();
    IconArchive archive;
    if (!archive.openPath(zipPath))
        return Result<QStringList>::failure(Message(msg::SyncPictureArchiveUnreadable, zipPath));
    return archive.entryNames();
}

Result<QList<std::pair<QString, QByteArray>>>
SharedFiles::readPictures(const QString &zipPath, const QStringList &lowerNames,
                          qint64 maxTotalBytes)
{
    using Entries = QList<std::pair<QString, QByteArray>>;
    QMutexLocker lock(&m_iconLock);
    const QSet<QString> wanted(lowerNames.cbegin(), lowerNames.cend());
    int error = 0;
    const zipsupport::ReadArchive archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return Result<Entries>::failure(
            Message(msg::CannotReadFile, zipPath, zipsupport::zipErrorText(error)));
    Entries result;
    QSet<QString> taken;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !st.name)
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (!wanted.contains(name.toLower()) || taken.contains(name.toLower()))
            continue;
        // An entry too big for what is left is skipped without ending the search: with a limit of
        // 100 and sizes 60, 50 and 30, the first and third are returned.
        if (maxTotalBytes >= 0 && total + qint64(st.size) > maxTotalBytes)
            continue;
        zipsupport::EntryRead read =
            zipsupport::readEntry(archive.get(), zip_uint64_t(i), {kMaxPictureBytes, 0});
        // One unreadable picture fails the whole call, and the pictures already read are dropped.
        if (!read)
            return Result<Entries>::failure(Message(msg::SyncPictureUnreadable, name, zipPath));
        total += read.bytes.size();
        result.append({name, std::move(read.bytes)});
        taken.insert(name.toLower());
    }
    return result;
}
