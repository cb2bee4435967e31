#include "mif/mifunpacker.h"

#include "base/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kWindow = 8192;
// Entry files are copied in pieces so that a lying, huge last record cannot
// make us hold gigabytes; real icons fit in one piece.
constexpr qint64 kCopyPiece = 4 * 1024 * 1024;

const QString kRecordSignature = QStringLiteral("4323233401");
const QString kLongEndMarker = QStringLiteral("e803fefefeff");
const QString kShortEndMarker = QStringLiteral("e803fefeff");
const QString kSvgClose = QStringLiteral("3c2f7376673e");

// First-byte scan with memchr, then a compare: signatures start with a byte
// that is rare in icon data, and this beats a general substring search.
qsizetype indexIn(const char *data, qsizetype length, QByteArrayView pattern)
{
    const qsizetype n = pattern.size();
    const char first = pattern[0];
    const char *p = data;
    const char *last = data + length - n;
    while (p <= last) {
        p = static_cast<const char *>(std::memchr(p, first, size_t(last - p + 1)));
        if (!p)
            return -1;
        if (std::memcmp(p + 1, pattern.data() + 1, size_t(n - 1)) == 0)
            return p - data;
        ++p;
    }
    return -1;
}

bool startsWith(QByteArrayView bytes, const char *prefix, qsizetype n)
{
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, size_t(n)) == 0;
}

#ifdef Q_OS_UNIX
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

// One entry file being written. A free name is created and written in place,
// relative to the open output folder: there is no earlier file to protect,
// and a failure removes the new one. A file already there (an earlier unpack
// into the same folder) is replaced only once the new one is whole, so a good
// icon is never left cut short.
class EntryFile
{
public:
    EntryFile(int folderFd, QString folder, QString name)
        : m_folderFd(folderFd)
        , m_folder(std::move(folder))
        , m_name(std::move(name))
    {
    }
    ~EntryFile() { discard(); }
    EntryFile(const EntryFile &) = delete;
    EntryFile &operator=(const EntryFile &) = delete;

    bool open()
    {
#ifdef Q_OS_UNIX
        if (m_folderFd >= 0) {
            m_nativeName = QFile::encodeName(m_name);
            do {
                m_fd = ::openat(m_folderFd, m_nativeName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            } while (m_fd < 0 && errno == EINTR);
            if (m_fd >= 0)
                return true;
            if (errno != EEXIST) {
                m_error = errnoText(errno);
                return false;
            }
        }
#endif
        m_save = std::make_unique<QSaveFile>(m_folder + QLatin1Char('/') + m_name);
        if (m_save->open(QIODevice::WriteOnly))
            return true;
        m_error = m_save->errorString();
        m_save.reset();
        return false;
    }

    bool write(QByteArrayView bytes)
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            const char *at = bytes.data();
            qsizetype left = bytes.size();
            while (left > 0) {
                const ssize_t n = ::write(m_fd, at, size_t(left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    m_error = n < 0 ? errnoText(errno) : QString();
                    return false;
                }
                at += n;
                left -= n;
            }
            return true;
        }
#endif
        if (m_save && m_save->write(bytes.data(), bytes.size()) == bytes.size())
            return true;
        m_error = m_save ? m_save->errorString() : QString();
        return false;
    }

    bool commit()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            const int fd = std::exchange(m_fd, -1);
            if (::close(fd) == 0)
                return true;
            m_error = errnoText(errno);
            ::unlinkat(m_folderFd, m_nativeName.constData(), 0);
            return false;
        }
#endif
        if (!m_save)
            return false;
        const Status committed = textcodec::commitFlushed(*m_save);
        m_error = committed.error();
        m_save.reset();
        return committed.ok();
    }

    // Removes a file that was not written whole.
    void discard()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            ::close(std::exchange(m_fd, -1));
            ::unlinkat(m_folderFd, m_nativeName.constData(), 0);
        }
#endif
        m_save.reset(); // never committed: the old file stays
    }

    QString errorString() const
    {
        return m_error;
    }

private:
    int m_folderFd;
    QString m_folder;
    QString m_name;
    QByteArray m_nativeName;
    int m_fd = -1;
    std::unique_ptr<QSaveFile> m_save;
    QString m_error;
};

} // namespace

MifUnpacker::~MifUnpacker()
{
    closeFile();
}

QByteArray MifUnpacker::patternBytes(const QString &hexPattern)
{
    QByteArray digits;
    digits.reserve(hexPattern.size());
    for (QChar c : hexPattern) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            digits.append(char(u));
    }
    if (digits.size() % 2)
        digits.chop(1);
    return QByteArray::fromHex(digits);
}

qint64 MifUnpacker::findBytes(QIODevice &device, QByteArrayView pattern, qint64 start,
                              bool *readError)
{
    if (readError)
        *readError = false;
    const qint64 n = pattern.size();
    if (n == 0)
        return -1;
    start = std::max<qint64>(start, 0);
    const qint64 size = device.size();
    // A pattern longer than half a window could otherwise never lie wholly
    // inside one window.
    const qint64 window = std::max(kWindow, 2 * n);
    QVarLengthArray<char, kWindow> buffer(window);
    qint64 windowStart = start;
    while (size - windowStart >= n) {
        const qint64 length = std::min(window, size - windowStart);
        if (!device.seek(windowStart) || device.read(buffer.data(), length) != length) {
            if (readError)
                *readError = true;
            return -1;
        }
        const qsizetype at = indexIn(buffer.data(), length, pattern);
        if (at >= 0)
            return windowStart + at;
        const qint64 windowEnd = windowStart + length;
        if (windowEnd >= size)
            break;
        // Step back by the pattern length so that a match spanning the
        // boundary lies wholly in the next window.
        const qint64 next = windowEnd - n;
        windowStart = next > windowStart ? next : windowEnd;
    }
    return -1;
}

qint64 MifUnpacker::findHexPattern(QIODevice &device, const QString &hexPattern, qint64 start,
                                   bool *readError)
{
    return findBytes(device, patternBytes(hexPattern), start, readError);
}

qint64 MifUnpacker::findHexPattern(const QString &hexPattern, qint64 start)
{
    if (!m_file.isOpen())
        return -1;
    if (m_bytes) {
        const QByteArray pattern = patternBytes(hexPattern);
        start = std::max<qint64>(start, 0);
        if (pattern.isEmpty() || m_size - start < pattern.size())
            return -1;
        const qsizetype at = indexIn(m_bytes + start, m_size - start, pattern);
        return at < 0 ? -1 : start + at;
    }
    bool readError = false;
    const qint64 at = findHexPattern(m_file, hexPattern, start, &readError);
    if (readError)
        m_readError = true;
    return at;
}

QString MifUnpacker::entryExtension(QByteArrayView b)
{
    if (b.size() >= 4 && quint8(b[0]) >= 0xCC && quint8(b[0]) <= 0xCF && quint8(b[1]) == 0x56 &&
        quint8(b[2]) == 0xFA && quint8(b[3]) == 0x03)
        return QStringLiteral(".svgb");
    if (startsWith(b, "\x1F\x8B\x08", 3))
        return QStringLiteral(".svgz");
    if (startsWith(b, "\x89PNG", 4))
        return QStringLiteral(".png");
    if (startsWith(b, "nvg", 3))
        return QStringLiteral(".nvg");
    if (startsWith(b, "<?xml", 5) || startsWith(b, "\xEF\xBB\xBF<?xml", 8) ||
        startsWith(b, "<svg", 4))
        return QStringLiteral(".svg");
    return QStringLiteral(".dat");
}

QString MifUnpacker::entryFileName(int index, const QString &extension)
{
    return QStringLiteral("Entry") + QString::number(index).rightJustified(4, QLatin1Char('0')) +
           extension;
}

Message MifUnpacker::corruptedMessage()
{
    return Message(msg::MifNoIconsFound);
}

Status MifUnpacker::unpack(const QString &mifPath, const QString &outputFolder, int onlyEntry)
{
    return run(mifPath, &outputFolder, onlyEntry) ? Status::success() : Status::failure(m_error);
}

Status MifUnpacker::scanRecords(const QString &mifPath)
{
    return run(mifPath, nullptr, -1) ? Status::success() : Status::failure(m_error);
}

bool MifUnpacker::fail(Failure failure, const Message &message)
{
    m_failure = failure;
    m_error = message;
    closeFile();
    return false;
}

void MifUnpacker::closeFile()
{
    m_bytes = nullptr;
    m_whole = QByteArray();
    m_file.close();
#ifdef Q_OS_UNIX
    if (m_folderFd >= 0)
        ::close(std::exchange(m_folderFd, -1));
#endif
}

bool MifUnpacker::run(const QString &mifPath, const QString *outputFolder, int onlyEntry)
{
    m_entryCount = 0;
    m_entries.clear();
    m_failure = Failure::None;
    m_error = Message();
    m_readError = false;
    m_filesWritten = 0;
    m_bytesWritten = 0;
    m_onlyEntry = onlyEntry;
    m_writeFiles = outputFolder != nullptr;
    closeFile();

    const QFileInfo info(mifPath);
    if (info.isDir())
        return fail(Failure::CannotOpen,
                    Message(msg::MifIsFolder, QDir::toNativeSeparators(mifPath)));
    if (!info.exists())
        return fail(Failure::CannotOpen,
                    Message(msg::FileNotFound, QDir::toNativeSeparators(mifPath)));
    m_size = info.size();
    // An empty file holds no icon either: the same failure as any file
    // without a record, and nothing is created for it.
    if (m_size == 0)
        return fail(Failure::NoEntries, corruptedMessage());

    m_file.setFileName(mifPath);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(
            Failure::CannotOpen,
            Message(msg::CannotReadFile, QDir::toNativeSeparators(mifPath), m_file.errorString()));
    if (m_size <= m_wholeReadLimit) {
        m_whole.resize(m_size);
        if (m_file.read(m_whole.data(), m_size) != m_size)
            return fail(Failure::ReadFailed,
                        Message(msg::CannotReadFile, QDir::toNativeSeparators(mifPath),
                                m_file.errorString()));
        m_bytes = m_whole.constData();
    }
    if (m_writeFiles) {
        // Callers built on the phone's conventions hand over folders ending
        // in a separator of either kind.
        QString folder = *outputFolder;
        while (folder.size() > 1 &&
               (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
            folder.chop(1);
        m_outputFolder = folder;
    }
    // The folder is made at the first record, so that a file that turns out
    // to hold none leaves the output folder as it was.
    bool folderMade = !m_writeFiles;

    // The search for this entry's end already found the next record; reuse
    // it instead of reading the payload a second time.
    qint64 knownFrom = -1;
    qint64 knownNext = -1;
    qint64 pos = 0;
    for (;;) {
        qint64 header;
        if (knownFrom >= 0 && pos == knownFrom)
            header = knownNext;
        else
            header = findHexPattern(kRecordSignature, pos);
        if (m_readError)
            return fail(Failure::ReadFailed,
                        Message(msg::CannotReadFile, QDir::toNativeSeparators(mifPath),
                                m_file.errorString()));
        if (header < 0)
            break;
        if (!folderMade) {
            if (!QDir().mkpath(m_outputFolder))
                return fail(
                    Failure::CannotCreateFolder,
                    Message(msg::MifCannotCreateFolder, QDir::toNativeSeparators(m_outputFolder)));
            folderMade = true;
#ifdef Q_OS_UNIX
            // Entries are created relative to the folder: the path is not
            // walked again for each of hundreds of files. Without it they
            // are written by name.
            m_folderFd = ::open(QFile::encodeName(m_outputFolder).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
        }

        const qint64 start = header + 32;
        qint64 end = findHexPattern(kRecordSignature, start);
        knownFrom = start;
        knownNext = end;
        if (end < 0) {
            // Only the last entry needs an end marker; the three markers are
            // each tried over the whole rest of the file, in this order.
            struct Marker
            {
                const QString &hex;
                qint64 extra;
            };
            const Marker markers[] = {{kLongEndMarker, 6}, {kShortEndMarker, 5}, {kSvgClose, 6}};
            for (const Marker &m : markers) {
                const qint64 at = findHexPattern(m.hex, start);
                if (at >= 0) {
                    end = at + m.extra;
                    break;
                }
            }
            if (end < 0)
                end = m_size;
        }
        if (m_readError)
            return fail(Failure::ReadFailed,
                        Message(msg::CannotReadFile, QDir::toNativeSeparators(mifPath),
                                m_file.errorString()));

        MifEntry entry;
        entry.index = m_entryCount;
        entry.headerOffset = header;
        entry.offset = start;
        entry.length = end - start;
        if (!writeEntry(entry, header))
            return false;
        m_entries.append(entry);

        if (m_onlyEntry >= 0 && m_entryCount == m_onlyEntry) {
            closeFile();
            return true;
        }
        // The next search starts at this payload's first byte, not one past
        // it: after an empty record the next signature stands exactly there.
        pos = start;
        ++m_entryCount;
    }
    closeFile();
    if (m_entryCount == 0)
        return fail(Failure::NoEntries, corruptedMessage());
    return true;
}

bool MifUnpacker::writeEntry(MifEntry &entry, qint64 headerOffset)
{
    if (entry.length < 0) {
        // The record starts too close to the end for a payload: keep what
        // there is of its header so that the number is not silently lost.
        entry.offset = headerOffset;
        entry.length = std::min<qint64>(m_size - headerOffset, 32);
    }
    if (entry.length == 0) {
        entry.extension = entryExtension({});
        return true;
    }
    const bool wanted = m_onlyEntry < 0 || m_entryCount == m_onlyEntry;
    if (!m_writeFiles || !wanted) {
        char head[8];
        const qint64 n = std::min<qint64>(entry.length, 8);
        if (m_bytes) {
            entry.extension = entryExtension(QByteArrayView(m_bytes + entry.offset, n));
            return true;
        }
        if (!m_file.seek(entry.offset) || m_file.read(head, n) != n)
            return fail(Failure::ReadFailed,
                        Message(msg::CannotReadFile, QDir::toNativeSeparators(m_file.fileName()),
                                m_file.errorString()));
        entry.extension = entryExtension(QByteArrayView(head, n));
        return true;
    }

    // Checked before the file exists, so the folder keeps only whole entries.
    if (m_filesWritten >= kMaxEntries || entry.length > maxUnpackBytes(m_size) - m_bytesWritten)
        return fail(Failure::OverLimit, Message(msg::MifUnpacksTooMuch, kMaxEntries,
                                                maxUnpackBytes(m_size), m_filesWritten));
    QByteArray piece;
    QByteArrayView first;
    if (m_bytes) {
        first = QByteArrayView(m_bytes + entry.offset, entry.length);
    } else {
        piece.resize(std::min(entry.length, kCopyPiece));
        if (!m_file.seek(entry.offset) || m_file.read(piece.data(), piece.size()) != piece.size())
            return fail(Failure::ReadFailed,
                        Message(msg::CannotReadFile, QDir::toNativeSeparators(m_file.fileName()),
                                m_file.errorString()));
        first = piece;
    }
    entry.extension = entryExtension(first.first(std::min<qsizetype>(8, first.size())));
    const QString name = entryFileName(entry.index, entry.extension);

    EntryFile out(m_folderFd, m_outputFolder, name);
    const auto abandon = [&](Failure failure, const MessageArg &reason) {
        out.discard();
        return fail(failure,
                    Message(msg::CannotWriteFile,
                            QDir::toNativeSeparators(m_outputFolder + QLatin1Char('/') + name),
                            reason));
    };
    // The device's reason, or ours where it has none.
    const auto writeReason = [&out] {
        return out.errorString().isEmpty() ? MessageArg(Message(msg::MifNothingWritten))
                                           : MessageArg(out.errorString());
    };
    if (!out.open())
        return abandon(Failure::WriteFailed, writeReason());
    qint64 done = 0;
    for (;;) {
        if (!out.write(first))
            return abandon(Failure::WriteFailed, writeReason());
        done += first.size();
        if (done >= entry.length)
            break;
        piece.resize(std::min(entry.length - done, kCopyPiece));
        if (m_file.read(piece.data(), piece.size()) != piece.size())
            return abandon(Failure::ReadFailed,
                           Message(msg::CannotReadFile, QDir::toNativeSeparators(m_file.fileName()),
                                   m_file.errorString()));
        first = piece;
    }
    if (!out.commit())
        return abandon(Failure::WriteFailed, writeReason());
    entry.fileName = name;
    ++m_filesWritten;
    m_bytesWritten += entry.length;
    return true;
}
