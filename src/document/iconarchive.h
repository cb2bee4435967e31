// The tile picture archive icons.zpk: a zip of pictures named by icon key
// ("0x101f4cce.png"). Opened once per folder scan and searched per tile.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

struct zip;

class IconArchive
{
public:
    static const QString kFileName; // "icons.zpk"

    // An entry's bytes; pictures are decoded outside the core
    // (document/tilepictures.h), so that programs that draw nothing need no
    // QtGui.
    struct Entry
    {
        QByteArray bytes;
        bool png = false; // a ".png" entry, else JPEG
    };

    IconArchive() = default;
    ~IconArchive();
    IconArchive(const IconArchive &) = delete;
    IconArchive &operator=(const IconArchive &) = delete;

    // Opens dataFolder/icons.zpk for reading; a failure when it is missing
    // or not a readable zip (the archive then stays closed). (OpenMyArchive)
    Status openInDataFolder(const QString &dataFolder);
    Status openPath(const QString &zipPath);
    bool isOpen() const { return m_zip != nullptr; }
    void close();

    // Looks a key up: the first entry, in archive order, whose lower-cased
    // name contains the lower-cased key. With entry != nullptr the entry is
    // read; an unreadable entry is a failed lookup. Never throws; a corrupt
    // archive is a failed lookup. (IconInZip)
    bool findIcon(const QString &key, Entry *entry = nullptr);

    // Every entry name as stored, in archive order (empty while closed).
    const QStringList &entryNames() const { return m_names; }

    // Adds (or replaces) an entry, creating the archive when missing. (AddToZip)
    static Status addEntry(const QString &zipPath, const QString &entryName,
                           const QByteArray &bytes);
    // Deletes every entry whose name equals entryName ignoring case.
    static Status deleteEntry(const QString &zipPath, const QString &entryName);
    // The entries whose name without its last extension equals baseName,
    // letter case ignored (a tile picture under any extension).
    static Result<QStringList> entriesNamed(const QString &zipPath, const QString &baseName);
    // Deletes those entries in one rewrite; the value is how many went.
    static Result<int> deleteEntriesNamed(const QString &zipPath, const QString &baseName);
    // Reads one entry by its exact name (letter case ignored).
    static Result<QByteArray> readEntry(const QString &zipPath, const QString &entryName);
    // Adds (or replaces) several entries in one rewrite of the archive.
    static Status addEntries(const QString &zipPath,
                             const QList<std::pair<QString, QByteArray>> &entries);
    // The same from files (entry name, file path), read while the archive is
    // written, so that no entry is held in memory whole.
    static Status addFiles(const QString &zipPath,
                           const QList<std::pair<QString, QString>> &entryFiles);

private:
    bool readEntry(quint64 index, QByteArray *bytes);

    zip *m_zip = nullptr;
    QStringList m_lowerNames; // entry names, lower-cased, in archive order
    // For keys of the form "0x" + 8 characters (every application's key):
    // the first entry whose name holds the key, found without a walk.
    QHash<QString, int> m_uidKeyIndex;
    int findEntry(const QString &lowerKey) const;
    QStringList m_names; // entry names as stored
};
