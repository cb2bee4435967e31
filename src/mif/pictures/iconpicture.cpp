/*
 * Turns icon bytes into a square picture, or into the status text that stands in for it.
 * drawFile() and drawPayload() both end in draw(), which asks kindOf() for the format and passes a
 * Picture with its kind already set to one of the from... helpers. Each helper sets the status and
 * returns early on failure, or fills in the image and leaves the status empty.
 */
#include "mif/pictures/iconpicture.h"

#include "mif/nvgdecoder.h"
#include "mif/pictures/nvgpainter.h"
#include "mif/svgbdecoder.h"
#include "mif/svgbformat.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace iconpicture {

namespace {

constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

Picture fromSvg(const QByteArray &svg, int size, Picture picture)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        picture.status = kSvgError;
        return picture;
    }
    // Supplies the proportions for the fit; the default size serves when the document has no
    // usable view box.
    const QSizeF own =
        renderer.viewBoxF().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
    if (own.width() <= 0 || own.height() <= 0) {
        picture.status = kCannotDraw;
        return picture;
    }
    // The limit is held against the document's default size, not against its view box.
    if (renderer.defaultSize().width() > kMaxWidth) {
        picture.status = kTooBig;
        return picture;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A 48 × 24 drawing at size 32 becomes 32 × 16 and is placed at (0, 8). Small drawings are
    // enlarged as well.
    QSizeF fitted = own.scaled(QSizeF(size, size), Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(
        &painter,
        QRectF(QPointF((size - fitted.width()) / 2, (size - fitted.height()) / 2), fitted));
    // Ended before the image is assigned, since copying a QImage that is still being painted on
    // makes a deep copy.
    painter.end();
    picture.image = image;
    return picture;
}

Picture fromImage(QByteArrayView bytes, int size, Picture picture)
{
    // QBuffer works on a QByteArray and keeps a pointer to it, so this copy has to outlive the
    // reader.
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    // Asked before decoding, so an oversized picture is turned away without being decoded. A
    // format that cannot tell gives an invalid size, which passes the test and leaves the verdict
    // to read().
    const QSize own = reader.size();
    if (own.width() > kMaxWidth || own.height() > kMaxWidth) {
        picture.status = kTooBig;
        return picture;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        picture.status = kSvgError;
        return picture;
    }
    if (image.width() == 0) {
        picture.status = kCannotDraw;
        return picture;
    }
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // Bitmaps are shrunk but not enlarged: 100 × 50 at size 32 becomes 32 × 16, while 16 × 16
    // keeps its pixels and is centred at (8, 8).
    const QImage scaled =
        image.width() > size || image.height() > size
            ? image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    QPainter painter(&canvas);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    picture.image = canvas;
    return picture;
}

Picture fromNvg(QByteArrayView bytes, int size, Picture picture)
{
    const Result<nvg::Drawing> drawing = nvg::decode(bytes);
    if (!drawing) {
        picture.status = kNvgNotSupported;
        picture.reason = drawing.error();
        return picture;
    }
    if (drawing.value().viewWidth > kMaxWidth) {
        picture.status = kTooBig;
        return picture;
    }
    picture.image = nvg::render(drawing.value(), size, size);
    return picture;
}

} // namespace

QString kindOf(QByteArrayView bytes, const QString &fileName)
{
    if (svgb::isSvgb(bytes))
        return QStringLiteral("svgb");
    if (bytes.startsWith("nvg"))
        return QStringLiteral("nvg");
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    // Text SVG is known by its start whatever the name says (a MIF's
    // payloads have no names).
    if (bytes.startsWith("<?xml") || bytes.startsWith("\xEF\xBB\xBF<?xml") ||
        bytes.startsWith("<svg"))
        return QStringLiteral("svg");
    const QString lower = fileName.toLower();
    // Catches SVG text that opens with something else, such as a comment or blanks. The min() is
    // needed because first() must not be asked for more bytes than there are. A .svg name without
    // a "<" in that stretch ends up as "other".
    if (lower.endsWith(QLatin1StringView(".svg")) &&
        bytes.first(std::min<qsizetype>(bytes.size(), 512)).contains(QByteArrayView("<")))
        return QStringLiteral("svg");
    // The name alone decides here; whether the bytes can be drawn is left to the decoder.
    if (lower.endsWith(QLatin1StringView(".nvg")))
        return QStringLiteral("nvg");
    return QStringLiteral("other");
}

Picture draw(QByteArrayView bytes, const QString &fileName, int size)
{
    Picture picture;
    picture.kind = kindOf(bytes, fileName);
    if (picture.kind == QLatin1StringView("svg"))
        return fromSvg(bytes.toByteArray(), size, picture);
    if (picture.kind == QLatin1StringView("svgb")) {
        const Result<QByteArray> svg = svgb::decodeToSvg(bytes);
        if (!svg) {
            picture.status = kSvgError;
            return picture;
        }
        // The kind stays "svgb" although the text drawn is SVG, so callers still see the stored
        // format.
        return fromSvg(svg.value(), size, picture);
    }
    if (picture.kind == QLatin1StringView("png") || picture.kind == QLatin1StringView("bmp"))
        return fromImage(bytes, size, picture);
    if (picture.kind == QLatin1StringView("nvg"))
        return fromNvg(bytes, size, picture);
    picture.status = kNotSvg;
    return picture;
}

Picture drawPayload(quint32 recordType, QByteArrayView bytes, int size)
{
    // The record type names what the content alone may not: a bitmap or NVG.
    const char *name = recordType == 0   ? "payload.bmp"
                       : recordType == 2 ? "payload.nvg"
                                         : "payload.svg";
    return draw(bytes, QString::fromLatin1(name), size);
}

Picture drawFile(const QString &path, int size)
{
    QFile file(path);
    // The size is tested before anything is read into memory; a file of exactly 32 MiB still
    // passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        Picture picture;
        picture.kind = QStringLiteral("other");
        picture.status = kSvgError;
        return picture;
    }
    return draw(file.readAll(), path, size);
}

} // namespace iconpicture
