// A MIF of any bytes: the model (which gives back the bytes it read, and
// after an edit bytes it reads again), its unpack manifest (which gives the
// model back), the listing (offset table and records), the scan, and
// unpacking into a scratch folder (all entries, then one), which never writes
// more than the unpack caps allow.
#include "fuzzsupport.h"
#include "mif/miflisting.h"
#include "mif/mifmanifest.h"
#include "mif/mifmodel.h"
#include "mif/mifunpacker.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

void checkModel(const QByteArray &bytes)
{
    Result<mif::MifModel> read = mif::MifModel::fromBytes(bytes);
    if (!read) {
        FUZZ_ASSERT(!read.error().isEmpty(), QStringLiteral("a refused MIF says why"));
        return;
    }
    mif::MifModel model = read.take();
    FUZZ_ASSERT(model.toBytes() == bytes, QStringLiteral("an unchanged model writes other bytes"));

    // The manifest describes the model: built back, it is the same file.
    const QHash<QString, QByteArray> files = mif::manifestFiles(model);
    const Result<mif::MifModel> back =
        mif::modelFromDescription(mif::describe(model, true), [&files](const QString &name) {
            return files.contains(name) ? Result<QByteArray>(files.value(name))
                                        : Result<QByteArray>::failure(windowText(name));
        });
    FUZZ_ASSERT(back.ok(), QStringLiteral("the manifest of a read MIF is refused: ") +
                               (back ? QString() : back.error()));
    FUZZ_ASSERT(back.value().toBytes() == bytes,
                QStringLiteral("the manifest does not give the file back"));

    if (model.slotCount() == 0)
        return;
    // Edits keep a file that reads again, with the slot count they promise.
    const int count = model.slotCount();
    mif::MifModel replaced = model;
    const Status s = replaced.replacePayload(0, 1, mif::placeholderPayload());
    if (s)
        FUZZ_ASSERT(mif::MifModel::fromBytes(replaced.toBytes()).ok(),
                    QStringLiteral("a replaced icon leaves an unreadable file"));
    mif::MifModel removed = model;
    if (removed.removeSlot(count - 1)) {
        const Result<mif::MifModel> again = mif::MifModel::fromBytes(removed.toBytes());
        FUZZ_ASSERT(again.ok(), QStringLiteral("a closed gap leaves an unreadable file"));
    }
    mif::MifModel added = model;
    added.addIcon(2, QByteArray("nvg"), mif::Color16MU, mif::DisplayNone);
    const Result<mif::MifModel> again = mif::MifModel::fromBytes(added.toBytes());
    FUZZ_ASSERT(again.ok() && again.value().slotCount() == added.slotCount(),
                QStringLiteral("an added icon leaves an unreadable file"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QString mif = fuzzsupport::writeScratch(
        QStringLiteral("icons.mif"),
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    checkModel(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const MifListing listed = listMif(mif);
    if (!listed.status)
        FUZZ_ASSERT(!listed.status.error().isEmpty(), QStringLiteral("a failed listing says why"));
    MifUnpacker scan;
    const Status scanned = scan.scanRecords(mif);
    if (!scanned)
        FUZZ_ASSERT(!scanned.error().isEmpty(), QStringLiteral("a failed scan says why"));

    const QString out = fuzzsupport::freshFolder(QStringLiteral("unpacked"));
    MifUnpacker unpacker;
    const Status unpacked = unpacker.unpack(mif, out);
    if (!unpacked)
        FUZZ_ASSERT(!unpacked.error().isEmpty(), QStringLiteral("a failed unpack says why"));
    qint64 written = 0;
    const QFileInfoList files = QDir(out).entryInfoList(QDir::Files);
    for (const QFileInfo &f : files)
        written += f.size();
    FUZZ_ASSERT(files.size() <= MifUnpacker::kMaxEntries,
                QStringLiteral("%1 files").arg(files.size()));
    FUZZ_ASSERT(written <= MifUnpacker::maxUnpackBytes(qint64(size)),
                QStringLiteral("%1 bytes written from %2").arg(written).arg(size));
    if (unpacked && scan.entryCount() > 0) {
        const QString one = fuzzsupport::freshFolder(QStringLiteral("unpacked-one"));
        MifUnpacker single;
        const Status alone = single.unpack(mif, one, scan.entryCount() - 1);
        if (!alone)
            FUZZ_ASSERT(!alone.error().isEmpty(), QStringLiteral("a failed unpack says why"));
    }
    return 0;
}
