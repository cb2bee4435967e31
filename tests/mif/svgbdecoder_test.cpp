// The SVGB decoder on the real icons of the phone and on hand-made bytes
// written from the format facts.
#include "mif/miflisting.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbformat.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Pixels with any ink after drawing the SVG text on a transparent picture.
int inkedPixels(const QByteArray &svg)
{
    // Returns -1 when the renderer cannot load the text, so a caller that expects more than 0
    // fails on unreadable SVG as well as on a blank picture.
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return -1;
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, leftover alpha values would be
    // counted as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) != 0;
    }
    return inked;
}

// Every SVGB payload of the real MIFs and the loose SVGB samples.
QList<QPair<QString, QByteArray>> realSvgbPayloads()
{
    QList<QPair<QString, QByteArray>> payloads;
    const QDir loose(testsupport::phonePath(QStringLiteral("svgb")));
    for (const QString &name : loose.entryList(QDir::Files))
        payloads.append({name, testsupport::readAll(loose.filePath(name))});
    const QDir mifs(testsupport::phonePath(QStringLiteral("mif")));
    for (const QString &name : mifs.entryList({QStringLiteral("*.mif")}, QDir::Files)) {
        const QByteArray whole = testsupport::readAll(mifs.filePath(name));
        // The listing supplies only offsets and lengths, which index into the bytes read above;
        // both must come from the same file.
        const MifListing listing = listMif(mifs.filePath(name));
        for (const MifRecordInfo &record : listing.records) {
            // mid() clips to the array, so a record reaching past the end of the file gives a
            // shorter or empty payload instead of an overrun.
            const QByteArray payload = whole.mid(record.entry.offset, record.entry.length);
            if (svgb::isSvgb(payload))
                payloads.append({name + u'#' + QString::number(record.entry.index), payload});
        }
    }
    return payloads;
}

// Low byte first: 0x00112233 becomes 33 22 11 00. The explicit length of 4 keeps zero bytes that a
// C string would end at.
QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

// Signed 16.16 fixed point: 2.5 * 65536 = 163840 = 0x00028000, stored as 00 80 02 00. The step
// through qint32 matters for negative values, because converting a negative double straight to
// unsigned is undefined.
QByteArray fixed(double v)
{
    return le32(quint32(qint32(v * 65536)));
}

// Stored as E8 03 after the last attribute of an element, also when the element has no attributes.
const QByteArray kEndAttributes = le16(0x03E8);

} // namespace

TEST(SvgbDecoder, EveryRealSvgbIconDecodesToADrawableSvg)
{
    // The exact count keeps the test from passing with an empty loop when the sample folders are
    // missing or filtered wrongly.
    const auto payloads = realSvgbPayloads();
    // 4 loose samples and the 49 SVGB icons of the theme pack, 1 of the desktop pack.
    ASSERT_EQ(payloads.size(), 54);
    for (const auto &[name, payload] : payloads) {
        SCOPED_TRACE(name.toStdString());
        const Result<QByteArray> svg = svgb::decodeToSvg(payload);
        ASSERT_TRUE(svg.ok()) << svg.error().toStdString();
        // Reading to the end finds a well-formedness error anywhere in the text, apart from what
        // the renderer makes of it.
        QXmlStreamReader xml(svg.value());
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_GT(inkedPixels(svg.value()), 0);
    }
}

TEST(SvgbDecoder, WorkedSampleGivesTheStoredShapes)
{
    const QByteArray bytes = testsupport::readAll(testsupport::phonePath(QStringLiteral(
        "svgb/EXTRACTED_sf.mw.uiresources@1466438__themepackage_idx1038_qgn_indi_submenu.svgb")));
    const Result<QByteArray> svg = svgb::decodeToSvg(bytes);
    ASSERT_TRUE(svg.ok());
    const QByteArray &text = svg.value();
    // These checks compare exact text, so the order of the attributes and the lack of whitespace
    // between nested tags are part of what they pin down.
    EXPECT_TRUE(text.contains("viewBox=\"0 0 9 20\"")) << text.constData();
    EXPECT_TRUE(text.contains("<rect width=\"9\" fill=\"none\" height=\"20\">"));
    EXPECT_TRUE(text.contains("fill=\"#ffffff\" points=\"3.969,10.504 0,14.473 0,6.535\""));
    EXPECT_TRUE(text.contains("<switch><g><g><g><rect"));
}

// Each magic stores numbers and colours its own way.
TEST(SvgbDecoder, MagicsChooseNumberAndColourLayout)
{
    // Width and colour are kept as raw bytes, because their layout is what differs between the
    // magics; the decoded text expected is the same for all four.
    struct Case
    {
        quint32 magic;
        QByteArray width;
        QByteArray colour;
    };
    // 2.5 is exact in both layouts, so both must print as 2.5. memcpy takes over the bit pattern,
    // 0x40200000 in IEEE 754, without converting the value to an integer.
    float f = 2.5f;
    quint32 floatBits;
    std::memcpy(&floatBits, &f, 4);
    const Case cases[] = {
        {svgb::kMagicFixedRgb, fixed(2.5), le32(0x00112233)},
        {svgb::kMagicFixedBgr, fixed(2.5), le32(0x00332211)},
        {svgb::kMagicFloatRgb, le32(floatBits), le32(0x00112233)},
        {svgb::kMagicFloatBgr, le32(floatBits), le32(0x00332211)},
    };
    for (const Case &c : cases) {
        // A root without attributes, then a rect with three. The fill has one zero byte before its
        // four colour bytes, while the stroke is the kColourNone word alone. The first FE closes
        // the rect, the second the root, and FF ends the file.
        const QByteArray bytes = le32(c.magic) + QByteArray(1, '\0') + kEndAttributes +
                                 QByteArray(1, char(svgb::ElRect)) + le16(svgb::AtWidth) + c.width +
                                 le16(svgb::AtFill) + QByteArray(1, '\0') + c.colour +
                                 le16(svgb::AtStroke) + le32(svgb::kColourNone) + kEndAttributes +
                                 "\xFE\xFE\xFF";
        const Result<QByteArray> svg = svgb::decodeToSvg(bytes);
        ASSERT_TRUE(svg.ok()) << svg.error().toStdString();
        EXPECT_TRUE(svg.value().contains("<rect width=\"2.5\" fill=\"#112233\" stroke=\"none\">"))
            << std::hex << c.magic << " " << svg.value().constData();
    }
}

// Broken files are refused with a reason, never read past their end.
TEST(SvgbDecoder, BrokenFilesAreRefused)
{
    const QByteArray head = le32(svgb::kMagicFixedRgb);
    // An open root with no attributes. Most cases extend it, so the bytes are valid up to the
    // fault under test.
    const QByteArray svgOpen = head + QByteArray(1, '\0') + kEndAttributes;
    // No FE closes a group, so each one opens inside the last and the nesting passes kMaxDepth.
    QByteArray deep = svgOpen;
    for (int i = 0; i < svgb::kMaxDepth + 5; ++i)
        deep += QByteArray(1, char(svgb::ElG)) + kEndAttributes;
    // The lengths are the point in several cases. 60000 numbers of 4 bytes would need 240000
    // bytes, but one number follows; a string of 200 is followed by two bytes; 0xFFFFFFF0 read as
    // signed is -16.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\x01\x02\x03\x04"),
        head,
        head + QByteArray(1, char(svgb::ElG)) + kEndAttributes + "\xFE\xFF", // root not svg
        svgOpen,                                                             // never ended
        svgOpen + QByteArray(1, char(50)) + kEndAttributes + "\xFE\xFE\xFF", // no such element
        svgOpen + "\xFE" + QByteArray(1, char(svgb::ElG)) + kEndAttributes,  // no FF after the FE
        // A path claiming more numbers than the file holds.
        svgOpen + QByteArray(1, char(svgb::ElPath)) + le16(svgb::AtD) + le16(1) + QByteArray(1, 0) +
            le16(60000) + fixed(1),
        // A path segment code that does not exist.
        svgOpen + QByteArray(1, char(svgb::ElPath)) + le16(svgb::AtD) + le16(1) + QByteArray(1, 9) +
            le16(0) + kEndAttributes + "\xFE\xFE\xFF",
        // A string longer than the rest of the file.
        svgOpen + QByteArray(1, char(svgb::ElG)) + le16(svgb::AtId) + QByteArray(1, char(200)) +
            "ab",
        // An embedded image of a negative length.
        svgOpen + QByteArray(1, char(svgb::ElImage)) + le16(svgb::AtEmbeddedHref) +
            le32(0xFFFFFFF0),
        deep,
    };
    // The input is printed as hex, since most cases are not readable text. A refusal without an
    // error text fails too.
    for (const QByteArray &bytes : cases) {
        const Result<QByteArray> svg = svgb::decodeToSvg(bytes);
        ASSERT_FALSE(svg.ok()) << bytes.toHex().constData();
        EXPECT_FALSE(svg.error().isEmpty());
    }
}

// Stored texts are UTF-16 of any value; the SVG text must stay well-formed.
TEST(SvgbDecoder, CharactersXmlCannotCarryBecomeBlanks)
{
    // Seven units, traced to the expected id: 'a' stays, 0xFFFF becomes a blank, 0xD800 is
    // followed by '<' and so is an unpaired surrogate and becomes a blank, '<' is escaped as &lt;,
    // 0xD83D with 0xDE00 forms one character of four UTF-8 bytes, and 0x0001 becomes a blank.
    QByteArray id;
    for (quint16 unit : {quint16('a'), quint16(0xFFFF), quint16(0xD800), quint16('<'),
                         quint16(0xD83D), quint16(0xDE00), quint16(0x0001)})
        id += le16(unit);
    // The length byte counts bytes, not UTF-16 units: 14 for the seven units. The id sits on the
    // root itself, so a single FE closes everything.
    const QByteArray bytes = le32(svgb::kMagicFixedRgb) + QByteArray(1, '\0') + le16(svgb::AtId) +
                             QByteArray(1, char(id.size())) + id + kEndAttributes + "\xFE\xFF";
    const Result<QByteArray> svg = svgb::decodeToSvg(bytes);
    ASSERT_TRUE(svg.ok()) << svg.error().toStdString();
    EXPECT_TRUE(svg.value().contains("id=\"a  &lt;\xF0\x9F\x98\x80 \"")) << svg.value().constData();
    QXmlStreamReader xml(svg.value());
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

namespace {

// The elements of an SVG text, as "name" in document order, and the text
// of each text element.
struct Shape
{
    // A rect or g is listed with '@' and its id, so one without an id reads "rect@" or "g@".
    // Nesting is not recorded.
    QStringList elements;
    QStringList texts;
};

// Parses the SVG again, so texts are compared after entities are resolved. A parse error is
// reported as a test failure, but the shape gathered so far is still returned.
Shape shapeOf(const QByteArray &svg)
{
    Shape shape;
    QXmlStreamReader xml(svg);
    // Depth of open text elements. Only the outermost one starts a new entry in texts, and a text
    // nested in it adds to that same entry.
    int inText = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString e = xml.name().toString();
            if (xml.name() == u"rect" || xml.name() == u"g")
                e += u'@' + xml.attributes().value(QStringLiteral("id")).toString();
            shape.elements << e;
            if (xml.name() == u"text" && inText++ == 0)
                shape.texts << QString();
        } else if (xml.isEndElement() && xml.name() == u"text") {
            --inText;
        } else if (xml.isCharacters() && inText > 0) {
            // Appended, not assigned, because the reader may deliver one text as several character
            // tokens.
            shape.texts.last() += xml.text();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << svg.constData();
    return shape;
}

// Leaves the element open: bytes put after it are its children until the caller adds an FE.
QByteArray element(int id, const QByteArray &attributes = {})
{
    return QByteArray(1, char(id)) + attributes + kEndAttributes;
}

// The length byte holds twice the number of units, so ids must stay within 127 units (254 bytes);
// 128 units would give 256, which wraps to 0 in one byte.
QByteArray idAttribute(const QString &id)
{
    QByteArray units;
    for (QChar c : id)
        units += le16(c.unicode());
    return le16(svgb::AtId) + QByteArray(1, char(units.size())) + units;
}

// Same byte-counted length as an id, but placed after the attribute list of an element instead of
// inside it.
QByteArray cdata(const QString &text)
{
    QByteArray units;
    for (QChar c : text)
        units += le16(c.unicode());
    return QByteArray(1, char(svgb::kCdata)) + QByteArray(1, char(units.size())) + units;
}

} // namespace

// What the phone's reader accepts beyond the strict grammar decodes as the
// phone draws it.
TEST(SvgbDecoder, ReadsWhatThePhoneReads)
{
    // Both pieces are left open, so a strictly formed file needs one FE for the rect, one for the
    // root, and then FF.
    const QByteArray head = le32(svgb::kMagicFixedRgb) + element(svgb::ElSvg);
    const QByteArray rect = element(svgb::ElRect, idAttribute(QStringLiteral("r")));
    // The expected lists are flat: they check names, ids and document order, not which element is
    // the parent. In the altGlyph and view case, the first two FEs close the rect and its group,
    // so element 16 follows as the root's next child.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QStringList elements;
        QStringList texts;
    } cases[] = {
        {"strict form", head + rect + "\xFE\xFE\xFF", {"svg", "rect@r"}, {}},
        {"an FE at root level is passed over; what follows joins the root",
         head + "\xFE" + rect + "\xFE\xFE\xFF",
         {"svg", "rect@r"},
         {}},
        {"several root-level FEs",
         head + "\xFE\xFE" + rect + "\xFE\xFE\xFE\xFF",
         {"svg", "rect@r"},
         {}},
        {"missing FEs before the end of the file",
         head + element(svgb::ElG, idAttribute(QStringLiteral("a"))) + rect + "\xFF",
         {"svg", "g@a", "rect@r"},
         {}},
        {"no FE at all, the root ended by FF", head + "\xFF", {"svg"}, {}},
        {"cut right after the root's FE", head + rect + "\xFE\xFE", {"svg", "rect@r"}, {}},
        {"id 5 is a group",
         head + element(5, idAttribute(QStringLiteral("five"))) + rect + "\xFE\xFE\xFE\xFF",
         {"svg", "g@five", "rect@r"},
         {}},
        {"id 14 is a group",
         head + element(14, idAttribute(QStringLiteral("f"))) + "\xFE\xFE\xFF",
         {"svg", "g@f"},
         {}},
        {"altGlyph and view are groups too",
         head + element(1) + rect + "\xFE\xFE" + element(16) + "\xFE\xFE\xFF",
         {"svg", "g@", "rect@r", "g@"},
         {}},
        {"defs, switch and title keep their names",
         head + element(svgb::ElDefs) + "\xFE" + element(svgb::ElSwitch) + "\xFE" + element(7) +
             "\xFE\xFE\xFF",
         {"svg", "defs", "switch", "title"},
         {}},
        {"a later FD replaces the earlier text",
         head + element(svgb::ElText) + cdata(QStringLiteral("first")) +
             cdata(QStringLiteral("second")) + "\xFE\xFE\xFF",
         {"svg", "text"},
         {"second"}},
        {"an FD after a child still replaces the text",
         head + element(svgb::ElText) + cdata(QStringLiteral("a<b")) + element(svgb::ElSet) +
             "\xFE" + cdata(QStringLiteral("c&d")) + "\xFE\xFE\xFF",
         {"svg", "text", "set"},
         {"c&d"}},
        {"FD on another element is dropped",
         head + element(svgb::ElG) + cdata(QStringLiteral("x")) + "\xFE\xFE\xFF",
         {"svg", "g@"},
         {}},
    };
    for (const auto &c : cases) {
        const Result<QByteArray> svg = svgb::decodeToSvg(c.bytes);
        ASSERT_TRUE(svg.ok()) << c.what << ": " << svg.error().toStdString();
        // Comparing shapes instead of SVG text leaves out attributes other than the ids of rects
        // and groups, so these cases do not depend on how they are printed.
        const Shape shape = shapeOf(svg.value());
        EXPECT_EQ(shape.elements, c.elements) << c.what << "\n" << svg.value().constData();
        EXPECT_EQ(shape.texts, c.texts) << c.what << "\n" << svg.value().constData();
    }

    // repeatCount: in fixed point the phone takes the stored word as the count.
    const Result<QByteArray> repeat =
        svgb::decodeToSvg(head + element(svgb::ElRect) + element(svgb::ElSet, le16(112) + le32(3)) +
                          "\xFE\xFE\xFE\xFF");
    // The word 3 must come out as 3; read as 16.16 it would be 3 / 65536, about 0.00005.
    ASSERT_TRUE(repeat.ok()) << repeat.error().toStdString();
    EXPECT_TRUE(repeat.value().contains("<set repeatCount=\"3\">")) << repeat.value().constData();
}
