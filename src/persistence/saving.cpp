#include "persistence/saving.h"

#include "base/cappedfile.h"
#include "base/safename.h"
#include "base/textcodec.h"
#include "base/textops.h"
#include "document/hiddenuidlist.h"
#include "document/zipsupport.h"
#include "localisation/dtdcatalog.h"
#include "persistence/opening.h"
#include "persistence/settingsfile.h"
#include "persistence/tempfolders.h"
#include "platform/pathresolver.h"
#include "wholedocument/conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace saving {

namespace {

const QString kPrivate = QStringLiteral("Private");
const QString kContent = QStringLiteral("content");
const QString kMatrixFolder = QStringLiteral("200113dd");
// The folder form has always written the appshell folder in lower case and
// the archive in upper case; phones read either.
const QString kAppshellFolderLower = QStringLiteral("101f4cd2");
const QString kAppshellFolderUpper = QStringLiteral("101F4CD2");
const QString kHiddenFolder = QStringLiteral("10202be9");
const QString &kHiddenFile = HiddenUidList::kFileName;
const QString kMatrixXml = QStringLiteral("matrixmenudata.xml");
const QString kAppshellXml = QStringLiteral("appshelldata.xml");
const QString kMatrixDtd = QStringLiteral("matrixmenudata.dtd");
const QString kAppshellDtd = QStringLiteral("appshelldata.dtd");
const QString kDtdFolder = QStringLiteral("dtd");
const QString kResource = QStringLiteral("Resource");

const QString &menuFileName(const MenuDocument &doc)
{
    return doc.isMatrix() ? kMatrixXml : kAppshellXml;
}

const QString &dtdFileName(const MenuDocument &doc)
{
    return doc.isMatrix() ? kMatrixDtd : kAppshellDtd;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// folder/name, spelled as an entry that already exists there when one matches
// without regard to letter case. Writing into an existing phone tree must not
// create a second "private" beside its "Private".
QString childPath(const QString &folder, const QString &name)
{
    const QString existing = platform::resolveName(folder, name);
    return existing.isEmpty() ? platform::joinPath(folder, name) : existing;
}

QString childPath(const QString &folder, const QStringList &parts)
{
    QString path = folder;
    for (const QString &part : parts)
        path = childPath(path, part);
    return path;
}

// A staged phone path such as Resource\apps\a.mif split into its names; empty
// when it is absolute or climbs out of its root.
QStringList relativeParts(const QString &phonePath)
{
    return safename::relativePieces(phonePath).value_or(QStringList());
}

// Language folders are named by two or three ASCII digits; a code becomes
// part of a path, so nothing else may pass.
bool validLanguageCode(const QString &code)
{
    if (code.size() < 2 || code.size() > 3)
        return false;
    for (const QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

Status makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return Status::success();
    return Status::failure(Message(msg::CannotCreateFolder, shown(folder)));
}

Status writeFileMakingFolder(const QString &path, const QByteArray &bytes)
{
    if (Status made = makeFolder(QFileInfo(path).absolutePath()); !made)
        return made;
    return textcodec::writeFileAtomically(path, bytes);
}

Message dtdFailure(const DtdFile &dtd, const Message &why)
{
    return Message(msg::SaveDtdFailed, dtd.code, why);
}

Message mifFailure(const QString &entry, const Message &why)
{
    return Message(msg::SaveMifFailed, entry, why);
}

Message badLanguageCode()
{
    return Message(msg::SaveBadLanguageFolder);
}

Message badMifPath()
{
    return Message(msg::SavePathOutside);
}

// The staged bytes of one MIF list entry.
Result<QByteArray> readStaged(const SaveCompanions &companions, const QStringList &parts)
{
    // A MIF pack of a phone holds a few megabytes of icons.
    constexpr qint64 kMaxPackBytes = 256LL * 1024 * 1024;
    const QString path = QDir(companions.stagingFolder).filePath(parts.join(u'/'));
    cappedfile::CappedRead read = cappedfile::readFile(path, kMaxPackBytes);
    if (!read)
        return Result<QByteArray>::failure(read.message);
    return std::move(read.bytes);
}

// Writes the DTD languages into folder/<code>/name; failures are collected.
void writeDtds(const QList<DtdFile> &dtds, const QString &folder, const QString &name,
               QList<Message> &failures)
{
    for (const DtdFile &dtd : dtds) {
        if (!validLanguageCode(dtd.code)) {
            failures << dtdFailure(dtd, badLanguageCode());
            continue;
        }
        const QString path = childPath(childPath(folder, dtd.code), name);
        if (const Status s = writeFileMakingFolder(path, dtd.fileBytes()); !s)
            failures << dtdFailure(dtd, s.message());
    }
}

// Copies the staged MIF packs under root with their phone paths.
void copyMifs(const SaveCompanions &companions, const QString &root, QList<Message> &failures)
{
    for (const QString &entry : companions.mifList) {
        const QStringList parts = relativeParts(entry);
        if (parts.isEmpty()) {
            failures << mifFailure(entry, badMifPath());
            continue;
        }
        const Result<QByteArray> bytes = readStaged(companions, parts);
        if (!bytes) {
            failures << mifFailure(entry, bytes.message());
            continue;
        }
        if (const Status s = writeFileMakingFolder(childPath(root, parts), bytes.value()); !s)
            failures << mifFailure(entry, s.message());
    }
}

// The list a conversion replaced, into folder (the hidden-UID file's).
void writeKeptHiddenList(const SaveCompanions &companions, const QString &folder,
                         QList<Message> &failures)
{
    if (companions.keptHiddenList.isEmpty())
        return;
    const QString path = childPath(folder, conversion::kOldHiddenFileName);
    if (const Status s =
            writeFileMakingFolder(path, HiddenUidList::toByteForm(companions.keptHiddenList));
        !s)
        failures << s.message();
}

SaveReport nothingToSave()
{
    SaveReport report;
    report.status = Status::failure(Message(msg::SaveNothing));
    return report;
}

SaveReport notSaved(const Status &why)
{
    SaveReport report;
    report.status = Status::failure(Message(msg::SaveMenuNotSavedBecause, why.message()));
    return report;
}

void markSaved(MenuDocument &document, const QString &path, SaveReport &report)
{
    document.setPath(path);
    document.setModified(false);
    report.status = Status::success();
    report.path = path;
}

// ---------------------------------------------------------------- archive

using zipsupport::zipErrorText;

// One archive entry to write: what it is (which decides where it goes in an
// archive that already exists), the name it takes in a new archive, and its
// bytes in pieces, which libzip reads in turn, so a menu file is never
// copied to put its comment in.
struct ArchiveEntry
{
    enum class Kind { Menu, Dtd, Hidden, OldHidden, Pack };
    Kind kind = Kind::Menu;
    QString name;
    QList<BytePiece> pieces;
    QString code = {};     // Dtd: the language
    QString relative = {}; // Pack: the phone path below the phone's root, with "/"
};

// Frees what libzip was given when an archive is not built to the end.
struct ArchiveParts
{
    zip_source_t *memory = nullptr;
    zip_t *archive = nullptr;
    ~ArchiveParts()
    {
        if (archive)
            zip_discard(archive);
        if (memory)
            zip_source_free(memory);
    }
};

Message archiveError(const QString &shownPath, const QString &why)
{
    return Message(msg::SaveZipNotCreated, shownPath, why);
}

// A name of an archive entry compared without regard to letter case or to
// which separator it uses.
QString entryKey(const QString &name)
{
    QString key = name.toCaseFolded();
    key.replace(u'\\', u'/');
    return key;
}

QString bareNameOf(const QString &name)
{
    const QStringList parts = platform::pathSegments(name);
    return parts.isEmpty() ? QString() : parts.last();
}

// The part of a name up to and including its last separator, with "/".
QString folderPartOf(const QString &name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    return n.left(n.lastIndexOf(u'/') + 1);
}

// Where the entries of this save go in an archive that already holds
// others: over the entries of the same role at the paths they have there
// (the archive may keep its phone tree below a folder of its own, or its
// DTDs in content/dtd/NN/), else where a new archive would put them.
class ArchivePlaces
{
public:
    explicit ArchivePlaces(const QStringList &names, const QString &menuBareName,
                           const QString &dtdBareName)
        : m_names(names)
    {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            if (name.endsWith(u'/') || name.endsWith(u'\\') || relativeParts(name).isEmpty())
                continue;
            m_byKey.insert(entryKey(name), i);
            const QString bare = bareNameOf(name);
            // The last of several wins, as opening the archive reads it.
            if (bare.compare(menuBareName, Qt::CaseInsensitive) == 0)
                m_menu = i;
            else if (bare.compare(HiddenUidList::kFileName, Qt::CaseInsensitive) == 0)
                m_hidden.append(i);
            else if (bare.compare(dtdBareName, Qt::CaseInsensitive) == 0) {
                const QString code = opening::dtdLanguageCode(name);
                if (code.isEmpty())
                    continue;
                m_dtdByCode.insert(code, i);
                const QString folder = folderPartOf(name);
                m_dtdPrefix = folder.left(folder.size() - code.size() - 1);
            }
        }
        if (m_menu >= 0) {
            m_content = folderPartOf(names.at(m_menu));
            const QStringList parts = platform::pathSegments(m_content);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (parts.at(i).compare(kPrivate, Qt::CaseInsensitive) == 0) {
                    m_root = QStringList(parts.mid(0, i)).join(u'/');
                    if (!m_root.isEmpty())
                        m_root += u'/';
                    break;
                }
            }
        }
    }

    // The name entry e takes in this archive.
    QString nameFor(const ArchiveEntry &e) const
    {
        switch (e.kind) {
        case ArchiveEntry::Kind::Menu:
            return m_menu >= 0 ? m_names.at(m_menu) : e.name;
        case ArchiveEntry::Kind::Dtd: {
            if (const auto it = m_dtdByCode.constFind(e.code); it != m_dtdByCode.cend())
                return m_names.at(*it);
            const QString tail = e.code + u'/' + bareNameOf(e.name);
            if (!m_dtdPrefix.isNull())
                return m_dtdPrefix + tail;
            return m_menu >= 0 ? m_content + tail : e.name;
        }
        case ArchiveEntry::Kind::Hidden: {
            const QString wanted = entryKey(m_root + e.name);
            for (const qsizetype i : m_hidden) {
                if (entryKey(m_names.at(i)) == wanted)
                    return m_names.at(i);
            }
            if (!m_hidden.isEmpty())
                return m_names.at(m_hidden.last());
            return m_root + e.name;
        }
        case ArchiveEntry::Kind::OldHidden: {
            // Beside the hidden-UID file, wherever the archive keeps it.
            ArchiveEntry hiddenFile{
                ArchiveEntry::Kind::Hidden, folderPartOf(e.name) + HiddenUidList::kFileName, {}};
            const QString wanted = folderPartOf(nameFor(hiddenFile)) + bareNameOf(e.name);
            const auto it = m_byKey.constFind(entryKey(wanted));
            return it != m_byKey.cend() ? m_names.at(*it) : wanted;
        }
        case ArchiveEntry::Kind::Pack: {
            const QString wanted = m_root + e.relative;
            const auto it = m_byKey.constFind(entryKey(wanted));
            return it != m_byKey.cend() ? m_names.at(*it) : wanted;
        }
        }
        return e.name;
    }

    // The index of an entry of exactly this name (as nameFor gives it), or -1.
    qsizetype indexOf(const QString &name) const
    {
        const auto it = m_byKey.constFind(entryKey(name));
        return it != m_byKey.cend() && m_names.at(*it) == name ? *it : -1;
    }

private:
    QStringList m_names;
    QHash<QString, qsizetype> m_byKey;
    qsizetype m_menu = -1;
    QList<qsizetype> m_hidden;
    QHash<QString, qsizetype> m_dtdByCode;
    QString m_dtdPrefix; // null: the archive has no DTD of this dialect
    QString m_content;   // the menu entry's folder
    QString m_root;      // what comes before Private/ in the menu entry's name
};

// The archive being saved over, when it is one: its bytes, which libzip
// reads while it builds the new archive. Nothing (a null array) when there
// is no file, or the file is empty or no zip archive at all, so nothing of
// it can be kept.
Result<QByteArray> readOldArchive(const QString &zipPath, const QString &shownPath)
{
    const QFileInfo info(zipPath);
    if (!info.exists() || info.isDir() || info.size() == 0)
        return QByteArray();
    constexpr qint64 kMaxArchiveBytes = qint64(2) * 1024 * 1024 * 1024;
    cappedfile::CappedRead read = cappedfile::readFile(zipPath, kMaxArchiveBytes);
    if (!read)
        return Result<QByteArray>::failure(
            Message(msg::SaveZipOldUnreadable, shownPath, read.message));
    return std::move(read.bytes);
}

// Whether bytes that libzip could not open still look like a zip archive (a
// local header at the start, or an end record among the last bytes): then
// they are a damaged archive whose entries would be lost, not some other file.
bool looksLikeZip(const QByteArray &bytes)
{
    constexpr qsizetype kEndRecordReach = 22 + 65535;
    return bytes.startsWith("PK\x03\x04") ||
           bytes.right(kEndRecordReach).contains(QByteArrayView("PK\x05\x06"));
}

// Why bytes are not an archive libzip reads whole (headers consistent), or
// empty when they are.
QString archiveProblem(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    QString problem;
    if (archive)
        zip_discard(archive); // also frees the source
    else {
        problem = QString::fromUtf8(zip_error_strerror(&error));
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return problem;
}

// Builds the archive in memory and writes it with QSaveFile, which renames
// its temporary file over zipPath only when everything was written, so a
// failure leaves an old archive whole. (libzip's own temporary file would
// seed a random name from OpenSSL on every save.) An archive that is there
// already is the start: libzip copies the entries this save does not write
// as they are stored (order, compression, times, attributes), and the
// written ones replace theirs in place. kept: how many were kept.
Status writeArchive(const QString &zipPath, const QList<ArchiveEntry> &entries,
                    const QString &menuBareName, const QString &dtdBareName, int &kept)
{
    kept = 0;
    const QString shownPath = shown(zipPath);
    if (QFileInfo(zipPath).isDir())
        return Status::failure(Message(msg::SaveIsFolder, shownPath));
    Result<QByteArray> old = readOldArchive(zipPath, shownPath);
    if (!old)
        return old.status();
    const QByteArray oldBytes = old.take();

    ArchiveParts parts;
    zip_error_t error;
    zip_error_init(&error);
    auto openOn = [&](const QByteArray &bytes, int flags) {
        if (parts.memory)
            zip_source_free(parts.memory);
        // libzip is given a copy of its own to free: when the archive starts
        // with entries that stay, it shares their bytes with the new archive
        // and frees them with it, whoever passed them in.
        void *own = nullptr;
        if (!bytes.isEmpty()) {
            own = std::malloc(size_t(bytes.size()));
            if (!own) {
                zip_error_fini(&error);
                zip_error_init_with_code(&error, ZIP_ER_MEMORY);
                return;
            }
            std::memcpy(own, bytes.constData(), size_t(bytes.size()));
        }
        parts.memory = zip_source_buffer_create(own, zip_uint64_t(bytes.size()), 1, &error);
        if (!parts.memory)
            std::free(own);
        if (parts.memory) {
            // The archive's close would free it; its bytes are read afterwards.
            zip_source_keep(parts.memory);
            parts.archive = zip_open_from_source(parts.memory, flags, &error);
        }
    };
    openOn(oldBytes, oldBytes.isEmpty() ? ZIP_TRUNCATE : 0);
    if (!parts.archive && !oldBytes.isEmpty() && !looksLikeZip(oldBytes)) {
        // No archive at all: there is nothing in it to keep.
        zip_error_fini(&error);
        zip_error_init(&error);
        openOn(QByteArray(), ZIP_TRUNCATE);
    } else if (!parts.archive && !oldBytes.isEmpty()) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return Status::failure(Message(msg::SaveZipOldDamaged, shownPath, why));
    }
    if (!parts.archive) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return Status::failure(archiveError(shownPath, why));
    }
    zip_error_fini(&error);

    QStringList names;
    const zip_int64_t count = zip_get_num_entries(parts.archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(parts.archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    const ArchivePlaces places(names, menuBareName, dtdBareName);
    QSet<qsizetype> replaced;
    for (const ArchiveEntry &entry : entries) {
        // The buffers belong to the caller and outlive zip_close below.
        QList<zip_buffer_fragment_t> fragments;
        for (const BytePiece &piece : entry.pieces) {
            const QByteArrayView bytes = piece.view();
            if (!bytes.isEmpty())
                fragments.append({reinterpret_cast<zip_uint8_t *>(const_cast<char *>(bytes.data())),
                                  zip_uint64_t(bytes.size())});
        }
        zip_source_t *source = zip_source_buffer_fragment(parts.archive, fragments.constData(),
                                                          zip_uint64_t(fragments.size()), 0);
        const QString name = places.nameFor(entry);
        const qsizetype existing = places.indexOf(name);
        zip_int64_t index = -1;
        if (source && existing >= 0 &&
            zip_file_replace(parts.archive, zip_uint64_t(existing), source, 0) == 0) {
            index = existing;
            replaced.insert(existing);
        } else if (source && existing < 0) {
            index = zip_file_add(parts.archive, name.toUtf8().constData(), source,
                                 ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (index < 0) {
            if (source)
                zip_source_free(source);
            return Status::failure(
                archiveError(shownPath, QString::fromUtf8(zip_strerror(parts.archive))));
        }
        // The fastest level: menu archives are small and saved often.
        zip_set_file_compression(parts.archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(parts.archive) != 0)
        return Status::failure(
            archiveError(shownPath, QString::fromUtf8(zip_strerror(parts.archive))));
    parts.archive = nullptr;

    zip_stat_t st;
    zip_stat_init(&st);
    QByteArray bytes;
    if (zip_source_stat(parts.memory, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        zip_source_open(parts.memory) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t read =
            zip_source_read(parts.memory, bytes.data(), zip_uint64_t(bytes.size()));
        zip_source_close(parts.memory);
        if (read != zip_int64_t(bytes.size()))
            bytes.clear();
    }
    if (bytes.isEmpty())
        return Status::failure(archiveError(
            shownPath, QString::fromUtf8(zip_error_strerror(zip_source_error(parts.memory)))));
    // Entries kept as they were stored carry their old headers along: a
    // damaged archive can give one that does not open. Such a save is
    // refused and the old archive stays as it is.
    if (const QString problem = archiveProblem(bytes); !problem.isEmpty())
        return Status::failure(Message(msg::SaveZipOldDamaged, shownPath, problem));
    if (const Status s = textcodec::writeFileAtomically(zipPath, bytes); !s)
        return Status::failure(Message(msg::SaveZipNotWritten, shownPath, s.message()));
    kept = int(count - replaced.size());
    return Status::success();
}

} // namespace

DtdFile DtdFile::fromLanguageLines(const QStringList &languageLines)
{
    DtdFile dtd;
    if (!languageLines.isEmpty()) {
        dtd.code = languageLines.first();
        dtd.lines = languageLines.mid(1);
    }
    return dtd;
}

DtdFile DtdFile::of(const DtdLanguage &language)
{
    // Bytes read in their written form are written as they are: the lines
    // are not needed (nor split) for them.
    if (!language.readBytes.isEmpty())
        return {language.number, {}, language.readBytes};
    return {language.number, language.lines(), {}};
}

QByteArray DtdFile::fileBytes() const
{
    return bytes.isEmpty() ? dtdFileBytes(lines) : bytes;
}

Message keptEntriesNotice(int kept)
{
    return Message(msg::SaveZipEntriesKept, kept);
}

Message hiddenUidQuestion()
{
    return Message(msg::SaveHiddenUidQuestion);
}

Message hiddenUidUnsavedQuestion()
{
    return Message(msg::SaveHiddenUidUnsaved);
}

QList<Message> SaveReport::userMessage() const
{
    if (!status)
        return {status.message()};
    QList<Message> lines = notice;
    if (!failures.isEmpty())
        lines << Message(msg::SaveFailuresHeading) << failures;
    return lines;
}

QString FileProposal::nameFilter() const
{
    QStringList filters;
    for (const auto &[display, mask] : fileTypes)
        filters << QStringLiteral("%1 (%2)").arg(display, mask);
    return filters.join(QStringLiteral(";;"));
}

SaveForm chooseSaveForm(const Settings &settings)
{
    if (settings.structureDir)
        return SaveForm::FolderStructure;
    return settings.saveInZip ? SaveForm::ZipArchive : SaveForm::PlainXml;
}

bool hasContent(const MenuDocument &document)
{
    // In UTF-8 a character above the blank is a byte above it, and back.
    if (const QByteArray &utf8 = document.loadedUtf8(); !utf8.isEmpty())
        return std::any_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) > 32; });
    // The same test as "not empty once trimmed", without copying the text.
    const QStringView text = document.text();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 32; });
}

namespace {

// "quillon" in any letter case. In UTF-8 the ASCII letters stand for
// themselves and no other character folds to them.
bool namesProgram(QByteArrayView utf8)
{
    static constexpr char kRest[] = "uillon";
    const char *data = utf8.data();
    const char *end = data + utf8.size();
    for (const char first : {'q', 'Q'}) {
        for (const char *at = data; at < end;) {
            at = static_cast<const char *>(std::memchr(at, first, size_t(end - at)));
            if (!at)
                break;
            ++at;
            if (end - at >= 6 && QByteArrayView(at, 6).compare(kRest, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

QList<BytePiece> menuFilePieces(const MenuDocument &document)
{
    const QByteArray &utf8 = document.loadedUtf8();
    if (utf8.isEmpty())
        return {{menuFileBytes(document.text())}};
    if (namesProgram(utf8))
        return {{utf8}};
    const qsizetype at = utf8.startsWith("<?xml") ? utf8.indexOf("\r\n") + 2 : 0;
    return {{utf8, 0, at}, {(kModifiedComment + QStringLiteral("\r\n")).toUtf8()}, {utf8, at}};
}

QByteArray menuFileBytes(const MenuDocument &document)
{
    const QList<BytePiece> pieces = menuFilePieces(document);
    if (pieces.size() == 1 && pieces.first().from == 0 && pieces.first().length < 0)
        return pieces.first().buffer;
    qsizetype size = 0;
    for (const BytePiece &piece : pieces)
        size += piece.view().size();
    QByteArray bytes;
    bytes.reserve(size);
    for (const BytePiece &piece : pieces)
        bytes += piece.view();
    return bytes;
}

QByteArray menuFileBytes(QStringView menuText)
{
    return menuFileBytes(menuText.toString());
}

QByteArray menuFileBytes(const QString &menuText)
{
    // A loaded menu already has CR LF lines: no copy is made for them.
    const QString out = text::joinCrLfKeeping(menuText);
    const QStringView whole(out);
    if (text::hasCi(menuText, u"quillon"))
        return out.toUtf8();
    const QString line = kModifiedComment + QStringLiteral("\r\n");
    // Before an XML declaration the comment would make the file
    // ill-formed for strict XML readers.
    const qsizetype at =
        whole.startsWith(QLatin1String("<?xml")) ? whole.indexOf(QLatin1String("\r\n")) + 2 : 0;
    // The comment goes straight into the encoded bytes: inserting it into
    // the text first would copy the whole menu once more.
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray bytes(encoder.requiredSpace(out.size() + line.size()), Qt::Uninitialized);
    char *end = encoder.appendToBuffer(bytes.data(), whole.first(at));
    end = encoder.appendToBuffer(end, line);
    end = encoder.appendToBuffer(end, whole.sliced(at));
    bytes.truncate(end - bytes.constData());
    return bytes;
}

QByteArray dtdFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QString withDefaultExtension(const QString &path, const QString &ext)
{
    const QFileInfo fi(path);
    if (fi.fileName().isEmpty() || !fi.suffix().isEmpty())
        return path;
    return path.endsWith(u'.') ? path + ext : path + QLatin1Char('.') + ext;
}

namespace {

// The folder of the path box text, or nothing when there is no path.
QString folderOf(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    return QFileInfo(path).absolutePath();
}

bool isZipPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

} // namespace

FileProposal proposeZipTarget(const MenuDocument &document)
{
    FileProposal p;
    p.fileTypes = {{QStringLiteral("*.zip"), QStringLiteral("*.zip")},
                   {QStringLiteral("all"), QStringLiteral("*.*")}};
    p.startFolder = folderOf(document.path());
    const QString name = isZipPath(document.path()) ? QFileInfo(document.path()).fileName()
                         : document.isMatrix()      ? kMatrixZipName
                                                    : kAppshellZipName;
    p.fileName = p.startFolder.isEmpty() ? name : QDir(p.startFolder).filePath(name);
    return p;
}

FileProposal proposeXmlTarget(const MenuDocument &document)
{
    FileProposal p;
    p.fileTypes = {{QStringLiteral("*.xml"), QStringLiteral("*.xml")},
                   {QStringLiteral("all"), QStringLiteral("*.*")}};
    p.startFolder = folderOf(document.path());
    p.fileName = isZipPath(document.path()) ? QDir(p.startFolder).filePath(menuFileName(document))
                                            : document.path();
    if (p.startFolder.isEmpty() || !QFileInfo(QFileInfo(p.fileName).absolutePath()).isDir())
        p.fileName = menuFileName(document);
    return p;
}

SaveReport saveFolderStructure(MenuDocument &document, HiddenUidList &hidden,
                               const SaveCompanions &companions, const QString &chosenFolder)
{
    if (!hasContent(document))
        return nothingToSave();
    const QString root = QDir::cleanPath(chosenFolder);
    const QString privateFolder = childPath(root, kPrivate);
    const QString content = childPath(
        privateFolder, {document.isMatrix() ? kMatrixFolder : kAppshellFolderLower, kContent});
    if (const Status made = makeFolder(content); !made)
        return notSaved(made);

    // The menu file first: when it cannot be written nothing else is.
    const QString menuPath = childPath(content, menuFileName(document));
    if (const Status s = textcodec::writeFileAtomically(menuPath, menuFileBytes(document)); !s)
        return notSaved(s);
    SaveReport report;
    markSaved(document, menuPath, report);

    // The changed flag stays set, so a later save writes the file again.
    if (hidden.isChanged()) {
        const QString path = childPath(privateFolder, {kHiddenFolder, kHiddenFile});
        if (const Status s = hidden.saveFile(path); !s)
            report.failures << s.message();
    }
    writeKeptHiddenList(companions, childPath(privateFolder, kHiddenFolder), report.failures);
    writeDtds(companions.dtds, content, dtdFileName(document), report.failures);
    copyMifs(companions, root, report.failures);
    return report;
}

SaveReport saveZipArchive(MenuDocument &document, HiddenUidList &hidden,
                          const SaveCompanions &companions, const QString &zipPath)
{
    if (!hasContent(document))
        return nothingToSave();
    const QString target = withDefaultExtension(zipPath, QStringLiteral("zip"));
    const QString content = kPrivate + QLatin1Char('/') +
                            (document.isMatrix() ? kMatrixFolder : kAppshellFolderUpper) +
                            QLatin1Char('/') + kContent + QLatin1Char('/');
    SaveReport report;
    using Kind = ArchiveEntry::Kind;
    QList<ArchiveEntry> entries;
    entries.append({Kind::Menu, content + menuFileName(document), menuFilePieces(document)});
    for (const DtdFile &dtd : companions.dtds) {
        if (validLanguageCode(dtd.code))
            entries.append({Kind::Dtd,
                            content + dtd.code + QLatin1Char('/') + dtdFileName(document),
                            {{dtd.fileBytes()}},
                            dtd.code});
        else
            report.failures << dtdFailure(dtd, badLanguageCode());
    }
    // A file loaded unchanged from elsewhere still belongs in the archive; an
    // empty text (nothing ever loaded) would only hide nothing on the phone.
    const bool writeHidden =
        (hidden.isChanged() || !hidden.matchesTemplate()) && !hidden.text().isEmpty();
    if (writeHidden)
        entries.append(
            {Kind::Hidden,
             kPrivate + QLatin1Char('/') + kHiddenFolder + QLatin1Char('/') + kHiddenFile,
             {{HiddenUidList::toByteForm(hidden.text())}}});
    if (!companions.keptHiddenList.isEmpty())
        entries.append({Kind::OldHidden,
                        kPrivate + QLatin1Char('/') + kHiddenFolder + QLatin1Char('/') +
                            conversion::kOldHiddenFileName,
                        {{HiddenUidList::toByteForm(companions.keptHiddenList)}}});
    for (const QString &entry : companions.mifList) {
        const QStringList parts = relativeParts(entry);
        if (parts.isEmpty()) {
            report.failures << mifFailure(entry, badMifPath());
            continue;
        }
        Result<QByteArray> bytes = readStaged(companions, parts);
        if (bytes)
            entries.append({Kind::Pack, parts.join(u'/'), {{bytes.take()}}, {}, parts.join(u'/')});
        else
            report.failures << mifFailure(entry, bytes.message());
    }

    int kept = 0;
    if (const Status s =
            writeArchive(target, entries, menuFileName(document), dtdFileName(document), kept);
        !s)
        return notSaved(s);
    markSaved(document, target, report);
    report.keptEntries = kept;
    if (kept > 0)
        report.notice << keptEntriesNotice(kept);
    if (writeHidden)
        hidden.markSaved();
    return report;
}

SaveReport savePlainXml(MenuDocument &document, HiddenUidList &hidden,
                        const SaveCompanions &companions, const QString &xmlPath,
                        const QString &hiddenUidPath)
{
    if (!hasContent(document))
        return nothingToSave();
    const QString target = withDefaultExtension(xmlPath, QStringLiteral("xml"));
    if (QFileInfo(target).isDir())
        return notSaved(Status::failure(Message(msg::SaveIsFolder, shown(target))));
    if (const Status s = textcodec::writeFileAtomically(target, menuFileBytes(document)); !s)
        return notSaved(s);
    SaveReport report;
    markSaved(document, target, report);
    report.notice << Message(msg::SaveXmlSaved, shown(target));

    const QString folder = QFileInfo(target).absolutePath();
    if (!companions.dtds.isEmpty()) {
        const QString dtdRoot = childPath(folder, kDtdFolder);
        writeDtds(companions.dtds, dtdRoot, dtdFileName(document), report.failures);
        report.notice << Message(msg::SaveDtdsSaved, shown(dtdRoot + QLatin1Char('/')));
    }

    if (!companions.mifList.isEmpty()) {
        // Inside a phone dump the packs belong to the dump's root, beside its
        // Private folder, when that root holds a Resource folder.
        QString root = folder;
        const QString withSlash = folder.endsWith(u'/') ? folder : folder + QLatin1Char('/');
        const qsizetype at = withSlash.indexOf(QLatin1String("/private/"), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const QString dumpRoot = withSlash.left(at + 1);
            if (QFileInfo(childPath(dumpRoot, kResource)).isDir())
                root = dumpRoot;
        }
        copyMifs(companions, root, report.failures);
        const QString rootSlash = root.endsWith(u'/') ? root : root + QLatin1Char('/');
        report.notice << Message(msg::SaveMifsSaved,
                                 shown(childPath(rootSlash, kResource) + QLatin1Char('/')));
    }

    if (hidden.isChanged()) {
        if (hiddenUidPath.isEmpty()) {
            // The flag stays until the file is written: a user who agrees and
            // then cancels the file dialog is offered the file again next time.
            report.askToSaveHiddenUids = true;
        } else {
            const QFileInfo place(hiddenUidPath);
            if (const Status s =
                    saveHiddenUidFile(hidden, childPath(place.absolutePath(), place.fileName()));
                !s)
                report.failures << s.message();
        }
    }
    writeKeptHiddenList(companions,
                        hiddenUidPath.isEmpty() ? folder : QFileInfo(hiddenUidPath).absolutePath(),
                        report.failures);
    return report;
}

QString proposeHiddenUidPath(const HiddenUidList &hidden, const MenuDocument &document)
{
    if (hidden.path().contains(HiddenUidList::kFileName, Qt::CaseInsensitive) &&
        QFileInfo(hidden.path()).isFile())
        return hidden.path();
    if (!document.path().isEmpty())
        return childPath(QFileInfo(document.path()).absolutePath(), HiddenUidList::kFileName);
    return HiddenUidList::kFileName;
}

Status saveHiddenUidFile(HiddenUidList &hidden, const QString &path)
{
    const Status s = hidden.saveFile(path);
    if (s)
        hidden.setChanged(false);
    return s;
}

SaveReport saveDocument(SaveForm form, MenuDocument &document, HiddenUidList &hidden,
                        const SaveCompanions &companions, const QString &target,
                        const QString &hiddenUidPath)
{
    switch (form) {
    case SaveForm::FolderStructure:
        return saveFolderStructure(document, hidden, companions, target);
    case SaveForm::ZipArchive:
        return saveZipArchive(document, hidden, companions, target);
    case SaveForm::PlainXml:
        return savePlainXml(document, hidden, companions, target, hiddenUidPath);
    }
    return nothingToSave();
}

bool hasUnsavedWork(const MenuDocument &document, const HiddenUidList &hidden)
{
    return document.modified() || hidden.hasUnsavedEdits();
}

Status closeDocument(MenuDocument &document, InstanceTempFolder &temp)
{
    document.clear();
    return temp.empty();
}

} // namespace saving
