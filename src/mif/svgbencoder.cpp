/*
 * Compiles SVG text into the phone's binary SVG in three passes over the same bytes. The first
 * gathers the style sheets, the second notes the first stop colour of gradients, and the third
 * walks the document and writes an element as a type byte, its attributes, its children and an end
 * marker. That order is needed, because stop colours are resolved through the style rules and
 * gradient strokes are written from the stop colours. An unreadable value usually drops its
 * attribute, while a bad transform, path or point list throws Refused and ends the whole encoding.
 * What was dropped or cut gathers in a list of losses that reaches the caller beside the bytes.
 */
#include "mif/svgbencoder.h"

#include "mif/svgbformat.h"
#include "mif/svgpathdata.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace svgb {

namespace {

// Elements and attributes are told apart by these URIs and not by prefix, so a document may bind
// any prefix it likes to them.
const QLatin1StringView kSvgNamespace("http://www.w3.org/2000/svg");
const QLatin1StringView kXlinkNamespace("http://www.w3.org/1999/xlink");
const QLatin1StringView kXmlNamespace("http://www.w3.org/XML/1998/namespace");

// The colour is held as 0xRRGGBB, the same form parseColour returns for hex and rgb() colours, so
// a match needs no conversion.
struct NamedColour
{
    const char *name;
    quint32 rgb;
};

// The colour keywords of SVG and CSS, with both the gray and the grey spellings. parseColour
// searches them from the top, so their order carries no meaning.
const NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// Thrown inside the encoder only; encodeSvg turns it into a failure.
struct Refused
{
    Message reason;
};

// The elements an icon draws with; any other element is left out with
// everything inside it.
bool keptElement(int id)
{
    // The style element is not among these, so the main pass skips it; readStyles has collected
    // its text by then. Ids outside the list, such as the -1 that run() gives to elements of
    // foreign namespaces, end in the default case.
    switch (id) {
    case ElSvg:
    case ElDefs:
    case ElG:
    case ElSwitch:
    case ElA:
    case ElImage:
    case ElText:
    case ElUse:
    case ElCircle:
    case ElEllipse:
    case ElLine:
    case ElPath:
    case ElPolygon:
    case ElPolyline:
    case ElRect:
    case ElLinearGradient:
    case ElRadialGradient:
    case ElStop:
    case ElSolidColor:
        return true;
    default:
        return false;
    }
}

// Reads "none", "currentColor", #rgb, #rrggbb, rgb(...) and colour names, in that order. An empty
// result means the text is none of them, and callers then write nothing, so an attribute id is not
// left in the output without its value.
std::optional<quint32> parseColour(QStringView text)
{
    text = text.trimmed();
    if (text == u"none")
        return kColourNone;
    if (text == u"currentColor")
        return kColourCurrent;
    if (text.startsWith(u'#')) {
        bool ok = false;
        const uint value = text.sliced(1).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        // The size counts the '#', so 7 means six digits, whose value already is 0xRRGGBB.
        if (text.size() == 7)
            return value;
        // Multiplying by 0x11 doubles a hex digit: "#f80" gives r = 0xf, g = 0x8 and b = 0, which
        // become ff, 88 and 00, so the result is 0xff8800.
        if (text.size() == 4) {
            const uint r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
            return (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
        }
        return std::nullopt;
    }
    if (text.startsWith(u"rgb(") && text.endsWith(u')')) {
        // Four characters for "rgb(" and one for ")" are taken off, hence the 5: "rgb(1,2,3)" has
        // 10 characters and leaves the 5 of "1,2,3".
        const QList<QStringView> parts = text.sliced(4, text.size() - 5).split(u',');
        if (parts.size() != 3)
            return std::nullopt;
        quint32 rgb = 0;
        for (QStringView part : parts) {
            part = part.trimmed();
            const bool percent = part.endsWith(u'%');
            bool ok = false;
            double v = (percent ? part.chopped(1) : part).toDouble(&ok);
            if (!ok)
                return std::nullopt;
            // Percentages scale to 0..255 before rounding: in "rgb(100%,50%,0)" the parts become
            // 255, 127.5 rounded to 128, and 0, so the result is 0xff8000.
            if (percent)
                v = v * 255 / 100;
            // The clamp keeps a part within its eight bits. Without it, 300 would spill into the
            // part before it and -5 would set all the higher bits.
            rgb = rgb << 8 | quint32(std::clamp(std::lround(v), 0L, 255L));
        }
        return rgb;
    }
    for (const NamedColour &named : kNamedColours) {
        if (text.compare(QLatin1StringView(named.name), Qt::CaseInsensitive) == 0)
            return named.rgb;
    }
    return std::nullopt;
}

// A length in user units: the units of the page are turned into pixels at
// the 90 per inch SVG renderers of the phone's time use.
std::optional<double> parseLength(QStringView text, bool *percent = nullptr)
{
    // A caller that passes percent accepts percentages: it gets the bare number and the flag. A
    // caller that passes none gets an empty result for "50%". The flag is written only when a unit
    // is found, so callers must set it to false beforehand.
    text = text.trimmed();
    // At 90 pixels an inch a point is 90 / 72 = 1.25 and a millimetre 90 / 25.4 = 3.543307, so
    // "10pt" becomes 12.5. Units are matched by their exact lower-case spelling.
    static const struct
    {
        const char *unit;
        double factor;
    } units[] = {{"px", 1},        {"pt", 1.25}, {"pc", 15}, {"mm", 3.543307},
                 {"cm", 35.43307}, {"in", 90},   {"%", 1}};
    double factor = 1;
    for (const auto &unit : units) {
        if (text.endsWith(QLatin1StringView(unit.unit))) {
            // "px" and "%" share the factor 1, so the unit's own character has to decide which of
            // them it was.
            if (percent)
                *percent = unit.factor == 1 && unit.unit[0] == '%';
            else if (unit.unit[0] == '%')
                return std::nullopt;
            factor = unit.factor;
            text.chop(qsizetype(qstrlen(unit.unit)));
            break;
        }
    }
    // A unit missing from the table, as in "2em", is still in the text here and makes the
    // conversion fail.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Qt reads "inf" and "nan" as numbers, and neither has a fixed-point form, so they are turned
    // away here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value * factor;
}

// The affine matrix of SVG: x' = a*x + c*y + e and y' = b*x + d*y + f. The defaults are the
// identity, so parseTransform sets only the fields a transform changes.
struct Matrix
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // Gives the matrix that applies m first and this one after it. A translate by 10 times a scale
    // by 2 has a = 2 and e = 10, so x = 1 goes to 12; the other way round it would go to 22.
    Matrix times(const Matrix &m) const
    {
        return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
};

// Multiplies the transforms of a list from left to right, so the rightmost acts on the points
// first, as SVG has it. Empty text gives the identity. An unknown name, a wrong count of arguments
// or a missing bracket makes the whole list unreadable; no partial result is returned.
std::optional<Matrix> parseTransform(QStringView text)
{
    Matrix result;
    text = text.trimmed();
    while (!text.isEmpty()) {
        const qsizetype open = text.indexOf(u'(');
        const qsizetype close = text.indexOf(u')');
        // A missing ')' gives close = -1, which the second test catches as well.
        if (open < 0 || close < open)
            return std::nullopt;
        const QStringView kind = text.first(open).trimmed();
        const Result<QList<double>> args = parseNumberList(text.sliced(open + 1, close - open - 1));
        if (!args.ok())
            return std::nullopt;
        const QList<double> &v = args.value();
        Matrix m;
        const auto deg = [](double degrees) { return degrees * std::numbers::pi / 180; };
        if (kind == u"matrix" && v.size() == 6) {
            m = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (kind == u"translate" && (v.size() == 1 || v.size() == 2)) {
            m.e = v[0];
            // A single argument moves along x only, while a single scale argument counts for both
            // axes.
            m.f = v.size() == 2 ? v[1] : 0;
        } else if (kind == u"scale" && (v.size() == 1 || v.size() == 2)) {
            m.a = v[0];
            m.d = v.size() == 2 ? v[1] : v[0];
        } else if (kind == u"rotate" && (v.size() == 1 || v.size() == 3)) {
            const double r = deg(v[0]);
            Matrix rotation{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            if (v.size() == 3) {
                // Turning about a point is three steps, read from the right: move the point to the
                // origin, rotate, move it back.
                rotation = Matrix{1, 0, 0, 1, v[1], v[2]}.times(rotation).times(
                    Matrix{1, 0, 0, 1, -v[1], -v[2]});
            }
            m = rotation;
        } else if (kind == u"skewX" && v.size() == 1) {
            m.c = std::tan(deg(v[0]));
        } else if (kind == u"skewY" && v.size() == 1) {
            m.b = std::tan(deg(v[0]));
        } else {
            return std::nullopt;
        }
        result = result.times(m);
        text = text.sliced(close + 1).trimmed();
        // The transforms of a list may be separated by a comma as well as by white space.
        if (text.startsWith(u','))
            text = text.sliced(1).trimmed();
    }
    return result;
}

// One rule of a style sheet with a simple selector: an element name, classes
// and an id, each optional ("path", ".st0", "rect.a.b", "#logo", "*").
struct StyleRule
{
    QString element;
    QStringList classes;
    QString id;
    // Worked out once in parseStyleSheet: "path" has 1, ".st0" has 10, "rect.a.b" has 21 and
    // "#logo" has 100.
    int specificity = 0; // ids, classes, elements as 100, 10, 1
    int order = 0;
    QList<QPair<QString, QString>> declarations;

    // The parts left empty in the selector ask nothing of the element, and the rest must all hold:
    // "rect.a.b" needs a rect that carries both classes, in whatever order and among others.
    bool matches(QStringView name, const QStringList &elementClasses, QStringView elementId) const
    {
        if (!element.isEmpty() && element != u"*" && element != name)
            return false;
        if (!id.isEmpty() && id != elementId)
            return false;
        for (const QString &c : classes) {
            if (!elementClasses.contains(c))
                return false;
        }
        return true;
    }
};

// Splits "name: value; name: value" into pairs in source order. Pieces without a colon or without
// a name are passed over, so the empty piece after a closing semicolon does no harm. A name may
// come twice; the later one wins when the pairs are applied.
QList<QPair<QString, QString>> parseDeclarations(QStringView text)
{
    QList<QPair<QString, QString>> out;
    for (QStringView declaration : text.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = declaration.first(colon).trimmed().toString();
        QString value = declaration.sliced(colon + 1).trimmed().toString();
        // The ten characters of "!important" are taken off so that the value can be parsed: "red
        // !important" becomes "red".
        if (value.endsWith(QLatin1StringView("!important")))
            value = value.chopped(10).trimmed();
        if (!name.isEmpty())
            out.append({name, value});
    }
    return out;
}

// The rules of a style sheet in source order. Selectors this reader cannot
// match (descendants, pseudo-classes, attributes) and at-rules are named in
// unsupported.
void parseStyleSheet(QString css, QList<StyleRule> &rules, QStringList &unsupported)
{
    // Comments go first, since a brace or comma inside one would upset the splitting below. The
    // search resumes at the place of the removal, where the next comment may begin at once. A
    // comment that is never closed takes the rest of the sheet with it.
    for (qsizetype open = css.indexOf(QLatin1StringView("/*")); open >= 0;
         open = css.indexOf(QLatin1StringView("/*"), open)) {
        const qsizetype close = css.indexOf(QLatin1StringView("*/"), open + 2);
        css.remove(open, close < 0 ? css.size() - open : close + 2 - open);
    }
    qsizetype at = 0;
    while (at < css.size()) {
        const qsizetype brace = css.indexOf(u'{', at);
        if (brace < 0)
            break;
        // This takes everything between the end of the last block and the next opening brace.
        const QString selectors = css.sliced(at, brace - at).trimmed();
        // The block ends at its matching brace (an at-rule may nest blocks).
        int level = 1;
        qsizetype end = brace + 1;
        for (; end < css.size() && level > 0; ++end) {
            if (css[end] == u'{')
                ++level;
            else if (css[end] == u'}')
                --level;
        }
        // After a closed block, end stands one past the closing brace, so both braces are taken
        // off: in "a{b:c}" brace is 1 and end is 6, which leaves 3 characters, "b:c". The lower
        // bound of 0 covers a sheet that stops right after an opening brace.
        const QStringView body =
            QStringView(css).sliced(brace + 1, std::max<qsizetype>(0, end - brace - 2));
        at = end;
        // An at-rule such as @media goes with its whole block, so the rules nested in it are not
        // applied.
        if (selectors.startsWith(u'@')) {
            unsupported << selectors;
            continue;
        }
        const QList<QPair<QString, QString>> declarations = parseDeclarations(body);
        // The selectors of a list become rules of their own with the same declarations, because
        // "path, #logo" has to count as 1 for the one and 100 for the other.
        for (QStringView selector : QStringView(selectors).split(u',')) {
            selector = selector.trimmed();
            // Capture 1 is the element name or "*", capture 2 the run of classes and ids after it.
            // A space, ':', '[' or '>' fails the match, which sorts out the selectors that
            // StyleRule cannot test.
            static const QRegularExpression simple(
                QStringLiteral("^([A-Za-z][\\w-]*|\\*)?((?:[.#][\\w-]+)*)$"));
            const QRegularExpressionMatch m = simple.match(selector.toString());
            // Both captures are optional, so the pattern matches empty text too; the extra test
            // keeps "a,,b" from yielding a rule that fits every element.
            if (selector.isEmpty() || !m.hasMatch()) {
                unsupported << selector.toString();
                continue;
            }
            StyleRule rule;
            rule.element = m.captured(1);
            const QString rest = m.captured(2);
            static const QRegularExpression part(QStringLiteral("([.#])([\\w-]+)"));
            for (const QRegularExpressionMatch &p : part.globalMatch(rest)) {
                if (p.captured(1) == u".")
                    rule.classes << p.captured(2);
                else
                    rule.id = p.captured(2);
            }
            rule.specificity = (rule.id.isEmpty() ? 0 : 100) + 10 * int(rule.classes.size()) +
                               (rule.element.isEmpty() || rule.element == u"*" ? 0 : 1);
            rule.order = int(rules.size());
            rule.declarations = declarations;
            rules.append(rule);
        }
    }
    // Weak rules come first, because resolvedAttributes applies them in turn and lets later ones
    // overwrite. The sort must be stable: among rules of equal specificity the one further down
    // the sheet has to stay last to win.
    std::stable_sort(rules.begin(), rules.end(), [](const StyleRule &a, const StyleRule &b) {
        return a.specificity < b.specificity;
    });
}

// These are sorted out ahead of the general test for kept elements so that run() can report them
// by name and line, instead of leaving them out silently.
bool isAnimation(QStringView name)
{
    return name == u"animate" || name == u"animateColor" || name == u"animateMotion" ||
           name == u"animateTransform" || name == u"set" || name == u"discard" || name == u"mpath";
}

// Appends little-endian values to a growing buffer and remembers which of them did not fit. It
// does not report anything itself: callers call reset() before an attribute or a text and look at
// cutFrom and clamped after it.
class Writer
{
public:
    QByteArray bytes;

    void u8(int v) { bytes.append(char(quint8(v))); }
    void u16(int v)
    {
        char b[2];
        qToLittleEndian(quint16(v), b);
        bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    // What the values written since the last reset() could not hold.
    qsizetype cutFrom = -1;        // a string of more than 127 units: its length
    // Only the first such number is kept, in the units of the source, so that the report can show
    // it.
    std::optional<double> clamped; // a number beyond the fixed-point range
    // Clears the two records only; the bytes written so far stay.
    void reset()
    {
        cutFrom = -1;
        clamped.reset();
    }

    // Writes the number times 65536 as a signed 32-bit integer: 1.5 becomes 98304, or 0x00018000.
    // A value out of range is held at the nearest end of it, so 40000 is stored as 2147483647.
    // Rounding comes before the range test because it may itself push a value over the edge.
    void num(double v)
    {
        // 16.16 fixed point holds ±32767.99998.
        const double scaled = std::round(v * 65536.0);
        if (scaled > 2147483647.0 || scaled < -2147483648.0) {
            if (!clamped)
                clamped = v;
        }
        u32(quint32(qint32(std::clamp(scaled, -2147483648.0, 2147483647.0))));
    }
    void str(QStringView text)
    {
        // A length byte: longer texts are cut at 127 characters.
        if (text.size() > 127)
            cutFrom = std::max(cutFrom, text.size());
        const qsizetype units = std::min<qsizetype>(text.size(), 127);
        // The prefix counts bytes, not characters, at two bytes for a UTF-16 unit. That is where
        // 127 comes from: 127 * 2 = 254 is the largest even length that fits in one byte.
        u8(int(units * 2));
        for (qsizetype i = 0; i < units; ++i)
            u16(text[i].unicode());
    }
    // Writes the count of segments, one code byte for each, the count of all their numbers, and
    // then the numbers in one run. A closed triangle has 4 codes and 6 numbers, so it takes 2 + 4
    // + 2 + 24 = 32 bytes. Both counts are 16 bits wide; a larger one is refused, as a shortened
    // count would no longer agree with the data after it.
    void path(const QList<PathSegment> &segments)
    {
        if (segments.size() > 0xFFFF)
            throw Refused{Message(msg::SvgbPathTooManySegments)};
        u16(int(segments.size()));
        int count = 0;
        for (const PathSegment &s : segments) {
            u8(s.code);
            count += int(s.numbers.size());
        }
        if (count > 0xFFFF)
            throw Refused{Message(msg::SvgbPathTooManyNumbers)};
        u16(count);
        for (const PathSegment &s : segments) {
            for (double v : s.numbers)
                num(v);
        }
    }
    void matrix(const Matrix &m)
    {
        // The numbers go out row by row, the x row a, c, e and then the y row b, d, f, unlike the
        // column order a, b, c, d, e, f of SVG's matrix().
        for (double v : {m.a, m.c, m.e, m.b, m.d, m.f})
            num(v);
    }
};

// Holds the state of one encoding. The output, the open elements and the losses all pile up in the
// members, so an object serves for a single run().
class Encoder
{
public:
    QByteArray run(QByteArrayView text)
    {
        // The text is wrapped without a copy, so the caller's bytes must stay alive and unchanged
        // until run() returns.
        const QByteArray bytes = QByteArray::fromRawData(text.data(), text.size());
        // The styles have to be read before the gradients, whose stops may take their colour from
        // a rule, and both before the main pass, which uses the two.
        readStyles(bytes);
        readGradients(bytes);
        QXmlStreamReader xml(bytes);
        m_out.u32(kMagicFixedRgb);
        bool rootSeen = false;
        int depth = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Elements without any namespace count as SVG too, so a file that lacks the xmlns
                // declaration is still read.
                const bool svgName =
                    xml.namespaceUri() == kSvgNamespace || xml.namespaceUri().isEmpty();
                const int id = svgName ? elementId(xml.name()) : -1;
                if (!rootSeen) {
                    if (id != ElSvg)
                        throw Refused{Message(msg::SvgRootNotSvg)};
                    rootSeen = true;
                }
                // An entry in m_texts always goes with an ElText in m_open, and the two are added
                // and removed together, so last() has an element to look at here. The tspan enters
                // neither list and writes no bytes.
                if (svgName && xml.name() == u"tspan" && !m_texts.isEmpty() &&
                    m_open.last() == ElText) {
                    // Its text joins the text element's; what it says of its own is lost.
                    // A tspan placed on its own (a line of Inkscape's) is a word apart.
                    QString &joined = m_texts.last().text;
                    const bool placed = xml.attributes().hasAttribute(QStringLiteral("x")) ||
                                        xml.attributes().hasAttribute(QStringLiteral("y"));
                    // "<tspan x=..>One</tspan><tspan x=..>Two</tspan>" becomes "One Two". Without
                    // the space, words that stood on separate lines would run together.
                    if (placed && !joined.isEmpty() && !joined.back().isSpace())
                        joined += u' ';
                    for (const QXmlStreamAttribute &a : xml.attributes()) {
                        const QString name = a.qualifiedName().toString();
                        if (!m_texts.last().lostTspan.contains(name))
                            m_texts.last().lostTspan << name;
                    }
                    ++m_tspans;
                    continue;
                }
                if (svgName && isAnimation(xml.name())) {
                    m_animations[xml.name().toString()] << xml.lineNumber();
                    // This reads up to and including the element's own end tag, so the branches
                    // for end tags below do not see it and depth and m_open stay in step.
                    xml.skipCurrentElement();
                    continue;
                }
                if (!keptElement(id)) {
                    xml.skipCurrentElement();
                    continue;
                }
                // The same figure as kMaxDepth in svgbdecoder.h, the nesting the decoder follows
                // before it calls a file broken. Skipped elements and tspans do not count towards
                // it.
                if (++depth > 256)
                    throw Refused{Message(msg::SvgbNestedTooDeep)};
                // This must come before element(), because the losses reported from there name the
                // element through m_context.
                m_context = contextOf(xml);
                element(id, xml.name(), xml.attributes());
                m_open.append(id);
                if (id == ElText) {
                    OpenText t;
                    // The context is copied, since a child element inside the text would have
                    // replaced m_context by the time the text ends.
                    t.context = m_context;
                    t.preserve = xml.attributes().value(kXmlNamespace, QStringLiteral("space")) ==
                                 u"preserve";
                    m_texts.append(t);
                }
            } else if (token == QXmlStreamReader::EndElement && m_tspans > 0) {
                --m_tspans;
            } else if (token == QXmlStreamReader::EndElement && !m_open.isEmpty()) {
                // The text is written when its element closes, before the end marker, so that it
                // still lies inside the element.
                if (m_open.takeLast() == ElText)
                    endText();
                --depth;
                m_out.u8(kEndElement);
            } else if (token == QXmlStreamReader::Characters && !m_texts.isEmpty() &&
                       m_open.last() == ElText) {
                // Comments and CDATA sections split the characters: the
                // phone keeps only the last text token, so all go into one.
                m_texts.last().text += xml.text();
            }
        }
        // The reader also stops at an error, and a document that breaks off early counts as one.
        // The bytes written up to then are dropped with the exception.
        if (xml.hasError()) {
            throw Refused{Message(msg::SvgNotWellFormed, xml.lineNumber(), xml.errorString())};
        }
        if (!rootSeen)
            throw Refused{Message(msg::SvgNoSvgElement)};
        m_out.u8(kEndOfFile);
        // The animations are gathered by name, so ten animate elements make one message with ten
        // line numbers. The map keeps the names in sorted order.
        for (auto it = m_animations.cbegin(); it != m_animations.cend(); ++it) {
            QStringList lines;
            for (qint64 line : it.value())
                lines << QString::number(line);
            m_losses << Message(msg::SvgAnimationLeftOut, it.key(),
                                lines.join(QLatin1StringView(", ")));
        }
        for (const QString &selector : std::as_const(m_unsupportedRules))
            m_losses << Message(msg::SvgStyleRuleIgnored, selector);
        return m_out.bytes;
    }

    QList<Message> losses() const { return m_losses; }

private:
    // A text element whose end has not come yet. Its characters arrive in pieces, split by
    // comments, CDATA sections and tspans, and are joined here until endText writes them.
    struct OpenText
    {
        QString text;
        Message context;
        bool preserve = false;
        // Names of the attributes found on its tspans, each listed once, for a single report at
        // the end.
        QStringList lostTspan;
    };

    static Message contextOf(const QXmlStreamReader &xml)
    {
        const QStringView id = xml.attributes().value(QStringLiteral("id"));
        return Message(msg::SvgElementAt, xml.name().toString(),
                       id.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(id.toString()),
                       xml.lineNumber());
    }

    // Files a loss under the element in m_context, so it is meant for calls made while element()
    // is writing. endText builds its messages from the text's own stored context instead.
    template<typename... Args>
    void lose(msg::Key what, Args &&...args)
    {
        m_losses << Message(msg::SvgLoss, m_context, Message(what, std::forward<Args>(args)...));
    }

    // The attributes an element ends up with: its own presentation
    // attributes, then the style sheet's rules by specificity, then its
    // style attribute, each later one winning.
    QList<QPair<QString, QString>> resolvedAttributes(QStringView element,
                                                      const QXmlStreamAttributes &xmlAttributes)
    {
        QList<QPair<QString, QString>> attributes;
        QString style;
        QStringList classes;
        QString id;
        for (const QXmlStreamAttribute &a : xmlAttributes) {
            QString name;
            if (a.namespaceUri().isEmpty())
                name = a.name().toString();
            else if (a.namespaceUri() == kXlinkNamespace)
                name = QStringLiteral("xlink:") + a.name().toString();
            else if (a.namespaceUri() == kXmlNamespace)
                name = QStringLiteral("xml:") + a.name().toString();
            else
                continue; // editor-private attributes
            // The style and class attributes are kept out of the list: they only decide which
            // declarations apply below. An id does both, as it picks rules and is also written
            // out.
            if (name == u"style") {
                style = a.value().toString();
            } else if (name == u"class") {
                classes = a.value().toString().split(u' ', Qt::SkipEmptyParts);
            } else {
                if (name == u"id")
                    id = a.value().toString();
                attributes.append({name, a.value().toString()});
            }
        }
        // Overwrites an attribute in place or adds it at the end, so a declaration does not make a
        // second entry of the same name. With fill="red", a rule ".st0{fill:blue}" and
        // style="fill:lime", the one fill goes from red to blue to lime.
        const auto put = [&attributes](const QList<QPair<QString, QString>> &declarations) {
            for (const auto &[name, value] : declarations) {
                bool replaced = false;
                for (auto &attribute : attributes) {
                    if (attribute.first == name) {
                        attribute.second = value;
                        replaced = true;
                    }
                }
                if (!replaced)
                    attributes.append({name, value});
            }
        };
        // m_rules is sorted with the weakest first, so applying them in turn leaves the strongest
        // value standing. While readStyles has not run, there are no rules to apply.
        for (const StyleRule &rule : std::as_const(m_rules)) {
            if (rule.matches(element, classes, id))
                put(rule.declarations);
        }
        put(parseDeclarations(style));
        return attributes;
    }

    // The style sheets of every style element, wherever they stand.
    void readStyles(const QByteArray &bytes)
    {
        QXmlStreamReader xml(bytes);
        QString css;
        while (!xml.atEnd()) {
            // The sheets are joined in document order, which keeps the rule that the later of two
            // equal rules wins across sheets too. The line break keeps the end of one from
            // touching the start of the next.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"style")
                css += xml.readElementText(QXmlStreamReader::IncludeChildElements) + u'\n';
        }
        parseStyleSheet(css, m_rules, m_unsupportedRules);
    }

    // Each gradient's first stop colour (a stroke cannot name a gradient).
    void readGradients(const QByteArray &bytes)
    {
        QXmlStreamReader xml(bytes);
        // The id of the gradient being read. It is empty outside gradients and in one without an
        // id, which no stroke could name, and the stops are then passed over.
        QString gradient;
        QHash<QString, QString> references;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement &&
                (xml.name() == u"linearGradient" || xml.name() == u"radialGradient")) {
                gradient = xml.attributes().value(QStringLiteral("id")).toString();
                const QStringView href =
                    xml.attributes().value(kXlinkNamespace, QStringLiteral("href"));
                // Only references within the document, written as "#name", are followed.
                if (!gradient.isEmpty() && href.startsWith(u'#'))
                    references.insert(gradient, href.sliced(1).toString());
            } else if (token == QXmlStreamReader::StartElement && xml.name() == u"stop" &&
                       !gradient.isEmpty() && !m_firstStops.contains(gradient)) {
                // The m_firstStops test above lets only a gradient's first stop come this far. A
                // stop without a stop-color, or with "none", "currentColor" or an unreadable one,
                // counts as black.
                quint32 colour = 0; // black unless said otherwise
                for (const auto &[name, value] : resolvedAttributes(xml.name(), xml.attributes())) {
                    if (name == u"stop-color") {
                        if (const auto c = parseColour(value);
                            c && *c != kColourNone && *c != kColourCurrent)
                            colour = *c;
                    }
                }
                m_firstStops.insert(gradient, colour);
            } else if (token == QXmlStreamReader::EndElement &&
                       (xml.name() == u"linearGradient" || xml.name() == u"radialGradient")) {
                gradient.clear();
            }
        }
        // A gradient without stops of its own takes those it refers to.
        for (int round = 0; round < 8; ++round) {
            for (auto it = references.cbegin(); it != references.cend(); ++it) {
                if (!m_firstStops.contains(it.key()) && m_firstStops.contains(it.value()))
                    m_firstStops.insert(it.key(), m_firstStops.value(it.value()));
            }
        }
    }

    // Takes the innermost open text off the list and writes its characters as one token. White
    // space follows xml:space: with "preserve", line breaks and tabs become spaces one for one;
    // otherwise the ends are trimmed and runs shrink to one space, so "  Hello   world " becomes
    // "Hello world". Text that ends up empty writes no token.
    void endText()
    {
        OpenText t = m_texts.takeLast();
        QString text = t.text;
        if (t.preserve) {
            for (QChar &c : text) {
                if (c == u'\n' || c == u'\r' || c == u'\t')
                    c = u' ';
            }
        } else {
            text = text.simplified();
        }
        if (!text.isEmpty()) {
            m_out.u8(kCdata);
            m_out.reset();
            m_out.str(text);
            if (m_out.cutFrom > 0)
                m_losses << Message(msg::SvgLoss, t.context,
                                    Message(msg::SvgTextCut, m_out.cutFrom));
        }
        if (!t.lostTspan.isEmpty())
            m_losses << Message(
                msg::SvgLoss, t.context,
                Message(msg::SvgTspanAttributesLost, t.lostTspan.join(QLatin1StringView(", "))));
    }

    // Writes the type byte, the attributes as they come out of the cascade, and the marker that
    // closes the list. The marker is needed even when there are no attributes, as no count is
    // written in front of them.
    void element(int id, QStringView name, const QXmlStreamAttributes &xmlAttributes)
    {
        m_out.u8(id);
        for (const auto &[attribute, value] : resolvedAttributes(name, xmlAttributes)) {
            // Clearing the records for every attribute is what ties a cut text or a clamped number
            // to the right name in the message.
            m_out.reset();
            this->attribute(id, attribute, value.trimmed());
            if (m_out.cutFrom > 0)
                lose(msg::SvgAttributeCut, attribute, m_out.cutFrom);
            if (m_out.clamped)
                lose(msg::SvgNumberClamped, attribute, QString::number(*m_out.clamped));
        }
        m_out.u16(kEndOfAttributes);
    }

    void number(int attributeId, QStringView value)
    {
        // The value is parsed before the id is written, so an unreadable one, or a percentage,
        // leaves no trace in the output.
        const std::optional<double> v = parseLength(value);
        if (!v)
            return;
        m_out.u16(attributeId);
        m_out.num(*v);
    }

    // Picks the stored form of an attribute by its name and writes the id followed by the value. A
    // name that fits none of the cases falls through the whole chain and writes nothing. An id
    // decides what follows it, so a branch must write either both id and complete value or
    // neither.
    void attribute(int element, const QString &name, const QString &value)
    {
        // In SVG an absent attribute already means the same as "inherit" for the properties that
        // inherit, so nothing is written.
        if (value == u"inherit")
            return;
        // The four tables sort names by the shape of their value: a 16.16 number, a string, an
        // enumeration in 32 bits and one in a single byte. Moving a name to another table changes
        // the bytes written for it. solid-opacity shares the id of fill-opacity, just as
        // solid-color below is stored as a fill.
        static const QHash<QString, int> plainNumbers = {
            {QStringLiteral("stroke-width"), AtStrokeWidth},
            {QStringLiteral("font-size"), AtFontSize},
            {QStringLiteral("stroke-dashoffset"), AtStrokeDashoffset},
            {QStringLiteral("stroke-miterlimit"), AtStrokeMiterlimit},
            {QStringLiteral("fill-opacity"), AtFillOpacity},
            {QStringLiteral("solid-opacity"), AtFillOpacity},
            {QStringLiteral("stroke-opacity"), AtStrokeOpacity},
            {QStringLiteral("opacity"), AtOpacity},
            {QStringLiteral("stop-opacity"), AtStopOpacity},
            {QStringLiteral("r"), AtR},
            {QStringLiteral("rx"), AtRx},
            {QStringLiteral("ry"), AtRy},
            {QStringLiteral("cx"), AtCx},
            {QStringLiteral("cy"), AtCy},
            {QStringLiteral("x1"), AtX1},
            {QStringLiteral("x2"), AtX2},
            {QStringLiteral("y1"), AtY1},
            {QStringLiteral("y2"), AtY2},
            {QStringLiteral("fx"), AtFx},
            {QStringLiteral("fy"), AtFy},
            {QStringLiteral("version"), AtVersion},
        };
        static const QHash<QString, int> strings = {
            {QStringLiteral("font-family"), AtFontFamily},
            {QStringLiteral("fill-rule"), AtFillRule},
            {QStringLiteral("stroke-linecap"), AtStrokeLinecap},
            {QStringLiteral("stroke-linejoin"), AtStrokeLinejoin},
            {QStringLiteral("baseProfile"), AtBaseProfile},
            {QStringLiteral("id"), AtId},
            {QStringLiteral("xml:space"), AtXmlSpace},
        };
        static const QHash<QString, int> wordEnums = {
            {QStringLiteral("visibility"), AtVisibility},
            {QStringLiteral("font-style"), AtFontStyle},
            {QStringLiteral("font-weight"), AtFontWeight},
            {QStringLiteral("display"), AtDisplay},
            {QStringLiteral("text-anchor"), AtTextAnchor},
            {QStringLiteral("text-decoration"), AtTextDecoration},
        };
        static const QHash<QString, int> byteEnums = {
            {QStringLiteral("spreadMethod"), AtSpreadMethod},
            {QStringLiteral("gradientUnits"), AtGradientUnits},
            {QStringLiteral("zoomAndPan"), AtZoomAndPan},
        };

        if (const auto it = plainNumbers.find(name); it != plainNumbers.end()) {
            number(*it, value);
        } else if (const auto it = strings.find(name); it != strings.end()) {
            m_out.u16(*it);
            m_out.str(value);
        } else if (const auto it = wordEnums.find(name); it != wordEnums.end()) {
            // A negative value stands for a word that is not known for this attribute, which is
            // then left out.
            const int v = enumValue(*it, value);
            if (v >= 0) {
                m_out.u16(*it);
                m_out.u32(quint32(v));
            }
        } else if (const auto it = byteEnums.find(name); it != byteEnums.end()) {
            const int v = enumValue(*it, value);
            if (v >= 0) {
                m_out.u16(*it);
                m_out.u8(v);
            }
        } else if (name == u"fill" || name == u"solid-color") {
            // A fill has two forms, told apart by a byte after the id: 1 with the name of a
            // gradient, 0 with a colour. "url(#sky)" is stored as 1 and "sky", without the
            // brackets and the '#'.
            if (value.startsWith(u"url(")) {
                QString id = value.sliced(4);
                id = id.left(id.indexOf(u')')).trimmed();
                if (id.startsWith(u'#'))
                    id.remove(0, 1);
                m_out.u16(AtFill);
                m_out.u8(1);
                m_out.str(id);
            } else if (const auto colour = parseColour(value)) {
                m_out.u16(AtFill);
                m_out.u8(0);
                m_out.u32(*colour);
            }
        } else if (name == u"stroke" && value.startsWith(u"url(")) {
            // A gradient stroke has no stored form: its first stop's colour
            // comes closest.
            QString id = value.sliced(4);
            // SVG lets a plain colour follow the reference. In "url(#g) navy" the fallback is
            // "navy", and it is used only if no colour is known for g.
            const QString fallback = id.mid(id.indexOf(u')') + 1).trimmed();
            id = id.left(id.indexOf(u')')).trimmed();
            if (id.startsWith(u'#'))
                id.remove(0, 1);
            std::optional<quint32> colour;
            if (m_firstStops.contains(id))
                colour = m_firstStops.value(id);
            else if (!fallback.isEmpty())
                colour = parseColour(fallback);
            if (colour) {
                m_out.u16(AtStroke);
                m_out.u32(*colour);
                // The report shows the colour as six hex digits, padded with zeros: navy reads
                // 000080. The mask drops whatever the special colour values hold above those 24
                // bits.
                lose(msg::SvgGradientStroke, value,
                     QStringLiteral("%1").arg(*colour & 0xFFFFFF, 6, 16, QLatin1Char('0')));
            } else {
                lose(msg::SvgNoSuchGradient, value);
            }
        } else if (name == u"stroke" || name == u"color" || name == u"stop-color") {
            if (const auto colour = parseColour(value)) {
                m_out.u16(name == u"stroke" ? AtStroke : name == u"color" ? AtColor : AtStopColor);
                m_out.u32(*colour);
            }
        } else if (name == u"offset") {
            bool percent = false;
            if (const auto v = parseLength(value, &percent)) {
                m_out.u16(AtOffset);
                // Offsets are stored as fractions, so "50%" and "0.5" both come out as 0.5.
                m_out.num(percent ? *v / 100 : *v);
            }
        } else if (name == u"width" || name == u"height") {
            const int id = name == u"width" ? AtWidth : AtHeight;
            // On the root the number follows a byte that marks a percentage: "100%" is stored as 1
            // and 100, "48" as 0 and 48. Other elements store the bare number, so the element has
            // to be known here.
            if (element == ElSvg) {
                bool percent = false;
                if (const auto v = parseLength(value, &percent)) {
                    m_out.u16(id);
                    m_out.u8(percent ? 1 : 0);
                    m_out.num(*v);
                }
            } else {
                number(id, value);
            }
        } else if (name == u"x" || name == u"y") {
            const int id = name == u"x" ? AtX : AtY;
            // A text may place its characters one by one, so its x and y are lists with a count
            // byte in front. A list of 128 or more, or one that cannot be read, is left out whole.
            if (element == ElText) {
                const Result<QList<double>> list = parseNumberList(value);
                if (list.ok() && list.value().size() < 128) {
                    m_out.u16(id);
                    m_out.u8(int(list.value().size()));
                    for (double v : list.value())
                        m_out.num(v);
                }
            } else {
                number(id, value);
            }
        } else if (name == u"stroke-dasharray") {
            QList<double> list;
            // "none" is written as a list of length 0 and not left out, because dashes inherit and
            // an absent attribute would let those of a parent through.
            if (value != u"none") {
                const Result<QList<double>> parsed = parseNumberList(value);
                if (!parsed.ok() || parsed.value().size() > 127)
                    return;
                list = parsed.value();
            }
            m_out.u16(AtStrokeDasharray);
            m_out.u8(int(list.size()));
            for (double v : list)
                m_out.num(v);
        } else if (name == u"transform" || name == u"gradientTransform") {
            // Unlike a bad number or colour, a transform that cannot be read refuses the whole
            // file, and so do path data and points further down.
            const std::optional<Matrix> m = parseTransform(value);
            if (!m)
                throw Refused{Message(msg::SvgbBadTransform, value)};
            if (name == u"gradientTransform") {
                m_out.u16(AtGradientTransform);
                m_out.matrix(*m);
                // A gradient's matrix ends here; the word of flags below belongs to an element's
                // transform only.
                return;
            }
            m_out.u16(AtTransform);
            m_out.matrix(*m);
            // Flags that sum up the matrix: 1 for a shift, 2 for a diagonal other than 1 and 1,
            // and 2 with 4 as soon as b or c is set. So translate(5) gives 1, scale(2) gives 2,
            // both together give 3, rotate(30) gives 6 and the identity 0.
            quint32 kind = 0;
            if (m->e != 0 || m->f != 0)
                kind |= 1;
            if ((m->a != 0 || m->d != 0) && !(m->a == 1 && m->d == 1))
                kind |= 2;
            if (m->b != 0 || m->c != 0)
                kind |= 2 | 4;
            m_out.u32(kind);
        } else if (name == u"d") {
            const Result<QList<PathSegment>> path = parsePathData(value);
            if (!path.ok())
                throw Refused{path.message()};
            m_out.u16(AtD);
            m_out.path(path.value());
        } else if (name == u"points") {
            const Result<QList<double>> list = parseNumberList(value);
            if (!list.ok())
                throw Refused{list.message()};
            QList<PathSegment> segments;
            // Points are stored in the form of a path: the first pair moves, the later ones draw
            // lines. "0,0 10,0 10,10" makes one move and two lines. A number left over without a
            // partner is dropped.
            for (qsizetype i = 0; i + 1 < list.value().size(); i += 2) {
                segments.append({segments.isEmpty() ? quint8(PathMove) : quint8(PathLine),
                                 {list.value()[i], list.value()[i + 1]}});
            }
            // Only the closing segment sets a polygon apart from a polyline. With no points there
            // is nothing to close.
            if (element == ElPolygon && !segments.isEmpty())
                segments.append(PathSegment{PathClose, {}});
            m_out.u16(AtPoints);
            m_out.path(segments);
        } else if (name == u"viewBox") {
            const Result<QList<double>> list = parseNumberList(value);
            // A view box is written as four numbers without a count, so any other number of values
            // has to be left out.
            if (!list.ok() || list.value().size() != 4)
                return;
            m_out.u16(AtViewBox);
            for (double v : list.value())
                m_out.num(v);
        } else if (name == u"preserveAspectRatio") {
            m_out.u16(AtPreserveAspectRatio);
            // The root stores this attribute as two bytes, other elements as the text itself.
            if (element != ElSvg) {
                m_out.str(value);
                return;
            }
            // The stored byte is the position in this table, so the entries must keep their order.
            // Position 1 is a gap that the loop below does not let match.
            static const char *aligns[] = {"none",     "",         "xMaxYMax", "xMaxYMid",
                                           "xMaxYMin", "xMidYMax", "xMidYMid", "xMidYMin",
                                           "xMinYMax", "xMinYMid", "xMinYMin"};
            const QList<QStringView> words = QStringView(value).split(u' ', Qt::SkipEmptyParts);
            // The value used when the word is missing or unknown is 6, xMidYMid, which is also
            // SVG's default. "xMinYMin slice" is stored as 10 and 1.
            int align = 6;
            for (int i = 0; i < 11; ++i) {
                if (!words.isEmpty() && words[0] == QLatin1StringView(aligns[i]) && i != 1)
                    align = i;
            }
            m_out.u8(align);
            m_out.u8(words.size() > 1 && words[1] == u"slice" ? 1 : 0);
        } else if (name == u"requiredExtensions" || name == u"requiredFeatures" ||
                   name == u"systemLanguage") {
            // The phone picks a switch's child by them.
            const QList<QStringView> items =
                name == u"systemLanguage" ? QStringView(value).split(u',', Qt::SkipEmptyParts)
                                          : QStringView(value).split(u' ', Qt::SkipEmptyParts);
            const int attributeId = name == u"requiredExtensions" ? 96
                                    : name == u"requiredFeatures" ? 97
                                                                  : 98;
            m_out.u16(attributeId);
            // The count takes one byte. Items past 127 are dropped and reported here, while a
            // single item that is too long is reported by element() through cutFrom.
            const qsizetype count = std::min<qsizetype>(items.size(), 127);
            m_out.u8(int(count));
            for (qsizetype i = 0; i < count; ++i)
                m_out.str(items[i].trimmed());
            if (items.size() > count)
                lose(msg::SvgValuesCut, name, items.size());
        } else if (name == u"rotate" && element == ElText) {
            lose(msg::SvgRotateLeftOut);
        } else if (name == u"xlink:href") {
            if (element == ElImage && value.startsWith(u"data:")) {
                // An embedded image goes in with a 32-bit length, as the length byte of str()
                // would cut it at 127 characters. The whole data: URI is stored, its prefix
                // included.
                const QByteArray data = value.toLatin1();
                m_out.u16(AtEmbeddedHref);
                m_out.u32(quint32(data.size()));
                m_out.bytes.append(data);
                return;
            }
            m_out.u16(AtXlinkHref);
            m_out.str(value);
            // A use element stores its target twice, first as written and then without the '#':
            // "#leaf" is followed by "leaf".
            if (element == ElUse)
                m_out.str(value.startsWith(u'#') ? value.sliced(1) : value);
        }
    }

    Writer m_out;
    // The ids of the elements written but not yet closed, the innermost last. Skipped elements and
    // tspans are not entered, so an end tag always closes the last one.
    QList<int> m_open;
    QList<OpenText> m_texts;
    // How many tspans are open. While it is above 0, end tags are taken as theirs.
    int m_tspans = 0;
    // Sorted with the weakest first by parseStyleSheet, an order that resolvedAttributes relies
    // on.
    QList<StyleRule> m_rules;
    QStringList m_unsupportedRules;
    // From a gradient's id, without the '#', to the colour that stands in for it in a stroke.
    QHash<QString, quint32> m_firstStops;
    QMap<QString, QList<qint64>> m_animations;
    // Names the element last started, by tag, id and line. Messages about a text use the copy in
    // OpenText instead.
    Message m_context;
    QList<Message> m_losses;
};

} // namespace

// Runs one fresh Encoder over the text. The losses are optional, and the list is replaced, not
// added to. On failure it is left as it was, so callers should look at the result before they read
// it.
Result<QByteArray> encodeSvg(QByteArrayView svgText, QList<Message> *losses)
{
    try {
        Encoder encoder;
        QByteArray bytes = encoder.run(svgText);
        if (losses)
            *losses = encoder.losses();
        return bytes;
    } catch (const Refused &refused) {
        return Result<QByteArray>::failure(refused.reason);
    }
}

} // namespace svgb
