/*
 * Turns SVG path text and number lists into values the rest of the code can use directly. A
 * scanner walks the text once, left to right, and the path parser pulls letters, numbers and arc
 * flags from it while tracking the current point, the subpath start and the last control points.
 * Relative coordinates, shorthand curves and arcs are resolved on the way, so the result holds
 * absolute moves, lines, quadratics, cubics and closes. The first malformed piece ends parsing
 * with a failure, and no partial list is returned.
 */
#include "mif/svgpathdata.h"

#include "mif/svgbformat.h"

#include <cmath>
#include <numbers>

namespace svgb {

namespace {

// A forward-only cursor over text it does not own, so the text must outlive it. A failed read may
// leave the position moved, which is why callers give up instead of trying another reading.
class Scanner
{
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
    }

    void skipSeparators()
    {
        // Commas count as plain white space, so repeated, leading or trailing commas are accepted.
        while (m_pos < m_text.size() && (m_text[m_pos].isSpace() || m_text[m_pos] == u','))
            ++m_pos;
    }
    bool atEnd()
    {
        // Asking for the end also moves past separators, so a following peek() or take() lands on
        // real content. Those two do no bounds check and need this call first.
        skipSeparators();
        return m_pos >= m_text.size();
    }
    QChar peek() const { return m_text[m_pos]; }
    QChar take() { return m_text[m_pos++]; }
    bool atNumber()
    {
        if (atEnd())
            return false;
        const QChar c = peek();
        // Looks at one character only: a lone "-" or "." passes here and fails later in number().
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }
    // One number in SVG's grammar ("1.5.5" is two numbers, "1e-3" one).
    bool number(double &value)
    {
        if (!atNumber())
            return false;
        // Taken after atNumber() has skipped the separators, so the slice converted below starts
        // at the sign or first digit.
        const qsizetype start = m_pos;
        if (peek() == u'-' || peek() == u'+')
            ++m_pos;
        bool digits = false;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit()) {
            ++m_pos;
            digits = true;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit()) {
                ++m_pos;
                digits = true;
            }
        }
        // At least one digit is needed on either side of the point: "5." and ".5" pass, "-." does
        // not.
        if (!digits)
            return false;
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            // The exponent is tried with a separate position and kept only if a digit follows. In
            // "2em" the "e" stays unread and the value is 2.
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'-' || m_text[p] == u'+'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                while (p < m_text.size() && m_text[p].isDigit())
                    ++p;
                m_pos = p;
            }
        }
        bool ok = false;
        value = m_text.sliced(start, m_pos - start).toDouble(&ok);
        // Values too large for a double, such as "1e999", are refused, so no infinity reaches the
        // geometry.
        return ok && std::isfinite(value);
    }
    // An arc flag: a single 0 or 1, which may run into the next number.
    bool flag(double &value)
    {
        // Takes one character instead of calling number(), since "0110" in an arc means flag 0,
        // flag 1, then the number 10.
        if (atEnd() || (peek() != u'0' && peek() != u'1'))
            return false;
        value = take() == u'1' ? 1 : 0;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

struct Point
{
    double x = 0;
    double y = 0;
};

// An elliptical arc as cubics of at most a quarter turn each.
void arcToCubics(Point from, double rx, double ry, double angle, bool large, bool sweep, Point to,
                 QList<PathSegment> &out)
{
    if (from.x == to.x && from.y == to.y)
        return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // An ellipse with a zero radius has no curve, and the divisions below would fail, so the arc
    // becomes a straight line.
    if (rx == 0 || ry == 0) {
        out.append(PathSegment{PathLine, {to.x, to.y}});
        return;
    }
    const double phi = angle * std::numbers::pi / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (from.x - to.x) / 2;
    const double dy = (from.y - to.y) / 2;
    // Half the chord, turned back by the ellipse's rotation, so the centre can be found with the
    // axes aligned.
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // The radii are too short to span the two points, so both grow by the same factor until they
    // just reach. From (0,0) to (10,0) with radii 1, lambda is 25 and the radii become 5.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radii are scaled, rounding can push num slightly below zero; the clamp keeps the
    // square root from giving NaN.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two centres fit the same ends and radii; the sign picks the one that matches both flags.
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1 / ry;
    const double cyp = -coef * ry * x1 / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x + to.x) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y + to.y) / 2;
    const auto angleOf = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angleOf(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double delta = angleOf((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // The angle comes back between minus and plus half a turn, so a full turn is added or taken
    // away when its sign disagrees with the sweep flag: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // A 200 degree arc gives ceil(2.22), three pieces of about 67 degrees.
    const int pieces = std::max(1, int(std::ceil(std::fabs(delta) / (std::numbers::pi / 2))));
    const double step = delta / pieces;
    // Control point distance along the tangent, as a share of the radius; about 0.552 for a
    // quarter turn.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto pointAt = [&](double ex, double ey) {
        return Point{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
    };
    double t = theta;
    for (int i = 0; i < pieces; ++i) {
        const double t2 = t + step;
        const double c1 = std::cos(t), s1 = std::sin(t), c2 = std::cos(t2), s2 = std::sin(t2);
        const Point p1 = pointAt(rx * (c1 - k * s1), ry * (s1 + k * c1));
        const Point p2 = pointAt(rx * (c2 + k * s2), ry * (s2 - k * c2));
        // The last piece ends on the given point itself, so rounding leaves no gap before the next
        // segment.
        const Point p3 = i == pieces - 1 ? to : pointAt(rx * c2, ry * s2);
        out.append(PathSegment{PathCubic, {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}});
        t = t2;
    }
}

} // namespace

// Each round handles one segment. Empty text gives an empty list, not a failure.
Result<QList<PathSegment>> parsePathData(QStringView data)
{
    Scanner scan(data);
    QList<PathSegment> out;
    Point current, start, lastCubic, lastQuad;
    QChar previous;
    QChar command;
    const auto fail = [](const Message &why) {
        return Result<QList<PathSegment>>::failure(Message(msg::PathDataProblem, why));
    };
    while (!scan.atEnd()) {
        // A number where a letter could stand repeats the previous command, so "L1 2 3 4" draws
        // two lines.
        if (!scan.atNumber()) {
            command = scan.take();
            if (!QStringView(u"MmLlHhVvCcSsQqTtAaZz").contains(command))
                return fail(Message(msg::PathUnknownCommand, command));
        } else if (command.isNull()) {
            return fail(Message(msg::PathNumbersFirst));
        } else if (command == u'Z' || command == u'z') {
            return fail(Message(msg::PathNumbersAfterClose));
        }
        if (out.isEmpty() && command != u'M' && command != u'm')
            return fail(Message(msg::PathNoMoveFirst));
        const bool relative = command.isLower();
        const QChar upper = command.toUpper();
        // Fixed before the current point changes, so all points of a relative curve are measured
        // from where that segment starts.
        const double ox = relative ? current.x : 0;
        const double oy = relative ? current.y : 0;
        double n[7];
        const auto read = [&](int count) {
            for (int i = 0; i < count; ++i) {
                if (!scan.number(n[i]))
                    return false;
            }
            return true;
        };
        const char u = char(upper.unicode());
        switch (u) {
        case 'Z':
            out.append(PathSegment{PathClose, {}});
            // Drawing goes on from the subpath's start after a close, and a relative command there
            // is measured from it.
            current = start;
            break;
        case 'M':
        case 'L':
            if (!read(2))
                return fail(Message(msg::PathNeedsTwoNumbers, command));
            current = {ox + n[0], oy + n[1]};
            out.append(PathSegment{u == 'M' ? PathMove : PathLine, {current.x, current.y}});
            if (u == 'M') {
                start = current;
                // Further pairs after a move are lines.
                command = relative ? u'l' : u'L';
            }
            break;
        case 'H':
        case 'V':
            if (!read(1))
                return fail(Message(msg::PathNeedsNumber, command));
            if (u == 'H')
                current.x = (relative ? current.x : 0) + n[0];
            else
                current.y = (relative ? current.y : 0) + n[0];
            out.append(PathSegment{PathLine, {current.x, current.y}});
            break;
        case 'C':
        case 'S': {
            Point c1;
            if (u == 'C') {
                if (!read(6))
                    return fail(Message(msg::PathCurveNeedsSix));
                c1 = {ox + n[0], oy + n[1]};
                // Drops the first control point so both forms leave the second one and the end in
                // n[0] to n[3]. The order matters: each slot is copied before it is overwritten.
                n[0] = n[2], n[1] = n[3], n[2] = n[4], n[3] = n[5];
            } else {
                if (!read(4))
                    return fail(Message(msg::PathSmoothNeedsFour));
                const bool follows = QStringView(u"CcSs").contains(previous);
                // Mirrors the last control point through the current point: (8,6) about (10,10)
                // gives (12,14). After any other kind of command lastCubic is stale, so the
                // current point is used.
                c1 = follows ? Point{2 * current.x - lastCubic.x, 2 * current.y - lastCubic.y}
                             : current;
            }
            const Point c2{ox + n[0], oy + n[1]};
            const Point end{ox + n[2], oy + n[3]};
            out.append(PathSegment{PathCubic, {c1.x, c1.y, c2.x, c2.y, end.x, end.y}});
            lastCubic = c2;
            current = end;
            break;
        }
        case 'Q':
        case 'T': {
            Point c;
            if (u == 'Q') {
                if (!read(4))
                    return fail(Message(msg::PathQuadNeedsFour));
                c = {ox + n[0], oy + n[1]};
                n[0] = n[2], n[1] = n[3];
            } else {
                if (!read(2))
                    return fail(Message(msg::PathSmoothQuadNeedsTwo));
                const bool follows = QStringView(u"QqTt").contains(previous);
                c = follows ? Point{2 * current.x - lastQuad.x, 2 * current.y - lastQuad.y}
                            : current;
            }
            const Point end{ox + n[0], oy + n[1]};
            out.append(PathSegment{PathQuad, {c.x, c.y, end.x, end.y}});
            // A mirrored point is stored too, so a chain of T commands keeps mirroring: "M0 0 Q5
            // 10 10 0 T20 0" gives the second curve the control point (15,-10).
            lastQuad = c;
            current = end;
            break;
        }
        case 'A': {
            if (!scan.number(n[0]) || !scan.number(n[1]) || !scan.number(n[2]) ||
                !scan.flag(n[3]) || !scan.flag(n[4]) || !scan.number(n[5]) || !scan.number(n[6]))
                return fail(Message(msg::PathArcNeedsSeven));
            const Point end{ox + n[5], oy + n[6]};
            arcToCubics(current, n[0], n[1], n[2], n[3] != 0, n[4] != 0, end, out);
            // Set even when the arc added no segment because its ends coincide.
            current = end;
            break;
        }
        }
        previous = command;
    }
    return out;
}

// Accepts the same separators and number forms as path data, so "10,20-5" gives 10, 20 and -5.
// Empty text gives an empty list; a unit, as in "10px", fails the whole list.
Result<QList<double>> parseNumberList(QStringView text)
{
    Scanner scan(text);
    QList<double> numbers;
    while (!scan.atEnd()) {
        double value;
        if (!scan.number(value))
            return Result<QList<double>>::failure(
                Message(msg::NotANumberList, text.left(40).toString()));
        numbers.append(value);
    }
    return numbers;
}

} // namespace svgb
