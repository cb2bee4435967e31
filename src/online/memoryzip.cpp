/*
 * Writes and reads zip archives through libzip without touching the disk. build() opens an empty
 * growable buffer source as a new archive, adds the entries, closes it and reads the finished
 * bytes back from the same source. read() opens the caller's bytes read-only and walks the entries
 * by index, checking the count first and the running size before it unpacks an entry. Both give
 * back a complete result or a failure, not a partial one.
 */
#include "online/memoryzip.h"

#include "document/zipsupport.h"

#include <zip.h>

namespace memoryzip {

Result<QByteArray> build(const Entries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!source)
        return Result<QByteArray>::failure(Message(msg::MemoryZipCannotCreate));
    // zip_close and zip_discard release the archive's reference to the source. This second
    // reference keeps the written bytes reachable after the close, and zip_source_free gives it
    // back.
    zip_source_keep(source);
    zip_t *archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(source);
        return Result<QByteArray>::failure(Message(msg::MemoryZipCannotCreate));
    }
    for (const auto &[name, bytes] : entries) {
        // The buffers outlive zip_close below.
        zip_source_t *data =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // libzip copies the name, so this buffer need not outlive the loop step. With
        // ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t at = data ? zip_file_add(archive, utf8.constData(), data,
                                                   ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                    : -1;
        // zip_file_add takes over data when it succeeds; after a failure it still belongs to this
        // function and must be freed here.
        if (at < 0) {
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            zip_source_free(source);
            return Result<QByteArray>::failure(Message(msg::MemoryZipCannotAdd, name));
        }
        zip_set_file_compression(archive, zip_uint64_t(at), ZIP_CM_DEFLATE, 6);
    }
    // The entries are compressed and written here, not in the loop. A failed close leaves the
    // archive open, hence the discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(source);
        return Result<QByteArray>::failure(Message(msg::MemoryZipCannotFinish));
    }
    QByteArray out;
    zip_stat_t st;
    if (zip_source_stat(source, &st) == 0 && zip_source_open(source) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(source, out.data(), st.size);
        zip_source_close(source);
        // A short read would leave a truncated archive, so it is dropped. A zip file has at least
        // its end record, so an empty result can stand for failure below.
        if (n != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(source);
    if (out.isEmpty())
        return Result<QByteArray>::failure(Message(msg::MemoryZipCannotReadBack));
    return out;
}

Result<QList<Entry>> read(const QByteArray &bytes, int maxEntries, qint64 maxTotalBytes)
{
    using R = Result<QList<Entry>>;
    zip_error_t error;
    zip_error_init(&error);
    // The source refers to the caller's bytes without copying them; they must stay unchanged until
    // the archive is closed on return.
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source)
        return R::failure(Message(msg::ArchiveUnreadable));
    const zipsupport::ReadArchive archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // The text belongs to error, so it is copied before zip_error_fini releases it.
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(source);
        return R::failure(Message(msg::ArchiveNotZip, why));
    }
    QList<Entry> result;
    Message failure;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Too many entries sets failure, which keeps the loop from starting.
    if (count > maxEntries)
        failure = Message(msg::ArchiveTooManyEntries, count, maxEntries);
    qint64 total = 0;
    for (zip_int64_t i = 0; failure.isEmpty() && i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            !st.name || !(st.valid & ZIP_STAT_SIZE)) {
            failure = Message(msg::ArchiveEntryUnreadable, i + 1);
            break;
        }
        Entry e;
        e.name = QString::fromUtf8(st.name);
        e.isDirectory = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // Unix archivers keep the file mode in the upper 16 bits. For 0xA1FF0000 the mode is
            // octal 120777: the type bits 120000 mark a symlink and unixMode becomes 0777.
            const quint32 mode = attributes >> 16;
            e.isSymlink = (mode & 0170000) == 0120000;
            e.unixMode = mode & 07777;
        }
        // The declared size is counted before unpacking, so an archive that admits to being too
        // large is refused without inflating this entry.
        total += qint64(st.size);
        if (total > maxTotalBytes) {
            failure = Message(msg::ArchiveUnpacksTooLarge, maxTotalBytes);
            break;
        }
        // A symlink is read like a file, its bytes being the link's target. With a limit of 100
        // and entries of 30 and 50, total is 80 at the second, which may then unpack to 100 - (80
        // - 50) = 70 bytes.
        if (!e.isDirectory && st.size > 0) {
            // What is left of the budget caps the entry, whatever it
            // declares; that bound is the bomb check (a program file of one
            // repeated byte packs tighter than any ratio limit would allow).
            zipsupport::EntryRead read = zipsupport::readEntry(
                archive.get(), zip_uint64_t(i), {maxTotalBytes - (total - qint64(st.size)), 0});
            if (!read) {
                failure = Message(msg::ArchiveEntryDamaged, e.name);
                break;
            }
            e.bytes = std::move(read.bytes);
        }
        result.append(std::move(e));
    }
    if (!failure.isEmpty())
        return R::failure(failure);
    return result;
}

} // namespace memoryzip
