// A MIF icon pack as the file holds it: the offset table entry by entry (each
// pointing at a record or naming a bitmap of the companion .mbm), and the
// records in file order with their headers, payloads and the bytes between
// them. Ids come from the table, so writing back what was not changed gives
// the same bytes, and an edit moves no other icon's id.
#pragma once

#include "base/result.h"
#include "mif/mifformat.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mif {

// One record: a 32-byte header and the icon file after it.
struct Record
{
    quint32 recordVersion = kRecordVersion;
    quint32 type = quint32(IconType::Svg);
    quint32 depth = Color16MU;
    quint32 maskDepth = DisplayNone;
    quint32 animated = 0;
    QByteArray payload;
    // Bytes between this record's end and the next record (or the end of
    // the file) that no table entry names: kept as they were.
    QByteArray after;
    // The length the table gave, when it was not 32 + the payload's size;
    // -1 once the record is edited or when it agreed.
    qint32 tableLength = -1;
    // Where the record stood in the file read; -1 for a record made since.
    qint64 offset = -1;
    // Changed or added since the file was read (the save may compress it).
    bool edited = false;

    qint32 lengthInTable() const
    {
        return tableLength >= 0 ? tableLength : qint32(kRecordHeaderSize + payload.size());
    }
};

// One offset-table entry.
struct Entry
{
    int record = -1;      // index into records(); -1 names a bitmap of the .mbm
    qint32 mbmOffset = 0; // the table's offset of an .mbm reference (0, -1, -2 ...)
    bool isMbm() const { return record < 0; }
    int bitmapIndex() const { return -mbmOffset; }
};

// One icon as the menu names it: its id and the entries of icon and mask.
struct Slot
{
    int iconId = 0;
    int iconEntry = -1;
    int maskEntry = -1; // -1 in a version 1 file or a table cut after an icon
};

class MifModel
{
public:
    // A file past this is not an icon pack (real ones stay far below).
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    // Reads the whole file; fails with the reason when any table entry or
    // record cannot be read as the phone would read it.
    static Result<MifModel> read(const QString &path);
    static Result<MifModel> fromBytes(const QByteArray &bytes);

    QByteArray toBytes() const;
    // Atomic: a failure leaves an existing target whole. A model without a
    // single table entry is refused ("no icons to pack").
    Status write(const QString &path) const;

    quint32 version() const { return m_version; }
    const QList<Record> &records() const { return m_records; }
    const QList<Entry> &entries() const { return m_entries; }
    const QByteArray &beforeTable() const { return m_beforeTable; }
    const QByteArray &afterTable() const { return m_afterTable; }

    // Slot k holds entries 2k and 2k+1 (k in a version 1 file); its icon id
    // is 16384 + 2k, the mask's 16385 + 2k.
    int slotCount() const;
    Slot slot(int k) const;
    static int iconIdOfSlot(int k) { return kFirstIconId + 2 * k; }
    // The record of a slot's icon entry, or nullptr for an .mbm reference.
    const Record *iconRecord(int k) const;

    // ---- edits: each changes only what it names.
    // The slot's icon (and its mask, when that shows the same record) gets
    // the new payload and type; header depths stay. Refused for an .mbm
    // reference.
    Status replacePayload(int k, quint32 type, const QByteArray &payload);
    // Removes the slot's entries and every record left unnamed: later slots
    // move down by one (their ids by two).
    Status removeSlot(int k);
    // Appends a record and its icon and mask entries; returns the new slot.
    int addIcon(quint32 type, const QByteArray &payload, quint32 depth, quint32 maskDepth);

    // Building blocks for readers of other forms (the unpack manifest).
    void setVersion(quint32 version) { m_version = version; }
    void setBeforeTable(const QByteArray &bytes) { m_beforeTable = bytes; }
    void setAfterTable(const QByteArray &bytes) { m_afterTable = bytes; }
    int appendRecord(const Record &record);
    void appendEntry(const Entry &entry) { m_entries.append(entry); }
    Record &recordAt(int r) { return m_records[r]; }
    // Puts the records in the order given (old indexes, each once); the
    // entries follow them. False when order is not such a list.
    bool reorderRecords(const QList<int> &order);

    static Message noIconsMessage() { return Message(msg::MifNoIconsToPack); }

private:
    quint32 m_version = kFileVersion;
    QByteArray m_beforeTable;
    QByteArray m_afterTable;
    QList<Record> m_records;
    QList<Entry> m_entries;
};

// The payload a deleted icon leaves so that later ids stay: a transparent
// SVG-Tiny picture as SVGB.
QByteArray placeholderPayload();
bool isPlaceholder(const QByteArray &payload);

} // namespace mif
