// SVG → SVGB → SVG on the real SVG icons: the same drawable elements in the
// same order and a picture that matches the original's; broken SVG is refused.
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
    static const QStringList drawable = {"rect",    "circle",   "ellipse", "line", "path",
                                         "polygon", "polyline", "image",   "text", "use"};
    QStringList found;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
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

TEST(SvgbEncoder, RealIconsSurviveTheRoundTrip)
{
    const QDir folder(testsupport::phonePath(QStringLiteral("svg")));
    int checked = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        if (name.contains(QLatin1StringView("logocorrupt")))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = testsupport::readAll(folder.filePath(name));
        const Result<QByteArray> binary = svgb::encodeSvg(original);
        ASSERT_TRUE(binary.ok()) << binary.error().toStdString();
        EXPECT_TRUE(binary.value().startsWith(QByteArray::fromHex("CE56FA03")));
        const Result<QByteArray> back = svgb::decodeToSvg(binary.value());
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(drawableElements(back.value()), drawableElements(original));

        const QImage before = rendered(original);
        const QImage after = rendered(back.value());
        ASSERT_FALSE(after.isNull());
        qint64 difference = 0;
        int inked = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                              qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
                inked += qAlpha(a) != 0;
            }
        }
        EXPECT_GT(inked, 0);
        // Mean difference per channel of every pixel, out of 255.
        EXPECT_LT(double(difference) / (before.width() * before.height() * 4), 1.0);
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST(SvgbEncoder, BrokenSvgIsRefused)
{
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
        EXPECT_TRUE(back.value().contains(QByteArray("d=\"") + c.expected + "\""))
            << c.data << " -> " << back.value().constData();
    }
}
