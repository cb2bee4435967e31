#include "document/tilebuilder.h"

#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/resources.h"
#include "document/textops.h"

#include <QColor>
#include <QMultiHash>

QString pictureName(TilePicture picture)
{
    switch (picture) {
    case TilePicture::Archive:
        return QStringLiteral("archive");
    case TilePicture::FolderImg:
        return QStringLiteral("folderimg");
    case TilePicture::AppImg:
        return QStringLiteral("appimg");
    case TilePicture::UrlIco:
        return QStringLiteral("urlico");
    case TilePicture::JmidletImg:
        return QStringLiteral("jmidletimg");
    }
    return {};
}

namespace {

// The built-in pictures decoded once, with their grey copies: a folder of a
// thousand tiles shows the same few pictures again and again.
struct BuiltInPictures
{
    BuiltInPictures()
    {
        ensureQuillonResources();
        for (TilePicture p : {TilePicture::FolderImg, TilePicture::AppImg, TilePicture::UrlIco,
                              TilePicture::JmidletImg}) {
            plain[int(p)] = QImage(QStringLiteral(":/pictures/") + pictureName(p));
            grey[int(p)] = TileBuilder::BlackWhite(plain[int(p)]);
        }
    }
    QImage plain[5];
    QImage grey[5];
};

const BuiltInPictures &builtInPictures()
{
    static const BuiltInPictures pictures;
    return pictures;
}

} // namespace

QImage builtInPicture(TilePicture picture)
{
    if (picture == TilePicture::Archive)
        return {};
    return builtInPictures().plain[int(picture)];
}

QString folderKeyOfLabel(const QString &label)
{
    QString key = label;
    for (const char *part : {"&amp;", "_title", "_grid", "_short", "_long", "_list", ";"})
        key.remove(QLatin1String(part), Qt::CaseSensitive);
    return key;
}

QString NameResolver::uidsearch(const QString &label, TileMarks *marks) const
{
    if (label.isEmpty())
        return {};
    if (m_entities) {
        if (auto name = m_entities->ResolveEntity(label))
            return *name;
    }
    if (marks)
        marks->javaLabel = false;
    const bool entity = label.startsWith(QLatin1Char('&'));
    if (!entity) {
        if (auto name = m_names.applicationName(label))
            return *name;
        const QString upper = text::upperAscii(label);
        if (upper.startsWith(QLatin1String("0X101")) || upper.startsWith(QLatin1String("0X2003"))) {
            const bool midlet = marks && marks->memoryCard;
            if (marks)
                marks->javaLabel = true;
            return midlet ? QStringLiteral("Java Midlet") : QStringLiteral("maybe its Java(?)");
        }
        return label;
    }
    const QString key = folderKeyOfLabel(label);
    if (auto name = m_names.folderName(key, m_dialect == MenuDialect::Matrix))
        return *name;
    return key;
}

namespace {

QString firstNonEmpty(QStringView tag, std::initializer_list<QStringView> names)
{
    for (QStringView name : names) {
        const QString v = text::attributeValue(tag, name);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

// The address of a URL item: from "http:" to the next double quote.
QString urlText(QStringView tag)
{
    const int at = text::find(tag, u"http:");
    if (at < 0)
        return text::attributeValue(tag, u"url");
    const int quote = text::find(tag, u"\"", at + 8);
    return quote < 0 ? QString() : text::copy(tag, at, quote - at);
}

QString eightAfterPrefix(const QString &key)
{
    return text::lowerAscii(text::copy(key, 2, 8));
}

} // namespace

TileView TileBuilder::BuildTile(int index, const TileRecord &record) const
{
    TileView tile;
    tile.index = index;
    tile.position = record.position;
    tile.kind = record.kind;

    const QString tag = startTagAt(m_doc, record.position);
    tile.startTag = tag;
    const MenuDialect dialect = m_doc.dialect();

    TilePicture builtIn = TilePicture::AppImg;
    if (record.kind == ElementKind::Folder) {
        tile.rawLabel =
            firstNonEmpty(tag, {u"short_name", u"applicationgroup_name", u"long_name"});
        tile.hiddenMark = text::has(tag, u"flags=\"hidden");
        builtIn = TilePicture::FolderImg;
    } else {
        const bool url = record.kind == ElementKind::Url;
        if (dialect == MenuDialect::Matrix) {
            tile.hiddenMark = text::has(tag, u"flags=\"hidden");
            tile.marks.memoryCard = text::has(tag, u"mmc_id");
            const int uidAt = text::find(tag, u"uid=\"");
            if (uidAt >= 0) {
                tile.rawLabel = text::copy(tag, uidAt + 5, 10);
                tile.iconKey = tile.rawLabel;
            }
            if (text::has(tag, u"short_name=")) {
                tile.rawLabel = text::attributeValue(tag, u"short_name");
                if (tile.iconKey.isEmpty())
                    tile.iconKey = tile.rawLabel;
            } else if (text::has(tag, u"long_name=\"")) {
                tile.rawLabel = text::attributeValue(tag, u"long_name");
            } else if (url) {
                tile.rawLabel = urlText(tag);
            }
        } else {
            tile.marks.memoryCard = text::has(tag, u"mmcid");
            const QString digits = uidDigits(tag, dialect);
            const QString uidKey = digits.isEmpty() ? QString() : QStringLiteral("0x") + digits;
            if (text::has(tag, u"short_name=")) {
                tile.rawLabel = text::attributeValue(tag, u"short_name");
                tile.iconKey = uidKey;
            } else if (url) {
                tile.rawLabel = urlText(tag);
            } else {
                tile.rawLabel = uidKey;
                tile.iconKey = uidKey;
            }
        }
        builtIn = url ? TilePicture::UrlIco : TilePicture::AppImg;
    }

    if (text::has(m_names.systemUids(), eightAfterPrefix(tile.rawLabel)))
        tile.hiddenMark = true;

    const NameResolver resolver(m_names, dialect, m_entities);
    tile.caption = tile.rawLabel.isEmpty() ? kUntitledFolder
                                           : resolver.uidsearch(tile.rawLabel, &tile.marks);
    tile.hint = tile.caption;
    if (tile.caption.contains(QLatin1String("<dtd>")))
        tile.hint += kDtdHintLine;

    bool png = false;
    IconArchive::Picture found;
    if (m_archive && m_archive->IconInZip(tile.iconKey, &found)) {
        if (!found.image.isNull() && found.image.height() > 0) {
            tile.picture = TilePicture::Archive;
            tile.image = found.image;
            png = found.png;
        } else {
            tile.picture = builtIn;
        }
    } else {
        tile.picture = tile.marks.javaLabel ? TilePicture::JmidletImg : builtIn;
    }
    if (tile.picture != TilePicture::Archive)
        tile.image = builtInPicture(tile.picture);

    tile.greyed = tile.hiddenMark
                  || text::has(m_scanner.hiddenTextLower(), eightAfterPrefix(tile.iconKey));
    if (tile.greyed)
        BlackWhite(tile, png);
    return tile;
}

QVector<TileView> TileBuilder::buildAll(const QVector<TileView> &previous) const
{
    // What a tile shows follows from its start tag and kind alone while the
    // name lists, languages and hidden list stay as they were.
    QMultiHash<QString, int> unchanged;
    for (int i = 0; i < previous.size(); ++i) {
        if (!previous[i].startTag.isEmpty())
            unchanged.insert(previous[i].startTag, i);
    }
    QVector<TileView> views;
    const auto &tiles = m_scanner.tiles();
    views.reserve(tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        const TileRecord &record = tiles[i];
        if (!unchanged.isEmpty()) {
            const QString tag = startTagAt(m_doc, record.position);
            auto it = unchanged.find(tag);
            while (it != unchanged.end() && it.key() == tag
                   && previous[it.value()].kind != record.kind)
                ++it;
            if (it != unchanged.end() && it.key() == tag) {
                TileView view = previous[it.value()];
                view.index = i;
                view.position = record.position;
                unchanged.erase(it);
                views.append(view);
                continue;
            }
        }
        views.append(BuildTile(i, record));
    }
    return views;
}

QString startTagAt(const MenuDocument &doc, int position)
{
    const QString &t = doc.text();
    const int gt = text::find(t, u">", position);
    return gt < 0 ? text::rest(t, position) : text::copy(t, position, gt + 1 - position);
}

QImage TileBuilder::BlackWhite(const QImage &image)
{
    // The alpha channel stays: a transparent corner must show the grid's
    // background, not the black of a dropped channel.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb px = line[x];
            const auto grey = int(qBound(
                0LL, text::roundHalfEven(0.3 * qRed(px) + 0.59 * qGreen(px) + 0.11 * qBlue(px)),
                255LL));
            line[x] = qRgba(grey, grey, grey, qAlpha(px));
        }
    }
    return argb;
}

void TileBuilder::BlackWhite(TileView &tile, bool pngPicture)
{
    if (tile.picture == TilePicture::Archive && pngPicture) {
        tile.picture = TilePicture::AppImg;
        tile.image = builtInPicture(TilePicture::AppImg);
        return;
    }
    tile.image = tile.picture == TilePicture::Archive ? BlackWhite(tile.image)
                                                      : builtInPictures().grey[int(tile.picture)];
}

int captionFontSize(int tileSize, int configuredSize)
{
    if (tileSize <= 50)
        return 6;
    if (tileSize <= 60)
        return 7;
    return configuredSize;
}
