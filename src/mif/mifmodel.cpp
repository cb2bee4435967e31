/*
 * Reads the bytes of a MIF into table entries and records, edits them, and lays them out again.
 * Entries refer to records by index, not by offset, so edits that drop or move records have to
 * renumber the entries, while file offsets are worked out afresh in toBytes. fromBytes first
 * collects the table's offsets, then reads the records in ascending offset order, then links the
 * entries to them. Bytes around the table and behind records are kept with their neighbours so
 * that toBytes can put them back.
 */
#include "mif/mifmodel.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "mif/svgbencoder.h"

#include <QDir>
#include <QMap>
#include <QtEndian>
#include <limits>

namespace mif {

namespace {

// Does not check bounds: the caller must know that the four bytes from at lie within b. The
// address need not be aligned.
quint32 wordAt(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void putWord(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

template<typename... Args>
Result<MifModel> damaged(msg::Key why, Args &&...args)
{
    return Result<MifModel>::failure(
        Message(msg::MifDamaged, Message(why, std::forward<Args>(args)...)));
}

} // namespace

Result<MifModel> MifModel::read(const QString &path)
{
    const cappedfile::CappedRead file = cappedfile::readFile(path, kMaxFileBytes);
    if (!file)
        return Result<MifModel>::failure(file.message);
    return fromBytes(file.bytes);
}

Result<MifModel> MifModel::fromBytes(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    if (size < kFileHeaderSize)
        return damaged(msg::MifShorterThanHeader);
    if (wordAt(bytes, 0) != kFileUid)
        return damaged(msg::MifNotMifHeader);
    MifModel model;
    model.m_version = wordAt(bytes, 4);
    // Widened to 64 bits, so that tableOffset + 8 * count cannot wrap for large header values
    // before it is compared with the file size.
    const qint64 tableOffset = wordAt(bytes, 8);
    const qint64 count = wordAt(bytes, 12);
    if (model.m_version < 1 || model.m_version > 2)
        return model.m_version == 3 ? damaged(msg::MifVersion3)
                                    : damaged(msg::MifUnknownVersion, model.m_version);
    const qint64 tableEnd = tableOffset + 8 * count;
    if (tableOffset < kFileHeaderSize || tableEnd > size)
        return damaged(msg::MifTableOutside);
    model.m_beforeTable = bytes.mid(kFileHeaderSize, tableOffset - kFileHeaderSize);

    // Entries that point at one offset share its record.
    QMap<qint64, qint32> lengthAt;
    // Keeps table order with repeats, while lengthAt holds one sorted key per record. count is
    // known to fit the file by now, which bounds the reserve.
    QList<qint64> offsetOfEntry;
    offsetOfEntry.reserve(count);
    for (qint64 k = 0; k < count; ++k) {
        const qint32 offset = qint32(wordAt(bytes, tableOffset + 8 * k));
        const qint32 length = qint32(wordAt(bytes, tableOffset + 8 * k + 4));
        // Read as signed: 0, -1 and -2 name bitmaps 0, 1 and 2 and must carry length 0.
        if (offset <= 0) {
            if (length != 0)
                return damaged(msg::MifMbmEntryWithLength, k, -qint64(offset), length);
            offsetOfEntry.append(offset);
            continue;
        }
        if (offset < tableEnd || length <= 0)
            return damaged(msg::MifEntryBadOffset, k, offset);
        // A record keeps one tableLength, so entries sharing an offset must agree on the length,
        // or the table could not be written back.
        const auto known = lengthAt.constFind(offset);
        if (known != lengthAt.constEnd() && *known != length)
            return damaged(msg::MifLengthsDisagree, offset);
        lengthAt.insert(offset, length);
        offsetOfEntry.append(offset);
    }

    // QMap gives its keys in ascending order, so records come out in file order and offsets[i + 1]
    // is where the next one starts.
    const QList<qint64> offsets = lengthAt.keys();
    model.m_afterTable =
        bytes.mid(tableEnd, (offsets.isEmpty() ? size : offsets.first()) - tableEnd);
    QMap<qint64, int> recordAt;
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const qint64 at = offsets[i];
        if (at + kRecordHeaderSize > size)
            return damaged(msg::MifRecordPastEnd, at);
        if (wordAt(bytes, at) != kRecordUid)
            return damaged(msg::MifNoRecordAt, at);
        if (wordAt(bytes, at + 8) != quint32(kRecordHeaderSize))
            return damaged(msg::MifRecordHeaderSize, at, wordAt(bytes, at + 8));
        const qint64 payloadLength = wordAt(bytes, at + 12);
        // A record at 100 with a payload of 50 ends at 100 + 32 + 50 = 182; if the next starts at
        // 200, the 18 bytes between go into after.
        const qint64 end = at + kRecordHeaderSize + payloadLength;
        const qint64 next = i + 1 < offsets.size() ? offsets[i + 1] : size;
        if (end > size)
            return damaged(msg::MifRecordPastEnd, at);
        if (end > next)
            return damaged(msg::MifRecordsOverlap, at, next);
        Record r;
        r.recordVersion = wordAt(bytes, at + 4);
        r.type = wordAt(bytes, at + 16);
        r.depth = wordAt(bytes, at + 20);
        r.animated = wordAt(bytes, at + 24);
        r.maskDepth = wordAt(bytes, at + 28);
        r.payload = bytes.mid(at + kRecordHeaderSize, payloadLength);
        r.after = bytes.mid(end, next - end);
        const qint32 length = lengthAt.value(at);
        // Kept just when it disagrees with the record's own header, so that toBytes repeats the
        // table's number.
        if (length != kRecordHeaderSize + payloadLength)
            r.tableLength = length;
        r.offset = at;
        recordAt.insert(at, int(model.m_records.size()));
        model.m_records.append(r);
    }
    model.m_entries.reserve(count);
    for (qint64 offset : offsetOfEntry) {
        Entry e;
        if (offset <= 0)
            e.mbmOffset = qint32(offset);
        else
            e.record = recordAt.value(offset);
        model.m_entries.append(e);
    }
    return model;
}

QByteArray MifModel::toBytes() const
{
    const qint64 tableOffset = kFileHeaderSize + m_beforeTable.size();
    // Offsets are computed before anything is written, because the table precedes the records. The
    // sums must follow the order and sizes of the appends below. With two entries and no extra
    // bytes the table starts at 16 and the first record at 32; a 50-byte payload puts the next
    // record at 114.
    qint64 at = tableOffset + 8 * qint64(m_entries.size()) + m_afterTable.size();
    QList<qint64> offsets;
    offsets.reserve(m_records.size());
    for (const Record &r : m_records) {
        offsets.append(at);
        at += kRecordHeaderSize + r.payload.size() + r.after.size();
    }
    QByteArray out;
    out.reserve(at);
    putWord(out, kFileUid);
    putWord(out, m_version);
    putWord(out, quint32(tableOffset));
    putWord(out, quint32(m_entries.size()));
    out.append(m_beforeTable);
    for (const Entry &e : m_entries) {
        if (e.isMbm()) {
            putWord(out, quint32(e.mbmOffset));
            putWord(out, 0);
        } else {
            putWord(out, quint32(offsets[e.record]));
            putWord(out, quint32(m_records[e.record].lengthInTable()));
        }
    }
    out.append(m_afterTable);
    for (const Record &r : m_records) {
        putWord(out, kRecordUid);
        putWord(out, r.recordVersion);
        putWord(out, kRecordHeaderSize);
        putWord(out, quint32(r.payload.size()));
        putWord(out, r.type);
        putWord(out, r.depth);
        putWord(out, r.animated);
        putWord(out, r.maskDepth);
        out.append(r.payload);
        out.append(r.after);
    }
    return out;
}

Status MifModel::write(const QString &path) const
{
    if (m_entries.isEmpty())
        return Status::failure(noIconsMessage());
    // The same sum as in toBytes, taken first so that an oversized model is refused before its
    // bytes are built and its offsets narrowed to 32 bits.
    qint64 total =
        kFileHeaderSize + m_beforeTable.size() + 8 * qint64(m_entries.size()) + m_afterTable.size();
    for (const Record &r : m_records)
        total += kRecordHeaderSize + r.payload.size() + r.after.size();
    // Offsets and lengths are signed 32-bit numbers on the phone.
    if (total > std::numeric_limits<qint32>::max())
        return Status::failure(Message(msg::MifTooLarge));
    return textcodec::writeFileAtomically(path, toBytes());
}

int MifModel::slotCount() const
{
    const qsizetype n = m_entries.size();
    // Rounds up: five entries make three slots, the last without a mask.
    return int(m_version == 1 ? n : (n + 1) / 2);
}

Slot MifModel::slot(int k) const
{
    Slot s;
    s.iconId = iconIdOfSlot(k);
    // Out of range leaves both entries at -1, which callers test through iconEntry; the id is
    // still filled in.
    if (k < 0 || k >= slotCount())
        return s;
    if (m_version == 1) {
        s.iconEntry = k;
        return s;
    }
    s.iconEntry = 2 * k;
    s.maskEntry = 2 * k + 1 < m_entries.size() ? 2 * k + 1 : -1;
    return s;
}

// Also nullptr for a slot that does not exist. The pointer is into m_records, so an edit that
// adds, drops or reorders records can invalidate it.
const Record *MifModel::iconRecord(int k) const
{
    const Slot s = slot(k);
    if (s.iconEntry < 0 || m_entries[s.iconEntry].isMbm())
        return nullptr;
    return &m_records[m_entries[s.iconEntry].record];
}

Status MifModel::replacePayload(int k, quint32 type, const QByteArray &payload)
{
    const Slot s = slot(k);
    if (s.iconEntry < 0)
        return Status::failure(Message(msg::MifNoIcon, iconIdOfSlot(k)));
    if (m_entries[s.iconEntry].isMbm())
        return Status::failure(Message(msg::MifMbmStays, s.iconId));
    const int r = m_entries[s.iconEntry].record;
    // A record that other slots show too keeps showing there: this slot
    // gets a copy of its own.
    bool sharedElsewhere = false;
    for (int e = 0; e < m_entries.size(); ++e)
        sharedElsewhere =
            sharedElsewhere || (e != s.iconEntry && e != s.maskEntry && m_entries[e].record == r);
    int target = r;
    if (sharedElsewhere) {
        // The bytes after the original stay with it, so the copy starts without them; otherwise
        // they would be written twice.
        Record copy = m_records[r];
        copy.after.clear();
        copy.offset = -1;
        target = appendRecord(copy);
        m_entries[s.iconEntry].record = target;
        if (s.maskEntry >= 0 && m_entries[s.maskEntry].record == r)
            m_entries[s.maskEntry].record = target;
    }
    // Taken after appendRecord, which may move the list's storage.
    Record &record = m_records[target];
    record.type = type;
    record.payload = payload;
    // The old table length belonged to the old payload; -1 makes lengthInTable compute it anew.
    record.tableLength = -1;
    record.edited = true;
    return Status::success();
}

Status MifModel::removeSlot(int k)
{
    const Slot s = slot(k);
    if (s.iconEntry < 0)
        return Status::failure(Message(msg::MifNoIcon, iconIdOfSlot(k)));
    const int last = s.maskEntry >= 0 ? s.maskEntry : s.iconEntry;
    m_entries.remove(s.iconEntry, last - s.iconEntry + 1);
    // Does two jobs: -1 marks a record that no remaining entry names and 0 one still in use; the
    // loop over the records then replaces 0 with the new index.
    QList<int> newIndex(m_records.size(), -1);
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.isMbm())
            newIndex[e.record] = 0;
    }
    QList<Record> kept;
    for (int r = 0; r < m_records.size(); ++r) {
        // With records A, B, C and B dropped, B's after bytes join A's, while its header and
        // payload go.
        if (newIndex[r] < 0) {
            // Bytes of the file that no entry named stay where they were.
            if (kept.isEmpty())
                m_afterTable += m_records[r].after;
            else
                kept.last().after += m_records[r].after;
            continue;
        }
        newIndex[r] = int(kept.size());
        kept.append(m_records[r]);
    }
    m_records = kept;
    for (Entry &e : m_entries) {
        if (!e.isMbm())
            e.record = newIndex[e.record];
    }
    return Status::success();
}

bool MifModel::reorderRecords(const QList<int> &order)
{
    if (order.size() != m_records.size())
        return false;
    QList<int> newIndex(m_records.size(), -1);
    for (int i = 0; i < order.size(); ++i) {
        // Equal length, valid range and no repeats together make order a permutation. The checks
        // finish before m_records changes, so false leaves the model as it was. Order 2, 0, 1
        // gives newIndex 1, 2, 0.
        if (order[i] < 0 || order[i] >= m_records.size() || newIndex[order[i]] >= 0)
            return false;
        newIndex[order[i]] = i;
    }
    QList<Record> reordered;
    reordered.reserve(m_records.size());
    for (int r : order)
        reordered.append(m_records[r]);
    m_records = reordered;
    for (Entry &e : m_entries) {
        if (!e.isMbm())
            e.record = newIndex[e.record];
    }
    return true;
}

int MifModel::appendRecord(const Record &record)
{
    m_records.append(record);
    return int(m_records.size() - 1);
}

int MifModel::addIcon(quint32 type, const QByteArray &payload, quint32 depth, quint32 maskDepth)
{
    Record r;
    r.type = type;
    r.payload = payload;
    r.depth = depth;
    r.maskDepth = maskDepth;
    r.edited = true;
    const int index = appendRecord(r);
    // A table cut after an icon entry gets that icon's mask first, so that
    // the new icon's id stays even.
    if (m_version != 1 && m_entries.size() % 2 == 1)
        m_entries.append(m_entries.last());
    Entry e;
    e.record = index;
    // Icon and mask share the one record, except in version 1, where a slot has a single entry.
    m_entries.append(e);
    if (m_version != 1)
        m_entries.append(e);
    return slotCount() - 1;
}

QByteArray placeholderPayload()
{
    // Encoded once, on first use. A failed encoding leaves it empty.
    static const QByteArray bytes = [] {
        const Result<QByteArray> encoded = svgb::encodeSvg(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
            "width=\"88\" height=\"88\" viewBox=\"0 0 88 88\"/>");
        return encoded ? encoded.value() : QByteArray();
    }();
    return bytes;
}

bool isPlaceholder(const QByteArray &payload)
{
    // Without the first test an empty payload would count as a placeholder if the encoding had
    // failed.
    return !payload.isEmpty() && payload == placeholderPayload();
}

} // namespace mif
