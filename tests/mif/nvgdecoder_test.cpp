// The NVG decoder on hand-built payloads: the command section's layout and
// state rules, the pitfalls of malformed input, and NVG-TLV.
#include "mif/nvgdecoder.h"
#include "nvgbytes.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

using namespace nvgbytes;
using nvg::PathOp;

namespace {

// Decodes bytes that are expected to be accepted. A refusal is recorded as a failure but does not
// stop the test: the caller gets an empty drawing, so it must assert the number of draws or use
// value() before it relies on an element.
nvg::Drawing decoded(const QByteArray &bytes)
{
    const Result<nvg::Drawing> d = nvg::decode(bytes);
    EXPECT_TRUE(d.ok()) << d.error().toStdString();
    return d ? d.value() : nvg::Drawing();
}

// The counterpart of decoded(): returns the reason for a refusal. If the bytes are accepted after
// all, it records a failure and returns an empty string, in which the caller's search for a reason
// fails too.
QString refusal(const QByteArray &bytes)
{
    const Result<nvg::Drawing> d = nvg::decode(bytes);
    EXPECT_FALSE(d.ok());
    return d ? QString() : d.error();
}

// One path drawn filled with the given segments and coordinates.
CommandSection onePath(const QByteArray &segments, const QList<double> &coordinates,
                       int pathType = 3)
{
    // Section 1 is the path that redSquare()'s draw command names, so replacing it keeps the paint
    // and the commands valid. The path type goes both into the icon and into path(), since the
    // coordinates must be stored in the type the decoder is told to read.
    CommandSection icon = redSquare();
    icon.pathType = pathType;
    icon.sections[1] = path(segments, coordinates, pathType);
    return icon;
}

QList<double> values(const nvg::Drawing &d, int path = 0)
{
    // value() gives an empty path for an index that does not exist, so a missing path shows up as
    // a failed comparison instead of an out-of-range access.
    return d.paths.value(path).values;
}

} // namespace

TEST(NvgDecoder, FlatFillTakesTheCommandsAlphaAndKeepsUserCoordinates)
{
    CommandSection icon = redSquare();
    // The origin is moved to -5,7 to show that the decoder only reports it: the path below still
    // starts at 10,10, and shifting it is left to whoever draws.
    icon.viewBox[0] = -5;
    icon.viewBox[1] = 7;
    icon.sections[0] = raw(flatPaint(0x336699FF)); // the file's own alpha is replaced
    icon.commands[0] = command(FillPaint, 0x80, 0);
    const nvg::Drawing d = decoded(icon.build());
    EXPECT_TRUE(d.hasViewBox);
    EXPECT_FALSE(d.stretch);
    EXPECT_EQ(QList<double>({d.viewX, d.viewY, d.viewWidth, d.viewHeight}),
              QList<double>({-5, 7, 100, 100}));
    ASSERT_EQ(d.draws.size(), 1);
    const nvg::Draw &draw = d.draws[0];
    EXPECT_TRUE(draw.fill);
    EXPECT_FALSE(draw.stroke);
    EXPECT_FALSE(draw.evenOdd); // the engine fills non-zero
    EXPECT_TRUE(draw.transform.isIdentity());
    EXPECT_EQ(draw.fillPaint.kind, nvg::Paint::Kind::Colour);
    // The colour word is read from its high byte down as red, green, blue, alpha. 0x336699FF gives
    // 0x33, 0x66 and 0x99 here, while the alpha comes from the command: 0x80 / 255, about 0.502,
    // not the 1 that the FF would give.
    EXPECT_DOUBLE_EQ(draw.fillPaint.r, 0x33 / 255.0);
    EXPECT_DOUBLE_EQ(draw.fillPaint.g, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(draw.fillPaint.b, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(draw.fillPaint.a, 0x80 / 255.0);
    // y-down as stored: no flip.
    EXPECT_EQ(d.paths[0].ops, QList<PathOp>({PathOp::Move, PathOp::Line, PathOp::Line, PathOp::Line,
                                             PathOp::Close}));
    EXPECT_EQ(values(d), QList<double>({10, 10, 30, 10, 30, 30, 10, 30}));
    EXPECT_TRUE(d.warnings.isEmpty());
}

// Every OpenVG segment, absolute and relative, as absolute path elements;
// a first segment that is not a move starts at 0,0.
TEST(NvgDecoder, SegmentsBecomeAbsoluteElements)
{
    const struct
    {
        const char *name;
        // One byte per segment; an odd value is the relative form of the even one below it, as
        // 0x05 is to 0x04. The length is passed explicitly because a close is the byte 0, which
        // would otherwise end the string early.
        QByteArray segments;
        // One flat list that the segments consume in turn: a move or line takes two numbers, a
        // horizontal or vertical line one, a quad four, a smooth cubic four, an arc five, a close
        // none.
        QList<double> coordinates;
        // A segment that follows a close gets a Move of its own, so this list can be longer than
        // the segment list.
        QList<PathOp> ops;
        // Absolute coordinates. A smooth segment's missing control point is the previous one
        // mirrored at the current point: control 2,4 and end 4,0 give 6,-4. An arc has seven
        // values: two radii without their sign, rotation, large flag, sweep flag and end point.
        // The relative arc by 10,0 from 10,10 thus becomes 5, 5, 30, 0, 1, 20, 10, with sweep 1
        // for counter-clockwise.
        QList<double> values;
    } cases[] = {
        {"line from the origin",
         QByteArray("\x04", 1),
         {5, 6},
         {PathOp::Move, PathOp::Line},
         {0, 0, 5, 6}},
        {"relative line",
         QByteArray("\x02\x05", 2),
         {10, 10, 5, -2},
         {PathOp::Move, PathOp::Line},
         {10, 10, 15, 8}},
        {"h and v lines",
         QByteArray("\x02\x06\x09\x07\x08", 5),
         {1, 2, 7, 3, -1, 9},
         {PathOp::Move, PathOp::Line, PathOp::Line, PathOp::Line, PathOp::Line},
         {1, 2, 7, 2, 7, 5, 6, 5, 6, 9}},
        {"relative quad",
         QByteArray("\x02\x0B", 2),
         {10, 10, 1, 2, 3, 4},
         {PathOp::Move, PathOp::Quad},
         {10, 10, 11, 12, 13, 14}},
        {"smooth quad mirrors the control point",
         QByteArray("\x02\x0A\x0E", 3),
         {0, 0, 2, 4, 4, 0, 8, 0},
         {PathOp::Move, PathOp::Quad, PathOp::Quad},
         {0, 0, 2, 4, 4, 0, 6, -4, 8, 0}},
        {"cubic and relative smooth cubic",
         QByteArray("\x02\x0C\x11", 3),
         {0, 0, 1, 1, 2, 1, 3, 0, 1, -1, 2, 0},
         {PathOp::Move, PathOp::Cubic, PathOp::Cubic},
         {0, 0, 1, 1, 2, 1, 3, 0, 4, -1, 4, -1, 5, 0}},
        {"relative small counter-clockwise arc",
         QByteArray("\x02\x13", 2),
         {10, 10, 5, 5, 30, 10, 0},
         {PathOp::Move, PathOp::Arc},
         {10, 10, 5, 5, 30, 0, 1, 20, 10}},
        {"the other three arcs",
         QByteArray("\x02\x14\x16\x18", 4),
         {0, 0, 1, -2, 0, 1, 0, 1, 2, 0, 2, 0, 1, 2, 0, 3, 0},
         {PathOp::Move, PathOp::Arc, PathOp::Arc, PathOp::Arc},
         {0, 0, 1, 2, 0, 0, 0, 1, 0, 1, 2, 0, 1, 1, 2, 0, 1, 2, 0, 1, 0, 3, 0}},
        {"a segment after a close starts at the subpath's start",
         QByteArray("\x02\x05\x00\x05", 4),
         {1, 1, 2, 0, 0, 3},
         {PathOp::Move, PathOp::Line, PathOp::Close, PathOp::Move, PathOp::Line},
         {1, 1, 3, 1, 1, 1, 1, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const nvg::Drawing d = decoded(onePath(c.segments, c.coordinates).build());
        // Must hold before paths[0] is read, since an EXPECT failure inside decoded() does not end
        // the test.
        ASSERT_EQ(d.paths.size(), 1);
        EXPECT_EQ(d.paths[0].ops, c.ops);
        EXPECT_EQ(values(d), c.values);
    }
}

TEST(NvgDecoder, SixteenBitPathsAndVersionOneLayout)
{
    // 16-bit coordinates are 12.4 fixed point.
    nvg::Drawing d =
        decoded(onePath(QByteArray("\x02\x04", 2), {1.5, -2.25, 100, 0.0625}, 2).build());
    // With four fraction bits, 1.5 is stored as 24, -2.25 as -36 and 0.0625 as 1, the smallest
    // step. All four numbers are multiples of 1/16, so they can be compared exactly.
    EXPECT_EQ(values(d), QList<double>({1.5, -2.25, 100, 0.0625}));

    // Version 1: no pads after the offsets or the command count, sections
    // need no alignment (path coordinates still do).
    CommandSection icon = redSquare();
    icon.version = 1;
    const QByteArray v1 = icon.build();
    d = decoded(v1);
    ASSERT_EQ(d.draws.size(), 1);
    EXPECT_EQ(values(d), QList<double>({10, 10, 30, 10, 30, 30, 10, 30}));
    // The same bytes read as version 2 take the first command's low half
    // for the command count (zero): the pads decide where everything is.
    QByteArray v2 = v1;
    // The version is the byte right after the three signature letters. Patching it here, instead
    // of building again, keeps the version 1 layout under a version 2 label.
    v2[3] = 2;
    EXPECT_TRUE(decoded(v2).draws.isEmpty());
}

// The six stored floats are row-major [sx shx tx; shy sy ty]: SVG's
// matrix(m0 m3 m1 m4 m2 m5).
TEST(NvgDecoder, GradientMatrixIsReadRowMajor)
{
    CommandSection icon = redSquare();
    // Six different numbers make any mix-up visible: row-major reading turns them into 1, 4, 2, 5,
    // 3, 6, while taking them in stored order would give 1 to 6.
    icon.sections[0] = raw(linearPaint(0, 0, 10, 0, {1, 2, 3, 4, 5, 6}));
    const nvg::Draw draw = decoded(icon.build()).draws.value(0);
    ASSERT_EQ(draw.fillPaint.kind, nvg::Paint::Kind::Linear);
    const nvg::Matrix &m = draw.fillPaint.matrix;
    EXPECT_EQ(QList<double>({m.a, m.b, m.c, m.d, m.e, m.f}), QList<double>({1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(
        QList<double>({draw.fillPaint.x0, draw.fillPaint.y0, draw.fillPaint.x1, draw.fillPaint.y1}),
        QList<double>({0, 0, 10, 0}));

    // The first pair is the centre, the second the focus. At 2 from the centre the focus lies
    // inside the radius of 4, so it must come through unchanged. Without a matrix argument the
    // paint carries the identity.
    icon.sections[0] = raw(radialPaint(5, 6, 7, 6, 4));
    const nvg::Paint radial = decoded(icon.build()).draws.value(0).fillPaint;
    ASSERT_EQ(radial.kind, nvg::Paint::Kind::Radial);
    EXPECT_TRUE(radial.matrix.isIdentity());
    EXPECT_EQ(QList<double>({radial.x0, radial.y0, radial.x1, radial.y1, radial.radius}),
              QList<double>({5, 6, 7, 6, 4}));
}

// A ramp reaches the fill only after a gradient fill was set; the fill's
// alpha scales its stops unless it is 255; the stops stay for later
// gradients; flat colours ignore them.
TEST(NvgDecoder, RampAlphaAndPersistence)
{
    CommandSection icon = redSquare();
    // Commands refer to these by position: 0 is the gradient, 1 the ramp, 2 the path and 3 the
    // flat green. The ramp runs from opaque red to half-transparent blue, which differs from the
    // default in both stops.
    icon.sections = {raw(linearPaint(0, 0, 10, 0)), raw(ramp({{0, 1, 0, 0, 1}, {1, 0, 0, 1, 0.5}})),
                     path(QByteArray("\x02\x04\x04\x00", 4), {0, 0, 10, 0, 10, 10}),
                     raw(flatPaint(0x00FF00FF))};
    icon.commands = {
        command(ColorRamp, 0, 1),    // before any gradient fill: ignored
        command(FillPaint, 255, 0),  // gradient, default black to white
        command(DrawPath, Fill, 2),  //
        command(FillPaint, 0x66, 0), // 0x66 = 0.4 of 255
        command(ColorRamp, 0, 1),    // scaled by 0.4
        command(DrawPath, Fill, 2),  //
        command(FillPaint, 0x80, 3), // flat green at 0x80
        command(DrawPath, Fill, 2),  //
        command(FillPaint, 255, 0),  // the gradient again: the scaled stops stay
        command(DrawPath, Fill, 2),
    };
    const nvg::Drawing d = decoded(icon.build());
    ASSERT_EQ(d.draws.size(), 4);
    const QList<nvg::Stop> first = d.draws[0].fillPaint.stops;
    ASSERT_EQ(first.size(), 2);
    // Red goes from 0 to 1, as in the default black to white. The ramp set too early would have
    // given red 1 first and 0 last.
    EXPECT_EQ(QList<double>({first[0].r, first[0].a, first[1].r, first[1].a}),
              QList<double>({0, 1, 1, 1}));
    // Draw 1 is made right after the ramp, draw 3 after a flat colour and a new FillPaint with
    // alpha 255. Both have alphas 1 * 0.4 and 0.5 * 0.4 = 0.2, because the scaling happens once,
    // when the ramp is set; a later FillPaint neither undoes nor repeats it.
    for (int i : {1, 3}) {
        const QList<nvg::Stop> s = d.draws[i].fillPaint.stops;
        ASSERT_EQ(s.size(), 2);
        EXPECT_DOUBLE_EQ(s[0].a, 0.4);
        EXPECT_DOUBLE_EQ(s[1].a, 0.5 * 0.4);
        EXPECT_DOUBLE_EQ(s[1].b, 1);
    }
    EXPECT_EQ(d.draws[2].fillPaint.kind, nvg::Paint::Kind::Colour);
    EXPECT_DOUBLE_EQ(d.draws[2].fillPaint.g, 1);
    EXPECT_DOUBLE_EQ(d.draws[2].fillPaint.a, 0x80 / 255.0);
}

// OpenVG's ramp rules, applied as the stops are set.
TEST(NvgDecoder, RampNormalisation)
{
    const struct
    {
        const char *name;
        // Each stop is an offset followed by red, green, blue and alpha.
        QList<StopBytes> given;
        // Where no stop sits at 0 or 1, one is added with the nearest stop's colour: 0.25 and 0.75
        // become 0, 0.25, 0.75, 1. The order is checked over all given stops before any is
        // dropped: 0.5 followed by -1 falls back to black to white, although 0.5 alone would have
        // been usable.
        QList<double> offsets;
        // Red alone tells the cases apart, as the given stops differ only in offset and red.
        QList<double> reds;
    } cases[] = {
        {"first copied to 0, last to 1",
         {{0.25, 0.5, 0, 0, 1}, {0.75, 1, 0, 0, 1}},
         {0, 0.25, 0.75, 1},
         {0.5, 0.5, 1, 1}},
        {"offsets outside 0..1 dropped",
         {{-0.5, 0.1, 0, 0, 1}, {0, 0.2, 0, 0, 1}, {1, 0.3, 0, 0, 1}, {1.5, 0.4, 0, 0, 1}},
         {0, 1},
         {0.2, 0.3}},
        {"a decreasing offset gives black to white",
         {{0, 0.9, 0, 0, 1}, {0.6, 0.9, 0, 0, 1}, {0.5, 0.9, 0, 0, 1}},
         {0, 1},
         {0, 1}},
        {"a decreasing offset among dropped ones counts too",
         {{0.5, 0.9, 0, 0, 1}, {-1, 0.9, 0, 0, 1}},
         {0, 1},
         {0, 1}},
        {"no stop inside 0..1 gives black to white", {{2, 0.9, 0, 0, 1}}, {0, 1}, {0, 1}},
        {"colours clamped", {{0, -3, 0, 0, 1}, {1, 7, 0, 0, 1}}, {0, 1}, {0, 1}},
        {"equal offsets kept",
         {{0, 0, 0, 0, 1}, {0.5, 0, 0, 0, 1}, {0.5, 1, 0, 0, 1}, {1, 1, 0, 0, 1}},
         {0, 0.5, 0.5, 1},
         {0, 0, 1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommandSection icon = redSquare();
        icon.sections[0] = raw(linearPaint(0, 0, 10, 0));
        icon.sections.append(raw(ramp(c.given)));
        // FillPaint has to come first, since a ramp set before any gradient fill is ignored. The
        // ramp is section 2 because redSquare() already holds the paint and the path.
        icon.commands = {command(FillPaint, 255, 0), command(ColorRamp, 0, 2),
                         command(DrawPath, Fill, 1)};
        const QList<nvg::Stop> stops = decoded(icon.build()).draws.value(0).fillPaint.stops;
        QList<double> offsets, reds;
        for (const nvg::Stop &s : stops) {
            offsets << s.offset;
            reds << s.r;
        }
        // A wrong number of stops ends the test here, before the loop indexes both lists by the
        // same position.
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            // The stops are stored as 32-bit floats, so 0.2 comes back slightly different from the
            // double 0.2; the float comparison allows for that.
            EXPECT_FLOAT_EQ(offsets[i], c.offsets[i]) << i;
            EXPECT_FLOAT_EQ(reds[i], c.reds[i]) << i;
        }
    }
}

// A gradient with nothing to spread over paints its last stop; a focus
// outside the circle is pulled inside.
TEST(NvgDecoder, DegenerateGradients)
{
    // A linear gradient whose ends coincide, a zero radius and a negative radius. No ramp is set,
    // so the last stop is the white end of the default ramp.
    for (const QByteArray &paint :
         {linearPaint(3, 3, 3, 3), radialPaint(0, 0, 0, 0, 0), radialPaint(0, 0, 0, 0, -2)}) {
        CommandSection icon = redSquare();
        icon.sections[0] = raw(paint);
        const nvg::Paint p = decoded(icon.build()).draws.value(0).fillPaint;
        EXPECT_EQ(p.kind, nvg::Paint::Kind::Colour);
        EXPECT_EQ(QList<double>({p.r, p.g, p.b, p.a}), QList<double>({1, 1, 1, 1})); // white
    }
    CommandSection icon = redSquare();
    icon.sections[0] = raw(radialPaint(0, 0, 10, 0, 5));
    const nvg::Paint p = decoded(icon.build()).draws.value(0).fillPaint;
    // The focus at 10,0 lies outside the radius of 5. It moves along its line to the centre until
    // it is at 0.999 of the radius, here 4.995, and so stays just inside the circle.
    EXPECT_DOUBLE_EQ(p.x1, 0.999 * 5);
    EXPECT_DOUBLE_EQ(p.y1, 0);
}

// The transform's operands follow its word inline, as many as its type
// says; each one replaces the last.
TEST(NvgDecoder, TransformTypes)
{
    const struct
    {
        // A set of bits: 2 for scale, 4 for shear, 8 for rotation, 16 for translation. Two values
        // stand apart: 0 means all six operands, 1 means the identity with none. With bit 8 set
        // there are four operands, whatever bits 2 and 4 say, so 8 | 2 | 4 does not read eight.
        int type;
        // The numbers in stored order, scale before shear before translation, with nothing stored
        // for absent parts.
        QList<float> operands;
        // In SVG order a, b, c, d, e, f, so the shears change places: operands 2, 3, 4, 5 have shx
        // 4 and shy 5, which gives a 2, b 5, c 4, d 3.
        nvg::Matrix expected;
    } cases[] = {
        {0, {2, 3, 4, 5, 6, 7}, {2, 5, 4, 3, 6, 7}}, // sx sy shx shy tx ty
        {1, {}, {}},
        {2, {2, 3}, {2, 0, 0, 3, 0, 0}},
        {4, {4, 5}, {1, 5, 4, 1, 0, 0}},
        {6, {2, 3, 4, 5}, {2, 5, 4, 3, 0, 0}},
        {8 | 2 | 4, {2, 3, 4, 5}, {2, 5, 4, 3, 0, 0}}, // rotation: scale and shear bits ignored
        {16, {6, 7}, {1, 0, 0, 1, 6, 7}},
        {2 | 16, {2, 3, 6, 7}, {2, 0, 0, 3, 6, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        CommandSection icon = redSquare();
        QByteArray transform = command(Transform, c.type);
        for (float f : c.operands)
            transform += f32(f);
        // An earlier transform is replaced, not multiplied.
        icon.commands = {command(Transform, 2) + f32s({9, 9}), transform,
                         command(FillPaint, 255, 0), command(DrawPath, Fill, 1)};
        const nvg::Drawing d = decoded(icon.build());
        // This also checks the operand count: a float too many or too few would shift the reading
        // of the commands that follow, and the draw would be lost or refused.
        ASSERT_EQ(d.draws.size(), 1);
        const nvg::Matrix &m = d.draws[0].transform;
        EXPECT_EQ(QList<double>({m.a, m.b, m.c, m.d, m.e, m.f}),
                  QList<double>({c.expected.a, c.expected.b, c.expected.c, c.expected.d,
                                 c.expected.e, c.expected.f}));
    }
}

TEST(NvgDecoder, StrokeState)
{
    CommandSection icon = redSquare();
    // Becomes section 2, after redSquare()'s paint and path.
    icon.sections.append(raw(flatPaint(0x0000FFFF)));
    // Stroke settings stay in force until a command replaces them, so the order matters: each
    // DrawPath captures the state built up so far, and the later draws still use the blue paint
    // set once at the top.
    icon.commands = {
        command(StrokePaint, 0x40, 2),
        command(DrawPath, Stroke | Fill, 1), // defaults: width 1, butt, miter 4
        command(StrokeWidth) + f32(2.5),
        command(JoinCap, 0, 3 << 8 | 2), // round join, square cap
        command(MiterLimit) + f32(0.5),  // raised to 1
        command(DrawPath, Stroke, 1),
        command(JoinCap, 0, 1 << 8 | 9), // bevel, an unknown cap is butt
        command(DrawPath, Stroke, 1),
        command(StrokeWidth) + f32(0), // no stroke at all
        command(DrawPath, Stroke, 1),
        command(DrawPath, Stroke | Fill, 1),
        command(DrawPath, 0, 1), // neither bit: nothing
    };
    const nvg::Drawing d = decoded(icon.build());
    // Six DrawPath commands leave four draws. With width 0 the stroke-only one disappears and the
    // Stroke | Fill one keeps just its fill; the one with neither bit gives nothing.
    ASSERT_EQ(d.draws.size(), 4);
    EXPECT_TRUE(d.draws[0].fill && d.draws[0].stroke);
    EXPECT_EQ(d.draws[0].strokeWidth, 1);
    EXPECT_EQ(d.draws[0].cap, nvg::Cap::Butt);
    EXPECT_EQ(d.draws[0].join, nvg::Join::Miter);
    EXPECT_EQ(d.draws[0].miterLimit, 4);
    EXPECT_DOUBLE_EQ(d.draws[0].strokePaint.b, 1);
    EXPECT_DOUBLE_EQ(d.draws[0].strokePaint.a, 0x40 / 255.0);
    EXPECT_FALSE(d.draws[1].fill);
    EXPECT_EQ(d.draws[1].strokeWidth, 2.5);
    // The operand 3 << 8 | 2 carries the join in its second byte and the cap in its lowest, so 3
    // selects round and 2 selects square.
    EXPECT_EQ(d.draws[1].join, nvg::Join::Round);
    EXPECT_EQ(d.draws[1].cap, nvg::Cap::Square);
    EXPECT_EQ(d.draws[1].miterLimit, 1);
    EXPECT_EQ(d.draws[2].join, nvg::Join::Bevel);
    EXPECT_EQ(d.draws[2].cap, nvg::Cap::Butt);
    EXPECT_TRUE(d.draws[3].fill);
    EXPECT_FALSE(d.draws[3].stroke);
}

// Stroke paints: gradients and their own ramps; other types draw as a
// flat colour.
TEST(NvgDecoder, StrokePaintTypes)
{
    CommandSection icon = redSquare();
    QByteArray odd = flatPaint(0x00FF00FF);
    // The type sits in the paint's first byte, so this changes the type and leaves the green
    // colour word as it was. Only strokes are this lenient: a fill paint of an unexpected type is
    // refused, as MalformedInputsAreRefused shows for types 0 and 4.
    odd[0] = 6; // type 6 strokes as a flat colour
    icon.sections = {raw(linearPaint(0, 0, 10, 0)), path(QByteArray("\x02\x04", 2), {0, 0, 9, 9}),
                     raw(ramp({{0, 0, 0, 1, 1}, {1, 0, 1, 0, 1}})), raw(odd)};
    // A stroke has no ramp command of its own here: StrokePaint naming a ramp section replaces the
    // stops of the stroke gradient already set. The ramp is section 2, the gradient 0 and the flat
    // paint 3.
    icon.commands = {command(StrokePaint, 255, 2), // a ramp before any stroke gradient: ignored
                     command(StrokePaint, 255, 0),  command(DrawPath, Stroke, 1),
                     command(StrokePaint, 255, 2),  command(DrawPath, Stroke, 1),
                     command(StrokePaint, 0x80, 3), command(DrawPath, Stroke, 1)};
    const nvg::Drawing d = decoded(icon.build());
    ASSERT_EQ(d.draws.size(), 3);
    EXPECT_EQ(d.draws[0].strokePaint.kind, nvg::Paint::Kind::Linear);
    // The ramp's last stop is green with red 0, so red 1 can only be the white end of the default
    // ramp.
    EXPECT_EQ(d.draws[0].strokePaint.stops.value(1).r, 1); // default ramp
    EXPECT_EQ(d.draws[1].strokePaint.stops.value(1).g, 1);
    EXPECT_EQ(d.draws[2].strokePaint.kind, nvg::Paint::Kind::Colour);
    EXPECT_DOUBLE_EQ(d.draws[2].strokePaint.g, 1);
    EXPECT_DOUBLE_EQ(d.draws[2].strokePaint.a, 0x80 / 255.0);
}

TEST(NvgDecoder, EmptyIconKeepsItsViewBox)
{
    // An icon without draws is valid input, not a refusal: the decoder still returns the view box,
    // so the caller knows the size of the empty picture. Elements 2 and 3 are its width and
    // height.
    CommandSection icon;
    icon.viewBox[2] = 40;
    icon.viewBox[3] = 20;
    const nvg::Drawing d = decoded(icon.build());
    EXPECT_TRUE(d.draws.isEmpty());
    EXPECT_TRUE(d.hasViewBox);
    EXPECT_EQ(d.viewWidth, 40);
}

// Bytes that are not an icon the phone would draw: refused with a reason.
TEST(NvgDecoder, MalformedInputsAreRefused)
{
    // The accepted icon that most cases damage in one place, so that each refusal can be traced to
    // that single change.
    const QByteArray good = redSquare().build();
    // Changes the icon before it is built, so offsets and counts still fit and only the content is
    // wrong. The icon is taken by value, and each case starts from a fresh one.
    auto with = [](CommandSection icon, const std::function<void(CommandSection &)> &change) {
        change(icon);
        return icon.build();
    };
    // Overwrites bytes of the finished payload without changing its length, for header and offset
    // fields. The header size is at 4, the encoding at 6; after the 52-byte header come the
    // section count at 52 and the first section offset at 54. With two offsets and the version 2
    // pad, the command count is at 60.
    auto patched = [&](qsizetype at, const QByteArray &bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char *name;
        QByteArray bytes;
        // A part of the expected message. It pins down which check refused the bytes; a refusal
        // for another reason fails the case.
        const char *reason;
    } cases[] = {
        {"nothing", QByteArray(), "signature"},
        {"another signature", "nvf" + good.mid(3), "signature"},
        {"header cut short", good.left(51), "cut short"},
        {"encoding 2", patched(6, u16(2)), "encoding 2"},
        {"encoding 3 beside other bits", patched(6, u16(0x7F03)), "encoding 3"},
        {"header size below 52", patched(4, u16(51)), "header size 51"},
        {"negative header size", patched(4, u16(quint16(-8))), "header size -8"},
        {"header size past the end", patched(4, u16(quint16(good.size() - 1))), "header size"},
        {"offsets past the end", patched(52, u16(40000)), "ends early"},
        {"commands past the end", good.left(60) + u16(500) + u16(0), "ends early"},
        {"operands past the end",
         with(CommandSection(), [](CommandSection &i) { i.commands = {command(StrokeWidth)}; })
             .left(64),
         "ends early"},
        {"unknown opcode 3",
         with(redSquare(), [](CommandSection &i) { i.commands.append(command(3)); }),
         "unknown command 3"},
        {"unknown opcode 12",
         with(redSquare(), [](CommandSection &i) { i.commands.prepend(command(12)); }),
         "unknown command 12"},
        {"section index past the vector",
         with(redSquare(), [](CommandSection &i) { i.commands[1] = command(DrawPath, Fill, 2); }),
         "names section 2 of 2"},
        {"section offset past the end", patched(54, u16(quint16(good.size() + 4))), "past the"},
        {"misaligned section", patched(54, u16(quint16(good.size() - 3))), "not aligned"},
        {"fill paint type 4",
         with(redSquare(), [](CommandSection &i) { i.sections[0] = raw(ramp({})); }),
         "fill paint type 4"},
        {"fill paint type 0",
         with(redSquare(), [](CommandSection &i) { i.sections[0] = raw(u32(0) + u32(0)); }),
         "fill paint type 0"},
        {"last coordinates cut", good.left(good.size() - 4), "ends early"},
        {"negative segment count",
         with(redSquare(),
              [](CommandSection &i) { i.sections[1] = raw(u16(0x8001) + QByteArray(8, '\0')); }),
         "negative segment count"},
        {"coordinates past the end",
         with(redSquare(),
              [](CommandSection &i) {
                  // A move and two lines need six numbers, but only four are stored.
                  i.sections[1] = path(QByteArray("\x02\x04\x04", 3), {1, 1, 2, 2});
              }),
         "ends early"},
        {"NaN in the view box", with(redSquare(), [&](CommandSection &i) { i.viewBox[2] = nan; }),
         "not finite"},
        {"infinite transform",
         with(redSquare(),
              [&](CommandSection &i) {
                  // Type 16 takes just the two translation operands, so the infinite one is the
                  // vertical shift.
                  i.commands.prepend(command(Transform, 16) + f32s({0, inf}));
              }),
         "not finite"},
        {"NaN stop",
         with(redSquare(),
              [&](CommandSection &i) {
                  i.sections[0] = raw(linearPaint(0, 0, 1, 0));
                  // Only the green of the single stop is NaN. It must be refused and not clamped
                  // into 0..1 like an ordinary colour out of range.
                  i.sections.append(raw(ramp({{0, 0, nan, 0, 1}})));
                  i.commands.prepend(command(ColorRamp, 0, 2));
                  // Prepended last so that it runs first: the final order is FillPaint, ColorRamp,
                  // then the original commands. The other way round the ramp would be ignored and
                  // its NaN might never be read.
                  i.commands.prepend(command(FillPaint, 255, 0));
              }),
         "not finite"},
        {"NaN gradient matrix",
         with(redSquare(),
              [&](CommandSection &i) {
                  // The sixth matrix number is the vertical translation, so this case also
                  // requires that the check reaches the end of the matrix.
                  i.sections[0] = raw(linearPaint(0, 0, 1, 0, {1, 0, 0, 0, 1, nan}));
              }),
         "not finite"},
        {"NaN stroke width",
         with(redSquare(),
              [&](CommandSection &i) { i.commands.prepend(command(StrokeWidth) + f32(nan)); }),
         "not finite"},
        {"8-bit paths", with(redSquare(), [](CommandSection &i) { i.pathType = 1; }), "8-bit"},
        {"float paths", with(redSquare(), [](CommandSection &i) { i.pathType = 4; }),
         "path data type 4"},
        {"path data type 0", with(redSquare(), [](CommandSection &i) { i.pathType = 0; }),
         "path data type 0"},
        {"ramp stops past the end",
         with(redSquare(),
              [](CommandSection &i) {
                  i.sections[0] = raw(linearPaint(0, 0, 1, 0));
                  // The low half of the word is the ramp type 4, the high half the stop count: it
                  // promises 200 stops and none follow.
                  i.sections.append(raw(u32(200 << 16 | 4)));
                  i.commands.prepend(command(ColorRamp, 0, 2));
                  i.commands.prepend(command(FillPaint, 255, 0));
              }),
         "ends early"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted payload yields an empty reason here, so the case fails on both checks and
        // the loop goes on to the next one.
        const QString reason = refusal(c.bytes);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    }
}

// An 8-bit path type fails only when a path is drawn, as on the phone.
TEST(NvgDecoder, EightBitPathTypeMattersOnlyWhenDrawing)
{
    CommandSection icon;
    icon.pathType = 1;
    EXPECT_TRUE(nvg::decode(icon.build()).ok());
}

// Every prefix of a payload: refused or decoded, never read past its end.
TEST(NvgDecoder, EveryTruncationIsHandled)
{
    // This icon adds a gradient with a matrix, a ramp, a path with an arc and a cubic, and
    // commands with inline operands, so the cuts fall inside many different structures.
    CommandSection icon = redSquare();
    icon.sections.append(raw(linearPaint(0, 0, 10, 10, {1, 0, 0, 0, 1, 0})));
    icon.sections.append(raw(ramp({{0, 1, 0, 0, 1}, {1, 0, 0, 1, 1}})));
    // The move and the relative line take two numbers each, the arc five, the cubic six and the
    // close none: 15 in all, exactly as many as are given.
    icon.sections.append(
        path(QByteArray("\x02\x05\x13\x0D\x00", 5), {1, 1, 4, 0, 2, 2, 0, 3, 3, 1, 1, 2, 2, 3, 3}));
    // Appended behind redSquare()'s own commands, so the whole icon has two draws. Sections 2, 3
    // and 4 are the gradient, the ramp and the path added above.
    icon.commands += {command(Transform, 0) + f32s({1, 1, 0, 0, 5, 5}), command(FillPaint, 200, 2),
                      command(ColorRamp, 0, 3), command(StrokeWidth) + f32(2),
                      command(DrawPath, Fill | Stroke, 4)};
    const QByteArray whole = icon.build();
    // Shows that the uncut payload is accepted; without it, a decoder that refused everything
    // would pass the count below.
    ASSERT_EQ(decoded(whole).draws.size(), 2);
    int refused = 0;
    // The loop runs from the empty prefix to the one that lacks a single byte; left(n) hands the
    // decoder an array whose own size is n. Up to four of these prefixes may still decode.
    for (qsizetype n = 0; n < whole.size(); ++n)
        refused += !nvg::decode(whole.left(n)).ok();
    // Only the trailing pad bytes of the last section may go.
    EXPECT_GE(refused, whole.size() - 4);
}
