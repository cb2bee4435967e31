/*
 * Checks that MifModel reads a MIF, lets single slots be changed and writes it back without
 * disturbing the rest. Real fixtures and odd hand-built layouts must survive the way through the
 * model byte for byte, and the odd ones through the manifest description as well. Damaged files
 * must be refused with the exact reason. The tests for edits work on copies of one model and
 * compare them with the original, slot by slot or as bytes.
 */
#include "messagesupport.h"
#include "mif/mifmanifest.h"
#include "mif/mifmodel.h"
#include "mifbytes.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mifbytes;

namespace {

const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");

// Returns full paths, so a new .mif put into the fixture folder is tested without a change here.
QStringList fixtureMifs()
{
    QStringList paths;
    const QDir dir(testsupport::phonePath(QStringLiteral("mif")));
    for (const QString &name : dir.entryList({QStringLiteral("*.mif")}, QDir::Files))
        paths << dir.filePath(name);
    return paths;
}

// A table entry: offset and length.
QByteArray entry(qint32 offset, qint32 length)
{
    // The arguments are signed because .mbm references use zero or negative offsets. The cast
    // keeps the bit pattern, so -1 is written as FF FF FF FF.
    return word(quint32(offset)) + word(quint32(length));
}

// Unlike record() in mifbytes, this lets a test choose both depths. They are the words at bytes 20
// and 28 of the header, with a zero word between them.
QByteArray recordWith(const QByteArray &payload, quint32 type, quint32 depth, quint32 mask)
{
    return word(0x34232343) + word(1) + word(32) + word(quint32(payload.size())) + word(type) +
           word(depth) + word(0) + word(mask) + payload;
}

// EXPECT_TRUE does not stop the test, so a failed read returns an empty model. The value of a
// failed result is never touched, and the caller's own checks then fail as well.
mif::MifModel modelOf(const QByteArray &bytes)
{
    auto model = mif::MifModel::fromBytes(bytes);
    EXPECT_TRUE(model.ok()) << model.error().toStdString();
    return model ? model.value() : mif::MifModel();
}

} // namespace

TEST(MifModel, EveryFixtureWritesBackByteForByte)
{
    const QStringList paths = fixtureMifs();
    // With no fixtures the loop would pass without having compared anything.
    ASSERT_GE(paths.size(), 2);
    QTemporaryDir dir;
    for (const QString &path : paths) {
        const QByteArray original = testsupport::readAll(path);
        auto model = mif::MifModel::read(path);
        ASSERT_TRUE(model.ok()) << path.toStdString() << ": " << model.error().toStdString();
        const QString out = dir.filePath(QStringLiteral("out.mif"));
        ASSERT_TRUE(model.value().write(out).ok());
        EXPECT_EQ(testsupport::readAll(out), original) << path.toStdString();
    }
}

TEST(MifModel, ThemeIdsComeFromTheTableWithItsMbmReferences)
{
    auto read = mif::MifModel::read(testsupport::phonePath(kTheme));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // A reference into read, which therefore has to stay alive as long as m and the record
    // pointers taken from it.
    const mif::MifModel &m = read.value();
    EXPECT_EQ(m.slotCount(), 762);
    // Two fewer than the slots, because the two .mbm references have no record.
    EXPECT_EQ(m.records().size(), 760);
    QList<int> mbmIds;
    QList<int> bitmaps;
    for (int k = 0; k < m.slotCount(); ++k) {
        const mif::Slot s = m.slot(k);
        if (m.entries()[s.iconEntry].isMbm()) {
            mbmIds << s.iconId;
            bitmaps << m.entries()[s.iconEntry].bitmapIndex()
                    << m.entries()[s.maskEntry].bitmapIndex();
            // Callers of iconRecord must expect null for a reference.
            EXPECT_EQ(m.iconRecord(k), nullptr);
        }
    }
    EXPECT_EQ(mbmIds, QList<int>({16410, 17806}));
    EXPECT_EQ(bitmaps, QList<int>({0, 1, 2, 3}));
    // The icon after the first reference keeps its place in the table.
    EXPECT_EQ(m.slot(14).iconId, 16412);
    // From slot 14 on, the record index lags one behind the slot index, as slot 13 has no record.
    // Comparing addresses shows that it is the very same record and not an equal copy.
    EXPECT_EQ(m.iconRecord(14), &m.records()[13]);
    // Records keep their own depths: 7/4 for most, 4/0 for some.
    EXPECT_EQ(m.records()[0].depth, mif::Color64K);
    EXPECT_EQ(m.records()[0].maskDepth, mif::Gray256);
}

// One complete file, with the text that is printed when its check fails.
struct Layout
{
    const char *what;
    QByteArray bytes;
};

// Layouts that are odd but readable. The model must accept them and keep their oddities instead of
// tidying them up.
QList<Layout> unusualLayouts()
{
    // Each of the two records is 32 + 44 = 76 bytes long, and they differ in type and depths so
    // that a mix-up shows.
    const QByteArray a = recordWith(svgb(), 1, 7, 4);
    const QByteArray b = recordWith(nvg(), 2, 4, 0);
    // The offsets follow from the pieces in front. In the first layout, 16 header bytes and XXXX
    // put the table at 20, its two entries end at 36, and gap! moves the record to 40. In the
    // third, four entries end at 48, where b lies, and a follows at 48 + 76 = 124. In the last, a
    // single entry ends at 24 and the icon has no mask entry.
    return {
        {"bytes between table and records, after each record and before the table",
         word(0x34232342) + word(2) + word(20) + word(2) + "XXXX" + entry(40, int(a.size())) +
             entry(40, int(a.size())) + "gap!" + a + "tail"},
        {"a table length that disagrees with the record",
         word(0x34232342) + word(2) + word(16) + word(2) + entry(32, 999) + entry(32, 999) + a},
        {"one record shown by two slots, records out of table order",
         word(0x34232342) + word(2) + word(16) + word(4) +
             entry(48 + int(b.size()), int(a.size())) + entry(48 + int(b.size()), int(a.size())) +
             entry(48, int(b.size())) + entry(48 + int(b.size()), int(a.size())) + b + a},
        {"a version 1 table, one entry per icon",
         word(0x34232342) + word(1) + word(16) + word(2) + entry(32, int(a.size())) +
             entry(32 + int(a.size()), int(b.size())) + a + b},
        {"only .mbm references, the mask not the next bitmap",
         word(0x34232342) + word(2) + word(16) + word(2) + entry(0, 0) + entry(-5, 0)},
        {"a table cut after an icon entry",
         word(0x34232342) + word(2) + word(16) + word(1) + entry(24, int(a.size())) + a},
    };
}

TEST(MifModel, UnusualLayoutsRoundTripAlsoThroughTheManifest)
{
    for (const Layout &c : unusualLayouts()) {
        const mif::MifModel m = modelOf(c.bytes);
        EXPECT_EQ(m.toBytes(), c.bytes) << c.what;
        // Maps payload file names to their bytes and stands in for the folder, so the way through
        // the manifest needs no disk.
        const QHash<QString, QByteArray> files = mif::manifestFiles(m);
        const auto back =
            mif::modelFromDescription(mif::describe(m, true), [&files](const QString &name) {
                // A name that the description mentions but manifestFiles did not supply becomes a
                // failure, not an empty payload.
                return files.contains(name) ? Result<QByteArray>(files.value(name))
                                            : Result<QByteArray>::failure(windowText(name));
            });
        ASSERT_TRUE(back.ok()) << c.what << ": " << back.error().toStdString();
        EXPECT_EQ(back.value().toBytes(), c.bytes) << c.what;
    }
    // Index 3 is the version 1 layout, so the order of the list above matters here.
    const mif::MifModel v1 = modelOf(unusualLayouts()[3].bytes);
    EXPECT_EQ(v1.slotCount(), 2);
    // In version 1 the second slot is table entry 1, yet its id still steps by two.
    EXPECT_EQ(v1.slot(1).iconId, 16386);
}

// Each file is broken in one way, and the test compares the whole message with its numbers, not
// just the fact of a refusal.
TEST(MifModel, DamagedFilesAreRefusedWithTheReason)
{
    const QByteArray a = recordWith(svgb(), 1, 7, 4);
    // Stops before the entry count, so that each case can add its own.
    const QByteArray head = word(0x34232342) + word(2) + word(16);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        Message reason;
    };
    // The record is 76 bytes long and, after a table of two entries, starts at 32. Offset 16
    // therefore points into the table, 36 into the record's own header, and left(40) keeps just 8
    // of the 44 payload bytes. In the overlap case the first record runs to 108, and no signature
    // stands at 40, so the overlap has to be reported ahead of a missing record. Lengths 40 and 41
    // are refused because the two entries differ, whereas a pair of equal wrong lengths is
    // accepted in unusualLayouts.
    const QList<Case> cases = {
        {"short", "B##4", Message(msg::MifShorterThanHeader)},
        {"not a MIF", word(1) + word(2) + word(16) + word(0), Message(msg::MifNotMifHeader)},
        {"version 3", word(0x34232342) + word(3) + word(16) + word(0), Message(msg::MifVersion3)},
        {"table past the end", head + word(100) + a, Message(msg::MifTableOutside)},
        {"entry into the table", head + word(2) + entry(16, 40) + entry(16, 40) + a,
         Message(msg::MifEntryBadOffset, 0, 16)},
        {"no record there", head + word(2) + entry(36, 40) + entry(36, 40) + a,
         Message(msg::MifNoRecordAt, 36)},
        {"payload past the end", head + word(2) + entry(32, 40) + entry(32, 40) + a.left(40),
         Message(msg::MifRecordPastEnd, 32)},
        {"overlapping records", head + word(2) + entry(32, int(a.size())) + entry(40, 32) + a,
         Message(msg::MifRecordsOverlap, 32, 40)},
        {"mbm with a length", head + word(2) + entry(-1, 8) + entry(0, 0),
         Message(msg::MifMbmEntryWithLength, 0, 1, 8)},
        {"disagreeing lengths", head + word(2) + entry(32, 40) + entry(32, 41) + a,
         Message(msg::MifLengthsDisagree, 32)},
    };
    for (const Case &c : cases) {
        auto m = mif::MifModel::fromBytes(c.bytes);
        ASSERT_FALSE(m.ok()) << c.what;
        // The specific reason is wrapped as the argument of a general message.
        EXPECT_EQ(m.message(), Message(msg::MifDamaged, c.reason))
            << c.what << ": " << m.error().toStdString();
        EXPECT_EQ(m.kind(), MessageKind::Damaged) << c.what;
    }
}

// Replaces, removes and adds an icon, each on its own copy of the model, so that no edit builds on
// another.
TEST(MifModel, EditsChangeOnlyWhatTheyName)
{
    auto read = mif::MifModel::read(testsupport::phonePath(kTheme));
    ASSERT_TRUE(read.ok());
    const mif::MifModel original = read.value();
    const QByteArray before = original.toBytes();

    // Replacing slot 20: only its record's header length and payload move.
    mif::MifModel replaced = original;
    const QByteArray svg = svgText();
    ASSERT_TRUE(replaced.replacePayload(20, 1, svg).ok());
    // Reading the written bytes again shows that the new table and offsets fit the new payload
    // size.
    auto reread = mif::MifModel::fromBytes(replaced.toBytes());
    ASSERT_TRUE(reread.ok());
    ASSERT_EQ(reread.value().slotCount(), 762);
    for (int k = 0; k < 762; ++k) {
        const mif::Record *now = reread.value().iconRecord(k);
        const mif::Record *was = original.iconRecord(k);
        // References must stay references, and slots with a record must keep one.
        ASSERT_EQ(now == nullptr, was == nullptr) << k;
        if (!now)
            continue;
        EXPECT_EQ(now->payload, k == 20 ? svg : was->payload) << k;
        EXPECT_EQ(now->depth, was->depth) << k;
        EXPECT_EQ(now->maskDepth, was->maskDepth) << k;
    }
    EXPECT_FALSE(replaced.replacePayload(13, 1, svg).ok()) << "an .mbm reference stays";

    // Closing the gap at slot 5: later slots move down by one.
    mif::MifModel closed = original;
    ASSERT_TRUE(closed.removeSlot(5).ok());
    ASSERT_EQ(closed.slotCount(), 761);
    // Slot 5 now shows what was slot 6, so the ids of later icons drop by two.
    EXPECT_EQ(closed.iconRecord(5)->payload, original.iconRecord(6)->payload);
    // Version 2 has two entries per slot, so the icon entry of slot 12 has index 24.
    EXPECT_TRUE(closed.entries()[2 * 12].isMbm()) << "the reference moved to slot 12";
    EXPECT_EQ(closed.records().size(), 759);

    // A new icon takes the id after the last entry; nothing before it moves.
    mif::MifModel added = original;
    // Returns the index of the new slot, which equals the old slot count.
    EXPECT_EQ(added.addIcon(2, nvg(), mif::Color16MU, mif::Gray2), 762);
    const QByteArray after = added.toBytes();
    EXPECT_EQ(added.slot(762).iconId, 16384 + 2 * 762);
    auto addedBack = mif::MifModel::fromBytes(after);
    ASSERT_TRUE(addedBack.ok());
    EXPECT_EQ(addedBack.value().iconRecord(762)->payload, nvg());
    EXPECT_EQ(addedBack.value().iconRecord(762)->maskDepth, quint32(mif::Gray2));
    // Past the grown table every record is the same bytes as before.
    EXPECT_EQ(after.mid(16 + 8 * 1526, before.size() - 16 - 8 * 1524), before.mid(16 + 8 * 1524));
}

// Both slots point at the one record at 48. Changing slot 1 must not change slot 0, and the new
// record takes over the depth of the old one.
TEST(MifModel, ASharedRecordIsCopiedForTheSlotThatChanges)
{
    const QByteArray a = recordWith(svgb(), 1, 7, 4);
    const QByteArray bytes = word(0x34232342) + word(2) + word(16) + word(4) +
                             entry(48, int(a.size())) + entry(48, int(a.size())) +
                             entry(48, int(a.size())) + entry(48, int(a.size())) + a;
    mif::MifModel m = modelOf(bytes);
    ASSERT_TRUE(m.replacePayload(1, 2, nvg()).ok());
    EXPECT_EQ(m.iconRecord(0)->payload, svgb());
    EXPECT_EQ(m.iconRecord(1)->payload, nvg());
    EXPECT_EQ(m.iconRecord(1)->depth, 7u);
}

// A model without slots fails before the file is created, so no bare header is left on disk.
TEST(MifModel, AnEmptyModelIsNotWritten)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("empty.mif"));
    const Status s = mif::MifModel().write(out);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message().key(), msg::MifNoIconsToPack);
    EXPECT_FALSE(QFileInfo::exists(out));
}

// An icon file is written whole or not at all: a new one, one replaced, and
// one whose place is taken by a folder (the write fails, the folder stays).
TEST(MifModel, IconFilesAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("Entry0000.svg"));
    ASSERT_TRUE(mif::writeIconFile(fresh, "first").ok());
    EXPECT_EQ(testsupport::readAll(fresh), "first");
    ASSERT_TRUE(mif::writeIconFile(fresh, "second").ok());
    EXPECT_EQ(testsupport::readAll(fresh), "second");
    const QString taken = dir.filePath(QStringLiteral("Entry0001.svg"));
    // The folder has something inside it, so it cannot simply be replaced by a file or removed as
    // empty.
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/inside")));
    const Status s = mif::writeIconFile(taken, "bytes");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message().key(), msg::MifCannotWrite) << s.error().toStdString();
    EXPECT_EQ(s.kind(), MessageKind::WriteFailed);
    EXPECT_TRUE(QFileInfo(taken + QStringLiteral("/inside")).isDir());
    // A temporary file left over from the failed write would appear in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Entry0000.svg"})
        << "no half-written file is left";
}

// The placeholder has to be a valid SVGB start, for which four first bytes, CC to CF, are
// accepted.
TEST(MifModel, PlaceholderIsATransparentSvgbPicture)
{
    const QByteArray p = mif::placeholderPayload();
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(p.startsWith(QByteArray("\xCC\x56\xFA\x03", 4)) ||
                p.startsWith(QByteArray("\xCD\x56\xFA\x03", 4)) ||
                p.startsWith(QByteArray("\xCE\x56\xFA\x03", 4)) ||
                p.startsWith(QByteArray("\xCF\x56\xFA\x03", 4)));
    EXPECT_TRUE(mif::isPlaceholder(p));
    // svgb() begins with one of those signatures too, so isPlaceholder has to look further than
    // the first four bytes.
    EXPECT_FALSE(mif::isPlaceholder(svgb()));
}
