// Draws one icon file of a MIF work folder the way the MIF manager's tiles
// and `quillon-cli mif render` show it: SVG text and SVGB through the SVG
// renderer (SVGB decoded natively first), NVG decoded and painted directly,
// PNG and BMP through the image codecs; anything else gets the status text
// the tile shows instead.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace iconpicture {

// Status texts of a tile without a picture.
inline const QString kNotSvg = QStringLiteral("Is not SVG");
inline const QString kNvgNotSupported = QStringLiteral("NVG not sup");
inline const QString kCannotDraw = QStringLiteral("Can't draw SVG");
inline const QString kTooBig = QStringLiteral("Too big size");
inline const QString kSvgError = QStringLiteral("Err in svg");

// Pictures whose own width passes this are not drawn.
constexpr int kMaxWidth = 10000;

struct Picture
{
    QImage image;   // size × size, the icon centred and scaled to fit; null when not drawn
    QString status; // empty when drawn
    QString reason; // why not drawn, beyond the status (a decoder's refusal)
    QString kind;   // "svg", "svgb", "png", "bmp", "nvg" or "other"
};

// The kind of icon bytes by their content (a file name's extension decides
// only where the content says nothing).
QString kindOf(QByteArrayView bytes, const QString &fileName);

Picture draw(QByteArrayView bytes, const QString &fileName, int size);
// One payload of a MIF record by the record's type field (0 bitmap, 1 SVG or
// SVGB, 2 NVG): the one way the manager's tiles draw an icon.
Picture drawPayload(quint32 recordType, QByteArrayView bytes, int size);
// Reads the file (up to 32 MiB) and draws it.
Picture drawFile(const QString &path, int size);

} // namespace iconpicture
