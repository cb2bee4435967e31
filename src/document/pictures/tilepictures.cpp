/*
 * Turns archive bytes and built-in resources into QImages that tiles hold by shared pointer. An
 * archive picture is decoded for the tile that asks, while built-in pictures come from a cache
 * filled on first use and not changed after. Greying builds a new image, so a picture shared
 * between tiles is not altered.
 */
#include "document/pictures/tilepictures.h"

#include "base/textops.h"
#include "document/resources.h"

namespace {

// The built-in pictures decoded once, with their grey copies: a folder of a
// thousand tiles shows the same few pictures again and again.
struct BuiltInPictures
{
    BuiltInPictures()
    {
        // Has to come first: the ":/pictures/" paths below open only once the resources are
        // registered.
        ensureQuillonResources();
        for (TilePicture p : {TilePicture::FolderImg, TilePicture::AppImg, TilePicture::UrlIco,
                              TilePicture::JmidletImg}) {
            plain[int(p)] =
                std::make_shared<const QImage>(QStringLiteral(":/pictures/") + pictureName(p));
            grey[int(p)] = std::make_shared<const QImage>(greyImage(*plain[int(p)]));
        }
    }
    // Indexed by the TilePicture value; a slot the constructor does not fill stays null.
    TileImage plain[6];
    TileImage grey[6];
};

const BuiltInPictures &builtInPictures()
{
    static const BuiltInPictures pictures;
    return pictures;
}

class DecodingPictureSource : public TilePictureSource
{
public:
    bool setArchivePicture(TileView &tile, const IconArchive::Entry &entry) const override
    {
        QImage image = decodeArchivePicture(entry);
        // On failure the tile keeps the image it had, and false tells the caller to choose another
        // picture.
        if (image.isNull() || image.height() <= 0)
            return false;
        tile.image = std::make_shared<const QImage>(std::move(image));
        return true;
    }
    void setBuiltInPicture(TileView &tile, bool grey) const override
    {
        const BuiltInPictures &p = builtInPictures();
        tile.image = grey ? p.grey[int(tile.picture)] : p.plain[int(tile.picture)];
    }
    void greyArchivePicture(TileView &tile) const override
    {
        // Only this tile's pointer is replaced; other holders of the coloured image keep it.
        if (tile.image)
            tile.image = std::make_shared<const QImage>(greyImage(*tile.image));
    }
};

} // namespace

const TilePictureSource &tilePictures()
{
    static const DecodingPictureSource source;
    return source;
}

QImage decodeArchivePicture(const IconArchive::Entry &entry)
{
    QImage image;
    if (!image.loadFromData(entry.bytes, entry.png ? "PNG" : "JPEG"))
        return {};
    return image;
}

QImage builtInPicture(TilePicture picture)
{
    if (picture == TilePicture::Archive)
        return {};
    return *builtInPictures().plain[int(picture)];
}

QImage tileImage(const TileView &tile)
{
    return tile.image ? *tile.image : QImage();
}

QImage greyImage(const QImage &image)
{
    // The alpha channel stays: a transparent corner must show the grid's
    // background, not the black of a dropped channel.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb px = line[x];
            // Pure green (0, 255, 0) gives 0.59 * 255 = 150.45, so all three channels become 150.
            const auto grey = int(qBound(
                0LL, text::roundHalfEven(0.3 * qRed(px) + 0.59 * qGreen(px) + 0.11 * qBlue(px)),
                255LL));
            line[x] = qRgba(grey, grey, grey, qAlpha(px));
        }
    }
    return argb;
}
