// NVG-TLV: the OpenVG calls the phone's SVG engine recorded, replayed on a
// small model of OpenVG's state. The phone's reader stops at the first record
// it cannot take and keeps what was drawn; so does this one, with a warning.
#include "mif/nvgparts.h"

#include <QHash>
#include <cmath>
#include <numbers>

namespace nvg::parts {

namespace {

// Offset of the first record. A payload no longer than this gives an empty drawing.
constexpr qsizetype kTlvHeaderSize = 52;

// OpenVG's numbers for the parameters and values the records use.
enum : int {
    MatrixMode = 0x1100,
    FillRule = 0x1101,
    ScissorRects = 0x1106,
    StrokeLineWidth = 0x1110,
    StrokeCapStyle = 0x1111,
    StrokeJoinStyle = 0x1112,
    StrokeMiterLimit = 0x1113,
    StrokeDashPattern = 0x1114,
    PaintType = 0x1A00,
    PaintColor = 0x1A01,
    PaintRampStops = 0x1A03,
    PaintLinearGradient = 0x1A04,
    PaintRadialGradient = 0x1A05,
    MatrixPath = 0x1400,
    MatrixImage = 0x1401,
    MatrixFillPaint = 0x1402,
    MatrixStrokePaint = 0x1403,
    EvenOdd = 0x1900,
    PaintTypeColour = 0x1B00,
    PaintTypeLinear = 0x1B01,
    PaintTypeRadial = 0x1B02,
    CapRound = 0x1701,
    CapSquare = 0x1702,
    JoinRound = 0x1801,
    JoinBevel = 0x1802,
    DataTypeFloat = 3,
};

// The state of one paint handle, starting from OpenVG's defaults. linear holds x0 y0 x1 y1; radial
// holds the centre, the focus and the radius. Values are stored as recorded, and paintOf clamps
// the colour when a draw uses it.
struct PaintObject
{
    int type = PaintTypeColour;
    double colour[4] = {0, 0, 0, 1};
    double linear[4] = {0, 0, 1, 0};
    double radial[5] = {0, 0, 0, 0, 1};
    QList<Stop> stops = defaultRamp();
};

// Stops the replay; what was drawn so far stays.
struct Halt
{
    Message reason;
};

// Replays the records one after another. record takes the offset of one record, applies it and
// returns the offset of the next. Setter records only change the state members; drawPath copies
// the current state into a Draw, so later changes to a paint or matrix leave earlier draws alone.
class TlvDecoder
{
public:
    explicit TlvDecoder(QByteArrayView bytes)
        : m_in(bytes)
    {
    }

    Drawing run()
    {
        qsizetype at = kTlvHeaderSize;
        try {
            // Every record takes at least its opcode byte, so the offset grows and the loop ends.
            while (at < m_in.size())
                at = record(at);
        } catch (const Halt &stop) {
            // When record throws, its result is never assigned, so at still names the start of the
            // record that failed.
            m_out.warnings << Message(msg::NvgDrawingStops, at, stop.reason);
        } catch (const TooLarge &) {
            // TooLarge derives from Broken, so this handler must stand before the next one, which
            // would turn the refusal into a warning.
            throw; // refused like any other decoder's overrun
        } catch (const Broken &broken) {
            m_out.warnings << Message(msg::NvgDrawingStops, at, broken.reason);
        }
        for (const msg::Key what : std::as_const(m_unsupported))
            m_out.warnings << Message(msg::NvgNotDrawn, Message(what));
        // Moves the drawing out, so one decoder serves one run.
        return std::move(m_out);
    }

private:
    // Each feature is noted once, however many records use it, and run turns the notes into
    // warnings at the end.
    void unsupported(msg::Key what)
    {
        if (!m_unsupported.contains(what))
            m_unsupported << what;
    }

    // Advances at past the float. Callers reading two in one declaration rely on the declarators
    // being evaluated left to right.
    double f(qsizetype &at) const
    {
        const double v = m_in.f32(at);
        at += 4;
        return v;
    }

    // Room for count elements of size bytes before anything is allocated.
    void needArray(qsizetype at, qint64 count, int size) const
    {
        // Dividing the remaining bytes avoids the overflow that multiplying a huge count could
        // bring. The caller must already have read up to at, so that the difference is not
        // negative.
        if (count < 0 || count > (m_in.size() - at) / size)
            throw Halt{Message(msg::NvgArrayPastEnd, count)};
    }

    // The reference points into m_paints and is good only until the next insertion.
    PaintObject &paintObject(quint32 handle)
    {
        const auto it = m_paints.find(handle);
        if (it == m_paints.end())
            throw Halt{Message(msg::NvgPaintNotCreated, handle)};
        return *it;
    }

    Matrix *currentMatrix()
    {
        // Any mode other than the three named ones selects the path matrix, so an odd value from
        // vgSeti is harmless to the lookup.
        switch (m_matrixMode) {
        case MatrixImage:
            return &m_imageMatrix;
        case MatrixFillPaint:
            return &m_fillPaintMatrix;
        case MatrixStrokePaint:
            return &m_strokePaintMatrix;
        default:
            return &m_pathMatrix;
        }
    }

    Matrix readMatrix(qsizetype &at) const
    {
        // All nine floats are read, which moves at on by 36 bytes, though only six are kept.
        double m[9];
        for (double &v : m)
            v = f(at);
        // Column-major [sx shy w0; shx sy w1; tx ty w2]; the projective row is
        // not used for paths.
        return Matrix{m[0], m[1], m[3], m[4], m[6], m[7]};
    }

    // Parameters not listed are ignored, and unknown cap or join values fall back to butt and
    // miter.
    void setInteger(int param, int value)
    {
        switch (param) {
        case MatrixMode:
            m_matrixMode = value;
            break;
        case FillRule:
            m_evenOdd = value == EvenOdd;
            break;
        case StrokeCapStyle:
            m_cap = value == CapRound ? Cap::Round : value == CapSquare ? Cap::Square : Cap::Butt;
            break;
        case StrokeJoinStyle:
            m_join = value == JoinRound   ? Join::Round
                     : value == JoinBevel ? Join::Bevel
                                          : Join::Miter;
            break;
        default:
            break;
        }
    }

    void setFloat(int param, double value)
    {
        if (param == StrokeLineWidth)
            m_strokeWidth = value;
        else if (param == StrokeMiterLimit)
            m_miterLimit = value;
    }

    void setPaintInteger(quint32 handle, int param, int value)
    {
        // The handle is looked up before the parameter is examined, so an uncreated paint halts
        // the replay even for a parameter that would be ignored.
        PaintObject &p = paintObject(handle);
        if (param == PaintType)
            p.type = value;
    }

    void setPaintFloats(quint32 handle, int param, const QList<double> &v)
    {
        PaintObject &p = paintObject(handle);
        // An array too short for its parameter leaves the old values in place.
        if (param == PaintColor && v.size() >= 4) {
            std::copy(v.begin(), v.begin() + 4, p.colour);
        } else if (param == PaintLinearGradient && v.size() >= 4) {
            std::copy(v.begin(), v.begin() + 4, p.linear);
        } else if (param == PaintRadialGradient && v.size() >= 5) {
            std::copy(v.begin(), v.begin() + 5, p.radial);
        } else if (param == PaintRampStops) {
            QList<Stop> stops;
            // Five floats make one stop: offset, then red, green, blue and alpha. Of 12 floats the
            // last two are ignored.
            for (qsizetype i = 0; i + 5 <= v.size(); i += 5)
                stops.append(Stop{v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4]});
            p.stops = rampOf(stops);
        }
    }

    Paint paintOf(quint32 handle, const Matrix &matrix)
    {
        // The result is a copy, independent of the paint object. A gradient may still come back
        // from finishedPaint as a flat colour, which then carries no matrix.
        Paint paint;
        if (handle == 0)
            return paint; // OpenVG's default paint: opaque black
        const PaintObject &p = paintObject(handle);
        if (p.type == PaintTypeLinear || p.type == PaintTypeRadial) {
            const bool linear = p.type == PaintTypeLinear;
            paint.kind = linear ? Paint::Kind::Linear : Paint::Kind::Radial;
            const double *g = linear ? p.linear : p.radial;
            paint.x0 = g[0];
            paint.y0 = g[1];
            paint.x1 = g[2];
            paint.y1 = g[3];
            paint.radius = linear ? 0 : g[4];
            paint.matrix = matrix;
            paint.stops = p.stops;
            return finishedPaint(paint);
        }
        // An unsupported type is noted, and the draw goes on with the paint's stored colour.
        if (p.type != PaintTypeColour)
            unsupported(msg::NvgPatternPaints);
        paint.r = std::clamp(p.colour[0], 0.0, 1.0);
        paint.g = std::clamp(p.colour[1], 0.0, 1.0);
        paint.b = std::clamp(p.colour[2], 0.0, 1.0);
        paint.a = std::clamp(p.colour[3], 0.0, 1.0);
        return paint;
    }

    void drawPath(int modes)
    {
        const bool fill = modes & 2;
        const bool stroke = (modes & 1) && m_strokeWidth > 0;
        // A draw uses up the path even when nothing is painted, so the next append starts afresh
        // with the pen at (0, 0).
        if (m_path.isEmpty() || (!fill && !stroke)) {
            m_path.clear();
            return;
        }
        m_out.paths.append(m_path.path());
        m_path.clear();
        // Spent before the Draw is built; going over the limit throws TooLarge and refuses the
        // whole icon.
        m_budget.spend(m_out.paths.last());
        Draw draw;
        draw.path = int(m_out.paths.size() - 1);
        draw.fill = fill;
        draw.stroke = stroke;
        draw.evenOdd = m_evenOdd;
        draw.fillPaint = paintOf(m_fillPaint, m_fillPaintMatrix);
        draw.strokePaint = paintOf(m_strokePaint, m_strokePaintMatrix);
        draw.strokeWidth = m_strokeWidth;
        draw.cap = m_cap;
        draw.join = m_join;
        draw.miterLimit = std::max(1.0, m_miterLimit);
        // The path matrix acts first and the flip second. m_flip is the identity until the first
        // vgClear.
        draw.transform = m_flip * m_pathMatrix;
        m_out.draws.append(draw);
    }

    void append(QByteArrayView segments, const QList<double> &coordinates)
    {
        // A refused append leaves the path as it was, and the replay continues, since the caller
        // knows where the record ends.
        if (!m_path.append(segments, coordinates))
            m_out.warnings << Message(msg::NvgPathLeftOut);
    }

    // vguRect, vguRoundRect, vguEllipse and vguLine as the phone's own
    // utility functions build them.
    void appendShape(int op, const double *v)
    {
        // The shapes go straight to append, so the scale and bias of vgCreatePath do not touch
        // them. For a line, w and h are the absolute end point, which is why they may be zero or
        // negative there.
        const double x = v[0], y = v[1], w = v[2], h = v[3];
        if (op == 21) {
            append(QByteArrayView("\x02\x04", 2), {x, y, w, h});
            return;
        }
        if (w <= 0 || h <= 0)
            return; // VGU_ILLEGAL_ARGUMENT_ERROR: nothing appended
        if (op == 18) {
            // One absolute corner and the relative steps w, h and -w give three sides; the close
            // draws the fourth.
            append(QByteArrayView("\x02\x07\x09\x07\x00", 5), {x, y, w, h, -w});
        } else if (op == 19) {
            // Here x and y are the centre. With centre (10, 10) and width 8 the path starts at
            // (14, 10), goes by a half ellipse to (6, 10) and returns by another.
            append(QByteArrayView("\x02\x13\x13\x00", 4),
                   {x + w / 2, y, w / 2, h / 2, 0, -w, 0, w / 2, h / 2, 0, w, 0});
        } else {
            // The clamp keeps the straight edges, w - aw and h - ah, from going negative.
            const double aw = std::clamp(v[4], 0.0, w), ah = std::clamp(v[5], 0.0, h);
            append(QByteArrayView("\x02\x07\x13\x09\x13\x07\x13\x09\x13\x00", 10),
                   {x + aw / 2, y,      w - aw, aw / 2, ah / 2,  0,       aw / 2,
                    ah / 2,     h - ah, aw / 2, ah / 2, 0,       -aw / 2, ah / 2,
                    -(w - aw),  aw / 2, ah / 2, 0,      -aw / 2, -ah / 2, -(h - ah),
                    aw / 2,     ah / 2, 0,      aw / 2, -ah / 2});
        }
    }

    // The first vgClear fixes the target: its width and height map onto the
    // picture (not keeping the aspect), and the recorded y-up drawing is
    // turned y-down as the phone's decoder does.
    void clear(double w, double h)
    {
        // The size is checked on every clear, so a later empty one still halts the replay although
        // its size would not be used.
        if (!(w > 0) || !(h > 0))
            throw Halt{Message(msg::NvgEmptyClear, QString::number(w), QString::number(h))};
        if (m_out.hasViewBox)
            return;
        m_out.hasViewBox = true;
        m_out.stretch = true;
        m_out.viewWidth = w;
        m_out.viewHeight = h;
        // Maps y to h - y: with a height of 60, a point at 10 lands at 50.
        m_flip = Matrix{1, 0, 0, -1, 0, h};
    }

    qsizetype record(qsizetype at)
    {
        // Bytes of 128 and above become negative and reach the default case.
        const qint8 op = qint8(m_in.u8(at));
        qsizetype p = at + 1;
        switch (op) {
        case 0: { // vgClear
            // Eight bytes ahead of the width and height are skipped; reading the floats after them
            // also proves that they are there.
            p += 8;
            const double w = f(p), h = f(p);
            clear(w, h);
            return p;
        }
        case 1: // vgSeti
            setInteger(m_in.u16(p), m_in.u16(p + 2));
            return p + 4;
        case 2: // vgSetf
            setFloat(m_in.u16(p), m_in.f32(p + 2));
            return p + 6;
        case 3:    // vgSetfv
        case 28: { // vgSetiv
            const int param = m_in.u16(p);
            const int n = m_in.u16(p + 2);
            // The values are passed over unread, but the array must fit so that the next offset
            // stays inside the payload.
            needArray(p + 4, n, 4);
            if (param == StrokeDashPattern && n > 0)
                unsupported(msg::NvgDashPatterns);
            if (param == ScissorRects && n > 0)
                unsupported(msg::NvgScissorRectangles);
            return p + 4 + 4 * qsizetype(n);
        }
        case 4: // vgSetParameteri
            setPaintInteger(m_in.u32(p), m_in.u16(p + 4), m_in.u16(p + 6));
            return p + 8;
        case 5: { // vgSetParameterf: the phone keeps only the integer part
            const double v = m_in.f32(p + 6);
            // A value of 1.9 is set as 1. The clamp comes first because converting a double
            // outside the range of int is undefined.
            setPaintInteger(m_in.u32(p), m_in.u16(p + 4), int(std::clamp(v, -2e9, 2e9)));
            return p + 10;
        }
        case 6: { // vgSetParameterfv
            const quint32 handle = m_in.u32(p);
            const int param = m_in.u16(p + 4);
            const quint32 n = m_in.u32(p + 6);
            // Checked before the reserve, so a false count cannot ask for a huge allocation.
            needArray(p + 10, n, 4);
            QList<double> values;
            values.reserve(n);
            qsizetype v = p + 10;
            for (quint32 i = 0; i < n; ++i)
                values.append(f(v));
            setPaintFloats(handle, param, values);
            return v;
        }
        case 7: { // vgSetColor
            PaintObject &paint = paintObject(m_in.u32(p));
            const quint32 rgba = m_in.u32(p + 4);
            // Red is in the top byte and alpha in the lowest: 0xFF000080 gives red 1 and alpha 128
            // / 255, about 0.5.
            for (int i = 0; i < 4; ++i)
                paint.colour[i] = ((rgba >> (24 - 8 * i)) & 0xFF) / 255.0;
            return p + 8;
        }
        case 8: { // vgSetPaint
            const quint32 handle = m_in.u32(p);
            const int modes = m_in.u8(p + 4);
            // An unknown handle halts here, before either slot is changed. Handle 0 needs no
            // object, as paintOf gives it the default paint.
            if (handle != 0)
                paintObject(handle);
            if (modes & 1)
                m_strokePaint = handle;
            if (modes & 2)
                m_fillPaint = handle;
            return p + 5;
        }
        case 9: // vgLoadMatrix: the base mapping stays outside the path matrix
            *currentMatrix() = readMatrix(p);
            return p;
        case 10: { // vgMultMatrix
            // The new matrix goes on the right and so acts on points first, as in the three cases
            // below. Translating by 10 and then scaling by 2 takes x = 1 to 12.
            const Matrix m = readMatrix(p);
            *currentMatrix() = *currentMatrix() * m;
            return p;
        }
        case 11: // vgLoadIdentity: the phone honours it in image mode only
            if (m_matrixMode == MatrixImage)
                m_imageMatrix = Matrix();
            return p;
        case 12: { // vgScale
            const double sx = f(p), sy = f(p);
            *currentMatrix() = *currentMatrix() * Matrix{sx, 0, 0, sy, 0, 0};
            return p;
        }
        case 13: { // vgRotate
            const double radians = f(p) * std::numbers::pi / 180;
            const double c = std::cos(radians), s = std::sin(radians);
            *currentMatrix() = *currentMatrix() * Matrix{c, s, -s, c, 0, 0};
            return p;
        }
        case 14: { // vgTranslate
            const double tx = f(p), ty = f(p);
            *currentMatrix() = *currentMatrix() * Matrix{1, 0, 0, 1, tx, ty};
            return p;
        }
        case 15: { // vgAppendPathData
            const int count = m_in.u16(p + 4);
            // The segment bytes are checked before a view is laid over them. The coordinate count
            // follows directly after, possibly at an odd offset, which the byte-wise reads allow.
            m_in.need(p + 6, count);
            const QByteArrayView segments(m_in.data() + p + 6, count);
            qsizetype v = p + 6 + count;
            const int n = m_in.u16(v);
            v += 2;
            needArray(v, n, 4);
            QList<double> values;
            values.reserve(n);
            for (int i = 0; i < n; ++i, v += 4) {
                double value;
                if (m_dataType == DataTypeFloat)
                    value = m_in.f32(v);
                else
                    value = double(m_in.s32(v));
                // Scale first, then bias: a stored 100 with scale 0.5 and bias 10 becomes 60.
                values.append(value * m_scale + m_bias);
            }
            append(segments, values);
            return v;
        }
        case 16: // vgDrawPath
            drawPath(m_in.u16(p + 4));
            return p + 6;
        case 17: // vgClearPath
            // Nothing is read from the payload, but it must be complete, or the replay stops at
            // this record.
            m_in.need(p, 6);
            m_path.clear();
            return p + 6;
        case 18:   // vguRect
        case 19:   // vguEllipse
        case 20:   // vguRoundRect
        case 21: { // vguLine
            qsizetype v = p + 4;
            double values[6] = {};
            // Only the rounded rectangle has the two arc sizes; for the other shapes the last two
            // values stay 0.
            for (int i = 0; i < (op == 20 ? 6 : 4); ++i)
                values[i] = f(v);
            appendShape(op, values);
            return v;
        }
        case 22: // vgCreatePaint
            // Creating a handle again replaces its paint with a fresh default one.
            m_paints.insert(m_in.u32(p), PaintObject());
            return p + 4;
        case 23: { // vgCreatePath: one current path
            // The check covers the whole record, though only the data type, scale and bias are
            // kept. They apply to every later append until the next vgCreatePath.
            m_in.need(p, 29);
            m_dataType = m_in.u8(p + 4);
            m_scale = m_in.f32(p + 5);
            m_bias = m_in.f32(p + 9);
            m_path.clear();
            return p + 29;
        }
        case 24: // vgGetPixels
        case 27: // vgDestroyPath
        case 33: // vgPrepareToBindImage
        case 35: // vgUnBindImage
        case 36: // vgFlush
            return p;
        case 25: // vgDestroyImage
        // The paint stays in m_paints, so a handle still set for fill or stroke can be found by
        // the next draw.
        case 26: // vgDestroyPaint
        case 30: // vgDrawImage
        case 34: // vgBindImage
            m_in.need(p, 4);
            if (op == 30)
                unsupported(msg::NvgImages);
            return p + 4;
        case 29: // vgCreateImage
            m_in.need(p, 17);
            return p + 17;
        case 31: // vgClearImage
            m_in.need(p, 20);
            return p + 20;
        case 32: { // vgImageSubData
            const qint32 length = m_in.s32(p + 28);
            // The length field ends at p + 32, so the subtraction cannot go negative. A length of
            // zero halts as well.
            if (length <= 0 || length > m_in.size() - (p + 32))
                throw Halt{Message(msg::NvgImageData, length)};
            return p + 32 + length;
        }
        default:
            throw Halt{Message(msg::NvgUnknownRecord, op)};
        }
    }

    Bytes m_in;
    Drawing m_out;
    Budget m_budget;
    // Without duplicates, in the order first met.
    QList<msg::Key> m_unsupported;
    QHash<quint32, PaintObject> m_paints;
    int m_matrixMode = MatrixPath;
    Matrix m_pathMatrix, m_imageMatrix, m_fillPaintMatrix, m_strokePaintMatrix;
    // Set once by the first vgClear and kept apart from the path matrix, so no matrix record can
    // undo it.
    Matrix m_flip;
    quint32 m_fillPaint = 0, m_strokePaint = 0;
    bool m_evenOdd = false;
    // May be zero or negative as recorded; drawPath then leaves the stroke out.
    double m_strokeWidth = 1;
    Cap m_cap = Cap::Butt;
    Join m_join = Join::Miter;
    // Kept as recorded and raised to at least 1 only when a draw copies it.
    double m_miterLimit = 4;
    PathBuilder m_path;
    // How vgAppendPathData reads its coordinates; the defaults hold until a vgCreatePath record
    // sets them.
    int m_dataType = DataTypeFloat;
    double m_scale = 1, m_bias = 0;
};

} // namespace

// Most faults end as warnings on the returned drawing; TooLarge is thrown on to the caller.
Drawing decodeTlv(QByteArrayView bytes)
{
    return TlvDecoder(bytes).run();
}

} // namespace nvg::parts
