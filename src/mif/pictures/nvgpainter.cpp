#include "mif/pictures/nvgpainter.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace nvg {

namespace {

QTransform qtTransform(const Matrix &m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

// SVG's endpoint arc as cubic pieces of at most a quarter turn (the centre
// parametrisation SVG's implementation notes give).
void arcTo(QPainterPath &path, QPointF from, const double *v)
{
    double rx = v[0], ry = v[1];
    const double phi = v[2] * std::numbers::pi / 180;
    const bool large = v[3] != 0, sweep = v[4] != 0;
    const QPointF to(v[5], v[6]);
    if (from == to)
        return;
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2;
    const double theta1 = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
    double delta = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx) - theta1;
    if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    else if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / pieces;
    const double t = 4.0 / 3 * std::tan(step / 4);
    auto map = [&](double x, double y) {
        return QPointF(cx + rx * cosPhi * x - ry * sinPhi * y,
                       cy + rx * sinPhi * x + ry * cosPhi * y);
    };
    double a = theta1;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        path.cubicTo(map(ca - t * sa, sa + t * ca), map(cb + t * sb, sb - t * cb),
                     i + 1 == pieces ? to : map(cb, sb));
        a = b;
    }
}

QPainterPath painterPath(const Path &path)
{
    QPainterPath out;
    const double *v = path.values.constData();
    for (PathOp op : path.ops) {
        switch (op) {
        case PathOp::Move:
            out.moveTo(v[0], v[1]);
            break;
        case PathOp::Line:
            out.lineTo(v[0], v[1]);
            break;
        case PathOp::Quad:
            out.quadTo(v[0], v[1], v[2], v[3]);
            break;
        case PathOp::Cubic:
            out.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case PathOp::Arc:
            arcTo(out, out.currentPosition(), v);
            break;
        case PathOp::Close:
            out.closeSubpath();
            break;
        }
        v += valuesOf(op);
    }
    return out;
}

// Curves become lines in the target's pixels, split in halves until the
// control points lie within 0.1 pixel of the chord, on cairo's grid of
// points: the way cairo (so librsvg, GNOME's SVG renderer) flattens. An exported SVG drawn there
// then matches the tile to the pixel rather than to the 0.1 pixel by which the two flattenings
// would otherwise differ (up to 25 levels of an edge pixel).
class Flattener
{
public:
    // visible: the target in device pixels; curves wholly outside it are
    // not split (a chord outside the curve's hull changes no winding inside).
    Flattener(const QTransform &transform, const QRectF &visible)
        : m_transform(transform)
        , m_visible(visible.adjusted(-1, -1, 1, 1))
    {
    }

    QPainterPath run(const QPainterPath &in)
    {
        QPainterPath out;
        out.setFillRule(in.fillRule());
        for (int i = 0; i < in.elementCount(); ++i) {
            const QPainterPath::Element e = in.elementAt(i);
            if (e.isMoveTo()) {
                closeRectilinear(out);
                m_last = m_start = device(e);
                out.moveTo(m_last);
            } else if (e.isLineTo()) {
                lineTo(out, device(e));
            } else if (e.isCurveTo() && i + 2 < in.elementCount()) {
                const QPointF b = device(e), c = device(in.elementAt(i + 1));
                const QPointF d = device(in.elementAt(i + 2));
                split(out, m_last, b, c, d, 0);
                lineTo(out, d);
                i += 2;
            }
        }
        closeRectilinear(out);
        if (!m_rectilinear)
            snapToRows(out);
        return out;
    }

private:
    static constexpr double kTolerance = 0.1;

    // On cairo's grid of 1/256 pixel.
    QPointF device(const QPointF &p) const
    {
        const QPointF d = m_transform.map(p);
        return QPointF(std::nearbyint(d.x() * 256) / 256, std::nearbyint(d.y() * 256) / 256);
    }

    void lineTo(QPainterPath &out, QPointF to)
    {
        if (to.x() != m_last.x() && to.y() != m_last.y())
            m_rectilinear = false;
        out.lineTo(to);
        m_last = to;
    }

    // A fill closes every subpath back to its start.
    void closeRectilinear(const QPainterPath &out)
    {
        if (!out.isEmpty() && m_last.x() != m_start.x() && m_last.y() != m_start.y())
            m_rectilinear = false;
    }

    // Cairo covers an axis-aligned outline exactly, but samples any other
    // in 15 rows per pixel: each end point moves to the nearest row.
    static void snapToRows(QPainterPath &path)
    {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            path.setElementPositionAt(i, e.x, std::floor(e.y * 15 + 0.5) / 15);
        }
    }

    // The larger distance of b and c from the segment a-d, squared.
    static double errorSquared(QPointF a, QPointF b, QPointF c, QPointF d)
    {
        QPointF bd = b - a, cd = c - a;
        if (a != d) {
            const QPointF ad = d - a;
            const double v = ad.x() * ad.x() + ad.y() * ad.y();
            for (QPointF *p : {&bd, &cd}) {
                const double u = p->x() * ad.x() + p->y() * ad.y();
                if (u >= v)
                    *p -= ad;
                else if (u > 0)
                    *p -= u / v * ad;
            }
        }
        return std::max(bd.x() * bd.x() + bd.y() * bd.y(), cd.x() * cd.x() + cd.y() * cd.y());
    }

    void split(QPainterPath &out, QPointF a, QPointF b, QPointF c, QPointF d, int depth)
    {
        const QRectF hull = QRectF(a, d).normalized().united(QRectF(b, c).normalized());
        if (depth >= kMaxDepth || m_points >= kMaxPoints || !hull.intersects(m_visible) ||
            errorSquared(a, b, c, d) < kTolerance * kTolerance) {
            if (out.currentPosition() != a) {
                lineTo(out, a);
                ++m_points;
            }
            return;
        }
        const QPointF ab = (a + b) / 2, bc = (b + c) / 2, cd = (c + d) / 2;
        const QPointF abbc = (ab + bc) / 2, bccd = (bc + cd) / 2, mid = (abbc + bccd) / 2;
        split(out, a, ab, abbc, mid, depth + 1);
        split(out, mid, bccd, cd, d, depth + 1);
    }

    // Far beyond what an icon of 4096 pixels needs; they bound a hostile one.
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxPoints = 1000000;

    QTransform m_transform;
    QRectF m_visible;
    QPointF m_last, m_start;
    bool m_rectilinear = true;
    int m_points = 0;
};

QColor colour(double r, double g, double b, double a)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Qt keeps one stop per offset; a hard step (two stops at one offset) is
// kept by moving one of them a hair.
QGradientStops qtStops(const QList<Stop> &stops)
{
    QGradientStops out;
    out.reserve(stops.size());
    for (const Stop &s : stops) {
        double at = s.offset;
        if (!out.isEmpty() && at <= out.last().first) {
            if (out.last().first >= 1)
                out.last().first = std::max(0.0, out.last().first - 1e-6);
            else
                at = std::min(1.0, out.last().first + 1e-6);
        }
        out.append({at, colour(s.r, s.g, s.b, s.a)});
    }
    return out;
}

// The ramp's colour at t (padded), interpolated premultiplied as OpenVG does.
QColor colourAt(const QList<Stop> &stops, double t)
{
    const Stop *from = &stops.first(), *to = &stops.first();
    for (const Stop &s : stops) {
        to = &s;
        if (s.offset >= t)
            break;
        from = &s;
    }
    const double span = to->offset - from->offset;
    const double f = span > 0 ? std::clamp((t - from->offset) / span, 0.0, 1.0) : 1;
    const double a = from->a + (to->a - from->a) * f;
    auto channel = [&](double x, double y) {
        const double premultiplied = x * from->a + (y * to->a - x * from->a) * f;
        return a > 0 ? premultiplied / a : 0;
    };
    return colour(channel(from->r, to->r), channel(from->g, to->g), channel(from->b, to->b), a);
}

// Where p (in paint coordinates) falls on the gradient.
double gradientPosition(const Paint &paint, QPointF p)
{
    if (paint.kind == Paint::Kind::Linear) {
        const QPointF d(paint.x1 - paint.x0, paint.y1 - paint.y0);
        const double length = d.x() * d.x() + d.y() * d.y();
        return ((p.x() - paint.x0) * d.x() + (p.y() - paint.y0) * d.y()) / length;
    }
    // The circle through p between the focus (t = 0) and the edge (t = 1).
    const QPointF d = p - QPointF(paint.x1, paint.y1);
    const QPointF e = QPointF(paint.x1, paint.y1) - QPointF(paint.x0, paint.y0);
    const double a = d.x() * d.x() + d.y() * d.y();
    if (a == 0)
        return 0;
    const double b = 2 * (e.x() * d.x() + e.y() * d.y());
    const double c = e.x() * e.x() + e.y() * e.y() - paint.radius * paint.radius;
    const double root = (-b + std::sqrt(std::max(0.0, b * b - 4 * a * c))) / (2 * a);
    return root > 0 ? 1 / root : 1;
}

// Qt's gradient fill takes geometry within reach of its float arithmetic;
// far beyond the picture a gradient does not change across it, and is
// drawn as its colour at the picture's centre.
bool withinReach(const Paint &paint, const QTransform &toDevice)
{
    constexpr double kReach = 1e6, kFinest = 1e-3;
    if (!toDevice.isInvertible())
        return false;
    const QPointF points[] = {toDevice.map(QPointF(paint.x0, paint.y0)),
                              toDevice.map(QPointF(paint.x1, paint.y1))};
    for (const QPointF &p : points)
        if (!(std::abs(p.x()) < kReach && std::abs(p.y()) < kReach))
            return false;
    if (paint.kind == Paint::Kind::Radial) {
        const QPointF centre = toDevice.map(QPointF(paint.x0, paint.y0));
        for (const QPointF &axis : {QPointF(paint.radius, 0), QPointF(0, paint.radius)}) {
            const QPointF r = toDevice.map(QPointF(paint.x0, paint.y0) + axis) - centre;
            const double length = std::hypot(r.x(), r.y());
            if (!(length > kFinest && length < kReach))
                return false;
        }
    } else {
        const QPointF d = points[1] - points[0];
        if (!(std::hypot(d.x(), d.y()) > kFinest))
            return false;
    }
    return true;
}

// The brush for the device's pixels: user to device is toDevice.
QBrush brush(const Paint &paint, const QTransform &toDevice, const QRectF &visible)
{
    if (paint.kind == Paint::Kind::Colour)
        return QBrush(colour(paint.r, paint.g, paint.b, paint.a));
    const QTransform paintToDevice = qtTransform(paint.matrix) * toDevice;
    if (!withinReach(paint, paintToDevice)) {
        if (!paintToDevice.isInvertible())
            return QBrush(colourAt(paint.stops, 1));
        const QPointF centre = paintToDevice.inverted().map(visible.center());
        return QBrush(colourAt(paint.stops, gradientPosition(paint, centre)));
    }
    QBrush out;
    if (paint.kind == Paint::Kind::Linear) {
        QLinearGradient gradient(paint.x0, paint.y0, paint.x1, paint.y1);
        gradient.setStops(qtStops(paint.stops));
        out = QBrush(gradient);
    } else {
        QRadialGradient gradient(QPointF(paint.x0, paint.y0), paint.radius,
                                 QPointF(paint.x1, paint.y1));
        gradient.setStops(qtStops(paint.stops));
        out = QBrush(gradient);
    }
    out.setTransform(paintToDevice);
    return out;
}

// The pen in user coordinates: its outline is filled in the device's.
QPen pen(const Draw &draw)
{
    QPen out(Qt::black, draw.strokeWidth);
    out.setCapStyle(draw.cap == Cap::Round    ? Qt::RoundCap
                    : draw.cap == Cap::Square ? Qt::SquareCap
                                              : Qt::FlatCap);
    out.setJoinStyle(draw.join == Join::Round   ? Qt::RoundJoin
                     : draw.join == Join::Bevel ? Qt::BevelJoin
                                                : Qt::SvgMiterJoin);
    // Qt measures the miter from the join's centre line, in pen widths.
    out.setMiterLimit(draw.miterLimit / 2);
    return out;
}

} // namespace

void paint(QPainter &painter, const Drawing &drawing, const QRectF &target)
{
    if (target.isEmpty())
        return;
    painter.save();
    const QTransform outer = painter.transform();
    const QRectF visible = outer.mapRect(target);
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    QTransform view = QTransform::fromTranslate(target.x(), target.y());
    if (drawing.hasViewBox) {
        double sx = target.width() / drawing.viewWidth;
        double sy = target.height() / drawing.viewHeight;
        if (!drawing.stretch)
            sx = sy = std::min(sx, sy);
        view = QTransform(
            sx, 0, 0, sy,
            target.x() + (target.width() - drawing.viewWidth * sx) / 2 - drawing.viewX * sx,
            target.y() + (target.height() - drawing.viewHeight * sy) / 2 - drawing.viewY * sy);
    }
    // A shared section is turned into a painter path once.
    QList<QPainterPath> paths(drawing.paths.size());
    QList<bool> built(drawing.paths.size(), false);
    painter.resetTransform();
    for (const Draw &draw : drawing.draws) {
        if (draw.path < 0 || draw.path >= paths.size())
            continue;
        if (!built[draw.path]) {
            paths[draw.path] = painterPath(drawing.paths[draw.path]);
            built[draw.path] = true;
        }
        QPainterPath &path = paths[draw.path];
        const QTransform toDevice = qtTransform(draw.transform) * view * outer;
        if (draw.fill) {
            path.setFillRule(draw.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
            painter.fillPath(Flattener(toDevice, visible).run(path),
                             brush(draw.fillPaint, toDevice, visible));
        }
        if (draw.stroke) {
            QPainterPath outline = QPainterPathStroker(pen(draw)).createStroke(path);
            outline.setFillRule(Qt::WindingFill);
            painter.fillPath(Flattener(toDevice, visible).run(outline),
                             brush(draw.strokePaint, toDevice, visible));
        }
    }
    painter.restore();
}

QImage render(const Drawing &drawing, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, drawing, QRectF(0, 0, width, height));
    painter.end();
    return image;
}

} // namespace nvg
