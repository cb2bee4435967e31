// The hidden-UID file (101F8847.txt) read from a file, then its edits: the
// list queries, inserting and removing UIDs in either list and replacing a
// list. A refused edit leaves the text as it was; the byte form round-trips.
#include "document/hiddenuidlist.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// A number in one of four spellings, or free text of up to 12 bytes. For 255 the spellings are
// 0xff, ff, 0Xff with a trailing space, and [ff]; the digits aren't padded. Number and spelling
// are drawn even when free text is then used.
QString uidFrom(FuzzedDataProvider &in)
{
    static const QStringList shapes = {QStringLiteral("0x%1"), QStringLiteral("%1"),
                                       QStringLiteral("0X%1 "), QStringLiteral("[%1]")};
    const QString digits = QString::number(in.ConsumeIntegral<quint32>(), 16);
    const QString shape = shapes[in.ConsumeIntegralInRange<int>(0, int(shapes.size()) - 1)];
    return in.ConsumeBool() ? shape.arg(digits)
                            : QString::fromUtf8(in.ConsumeRandomLengthString(12));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2 * 1024 * 1024)
        return 0;
    // The file, then the plan of edits.
    const QList<QByteArray> parts = fuzzsupport::splitParts(data, size, 2);
    const std::vector<uint8_t> planned = fuzzsupport::planBytes(
        parts[1], QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzedDataProvider in(planned.data(), planned.size());
    const int edits = in.ConsumeIntegralInRange<int>(0, 8);
    // Drawn in full before the file is read, so the edits depend on the plan bytes alone and not
    // on what the file holds. Op, flag and UID are drawn in this order for each edit.
    QList<std::tuple<int, bool, QString>> plan;
    for (int i = 0; i < edits; ++i) {
        const int op = in.ConsumeIntegralInRange<int>(0, 5);
        const bool flag = in.ConsumeBool();
        plan.append({op, flag, uidFrom(in)});
    }
    const QByteArray &bytes = parts[0];
    const QString path = fuzzsupport::writeScratch(HiddenUidList::kFileName, bytes);

    HiddenUidList list;
    // A file may be refused, but then the list has to be empty rather than half filled.
    if (!list.loadFile(path)) {
        FUZZ_ASSERT(list.text().isEmpty(), QStringLiteral("a refused file loads nothing"));
        return 0;
    }
    const QString loaded = list.text();
    FUZZ_ASSERT(HiddenUidList::fromByteForm(HiddenUidList::toByteForm(loaded)) == loaded,
                QStringLiteral("byte form round trip"));
    // The results of these queries aren't checked; they run here on the text as loaded, before an
    // edit has tidied or changed it.
    list.hasKeyALine();
    list.matchesTemplate();
    for (const auto key : {HiddenUidList::ListKey::Key8, HiddenUidList::ListKey::KeyA}) {
        list.listText(key);
        list.listEntries(key);
    }
    for (const auto &[op, flag, uid] : plan) {
        const QString before = list.text();
        // The flag picks the list for the ops that take a key. Op 0 passes the flag on directly,
        // and op 2 names no list.
        const auto key = flag ? HiddenUidList::ListKey::KeyA : HiddenUidList::ListKey::Key8;
        bool refused = false;
        switch (op) {
        case 0:
            refused = !list.hideUid(uid, flag, HiddenUidList::Kind::Matrix).ok();
            break;
        case 1:
            refused = !list.insertInto(key, uid).ok();
            break;
        case 2:
            refused = !list.unhideUid(uid).ok();
            break;
        case 3:
            refused = !list.removeFrom(key, uid).ok();
            break;
        case 4:
            // The drawn text stands for a whole list here and goes through tidyList first, so
            // replaceList gets the tidied form.
            refused = !list.replaceList(key, HiddenUidList::tidyList(uid)).ok();
            break;
        default:
            // Queries only, so refused stays false. containsUid gets the normalised digits and is
            // skipped for text that has none, while listOf gets the text as drawn.
            if (const auto digits = HiddenUidList::normaliseUid(uid)) {
                list.containsUid(*digits);
                list.listOf(uid);
            }
            break;
        }
        if (refused)
            FUZZ_ASSERT(list.text() == before,
                        QStringLiteral("a refused edit %1 changed the text").arg(op));
    }
    // A subfolder of its own, so that saving doesn't write over the input file, which has the same
    // name.
    const QString saved =
        fuzzsupport::scratchFolder() + QStringLiteral("/saved/") + HiddenUidList::kFileName;
    // A save that fails is accepted and ends the run without a check. One that succeeds has to
    // read back as the text in memory after the edits, not as the file first loaded.
    if (list.saveFile(saved)) {
        HiddenUidList again;
        FUZZ_ASSERT(again.loadFile(saved).ok(), QStringLiteral("the saved file reads back"));
        FUZZ_ASSERT(again.text() == list.text(),
                    QStringLiteral("the saved file reads back the same"));
    }
    return 0;
}
