// NVG-TLV (recorded OpenVG calls, no real sample exists) on hand-built
// streams, and one test per pitfall of malformed NVG input.
#include "messagesupport.h"
#include "mif/nvgdecoder.h"
#include "nvgbytes.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace nvgbytes;
using nvg::PathOp;

namespace {

QByteArray op(int code)
{
    return QByteArray(1, char(code));
}

QByteArray clear(float w, float h)
{
    return op(0) + f32s({0, 0, w, h});
}
QByteArray seti(int param, int value)
{
    return op(1) + u16(quint16(param)) + u16(quint16(value));
}
QByteArray createPaint(quint32 handle)
{
    return op(22) + u32(handle);
}
QByteArray setColor(quint32 handle, quint32 rgba)
{
    return op(7) + u32(handle) + u32(rgba);
}
QByteArray setPaint(quint32 handle, int modes)
{
    return op(8) + u32(handle) + QByteArray(1, char(modes));
}
QByteArray paramI(quint32 handle, int param, int value)
{
    return op(4) + u32(handle) + u16(quint16(param)) + u16(quint16(value));
}
QByteArray paramF(quint32 handle, int param, float value)
{
    return op(5) + u32(handle) + u16(quint16(param)) + f32(value);
}
QByteArray paramFv(quint32 handle, int param, const QList<float> &values, quint32 count = 0)
{
    QByteArray out =
        op(6) + u32(handle) + u16(quint16(param)) + u32(count ? count : quint32(values.size()));
    for (float v : values)
        out += f32(v);
    return out;
}
QByteArray rect(float x, float y, float w, float h)
{
    return op(18) + u32(1) + f32s({x, y, w, h});
}
QByteArray drawPath(int modes)
{
    return op(16) + u32(1) + u16(quint16(modes));
}
QByteArray createPath(int dataType, float scale, float bias)
{
    return op(23) + u32(0) + QByteArray(1, char(dataType)) + f32s({scale, bias}) + u32(0) + u32(0) +
           u32(0) + u32(1);
}
QByteArray appendPath(const QByteArray &segments, const QList<qint32> &values)
{
    QByteArray out =
        op(15) + u32(1) + u16(quint16(segments.size())) + segments + u16(quint16(values.size()));
    for (qint32 v : values)
        out += u32(quint32(v));
    return out;
}

constexpr int kMatrixMode = 0x1100, kFillRule = 0x1101, kPaintType = 0x1A00;
constexpr int kRampStops = 0x1A03, kLinear = 0x1A04;

// A red rectangle drawn into a 40 x 20 clear.
QByteArray redRect()
{
    return clear(40, 20) + createPaint(7) + setColor(7, 0xFF0000FF) + setPaint(7, 2) +
           rect(5, 2, 10, 4) + drawPath(2);
}

nvg::Drawing decoded(const QByteArray &bytes)
{
    const Result<nvg::Drawing> d = nvg::decode(bytes);
    EXPECT_TRUE(d.ok()) << d.error().toStdString();
    return d ? d.value() : nvg::Drawing();
}

QList<double> m6(const nvg::Matrix &m)
{
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

} // namespace

// The clear's size maps onto the target without keeping the aspect, and the
// recorded y-up drawing is turned y-down inside it.
TEST(NvgTlv, ClearSetsTheTargetAndTheFlip)
{
    const nvg::Drawing d = decoded(tlv(redRect()));
    EXPECT_TRUE(d.hasViewBox);
    EXPECT_TRUE(d.stretch);
    EXPECT_EQ(QList<double>({d.viewX, d.viewY, d.viewWidth, d.viewHeight}),
              QList<double>({0, 0, 40, 20}));
    ASSERT_EQ(d.draws.size(), 1);
    EXPECT_EQ(m6(d.draws[0].transform), QList<double>({1, 0, 0, -1, 0, 20}));
    EXPECT_DOUBLE_EQ(d.draws[0].fillPaint.r, 1);
    EXPECT_DOUBLE_EQ(d.draws[0].fillPaint.a, 1);
    // vguRect: M(x,y) h(w) v(h) h(-w) Z.
    EXPECT_EQ(d.paths[0].ops, QList<PathOp>({PathOp::Move, PathOp::Line, PathOp::Line, PathOp::Line,
                                             PathOp::Close}));
    EXPECT_EQ(d.paths[0].values, QList<double>({5, 2, 15, 2, 15, 6, 5, 6}));
    EXPECT_TRUE(d.warnings.isEmpty()) << testsupport::english(d.warnings);
}

TEST(NvgTlv, PathDataFollowsTheCreatedPathsTypeScaleAndBias)
{
    // S_32 integers times 0.5 plus 1; then floats times 2.
    float two = 2, three = 3;
    qint32 twoBits, threeBits;
    std::memcpy(&twoBits, &two, 4);
    std::memcpy(&threeBits, &three, 4);
    const nvg::Drawing d = decoded(tlv(
        clear(10, 10) + createPath(2, 0.5f, 1) +
        appendPath(QByteArray("\x02\x04", 2), {2, 4, 6, 8}) + drawPath(2) + createPath(3, 2, 0) +
        appendPath(QByteArray("\x02\x05", 2), {twoBits, threeBits, twoBits, twoBits}) +
        drawPath(2)));
    ASSERT_EQ(d.paths.size(), 2);
    EXPECT_EQ(d.paths[0].values, QList<double>({2, 3, 4, 5}));
    EXPECT_EQ(d.paths[1].values, QList<double>({4, 6, 8, 10}));
}

// Paint matrices in the paint modes; path-mode operations multiply; the
// phone's vgLoadIdentity acts in image mode only, so it leaves the path
// matrix alone.
TEST(NvgTlv, MatrixModes)
{
    const QByteArray loadPaint = seti(kMatrixMode, 0x1402) + op(9) +
                                 f32s({2, 0, 0, 0, 2, 0, 3, 4, 1}) + seti(kMatrixMode, 0x1400);
    const QByteArray gradient =
        createPaint(9) + paramI(9, kPaintType, 0x1B01) + paramFv(9, kLinear, {0, 0, 10, 0}) +
        paramFv(9, kRampStops, {0, 1, 0, 0, 1, 1, 0, 0, 1, 1}) + setPaint(9, 2);
    const nvg::Drawing d =
        decoded(tlv(clear(10, 10) + loadPaint + gradient + op(14) + f32s({1, 2}) + op(11) + op(14) +
                    f32s({10, 0}) + rect(0, 0, 1, 1) + drawPath(2)));
    ASSERT_EQ(d.draws.size(), 1);
    const nvg::Paint &p = d.draws[0].fillPaint;
    ASSERT_EQ(p.kind, nvg::Paint::Kind::Linear);
    EXPECT_EQ(m6(p.matrix), QList<double>({2, 0, 0, 2, 3, 4}));
    EXPECT_EQ(p.stops.value(0).r, 1);
    EXPECT_EQ(p.stops.value(1).b, 1);
    // flip × translate(1,2) × translate(10,0)
    EXPECT_EQ(m6(d.draws[0].transform), QList<double>({1, 0, 0, -1, 11, 10 - 2}));
}

// vgSetParameterf keeps only the integer part; the fill rule is the
// recorded one; the utility shapes are built as the phone builds them.
TEST(NvgTlv, ParametersAndShapes)
{
    const nvg::Drawing d = decoded(
        tlv(clear(10, 10) + createPaint(3) + paramF(3, kPaintType, 6913.9f) + // 0x1B01: linear
            paramFv(3, kLinear, {0, 0, 4, 0}) + setPaint(3, 2) + seti(kFillRule, 0x1900) + op(19) +
            u32(1) + f32s({5, 5, 4, 2}) + drawPath(2) +           // ellipse
            op(21) + u32(1) + f32s({0, 0, 3, 4}) + drawPath(1))); // line, stroked
    ASSERT_EQ(d.draws.size(), 2);
    EXPECT_EQ(d.draws[0].fillPaint.kind, nvg::Paint::Kind::Linear);
    EXPECT_TRUE(d.draws[0].evenOdd);
    EXPECT_EQ(d.paths[0].ops,
              QList<PathOp>({PathOp::Move, PathOp::Arc, PathOp::Arc, PathOp::Close}));
    EXPECT_EQ(d.paths[0].values, QList<double>({7, 5, 2, 1, 0, 0, 1, 3, 5, 2, 1, 0, 0, 1, 7, 5}));
    EXPECT_TRUE(d.draws[1].stroke);
    EXPECT_FALSE(d.draws[1].fill);
    EXPECT_EQ(d.paths[1].values, QList<double>({0, 0, 3, 4}));
}

// --- the pitfalls of malformed input

TEST(NvgPitfall, HeaderSizeBelow52OrPastTheEndIsRefused)
{
    for (int h : {-4, 0, 51}) {
        CommandSection icon = redSquare();
        QByteArray bytes = icon.build();
        bytes.replace(4, 2, u16(quint16(h)));
        EXPECT_FALSE(nvg::decode(bytes).ok()) << h;
    }
    CommandSection icon = redSquare();
    icon.headerSize = 60; // a larger header is read where it says
    EXPECT_EQ(nvg::decode(icon.build()).value().draws.size(), 1);
}

TEST(NvgPitfall, OffsetIndexBeyondTheVectorIsRefused)
{
    CommandSection icon = redSquare();
    icon.commands[0] = command(FillPaint, 255, 5);
    const Result<nvg::Drawing> d = nvg::decode(icon.build());
    ASSERT_FALSE(d.ok());
    ASSERT_EQ(d.message().key(), msg::NvgCommandBadSection) << d.error().toStdString();
    EXPECT_EQ(d.message().argText(1), "5");
    EXPECT_EQ(d.message().argText(2), "2");
}

// Sections start in the first 64 KiB; their data may run beyond.
TEST(NvgPitfall, SectionDataRunsToThePayloadsEnd)
{
    QByteArray segments("\x02", 1);
    QList<double> coordinates = {0, 0};
    for (int i = 0; i < 12000; ++i) {
        segments += '\x04';
        coordinates << i % 50 << i % 7;
    }
    CommandSection icon = redSquare();
    icon.sections[1] = path(segments, coordinates);
    const QByteArray bytes = icon.build();
    ASSERT_GT(bytes.size(), 65536);
    EXPECT_EQ(nvg::decode(bytes).value().paths.value(0).ops.size(), 12001);
}

// The phone counts no coordinates for relative segments and reads past a
// truncated path; they are counted here like the absolute ones.
TEST(NvgPitfall, RelativeSegmentsAreCountedBeforeReading)
{
    CommandSection icon = redSquare();
    icon.sections[1] = path(QByteArray("\x02\x05\x05\x05\x13", 5), {0, 0, 1, 1, 2, 2, 3, 3});
    const Result<nvg::Drawing> d = nvg::decode(icon.build()); // the arc's five are missing
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.message().key(), msg::NvgEndsEarly) << d.error().toStdString();
}

TEST(NvgPitfall, NegativeSegmentCountIsRefused)
{
    for (quint16 count : {quint16(0x8000), quint16(0xFFFF), quint16(0xFFFE)}) {
        CommandSection icon = redSquare();
        icon.sections[1] = raw(u16(count) + QByteArray(16, '\0'));
        EXPECT_FALSE(nvg::decode(icon.build()).ok()) << count;
    }
}

TEST(NvgPitfall, IllegalSegmentDropsOnlyThatPath)
{
    CommandSection icon = redSquare();
    icon.sections.append(path(QByteArray("\x02\x1A", 2), {0, 0}));
    icon.commands = {command(FillPaint, 255, 0), command(DrawPath, Fill, 2),
                     command(DrawPath, Fill, 2), command(DrawPath, Fill, 1)};
    const nvg::Drawing d = nvg::decode(icon.build()).value();
    ASSERT_EQ(d.draws.size(), 1);
    EXPECT_EQ(d.paths[d.draws[0].path].values.size(), 8);
    ASSERT_EQ(d.warnings.size(), 1); // once, however often it is drawn
    EXPECT_EQ(d.warnings[0].key(), msg::NvgIllegalSegment);
    EXPECT_EQ(d.warnings[0].argText(1), "26");
}

// One 4-byte command redraws a shared section: a small file must not draw
// without end.
TEST(NvgPitfall, SharedSectionsCannotDrawWithoutLimit)
{
    // A command list holds at most 65,535 commands; a recorded stream has
    // no count at all.
    QByteArray many = redRect();
    for (int i = 0; i < nvg::kMaxDraws; ++i)
        many += rect(1, 1, 2, 2) + drawPath(2);
    QElapsedTimer timer;
    timer.start();
    Result<nvg::Drawing> d = nvg::decode(tlv(many));
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.message(), Message(msg::NvgTooManyPaths, 100000)) << d.error().toStdString();
    EXPECT_EQ(d.kind(), MessageKind::Refused);

    QByteArray segments("\x02", 1);
    QList<double> coordinates = {0, 0};
    for (int i = 0; i < 4999; ++i) {
        segments += '\x04';
        coordinates << 1 << 1;
    }
    CommandSection big = redSquare();
    big.sections[1] = path(segments, coordinates);
    big.commands = {command(FillPaint, 255, 0)};
    for (int i = 0; i < 201; ++i) // 201 × 10,000 coordinates
        big.commands.append(command(DrawPath, Fill, 1));
    d = nvg::decode(big.build());
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.message(), Message(msg::NvgTooManyCoordinates, 2000000)) << d.error().toStdString();
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(NvgPitfall, ZeroOrNegativeViewBoxMeansPixels)
{
    for (const auto &[w, h] : {std::pair{0.0f, 10.0f}, {10.0f, -1.0f}, {-3.0f, -3.0f}}) {
        CommandSection icon = redSquare();
        icon.viewBox[2] = w;
        icon.viewBox[3] = h;
        const nvg::Drawing d = nvg::decode(icon.build()).value();
        EXPECT_FALSE(d.hasViewBox);
        EXPECT_EQ(d.draws.size(), 1);
    }
}

TEST(NvgPitfall, AllOf255StopsAreKept)
{
    QList<StopBytes> stops;
    for (int i = 0; i < 255; ++i)
        stops.append({i / 254.0f, 0, 0, 0, 1});
    CommandSection icon = redSquare();
    icon.sections[0] = raw(linearPaint(0, 0, 10, 0));
    icon.sections.append(raw(ramp(stops)));
    icon.commands = {command(FillPaint, 255, 0), command(ColorRamp, 0, 2),
                     command(DrawPath, Fill, 1)};
    EXPECT_EQ(nvg::decode(icon.build()).value().draws.value(0).fillPaint.stops.size(), 255);
}

// The phone allocates a TLV array before reading it: a count larger than
// the bytes left stops the drawing instead.
TEST(NvgPitfall, TlvArrayCountsAreCheckedFirst)
{
    const nvg::Drawing d =
        decoded(tlv(redRect() + paramFv(7, kRampStops, {1, 2}, 0xFFFFFFF0) + redRect()));
    EXPECT_EQ(d.draws.size(), 1);
    ASSERT_FALSE(d.warnings.isEmpty());
    EXPECT_TRUE(testsupport::mentions(d.warnings[0], msg::NvgArrayPastEnd))
        << testsupport::english(d.warnings);
}

TEST(NvgPitfall, TlvImageDataLengthMustFit)
{
    for (qint32 length : {0, -5, 1000}) {
        const QByteArray image =
            op(32) + u32(1) + QByteArray(24, '\0') + u32(quint32(length)) + QByteArray(8, 'x');
        const nvg::Drawing d = decoded(tlv(redRect() + image + redRect()));
        EXPECT_EQ(d.draws.size(), 1) << length;
        EXPECT_TRUE(testsupport::mentions(d.warnings.value(0), msg::NvgImageData)) << length;
    }
    // A fitting image is passed over (images are not drawn, and said so).
    const QByteArray image = op(32) + u32(1) + QByteArray(24, '\0') + u32(8) + QByteArray(8, 'x');
    const nvg::Drawing d = decoded(tlv(redRect() + image + op(30) + u32(1) + redRect()));
    EXPECT_EQ(d.draws.size(), 2);
    EXPECT_EQ(d.warnings.value(0), Message(msg::NvgNotDrawn, Message(msg::NvgImages)));
}

TEST(NvgPitfall, TlvClearWithoutAreaStops)
{
    for (const auto &[w, h] : {std::pair{0.0f, 5.0f}, {5.0f, 0.0f}, {-1.0f, 5.0f}}) {
        const nvg::Drawing d = decoded(tlv(clear(w, h) + redRect()));
        EXPECT_TRUE(d.draws.isEmpty());
        EXPECT_TRUE(testsupport::mentions(d.warnings.value(0), msg::NvgEmptyClear));
    }
}

TEST(NvgPitfall, TlvUnknownRecordStopsAndKeepsWhatWasDrawn)
{
    for (char code : {char(37), char(0x80), char(0xFF)}) {
        const nvg::Drawing d = decoded(tlv(redRect() + QByteArray(1, code) + redRect()));
        EXPECT_EQ(d.draws.size(), 1);
        ASSERT_EQ(d.warnings.size(), 1);
        EXPECT_TRUE(testsupport::mentions(d.warnings[0], msg::NvgUnknownRecord))
            << testsupport::english(d.warnings);
        EXPECT_EQ(d.warnings[0].args().at(1).message()->argText(0),
                  QString::number(int(qint8(code))));
    }
    // A paint that was never created stops it too, as does a truncation.
    EXPECT_EQ(decoded(tlv(redRect() + setPaint(99, 2) + redRect())).draws.size(), 1);
    const QByteArray whole = tlv(redRect() + redRect());
    for (qsizetype n = 52; n < whole.size(); ++n)
        EXPECT_LE(decoded(whole.left(n)).draws.size(), 1);
}
