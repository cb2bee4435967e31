// Zip archives held in memory: the picture upload is built as one, the
// downloaded release is read as one.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace memoryzip {

using Entries = QList<std::pair<QString, QByteArray>>;

// A new archive holding the entries (deflated), as bytes.
Result<QByteArray> build(const Entries &entries);

struct Entry
{
    QString name; // as stored (UTF-8 decoded)
    bool isDirectory = false;
    bool isSymlink = false;
    quint32 unixMode = 0; // permission bits when the archive was made on Unix, else 0
    QByteArray bytes;     // empty for directories
};

// Every entry of an archive in memory, refused when it holds more than
// maxEntries entries or more than maxTotalBytes of content.
Result<QList<Entry>> read(const QByteArray &archive, int maxEntries, qint64 maxTotalBytes);

} // namespace memoryzip
