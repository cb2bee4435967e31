/*
 * Lists the icon records of a MIF file and attaches icon ids from its offset table. The records
 * come from the unpacker's scan, so they are still returned when the table is unusable;
 * tableProblem then tells why and the ids stay empty.
 */
#include "mif/miflisting.h"

#include "mif/mifformat.h"

#include <QFileInfo>
#include <QHash>

MifListing listMif(const QString &mifPath)
{
    MifListing listing;
    MifUnpacker unpacker;
    listing.status = unpacker.scanRecords(mifPath);
    listing.failure = unpacker.failure();
    QHash<qint64, qsizetype> byHeader;
    for (const MifEntry &e : unpacker.entries()) {
        byHeader.insert(e.headerOffset, listing.records.size());
        listing.records.append({e, {}});
    }
    if (listing.records.isEmpty())
        return listing;

    auto header = mif::readHeader(mifPath);
    if (!header) {
        listing.tableProblem = header.message();
        return listing;
    }
    const qint64 size = QFileInfo(mifPath).size();
    // Gathered apart from the records, so a bad entry halfway through leaves no record with ids.
    QList<QList<int>> ids(listing.records.size());
    const QList<mif::TableEntry> &table = header.value().table;
    for (qsizetype k = 0; k < table.size(); ++k) {
        const mif::TableEntry &e = table[k];
        // A skipped entry still uses up its position k, which keeps the later ids right.
        if (e.inMbm())
            continue;
        const auto hit = byHeader.constFind(e.offset);
        if (e.offset <= 0 || hit == byHeader.constEnd()) {
            listing.tableProblem = Message(msg::MifEntryNoRecord, k, e.offset);
            return listing;
        }
        // The length has to cover at least the 32-byte record header.
        if (e.length < mif::kRecordHeaderSize || qint64(e.offset) + e.length > size) {
            listing.tableProblem = Message(msg::MifEntryPastEnd, k);
            return listing;
        }
        ids[*hit].append(mif::idsOfTableEntry(header.value(), int(k)));
    }
    for (qsizetype r = 0; r < listing.records.size(); ++r)
        listing.records[r].ids = ids[r];
    listing.tableUsed = true;
    return listing;
}
