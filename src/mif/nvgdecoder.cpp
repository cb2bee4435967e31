/*
 * Turns an NVG payload into a Drawing: a list of paths and the draws that use them. decode checks
 * the signature and length, then picks the reader by the encoding bits in the header:
 * parts::decodeTlv or the CommandSectionDecoder here. The latter reads the header, then runs the
 * commands in file order. Paint, ramp, stroke and transform commands change m_state, and a draw
 * copies that state, so later commands leave earlier draws alone. Malformed data throws Broken
 * from any depth, which decode turns into a failed Result.
 */
#include "mif/nvgdecoder.h"

#include "mif/nvgparts.h"

#include <QHash>

namespace nvg {

namespace {

using parts::Broken;
using parts::Bytes;

// The last header field read, the view height at offset 48, ends here.
constexpr qsizetype kHeaderSize = 52;

// The top byte of a command word; execute refuses a value not listed.
enum Opcode : quint8 {
    SetFillPaint = 4,
    SetStrokePaint = 5,
    SetColorRamp = 6,
    DrawPath = 7,
    SetTransformation = 8,
    SetStrokeWidth = 9,
    SetStrokeLineJoinCap = 10,
    SetStrokeMiterLimit = 11,
};

// The render state an NVG-CS command list works on, at OpenVG's defaults.
struct State
{
    Paint fill; // opaque black until set
    bool fillIsGradient = false;
    bool gradientFillSet = false;                 // a ramp reaches the paint only after one
    int fillAlpha = 0;                            // the engine's member starts at zero
    QList<Stop> fillStops = parts::defaultRamp(); // stay on the gradient paint
    Paint stroke;
    bool strokeIsGradient = false;
    bool gradientStrokeSet = false;
    QList<Stop> strokeStops = parts::defaultRamp();
    double strokeWidth = 1;
    Cap cap = Cap::Butt;
    Join join = Join::Miter;
    double miterLimit = 4;
    Matrix transform;
};

// Serves one payload and one run(), which moves the finished drawing out.
class CommandSectionDecoder
{
public:
    explicit CommandSectionDecoder(QByteArrayView bytes)
        : m_in(bytes)
    {
    }

    Drawing run()
    {
        readHeader();
        // The command count follows the offset table, and from version 2 on it is padded to a
        // multiple of four. With a 52-byte header and 4 sections the table covers 54 to 61, so the
        // count is at 64 and the first command at 68; in version 1 they are at 62 and 64.
        qsizetype at = m_offsetsAt + 2 * qsizetype(m_sectionCount);
        if (m_version >= 2 && m_sectionCount % 2 == 0)
            at += 2;
        const int commands = m_in.u16(at);
        at += m_version >= 2 ? 4 : 2;
        // Some commands carry operands after their word, so each one reports where the next
        // begins.
        for (int i = 0; i < commands; ++i)
            at = execute(at);
        return std::move(m_out);
    }

private:
    void readHeader()
    {
        // Signed: a byte of 0x80 or more is negative and takes the layout without padding.
        m_version = qint8(m_in.u8(3));
        const qint16 headerSize = m_in.s16(4);
        // The two extra bytes are the section count right behind the header; a negative size fails
        // the first test.
        if (headerSize < kHeaderSize || headerSize + 2 > m_in.size())
            throw Broken{Message(msg::NvgHeaderSizeOutside, headerSize, m_in.size())};
        // Type 1 passes here and is refused in drawPath, so a file with such paths fails once it
        // draws one.
        m_pathType = m_in.s16(26);
        if (m_pathType != 1 && m_pathType != 2 && m_pathType != 3)
            throw Broken{Message(msg::NvgPathTypeUnknown, m_pathType)};
        const double x = m_in.f32(36), y = m_in.f32(40);
        const double w = m_in.f32(44), h = m_in.f32(48);
        // An empty, negative or NaN size leaves the drawing without a view box.
        if (w > 0 && h > 0) {
            m_out.hasViewBox = true;
            m_out.viewX = x;
            m_out.viewY = y;
            m_out.viewWidth = w;
            m_out.viewHeight = h;
        }
        m_sectionCount = m_in.u16(headerSize);
        m_offsetsAt = headerSize + 2;
        m_in.need(m_offsetsAt, 2 * qsizetype(m_sectionCount));
    }

    // The payload offset of the section a command names.
    qsizetype section(quint16 index, qsizetype commandAt) const
    {
        if (index >= m_sectionCount)
            throw Broken{Message(msg::NvgCommandBadSection, commandAt, index, m_sectionCount)};
        const qsizetype offset = m_in.u16(m_offsetsAt + 2 * qsizetype(index));
        // This covers the section's start; how far its content reaches is checked where it is
        // parsed.
        if (offset >= m_in.size())
            throw Broken{Message(msg::NvgSectionPastEnd, index, offset)};
        if (m_version >= 2 && offset % 4 != 0)
            throw Broken{Message(msg::NvgSectionUnaligned, index, offset)};
        return offset;
    }

    qsizetype execute(qsizetype at)
    {
        // Opcode in the top byte, argument in the next, section index in the low half: 0x07020001
        // is DrawPath, fill only, of section 1.
        const quint32 word = m_in.u32(at);
        const quint8 opcode = quint8(word >> 24);
        const int argument = int((word >> 16) & 0xFF);
        const quint16 index = quint16(word & 0xFFFF);
        const qsizetype next = at + 4;
        switch (opcode) {
        case SetFillPaint:
            setFillPaint(section(index, at), argument);
            return next;
        case SetStrokePaint:
            setStrokePaint(section(index, at), argument);
            return next;
        case SetColorRamp: {
            // The ramp takes its alpha from the last SetFillPaint, not from its own argument. It
            // is parsed even when no gradient fill was set and the stops are dropped, so the
            // reader walks over its data either way.
            QList<Stop> stops = readStops(section(index, at), m_state.fillAlpha);
            if (m_state.gradientFillSet)
                m_state.fillStops = parts::rampOf(stops);
            return next;
        }
        // Bit 1 asks for a fill, bit 0 for a stroke. With neither set the section is not even
        // looked up.
        case DrawPath:
            if (argument & 3)
                drawPath(section(index, at), argument & 2, argument & 1, at);
            return next;
        case SetTransformation:
            return setTransformation(next, argument);
        case SetStrokeWidth:
            m_state.strokeWidth = m_in.f32(next);
            return next + 4;
        case SetStrokeLineJoinCap: {
            // The index field holds two values here, not a section: 0x0302 is a round join with a
            // square cap. Values without a match fall back to miter and butt.
            const int join = index >> 8, cap = index & 0xFF;
            m_state.join = join == 1 ? Join::Bevel : join == 3 ? Join::Round : Join::Miter;
            m_state.cap = cap == 2 ? Cap::Square : cap == 3 ? Cap::Round : Cap::Butt;
            return next;
        }
        case SetStrokeMiterLimit:
            m_state.miterLimit = m_in.f32(next);
            return next + 4;
        // The operand length of an unknown command is unknown too, so there is no way to step over
        // it.
        default:
            throw Broken{Message(msg::NvgUnknownCommand, opcode, at)};
        }
    }

    // Gradient geometry, and the paint matrix stored as row-major
    // [sx shx tx; shy sy ty].
    void readGradient(qsizetype at, int type, quint32 code, Paint &paint) const
    {
        const int count = type == 2 ? 4 : 5;
        double g[5];
        for (int i = 0; i < count; ++i)
            g[i] = m_in.f32(at + 4 + 4 * i);
        // Clears what an earlier paint left. The ramp lives in State, not in the paint, and so
        // outlasts this reset.
        paint = Paint();
        if (type == 2) {
            paint.kind = Paint::Kind::Linear;
            paint.x0 = g[0];
            paint.y0 = g[1];
            paint.x1 = g[2];
            paint.y1 = g[3];
        } else {
            paint.kind = Paint::Kind::Radial;
            paint.x0 = g[0];
            paint.y0 = g[1];
            paint.x1 = g[2];
            paint.y1 = g[3];
            paint.radius = g[4];
        }
        // For a gradient, bit 16 says that a matrix follows the geometry. In a list of stops the
        // same bit belongs to the count.
        if (code & 0x10000) {
            const qsizetype m = at + 4 + 4 * count;
            double v[6];
            for (int i = 0; i < 6; ++i)
                v[i] = m_in.f32(m + 4 * i);
            // Matrix takes its members by column, a b c d e f, so the stored rows are picked
            // crosswise: sx, shy, shx, sy, tx, ty.
            paint.matrix = Matrix{v[0], v[3], v[1], v[4], v[2], v[5]};
        }
    }

    // The low byte of rgba is ignored and the command's argument gives the opacity: 0xFF800040
    // with alpha 128 becomes red 1, green 0.502, blue 0, alpha 0.502.
    static Paint colour(quint32 rgba, int alpha)
    {
        Paint p;
        p.r = ((rgba >> 24) & 0xFF) / 255.0;
        p.g = ((rgba >> 16) & 0xFF) / 255.0;
        p.b = ((rgba >> 8) & 0xFF) / 255.0;
        p.a = alpha / 255.0;
        return p;
    }

    // For a flat colour alpha goes straight into the paint. For a gradient it is kept in fillAlpha
    // and takes effect through the stops of a later SetColorRamp.
    void setFillPaint(qsizetype at, int alpha)
    {
        m_state.fillAlpha = alpha;
        const quint32 code = m_in.u32(at);
        const int type = int(code & 7);
        if (type == 1) {
            m_state.fill = colour(m_in.u32(at + 4), alpha);
            m_state.fillIsGradient = false;
        } else if (type == 2 || type == 3) {
            readGradient(at, type, code, m_state.fill);
            m_state.fillIsGradient = true;
            m_state.gradientFillSet = true;
        } else {
            throw Broken{Message(msg::NvgPaintNotDrawable, type, at)};
        }
    }

    // Unlike a fill, a stroke gets its gradient stops through this same command, as type 4, scaled
    // by that command's own alpha. Types outside 2 to 4 are read as a flat colour.
    void setStrokePaint(qsizetype at, int alpha)
    {
        const quint32 code = m_in.u32(at);
        const int type = int(code & 7);
        if (type == 2 || type == 3) {
            readGradient(at, type, code, m_state.stroke);
            m_state.strokeIsGradient = true;
            m_state.gradientStrokeSet = true;
        } else if (type == 4) {
            // The stops of the stroke gradient, with their count in the code.
            QList<Stop> stops = readStopsCounted(at, int((code >> 16) & 0xFF), alpha);
            if (m_state.gradientStrokeSet)
                m_state.strokeStops = parts::rampOf(stops);
        } else {
            m_state.stroke = colour(m_in.u32(at + 4), alpha);
            m_state.strokeIsGradient = false;
        }
    }

    QList<Stop> readStops(qsizetype at, int alpha) const
    {
        return readStopsCounted(at, int((m_in.u32(at) >> 16) & 0xFF), alpha);
    }

    // A stop is five floats, 20 bytes, in the order of Stop's members; three stops fill 60 bytes
    // after the code word. The whole range is asked for before the first is read.
    QList<Stop> readStopsCounted(qsizetype at, int count, int alpha) const
    {
        m_in.need(at + 4, qsizetype(count) * 20);
        QList<Stop> stops;
        stops.reserve(count);
        for (int i = 0; i < count; ++i) {
            const qsizetype s = at + 4 + 20 * qsizetype(i);
            Stop stop{m_in.f32(s), m_in.f32(s + 4), m_in.f32(s + 8), m_in.f32(s + 12),
                      m_in.f32(s + 16)};
            // Alpha 128 turns a stop's own 0.5 into about 0.251.
            if (alpha != 255)
                stop.a *= alpha / 255.0;
            stops.append(stop);
        }
        return stops;
    }

    // Reads the floats that type calls for and returns the offset behind them. Type 0 has all six
    // and type 1 none, giving the identity. Otherwise bit 3 means scale and shear together and
    // overrides bits 1 (scale) and 2 (shear), and bit 4 adds the translation: type 18 reads sx,
    // sy, tx, ty, 16 bytes.
    qsizetype setTransformation(qsizetype at, int type)
    {
        // Every call moves at forward, so the calls must stay in file order.
        auto f = [&] {
            const double v = m_in.f32(at);
            at += 4;
            return v;
        };
        Matrix m;
        if (type == 0) {
            const double sx = f(), sy = f(), shx = f(), shy = f(), tx = f(), ty = f();
            m = Matrix{sx, shy, shx, sy, tx, ty};
        } else if (type != 1) {
            if (type & 8) {
                const double sx = f(), sy = f(), shx = f(), shy = f();
                m.a = sx;
                m.d = sy;
                m.c = shx;
                m.b = shy;
            } else {
                if (type & 2) {
                    m.a = f();
                    m.d = f();
                }
                if (type & 4) {
                    m.c = f();
                    m.b = f();
                }
            }
            if (type & 16) {
                m.e = f();
                m.f = f();
            }
        }
        // Replaces the previous transform; nothing is multiplied onto it.
        m_state.transform = m;
        return at;
    }

    // A path section decoded once however often it is drawn; -1 when its
    // segments are illegal (OpenVG then draws nothing of it).
    int pathAt(qsizetype at)
    {
        if (const auto known = m_paths.constFind(at); known != m_paths.cend())
            return *known;
        const qint16 count = m_in.s16(at);
        if (count < 0)
            throw Broken{Message(msg::NvgPathNegativeCount, at)};
        m_in.need(at + 2, count);
        const QByteArrayView segments(m_in.data() + at + 2, count);
        // Counted by command, relative segments too: the platform's own
        // check misses those and reads past truncated data.
        qsizetype needed = 0;
        for (char s : segments) {
            const int n = parts::coordinatesOf(quint8(s));
            if (n < 0) {
                m_out.warnings << Message(msg::NvgIllegalSegment, at, quint8(s));
                // Remembering the failure keeps the warning to one per section, however often it
                // is drawn.
                m_paths.insert(at, -1);
                return -1;
            }
            needed += n;
        }
        const qsizetype element = m_pathType == 2 ? 2 : 4;
        qsizetype coordinatesAt = at + 2 + count;
        // Coordinates start at the next multiple of their size, counted from the payload's start:
        // with at 100 and 3 segments, 105 becomes 106 for two-byte values and 108 for four-byte
        // ones.
        coordinatesAt = (coordinatesAt + element - 1) / element * element;
        m_in.need(coordinatesAt, needed * element);
        QList<double> values;
        values.reserve(needed);
        for (qsizetype i = 0; i < needed; ++i) {
            const qsizetype v = coordinatesAt + i * element;
            // Fixed point with 4 or 16 fraction bits: 24 and 98304 both give 1.5.
            values.append(element == 2 ? m_in.s16(v) / 16.0 : m_in.s32(v) / 65536.0);
        }
        parts::PathBuilder builder;
        if (!builder.append(segments, values))
            throw Broken{Message(msg::NvgPathUnreadable, at)};
        m_out.paths.append(builder.path());
        const int index = int(m_out.paths.size() - 1);
        m_paths.insert(at, index);
        return index;
    }

    void drawPath(qsizetype at, bool fill, bool stroke, qsizetype commandAt)
    {
        if (m_pathType == 1)
            throw Broken{Message(msg::NvgEightBitPath, commandAt)};
        const int path = pathAt(at);
        if (path < 0)
            return;
        Draw draw;
        draw.path = path;
        draw.fill = fill;
        // A stroke without a positive width is dropped; if no fill was asked for either, no draw
        // is recorded.
        draw.stroke = stroke && m_state.strokeWidth > 0;
        if (!draw.fill && !draw.stroke)
            return;
        // Charged per draw, although the path was decoded once.
        m_budget.spend(m_out.paths[path]);
        draw.fillPaint = m_state.fill;
        // Paint and ramp meet only here, so a ramp set after its gradient still applies to this
        // draw.
        if (m_state.fillIsGradient)
            draw.fillPaint.stops = m_state.fillStops;
        draw.fillPaint = parts::finishedPaint(draw.fillPaint);
        draw.strokePaint = m_state.stroke;
        if (m_state.strokeIsGradient)
            draw.strokePaint.stops = m_state.strokeStops;
        draw.strokePaint = parts::finishedPaint(draw.strokePaint);
        draw.strokeWidth = m_state.strokeWidth;
        draw.cap = m_state.cap;
        draw.join = m_state.join;
        // OpenVG treats limits below 1 as 1; with this argument order a NaN becomes 1 as well.
        draw.miterLimit = std::max(1.0, m_state.miterLimit);
        draw.transform = m_state.transform;
        m_out.draws.append(draw);
    }

    Bytes m_in;
    Drawing m_out;
    State m_state;
    parts::Budget m_budget;
    int m_version = 0;
    int m_pathType = 0;
    quint16 m_sectionCount = 0;
    qsizetype m_offsetsAt = 0;
    // Section offset to index in m_out.paths, or -1 for an illegal path. Two section numbers with
    // one offset share an entry.
    QHash<qsizetype, int> m_paths;
};

} // namespace

bool isNvg(QByteArrayView bytes)
{
    return bytes.startsWith("nvg");
}

Result<Drawing> decode(QByteArrayView bytes)
{
    if (!isNvg(bytes))
        return Result<Drawing>::failure(Message(msg::NvgNoSignature));
    // Lets the encoding and the fixed header fields be read from bytes that exist.
    if (bytes.size() < kHeaderSize)
        return Result<Drawing>::failure(Message(msg::NvgHeaderShort, bytes.size()));
    try {
        const int encoding = Bytes(bytes).u16(6) & 3;
        if (encoding == 1)
            return parts::decodeTlv(bytes);
        if (encoding != 0)
            return Result<Drawing>::failure(Message(msg::NvgUnknownEncoding, encoding));
        return CommandSectionDecoder(bytes).run();
    } catch (const Broken &broken) {
        return Result<Drawing>::failure(broken.reason);
    }
}

} // namespace nvg
