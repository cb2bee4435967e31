/*
 * Translates a binary SVG token stream into SVG text in one forward pass. The magic number settles
 * how numbers and colours are stored; after it, run() reads tokens that open an element, close one
 * or replace a text. An element's attributes are collected first and written with its start tag,
 * so a later value can still override an earlier one. All reads move the shared position m_pos,
 * and each attribute has to consume exactly its own bytes, because nothing in the stream marks
 * where the next one begins. Bad input throws Broken from any depth, and decodeToSvg() turns that
 * into a failed result.
 */
#include "mif/svgbdecoder.h"

#include "mif/svgbformat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace svgb {

namespace {

// Thrown inside the decoder only; decodeToSvg turns it into a failure.
struct Broken
{
    Message reason;
};

QString numberText(double value)
{
    // SVG has no notation for infinity or NaN, so these become 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Very large values take the exponent form; in fixed notation a float could run to 39 digits
    // before the point.
    if (std::fabs(value) >= 1e9)
        return QString::number(value, 'g', 9);
    // Four decimals are always written, so there is a point that stops the trimming: 100 goes from
    // "100.0000" to "100." to "100", and 12.5 ends as "12.5".
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // Tiny negative values such as -0.00001 round to "-0.0000" and are trimmed to "-0".
    if (text == QLatin1StringView("-0"))
        text = QStringLiteral("0");
    return text;
}

// Serves both element text and attribute values. Apostrophes can stay as they are because
// attributes are written in double quotes.
QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '<':
            out += QLatin1StringView("&lt;");
            break;
        case '>':
            out += QLatin1StringView("&gt;");
            break;
        case '&':
            out += QLatin1StringView("&amp;");
            break;
        case '"':
            out += QLatin1StringView("&quot;");
            break;
        default:
            // A proper surrogate pair is copied whole and the index steps over its second half; a
            // lone half falls through to the blank below.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
                       c.isSurrogate() || c.unicode() >= 0xFFFE) {
                // Characters XML cannot carry at all become blanks.
                out += u' ';
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Good for one run: the position and the output are not reset. It holds only a view, so the bytes
// must outlive it.
class Decoder
{
public:
    explicit Decoder(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    QByteArray run()
    {
        const quint32 magic = u32();
        // The range check comes first, so that the two format flags are derived only from a known
        // magic.
        if (magic < kMagicFloatBgr || magic > kMagicFloatRgb)
            throw Broken{Message(msg::SvgbBadMagic,
                                 QString::number(magic, 16).rightJustified(8, QLatin1Char('0')))};
        m_float = usesFloat(magic);
        m_bgr = storesBgr(magic);

        const int root = u8();
        if (root != ElSvg)
            throw Broken{Message(msg::SvgRootNotSvg)};
        // The root is opened before the loop and stays open until after it, so m_open is never
        // empty while tokens are read.
        openElement(root);
        // The phone reads tokens until the end-of-file token: an FE at root
        // level is passed over (what follows joins the root), and elements
        // still open at the end are closed by it.
        bool rootEnded = false;
        for (;;) {
            // Running out of bytes anywhere else makes u8() throw. Here the root has had its end
            // token and no child is open, so nothing is lost.
            if (m_pos == m_bytes.size() && rootEnded && m_open.size() == 1)
                break; // cut right after the root's own FE: still a whole picture
            // A byte that is none of the three special tokens is itself the id of an element to
            // open.
            const int token = u8();
            if (token == kEndElement) {
                if (m_open.size() > 1)
                    closeElement();
                else
                    rootEnded = true;
            } else if (token == kCdata) {
                // The string is read even when no text element is innermost, since its bytes must
                // be passed either way.
                const QString text = str();
                if (m_open.last() == ElText)
                    setText(text);
            } else if (token == kEndOfFile) {
                break;
            } else {
                openElement(token);
            }
        }
        while (!m_open.isEmpty())
            closeElement();
        return m_out.toUtf8();
    }

private:
    // ---- primitives
    void need(qsizetype count)
    {
        // Comparing with what is left avoids adding to m_pos, which could overflow for a huge
        // count. With 10 bytes and m_pos at 8, a request for 4 finds 2 left and throws before
        // anything is read.
        if (count < 0 || m_bytes.size() - m_pos < count)
            throw Broken{Message(msg::SvgbEndsEarly, m_pos)};
    }
    quint8 u8()
    {
        need(1);
        return quint8(m_bytes[m_pos++]);
    }
    // Counts and flags read this way are signed: the byte 0xFF gives -1.
    qint8 i8() { return qint8(u8()); }
    quint16 u16()
    {
        need(2);
        const quint16 v = qFromLittleEndian<quint16>(m_bytes.data() + m_pos);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromLittleEndian<quint32>(m_bytes.data() + m_pos);
        m_pos += 4;
        return v;
    }
    qint32 i32() { return qint32(u32()); }
    float f32()
    {
        const quint32 raw = u32();
        float v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }
    // Either form takes four bytes. Without floats the word is 16.16 fixed point: 0x00018000 is
    // 98304, and 98304 / 65536 = 1.5.
    double num()
    {
        if (m_float)
            return f32();
        return double(i32()) / 65536.0;
    }
    QString str()
    {
        // The length counts bytes, not characters, so a string holds at most 127 characters. An
        // odd last byte is passed over: length 5 gives two characters and moves five bytes.
        const int length = u8();
        need(length);
        QString text(length / 2, Qt::Uninitialized);
        for (int i = 0; i < length / 2; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(m_bytes.data() + m_pos + 2 * i));
        m_pos += length;
        return text;
    }
    QString colour()
    {
        quint32 value = u32();
        // The special values are compared with the word as stored, before any swapping of
        // channels.
        if (value == kColourNone)
            return QStringLiteral("none");
        if (value == kColourCurrent)
            return QStringLiteral("currentColor");
        // Exchanges the lowest and third bytes and leaves the others: 0x000000FF becomes
        // 0x00FF0000, written as #ff0000. The top byte never reaches the text.
        if (m_bgr)
            value = (value & 0xFF00FF00u) | ((value & 0xFF) << 16) | ((value >> 16) & 0xFF);
        return QStringLiteral("#%1").arg(value & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
    QString paint()
    {
        // A non-zero lead byte means that the id of a paint defined elsewhere follows instead of a
        // colour.
        if (u8() != 0)
            return QStringLiteral("url(#%1)").arg(str());
        return colour();
    }
    QString numbers(int count)
    {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << numberText(num());
        return parts.join(u' ');
    }
    QString countedNumbers()
    {
        const int count = i8();
        // A negative count is an error here, whereas strings() and the lists read in attribute()
        // take it as empty.
        if (count < 0)
            throw Broken{Message(msg::SvgbNegativeCount, m_pos)};
        return numbers(count);
    }
    QString matrix()
    {
        // Stored row by row: a c e, then b d f.
        double m[6];
        for (double &v : m)
            v = num();
        // Stored 1 0 10 0 1 20 is a shift by 10 and 20 and comes out as matrix(1 0 0 1 10 20).
        return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
            .arg(numberText(m[0]), numberText(m[3]), numberText(m[1]), numberText(m[4]),
                 numberText(m[2]), numberText(m[5]));
    }
    // A path as "d" text, or as polygon points when asPoints.
    QString path(bool asPoints)
    {
        const int segments = u16();
        need(segments);
        // All segment codes stand together before the numbers, so they are kept as a view while
        // m_pos moves on to the numbers. Codes for move, line and close with the numbers 0 0 10 0
        // give "M 0 0 L 10 0 Z".
        const QByteArrayView codes = m_bytes.sliced(m_pos, segments);
        m_pos += segments;
        const int count = u16();
        need(qsizetype(count) * 4);
        int used = 0;
        QStringList parts;
        for (char c : codes) {
            const quint8 code = quint8(c);
            const int n = numbersOfPathCode(code);
            if (n < 0)
                throw Broken{Message(msg::SvgbUnknownSegment, code)};
            // Checked before the segment's numbers are read, so the path cannot run into the data
            // behind it. Together with the skipping at the end, exactly count numbers are
            // consumed.
            if (used + n > count)
                throw Broken{Message(msg::SvgbPathTooFewNumbers)};
            used += n;
            // Each segment gives one point, its first pair; further numbers are read and dropped,
            // and a close adds nothing.
            if (asPoints) {
                if (code == PathClose)
                    continue;
                // x is read in a statement of its own because the order in which the operands of +
                // are evaluated is not fixed.
                const QString x = numberText(num());
                parts << x + u',' + numberText(num());
                for (int i = 2; i < n; ++i)
                    num();
                continue;
            }
            // The code itself is the index, so the letters must stay in the order of the code
            // values.
            static const char letters[] = "MLQCZ";
            parts << QString(QLatin1Char(letters[code]));
            for (int i = 0; i < n; ++i)
                parts << numberText(num());
        }
        // Numbers no segment uses are skipped, as the phone skips them.
        for (int i = used; i < count; ++i)
            num();
        return parts.join(u' ');
    }
    QString enumOrNumber(int attribute, int value)
    {
        // A value without a known word is written as its number rather than failing the picture.
        const QLatin1StringView text = enumText(attribute, value);
        return text.isEmpty() ? QString::number(value) : QString(text);
    }
    QString strings(QChar separator)
    {
        const int count = i8();
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << str();
        return parts.join(separator);
    }
    // A value of an animated attribute in the layout its type code names.
    QString typedValue(int type)
    {
        switch (type) {
        case 98:
        case 3:
            return numberText(num());
        case 2:
            return colour();
        case 7:
        case 13:
            return path(false);
        case 0:
        case 53:
        case 69:
        case 73:
        case 97:
        case 99:
            return QString::number(i32());
        case 15:
            return numbers(4);
        default:
            // An unlisted type reads no bytes and gives an empty text.
            return {};
        }
    }
    QString eventTime()
    {
        // All fields are read in stored order, whether used or not. Event -1 stands for a plain
        // time; for other events only the offset is written, so an offset of 500 gives "500ms".
        const qint32 time = i32();
        const qint32 offset = i32();
        num();
        const QString target = str();
        u16();
        const int event = i8();
        if (event == -1)
            return QStringLiteral("%1ms").arg(time);
        Q_UNUSED(target);
        return QStringLiteral("%1ms").arg(offset);
    }

    // ---- attributes
    void attribute(int element, int id)
    {
        const QLatin1StringView name = attributeName(id);
        QString value;
        // A break leads to add() at the end under the looked-up name; a return leaves the
        // attribute out or has added it under another name. Even then the value's bytes must have
        // been read first. An id without a name is still read in full, and add() drops it.
        switch (id) {
        case AtFill:
            value = paint();
            if (element == ElSolidColor) {
                add(QLatin1StringView("solid-color"), value);
                return;
            }
            break;
        case AtStroke:
        case AtColor:
        case AtStopColor:
            value = colour();
            break;
        case AtStrokeWidth:
        case AtFontSize:
        case AtStrokeDashoffset:
        case AtStrokeMiterlimit:
        case AtStrokeOpacity:
        case AtOpacity:
        case AtVersion:
        case AtFx:
        case AtFy:
        case AtOffset:
        case AtStopOpacity:
        case 133:
        case 134:
            value = numberText(num());
            break;
        case 112: // repeatCount: the phone takes the raw word as the count in fixed point
            // In a fixed-point file a stored word of 3 means three repeats; num() would make it 3
            // / 65536, which is written as 0.
            value = m_float ? numberText(f32()) : QString::number(i32());
            break;
        case AtFillOpacity:
            value = numberText(num());
            if (element == ElSolidColor) {
                add(QLatin1StringView("solid-opacity"), value);
                return;
            }
            break;
        case AtVisibility:
        case AtFontStyle:
        case AtFontWeight:
        case AtDisplay:
        case AtTextAnchor:
        case AtTextDecoration:
            // These words are stored in four bytes, while other enumerated attributes below take
            // one, so the cases cannot be merged.
            value = enumOrNumber(id, i32());
            break;
        case AtStrokeDasharray:
            value = countedNumbers();
            break;
        case AtFontFamily:
        case AtFillRule:
        case AtStrokeLinecap:
        case AtStrokeLinejoin:
        case AtBaseProfile:
        case AtId:
        case 93:
        case 94:
        case AtXmlSpace:
        case 101:
        case 102:
            value = str();
            break;
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 60:
        case 61:
            value = str();
            break;
        case 103:
        case 104:
        case 105:
        case 106:
        case 107:
        case 108:
            value = str();
            // The packer keeps Illustrator's empty xlink texts; they mean nothing.
            if (value.isEmpty())
                return;
            break;
        case AtWidth:
        case AtHeight:
            if (element == ElSvg) {
                // Only the svg element has this flag byte before the number: flag 1 with 100 gives
                // "100%".
                const bool percent = u8() != 0;
                value = numberText(num()) + (percent ? QStringLiteral("%") : QString());
            } else {
                value = numberText(num());
            }
            break;
        case AtX:
        case AtY:
            // A text element stores a counted list of positions; other elements store a single
            // number.
            value = element == ElText ? countedNumbers() : numberText(num());
            break;
        case 64: // rotate
            if (element == ElAnimateMotion) {
                // Read as signed 16 bits, so the stored 0xFF9C is -100 and gives "auto".
                const int degrees = qint16(u16());
                value = degrees == -100   ? QStringLiteral("auto")
                        : degrees == -200 ? QStringLiteral("auto-reverse")
                                          : QString::number(degrees);
            } else {
                const int count = i8();
                QStringList parts;
                // These are read as floats whatever the magic says, unlike numbers that go through
                // num().
                for (int i = 0; i < count; ++i)
                    parts << numberText(f32());
                value = parts.join(u' ');
            }
            break;
        case 65: // text content
            // The start tag is not written yet, so the text waits here until openElement() has
            // closed the tag.
            m_pendingText = str();
            return;
        case AtTransform:
            value = matrix();
            u32(); // kind flags: the matrix says it all
            break;
        case AtGradientTransform:
            value = matrix();
            break;
        case 71:
        case 72:
        case 73:
            // A transform animation always has three numbers; elsewhere a type byte says how the
            // value is laid out.
            if (element == ElAnimateTransform) {
                value = numbers(3);
            } else {
                value = typedValue(u8());
            }
            break;
        case 74: { // attributeName
            int target = u16();
            // The extra byte is present only outside animateTransform; reading it there as well
            // would shift everything after it.
            if (element != ElAnimateTransform)
                u8();
            else if (target == AtTransform)
                target = 124;
            value = attributeName(target);
            break;
        }
        case AtPoints:
            value = path(true);
            break;
        case AtD:
            value = path(false);
            break;
        case 80: // type
            if (element == ElAnimateTransform) {
                static const char *kinds[] = {"translate", "rotate", "scale", "skewX", "skewY"};
                // Both bytes are read before the range check, so an unknown kind drops the
                // attribute without losing the position. Kind 32 gives index 1, "rotate".
                const int kind = u8();
                u8();
                if (kind < 31 || kind > 35)
                    return;
                value = QLatin1StringView(kinds[kind - 31]);
            } else {
                value = str();
            }
            break;
        case AtSpreadMethod:
        case AtGradientUnits:
        case AtZoomAndPan:
            value = enumOrNumber(id, i8());
            break;
        case AtViewBox:
            value = numbers(4);
            break;
        case AtPreserveAspectRatio:
            if (element == ElSvg || element == ElAnimation) {
                static const char *aligns[] = {"none",     "",         "xMaxYMax", "xMaxYMid",
                                               "xMaxYMin", "xMidYMax", "xMidYMid", "xMidYMin",
                                               "xMinYMax", "xMinYMid", "xMinYMin"};
                const int align = i8();
                const int slice = i8();
                // Value 1 has no text and is dropped like those out of range, after both bytes are
                // read. Alignment 6 with slice 0 gives "xMidYMid meet"; "none" stands alone, as
                // meet or slice has no effect with it.
                if (align < 0 || align > 10 || align == 1)
                    return;
                value = QLatin1StringView(aligns[align]) + (align == 0 ? QString()
                                                            : slice    ? QStringLiteral(" slice")
                                                                       : QStringLiteral(" meet"));
            } else {
                value = str();
            }
            break;
        case 96:
        case 97:
            value = strings(u' ');
            break;
        case 98:
            value = strings(u',');
            break;
        case AtXlinkHref:
            value = str();
            // What follows the reference depends on the element: use has a second string, mpath a
            // flag and perhaps a string. Both are read only to get past them. Animations store the
            // bare id, so "logo" becomes "#logo"; the range test relies on their element ids being
            // consecutive.
            if (element == ElUse) {
                str();
            } else if (element == ElMpath) {
                if (i8() != 0)
                    str();
            } else if (element >= ElAnimate && element <= ElSet) {
                value.prepend(u'#');
            }
            break;
        case 110: // begin
            // discard has a layout of its own: three flag bytes, a string if the third is set,
            // then four 16-bit words, of which the first is the time.
            if (element == ElDiscard) {
                i8();
                i8();
                if (i8() != 0)
                    str();
                const int absolute = qint16(u16());
                u16();
                u16();
                u16();
                value = QStringLiteral("%1ms").arg(absolute);
                break;
            }
            // A set flag ends the value: no lists or trailing fields follow it.
            if (i8() != 0) {
                value = QStringLiteral("indefinite");
                break;
            }
            {
                // Event times and plain times join one list, such as "500ms;1000ms". The nine
                // bytes after them are read and dropped, and a value with no times at all becomes
                // "0ms".
                const int events = i8();
                QStringList parts;
                for (int i = 0; i < events; ++i)
                    parts << eventTime();
                const int times = i8();
                for (int i = 0; i < times; ++i)
                    parts << QStringLiteral("%1ms").arg(i32());
                i32();
                i32();
                i8();
                value = parts.isEmpty() ? QStringLiteral("0ms") : parts.join(u';');
            }
            break;
        case 111: { // dur
            const qint32 ms = i32();
            // The time is stored ahead of the flag that can cancel it, so it is read in both
            // cases.
            value = i8() != 0 ? QStringLiteral("indefinite") : QStringLiteral("%1ms").arg(ms);
            break;
        }
        case 113:
            value = QStringLiteral("%1ms").arg(u32());
            break;
        case 114: { // end
            if (i8() != 0) {
                value = QStringLiteral("indefinite");
                break;
            }
            const int event = i8();
            num();
            str();
            // The event code decides what is left to read: two bytes for 100, nothing for 101,
            // otherwise a four-byte time. The first two leave the value empty, and the attribute
            // is not written.
            if (event == 100)
                u16();
            else if (event != 101)
                value = QStringLiteral("%1ms").arg(i32());
            if (value.isEmpty())
                return;
            break;
        }
        case 137: {
            const int count = i8();
            QStringList parts;
            for (int i = 0; i < count; ++i)
                parts << eventTime();
            value = parts.join(u';');
            // Written under the same name as attribute 114, so if an element has both, the later
            // one wins in add().
            add(QLatin1StringView("end"), value);
            return;
        }
        case 115:
        case 120:
            value = enumOrNumber(id, u8());
            break;
        case 116:
        case 117:
            // The id alone carries the meaning; no bytes follow it.
            value = QStringLiteral("sum");
            break;
        case 135:
            value = QStringLiteral("freeze");
            break;
        case 118: { // keySplines
            const int n = u16();
            QStringList parts;
            for (int i = 0; i < n; ++i) {
                const int a = u8();
                const int b = u8();
                parts << numberText(a / 255.0) + u' ' + numberText(b / 255.0);
            }
            const int m = u16();
            // A second counted block follows and is skipped whole; need() keeps m_pos from passing
            // the end of the data.
            need(m);
            m_pos += m;
            value = parts.join(u';');
            break;
        }
        case 119: { // keyTimes
            const int n = u16();
            QStringList parts;
            for (int i = 0; i < n; ++i) {
                // Each time is a byte out of 255, so 51 gives 0.2 and 255 gives 1. The second byte
                // of each entry is passed over.
                parts << numberText(u8() / 255.0);
                u8();
            }
            value = parts.join(u';');
            break;
        }
        case 122:
            value = path(false);
            u8();
            add(QLatin1StringView("path"), value);
            return;
        case 127:
        case 128:
        case 129:
        case 130:
        case 131:
            value = QString::number(u8());
            break;
        case AtEmbeddedHref: {
            const qint32 length = i32();
            // need() would refuse a negative length too, but as data that ends early; this gives
            // the more exact reason.
            if (length < 0)
                throw Broken{Message(msg::SvgbNegativeImageLength)};
            need(length);
            // Unlike str(), this text has a four-byte length and one byte per character.
            value = QString::fromLatin1(m_bytes.sliced(m_pos, length));
            m_pos += length;
            break;
        }
        case AtLastNamed: { // values
            QStringList parts;
            if (element == ElAnimateTransform) {
                const int n = u16();
                for (int i = 0; i < n; ++i)
                    parts << numbers(3);
            } else {
                // The type byte stands once, before the count, and holds for all the values;
                // animateTransform has none and stores three numbers per value.
                const int type = u8();
                const int n = u16();
                for (int i = 0; i < n; ++i)
                    parts << typedValue(type);
            }
            value = parts.join(u';');
            break;
        }
        default:
            // Ids with a plain number value; every other id stores no bytes.
            if ((id >= AtR && id <= 47) || (id >= AtY1 && id <= 54)) {
                value = numberText(num());
                break;
            }
            return;
        }
        add(name, value);
    }

    void add(QLatin1StringView name, const QString &value)
    {
        if (name.isEmpty())
            return;
        // A repeated attribute is an XML error; the last value wins as on the phone.
        const qsizetype at = m_attributeNames.indexOf(name);
        // Names and values are parallel lists, so the index of a name is also that of its value.
        // The attribute keeps the place where it first appeared.
        if (at >= 0) {
            m_attributeValues[at] = value;
            return;
        }
        m_attributeNames << name;
        m_attributeValues << value;
    }

    // The phone builds every id from altGlyph to view as a group, under its
    // own id; the ones a renderer knows by name keep it.
    static QLatin1StringView shownName(int id)
    {
        // Start and end tags both take their name from here, so they match even where an id is
        // shown as a group. An empty name marks an unknown element.
        const bool named = id == ElDefs || id == ElG || id == ElSwitch || id == 4 || id == 6 ||
                           id == 7; // desc, metadata, title
        if (id >= 1 && id <= 16 && !named)
            return elementName(ElG);
        return elementName(id);
    }

    // A later FD replaces the text, as the phone's text element does.
    void setText(const QString &text)
    {
        // The last entry is the innermost open text. Outer texts start before it, so their
        // recorded places stay right when the output changes length here. Replacing "Hi" by "A&B"
        // writes "A&amp;B" and records the escaped length, 7.
        OpenText &t = m_texts.last();
        const QString shown = escaped(text);
        m_out.replace(t.start, t.length, shown);
        t.length = shown.size();
    }

    void openElement(int id)
    {
        const QLatin1StringView name = shownName(id);
        if (name.isEmpty())
            throw Broken{Message(msg::SvgbUnknownElement, id)};
        // Bounds how deep a damaged or odd file can nest elements.
        if (m_open.size() >= kMaxDepth)
            throw Broken{Message(msg::SvgbNestedDeeper, kMaxDepth)};
        // One set of lists serves all elements, because a parent's start tag is already written
        // when a child opens.
        m_attributeNames.clear();
        m_attributeValues.clear();
        m_pendingText.clear();
        for (;;) {
            const int attributeId = u16();
            if (attributeId == kEndOfAttributes)
                break;
            attribute(id, attributeId);
        }
        m_out += u'<';
        m_out += name;
        // Only the outermost svg declares the namespaces; elements inside inherit them.
        if (id == ElSvg && m_open.isEmpty()) {
            m_out += QLatin1StringView(" xmlns=\"http://www.w3.org/2000/svg\""
                                       " xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
        }
        for (qsizetype i = 0; i < m_attributeNames.size(); ++i) {
            m_out += u' ';
            m_out += m_attributeNames[i];
            m_out += QLatin1StringView("=\"");
            m_out += escaped(m_attributeValues[i]);
            m_out += u'"';
        }
        // The tag is never self-closing, since only later tokens show whether children follow;
        // closeElement() writes the end tag.
        m_out += u'>';
        if (id == ElText) {
            const QString shown = escaped(m_pendingText);
            // The start is noted after the tag's closing bracket and before the text is added, so
            // setText() replaces just the text. The entry is made even for an empty text, which a
            // later token may fill.
            m_texts.append({m_out.size(), shown.size()});
            m_out += shown;
        }
        m_open.append(id);
    }

    void closeElement()
    {
        const int id = m_open.takeLast();
        // Keeps m_texts in step with m_open: one entry for each open text element, in the same
        // order.
        if (id == ElText)
            m_texts.removeLast();
        m_out += QLatin1StringView("</");
        m_out += shownName(id);
        m_out += u'>';
        // No line break is added inside a text element, where it would become part of the text.
        if (!m_open.isEmpty() && m_open.last() != ElText)
            m_out += u'\n';
    }

    QByteArrayView m_bytes;
    // Stays between 0 and the size of the data, because need() runs before each advance.
    qsizetype m_pos = 0;
    bool m_float = false;
    bool m_bgr = false;
    // Ids of the elements still open, innermost last. The ids are kept rather than names because
    // closing needs to know a text element.
    QList<int> m_open;
    QList<QLatin1StringView> m_attributeNames;
    QStringList m_attributeValues;
    QString m_pendingText;
    // The text of each open text element: where it stands in the output.
    struct OpenText
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QList<OpenText> m_texts;
    QString m_out;
};

} // namespace

Result<QByteArray> decodeToSvg(QByteArrayView bytes)
{
    // Output written before the error goes away with the decoder, so a broken file gives a reason
    // and no partial picture. Other exceptions pass through.
    try {
        Decoder decoder(bytes);
        return decoder.run();
    } catch (const Broken &broken) {
        return Result<QByteArray>::failure(broken.reason);
    }
}

} // namespace svgb
