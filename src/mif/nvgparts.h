// Pieces shared by the two NVG decoders: bounded little-endian reads, the
// OpenVG path segments turned into absolute path elements, the ramp rules of
// OpenVG, and the budget that caps what one icon draws.
#pragma once

#include "mif/nvgdrawing.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

namespace nvg::parts {

// Thrown inside the decoders; decode() turns it into the refusal's reason.
struct Broken
{
    Message reason;
};
// The drawing passes the limits of nvgdecoder.h.
struct TooLarge : Broken
{
};

class Bytes
{
public:
    explicit Bytes(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    qsizetype size() const { return m_bytes.size(); }
    bool has(qsizetype at, qsizetype count) const
    {
        return at >= 0 && count >= 0 && at <= m_bytes.size() && count <= m_bytes.size() - at;
    }
    void need(qsizetype at, qsizetype count) const
    {
        if (!has(at, count))
            throw Broken{Message(msg::NvgEndsEarly, count, at, m_bytes.size())};
    }
    quint8 u8(qsizetype at) const
    {
        need(at, 1);
        return quint8(m_bytes[at]);
    }
    quint16 u16(qsizetype at) const
    {
        need(at, 2);
        return qFromLittleEndian<quint16>(m_bytes.data() + at);
    }
    qint16 s16(qsizetype at) const { return qint16(u16(at)); }
    quint32 u32(qsizetype at) const
    {
        need(at, 4);
        return qFromLittleEndian<quint32>(m_bytes.data() + at);
    }
    qint32 s32(qsizetype at) const { return qint32(u32(at)); }
    // A float that must be finite: what OpenVG would be handed unchecked.
    double f32(qsizetype at) const;
    const char *data() const { return m_bytes.data(); }

private:
    QByteArrayView m_bytes;
};

// Coordinates each OpenVG segment command takes (segment byte >> 1); the
// relative forms take as many as the absolute ones.
int coordinatesOf(quint8 segmentByte);
constexpr quint8 kLastSegmentByte = 25;

// Appends OpenVG segments to one path, keeping the current point, the start
// of the subpath and the last control point across calls (a TLV path grows
// by several appends).
class PathBuilder
{
public:
    // All or nothing, as vgAppendPathData: false (nothing appended) when a
    // segment byte is illegal or the coordinates are fewer than the
    // segments take.
    bool append(QByteArrayView segments, const QList<double> &coordinates);
    const Path &path() const { return m_path; }
    bool isEmpty() const { return m_path.ops.isEmpty(); }
    void clear() { *this = PathBuilder(); }

private:
    void ensureSubpath();
    void add(PathOp op, std::initializer_list<double> values);

    Path m_path;
    double m_x = 0, m_y = 0;           // current point
    double m_startX = 0, m_startY = 0; // start of the subpath
    double m_controlX = 0, m_controlY = 0;
    bool m_open = false; // a Move has begun the subpath being drawn
};

// OpenVG's ramp rules: at most 256 stops, offsets outside 0..1 dropped, a
// decreasing offset anywhere gives the default ramp (opaque black to white),
// the first stop copied to 0 and the last to 1, colours clamped.
QList<Stop> rampOf(const QList<Stop> &given);
QList<Stop> defaultRamp();

// A gradient with nothing to spread over (a zero-length vector, a radius
// of 0 or less) paints its last stop's colour; a focus outside the circle
// is pulled in to 0.999 of the radius.
Paint finishedPaint(Paint paint);

// Counts draws and their coordinates against the limits.
class Budget
{
public:
    void spend(const Path &path);

private:
    qsizetype m_draws = 0;
    qsizetype m_coordinates = 0;
};

// The recorded OpenVG call stream; the 52-byte header is already checked.
Drawing decodeTlv(QByteArrayView bytes);

} // namespace nvg::parts
