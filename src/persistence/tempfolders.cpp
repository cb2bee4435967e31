#include "persistence/tempfolders.h"

#include "platform/removedir.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

namespace {

// A lock counts as stale only when its process is gone: QLockFile's default
// age rule would also take the lock of an editor that has run for a minute.
std::unique_ptr<QLockFile> lockFor(const QString &lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    return lock;
}

QString randomName()
{
    // sizeof counts the closing null, so one is subtracted: 62 characters, indexes 0 to 61.
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = tempfolders::kPrefix;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))]);
    return name;
}

} // namespace

// Defined here because the header only declares QLockFile, and unique_ptr needs the full type to
// destroy it.
InstanceTempFolder::InstanceTempFolder() = default;

InstanceTempFolder::~InstanceTempFolder()
{
    // Nobody is left to tell at this point; a folder that stays behind is
    // unlocked and cleaned up by the next start.
    (void)remove();
}

Status InstanceTempFolder::create(const QString &dataFolder)
{
    if (isValid())
        return Status::success();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString folder = QDir(dataFolder).filePath(randomName());
        const QString lockPath = folder + tempfolders::kLockSuffix;
        if (QFileInfo::exists(folder) || QFileInfo::exists(lockPath))
            continue;
        // The lock comes first: a folder without a lock is free for any
        // starting editor to clean up.
        auto lock = lockFor(lockPath);
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                continue;
            return Status::failure(
                Message(msg::TempFolderFailed, QDir::toNativeSeparators(dataFolder)));
        }
        if (!QDir().mkdir(folder)) {
            lock->unlock();
            if (QFileInfo::exists(folder))
                continue;
            return Status::failure(
                Message(msg::TempFolderFailed, QDir::toNativeSeparators(dataFolder)));
        }
        m_dataFolder = QFileInfo(dataFolder).absoluteFilePath();
        m_path = QFileInfo(folder).absoluteFilePath();
        m_lock = std::move(lock);
        return Status::success();
    }
    return Status::failure(Message(msg::TempFolderFailed, QDir::toNativeSeparators(dataFolder)));
}

Status InstanceTempFolder::empty()
{
    if (!isValid())
        return Status::success();
    if (!QFileInfo(m_path).isDir() && !QDir().mkdir(m_path))
        return Status::failure(Message(msg::CannotCreateFolder, QDir::toNativeSeparators(m_path)));
    const QFileInfoList entries = QDir(m_path).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    Status result;
    for (const QFileInfo &entry : entries) {
        const Status removed = removeOwnedTree(entry.absoluteFilePath(), {m_path});
        if (!removed && result)
            result = removed;
    }
    return result;
}

Status InstanceTempFolder::remove()
{
    if (!isValid())
        return Status::success();
    const Status removed = removeOwnedTree(m_path, {m_dataFolder});
    // Unlocks even when the removal failed; the folder left behind then has no lock, and a later
    // start can delete it. Clearing m_path makes a second call, as from the destructor, do
    // nothing.
    m_lock->unlock();
    m_lock.reset();
    m_path.clear();
    return removed;
}

namespace tempfolders {

Cleanup removeStaleTempFolders(const QString &dataFolder)
{
    Cleanup out;
    const QDir dir(dataFolder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    const QStringList roots{dataFolder};

    auto removeFolder = [&](const QString &path) {
        const Status s = removeOwnedTree(path, roots);
        if (s)
            out.removed << path;
        else
            out.failures << s.message();
    };

    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.contains(kPrefix))
            continue;
        const bool isLockFile = name.endsWith(kLockSuffix) && !entry.isDir();
        if (isLockFile) {
            // A lock whose folder is gone: drop it when its owner is gone.
            const QString folder = entry.absoluteFilePath().chopped(kLockSuffix.size());
            if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
                continue;
            auto lock = lockFor(entry.absoluteFilePath());
            if (lock->tryLock(0))
                lock->unlock();
            else
                out.liveOwners = true;
            continue;
        }
        if (!entry.isDir() && !entry.isSymLink())
            continue; // only folders are temporary folders
        const QString lockPath = entry.absoluteFilePath() + kLockSuffix;
        if (!QFileInfo::exists(lockPath)) {
            removeFolder(entry.absoluteFilePath());
            continue;
        }
        auto lock = lockFor(lockPath);
        if (!lock->tryLock(0)) {
            out.liveOwners = true; // held, or not ours to judge
            continue;
        }
        removeFolder(entry.absoluteFilePath());
        lock->unlock();
    }

    const QString legacy = dir.filePath(kLegacyFolder);
    if (!out.liveOwners && (QFileInfo::exists(legacy) || QFileInfo(legacy).isSymLink()))
        removeFolder(legacy);
    return out;
}

} // namespace tempfolders
