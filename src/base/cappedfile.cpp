/*
 * Reads a whole file or stream into memory while holding it to a byte cap. On Unix a file is
 * opened, checked through its descriptor and then pulled in by a lambda around read(); elsewhere
 * QFile supplies the chunks. Both feed the same loop, which counts the bytes that arrive, so a
 * size reported beforehand serves only for early refusal and for sizing the buffer. Failures come
 * back as a problem code plus a message, without partial data, and the file reader rewords stream
 * failures so that they name the path.
 */
#include "base/cappedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cappedfile {

namespace {

// The step by which the buffer grows once its reserved room is used up, or from the start when no
// size was expected.
constexpr qint64 kChunk = 64 * 1024;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

CappedRead refused(Problem problem, Message message)
{
    CappedRead r;
    r.problem = problem;
    r.message = std::move(message);
    return r;
}

CappedRead tooLarge(const QString &path, qint64 cap)
{
    return refused(Problem::TooLarge, Message(msg::FileTooLarge, shown(path), cap));
}

// A large read fills fresh memory page by page, each page a fault of its own;
// asking for all of them at once is one call.
void prefault(char *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    constexpr qsizetype kWorthIt = 1024 * 1024;
    if (size < kWorthIt)
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    // Rounds the start up and the end down, so that only pages wholly inside the buffer are
    // populated. With 4096-byte pages, data at 10000 and a size of 2097152, begin is 12288 and end
    // is 2105344. The result of madvise is ignored: if it fails, the pages are simply faulted in
    // as the read reaches them.
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

CappedRead readStream(const std::function<qint64(char *, qint64)> &readChunk, qint64 cap,
                      const std::function<QString()> &errorText, qint64 expectedSize)
{
    CappedRead r;
    // One byte more, so that the read that finds the end needs no growth.
    if (expectedSize > 0) {
        // The minimum keeps a large expected size from reserving more than the cap allows.
        r.bytes.reserve(qsizetype(std::min(expectedSize, cap) + 1));
        prefault(r.bytes.data(), r.bytes.capacity());
    }
    for (;;) {
        // One byte past the cap is enough to know the stream is too long.
        // The reserved room first: growing past it would copy everything
        // read so far just to learn that the file has ended.
        const qint64 room = r.bytes.capacity() - r.bytes.size();
        // With no expected size and a cap of 100, the first request is for 101 bytes. If 100
        // arrive, the next request is for 1 byte, and a return of 0 then accepts the stream; if
        // 101 arrive, it is refused. Since the size is at most the cap here, want stays above zero
        // and a return of 0 can only mean the end.
        const qint64 want = std::min(room > 0 ? room : kChunk, cap + 1 - r.bytes.size());
        const qsizetype at = r.bytes.size();
        r.bytes.resize(at + want);
        const qint64 n = readChunk(r.bytes.data() + at, want);
        // Cuts the buffer back to what really arrived; an error's negative count adds nothing.
        r.bytes.resize(at + std::max<qint64>(n, 0));
        if (n < 0) {
            return refused(
                Problem::ReadFailed,
                Message(msg::ReadReason, errorText ? errorText() : QStringLiteral("read error")));
        }
        if (n == 0)
            return r;
        if (r.bytes.size() > cap)
            return refused(Problem::TooLarge, Message(msg::StreamTooLarge, cap));
    }
}

CappedRead readFile(const QString &path, qint64 cap)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return refused(Problem::CannotOpen, Message(msg::FileNotFound, shown(path)));
        return refused(Problem::CannotOpen, Message(msg::CannotReadFile, shown(path),
                                                    QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st = {};
    // Asking the descriptor rather than the path means the file checked is the one that will be
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(Problem::NotARegularFile, Message(msg::NotARegularFile, shown(path)));
    }
    // Refuses before any data is read. The loop still counts, because the file can grow after this
    // check.
    if (st.st_size > cap) {
        ::close(fd);
        return tooLarge(path, cap);
    }
    int error = 0;
    CappedRead r = readStream(
        [&](char *buffer, qint64 size) -> qint64 {
            for (;;) {
                const ssize_t n = ::read(fd, buffer, size_t(size));
                // A signal interrupted the call before any data came, so the same read is tried
                // again.
                if (n < 0 && errno == EINTR)
                    continue;
                // Saved at once, because later calls may change errno before the error text is
                // asked for.
                if (n < 0)
                    error = errno;
                return n;
            }
        },
        cap, [&] { return QString::fromLocal8Bit(std::strerror(error)); }, qint64(st.st_size));
    ::close(fd);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return refused(Problem::NotARegularFile, Message(msg::NotARegularFile, shown(path)));
    QFile f(path);
    if (!info.exists())
        return refused(Problem::CannotOpen, Message(msg::FileNotFound, shown(path)));
    if (!f.open(QIODevice::ReadOnly))
        return refused(Problem::CannotOpen,
                       Message(msg::CannotReadFile, shown(path), f.errorString()));
    if (f.size() > cap)
        return tooLarge(path, cap);
    CappedRead r = readStream([&](char *buffer, qint64 size) { return f.read(buffer, size); }, cap,
                              [&] { return f.errorString(); }, f.size());
#endif
    // The stream's own message knows only the cap; this one names the file too.
    if (r.problem == Problem::TooLarge)
        return tooLarge(path, cap);
    // The stream's message becomes an argument of the new one, so the reason is rendered in the
    // same language as the sentence around it.
    if (r.problem == Problem::ReadFailed)
        return refused(Problem::ReadFailed, Message(msg::CannotReadFile, shown(path), r.message));
    return r;
}

Result<QByteArray> readFileResult(const QString &path, qint64 cap)
{
    CappedRead r = readFile(path, cap);
    if (!r)
        return Result<QByteArray>::failure(r.message);
    // A member is not moved implicitly on return; without std::move the Result would get a copy.
    return std::move(r.bytes);
}

} // namespace cappedfile
