// Builders of NVG payloads for the decoder tests, written from the format's
// description (little-endian fields, the 52-byte header, the offset vector,
// command words and their sections) independently of the code under test.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>

namespace nvgbytes {

inline QByteArray u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

inline QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray f32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}

inline QByteArray f32s(std::initializer_list<float> values)
{
    QByteArray out;
    for (float v : values)
        out += f32(v);
    return out;
}

// A command word: opcode in bits 24-31, argument 16-23, section index 0-15.
inline QByteArray command(int opcode, int argument = 0, int index = 0)
{
    return u32(quint32(opcode) << 24 | quint32(argument & 0xFF) << 16 | quint32(index & 0xFFFF));
}

enum Op {
    FillPaint = 4,
    StrokePaint = 5,
    ColorRamp = 6,
    DrawPath = 7,
    Transform = 8,
    StrokeWidth = 9,
    JoinCap = 10,
    MiterLimit = 11
};
enum DrawBits { Stroke = 1, Fill = 2 };

// File colour 0xRRGGBBAA.
inline QByteArray flatPaint(quint32 rgba)
{
    return u32(1) + u32(rgba);
}

// Six matrix floats as stored: row-major sx shx tx / shy sy ty.
inline QByteArray linearPaint(float x0, float y0, float x1, float y1,
                              const QList<float> &matrix = {})
{
    QByteArray out = u32(2 | (matrix.isEmpty() ? 0 : 0x10000)) + f32s({x0, y0, x1, y1});
    for (float m : matrix)
        out += f32(m);
    return out;
}

inline QByteArray radialPaint(float cx, float cy, float fx, float fy, float r,
                              const QList<float> &matrix = {})
{
    QByteArray out = u32(3 | (matrix.isEmpty() ? 0 : 0x10000)) + f32s({cx, cy, fx, fy, r});
    for (float m : matrix)
        out += f32(m);
    return out;
}

struct StopBytes
{
    float offset, r, g, b, a;
};

// A ramp section (or, with code 4 on the low bits, a stroke ramp).
inline QByteArray ramp(const QList<StopBytes> &stops)
{
    QByteArray out = u32(quint32(stops.size()) << 16 | 4);
    for (const StopBytes &s : stops)
        out += f32s({s.offset, s.r, s.g, s.b, s.a});
    return out;
}

// A section's bytes may depend on where they land (path coordinates are
// aligned from payload byte 0).
using Section = std::function<QByteArray(qsizetype offset)>;

inline Section raw(const QByteArray &bytes)
{
    return [bytes](qsizetype) { return bytes; };
}

// Path section: signed segment count, OpenVG segment bytes, then the
// coordinates aligned to their size: 16-bit (value * 16) or 32-bit
// (value * 65536) fixed point.
inline Section path(const QByteArray &segments, const QList<double> &coordinates, int pathType = 3)
{
    return [=](qsizetype offset) {
        QByteArray out = u16(quint16(segments.size())) + segments;
        const int element = pathType == 2 ? 2 : 4;
        while ((offset + out.size()) % element != 0)
            out += '\0';
        for (double c : coordinates)
            out += element == 2 ? u16(quint16(qint16(std::lround(c * 16))))
                                : u32(quint32(qint32(std::llround(c * 65536))));
        return out;
    };
}

struct CommandSection
{
    int version = 2;
    int headerSize = 52;
    int pathType = 3;
    int reserved1 = 0;
    float viewBox[4] = {0, 0, 100, 100};
    QList<Section> sections;
    QList<QByteArray> commands; // each a word and its inline operands

    QByteArray build() const
    {
        QByteArray out("nvg", 3);
        out += char(version);
        out += u16(quint16(headerSize));
        out += u16(quint16(reserved1));
        out += QByteArray(18, '\0');
        out += u16(quint16(pathType));
        out += f32s({16, 0, viewBox[0], viewBox[1], viewBox[2], viewBox[3]});
        out += QByteArray(std::max(0, headerSize - 52), '\0');
        const qsizetype vectorAt = out.size();
        out += u16(quint16(sections.size()));
        out += QByteArray(2 * sections.size(), '\0');
        if (version >= 2 && sections.size() % 2 == 0)
            out += QByteArray(2, '\0');
        out += u16(quint16(commands.size()));
        if (version >= 2)
            out += QByteArray(2, '\0');
        for (const QByteArray &c : commands)
            out += c;
        out += u16(0) + u16(0); // the path count the decoder does not read
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (version >= 2)
                while (out.size() % 4 != 0)
                    out += '\0';
            qToLittleEndian(quint16(out.size()), out.data() + vectorAt + 2 + 2 * i);
            out += sections[i](out.size());
        }
        return out;
    }
};

// A square from (10,10) to (30,30) filled with opaque red: the smallest
// icon that draws something.
inline CommandSection redSquare()
{
    CommandSection icon;
    icon.sections = {raw(flatPaint(0xFF0000FF)),
                     path(QByteArray("\x02\x04\x04\x04\x00", 5), {10, 10, 30, 10, 30, 30, 10, 30})};
    icon.commands = {command(FillPaint, 255, 0), command(DrawPath, Fill, 1)};
    return icon;
}

// NVG-TLV: the 52-byte header (version 0, header size 0x34, encoding 1),
// then the records as given.
inline QByteArray tlv(const QByteArray &records)
{
    QByteArray out("nvg", 3);
    out += '\0';
    out += u16(0x34) + u16(1) + QByteArray(44, '\0');
    return out + records;
}

} // namespace nvgbytes
