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
    // Entry names of icons.zpk as stored (empty when there is none).
    Result<QStringList> pictureNames(const QString &zipPath);
    // The bytes of the entries whose lower-cased names are in lowerNames.
    Result<QList<std::pair<QString, QByteArray>>> readPictures(const QString &zipPath,
                                                               const QStringList &lowerNames);

    QMutex &iconArchiveLock() { return m_iconLock; }

private:
    QMutex m_iconLock;
};
