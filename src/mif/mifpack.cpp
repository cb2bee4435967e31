/*
 * Keeps an open icon pack as a model in memory beside a work folder that holds a file for each
 * icon record. Opening a file, loading a folder or starting anew first clears the old pack, then
 * makes a fresh work folder. Edits address a slot and keep three things in step: the model, the
 * file on disk and its name in m_files, which is indexed by slot. Saving works on a copy of the
 * model in the order prepareSave, runSave, finishSave, and the pack takes that copy over once the
 * write has succeeded.
 */
#include "mif/mifpack.h"

#include "base/cappedfile.h"
#include "mif/mifmanifest.h"
#include "mif/mifunpacker.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbencoder.h"
#include "mif/svgbformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace mifwork {

namespace {

constexpr qint64 kMaxIconBytes = 32 * 1024 * 1024;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A UTF-8 byte order mark and leading bytes up to 32 (spaces, tabs, line breaks) are skipped
// before the first tag is judged. An XML declaration or a comment can open other documents too, so
// "<svg" must also occur somewhere in the bytes.
bool isSvgText(const QByteArray &bytes)
{
    QByteArrayView b(bytes);
    if (b.startsWith("\xEF\xBB\xBF"))
        b = b.sliced(3);
    while (!b.isEmpty() && quint8(b.front()) <= 32)
        b = b.sliced(1);
    return (b.startsWith("<?xml") || b.startsWith("<svg") || b.startsWith("<!--")) &&
           bytes.contains("<svg");
}

} // namespace

Result<mif::IconDepth> depthOf(const QString &depth, const QString &maskDepth)
{
    Result<mif::IconDepth> colour = mif::parseDepthSwitch(depth);
    if (!colour)
        return colour;
    // With a mask of "0" or blank the colour result goes back exactly as parsed.
    if (maskDepth.trimmed() == QLatin1String("0") || maskDepth.trimmed().isEmpty())
        return colour;
    // The mask goes through the same parser as the second part of a switch: "8" is parsed as
    // "c32,8". The colour of that result is dropped and only its mask is copied over.
    const Result<mif::IconDepth> mask =
        mif::parseDepthSwitch(QStringLiteral("c32,") + maskDepth.trimmed());
    if (!mask)
        return mask;
    colour.value().mask = mask.value().mask;
    return colour;
}

Result<Picture> pictureFromFile(const QString &path, int replacedType)
{
    const cappedfile::CappedRead read = cappedfile::readFile(path, kMaxIconBytes);
    if (!read)
        return Result<Picture>::failure(read.message);
    const QByteArray &bytes = read.bytes;
    Picture p;
    p.payload = bytes;
    // SVGB and SVG text share one record type, so code that must tell them apart later looks at
    // the payload, not at the type.
    if (svgb::isSvgb(bytes) || isSvgText(bytes)) {
        p.type = quint32(mif::IconType::Svg);
        return p;
    }
    if (bytes.startsWith("nvg")) {
        p.type = quint32(mif::IconType::Nvg);
        return p;
    }
    // A BMP passes only when the caller gives the bitmap type as the one being replaced. add() and
    // loadFolder() leave replacedType at -1, so there a BMP is refused with a message of its own.
    if (bytes.startsWith("BM") && replacedType == int(mif::IconType::Bitmap)) {
        p.type = quint32(mif::IconType::Bitmap);
        return p;
    }
    return Result<Picture>::failure(Message(
        bytes.startsWith("BM") ? msg::MifBmpOnlyAsBitmap : msg::MifNotAPicture, native(path)));
}

MifPack::MifPack(const QString &workRoot)
    : m_workRoot(workRoot)
{
}

MifPack::~MifPack()
{
    if (!m_workFolder.isEmpty())
        QDir(m_workFolder).removeRecursively();
}

Status MifPack::makeWorkFolder(const QString &baseName)
{
    const Result<QString> folder = createUniqueWorkFolder(m_workRoot, baseName);
    if (!folder)
        return folder.status();
    m_workFolder = folder.value();
    return Status::success();
}

Status MifPack::clear()
{
    Status result;
    // The pack is forgotten even when its folder cannot be removed. The failure is still returned,
    // and open(), loadFolder() and startNew() stop on it; as m_workFolder is empty by then, the
    // next attempt does not trip over the same folder.
    if (!m_workFolder.isEmpty() && !QDir(m_workFolder).removeRecursively())
        result = Status::failure(Message(msg::MifCannotRemoveWorkFolder, native(m_workFolder)));
    m_workFolder.clear();
    m_mifPath.clear();
    m_openedPath.clear();
    m_model = mif::MifModel();
    m_files.clear();
    m_recovered = false;
    m_recoveryReason = Message();
    return result;
}

// Gives both the file name and, through shown, the bytes to write, because converting to SVG
// changes the two together. If decoding fails, the .svgb extension and the raw payload stay
// paired. The payload itself is never altered, so the model keeps the original bytes.
QString MifPack::fileNameFor(int slot, const QByteArray &payload, QByteArray *shown) const
{
    QString extension = MifUnpacker::entryExtension(payload);
    *shown = payload;
    if (m_convertSvgb && extension == QLatin1String(".svgb")) {
        const Result<QByteArray> svg = svgb::decodeToSvg(payload);
        if (svg) {
            *shown = svg.value();
            extension = QStringLiteral(".svg");
        }
    }
    return MifUnpacker::entryFileName(slot, extension);
}

Status MifPack::exportAll()
{
    // m_files must gain one entry per slot, empty where a slot has no icon record, so that an
    // index into it is a slot number. A failed write ends the loop early and leaves the list
    // shorter than the slot count, which is why tile() checks its size.
    m_files.clear();
    const QDir dir(m_workFolder);
    for (int k = 0; k < m_model.slotCount(); ++k) {
        const mif::Record *r = m_model.iconRecord(k);
        if (!r) {
            m_files << QString();
            continue;
        }
        QByteArray shown;
        const QString name = fileNameFor(k, r->payload, &shown);
        if (const Status s = mif::writeIconFile(dir.filePath(name), shown); !s)
            return s;
        m_files << name;
    }
    return Status::success();
}

Status MifPack::open(const QString &mifPath)
{
    if (const Status s = clear(); !s)
        return s;
    Result<mif::MifModel> model = mif::MifModel::read(mifPath);
    if (!model) {
        // The records the bytes hold, for a look and a save under another name.
        MifUnpacker scan;
        // When the scan finds no entries its own message is returned; for other scan failures the
        // error from reading the model is returned instead.
        if (const Status scanned = scan.scanRecords(mifPath); !scanned)
            return scan.failure() == MifUnpacker::Failure::NoEntries ? scanned : model.status();
        const cappedfile::CappedRead bytes =
            cappedfile::readFile(mifPath, mif::MifModel::kMaxFileBytes);
        if (!bytes)
            return Status::failure(bytes.message);
        mif::MifModel rebuilt;
        for (const MifEntry &e : scan.entries()) {
            if (e.length <= 0)
                continue;
            // Reads a little-endian 32-bit field of the record header, or 0 if its four bytes
            // would run past the end of the file. With a header at offset 100, word(16) takes
            // bytes 116 to 119 and needs at least 120 bytes.
            const auto word = [&](int at) {
                return e.headerOffset + at + 4 <= bytes.bytes.size()
                           ? qFromLittleEndian<quint32>(bytes.bytes.constData() + e.headerOffset +
                                                        at)
                           : 0u;
            };
            // The fields at 16, 20 and 28 are handed on as type, colour depth and mask depth.
            // Skipped empty entries take no slot, so the slots here run without gaps and may
            // differ from those in the file.
            rebuilt.addIcon(word(16), bytes.bytes.mid(e.offset, e.length), word(20), word(28));
        }
        m_model = rebuilt;
        m_recovered = true;
        m_recoveryReason = model.message();
    } else {
        m_model = model.take();
    }
    if (const Status s = makeWorkFolder(baseNameOfMif(mifPath)); !s)
        return s;
    m_mifPath = mifPath;
    m_openedPath = mifPath;
    // Renumbered icons are not the file's ids: nothing is chosen before a save.
    m_saved = !m_recovered;
    return exportAll();
}

MifPack::FolderLoad MifPack::loadFolder(const QString &folder, const mif::IconDepth &depth)
{
    FolderLoad load;
    if (const Status s = clear(); !s) {
        load.status = s;
        return load;
    }
    // cleanPath drops a trailing slash; without it "icons/" would give an empty file name, and
    // both the work folder and the pack are named from it.
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    if (load.status = makeWorkFolder(name); !load.status)
        return load;
    // This is a bare file name with no folder, a suggestion for the first save rather than a file
    // that was read; m_openedPath stays empty.
    m_mifPath = name + QStringLiteral(".mif");
    const QDir source(folder);
    for (const QString &file : listIcons(folder)) {
        const Result<Picture> picture = pictureFromFile(source.filePath(file));
        if (!picture) {
            load.skipped << picture.message();
            continue;
        }
        m_model.addIcon(picture.value().type, picture.value().payload, depth.colour, depth.mask);
    }
    // The pack is no file yet: nothing of it can be chosen before a save.
    m_saved = false;
    load.status = exportAll();
    return load;
}

Status MifPack::startNew()
{
    if (const Status s = clear(); !s)
        return s;
    if (const Status s = makeWorkFolder(QStringLiteral("NewMif")); !s)
        return s;
    // The name comes from the folder actually created, so if "NewMif" was taken and "NewMif2" was
    // made, the pack is called "NewMif2.mif".
    m_mifPath = QFileInfo(m_workFolder).fileName() + QStringLiteral(".mif");
    m_saved = false;
    return Status::success();
}

TileInfo MifPack::tile(int slot) const
{
    TileInfo t;
    t.slot = slot;
    t.iconId = mif::MifModel::iconIdOfSlot(slot);
    // A slot out of range still gets its number and id, but the rest stays at the defaults: kind
    // Icon, no payload, no file.
    if (slot < 0 || slot >= m_model.slotCount())
        return t;
    const mif::Record *r = m_model.iconRecord(slot);
    if (!r) {
        t.kind = TileInfo::Kind::Mbm;
        t.bitmapIndex = m_model.entries()[m_model.slot(slot).iconEntry].bitmapIndex();
        return t;
    }
    t.kind = mif::isPlaceholder(r->payload) ? TileInfo::Kind::Placeholder : TileInfo::Kind::Icon;
    t.type = r->type;
    t.payload = r->payload;
    if (slot < m_files.size() && !m_files[slot].isEmpty())
        t.file = QDir(m_workFolder).filePath(m_files[slot]);
    return t;
}

Result<int> MifPack::add(const QString &source, const mif::IconDepth &depth)
{
    // A pack started here stays open, though empty, if the picture is then refused.
    if (!isOpen()) {
        if (const Status s = startNew(); !s)
            return Result<int>::failure(s);
    }
    const Result<Picture> picture = pictureFromFile(source);
    if (!picture)
        return Result<int>::failure(picture.status());
    const int slot = m_model.slotCount();
    QByteArray shown;
    const QString name = fileNameFor(slot, picture.value().payload, &shown);
    // The file is written before the model changes, so a failed write leaves the model and m_files
    // as they were.
    if (const Status s = mif::writeIconFile(QDir(m_workFolder).filePath(name), shown); !s)
        return Result<int>::failure(s);
    m_model.addIcon(picture.value().type, picture.value().payload, depth.colour, depth.mask);
    // Pads the list in case an earlier export stopped early. With 5 slots but 3 names, the count
    // is 6 after adding, two empty names are appended, and the new name lands at index 5, its own
    // slot.
    while (m_files.size() < m_model.slotCount() - 1)
        m_files << QString();
    m_files << name;
    m_saved = false;
    return m_model.slotCount() - 1;
}

Status MifPack::setSlotPayload(int slot, quint32 type, const QByteArray &payload)
{
    if (slot < 0 || slot >= m_model.slotCount())
        return Status::failure(Message(msg::MifNoIcon, mif::MifModel::iconIdOfSlot(slot)));
    if (!m_model.iconRecord(slot))
        return Status::failure(Message(msg::MifMbmStays, mif::MifModel::iconIdOfSlot(slot)));
    const QDir dir(m_workFolder);
    QByteArray shown;
    const QString name = fileNameFor(slot, payload, &shown);
    // The old name must be taken before m_files is updated, as a payload of another kind gets
    // another extension and the old file would be left behind. If both names are equal, the write
    // below has already overwritten the file and nothing is removed.
    const QString old = m_files.value(slot);
    if (const Status s = mif::writeIconFile(dir.filePath(name), shown); !s)
        return s;
    if (!old.isEmpty() && old != name && QFileInfo::exists(dir.filePath(old)) &&
        !QFile::remove(dir.filePath(old))) {
        // Takes back the file just written, so that the work folder again shows only the old icon,
        // matching the model.
        QFile::remove(dir.filePath(name));
        return Status::failure(Message(msg::MifCannotRemoveUnchanged, native(dir.filePath(old))));
    }
    if (const Status s = m_model.replacePayload(slot, type, payload); !s)
        return s;
    m_files[slot] = name;
    m_saved = false;
    return Status::success();
}

Status MifPack::replace(int slot, const QString &source)
{
    const mif::Record *r = m_model.iconRecord(slot);
    // The record's present type lets a BMP replace a bitmap. A slot without an icon record passes
    // -1, so a BMP is refused here, and other pictures are refused by setSlotPayload().
    const Result<Picture> picture = pictureFromFile(source, r ? int(r->type) : -1);
    if (!picture)
        return picture.status();
    return setSlotPayload(slot, picture.value().type, picture.value().payload);
}

Status MifPack::clearSlot(int slot)
{
    // Passing the placeholder through setSlotPayload() keeps the slot in place and also swaps its
    // file in the work folder.
    return setSlotPayload(slot, quint32(mif::IconType::Svg), mif::placeholderPayload());
}

Status MifPack::closeGap(int slot)
{
    if (slot < 0 || slot >= m_model.slotCount())
        return Status::failure(Message(msg::MifNoIcon, mif::MifModel::iconIdOfSlot(slot)));
    const QDir dir(m_workFolder);
    const QString own = m_files.value(slot);
    // The slot's own file goes first, while the model is untouched, so a file that cannot be
    // removed ends the call with the slot still there.
    if (!own.isEmpty() && QFileInfo::exists(dir.filePath(own)) && !QFile::remove(dir.filePath(own)))
        return Status::failure(Message(msg::MifCannotRemoveKept, native(dir.filePath(own))));
    if (const Status s = m_model.removeSlot(slot); !s)
        return s;
    m_saved = false;
    // The later icons' files follow their new places.
    QStringList stale = m_files.mid(slot + 1);
    // Names before the slot stay valid, as their numbers do not change. The later files are
    // written again from the model's payloads under their new numbers. From here on a file failure
    // is reported but does not bring the slot back; the loops carry on and the first failure is
    // returned.
    m_files = m_files.mid(0, slot);
    Status result;
    for (int k = slot; k < m_model.slotCount(); ++k) {
        const mif::Record *r = m_model.iconRecord(k);
        if (!r) {
            m_files << QString();
            continue;
        }
        QByteArray shown;
        const QString name = fileNameFor(k, r->payload, &shown);
        if (const Status s = mif::writeIconFile(dir.filePath(name), shown); !s && result.ok())
            result = s;
        m_files << name;
        // A name just written must not be deleted as stale. With four .svg icons, closing slot 1
        // makes the files of slots 2 and 3 stale; new files for slots 1 and 2 are written, so only
        // that of slot 3 is left to remove.
        stale.removeAll(name);
    }
    for (const QString &name : stale) {
        if (!name.isEmpty() && QFileInfo::exists(dir.filePath(name)) &&
            !QFile::remove(dir.filePath(name)) && result.ok())
            result = Status::failure(Message(msg::MifCannotRemove, native(dir.filePath(name))));
    }
    return result;
}

bool MifPack::wouldReplace(const QString &target)
{
    // Tests the path with the extension added, the same one prepareSave() will write to.
    return QFileInfo::exists(withMifExtension(target));
}

MifPack::SaveJob MifPack::prepareSave(const QString &target, bool compressSvg) const
{
    SaveJob job;
    job.target = withMifExtension(target);
    job.compressSvg = compressSvg;
    job.model = m_model;
    // Comparing QFileInfo objects rather than strings also catches the opened file when it is
    // given as a relative path.
    if (m_recovered && !m_openedPath.isEmpty() && QFileInfo(job.target) == QFileInfo(m_openedPath))
        job.refused =
            Status::failure(Message(msg::MifNotReadWhole, native(m_openedPath), m_recoveryReason));
    return job;
}

PackReport MifPack::runSave(SaveJob &job, const std::function<bool()> &stopRequested,
                            const std::function<void(int, int)> &progress)
{
    PackReport report;
    // refused holds success when the save may go ahead, so the negated test is true for a refusal.
    if (!job.refused) {
        report.status = job.refused;
        return report;
    }
    mif::MifModel &out = job.model;
    if (job.compressSvg) {
        // Only what the user brought in: records read from the file keep their bytes.
        QList<int> texts;
        // The indexes are collected first so that progress can report a fixed total.
        for (int r = 0; r < out.records().size(); ++r) {
            if (out.records()[r].edited && isSvgText(out.records()[r].payload))
                texts << r;
        }
        int done = 0;
        for (int r : texts) {
            // A record's index need not be its slot, since .mbm references take slots without
            // having an icon record. If slot 0 is such a reference and slot 1 uses record 0, the
            // search by address ends at 1, and messages name the file of slot 1.
            int slot = 0;
            while (slot < out.slotCount() && out.iconRecord(slot) != &out.records()[r])
                ++slot;
            const QString name = MifUnpacker::entryFileName(slot, QStringLiteral(".svg"));
            QList<Message> losses;
            const Result<QByteArray> binary = svgb::encodeSvg(out.records()[r].payload, &losses);
            // What the format cannot hold is named; the icon is packed all the same.
            for (const Message &loss : std::as_const(losses))
                report.losses << Message(msg::MifNamedProblem, name, loss);
            if (binary)
                out.recordAt(r).payload = binary.value();
            else
                report.uncompressed << name;
            ++done;
            if (progress)
                progress(done, int(texts.size()));
            // Asked after each icon, the last one included, and before anything is written. The
            // partly compressed model stays in the job, and finishSave() drops it because the
            // status is a failure.
            if (stopRequested && stopRequested()) {
                report.stopped = true;
                report.status = Status::failure(Message(msg::MifCompressionStopped));
                return report;
            }
        }
    }
    if (report.status = out.write(job.target); !report.status)
        return report;
    report.icons = out.slotCount();
    // The pack is now the file written, at its places.
    if (Result<mif::MifModel> written = mif::MifModel::fromBytes(out.toBytes()); written)
        out = written.take();
    return report;
}

void MifPack::finishSave(SaveJob &job, const PackReport &report)
{
    if (!report.status)
        return;
    // The job's model is moved out, so a job can be finished once. With m_recovered cleared, later
    // saves to this target are no longer refused.
    m_model = std::move(job.model);
    m_mifPath = job.target;
    m_openedPath = job.target;
    m_recovered = false;
    m_saved = true;
}

PackReport MifPack::save(const SaveRequest &request)
{
    SaveJob job = prepareSave(request.target, request.compressSvg);
    const PackReport report = runSave(job, request.stopRequested, request.progress);
    finishSave(job, report);
    return report;
}

} // namespace mifwork
