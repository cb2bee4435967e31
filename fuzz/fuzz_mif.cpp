// A MIF of any bytes: the listing (offset table and records), the scan, and
// unpacking into a scratch folder (all entries, then one), which never writes
// more than the unpack caps allow.
#include "fuzzsupport.h"
#include "mif/miflisting.h"
#include "mif/mifunpacker.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QString mif = fuzzsupport::writeScratch(
        QStringLiteral("icons.mif"),
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Listing, scanning and unpacking each start from the file with their own object, so a failure
    // in one does not stop the others from running.
    const MifListing listed = listMif(mif);
    if (!listed.status)
        FUZZ_ASSERT(!listed.status.error.isEmpty(), QStringLiteral("a failed listing says why"));
    // Kept until the end, where its entry count picks the entry to unpack alone.
    MifUnpacker scan;
    const Status scanned = scan.scanRecords(mif);
    if (!scanned)
        FUZZ_ASSERT(!scanned.error.isEmpty(), QStringLiteral("a failed scan says why"));

    // Emptied for each input, so files from an earlier one are not counted against the caps.
    const QString out = fuzzsupport::freshFolder(QStringLiteral("unpacked"));
    MifUnpacker unpacker;
    const Status unpacked = unpacker.unpack(mif, out);
    if (!unpacked)
        FUZZ_ASSERT(!unpacked.error.isEmpty(), QStringLiteral("a failed unpack says why"));
    qint64 written = 0;
    const QFileInfoList files = QDir(out).entryInfoList(QDir::Files);
    for (const QFileInfo &f : files)
        written += f.size();
    // Both caps are checked even when unpacking failed, because files written before the failure
    // count too. The byte cap depends on the size of the input.
    FUZZ_ASSERT(files.size() <= MifUnpacker::kMaxEntries,
                QStringLiteral("%1 files").arg(files.size()));
    FUZZ_ASSERT(written <= MifUnpacker::maxUnpackBytes(qint64(size)),
                QStringLiteral("%1 bytes written from %2").arg(written).arg(size));
    // Indexes start at 0, so with 3 entries the last one is 2. The count test keeps an empty scan
    // from asking for entry -1.
    if (unpacked && scan.entryCount() > 0) {
        const QString one = fuzzsupport::freshFolder(QStringLiteral("unpacked-one"));
        MifUnpacker single;
        const Status alone = single.unpack(mif, one, scan.entryCount() - 1);
        if (!alone)
            FUZZ_ASSERT(!alone.error.isEmpty(), QStringLiteral("a failed unpack says why"));
    }
    return 0;
}
