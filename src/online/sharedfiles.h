// The data-folder files that a synchronisation run and the windows both
// use: whoever reads or writes the name list or the icon archive holds its
// lock for that use. One object per program, owned where the program's
// other objects are.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class SharedFiles
{
public:
    QMutex nameListLock;

    // The one writer of icons.zpk: additions are serialised, and each is a
    // new archive written beside the old one and renamed over it, so a
    // reader never sees half an archive.
    Status addPictures(const QString &zipPath,
                       const QList<std::pair<QString, QByteArray>> &entries);
    // The same from files (entry name, file path): the pictures of a run
    // wait on disk, not in memory.
    Status addPictureFiles(const QString &zipPath,
                           const QList<std::pair<QString, QString>> &entryFiles);
    // Entry names of icons.zpk as stored (empty when there is none).
    Result<QStringList> pictureNames(const QString &zipPath);
    // The bytes of the entries whose lower-cased names are in lowerNames, in
    // archive order, each name once, and no more than maxTotalBytes of them
    // together (negative: no limit).
    Result<QList<std::pair<QString, QByteArray>>>
    readPictures(const QString &zipPath, const QStringList &lowerNames, qint64 maxTotalBytes = -1);

    QMutex &iconArchiveLock() { return m_iconLock; }

    // What a killed run leaves in the data folder: temp_sync_XXXXXX folders
    // whose lock is free or gone, and libzip's icons.zpk.XXXXXX files while
    // no program is writing icons.zpk. Returns the paths removed.
    static QStringList removeLeftovers(const QString &dataFolder);
    static const QString kSyncFolderPrefix; // "temp_sync_"

private:
    // Runs write while this program and every other one keeps off the archive.
    Status writeLocked(const QString &zipPath, const std::function<Status()> &write);

    QMutex m_iconLock;
};
