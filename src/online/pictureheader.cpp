/*
 * Reads a picture's width and height from its leading bytes without decoding it. checkedSize()
 * picks the PNG or JPEG reader by signature, then applies one size limit to either result.
 */
#include "online/pictureheader.h"

namespace pictureheader {
namespace {

// The caller checks that the bytes exist; at most four fit.
quint32 bigEndian(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

Result<QSize> pngSize(const QByteArray &b)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (b.size() < 24 || b.mid(12, 4) != "IHDR")
        return Result<QSize>::failure(Message(msg::PicturePngNoHeader));
    // Capped so that a huge value cannot turn negative as an int.
    return QSize(int(qMin<quint32>(bigEndian(b, 16, 4), INT_MAX)),
                 int(qMin<quint32>(bigEndian(b, 20, 4), INT_MAX)));
}

Result<QSize> jpegSize(const QByteArray &b)
{
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b.at(at)) != 0xFF)
            break;
        const quint8 marker = quint8(b.at(at + 1));
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const quint32 length = bigEndian(b, at + 2, 2);
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size())
                break;
            // A JPEG frame states height before width.
            return QSize(int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2)));
        }
        if (length < 2)
            break;
        // The length counts its own two bytes but not the marker: from 2, length 16 leads to 20.
        at += 2 + qsizetype(length);
    }
    return Result<QSize>::failure(Message(msg::PictureJpegNoFrame));
}

} // namespace

Result<QSize> checkedSize(const QByteArray &bytes)
{
    Result<QSize> size = Result<QSize>::failure(Message(msg::PictureNotPngOrJpeg));
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        size = pngSize(bytes);
    else if (bytes.startsWith("\xFF\xD8"))
        size = jpegSize(bytes);
    if (!size)
        return size;
    const QSize s = size.value();
    // The product is taken in 64 bits; 4096 x 4096 just passes.
    if (s.width() <= 0 || s.height() <= 0 || qint64(s.width()) * s.height() > kMaxPixels)
        return Result<QSize>::failure(Message(msg::PictureSizeRefused, s.width(), s.height()));
    return size;
}

} // namespace pictureheader
