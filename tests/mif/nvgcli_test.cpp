// quillon-cli nvg decode and mif render on NVG: the written SVG drawn by
// rsvg-convert as our tiles draw it, the exit codes, the theme pack drawn
// whole.
#include "mif/miflisting.h"
#include "mif/pictures/iconpicture.h"
#include "nvgbytes.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::runCli;
using testsupport::runCliInProcess;
using testsupport::writeAll;

namespace {

// This path is resolved by testsupport::phonePath() at each use. The record indexes and counts in
// these tests (1, 119, 638, 760 pictures, 20 blank) hold for this one pack, so a different pack
// needs new numbers.
const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");

// Finds the record's offset and length through listMif(), then reads those raw bytes straight from
// the file. An index past the end or a file that does not open gives an empty array, so the
// failure shows in the test that uses the payload. The index must not be negative.
QByteArray themeRecord(int index)
{
    const QString path = testsupport::phonePath(kTheme);
    const MifListing listing = listMif(path);
    QFile file(path);
    if (index >= listing.records.size() || !file.open(QIODevice::ReadOnly))
        return {};
    file.seek(listing.records[index].entry.offset);
    return file.read(listing.records[index].entry.length);
}

// GoogleTest builds a new fixture for each test, so each has its own directory, removed again with
// the fixture, and file names may repeat between tests.
class NvgCliTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// The file itself, as a user would hand it on: a gradient-heavy icon, the
// stroked clock face, a "%" key with its turned bar and arcs.
TEST_F(NvgCliTest, DecodedSvgDrawsInRsvgAsOurTiles)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    ASSERT_FALSE(rsvg.isEmpty()) << "rsvg-convert is missing: scripts/install-deps installs "
                                    "librsvg2-bin";
    // Each turn overwrites the same in.nvg, out.svg and out.png. The exit codes are therefore
    // asserted before an output is read; otherwise the picture of the previous record could be
    // compared.
    for (int record : {1, 119, 638}) {
        SCOPED_TRACE(record);
        const QByteArray payload = themeRecord(record);
        writeAll(path("in.nvg"), payload);
        const auto r = runCli({"nvg", "decode", path("in.nvg"), path("out.svg"), "--size", "64"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // A drawing with parts left out also exits with 0 and reports them only on standard error,
        // so the exit code alone would not prove a complete decode.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QByteArray svg = testsupport::readAll(path("out.svg"));
        EXPECT_TRUE(svg.contains("width=\"64\" height=\"64\" viewBox=\""));
        QProcess run;
        run.start(rsvg, {path("out.svg"), "-o", path("out.png")});
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitCode(), 0);
        // Premultiplying scales colour by alpha, so the colour of nearly transparent pixels hardly
        // counts: red 255 at alpha 8 becomes 8.
        const QImage theirs =
            QImage(path("out.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage ours = iconpicture::draw(payload, "in.nvg", 64).image;
        // The loops below run over a fixed 64 x 64, so both pictures must have the same size
        // before any pixel is read.
        ASSERT_EQ(theirs.size(), ours.size());
        int differing = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb p = theirs.pixel(x, y), q = ours.pixel(x, y);
                // The comparison adds 0 or 1 for the channel that differs most: a difference of 8
                // still passes, 9 counts the pixel once.
                differing +=
                    std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 8;
            }
        }
        // 40 of the 4096 pixels is just under 1 %.
        EXPECT_LE(differing, 40);
    }
}

TEST_F(NvgCliTest, DecodeSizesAndRefusals)
{
    // Without --size the SVG takes the view box's size.
    writeAll(path("key.nvg"), themeRecord(638));
    auto r = runCliInProcess({"nvg", "decode", path("key.nvg"), path("key.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        testsupport::readAll(path("key.svg"))
            .contains("width=\"60\" height=\"52\" viewBox=\"-0.7849884 0.16099548 60 52\""));

    // The new output name matters: key.svg already exists, so only a fresh name can show that a
    // refused icon leaves no SVG behind.
    writeAll(path("cut.nvg"), themeRecord(638).left(100));
    r = runCliInProcess({"nvg", "decode", path("cut.nvg"), path("cut.svg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(
        "quillon-cli: " + QDir::toNativeSeparators(path("cut.nvg")).toUtf8() + ": "))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("cut.svg")));

    r = runCliInProcess({"nvg", "decode", path("missing.nvg"), path("m.svg")});
    EXPECT_EQ(r.exitCode, 1);
    // Wrong arguments exit with 2, unreadable or undecodable files with 1. key.nvg exists and
    // decodes, so the refusals that name it can only come from the missing output or the size 0.
    for (const QStringList &bad :
         {QStringList{"nvg"}, QStringList{"nvg", "encode", "a", "b"},
          QStringList{"nvg", "decode", path("key.nvg")},
          QStringList{"nvg", "decode", path("key.nvg"), "x.svg", "--size", "0"}}) {
        r = runCliInProcess(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("quillon-cli: nvg")) << r.err.toStdString();
    }
}

// A recorded stream that stops early is still written, with the warning on
// standard error and exit 0.
TEST_F(NvgCliTest, DecodeWarnsAboutWhatIsLeftOut)
{
    using namespace nvgbytes;
    // The byte 40 stands where the next record's type is read, after a complete record of type 0
    // with its four floats.
    const QByteArray records = QByteArray(1, '\0') + f32s({0, 0, 10, 10}) + QByteArray(1, 40);
    writeAll(path("tlv.nvg"), tlv(records));
    const auto r = runCliInProcess({"nvg", "decode", path("tlv.nvg"), path("tlv.svg")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("unknown record 40")) << r.err.toStdString();
    EXPECT_TRUE(testsupport::readAll(path("tlv.svg")).contains("preserveAspectRatio=\"none\""));
}

// Every record of the theme pack is drawn, the empty NVG icons as empty
// pictures.
TEST_F(NvgCliTest, RenderDrawsTheWholeThemePack)
{
    // The test does not create the png directory; the command has to.
    const auto r = runCliInProcess(
        {"mif", "render", testsupport::phonePath(kTheme), path("png"), "--size", "32"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("760 of 760 icons drawn")) << r.out.right(200).toStdString();
    EXPECT_FALSE(r.out.contains("not drawn"));
    const QStringList pngs = QDir(path("png")).entryList({"*.png"}, QDir::Files);
    // Counting files as well as reading the summary catches two records written under one name,
    // which would leave fewer than 760.
    ASSERT_EQ(pngs.size(), 760);
    int blank = 0;
    for (const QString &name : pngs) {
        const QImage image(QDir(path("png")).filePath(name));
        EXPECT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
        // The scan stops at the first pixel with any alpha; the flag stays true only when all 1024
        // are fully transparent.
        bool empty = true;
        for (int y = 0; empty && y < 32; ++y)
            for (int x = 0; empty && x < 32; ++x)
                empty = qAlpha(image.pixel(x, y)) == 0;
        blank += empty;
    }
    // The exact number works both ways: an icon that silently loses its drawing raises it, and a
    // stray pixel in an empty one lowers it.
    EXPECT_EQ(blank, 20);
}
