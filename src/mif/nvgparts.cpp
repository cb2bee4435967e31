/*
 * Turns raw OpenVG data into the checked values a Drawing holds. PathBuilder::append checks a run
 * of segment bytes through coordinatesOf, then rewrites it as absolute elements whose value counts
 * follow valuesOf. rampOf and finishedPaint bring gradients to the form the fields of Paint
 * promise, or reduce them to a flat colour. Bytes::f32 and Budget::spend report trouble by
 * throwing Broken or TooLarge, whereas append returns false.
 */
#include "mif/nvgparts.h"

#include "mif/nvgdecoder.h"

#include <cmath>
#include <cstring>

namespace nvg {

// Readers step through Path::values by these counts, so they must match what PathBuilder::append
// passes to add for each element. A horizontal line reads one coordinate but is stored as a Line
// with two values.
int valuesOf(PathOp op)
{
    switch (op) {
    case PathOp::Move:
    case PathOp::Line:
        return 2;
    case PathOp::Quad:
        return 4;
    case PathOp::Cubic:
        return 6;
    case PathOp::Arc:
        return 7;
    case PathOp::Close:
        return 0;
    }
    return 0;
}

} // namespace nvg

namespace nvg::parts {

// The bounds check comes from u32; memcpy then reinterprets the bits without breaking the aliasing
// rules.
double Bytes::f32(qsizetype at) const
{
    const quint32 bits = u32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
        throw Broken{Message(msg::NvgNotFinite, at)};
    return double(value);
}

// The low bit of a segment byte marks the relative form, so the shift gives the table index: 7
// becomes 3 and takes one coordinate. The largest legal byte, 25, reaches index 12; anything above
// gives -1.
int coordinatesOf(quint8 segmentByte)
{
    // CLOSE, MOVE, LINE, HLINE, VLINE, QUAD, CUBIC, SQUAD, SCUBIC, four arcs.
    static constexpr int kCount[13] = {0, 2, 2, 1, 1, 4, 6, 2, 4, 5, 5, 5, 5};
    return segmentByte <= kLastSegmentByte ? kCount[segmentByte >> 1] : -1;
}

void PathBuilder::add(PathOp op, std::initializer_list<double> values)
{
    m_path.ops.append(op);
    m_path.values.append(values);
}

// A segment after a close (or at the very start, where OpenVG's current
// point is 0,0) begins a new subpath where the pen is.
void PathBuilder::ensureSubpath()
{
    if (m_open)
        return;
    add(PathOp::Move, {m_x, m_y});
    m_startX = m_x;
    m_startY = m_y;
    m_open = true;
}

bool PathBuilder::append(QByteArrayView segments, const QList<double> &coordinates)
{
    // The whole run is checked before the path or the pen changes. The second loop relies on this
    // and reads through v without any checks; surplus coordinates are ignored.
    qsizetype needed = 0;
    for (char s : segments) {
        const int n = coordinatesOf(quint8(s));
        if (n < 0)
            return false;
        needed += n;
    }
    if (needed > coordinates.size())
        return false;
    const double *v = coordinates.constData();
    for (char s : segments) {
        const quint8 byte = quint8(s);
        const bool relative = byte & 1;
        const double ox = relative ? m_x : 0;
        const double oy = relative ? m_y : 0;
        switch (byte >> 1) {
        case 0: // CLOSE_PATH
            // A close without an open subpath writes no element but still returns the pen to the
            // last start.
            if (m_open)
                add(PathOp::Close, {});
            m_x = m_controlX = m_startX;
            m_y = m_controlY = m_startY;
            m_open = false;
            break;
        case 1: // MOVE_TO
            m_x = m_startX = m_controlX = ox + v[0];
            m_y = m_startY = m_controlY = oy + v[1];
            add(PathOp::Move, {m_x, m_y});
            m_open = true;
            break;
        case 2:   // LINE_TO
        case 3:   // HLINE_TO
        case 4: { // VLINE_TO
            ensureSubpath();
            // A relative HLINE of 4 from (10, 5) ends at (14, 5). VLINE takes its only coordinate
            // from v[0] as well, not from v[1].
            const double x = byte >> 1 == 4 ? m_x : ox + v[0];
            const double y = byte >> 1 == 2 ? oy + v[1] : byte >> 1 == 4 ? oy + v[0] : m_y;
            add(PathOp::Line, {x, y});
            m_x = m_controlX = x;
            m_y = m_controlY = y;
            break;
        }
        case 5:   // QUAD_TO
        case 7: { // SQUAD_TO: the control point mirrors the last one
            ensureSubpath();
            const bool smooth = byte >> 1 == 7;
            // The mirrored point is already absolute: pen (10, 0) and last control (8, 3) give
            // (12, -3). After a move, line, arc or close the control equals the pen, so the mirror
            // falls on the pen itself.
            const double cx = smooth ? 2 * m_x - m_controlX : ox + v[0];
            const double cy = smooth ? 2 * m_y - m_controlY : oy + v[1];
            const double *end = smooth ? v : v + 2;
            const double x = ox + end[0], y = oy + end[1];
            add(PathOp::Quad, {cx, cy, x, y});
            m_controlX = cx;
            m_controlY = cy;
            m_x = x;
            m_y = y;
            break;
        }
        case 6:   // CUBIC_TO
        case 8: { // SCUBIC_TO
            ensureSubpath();
            const bool smooth = byte >> 1 == 8;
            const double c1x = smooth ? 2 * m_x - m_controlX : ox + v[0];
            const double c1y = smooth ? 2 * m_y - m_controlY : oy + v[1];
            const double *rest = smooth ? v : v + 2;
            const double c2x = ox + rest[0], c2y = oy + rest[1];
            const double x = ox + rest[2], y = oy + rest[3];
            add(PathOp::Cubic, {c1x, c1y, c2x, c2y, x, y});
            // The second control point is kept, because that is the one a following smooth segment
            // mirrors.
            m_controlX = c2x;
            m_controlY = c2y;
            m_x = x;
            m_y = y;
            break;
        }
        default: { // the four arcs: SCCW, SCW, LCCW, LCW
            ensureSubpath();
            // The kinds 0 to 3 give large and sweep as 0 1, 0 0, 1 1 and 1 0. Only the end point
            // is offset in the relative form, never the radii or the rotation.
            const int kind = (byte >> 1) - 9;
            const double large = kind >= 2 ? 1 : 0;
            // Counter-clockwise is the positive-angle direction: SVG's sweep 1.
            const double sweep = kind % 2 == 0 ? 1 : 0;
            const double x = ox + v[3], y = oy + v[4];
            add(PathOp::Arc, {std::abs(v[0]), std::abs(v[1]), v[2], large, sweep, x, y});
            m_x = m_controlX = x;
            m_y = m_controlY = y;
            break;
        }
        }
        // Steps by the coordinates read, which differ from the values written for HLINE, VLINE and
        // the smooth curves.
        v += coordinatesOf(byte);
    }
    return true;
}

QList<Stop> defaultRamp()
{
    return {Stop{0, 0, 0, 0, 1}, Stop{1, 1, 1, 1, 1}};
}

QList<Stop> rampOf(const QList<Stop> &given)
{
    constexpr qsizetype kMaxStops = 256;
    QList<Stop> stops;
    bool valid = true;
    double previous = -HUGE_VAL;
    for (qsizetype i = 0; i < std::min(given.size(), kMaxStops); ++i) {
        Stop s = given[i];
        // The order is checked before out-of-range stops are dropped, so offsets 0, 1.5, 0.5 still
        // give the default ramp. Equal offsets pass.
        if (s.offset < previous)
            valid = false;
        previous = s.offset;
        if (s.offset < 0 || s.offset > 1)
            continue;
        for (double *c : {&s.r, &s.g, &s.b, &s.a})
            *c = std::clamp(*c, 0.0, 1.0);
        // Offsets 0.2 and 0.6 end up as 0, 0.2, 0.6, 1, so even a single usable stop yields two.
        if (stops.isEmpty() && s.offset > 0) {
            Stop first = s;
            first.offset = 0;
            stops.append(first);
        }
        stops.append(s);
    }
    if (!valid || stops.isEmpty())
        return defaultRamp();
    if (stops.last().offset < 1) {
        Stop last = stops.last();
        last.offset = 1;
        stops.append(last);
    }
    return stops;
}

Paint finishedPaint(Paint paint)
{
    if (paint.kind == Paint::Kind::Colour)
        return paint;
    if (paint.stops.size() < 2)
        paint.stops = defaultRamp();
    const bool degenerate = paint.kind == Paint::Kind::Linear
                                ? paint.x0 == paint.x1 && paint.y0 == paint.y1
                                : !(paint.radius > 0);
    if (degenerate) {
        const Stop last = paint.stops.last();
        Paint flat;
        flat.r = last.r;
        flat.g = last.g;
        flat.b = last.b;
        flat.a = last.a;
        return flat;
    }
    if (paint.kind == Paint::Kind::Radial) {
        const double dx = paint.x1 - paint.x0, dy = paint.y1 - paint.y0;
        const double distance = std::hypot(dx, dy);
        // With centre (0, 0), radius 10 and focus (20, 0), the limit is 9.99 and the focus moves
        // to (9.99, 0). The division is reached only when distance is above a positive limit.
        const double limit = 0.999 * paint.radius;
        if (distance > limit) {
            paint.x1 = paint.x0 + dx * limit / distance;
            paint.y1 = paint.y0 + dy * limit / distance;
        }
    }
    return paint;
}

// Exactly kMaxDraws draws pass and the next one throws. Coordinates are counted as stored values,
// so an arc costs 7.
void Budget::spend(const Path &path)
{
    if (++m_draws > kMaxDraws)
        throw TooLarge{{Message(msg::NvgTooManyPaths, kMaxDraws)}};
    m_coordinates += path.values.size();
    if (m_coordinates > kMaxCoordinates)
        throw TooLarge{{Message(msg::NvgTooManyCoordinates, kMaxCoordinates)}};
}

} // namespace nvg::parts
