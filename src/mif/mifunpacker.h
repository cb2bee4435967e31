// Cuts a MIF icon pack into single icon files (Entry0000.svgb, Entry0001.nvg,
// ...) by scanning its raw bytes for record signatures. The MIF's own header
// and offset table are not trusted: real packs in the wild often lie in them.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

class QIODevice;

// One record found in a MIF, and the icon file cut from it.
struct MifEntry
{
    int index = 0;
    qint64 headerOffset = 0; // first byte of the record's signature
    qint64 offset = 0;       // first byte of the entry's bytes
    qint64 length = 0;       // number of bytes the entry holds (0: empty record)
    QString extension;       // by entryExtension of the entry's first bytes
    QString fileName;        // file written for it; empty when none was written
};

class MifUnpacker
{
public:
    enum class Failure {
        None,
        NoEntries,          // a file without a single record (an empty one too)
        CannotOpen,         // the MIF is missing or cannot be read
        CannotCreateFolder, // the output folder cannot be made
        ReadFailed,         // reading failed in the middle of the file
        WriteFailed,        // an entry file could not be written whole
        OverLimit,          // the unpack would pass kMaxEntries or maxUnpackBytes
    };

    // Writes every entry (or only entry onlyEntry when it is 0 or more) of
    // mifPath into outputFolder, creating the folder with its parents at the
    // first record. Succeeds when at least one record was found; a missing,
    // empty or record-less file is a failure that leaves the output folder
    // as it was. The failure's message is for the user and failure() says
    // which kind it is; entries written before a failure stay in the
    // folder, a partly written one is removed.
    // Real MIFs hold far fewer icons and unpack to about their own size; a
    // file of back-to-back tiny records would otherwise fill a disk with files.
    static constexpr int kMaxEntries = 20000;
    static constexpr qint64 kMaxGrowth = 20;
    // Larger files are searched through a moving window instead.
    static constexpr qint64 kMaxWholeRead = 64 * 1024 * 1024;
    static qint64 maxUnpackBytes(qint64 mifSize) { return kMaxGrowth * mifSize; }
    // Lets tests send small files down the windowed path as well.
    void setWholeReadLimit(qint64 bytes) { m_wholeReadLimit = bytes; }

    MifUnpacker() = default;
    ~MifUnpacker();
    MifUnpacker(const MifUnpacker &) = delete;
    MifUnpacker &operator=(const MifUnpacker &) = delete;

    // (UnpackMif)
    [[nodiscard]] Status unpack(const QString &mifPath, const QString &outputFolder,
                                int onlyEntry = -1);

    // Walks the records exactly as unpack does but writes nothing; the
    // result and entries() follow the same rules.
    [[nodiscard]] Status scanRecords(const QString &mifPath);

    // The number of records processed by the last run (empty ones included:
    // they use up their number).
    int entryCount() const { return m_entryCount; }
    // Every record processed by the last run, in file order.
    const QList<MifEntry> &entries() const { return m_entries; }
    Failure failure() const { return m_failure; }

    // The lowest offset at or after start where the bytes of hexPattern occur
    // in the MIF being read, or -1. Meant for the run in progress; outside a
    // run no file is open and nothing is found. (FindBytePattern)
    qint64 findHexPattern(const QString &hexPattern, qint64 start);

    // The same search over any seekable device. Reads at most 8192 bytes at
    // a time; readError (when given) is set when the device fails to read.
    static qint64 findHexPattern(QIODevice &device, const QString &hexPattern, qint64 start,
                                 bool *readError = nullptr);
    static qint64 findBytes(QIODevice &device, QByteArrayView pattern, qint64 start,
                            bool *readError = nullptr);

    // Hex text to bytes: non-hex characters are dropped, then an odd last
    // digit.
    static QByteArray patternBytes(const QString &hexPattern);

    // The file extension of an icon file judged by its first bytes
    // (".svgb", ".svgz", ".png", ".nvg", ".svg" or ".dat").
    static QString entryExtension(QByteArrayView firstBytes);

    // "Entry" + index with at least four digits + extension.
    static QString entryFileName(int index, const QString &extension);

    // Shown when a MIF holds no icon record at all.
    static Message corruptedMessage();

private:
    bool run(const QString &mifPath, const QString *outputFolder, int onlyEntry);
    bool writeEntry(MifEntry &entry, qint64 headerOffset);
    bool fail(Failure failure, const Message &message);
    void closeFile();

    QFile m_file;
    // The output folder, open while entries are written into it; -1 when not.
    int m_folderFd = -1;
    // A file of ordinary size is read whole, once: searching and copying then
    // cost no seek or read per entry. Not a mapping: a file cut short by
    // another program meanwhile must give a read error, not a bus error.
    QByteArray m_whole;
    qint64 m_wholeReadLimit = kMaxWholeRead;
    const char *m_bytes = nullptr;
    qint64 m_size = 0;
    int m_entryCount = 0;
    int m_onlyEntry = -1;
    bool m_writeFiles = false;
    bool m_readError = false;
    int m_filesWritten = 0;
    qint64 m_bytesWritten = 0;
    QString m_outputFolder;
    QList<MifEntry> m_entries;
    Failure m_failure = Failure::None;
    Message m_error;
};
