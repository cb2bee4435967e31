// NVG on the real theme pack: every record decodes, golden values of chosen
// icons, the drawing's orientation and fit, and the exported SVG drawn by
// another renderer (librsvg's rsvg-convert) matching our own drawing.
#include "mif/miflisting.h"
#include "mif/nvgdecoder.h"
#include "mif/nvgsvg.h"
#include "mif/pictures/iconpicture.h"
#include "mif/pictures/nvgpainter.h"
#include "nvgbytes.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace nvgbytes;

namespace {

const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");

// The payloads of the theme pack, by record index.
const QList<QByteArray> &themePayloads()
{
    static const QList<QByteArray> payloads = [] {
        const QString path = testsupport::phonePath(kTheme);
        const MifListing listing = listMif(path);
        QFile file(path);
        QList<QByteArray> out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const MifRecordInfo &r : listing.records) {
            file.seek(r.entry.offset);
            out << file.read(r.entry.length);
        }
        return out;
    }();
    return payloads;
}

nvg::Drawing themeIcon(int index)
{
    const Result<nvg::Drawing> d = nvg::decode(themePayloads().value(index));
    EXPECT_TRUE(d.ok()) << index << ": " << d.error().toStdString();
    return d ? d.value() : nvg::Drawing();
}

QList<double> m6(const nvg::Matrix &m)
{
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

void expectNear(const QList<double> &actual, const QList<double> &expected, double within = 1e-3)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], within) << "at " << i;
}

// Pixels whose premultiplied channels differ by more than 8 of 255.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += d > 8;
        }
    }
    return differing;
}

// The summed alpha of columns left..right-1 and rows top..bottom-1.
int alphaIn(const QImage &image, int left, int right, int top, int bottom)
{
    int sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// The path count the encoder writes after the command list (the decoder
// does not read it): in every real payload the number of DRAW_PATH
// commands. Found here by walking the commands with their inline operands.
int pathCountField(const QByteArray &b)
{
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    const int header = u16(4), sections = u16(header);
    qsizetype at = header + 2 + 2 * sections + (sections % 2 == 0 ? 2 : 0);
    const int commands = u16(at);
    at += 4;
    for (int i = 0; i < commands; ++i) {
        const quint32 word = qFromLittleEndian<quint32>(b.constData() + at);
        const int opcode = int(word >> 24), type = int(word >> 16 & 0xFF);
        at += 4;
        if (opcode == 9 || opcode == 11)
            at += 4;
        if (opcode == 8)
            at += 4 * (type == 0   ? 6
                       : type == 1 ? 0
                                   : ((type & 8) ? 4 : 2 * bool(type & 2) + 2 * bool(type & 4)) +
                                         2 * bool(type & 16));
    }
    return u16(at);
}

} // namespace

TEST(NvgRealPayloads, EveryThemeIconDecodes)
{
    const QList<QByteArray> &payloads = themePayloads();
    ASSERT_EQ(payloads.size(), 760);
    int nvgCount = 0, empty = 0, strokes = 0;
    for (int i = 0; i < payloads.size(); ++i) {
        if (!nvg::isNvg(payloads[i]))
            continue;
        ++nvgCount;
        const nvg::Drawing d = themeIcon(i);
        EXPECT_TRUE(d.warnings.isEmpty()) << i;
        EXPECT_TRUE(d.hasViewBox) << i;
        EXPECT_EQ(d.draws.size(), pathCountField(payloads[i])) << i;
        empty += d.draws.isEmpty();
        for (const nvg::Draw &draw : d.draws)
            strokes += draw.stroke;
    }
    EXPECT_EQ(nvgCount, 711);
    EXPECT_EQ(empty, 20); // the 62-byte icons: no sections, no commands
    EXPECT_EQ(strokes, 71);
}

// Values read by hand from the bytes of two records.
TEST(NvgRealPayloads, GoldenValues)
{
    // Record 1: a 100 x 100 square of three relative lines, under a
    // gradient whose matrix only translates.
    nvg::Drawing d = themeIcon(1);
    expectNear({d.viewX, d.viewY, d.viewWidth, d.viewHeight}, {0, 0, 100, 100});
    ASSERT_EQ(d.draws.size(), 1);
    EXPECT_EQ(d.paths[0].values, QList<double>({0, 0, 100, 0, 100, 100, 0, 100}));
    const nvg::Paint &g = d.draws[0].fillPaint;
    ASSERT_EQ(g.kind, nvg::Paint::Kind::Linear);
    expectNear({g.x0, g.y0, g.x1, g.y1}, {625.3203, 229.9199, 625.3203, 329.9199});
    expectNear(m6(g.matrix), {1, 0, 0, 1, -575.3203, -229.9199});
    ASSERT_EQ(g.stops.size(), 6);
    expectNear({g.stops[0].offset, g.stops[0].r * 255, g.stops[0].g * 255, g.stops[0].b * 255,
                g.stops[0].a},
               {0, 13, 1, 33, 1}, 0.5);
    EXPECT_EQ(g.stops[5].offset, 1);

    // Record 638, a calculator "%" key: the slash is a bar turned 45 degrees
    // by SET_TRANSFORMATION type 0, the two dots are relative arcs.
    d = themeIcon(638);
    ASSERT_EQ(d.draws.size(), 7);
    expectNear(m6(d.draws[4].transform), {0.7072, 0.7070, -0.7070, 0.7072, 27.0496, -12.9963});
    for (int i : {0, 1, 2, 3, 5, 6})
        EXPECT_TRUE(d.draws[i].transform.isIdentity()) << i;
    const nvg::Path &dot = d.paths[d.draws[5].path];
    ASSERT_EQ(dot.ops.value(1), nvg::PathOp::Arc);
    expectNear(dot.values.mid(2, 7), {3.15, 3.15, 0, 0, 1, 20.515, 20.611});
}

// y-down as stored: the warning triangle (record 286) points up, the
// calculator's "7" (674) has its bar at the top, its "." (675) sits low and
// its "/" (665) leans right.
TEST(NvgPainter, ThemeIconsAreUpright)
{
    const QImage triangle = nvg::render(themeIcon(286), 64, 64);
    EXPECT_GT(alphaIn(triangle, 0, 64, 40, 56), 2 * alphaIn(triangle, 0, 64, 8, 24));
    const QImage seven = nvg::render(themeIcon(674), 64, 64);
    EXPECT_GT(alphaIn(seven, 0, 64, 0, 21), 2 * alphaIn(seven, 0, 64, 43, 64));
    const QImage dot = nvg::render(themeIcon(675), 64, 64);
    EXPECT_GT(alphaIn(dot, 0, 64, 32, 64), 0);
    EXPECT_EQ(alphaIn(dot, 0, 64, 0, 32), 0);
    const QImage slash = nvg::render(themeIcon(665), 64, 64);
    EXPECT_GT(alphaIn(slash, 32, 64, 0, 32), 2 * alphaIn(slash, 0, 32, 0, 32));
    EXPECT_GT(alphaIn(slash, 0, 32, 32, 64), 2 * alphaIn(slash, 32, 64, 32, 64));
}

// The view box is fitted and centred; what lies outside it stays visible
// where the fit leaves room; without a view box coordinates are pixels.
TEST(NvgPainter, ViewBoxFitAndPixels)
{
    CommandSection icon = redSquare(); // 10..30 in a 100 x 100 box
    QImage image = nvg::render(nvg::decode(icon.build()).value(), 100, 100);
    EXPECT_EQ(image.pixel(20, 20), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(35, 20)), 0);

    icon.viewBox[2] = 200; // 200 x 100 onto 100 x 100: half size, 25 down
    image = nvg::render(nvg::decode(icon.build()).value(), 100, 100);
    EXPECT_EQ(image.pixel(10, 35), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(10, 20)), 0);

    icon.viewBox[1] = 20; // the square's top half lies above the box
    image = nvg::render(nvg::decode(icon.build()).value(), 100, 100);
    EXPECT_EQ(image.pixel(10, 22), qRgba(255, 0, 0, 255));

    icon.viewBox[2] = 0; // no view box: pixels
    image = nvg::render(nvg::decode(icon.build()).value(), 64, 64);
    EXPECT_EQ(image.pixel(29, 29), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
}

// Geometry far beyond the picture (a fuzzed file once crashed Qt's gradient
// fill with it) is drawn as the gradient's colour at the picture's centre.
TEST(NvgPainter, GradientsFarBeyondThePicture)
{
    const struct
    {
        QByteArray paint;
        int grey; // of the black-to-white default ramp
    } cases[] = {
        {radialPaint(4e34f, 1.6e29f, 4e34f, 1.6e29f, 7.6e-6f), 255}, // far outside: the last stop
        {linearPaint(-1e9f, 0, 1e9f, 0), 127},                       // half way
        {linearPaint(0, 0, 1e-9f, 0), 255},                          // too short to resolve
    };
    for (const auto &c : cases) {
        CommandSection icon = redSquare();
        icon.sections[0] = raw(c.paint);
        const QImage image = nvg::render(nvg::decode(icon.build()).value(), 100, 100);
        const QRgb p = image.pixel(20, 20);
        EXPECT_NEAR(qRed(p), c.grey, 2);
        EXPECT_EQ(qAlpha(p), 255);
    }
}

TEST(NvgPainter, IconPictureDrawsOrExplains)
{
    iconpicture::Picture p = iconpicture::draw(themePayloads().value(1), "Entry0001.nvg", 84);
    EXPECT_EQ(p.kind, QStringLiteral("nvg"));
    EXPECT_TRUE(p.status.isEmpty());
    EXPECT_EQ(p.image.size(), QSize(84, 84));
    EXPECT_EQ(qAlpha(p.image.pixel(42, 42)), 255);

    p = iconpicture::draw(themePayloads().value(1).left(70), "Entry0001.nvg", 84);
    EXPECT_TRUE(p.image.isNull());
    EXPECT_EQ(p.status, iconpicture::kNvgNotSupported);
    EXPECT_TRUE(p.reason.contains(QStringLiteral("past the icon's end"))) << p.reason.toStdString();

    CommandSection wide = redSquare();
    wide.viewBox[2] = 20000;
    p = iconpicture::draw(wide.build(), "wide.nvg", 84);
    EXPECT_EQ(p.status, iconpicture::kTooBig);
}

// Every NVG icon of the theme pack as SVG, drawn at 64 px by rsvg-convert
// (one sheet of nested svg elements, one run) and by our own painter:
// at most 1 % of an icon's pixels may differ by more than 8 of 255.
TEST(NvgRsvgAgreement, ThemeIconsDrawTheSameInLibrsvg)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    ASSERT_FALSE(rsvg.isEmpty()) << "rsvg-convert is missing: scripts/install-deps installs "
                                    "librsvg2-bin";
    constexpr int kCell = 64, kColumns = 27;
    QList<int> indexes;
    QList<nvg::Drawing> drawings;
    for (int i = 0; i < themePayloads().size(); ++i) {
        if (nvg::isNvg(themePayloads()[i])) {
            indexes << i;
            drawings << themeIcon(i);
        }
    }
    ASSERT_EQ(indexes.size(), 711);
    const int rows = int(indexes.size() + kColumns - 1) / kColumns;
    QByteArray sheet = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                       QByteArray::number(kColumns * kCell) + "\" height=\"" +
                       QByteArray::number(rows * kCell) + "\">\n";
    for (int n = 0; n < indexes.size(); ++n) {
        nvg::SvgOptions options;
        options.width = options.height = kCell;
        options.declaration = false;
        options.idPrefix = 'i' + QByteArray::number(n) + '_';
        sheet += "<g transform=\"translate(" + QByteArray::number(n % kColumns * kCell) + ' ' +
                 QByteArray::number(n / kColumns * kCell) + ")\">" +
                 nvg::toSvg(drawings[n], options) + "</g>\n";
    }
    sheet += "</svg>\n";
    QTemporaryDir dir;
    testsupport::writeAll(dir.filePath("sheet.svg"), sheet);
    QProcess run;
    run.start(rsvg, {dir.filePath("sheet.svg"), "-o", dir.filePath("sheet.png")});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage theirs(dir.filePath("sheet.png"));
    ASSERT_EQ(theirs.size(), QSize(kColumns * kCell, rows * kCell));
    int worst = 0, worstIndex = -1;
    for (int n = 0; n < indexes.size(); ++n) {
        const QImage ours = nvg::render(drawings[n], kCell, kCell);
        const int d = differingPixels(
            ours, theirs.copy(n % kColumns * kCell, n / kColumns * kCell, kCell, kCell));
        EXPECT_LE(d, kCell * kCell / 100) << "record " << indexes[n];
        if (d > worst) {
            worst = d;
            worstIndex = indexes[n];
        }
    }
    std::cout << "worst: record " << worstIndex << ", " << worst << " of " << kCell * kCell
              << " pixels\n";
}
