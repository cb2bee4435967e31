/*
 * Turns a MifModel into a JSON description with payload files beside it, and builds a model back
 * from such a description. Going out, describe and manifestFiles both take their file names from
 * payloadNames, so the JSON and the files agree on them. Coming in, modelFromDescription walks the
 * slots in order and lets a Builder collect the records, fetching bytes through a callback, so the
 * same code serves a folder on disk and a map in memory. unpackToFolder uses the map to try the
 * way back before it writes, and writes mif.json last.
 */
#include "mif/mifmanifest.h"

#include "base/cappedfile.h"
#include "base/safename.h"
#include "base/textcodec.h"
#include "mif/mifunpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace mif {

namespace {

// One spelling in the JSON and the header value it stands for. nameOf and valueOf search the same
// tables, so a pair added there is both written and read.
struct Name
{
    const char *name;
    quint32 value;
};

// The packer's depth switches by display mode; "0" is no depth (no mask).
constexpr Name kDepths[] = {{"0", DisplayNone}, {"1", Gray2},      {"2", Gray4},
                            {"4", Gray16},      {"8", Gray256},    {"c4", Color16},
                            {"c8", Color256},   {"c12", Color4K},  {"c16", Color64K},
                            {"c24", Color16M},  {"c32", Color16MU}};
constexpr Name kTypes[] = {{"bitmap", quint32(IconType::Bitmap)},
                           {"svg", quint32(IconType::Svg)},
                           {"nvg", quint32(IconType::Nvg)},
                           {"nga", quint32(IconType::Nga)}};

// Gives the first matching name as a string. A value outside the table comes back as a plain
// number, which valueOf accepts, so an unusual header survives the trip.
template<size_t N>
QJsonValue nameOf(const Name (&names)[N], quint32 value)
{
    for (const Name &n : names) {
        if (n.value == value)
            return QString::fromLatin1(n.name);
    }
    return qint64(value);
}

template<size_t N>
std::optional<quint32> valueOf(const Name (&names)[N], const QJsonValue &v)
{
    // A JSON number is taken as the raw header value and a string as a name: the string "8" means
    // Gray256, the number 8 means 8. The range is tested before the cast, as converting a double
    // that does not fit qint64 is undefined.
    if (v.isDouble() && v.toDouble() >= 0 && v.toDouble() <= 0xFFFFFFFFu &&
        v.toDouble() == double(qint64(v.toDouble())))
        return quint32(qint64(v.toDouble()));
    for (const Name &n : names) {
        if (v.toString().compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    }
    return std::nullopt;
}

const QString kKind = QStringLiteral("kind");
const QString kRecordKind = QStringLiteral("record");
const QString kMbmKind = QStringLiteral("mbm");
const QString kBeforeTableFile = QStringLiteral("before-table.bin");
const QString kAfterTableFile = QStringLiteral("after-table.bin");

// The file names of the records' payloads: after the first slot that shows
// each (with "-mask" when only a slot's mask entry does).
QList<QString> payloadNames(const MifModel &model)
{
    QList<QString> names(model.records().size());
    for (int k = 0; k < model.slotCount(); ++k) {
        const Slot s = model.slot(k);
        // The icon goes first, so that a record shown as both icon and mask gets the name without
        // "-mask". A slot without a mask has -1 here and is skipped.
        for (int e : {s.iconEntry, s.maskEntry}) {
            if (e < 0 || model.entries()[e].isMbm())
                continue;
            const int r = model.entries()[e].record;
            // A record shared by slots 2 and 5 keeps the name slot 2 gave it, so its payload is
            // one file.
            if (!names[r].isEmpty())
                continue;
            const QString ext = MifUnpacker::entryExtension(model.records()[r].payload);
            names[r] = MifUnpacker::entryFileName(
                k, e == s.maskEntry ? QStringLiteral("-mask") + ext : ext);
        }
    }
    return names;
}

QJsonObject entryObject(const MifModel &model, int e, bool withFiles, const QList<QString> &names)
{
    const Entry &entry = model.entries()[e];
    if (entry.isMbm())
        return {{kKind, kMbmKind}, {QStringLiteral("bitmap"), entry.bitmapIndex()}};
    const Record &r = model.records()[entry.record];
    QJsonObject o{{kKind, kRecordKind},
                  {QStringLiteral("type"), typeName(r.type)},
                  {QStringLiteral("depth"), depthName(r.depth)},
                  {QStringLiteral("maskDepth"), depthName(r.maskDepth)}};
    // 0 and 1 become false and true. Another value, say 2, is kept as a number so that
    // Builder::entry restores it exactly.
    o.insert(QStringLiteral("animated"),
             r.animated <= 1 ? QJsonValue(r.animated == 1) : QJsonValue(qint64(r.animated)));
    if (withFiles) {
        o.insert(QStringLiteral("payload"), names[entry.record]);
        // manifestFiles builds the same ".after" name; the two must change together.
        if (!r.after.isEmpty())
            o.insert(QStringLiteral("after"), names[entry.record] + QStringLiteral(".after"));
    } else {
        o.insert(QStringLiteral("extension"), MifUnpacker::entryExtension(r.payload));
        o.insert(QStringLiteral("offset"), r.offset);
        o.insert(QStringLiteral("size"), r.payload.size());
        if (!r.after.isEmpty())
            o.insert(QStringLiteral("afterSize"), r.after.size());
    }
    // These two keys appear only when the record departs from what Builder::entry fills in for a
    // missing key: kRecordVersion and -1.
    if (r.recordVersion != kRecordVersion)
        o.insert(QStringLiteral("recordVersion"), qint64(r.recordVersion));
    if (r.tableLength >= 0)
        o.insert(QStringLiteral("tableLength"), r.tableLength);
    return o;
}

// Whether a slot's mask entry is what a packer writes for its icon entry:
// the same record, or the next bitmap of the .mbm.
bool usualMask(const MifModel &model, const Slot &s)
{
    // Both indexes must be valid, so describe tests maskEntry first. With icon bitmap 4 the usual
    // mask is bitmap 5.
    const Entry &icon = model.entries()[s.iconEntry];
    const Entry &mask = model.entries()[s.maskEntry];
    if (icon.isMbm())
        return mask.isMbm() && mask.bitmapIndex() == icon.bitmapIndex() + 1;
    return mask.record == icon.record;
}

// File names in the JSON are joined to the folder's path, so payload, after and table names have
// to pass here before the file callback is asked for them.
bool isPlainFileName(const QString &name)
{
    return safename::isSafeFileName(name);
}

struct Builder
{
    MifModel model;
    // Holds indexes into model.records(). They stay right while records are only appended;
    // reorderRecords makes them stale, so it runs after the last lookup.
    QHash<QString, int> recordOfPayload;
    const std::function<Result<QByteArray>(const QString &)> &file;

    // Turns a slot or mask object into an Entry and leaves appending it to the caller. A new
    // payload name adds a record as the last step, after everything that can fail, so a failed
    // call leaves the model unchanged.
    Result<Entry> entry(const QJsonObject &o, const Message &where)
    {
        const auto bad = [&](const Message &why) {
            return Result<Entry>::failure(Message(msg::MifManifestProblem, where, why));
        };
        Entry e;
        const QString kind = o.value(kKind).toString();
        if (kind == kMbmKind) {
            const double bitmap = o.value(QStringLiteral("bitmap")).toDouble(-1);
            // A missing or non-numeric bitmap reads as -1 and is refused along with negatives and
            // fractions. The upper limit keeps the negated value within qint32.
            if (bitmap < 0 || bitmap > 0x7FFFFFFF || bitmap != double(qint64(bitmap)))
                return bad(Message(msg::MifManifestNoBitmapIndex));
            // The table stores bitmap 3 as -3, and record stays -1, which is what isMbm tests.
            e.mbmOffset = -qint32(bitmap);
            return e;
        }
        if (kind != kRecordKind)
            return bad(Message(msg::MifManifestBadKind));
        const QString payload = o.value(QStringLiteral("payload")).toString();
        if (!isPlainFileName(payload))
            return bad(Message(msg::MifManifestPayloadName));
        Record r;
        const auto type = valueOf(kTypes, o.value(QStringLiteral("type")));
        const auto depth = valueOf(kDepths, o.value(QStringLiteral("depth")));
        const auto mask = valueOf(kDepths, o.value(QStringLiteral("maskDepth")));
        if (!type || !depth || !mask)
            return bad(Message(msg::MifManifestBadTypes));
        r.type = *type;
        r.depth = *depth;
        r.maskDepth = *mask;
        const QJsonValue animated = o.value(QStringLiteral("animated"));
        r.animated =
            animated.isBool() ? (animated.toBool() ? 1 : 0) : quint32(animated.toInteger(0));
        r.recordVersion =
            quint32(o.value(QStringLiteral("recordVersion")).toInteger(kRecordVersion));
        r.tableLength = qint32(o.value(QStringLiteral("tableLength")).toInteger(-1));
        const QString after = o.value(QStringLiteral("after")).toString();
        if (!after.isEmpty() && !isPlainFileName(after))
            return bad(Message(msg::MifManifestAfterName));
        // A payload name seen before means the entry shares that record. A record has one header,
        // so the fields given here must equal those of the first mention; the file is not read
        // again.
        const auto known = recordOfPayload.constFind(payload);
        if (known != recordOfPayload.constEnd()) {
            const Record &k = model.records()[*known];
            if (k.type != r.type || k.depth != r.depth || k.maskDepth != r.maskDepth ||
                k.animated != r.animated || k.recordVersion != r.recordVersion ||
                k.tableLength != r.tableLength)
                return bad(Message(msg::MifManifestHeaderClash, payload));
            e.record = *known;
            return e;
        }
        Result<QByteArray> bytes = file(payload);
        if (!bytes)
            return bad(bytes.message());
        r.payload = bytes.take();
        if (!after.isEmpty()) {
            Result<QByteArray> tail = file(after);
            if (!tail)
                return bad(tail.message());
            r.after = tail.take();
        }
        e.record = model.appendRecord(r);
        recordOfPayload.insert(payload, e.record);
        return e;
    }
};

} // namespace

QJsonValue depthName(quint32 mode)
{
    return nameOf(kDepths, mode);
}

QJsonValue typeName(quint32 type)
{
    return nameOf(kTypes, type);
}

QJsonObject describe(const MifModel &model, bool withFiles)
{
    const QList<QString> names = payloadNames(model);
    QJsonArray slotList;
    for (int k = 0; k < model.slotCount(); ++k) {
        const Slot s = model.slot(k);
        QJsonObject o = entryObject(model, s.iconEntry, withFiles, names);
        o.insert(QStringLiteral("id"), s.iconId);
        // The mask key has three states that modelFromDescription tells apart: absent for the
        // usual mask, null for no mask entry, an object for anything else. Null arises just for
        // the last slot of a table with an odd number of entries.
        if (model.version() != 1) {
            if (s.maskEntry < 0)
                o.insert(QStringLiteral("mask"), QJsonValue::Null);
            else if (!usualMask(model, s))
                o.insert(QStringLiteral("mask"), entryObject(model, s.maskEntry, withFiles, names));
        }
        slotList.append(o);
    }
    QJsonObject top{{QStringLiteral("version"), qint64(model.version())},
                    {QStringLiteral("slots"), slotList}};
    // Records that stand in the file in another order than the slots first
    // name them: the file's order, by payload file.
    QList<int> mentioned;
    // Collects records in the order the entries first name them, which is the order Builder::entry
    // appends them when reading back. Entries naming records 1, 1, 0, 0 give 1, 0, so without
    // recordOrder the rebuilt records would be swapped.
    for (const Entry &e : model.entries()) {
        if (!e.isMbm() && !mentioned.contains(e.record))
            mentioned << e.record;
    }
    bool inOrder = true;
    for (int i = 0; i < mentioned.size(); ++i)
        inOrder = inOrder && mentioned[i] == i;
    // names runs by record index, so it already is the file's order. Without files the description
    // has no payload names to order by.
    if (withFiles && !inOrder) {
        QJsonArray order;
        for (const QString &name : names)
            order.append(name);
        top.insert(QStringLiteral("recordOrder"), order);
    }
    if (!model.beforeTable().isEmpty())
        top.insert(QStringLiteral("beforeTable"), withFiles
                                                      ? QJsonValue(kBeforeTableFile)
                                                      : QJsonValue(model.beforeTable().size()));
    if (!model.afterTable().isEmpty())
        top.insert(QStringLiteral("afterTable"),
                   withFiles ? QJsonValue(kAfterTableFile) : QJsonValue(model.afterTable().size()));
    return top;
}

// Rebuilds the model in the order describe wrote it and stops at the first problem. Entries are
// appended icon, mask, icon, mask, since a slot's id follows from its place in that list.
Result<MifModel>
modelFromDescription(const QJsonObject &d,
                     const std::function<Result<QByteArray>(const QString &)> &file)
{
    const auto bad = [](const Message &why) {
        return Result<MifModel>::failure(Message(msg::MifManifestProblem, kManifestName, why));
    };
    const qint64 version = d.value(QStringLiteral("version")).toInteger(0);
    if (version != 1 && version != 2)
        return bad(Message(msg::MifManifestVersion));
    if (!d.value(QStringLiteral("slots")).isArray())
        return bad(Message(msg::MifManifestNoSlots));
    Builder b{MifModel(), {}, file};
    b.model.setVersion(quint32(version));
    for (const char *key : {"beforeTable", "afterTable"}) {
        const QString name = d.value(QLatin1String(key)).toString();
        if (name.isEmpty())
            continue;
        if (!isPlainFileName(name))
            return bad(Message(msg::MifManifestFileName, key));
        Result<QByteArray> bytes = file(name);
        if (!bytes)
            return bad(bytes.message());
        if (qstrcmp(key, "beforeTable") == 0)
            b.model.setBeforeTable(bytes.take());
        else
            b.model.setAfterTable(bytes.take());
    }
    const QJsonArray slotList = d.value(QStringLiteral("slots")).toArray();
    for (qsizetype k = 0; k < slotList.size(); ++k) {
        const QJsonObject o = slotList[k].toObject();
        const Message where(msg::MifSlotPlace, k);
        const int id = MifModel::iconIdOfSlot(int(k));
        // The id is optional, but one that is given must match the position: slot 3 is 16384 + 6 =
        // 16390. This catches slots moved or deleted by hand, which would shift the ids of later
        // icons.
        if (o.contains(QStringLiteral("id")) && o.value(QStringLiteral("id")).toInteger() != id)
            return bad(Message(msg::MifManifestIdOrder, where,
                               o.value(QStringLiteral("id")).toInteger(), id));
        const Result<Entry> icon = b.entry(o, where);
        if (!icon)
            return Result<MifModel>::failure(icon.status());
        b.model.appendEntry(icon.value());
        if (version == 1)
            continue;
        const QJsonValue mask = o.value(QStringLiteral("mask"));
        // A missing key is undefined, not null, so it passes on to the usual mask below.
        if (mask.isNull())
            continue;
        if (mask.isObject()) {
            const Result<Entry> m = b.entry(mask.toObject(), Message(msg::MifSlotMaskPlace, k));
            if (!m)
                return Result<MifModel>::failure(m.status());
            b.model.appendEntry(m.value());
            continue;
        }
        // The mask that usualMask recognises: the same record, or for a bitmap the next one, so -4
        // becomes -5.
        Entry usual = icon.value();
        if (usual.isMbm())
            usual.mbmOffset -= 1;
        b.model.appendEntry(usual);
    }
    if (d.contains(QStringLiteral("recordOrder"))) {
        QList<int> order;
        // An unknown name becomes -1, which reorderRecords refuses, as it does a repeated or
        // left-out record.
        for (const QJsonValue &v : d.value(QStringLiteral("recordOrder")).toArray())
            order << b.recordOfPayload.value(v.toString(), -1);
        if (!b.model.reorderRecords(order))
            return bad(Message(msg::MifManifestRecordOrder));
    }
    return b.model;
}

Result<MifModel> modelFromFolder(const QString &folder)
{
    const QDir dir(folder);
    const cappedfile::CappedRead manifest =
        cappedfile::readFile(dir.filePath(kManifestName), 16 * 1024 * 1024);
    if (!manifest)
        return Result<MifModel>::failure(manifest.message);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(manifest.bytes, &error);
    // After a parse error the document is empty, so this test covers broken JSON as well as a
    // top-level array.
    if (!doc.isObject())
        return Result<MifModel>::failure(
            Message(msg::MifManifestNotJson, kManifestName, error.errorString()));
    return modelFromDescription(doc.object(), [&dir](const QString &name) {
        return cappedfile::readFileResult(dir.filePath(name), MifModel::kMaxFileBytes);
    });
}

Status writeIconFile(const QString &path, const QByteArray &bytes)
{
    // An icon already there is replaced atomically: a failed write keeps it,
    // and a new one is never left half written. Icon files are generated
    // output, hundreds at a time: not synced one by one.
    if (Status written =
            textcodec::writeBytesAtomically(path, bytes, textcodec::Durability::Unsynced);
        !written)
        return Status::failure(
            Message(msg::MifCannotWrite, QDir::toNativeSeparators(path), written.message()));
    return Status::success();
}

// A payload shared by several entries is stored once, as the loop runs over records and not over
// slots.
QHash<QString, QByteArray> manifestFiles(const MifModel &model)
{
    QHash<QString, QByteArray> files;
    const QList<QString> names = payloadNames(model);
    for (int r = 0; r < model.records().size(); ++r) {
        files.insert(names[r], model.records()[r].payload);
        if (!model.records()[r].after.isEmpty())
            files.insert(names[r] + QStringLiteral(".after"), model.records()[r].after);
    }
    if (!model.beforeTable().isEmpty())
        files.insert(kBeforeTableFile, model.beforeTable());
    if (!model.afterTable().isEmpty())
        files.insert(kAfterTableFile, model.afterTable());
    return files;
}

Result<UnpackedFolder> unpackToFolder(const MifModel &model, const QString &folder)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return Result<UnpackedFolder>::failure(
            Message(msg::MifCannotCreateFolder, QDir::toNativeSeparators(folder)));
    const QJsonObject description = describe(model, true);
    const QHash<QString, QByteArray> files = manifestFiles(model);

    UnpackedFolder report;
    // The description is proven against the model before anything is relied on.
    const Result<MifModel> again = modelFromDescription(description, [&files](const QString &n) {
        return files.contains(n)
                   ? Result<QByteArray>(files.value(n))
                   : Result<QByteArray>::failure(Message(msg::MifManifestFileMissing, n));
    });
    // A mismatch is reported, not treated as a failure: the folder is still written. The
    // comparison is between the two models' bytes, not with the file the model was read from.
    if (!again)
        report.inexact = again.message();
    else if (again.value().toBytes() != model.toBytes())
        report.inexact = Message(msg::MifRecordsOutOfOrder);

    // The first failed write ends the run: files written before it stay, and the step that writes
    // mif.json is not reached.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (const Status s = writeIconFile(dir.filePath(it.key()), it.value()); !s)
            return Result<UnpackedFolder>::failure(s);
        ++report.files;
    }
    if (const Status s = textcodec::writeFileAtomically(
            dir.filePath(kManifestName),
            QJsonDocument(description).toJson(QJsonDocument::Indented));
        !s)
        return Result<UnpackedFolder>::failure(s);
    return report;
}

} // namespace mif
