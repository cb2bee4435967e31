/*
 * Exercises the packing of icon files into a MIF and reads the results back, either word by word
 * or through the unpacker and the listing. Depth text is parsed into a colour and a mask code,
 * files are queued one by one or from a list file, and a single write then lays out the header,
 * the table and the records in queue order. Queued files are judged only at that write, so a
 * missing source shows up there and not when it is added. Failed writes are also checked for
 * leaving an earlier pack untouched.
 */
#include "messagesupport.h"
#include "mif/miflisting.h"
#include "mif/mifunpacker.h"
#include "mif/mifwriter.h"
#include "mifbytes.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mifbytes;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");
// A pack with a single icon, small enough to be rebuilt and compared as a whole.
const QString kDesktop = QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif");

TEST(MifDepthSwitch, MapsDepthsToDisplayModes)
{
    // A leading slash or dash is optional and letter case is ignored. The number after the comma
    // sets the mask, 1 giving 1 and 8 giving 4, and without it the mask is 0. Colour codes do not
    // rise with the depth: c12 is 10 but c16 is 7, so they cannot be calculated.
    const struct
    {
        const char *text;
        quint32 colour;
        quint32 mask;
    } cases[] = {
        {"1", 1, 0},     {"2", 2, 0},      {"4", 3, 0},     {"8", 4, 0},   {"c4", 5, 0},
        {"c8", 6, 0},    {"c12", 10, 0},   {"c16", 7, 0},   {"c24", 8, 0}, {"c32", 11, 0},
        {"/c32", 11, 0}, {"-C16,8", 7, 4}, {"/c8,1", 6, 1}, {"0", 0, 0},   {"", 0, 0},
    };
    for (const auto &c : cases) {
        const auto depth = mif::parseDepthSwitch(QString::fromLatin1(c.text));
        ASSERT_TRUE(depth.ok()) << c.text;
        EXPECT_EQ(depth.value().colour, c.colour) << c.text;
        EXPECT_EQ(depth.value().mask, c.mask) << c.text;
    }
    // Colour depths above 8 need the "c", a comma must be followed by 1 or 8, and nothing may
    // trail the number. A lone slash is refused although empty text is accepted.
    for (const char *bad : {"c33", "16", "c8,4", "c8,", "/", "c32x"})
        EXPECT_FALSE(mif::parseDepthSwitch(QString::fromLatin1(bad)).ok()) << bad;
}

TEST(MifWriterType, FollowsThePlatformPacker)
{
    EXPECT_EQ(MifWriter::iconType("a.svg", svgText()), mif::IconType::Svg);
    EXPECT_EQ(MifWriter::iconType("a.svgb", svgb()), mif::IconType::Svg);
    // The content outranks the suffix here: NVG bytes in a file named .svgb are typed as NVG.
    EXPECT_EQ(MifWriter::iconType("a.svgb", nvg()), mif::IconType::Nvg);
    // There is no type of their own for PNG or unknown data; both are filed as SVG.
    EXPECT_EQ(MifWriter::iconType("a.png", png()), mif::IconType::Svg);
    EXPECT_EQ(MifWriter::iconType("a.dat", "xyzw"), mif::IconType::Svg);
    EXPECT_EQ(MifWriter::iconType("a.BMP", "BM6\0"), mif::IconType::Bitmap);
    // The packer wants four bytes before it looks for "nvg".
    EXPECT_EQ(MifWriter::iconType("a.nvg", "nvg"), mif::IconType::Svg);
}

class MifWriterTest : public ::testing::Test
{
protected:
    // Returns the path so that a file can be written and queued in one expression.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(MifWriterTest, LaysOutHeaderTableAndRecords)
{
    const QList<std::pair<QString, QByteArray>> icons = {
        {"a.svg", svgText()},
        {"b.svgb", svgb(13)},
        {"c.nvg", nvg(7)},
        {"d.png", png(21)},
        {"e.bmp", "BM" + QByteArray(30, 'x')},
        {"f.dat", "opaque"},
    };
    // Expected type words in the order of the icons above: 2 for NVG, 0 for the bitmap and 1 for
    // the rest, PNG and unknown data included.
    const quint32 types[] = {1, 1, 2, 1, 0, 1};
    MifWriter writer;
    auto depth = mif::parseDepthSwitch("c16,8");
    ASSERT_TRUE(depth.ok());
    for (const auto &[name, bytes] : icons)
        writer.addFile(put(name, bytes), depth.value());
    // The "out" folder does not exist yet, so the write has to create it.
    const QString target = dir.filePath("out/new.mif");
    ASSERT_TRUE(writer.write(target).ok());

    const QByteArray mif = readAll(target);
    ASSERT_GE(mif.size(), 16);
    EXPECT_EQ(wordAt(mif, 0), 0x34232342u);
    EXPECT_EQ(wordAt(mif, 4), 2u);
    EXPECT_EQ(wordAt(mif, 8), 16u);
    // The table counts two entries per icon, one for the image and one for the mask: 12 for these
    // six.
    EXPECT_EQ(wordAt(mif, 12), 2u * icons.size());
    // Records start right behind the table. Six icons take 16 bytes each after the 16-byte header,
    // so the first record lies at 112.
    qsizetype expectedOffset = 16 + 16 * icons.size();
    for (qsizetype k = 0; k < icons.size(); ++k) {
        const QByteArray &payload = icons[k].second;
        const qsizetype entry = 16 + 16 * k;
        // Icon and mask entry both name the whole record.
        EXPECT_EQ(wordAt(mif, entry), quint32(expectedOffset));
        // The table's length covers the 32-byte record header, while the record's own length field
        // counts the payload alone. For f.dat with its 6 bytes these are 38 and 6.
        EXPECT_EQ(wordAt(mif, entry + 4), quint32(32 + payload.size()));
        EXPECT_EQ(wordAt(mif, entry + 8), quint32(expectedOffset));
        EXPECT_EQ(wordAt(mif, entry + 12), quint32(32 + payload.size()));
        const qsizetype r = expectedOffset;
        EXPECT_EQ(wordAt(mif, r), 0x34232343u);
        EXPECT_EQ(wordAt(mif, r + 4), 1u);
        EXPECT_EQ(wordAt(mif, r + 8), 32u);
        EXPECT_EQ(wordAt(mif, r + 12), quint32(payload.size()));
        EXPECT_EQ(wordAt(mif, r + 16), types[k]) << icons[k].first.toStdString();
        // Colour 7 and, eight bytes on, mask 4 are what "c16,8" parses to.
        EXPECT_EQ(wordAt(mif, r + 20), 7u);
        EXPECT_EQ(wordAt(mif, r + 24), 0u);
        EXPECT_EQ(wordAt(mif, r + 28), 4u);
        EXPECT_EQ(mif.mid(r + 32, payload.size()), payload);
        // Records follow each other without padding, whatever the payload length. One filler byte
        // would shift every later offset and the final size.
        expectedOffset += 32 + payload.size();
    }
    EXPECT_EQ(mif.size(), expectedOffset);
}

TEST_F(MifWriterTest, PackedIconsUnpackToTheSameFiles)
{
    // Real SVG text comes last: it ends with a line break after </svg>, which
    // the unpacker cuts off for the last entry.
    const QByteArray realSvg =
        readAll(testsupport::phonePath("svg/sf.app.homescreen__qgn_move_frame.svg"));
    const QByteArray realSvgb = readAll(testsupport::phonePath(
        "svgb/EXTRACTED_sf.app.homescreen__profile_2001cb7c_icon_entry0.svgb"));
    // Guards the last check of this test, which chops exactly one byte from the SVG.
    ASSERT_TRUE(realSvg.endsWith("</svg>\n"));
    ASSERT_FALSE(realSvgb.isEmpty());
    MifWriter writer;
    writer.addFile(put("1.svgb", realSvgb));
    writer.addFile(put("2.nvg", nvg(300)));
    writer.addFile(put("3.png", png(500)));
    writer.addFile(put("4.svg", realSvg));
    ASSERT_TRUE(writer.write(dir.filePath("pack.mif")).ok());

    MifUnpacker unpacker;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(unpacker.unpack(dir.filePath("pack.mif"), out));
    // Source names are not kept: the number comes from the position in the pack and the suffix
    // from the kind of icon.
    EXPECT_EQ(fileNames(out),
              QStringList({"Entry0000.svgb", "Entry0001.nvg", "Entry0002.png", "Entry0003.svg"}));
    EXPECT_EQ(readAll(out + "/Entry0000.svgb"), realSvgb);
    EXPECT_EQ(readAll(out + "/Entry0001.nvg"), nvg(300));
    EXPECT_EQ(readAll(out + "/Entry0002.png"), png(500));
    EXPECT_EQ(readAll(out + "/Entry0003.svg"), realSvg.chopped(1));
}

TEST_F(MifWriterTest, RepacksTheRealDesktopIconByteForByte)
{
    MifUnpacker unpacker;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(unpacker.unpack(testsupport::phonePath(kDesktop), out));
    MifWriter writer;
    // The platform built this icon with depth c8 and a soft (8-bit) mask.
    writer.addFile(out + "/Entry0000.svgb", mif::parseDepthSwitch("/c8,8").value());
    ASSERT_TRUE(writer.write(dir.filePath("again.mif")).ok());
    // Comparing whole files also covers the header, the table and the depth fields, which a
    // comparison of payloads would miss.
    EXPECT_EQ(readAll(dir.filePath("again.mif")), readAll(testsupport::phonePath(kDesktop)));
}

TEST_F(MifWriterTest, RealThemeRoundTripKeepsPayloadsAndShiftsIdsAfterTheMbmIcon)
{
    MifUnpacker first;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(first.unpack(testsupport::phonePath(kTheme), out));
    MifWriter writer;
    // Ids follow the order of queueing, so the files must be added in entry order.
    for (const QString &name : fileNames(out))
        writer.addFile(out + QLatin1Char('/') + name);
    ASSERT_TRUE(writer.write(dir.filePath("re.mif")).ok());

    MifUnpacker second;
    const QString out2 = dir.filePath("out2");
    ASSERT_TRUE(second.unpack(dir.filePath("re.mif"), out2));
    const QStringList names = fileNames(out);
    // Equal name lists come first, so that the loop compares the same entries on both sides.
    ASSERT_EQ(fileNames(out2), names);
    for (const QString &name : names)
        ASSERT_EQ(readAll(out2 + '/' + name), readAll(out + '/' + name)) << name.toStdString();

    // The original table names two icons (ids 16410/16411 and 17806/17807)
    // that live in the companion .mbm; the repack has no such gaps, so the
    // ids of the records after each come out two lower.
    const MifListing before = listMif(testsupport::phonePath(kTheme));
    const MifListing after = listMif(dir.filePath("re.mif"));
    ASSERT_TRUE(before.tableUsed) << testsupport::english(before.tableProblem);
    ASSERT_TRUE(after.tableUsed) << testsupport::english(after.tableProblem);
    ASSERT_EQ(before.records.size(), 760);
    ASSERT_EQ(after.records.size(), 760);
    // Ids start at 16384 and go up by two per record, so record 12 has 16408. Record 13 would have
    // 16410 but for the first gap, which moves it to 16412.
    EXPECT_EQ(before.records[12].ids, QList<int>({16408, 16409}));
    EXPECT_EQ(before.records[13].ids, QList<int>({16412, 16413}));
    for (int r = 0; r < 760; ++r) {
        // Record 709 is still two ahead, at 17804 and 17805. Record 710 skips 17806 and 17807 and
        // starts at 17808, four ahead of its place in the repack.
        const int shift = r < 13 ? 0 : r < 710 ? 2 : 4;
        ASSERT_EQ(after.records[r].ids, QList<int>({16384 + 2 * r, 16385 + 2 * r}));
        ASSERT_EQ(before.records[r].ids, QList<int>({16384 + 2 * r + shift, 16385 + 2 * r + shift}))
            << "record " << r;
    }
}

TEST_F(MifWriterTest, ListLinesReadBackWithTheirDepths)
{
    QTemporaryDir tools;
    writeAll(tools.filePath("tmp/work/Entry0000.svg"), svgText());
    writeAll(tools.filePath("tmp/work/Entry0001.png"), png());
    writeAll(tools.filePath("tmp/work/tmp/Entry0002.svgb"), svgb());
    writeAll(tools.filePath("tmp/work/Entry 3.nvg"), nvg());
    // The lines vary on purpose: a depth of 0 writes no switch, an empty line follows the second
    // icon, the third path uses forward slashes, and the last line has a space in its path and no
    // line break.
    const QString list = MifWriter::listLine("c32", "tmp\\work\\Entry0000.svg") +
                         MifWriter::listLine("0", "tmp\\work\\Entry0001.png") + "\r\n" +
                         MifWriter::listLine("c16,8", "tmp/work/tmp/Entry0002.svgb") +
                         "/A -c8 tmp\\work\\Entry 3.nvg";
    EXPECT_TRUE(list.startsWith(" /c32 tmp\\work\\Entry0000.svg\r\n tmp\\work\\Entry0001.png\r\n"));
    writeAll(tools.filePath("svgs.lst"), list.toUtf8());

    MifWriter writer;
    ASSERT_TRUE(writer.addList(tools.filePath("svgs.lst")).ok());
    const QList<MifSource> &s = writer.sources();
    ASSERT_EQ(s.size(), 4);
    // The list's paths are relative, yet they resolve to files beside the list. Canonical paths
    // make the comparison independent of how the path is spelled.
    EXPECT_EQ(QFileInfo(s[0].path).canonicalFilePath(),
              QFileInfo(tools.filePath("tmp/work/Entry0000.svg")).canonicalFilePath());
    // Reading the bytes back shows that "Entry 3.nvg" was taken as one path and not cut at the
    // space.
    EXPECT_EQ(readAll(s[3].path), nvg());
    const quint32 colours[] = {11, 0, 7, 6};
    const quint32 masks[] = {0, 0, 4, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].depth.colour, colours[i]) << i;
        EXPECT_EQ(s[i].depth.mask, masks[i]) << i;
        // Only the last line carries /A, and the flag must not spill over to other icons.
        EXPECT_EQ(s[i].depth.animated, i == 3) << i;
    }
    ASSERT_TRUE(writer.write(tools.filePath("x.mif")).ok());
    // Four icons give eight table entries.
    EXPECT_EQ(wordAt(readAll(tools.filePath("x.mif")), 12), 8u);
}

TEST_F(MifWriterTest, BadListsAreRejectedWithTheLine)
{
    writeAll(dir.filePath("a.svg"), svgText());
    writeAll(dir.filePath("bad.lst"), " /c32 a.svg\r\n /c99 a.svg\r\n");
    MifWriter writer;
    const Status bad = writer.addList(dir.filePath("bad.lst"));
    EXPECT_FALSE(bad.ok());
    ASSERT_EQ(bad.message().key(), msg::MifListLine) << bad.error().toStdString();
    // Lines are counted from 1, so the bad depth on the second line is reported as 2.
    EXPECT_EQ(bad.message().argText(1), "2");
    EXPECT_TRUE(testsupport::mentions(bad.message(), msg::MifUnknownDepth));
    // The first line was valid, yet it is not kept: a list is taken whole or not at all.
    EXPECT_TRUE(writer.sources().isEmpty());
    EXPECT_FALSE(writer.addList(dir.filePath("absent.lst")).ok());
}

TEST_F(MifWriterTest, FailedPackLeavesTheExistingMifWhole)
{
    const QString target = put("keep.mif", "the user's old pack");
    MifWriter writer;
    // A readable icon precedes the missing one, so the pack fails with one good source already
    // queued.
    writer.addFile(put("a.svg", svgText()));
    writer.addFile(dir.filePath("missing.png"));
    const Status result = writer.write(target);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error().contains("missing.png")) << result.error().toStdString();
    EXPECT_EQ(readAll(target), QByteArray("the user's old pack"));

    // A target whose folder cannot exist.
    put("plain", "not a folder");
    MifWriter one;
    one.addFile(dir.filePath("a.svg"));
    EXPECT_FALSE(one.write(dir.filePath("plain/x.mif")).ok());
    // A source that is a folder is not an icon.
    MifWriter folder;
    folder.addFile(dir.path());
    EXPECT_FALSE(folder.write(target).ok());
    // The refused folder must leave the old pack as whole as the missing file did.
    EXPECT_EQ(readAll(target), QByteArray("the user's old pack"));
}

} // namespace
