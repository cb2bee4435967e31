// Scratch folders in the data folder. Every running editor works in its own
// temp_XXXXXX folder guarded by a lock file beside it (temp_XXXXXX.lock), so a
// second editor started through a file association never removes the first
// one's files: only folders whose owner is gone are cleaned up.
#pragma once

#include "base/result.h"

#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

class InstanceTempFolder
{
public:
    InstanceTempFolder();
    ~InstanceTempFolder(); // removes the folder
    InstanceTempFolder(const InstanceTempFolder &) = delete;
    InstanceTempFolder &operator=(const InstanceTempFolder &) = delete;

    // Creates and locks a fresh temp_XXXXXX folder in dataFolder.
    Status create(const QString &dataFolder);
    bool isValid() const { return !m_path.isEmpty(); }
    // The folder that stands for the data folder's "temp" everywhere.
    const QString &path() const { return m_path; }

    // Closing a document: the contents go, the folder and its lock stay.
    Status empty();
    // Exit: the folder goes, then the lock is released.
    Status remove();

private:
    QString m_dataFolder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

namespace tempfolders {

inline const QString kPrefix = QStringLiteral("temp_");
inline const QString kLegacyFolder = QStringLiteral("temp");
inline const QString kLockSuffix = QStringLiteral(".lock");

struct Cleanup
{
    QStringList removed;     // paths of the folders removed
    QList<Message> failures; // one per folder that could not be removed
    bool liveOwners = false; // another running editor holds a temp folder
};

// Start-up: removes every folder of dataFolder whose name contains "temp_"
// and whose lock is missing or stale, with its stale lock file; removes the
// legacy "temp" folder only when no running editor holds a temp folder.
// Locks held by a live process (or one on another host) are left alone.
Cleanup removeStaleTempFolders(const QString &dataFolder);

} // namespace tempfolders
