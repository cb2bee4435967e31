// What an NVG icon draws, independent of how it was encoded: paths in their
// user coordinates with the paint, pen and transform each was drawn with.
// The decoder fills it (QtCore only); the SVG writer and the painter read it,
// so an exported SVG and the tile picture come from the same facts.
#pragma once

#include "base/message.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace nvg {

// An affine transform mapping (x, y) to (a x + c y + e, b x + d y + f), as
// SVG's matrix(a b c d e f).
struct Matrix
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // this after other: (this * other)(p) = this(other(p)).
    Matrix operator*(const Matrix &o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

// A gradient stop: offset and colour, each 0..1, not premultiplied.
struct Stop
{
    double offset = 0;
    double r = 0, g = 0, b = 0, a = 1;
};

struct Paint
{
    enum class Kind : quint8 { Colour, Linear, Radial };
    Kind kind = Kind::Colour;
    // Colour: each 0..1, not premultiplied.
    double r = 0, g = 0, b = 0, a = 1;
    // Linear: from (x0, y0) to (x1, y1). Radial: centre (x0, y0), focus
    // (x1, y1) inside the circle, radius > 0.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
    // Paint coordinates to the path's user coordinates.
    Matrix matrix;
    // Gradients: at least two, the first at 0, the last at 1, offsets never
    // decreasing (the platform's ramp rules already applied).
    QList<Stop> stops;
};

enum class Cap : quint8 { Butt, Round, Square };
enum class Join : quint8 { Miter, Round, Bevel };

// Path elements in absolute user coordinates; values per element:
// Move, Line: x y. Quad: x1 y1 x y. Cubic: x1 y1 x2 y2 x y.
// Arc: rx ry rotation(degrees) largeArc(0/1) sweep(0/1) x y (SVG's arc).
// Close: none. Every subpath begins with a Move.
enum class PathOp : quint8 { Move, Line, Quad, Cubic, Arc, Close };
int valuesOf(PathOp op);

struct Path
{
    QList<PathOp> ops;
    QList<double> values;
};

struct Draw
{
    int path = 0; // index into Drawing::paths (paths are shared by draws)
    bool fill = false;
    bool stroke = false; // only with a width above 0
    bool evenOdd = false;
    Paint fillPaint;
    Paint strokePaint;
    double strokeWidth = 1;
    Cap cap = Cap::Butt;
    Join join = Join::Miter;
    double miterLimit = 4; // at least 1; SVG's meaning
    // The path's user coordinates to the view box's (or, without a view
    // box, to the target's pixels).
    Matrix transform;
};

struct Drawing
{
    // The view box mapped onto the target: centred and fitted (SVG's
    // default), or stretched to it when stretch is set. Without one the
    // coordinates are pixels of the target.
    bool hasViewBox = false;
    double viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    bool stretch = false;
    QList<Path> paths;
    QList<Draw> draws;
    // What was left out (an illegal path, an unknown record) without
    // refusing the icon.
    QList<Message> warnings;
};

} // namespace nvg
