// SVG → SVGB → SVG on the real SVG icons: the same drawable elements in the
// same order and a picture that matches the original's; broken SVG is refused.
#include "messagesupport.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbencoder.h"
#include "mif/svgbformat.h"
#include "mif/svgpathdata.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Draws the SVG scaled to the whole 96 x 96 image, so two pictures can be compared pixel by pixel
// whatever size each declares. Returns a null image when the renderer cannot load the text.
QImage rendered(const QByteArray &svg)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The shapes a picture is drawn from, in document order, outside the parts a
// renderer never draws.
QStringList drawableElements(const QByteArray &svg)
{
    // Containers such as g and defs are not listed, so a change in grouping alone does not alter
    // the result; shapes inside defs do count.
    static const QStringList drawable = {"rect",    "circle",   "ellipse", "line", "path",
                                         "polygon", "polyline", "image",   "text", "use"};
    QStringList found;
    QXmlStreamReader xml(svg);
    // A parse error also ends this loop, and the names found up to then are returned.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Drops the whole subtree, not just the element, so a shape inside foreignObject or an
        // editor's own namespace is not counted. The reader then stands on the matching end tag
        // and the loop goes on from there.
        if (xml.namespaceUri() != QLatin1StringView("http://www.w3.org/2000/svg") ||
            xml.name() == u"foreignObject" || xml.name() == u"metadata") {
            xml.skipCurrentElement();
            continue;
        }
        if (drawable.contains(xml.name().toString()))
            found << xml.name().toString();
    }
    return found;
}

} // namespace

// Compares each icon with its decoded copy twice: by the list of shapes, which finds lost or
// reordered elements, and by rendered pixels, which finds wrong coordinates or colours.
TEST(SvgbEncoder, RealIconsSurviveTheRoundTrip)
{
    const QDir folder(testsupport::phonePath(QStringLiteral("svg")));
    int checked = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        // This sample is expected to be refused, which BrokenSvgIsRefused checks.
        if (name.contains(QLatin1StringView("logocorrupt")))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = testsupport::readAll(folder.filePath(name));
        const Result<QByteArray> binary = svgb::encodeSvg(original);
        ASSERT_TRUE(binary.ok()) << binary.error().toStdString();
        // The first four bytes are the same for every icon; as a little-endian word they are
        // 0x03FA56CE.
        EXPECT_TRUE(binary.value().startsWith(QByteArray::fromHex("CE56FA03")));
        const Result<QByteArray> back = svgb::decodeToSvg(binary.value());
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(drawableElements(back.value()), drawableElements(original));

        const QImage before = rendered(original);
        const QImage after = rendered(back.value());
        // Must come before the pixel loops, which take their size from the original and would read
        // outside a null image.
        ASSERT_FALSE(after.isNull());
        qint64 difference = 0;
        int inked = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                // The four channel differences are added per pixel. Alpha is included, so a shape
                // that has vanished counts even where its colour is black.
                const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                              qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
                inked += qAlpha(a) != 0;
            }
        }
        // Rules out a match between two blank pictures. An original that fails to render is null,
        // leaves the loops empty and is caught here as well.
        EXPECT_GT(inked, 0);
        // Mean difference per channel of every pixel, out of 255.
        EXPECT_LT(double(difference) / (before.width() * before.height() * 4), 1.0);
        ++checked;
    }
    // Without the count, a missing or renamed sample would go unnoticed, as the loop would just
    // run fewer times.
    EXPECT_EQ(checked, 5);
}

TEST(SvgbEncoder, BrokenSvgIsRefused)
{
    // Besides the damaged sample: empty input, a root that is not svg, a line command without
    // coordinates and a transform function that does not exist. The last two are well-formed XML,
    // so the refusal has to come from reading the attribute values.
    const QByteArray cases[] = {
        testsupport::readAll(
            testsupport::phonePath(QStringLiteral("svg/sf.app.homescreen__logocorrupt.svg"))),
        "",
        "<html/>",
        "<svg xmlns='http://www.w3.org/2000/svg'><path d='M 0 0 L'/></svg>",
        "<svg xmlns='http://www.w3.org/2000/svg'><g transform='spin(4)'/></svg>",
    };
    for (const QByteArray &svg : cases) {
        const Result<QByteArray> binary = svgb::encodeSvg(svg);
        EXPECT_FALSE(binary.ok()) << svg.left(80).constData();
        // The error text is looked at only after a refusal; the short-circuit skips it when
        // encoding succeeded.
        EXPECT_FALSE(binary.ok() || binary.error().isEmpty());
    }
}

// Every path form comes back as absolute move, line, quadratic, cubic or close.
TEST(SvgbEncoder, PathFormsBecomeAbsoluteSegments)
{
    struct Case
    {
        const char *data;
        const char *expected; // segment letters and numbers as the decoder prints them
    };
    // In the second case the extra pair after m is a relative line: 1+3, 2+4 gives 4 6, then h5
    // gives 9 6 and v-1 gives 9 5. For s, the earlier control point 2 2 mirrored in 3 3 gives 4 4;
    // for t, 1 1 mirrored in 2 0 gives 3 -1. The second dot in 1.5.5 starts a new number. The half
    // circle of radius 5 becomes two quarter curves with handles of 5 * 0.5523 = 2.7614, and an
    // arc with a zero radius becomes a line.
    const Case cases[] = {
        {"M1 2 3 4z", "M 1 2 L 3 4 Z"},
        {"m1 2 3 4 h5 v-1 H0 V0", "M 1 2 L 4 6 L 9 6 L 9 5 L 0 5 L 0 0"},
        {"M0 0 c1 1 2 2 3 3 s4 0 5 5", "M 0 0 C 1 1 2 2 3 3 C 4 4 7 3 8 8"},
        {"M0 0 q1 1 2 0 t2 0", "M 0 0 Q 1 1 2 0 Q 3 -1 4 0"},
        {"M0,0L1.5.5", "M 0 0 L 1.5 0.5"},
        {"M0 0 A5 5 0 0 1 10 0", "M 0 0 C 0 -2.7614 2.2386 -5 5 -5 C 7.7614 -5 10 -2.7614 10 0"},
        {"M0 0 a0 5 0 0 1 10 0", "M 0 0 L 10 0"},
    };
    for (const Case &c : cases) {
        const QByteArray svg =
            QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><path d='") + c.data + "'/></svg>";
        const Result<QByteArray> binary = svgb::encodeSvg(svg);
        ASSERT_TRUE(binary.ok()) << c.data << ": " << binary.error().toStdString();
        const Result<QByteArray> back = svgb::decodeToSvg(binary.value());
        ASSERT_TRUE(back.ok());
        // Both quotes are part of the match, so the whole d value must be equal; extra segments at
        // either end would fail.
        EXPECT_TRUE(back.value().contains(QByteArray("d=\"") + c.expected + "\""))
            << c.data << " -> " << back.value().constData();
    }
}

namespace {

// The decoded SVG with the root's namespace declarations cut, for short
// expectations.
QByteArray roundTripLines(const QByteArray &body, QList<Message> *losses);

// Passing null for losses also passes null to the encoder. Otherwise the rendered lines are
// appended in the order the encoder gave them, and whatever the list already held stays.
QByteArray roundTrip(const QByteArray &body, QStringList *losses)
{
    // The loss lines as the user reads them: the element, the line and what
    // was lost are the point here.
    QList<Message> lines;
    const QByteArray back = roundTripLines(body, losses ? &lines : nullptr);
    if (losses) {
        for (const Message &m : lines)
            losses->append(messages::render(m, MessageLanguage::English));
    }
    return back;
}

// Does not fail the test itself: a refusal or a decoding error comes back as plain text with its
// reason, so the caller's search for expected pieces fails and prints it.
QByteArray roundTripLines(const QByteArray &body, QList<Message> *losses)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
                           body + "</svg>";
    const Result<QByteArray> encoded = svgb::encodeSvg(svg, losses);
    if (!encoded)
        return "refused: " + encoded.error().toUtf8();
    const Result<QByteArray> back = svgb::decodeToSvg(encoded.value());
    return back ? back.value() : "undecodable: " + back.error().toUtf8();
}

} // namespace

// What ordinary tools write comes back as it draws, and what the format
// cannot hold is named, element by element.
TEST(SvgbEncoder, KeepsWhatToolsWriteAndNamesWhatItCannot)
{
    // Longer than the 127 units that fit: at two bytes a unit, 127 units take 254 bytes, the most
    // whole units a one-byte length can count.
    const QByteArray longId(140, 'i');
    // In the specificity case, the first rect gets red from .a over both the rect rule and its own
    // yellow, its stroke from #r, width 3 from .b.a, and opacity 0.25 from its style attribute
    // over 0.5. The second has only class b, so .b.a does not match and the rect rule alone
    // applies. In the gradient case, h has no stops of its own, so the colour comes through its
    // link to g, whose first stop is #AABBCC; a missing gradient uses the colour written after it,
    // or loses the stroke if there is none.
    const struct
    {
        const char *what;
        QByteArray body;
        // Every case has at least one piece here, which is what catches a refused or undecodable
        // body. In the range case, 40000 is limited to the largest 16.16 value, just under 32768,
        // which prints as 32768; -32767.5 fits and causes no loss line.
        QList<QByteArray> present; // in the decoded SVG
        // Shows that something was replaced or dropped, not merely joined by the right value, such
        // as the yellow that loses to a class rule.
        QList<QByteArray> absent;
        // Losses of one kind can share a line: the two animate elements give a single line listing
        // 1, 1, while the set element gets its own. Likewise the tspan attributes x and y are
        // named once although two tspans carry them.
        QStringList losses; // a piece of each loss line, in order; none expected when empty
    } cases[] = {
        {"class rules of a style element",
         "<style type=\"text/css\">.st0{fill:#FF0000;stroke:none}</style>"
         "<rect class=\"st0\" width=\"10\" height=\"10\"/>",
         {"<rect width=\"10\" height=\"10\" fill=\"#ff0000\" stroke=\"none\">"},
         {"#000000"},
         {}},
        {"specificity: element < class < id < style attribute; presentation attribute below all",
         "<style>rect{fill:blue;opacity:0.5} .a{fill:red} #r{stroke:#00ff00} .b.a{stroke-width:3}"
         "</style><rect id=\"r\" class=\"a b\" fill=\"yellow\" style=\"opacity:0.25\"/>"
         "<rect class=\"b\"/>",
         {"fill=\"#ff0000\"", "stroke=\"#00ff00\"", "stroke-width=\"3\"", "opacity=\"0.25\"",
          "<rect fill=\"#0000ff\" opacity=\"0.5\">"},
         {"#ffff00"},
         {}},
        {"a style sheet in CDATA, with comments, after its use",
         "<rect class=\"c\"/><style><![CDATA[ /* Illustrator */ .c { fill: #123456 } ]]></style>",
         {"fill=\"#123456\""},
         {},
         {}},
        {"selectors it cannot match are named",
         "<style>g rect{fill:red} @media print{rect{fill:blue}}</style><g><rect/></g>",
         {"<rect>"},
         {"#ff0000"},
         {"\"g rect\"", "\"@media print\""}},
        {"tspan text joins its text; its attributes are named",
         "<text x=\"1\" y=\"2\">Hello <tspan x=\"5\" fill=\"red\">World</tspan></text>",
         {">Hello World</text>"},
         {"tspan"},
         {"<text> (line 1): the text of its tspan elements is kept, their attributes are not (x, "
          "fill)"}},
        {"tspan lines placed on their own stay words apart",
         "<text><tspan x=\"0\" y=\"1\">Line1</tspan><tspan x=\"0\" y=\"2\">Line2</tspan>"
         "<tspan>!</tspan></text>",
         {">Line1 Line2!</text>"},
         {},
         {"their attributes are not (x, y)"}},
        // Our decoder shows the last text token, as the phone does: the
        // whole text shows only when it went into one.
        {"text split by a comment and CDATA is one text",
         "<text>Hel<!-- a comment -->lo <![CDATA[a&b]]> end</text>",
         {">Hello a&amp;b end</text>"},
         {},
         {}},
        {"switch test attributes",
         "<switch><g systemLanguage=\"fi, sv\"><rect/></g>"
         "<g requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape "
         "http://www.w3.org/TR/SVG11/feature#Text\" requiredExtensions=\"http://x.org/e\">"
         "<circle r=\"1\"/></g></switch>",
         {"systemLanguage=\"fi,sv\"",
          "requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape "
          "http://www.w3.org/TR/SVG11/feature#Text\"",
          "requiredExtensions=\"http://x.org/e\"", "<circle r=\"1\">"},
         {},
         {}},
        {"a nested svg with its contents",
         "<svg x=\"2\" width=\"5\" height=\"50%\"><rect id=\"inside\" width=\"1\"/></svg>",
         {"<svg x=\"2\" width=\"5\" height=\"50%\">", "<rect id=\"inside\" width=\"1\">"},
         {},
         {}},
        {"a string over 127 units is cut and named",
         "<rect id=\"" + longId + "\"/>",
         {"id=\"" + QByteArray(127, 'i') + "\""},
         {QByteArray(128, 'i')},
         {"id of 140 characters cut to 127"}},
        {"a gradient stroke becomes its first stop's colour",
         "<linearGradient id=\"g\"><stop offset=\"0\" style=\"stop-color:#AABBCC\"/>"
         "<stop offset=\"1\" stop-color=\"#000\"/></linearGradient>"
         "<linearGradient id=\"h\" xlink:href=\"#g\"/>"
         "<path id=\"p\" d=\"M0 0L1 1\" stroke=\"url(#h)\"/>"
         "<path d=\"M0 0L1 1\" stroke=\"url(#nowhere) #ff0000\"/>"
         "<path d=\"M0 0L1 1\" stroke=\"url(#nowhere)\"/>",
         {"<path id=\"p\" d=\"M 0 0 L 1 1\" stroke=\"#aabbcc\">", "stroke=\"#ff0000\""},
         {"url("},
         {"<path id=\"p\"> (line 1): stroke url(#h): a gradient stroke cannot be stored; "
          "written as the colour #aabbcc",
          "stroke url(#nowhere) #ff0000", "stroke url(#nowhere): left out, no such gradient"}},
        {"numbers beyond the fixed-point range",
         "<rect width=\"40000\" x=\"-32767.5\"/>",
         {"width=\"32768\"", "x=\"-32767.5\""},
         {},
         {"width 40000 is beyond ±32767.99"}},
        {"animation and text rotation are named",
         "<rect><animate attributeName=\"x\" to=\"5\"/><set attributeName=\"y\" to=\"1\"/></rect>"
         "<animate/><text rotate=\"30\">R</text>",
         {">R</text>"},
         {"animate", "rotate"},
         {"rotate left out", "<animate> (line 1, 1): left out, animation is not kept",
          "<set> (line 1): left out"}},
    };
    for (const auto &c : cases) {
        // A fresh list for each case, since roundTrip appends to it.
        QStringList losses;
        const QByteArray back = roundTrip(c.body, &losses);
        for (const QByteArray &piece : c.present)
            EXPECT_TRUE(back.contains(piece)) << c.what << ": no " << piece.constData() << "\n"
                                              << back.constData();
        for (const QByteArray &piece : c.absent)
            EXPECT_FALSE(back.contains(piece)) << c.what << ": " << piece.constData() << "\n"
                                               << back.constData();
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists. With an empty expected list it also proves that nothing was reported lost.
        ASSERT_EQ(losses.size(), c.losses.size()) << c.what << "\n"
                                                  << losses.join(u'\n').toStdString();
        for (qsizetype i = 0; i < losses.size(); ++i)
            EXPECT_TRUE(losses[i].contains(c.losses[i]))
                << c.what << ": " << losses[i].toStdString();
    }
}
