/*
 * Checks how a MIF file is cut into separate icon files by searching for record signatures. Most
 * tests build a pack from small byte pieces, write it to a temporary folder, unpack it and compare
 * the resulting files and the unpacker's state. The static helpers for names, file types and
 * pattern search are tried directly on bytes in memory. A real theme pack is then compared with
 * the lengths in its own record headers, read once whole and once through a moving window. The
 * count, entries and failure kept by an unpacker describe its latest run, so they are read right
 * after it.
 */
#include "messagesupport.h"
#include "mif/mifunpacker.h"
#include "mifbytes.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mifbytes;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");

// Gives each test an input file, an output folder and one unpacker. The output folder is not
// created here, so tests can check whether unpacking made it.
class MifUnpackerTest : public ::testing::Test
{
protected:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("in.mif"))
    {
        const QString path = dir.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QByteArray outFile(const QString &name) const
    {
        return readAll(out() + QLatin1Char('/') + name);
    }

    QTemporaryDir dir;
    MifUnpacker unpacker;
};

TEST_F(MifUnpackerTest, CutsEachPayloadBetweenSignaturesInFileOrder)
{
    const QByteArray a = svgText(), b = svgb(), c = png();
    // The 40 zero bytes stand between the head and the first record, so the records have to be
    // found by their signature and not at a fixed place.
    const QString mif =
        write(fileHead() + QByteArray(40, '\0') + record(a) + record(b) + record(c));
    ASSERT_TRUE(unpacker.unpack(mif, out()));
    EXPECT_EQ(unpacker.entryCount(), 3);
    EXPECT_EQ(fileNames(out()), QStringList({"Entry0000.svg", "Entry0001.svgb", "Entry0002.png"}));
    EXPECT_EQ(outFile("Entry0000.svg"), a);
    EXPECT_EQ(outFile("Entry0001.svgb"), b);
    // The last PNG has no end marker: it runs to the end of the file, no byte more.
    EXPECT_EQ(outFile("Entry0002.png"), c);
    ASSERT_EQ(unpacker.entries().size(), 3);
    // The second record begins after the 16-byte head, the 40 zero bytes, the first record's
    // 32-byte header and its payload. If a were 100 bytes long, that would be 188.
    EXPECT_EQ(unpacker.entries()[1].headerOffset, 16 + 40 + 32 + a.size());
}

struct LastEntryCase
{
    const char *name;
    QByteArray tail; // bytes of the last record's payload and what follows it
    QByteArray expected;
};

// Joins the file helpers of the fixture with a table of cases, so each ending rule runs as a test
// with its own name.
class MifLastEntryTest : public MifUnpackerTest, public ::testing::WithParamInterface<LastEntryCase>
{
};

TEST_P(MifLastEntryTest, EndsAtTheFirstMarkerThatIsFoundInRuleOrder)
{
    const LastEntryCase &c = GetParam();
    // The last record has a header made for an empty payload, and the tail is put after it. Its
    // end therefore has to come from the markers in the bytes. The record before it ends at the
    // next signature.
    const QString mif = write(fileHead() + record(svgb()) + record({}) + c.tail);
    ASSERT_TRUE(unpacker.unpack(mif, out()));
    ASSERT_EQ(unpacker.entryCount(), 2);
    const QStringList files = fileNames(out());
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(outFile(files[1]), c.expected);
}

// The long marker has one FE more than the short one. The short one needs FF as its fifth byte,
// where the long one has FE, so a long marker is not also found as a short one.
const QByteArray kLong("\xE8\x03\xFE\xFE\xFE\xFF", 6);
const QByteArray kShort("\xE8\x03\xFE\xFE\xFF", 5);

// The long marker is looked for first, then the short one, then the closing svg tag, and the first
// kind found decides even if another kind stands earlier. The marker itself belongs to the icon.
// In svgb + short + "zz" + long + "pad" the cut comes after the long marker, so "zz" stays and
// "pad" goes. With no marker at all the icon runs to the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Markers, MifLastEntryTest,
    ::testing::Values(LastEntryCase{"svg_padding", svgText() + QByteArray(37, '\0'), svgText()},
                      LastEntryCase{"svg_line_break_dropped", svgText() + "\r\n", svgText()},
                      LastEntryCase{"long_marker_beats_earlier_svg_close",
                                    svgText() + "x" + kLong + "pad", svgText() + "x" + kLong},
                      LastEntryCase{"short_marker_beats_earlier_svg_close",
                                    svgText() + "y" + kShort + "pad", svgText() + "y" + kShort},
                      LastEntryCase{"long_marker_beats_earlier_short",
                                    svgb() + kShort + "zz" + kLong + "pad",
                                    svgb() + kShort + "zz" + kLong},
                      LastEntryCase{"nothing_runs_to_end", png() + "trailing", png() + "trailing"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MifEntryExtension, JudgesTheFirstBytesExactly)
{
    // Lengths are given because some heads contain a zero byte. CB and D0 lie just outside the
    // accepted range CC to CF, and three matching bytes are too few. Letter case matters and a
    // leading space is not skipped. A byte order mark is accepted before <?xml but not before
    // <svg.
    const struct
    {
        QByteArray head;
        const char *ext;
    } cases[] = {
        {QByteArray("\xCC\x56\xFA\x03", 4), ".svgb"},
        {QByteArray("\xCD\x56\xFA\x03", 4), ".svgb"},
        {QByteArray("\xCE\x56\xFA\x03rest", 8), ".svgb"},
        {QByteArray("\xCF\x56\xFA\x03", 4), ".svgb"},
        {QByteArray("\xCB\x56\xFA\x03", 4), ".dat"},
        {QByteArray("\xD0\x56\xFA\x03", 4), ".dat"},
        {QByteArray("\xCE\x56\xFA", 3), ".dat"},
        {QByteArray("\x1F\x8B\x08\x00", 4), ".svgz"},
        {QByteArray("\x1F\x8B\x09\x00", 4), ".dat"},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), ".png"},
        {QByteArray("nvg\x02", 4), ".nvg"},
        {QByteArray("nvg", 3), ".nvg"},
        {QByteArray("NVG\x02", 4), ".dat"},
        {QByteArray("nv", 2), ".dat"},
        {QByteArray("<?xml ve", 8), ".svg"},
        {QByteArray("\xEF\xBB\xBF<?xml", 8), ".svg"},
        {QByteArray("\xEF\xBB\xBF<?XML", 8), ".dat"},
        {QByteArray("\xEF\xBB\xBF<svg", 7), ".dat"},
        {QByteArray("<svg xml", 8), ".svg"},
        {QByteArray("<SVG xml", 8), ".dat"},
        {QByteArray(" <svg", 5), ".dat"},
        {QByteArray("<sv", 3), ".dat"},
        {QByteArray("BM6\x00", 4), ".dat"},
        {QByteArray(), ".dat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MifUnpacker::entryExtension(c.head), QLatin1String(c.ext))
            << c.head.toHex().toStdString();
}

TEST(MifEntryName, PadsToAtLeastFourDigits)
{
    // Four digits are a minimum, not a limit: 12345 keeps all five.
    const std::pair<int, const char *> cases[] = {
        {0, "Entry0000.svg"},   {9, "Entry0009.svg"},    {10, "Entry0010.svg"},
        {999, "Entry0999.svg"}, {1000, "Entry1000.svg"}, {12345, "Entry12345.svg"},
    };
    for (const auto &[n, name] : cases)
        EXPECT_EQ(MifUnpacker::entryFileName(n, QStringLiteral(".svg")), QLatin1String(name));
}

TEST(MifFindBytePattern, FindsPatternsAcrossWindowBoundaries)
{
    const QByteArray sig("\x43\x23\x23\x34\x01", 5);
    // Offsets around the first and second 8192-byte windows, where a match
    // can lie half in one window and half in the next.
    for (qint64 at : {0, 8186, 8187, 8188, 8189, 8190, 8191, 8192, 16373, 16378, 16379, 20000}) {
        // The filler is the signature's own first byte, so each position looks like the start of a
        // match. The length of 20005 makes offset 20000 the last place where five bytes fit.
        QByteArray bytes(20005, 'C');
        bytes.replace(at, sig.size(), sig);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(MifUnpacker::findHexPattern(buffer, QStringLiteral("4323233401"), 0), at)
            << "at " << at;
        // Starting one byte after the match must find nothing, which shows that the start is
        // respected and that no filler is taken for a match.
        EXPECT_EQ(MifUnpacker::findHexPattern(buffer, QStringLiteral("4323233401"), at + 1), -1);
    }
}

TEST(MifFindBytePattern, FindsPatternsLongerThanHalfAWindow)
{
    // With a fixed 8192-byte window and a step back of the pattern length, a
    // pattern of more than 4096 bytes could never lie wholly in one window.
    QByteArray pattern(9000, '\0');
    // Neighbouring bytes differ, so the pattern cannot match itself when shifted by a byte. At
    // 9000 bytes it is longer than a whole 8192-byte window.
    for (int i = 0; i < pattern.size(); ++i)
        pattern[i] = char(i * 31 + 7);
    for (qint64 at : {0, 5000, 20000}) {
        QByteArray bytes = QByteArray(at, 'z') + pattern + QByteArray(100, 'z');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(MifUnpacker::findHexPattern(buffer, QString::fromLatin1(pattern.toHex()), 0), at);
    }
}

TEST(MifFindBytePattern, ReadsHexTextLeniently)
{
    // The layout gives the numbers below: 100 zeros, "ab" at 100, the signature at 102 to 106, ten
    // zeros, and the signature again at 117.
    QByteArray bytes = QByteArray(100, '\0') + "ab\x43\x23\x23\x34\x01" + QByteArray(10, '\0') +
                       "\x43\x23\x23\x34\x01";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A negative start counts as 0, and a start past the last match or past the end gives -1. A
    // pattern with no usable hex digits also gives -1, not a match at the start.
    const struct
    {
        const char *hex;
        qint64 start;
        qint64 expected;
    } cases[] = {
        {"4323233401", 0, 102},
        {"43 23-23:34 01", 0, 102}, // non-hex characters are dropped
        {"4323233401f", 0, 102},    // an odd last digit is dropped
        {"4323233401", 103, 117},   // the first match at or after start
        {"4323233401", -5, 102},
        {"4323233401", 118, -1},
        {"4323233401", 5000, -1},
        {"", 0, -1},
        {"x", 0, -1},
        {"6162", 0, 100},
        {"E803FEFEFF", 0, -1},
    };
    // One buffer serves all cases, so each search has to set its own read position and cannot rely
    // on where the last one stopped.
    for (const auto &c : cases)
        EXPECT_EQ(MifUnpacker::findHexPattern(buffer, QString::fromLatin1(c.hex), c.start),
                  c.expected)
            << c.hex << " from " << c.start;
}

TEST_F(MifUnpackerTest, HeaderSplitAcrossWindowsIsFound)
{
    // Pad the first payload so that the second record's signature straddles
    // byte 8192 of the file.
    const QByteArray head = fileHead() + record(svgb(8192 - 16 - 32 - 4 - 2));
    ASSERT_EQ(head.size(), 8190);
    const QString mif = write(head + record(png()));
    ASSERT_TRUE(unpacker.unpack(mif, out()));
    EXPECT_EQ(fileNames(out()), QStringList({"Entry0000.svgb", "Entry0001.png"}));
    EXPECT_EQ(outFile("Entry0001.png"), png());
}

TEST_F(MifUnpackerTest, EmptyRecordUsesUpItsNumber)
{
    const QString mif = write(fileHead() + record(svgb()) + record({}) + record(nvg()));
    ASSERT_TRUE(unpacker.unpack(mif, out()));
    // The empty record is counted but gets no file. The next icon is still number 2, so file
    // numbers keep matching record positions.
    EXPECT_EQ(unpacker.entryCount(), 3);
    EXPECT_EQ(fileNames(out()), QStringList({"Entry0000.svgb", "Entry0002.nvg"}));
}

TEST_F(MifUnpackerTest, ThousandAndOneEntriesNumberOnToEntry1000)
{
    QByteArray bytes = fileHead();
    // Payload sizes change from record to record, so a scan that stepped by a constant distance
    // would fail.
    for (int i = 0; i < 1001; ++i)
        bytes += record(nvg(4 + i % 5));
    ASSERT_TRUE(unpacker.unpack(write(bytes), out()));
    EXPECT_EQ(unpacker.entryCount(), 1001);
    const QStringList files = fileNames(out());
    ASSERT_EQ(files.size(), 1001);
    EXPECT_EQ(files.first(), QStringLiteral("Entry0000.nvg"));
    EXPECT_EQ(files[999], QStringLiteral("Entry0999.nvg"));
    EXPECT_EQ(files.last(), QStringLiteral("Entry1000.nvg"));
}

TEST_F(MifUnpackerTest, RecordTooCloseToTheEndKeepsWhatThereIsOfItsHeader)
{
    // Twenty bytes hold the signature but not the whole 32-byte header. There is no payload to cut
    // out, so the entry is made of these header bytes and, being of no known type, is named .dat.
    const QByteArray stub = record({}).left(20);
    const QString mif = write(fileHead() + record(svgb()) + stub);
    ASSERT_TRUE(unpacker.unpack(mif, out()));
    EXPECT_EQ(unpacker.entryCount(), 2);
    EXPECT_EQ(outFile("Entry0001.dat"), stub);

    // Exactly 32 bytes of header and nothing after: an empty entry.
    MifUnpacker second;
    const QString exact = write(fileHead() + record(svgb()) + record({}), "exact.mif");
    const QString out2 = dir.filePath("out2");
    ASSERT_TRUE(second.unpack(exact, out2));
    EXPECT_EQ(second.entryCount(), 2);
    EXPECT_EQ(fileNames(out2), QStringList({"Entry0000.svgb"}));
}

TEST_F(MifUnpackerTest, OnlyEntryWritesThatEntryAndStops)
{
    const QString mif = write(fileHead() + record(svgText()) + record(svgb()) + record(png()));
    // The third argument picks one entry by its number, and the file keeps that number in its
    // name.
    ASSERT_TRUE(unpacker.unpack(mif, out(), 1));
    EXPECT_EQ(fileNames(out()), QStringList({"Entry0001.svgb"}));
    EXPECT_EQ(unpacker.entryCount(), 1);

    MifUnpacker beyond;
    const QString out2 = dir.filePath("out2");
    // A number beyond the last record is no error: the call succeeds, counts all three records and
    // writes nothing. The count therefore does not tell how many files were written.
    EXPECT_TRUE(beyond.unpack(mif, out2, 7));
    EXPECT_EQ(beyond.entryCount(), 3);
    EXPECT_TRUE(fileNames(out2).isEmpty());
}

// Nothing to unpack is a failure, never "0 icons", and the output folder
// stays as it was: not made when missing, untouched when it exists.
TEST_F(MifUnpackerTest, MissingEmptyAndRecordlessFilesFailAndLeaveTheFolderAlone)
{
    const struct
    {
        const char *what;
        QString mif;
        MifUnpacker::Failure failure;
    } cases[] = {
        {"missing", dir.filePath("absent.mif"), MifUnpacker::Failure::CannotOpen},
        {"empty", write({}, "empty.mif"), MifUnpacker::Failure::NoEntries},
        // A PNG renamed to .mif: the first thing a user will try.
        {"no record", write(png(3000), "picture.mif"), MifUnpacker::Failure::NoEntries},
    };
    const QString existing = dir.filePath("existing");
    writeAll(existing + QStringLiteral("/keep.txt"), "kept");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Status unpacked = unpacker.unpack(c.mif, out() + QStringLiteral("\\"));
        EXPECT_FALSE(unpacked.ok());
        // The same unpacker runs through all cases, so the failure and the count have to be set
        // anew by each run.
        EXPECT_EQ(unpacker.failure(), c.failure);
        EXPECT_EQ(unpacker.entryCount(), 0);
        EXPECT_FALSE(unpacked.error().isEmpty());
        if (c.failure == MifUnpacker::Failure::NoEntries) {
            EXPECT_EQ(unpacked.message(), MifUnpacker::corruptedMessage());
        }
        EXPECT_FALSE(QFileInfo::exists(out()));
        // The same input is tried on a folder that already exists, where the file from before must
        // still be the only one.
        EXPECT_FALSE(unpacker.unpack(c.mif, existing));
        EXPECT_EQ(fileNames(existing), QStringList{QStringLiteral("keep.txt")});
        // Scanning takes no output folder but has to fail for the same reason as unpacking.
        MifUnpacker scan;
        EXPECT_FALSE(scan.scanRecords(c.mif));
        EXPECT_EQ(scan.failure(), c.failure);
    }

    // The signature without its version byte is not a record.
    MifUnpacker other;
    // The first four bytes match but the fifth is 02 instead of 01, so the scan finds no record
    // although a valid payload follows.
    EXPECT_FALSE(other.scanRecords(write(fileHead() + "C##4\x02" + svgb(), "v2.mif")));
}

TEST_F(MifUnpackerTest, WriteFailureStopsTheScanAndKeepsEarlierFiles)
{
    const QString mif = write(fileHead() + record(svgText()) + record(svgb()) + record(png()));
    // A folder where the second entry's file must go makes that write fail.
    ASSERT_TRUE(QDir().mkpath(out() + QStringLiteral("/Entry0001.svgb")));
    const Status unpacked = unpacker.unpack(mif, out());
    EXPECT_FALSE(unpacked.ok());
    EXPECT_EQ(unpacker.failure(), MifUnpacker::Failure::WriteFailed);
    EXPECT_TRUE(unpacked.error().contains(QStringLiteral("Entry0001.svgb")));
    // Just the entry that was written in full is counted; the one that failed is not.
    EXPECT_EQ(unpacker.entryCount(), 1);
    EXPECT_EQ(outFile("Entry0000.svg"), svgText());
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/Entry0002.png")));
}

// New names are created in place, names already there are replaced by a
// whole new file: an earlier, longer icon must leave nothing behind.
TEST_F(MifUnpackerTest, UnpackingAgainReplacesEarlierFilesWhole)
{
    const QString mif = write(fileHead() + record(svgText()) + record(svgb()));
    // The old file begins with the same text and is 4096 bytes longer. Writing over it without
    // cutting it off would leave the x bytes at the end.
    writeAll(out() + QStringLiteral("/Entry0000.svg"), svgText() + QByteArray(4096, 'x'));
    ASSERT_TRUE(unpacker.unpack(mif, out()));
    EXPECT_EQ(outFile("Entry0000.svg"), svgText());
    EXPECT_EQ(outFile("Entry0001.svgb"), svgb());
    // Hidden files are listed too, so a temporary file left over from the replacement would be
    // noticed.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Entry0000.svg", "Entry0001.svgb"}));
}

TEST_F(MifUnpackerTest, OutputFolderThatCannotBeMadeIsReported)
{
    const QString mif = write(fileHead() + record(svgb()));
    writeAll(dir.filePath("plain"), "a file, not a folder");
    // The parent of the wanted folder is a plain file, so the folder cannot be created whatever
    // the permissions are.
    const Status unpacked = unpacker.unpack(mif, dir.filePath("plain/sub"));
    EXPECT_FALSE(unpacked.ok());
    EXPECT_EQ(unpacker.failure(), MifUnpacker::Failure::CannotCreateFolder);
    EXPECT_FALSE(unpacked.error().isEmpty());

    // A folder given as the pack exists but cannot be opened for reading, which counts as
    // CannotOpen and not as a pack without entries.
    EXPECT_FALSE(unpacker.unpack(dir.path(), out()));
    EXPECT_EQ(unpacker.failure(), MifUnpacker::Failure::CannotOpen);
}

// Record offsets and payload lengths as the record headers give them, read
// independently of the scanner.
QList<std::pair<qsizetype, qsizetype>> recordsByHeaders(const QByteArray &mif)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    const QByteArray sig("C##4\x01", 5);
    // Goes on one byte after each hit instead of jumping over the payload, so a wrong length in
    // one header cannot hide the next record. The length is the word 12 bytes into the header.
    for (qsizetype at = mif.indexOf(sig); at >= 0; at = mif.indexOf(sig, at + 1))
        found.append({at, qsizetype(wordAt(mif, at + 12))});
    return found;
}

TEST_F(MifUnpackerTest, RealThemePackUnpacksToItsRecordPayloads)
{
    const QByteArray mif = readAll(testsupport::phonePath(kTheme));
    // The size and the record count pin the fixture down, so an exchanged file shows up here and
    // not as a puzzling mismatch further on.
    ASSERT_EQ(mif.size(), 983924);
    const auto records = recordsByHeaders(mif);
    ASSERT_EQ(records.size(), 760);
    // Read whole, and through the moving window used for very large files.
    for (const qint64 wholeReadLimit : {MifUnpacker::kMaxWholeRead, qint64(0)}) {
        SCOPED_TRACE(wholeReadLimit);
        // Files from the first round would hide a failure in the second. Removing a folder that
        // does not exist yet also succeeds, so the first round passes.
        ASSERT_TRUE(QDir(out()).removeRecursively());
        unpacker.setWholeReadLimit(wholeReadLimit);
        ASSERT_TRUE(unpacker.unpack(testsupport::phonePath(kTheme), out()));
        EXPECT_EQ(unpacker.entryCount(), 760);
        const QStringList files = fileNames(out());
        ASSERT_EQ(files.size(), 760);
        int svgbCount = 0;
        for (int i = 0; i < 760; ++i) {
            const auto [at, length] = records[i];
            // The unpacker cuts at signatures and the expected bytes come from the header's
            // length. Both must give the same payload for each record.
            ASSERT_EQ(outFile(files[i]), mif.mid(at + 32, length)) << files[i].toStdString();
            svgbCount += files[i].endsWith(QLatin1String(".svgb"));
        }
        // The bytes could all be right while the types were judged wrongly; this count checks the
        // endings.
        EXPECT_EQ(svgbCount, 49);
    }
}

TEST_F(MifUnpackerTest, TruncatedRealPackGivesTheWholeIconsBeforeTheCut)
{
    const QByteArray whole = readAll(testsupport::phonePath(kTheme));
    // Half of 983924 plus 7 leaves 491969 bytes, a cut that falls inside a record.
    const QByteArray cut = whole.left(whole.size() / 2 + 7);
    const QString mif = write(cut);
    const auto records = recordsByHeaders(cut);
    for (const qint64 wholeReadLimit : {MifUnpacker::kMaxWholeRead, qint64(0)}) {
        SCOPED_TRACE(wholeReadLimit);
        ASSERT_TRUE(QDir(out()).removeRecursively());
        unpacker.setWholeReadLimit(wholeReadLimit);
        ASSERT_TRUE(unpacker.unpack(mif, out()));
        // The record that was cut through still counts, because its signature lies before the cut.
        EXPECT_EQ(unpacker.entryCount(), records.size());
        const QStringList files = fileNames(out());
        ASSERT_EQ(files.size(), records.size());
        // Leaves out the last record, whose header promises more than the cut file holds. The
        // others are compared with the whole pack, so they must have come through complete.
        for (qsizetype i = 0; i + 1 < records.size(); ++i)
            ASSERT_EQ(outFile(files[i]), whole.mid(records[i].first + 32, records[i].second));
        // The cut record holds what is left of it (no NVG has an end marker).
        EXPECT_EQ(outFile(files.last()), cut.mid(records.last().first + 32));
    }
}

} // namespace
