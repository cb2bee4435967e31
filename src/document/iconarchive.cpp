/*
 * Serves tile pictures from a zip through libzip in two ways. An open object holds one read-only
 * handle and name tables filled once by openPath, and lookups go from key to table index to entry
 * bytes. The static functions take a path and open the archive themselves; those that change it
 * queue their edits in libzip, and only commit puts them on disk, so a failure before that
 * discards the handle and leaves the old file as it was. An object opened earlier keeps its old
 * tables after such a rewrite and must be reopened to see the new entries.
 */
#include "document/iconarchive.h"

#include "document/zipsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <functional>
#include <zip.h>

const QString IconArchive::kFileName = QStringLiteral("icons.zpk");

namespace {

// Tile pictures are a few kilobytes; a larger declared size is a damaged or
// hostile archive and must not make us allocate it.
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

// Makes "a\b.png" and "a/b.png" the same name, so entries match whichever separator the zip was
// written with.
QString normalisedName(const QString &name)
{
    QString out = name;
    return out.replace(u'\\', u'/');
}

using zipsupport::zipErrorText;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Call this before zip_discard: the string belongs to the archive handle, and fromUtf8 takes the
// copy that outlives it.
QString archiveErrorText(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Entries by name (normalised, case-folded) so that adding thousands of
// pictures in one go does not rescan the archive for every one.
class NameIndex
{
public:
    // A zip may hold several entries under one key, as exact duplicates or as names differing in
    // case or slash, so each key maps to a list of indexes. Nameless entries are skipped, but the
    // others keep their real entry numbers.
    explicit NameIndex(zip_t *archive)
    {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            if (const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
                m_entries[key(QString::fromUtf8(raw))] << zip_uint64_t(i);
        }
    }
    // Entries named name ignoring case, in archive order.
    QList<zip_uint64_t> find(const QString &name) const { return m_entries.value(key(name)); }
    // Overwrites the whole list, because by then the caller has deleted the other entries of that
    // name and a later lookup must not return them.
    void set(const QString &name, zip_uint64_t index) { m_entries[key(name)] = {index}; }

private:
    static QString key(const QString &name) { return normalisedName(name).toCaseFolded(); }
    QHash<QString, QList<zip_uint64_t>> m_entries;
};

Status openForWriting(const QString &zipPath, int flags, zip_t **archive)
{
    // With no handle to ask when opening fails, libzip reports the reason through this code
    // instead.
    int code = 0;
    *archive = zip_open(QFile::encodeName(zipPath).constData(), flags, &code);
    if (!*archive)
        return Status::failure(
            Message(msg::IconArchiveCannotOpen, shown(zipPath), zipErrorText(code)));
    return Status::success();
}

// zip_close does the real writing and frees the handle only on success. After a failure the handle
// is still ours, so the message is copied and the handle then discarded. When an edit has deleted
// the last entry, libzip by default removes the archive file itself.
Status commit(zip_t *archive, const QString &zipPath)
{
    if (zip_close(archive) != 0) {
        const QString why = archiveErrorText(archive);
        zip_discard(archive);
        return Status::failure(Message(msg::IconArchiveCannotWrite, shown(zipPath), why));
    }
    return Status::success();
}

} // namespace

IconArchive::~IconArchive()
{
    close();
}

Status IconArchive::openInDataFolder(const QString &dataFolder)
{
    return openPath(dataFolder + QLatin1Char('/') + kFileName);
}

// Closing first means a failed open leaves the object closed with empty tables, never with the
// names of the previous archive.
Status IconArchive::openPath(const QString &zipPath)
{
    close();
    if (!QFileInfo(zipPath).isFile())
        return Status::failure(Message(msg::IconArchiveNotFound, shown(zipPath)));
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return Status::failure(
            Message(msg::IconArchiveCannotOpen, shown(zipPath), zipErrorText(code)));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    m_names.reserve(count);
    m_lowerNames.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A nameless entry keeps its slot so that list index = entry index.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        m_names << name;
        m_lowerNames << normalisedName(name).toLower();
        const QString &lower = m_lowerNames.last();
        // Indexes every 10-character run that starts with "0x": "0x101f4cce.png" gives
        // "0x101f4cce" at position 0, as 0 + 10 fits in its 14 characters. Stepping by one finds
        // further keys in the same name. The 8 characters after "0x" are not checked to be
        // hexadecimal.
        for (qsizetype at = lower.indexOf(QLatin1String("0x")); at >= 0 && at + 10 <= lower.size();
             at = lower.indexOf(QLatin1String("0x"), at + 1)) {
            const QString token = lower.mid(at, 10);
            // The first entry holding a key wins, which is the answer a walk in archive order
            // would give.
            if (!m_uidKeyIndex.contains(token))
                m_uidKeyIndex.insert(token, int(m_lowerNames.size() - 1));
        }
    }
    m_zip = archive;
    return Status::success();
}

void IconArchive::close()
{
    if (m_zip) {
        zip_discard(m_zip); // opened read-only: nothing to write back
        m_zip = nullptr;
    }
    // The tables hold entry numbers of the handle just discarded, so they must go with it.
    m_names.clear();
    m_lowerNames.clear();
    m_uidKeyIndex.clear();
}

// Without an entry to fill, only the names are consulted and nothing is unpacked. An empty key is
// refused because every name contains it.
bool IconArchive::findIcon(const QString &key, Entry *entry)
{
    if (!m_zip || key.isEmpty())
        return false;
    const QString lowerKey = key.toLower();
    const int i = findEntry(lowerKey);
    if (i >= 0) {
        if (!entry)
            return true;
        // Only the first match counts, even when its picture is damaged.
        if (!readEntry(zip_uint64_t(i), &entry->bytes))
            return false;
        // The type comes from the entry's name alone; the bytes are not looked at.
        entry->png = m_lowerNames.at(i).endsWith(QStringLiteral(".png"));
        return true;
    }
    return false;
}

// Expects a key already lower-cased. For a 10-character "0x" key the index covers every place it
// could occur in a name, so a miss there is final and needs no walk; any other key, such as a
// shorter fragment, is searched for name by name.
int IconArchive::findEntry(const QString &lowerKey) const
{
    if (lowerKey.size() == 10 && lowerKey.startsWith(QLatin1String("0x"))) {
        const auto it = m_uidKeyIndex.constFind(lowerKey);
        return it == m_uidKeyIndex.constEnd() ? -1 : it.value();
    }
    for (qsizetype i = 0; i < m_lowerNames.size(); ++i) {
        if (m_lowerNames.at(i).contains(lowerKey))
            return int(i);
    }
    return -1;
}

bool IconArchive::readEntry(quint64 index, QByteArray *bytes)
{
    // A short or over-long entry, or a CRC mismatch, counts as no picture.
    zipsupport::EntryRead read = zipsupport::readEntry(m_zip, index, {kMaxPictureBytes, 0});
    if (!read)
        return false;
    *bytes = std::move(read.bytes);
    return true;
}

Status IconArchive::addEntry(const QString &zipPath, const QString &entryName,
                             const QByteArray &bytes)
{
    return addEntries(zipPath, {{entryName, bytes}});
}

namespace {
// Adds or replaces the named entries in one rewrite; sourceFor makes the
// i-th entry's source (its bytes must live until the archive is closed).
Status addSources(const QString &zipPath, const QStringList &names,
                  const std::function<zip_source_t *(zip_t *, qsizetype)> &sourceFor)
{
    // All names are checked before the archive is opened, so one empty name rejects the whole
    // batch with nothing touched.
    for (const QString &entry : names) {
        if (normalisedName(entry).isEmpty())
            return Status::failure(Message(msg::IconArchiveNamelessEntry));
    }
    zip_t *archive = nullptr;
    if (Status s = openForWriting(zipPath, ZIP_CREATE, &archive); !s)
        return s;
    NameIndex index(archive);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = normalisedName(names.at(i));
        const QByteArray utf8Name = name.toUtf8();
        zip_source_t *source = sourceFor(archive, i);
        if (!source) {
            const QString why = archiveErrorText(archive);
            zip_discard(archive);
            return Status::failure(Message(msg::IconArchiveCannotAdd, name, shown(zipPath), why));
        }
        // Replacing in place keeps the entry's position, and with it which
        // entry a lookup finds first.
        const QList<zip_uint64_t> existing = index.find(name);
        zip_int64_t added = -1;
        bool sourceTaken = false; // libzip frees a source it accepted
        if (existing.isEmpty()) {
            added = zip_file_add(archive, utf8Name.constData(), source, ZIP_FL_ENC_UTF_8);
            sourceTaken = added >= 0;
        } else if (zip_file_replace(archive, existing.first(), source, 0) == 0) {
            added = zip_int64_t(existing.first());
            sourceTaken = true;
        }
        // Replacing swaps the data but keeps the stored name, so "0x101F4CCE.PNG" is renamed when
        // "0x101f4cce.png" was asked for. The duplicates after the first are then deleted;
        // zip_delete only marks entries, so the other indexes stay valid.
        bool failed = !sourceTaken;
        if (!failed && !existing.isEmpty()) {
            const char *old = zip_get_name(archive, existing.first(), ZIP_FL_ENC_RAW);
            if (!old || utf8Name != old)
                failed = zip_file_rename(archive, existing.first(), utf8Name.constData(),
                                         ZIP_FL_ENC_UTF_8) != 0;
            for (qsizetype i = 1; !failed && i < existing.size(); ++i)
                failed = zip_delete(archive, existing.at(i)) != 0;
        }
        if (failed) {
            // Once accepted, the source belongs to the archive and zip_discard releases it;
            // freeing it here as well would be a double free.
            if (!sourceTaken)
                zip_source_free(source);
            const QString why = archiveErrorText(archive);
            zip_discard(archive);
            return Status::failure(Message(msg::IconArchiveCannotAdd, name, shown(zipPath), why));
        }
        // A name given twice in one batch finds its own earlier entry here and replaces it, so the
        // last one wins.
        index.set(name, zip_uint64_t(added));
        // Level 1 is deflate's fastest setting.
        zip_set_file_compression(archive, zip_uint64_t(added), ZIP_CM_DEFLATE, 1);
    }
    // The sources are read only now, during zip_close, so whatever they point to must still exist
    // at this point.
    return commit(archive, zipPath);
}
} // namespace

Status IconArchive::addEntries(const QString &zipPath,
                               const QList<std::pair<QString, QByteArray>> &entries)
{
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry.first);
    return addSources(zipPath, names, [&](zip_t *archive, qsizetype i) {
        // The buffers belong to the caller and live until zip_close.
        const QByteArray &data = entries.at(i).second;
        // The final 0 tells libzip not to free the buffer, which the QByteArray owns.
        return zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    });
}

Status IconArchive::addFiles(const QString &zipPath,
                             const QList<std::pair<QString, QString>> &entryFiles)
{
    QStringList names;
    for (const auto &entry : entryFiles)
        names.append(entry.first);
    return addSources(zipPath, names, [&](zip_t *archive, qsizetype i) {
        // Read while the archive is written: only one file's buffer at a time.
        return zip_source_file(archive, QFile::encodeName(entryFiles.at(i).second).constData(), 0,
                               0);
    });
}

namespace {

// Only the last extension is cut: "0x101f4cce.old.png" has the base name "0x101f4cce.old". A name
// without a dot is compared whole, and a folder part counts as part of the name.
bool hasBaseName(const QString &entry, const QString &baseName)
{
    const QString name = normalisedName(entry);
    const qsizetype dot = name.lastIndexOf(u'.');
    return QStringView(name)
               .left(dot < 0 ? name.size() : dot)
               .compare(baseName, Qt::CaseInsensitive) == 0;
}

} // namespace

Result<QStringList> IconArchive::entriesNamed(const QString &zipPath, const QString &baseName)
{
    using R = Result<QStringList>;
    // A missing archive simply has no such entries, so this is an empty list and not a failure.
    if (!QFileInfo(zipPath).isFile())
        return QStringList();
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return R::failure(Message(msg::IconArchiveCannotOpen, shown(zipPath), zipErrorText(code)));
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (raw && hasBaseName(QString::fromUtf8(raw), baseName))
            names << QString::fromUtf8(raw);
    }
    zip_discard(archive);
    return names;
}

Result<int> IconArchive::deleteEntriesNamed(const QString &zipPath, const QString &baseName)
{
    using R = Result<int>;
    auto names = entriesNamed(zipPath, baseName);
    if (!names)
        return R::failure(names.status());
    // Stopping here spares a rewrite when nothing matches, and also covers a missing archive,
    // which the open below would report as an error.
    if (names.value().isEmpty())
        return 0;
    zip_t *archive = nullptr;
    if (Status s = openForWriting(zipPath, 0, &archive); !s)
        return R::failure(s);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    int deleted = 0;
    // The names found above carry no indexes, so this handle is scanned again. Deleting does not
    // shift the entries still to come.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw || !hasBaseName(QString::fromUtf8(raw), baseName))
            continue;
        if (zip_delete(archive, zip_uint64_t(i)) != 0) {
            const QString why = archiveErrorText(archive);
            zip_discard(archive);
            return R::failure(
                Message(msg::IconArchiveCannotDelete, QString::fromUtf8(raw), shown(zipPath), why));
        }
        ++deleted;
    }
    if (Status s = commit(archive, zipPath); !s)
        return R::failure(s);
    // The count is returned only once the commit has succeeded.
    return deleted;
}

Result<QByteArray> IconArchive::readEntry(const QString &zipPath, const QString &entryName)
{
    using R = Result<QByteArray>;
    IconArchive archive;
    if (Status opened = archive.openPath(zipPath); !opened)
        return R::failure(opened);
    // The exact spelling is tried first, so that of two entries differing only in case the one
    // asked for is read.
    const int at = int(archive.m_names.indexOf(entryName));
    const int index = at >= 0 ? at : int(archive.m_lowerNames.indexOf(entryName.toLower()));
    QByteArray bytes;
    if (index < 0 || !archive.readEntry(quint64(index), &bytes))
        return R::failure(Message(msg::IconArchiveNoEntry, shown(zipPath), entryName));
    return bytes;
}

Status IconArchive::deleteEntry(const QString &zipPath, const QString &entryName)
{
    // Unlike entriesNamed, a missing archive is a failure here, since the caller named a
    // particular entry to remove.
    if (!QFileInfo(zipPath).isFile())
        return Status::failure(Message(msg::IconArchiveNotFound, shown(zipPath)));
    zip_t *archive = nullptr;
    if (Status s = openForWriting(zipPath, 0, &archive); !s)
        return s;
    const QList<zip_uint64_t> found = NameIndex(archive).find(entryName);
    if (found.isEmpty()) {
        zip_discard(archive);
        return Status::failure(Message(msg::IconArchiveNoEntry, shown(zipPath), entryName));
    }
    // All entries matching in name go, ignoring case and slash direction, so no duplicate surfaces
    // in place of the deleted one.
    for (zip_uint64_t index : found) {
        if (zip_delete(archive, index) != 0) {
            const QString why = archiveErrorText(archive);
            zip_discard(archive);
            return Status::failure(
                Message(msg::IconArchiveCannotDelete, entryName, shown(zipPath), why));
        }
    }
    return commit(archive, zipPath);
}
