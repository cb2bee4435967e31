/*
 * Writes a Drawing as SVG text in one pass over its draws. toSvg builds a Writer whose run opens
 * the svg element, calls writeDraw for each draw in painting order and closes the element. The
 * small helpers append to the same growing buffer, so the order of calls is the order of the text.
 * Attributes that would only repeat an SVG default are mostly left out.
 */
#include "mif/nvgsvg.h"

#include <cmath>

namespace nvg {

namespace {

// Tiny values, such as the 6e-17 a cosine of 90 degrees leaves, and negative zero become a plain
// 0. Others keep eight significant digits with a point as decimal separator, whatever the locale.
void number(QByteArray &out, double v)
{
    if (v == 0 || std::abs(v) < 1e-9) {
        out += '0';
        return;
    }
    out += QByteArray::number(v, 'g', 8);
}

void numbers(QByteArray &out, std::initializer_list<double> values)
{
    bool first = true;
    for (double v : values) {
        if (!first)
            out += ' ';
        number(out, v);
        first = false;
    }
}

void attribute(QByteArray &out, const char *name, double v)
{
    out += ' ';
    out += name;
    out += "=\"";
    number(out, v);
    out += '"';
}

void matrixAttribute(QByteArray &out, const char *name, const Matrix &m)
{
    if (m.isIdentity())
        return;
    out += ' ';
    out += name;
    out += "=\"matrix(";
    numbers(out, {m.a, m.b, m.c, m.d, m.e, m.f});
    out += ")\"";
}

// Each channel is clamped and rounded to 0..255. The padding keeps leading zeros: pure blue is ff
// as a number and must become #0000ff.
QByteArray hexColour(double r, double g, double b)
{
    auto channel = [](double c) { return int(std::nearbyint(std::clamp(c, 0.0, 1.0) * 255)); };
    return '#' + QByteArray::number(channel(r) << 16 | channel(g) << 8 | channel(b), 16)
                     .rightJustified(6, '0');
}

// The command letter separates an element from the one before, so spaces are needed only between
// values: M10 20L30 40. The values list must hold exactly what valuesOf gives for the ops, as v is
// not checked against its end.
void pathData(QByteArray &out, const Path &path)
{
    const double *v = path.values.constData();
    for (PathOp op : path.ops) {
        switch (op) {
        case PathOp::Move:
            out += 'M';
            break;
        case PathOp::Line:
            out += 'L';
            break;
        case PathOp::Quad:
            out += 'Q';
            break;
        case PathOp::Cubic:
            out += 'C';
            break;
        case PathOp::Arc:
            out += 'A';
            break;
        case PathOp::Close:
            out += 'Z';
            break;
        }
        for (int i = 0; i < valuesOf(op); ++i) {
            if (i > 0)
                out += ' ';
            number(out, v[i]);
        }
        v += valuesOf(op);
    }
}

// Keeps references to the drawing and the options, so both must outlive it.
class Writer
{
public:
    Writer(const Drawing &drawing, const SvgOptions &options)
        : m_drawing(drawing)
        , m_options(options)
    {
    }

    QByteArray run()
    {
        if (m_options.declaration)
            m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        double width = m_options.width, height = m_options.height;
        // Unless both sizes are positive, both are replaced: a width of 48 with a height of 0
        // gives the view box's size, not a mix.
        if (!(width > 0) || !(height > 0)) {
            width = m_drawing.hasViewBox ? m_drawing.viewWidth : kPixelIconSize;
            height = m_drawing.hasViewBox ? m_drawing.viewHeight : kPixelIconSize;
        }
        m_out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\"";
        attribute(m_out, "width", width);
        attribute(m_out, "height", height);
        if (m_drawing.hasViewBox) {
            m_out += " viewBox=\"";
            numbers(m_out,
                    {m_drawing.viewX, m_drawing.viewY, m_drawing.viewWidth, m_drawing.viewHeight});
            m_out += '"';
            if (m_drawing.stretch)
                m_out += " preserveAspectRatio=\"none\"";
        }
        m_out += ">\n";
        for (const Draw &draw : m_drawing.draws)
            writeDraw(draw);
        m_out += "</svg>\n";
        return m_out;
    }

private:
    // A gradient is written just before the path that uses it.
    QByteArray paintReference(const Paint &paint)
    {
        // The colour form carries no alpha; writeDraw adds that as an opacity attribute.
        if (paint.kind == Paint::Kind::Colour)
            return hexColour(paint.r, paint.g, paint.b);
        // The counter runs across fills and strokes of the whole drawing, so ids such as g1 and g2
        // stay unique behind the prefix.
        const QByteArray id = m_options.idPrefix + 'g' + QByteArray::number(++m_gradients);
        if (paint.kind == Paint::Kind::Linear) {
            m_out += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\"";
            attribute(m_out, "x1", paint.x0);
            attribute(m_out, "y1", paint.y0);
            attribute(m_out, "x2", paint.x1);
            attribute(m_out, "y2", paint.y1);
        } else {
            m_out += "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\"";
            attribute(m_out, "cx", paint.x0);
            attribute(m_out, "cy", paint.y0);
            attribute(m_out, "fx", paint.x1);
            attribute(m_out, "fy", paint.y1);
            attribute(m_out, "r", paint.radius);
        }
        matrixAttribute(m_out, "gradientTransform", paint.matrix);
        m_out += ">";
        for (const Stop &s : paint.stops) {
            m_out += "<stop";
            attribute(m_out, "offset", s.offset);
            m_out += " stop-color=\"" + hexColour(s.r, s.g, s.b) + '"';
            if (s.a < 1)
                attribute(m_out, "stop-opacity", s.a);
            m_out += "/>";
        }
        m_out += paint.kind == Paint::Kind::Linear ? "</linearGradient>\n" : "</radialGradient>\n";
        return "url(#" + id + ')';
    }

    void writeDraw(const Draw &draw)
    {
        // Both references are made before the path tag is opened, because paintReference may
        // append a whole gradient element to m_out, which would otherwise land inside the tag. A
        // missing fill must be written as none since SVG fills black by default; a missing stroke
        // needs no attribute.
        const QByteArray fill = draw.fill ? paintReference(draw.fillPaint) : QByteArray("none");
        const QByteArray stroke = draw.stroke ? paintReference(draw.strokePaint) : QByteArray();
        m_out += "<path fill=\"" + fill + '"';
        // A gradient has its alpha in the stops, so the opacity attribute is for flat colours
        // only.
        if (draw.fill && draw.fillPaint.kind == Paint::Kind::Colour && draw.fillPaint.a < 1)
            attribute(m_out, "fill-opacity", draw.fillPaint.a);
        if (draw.fill && draw.evenOdd)
            m_out += " fill-rule=\"evenodd\"";
        if (draw.stroke) {
            m_out += " stroke=\"" + stroke + '"';
            if (draw.strokePaint.kind == Paint::Kind::Colour && draw.strokePaint.a < 1)
                attribute(m_out, "stroke-opacity", draw.strokePaint.a);
            attribute(m_out, "stroke-width", draw.strokeWidth);
            if (draw.cap != Cap::Butt)
                m_out += draw.cap == Cap::Round ? " stroke-linecap=\"round\""
                                                : " stroke-linecap=\"square\"";
            // The miter limit matters only for miter joins, and 4 is SVG's own default.
            if (draw.join != Join::Miter)
                m_out += draw.join == Join::Round ? " stroke-linejoin=\"round\""
                                                  : " stroke-linejoin=\"bevel\"";
            else if (draw.miterLimit != 4)
                attribute(m_out, "stroke-miterlimit", draw.miterLimit);
        }
        matrixAttribute(m_out, "transform", draw.transform);
        m_out += " d=\"";
        // draw.path must be a valid index into the drawing's paths; it is not checked here.
        pathData(m_out, m_drawing.paths[draw.path]);
        m_out += "\"/>\n";
    }

    const Drawing &m_drawing;
    const SvgOptions &m_options;
    QByteArray m_out;
    int m_gradients = 0;
};

} // namespace

QByteArray toSvg(const Drawing &drawing, const SvgOptions &options)
{
    return Writer(drawing, options).run();
}

} // namespace nvg
