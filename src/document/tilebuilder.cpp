/*
 * Turns the records of a scan into the views a grid draws. buildTile reads the start tag at a
 * record's position, picks a label and an icon key by dialect, has NameResolver make the caption,
 * then chooses the picture and greys it last. That order matters: resolving the caption sets the
 * Java mark that the picture choice reads, and the picture must be known before it can be greyed.
 * buildAll does this for a whole folder but takes over earlier views whose tag and kind still
 * match.
 */
#include "document/tilebuilder.h"

#include "base/textops.h"
#include "document/appnamedatabase.h"
#include "document/flagwords.h"
#include "document/iconarchive.h"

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
    case TilePicture::Phone:
        return QStringLiteral("phone");
    }
    return {};
}

PhoneIconRef phoneIconRefOf(QStringView startTag)
{
    PhoneIconRef ref;
    const QString file = text::attributeValue(startTag, u"icon_file").trimmed();
    bool ok = false;
    const int icon = text::attributeValue(startTag, u"icon_id").trimmed().toInt(&ok);
    // A missing icon_id reads as an empty string, which toInt rejects, so the reference stays
    // invalid just as it does for a word or a negative number.
    if (file.isEmpty() || !ok || icon < 0)
        return ref;
    ref.iconFile = file;
    ref.iconId = icon;
    const int mask = text::attributeValue(startTag, u"mask_id").trimmed().toInt(&ok);
    // toInt has overwritten ok, so this judges the mask alone: a bad or missing mask leaves the
    // icon valid with maskId -1.
    ref.maskId = ok && mask >= 0 ? mask : -1;
    return ref;
}

QList<PhoneIconRef> phoneIconRefsIn(const QString &menuText)
{
    QList<PhoneIconRef> refs;
    const QLatin1StringView attribute("icon_file=\"");
    for (qsizetype at = menuText.indexOf(attribute); at >= 0;
         at = menuText.indexOf(attribute, at + attribute.size())) {
        // The tag is cut from the nearest "<" before the attribute to the next ">" after it, or to
        // the end of the text when the tag is not closed.
        const qsizetype open = menuText.lastIndexOf(u'<', at);
        const qsizetype close = menuText.indexOf(u'>', at);
        if (open < 0)
            continue;
        const PhoneIconRef ref = phoneIconRefOf(
            QStringView(menuText).sliced(open, (close < 0 ? menuText.size() : close) - open));
        // Equality covers file, icon and mask, so the same icon with another mask is listed
        // separately.
        if (ref.valid() && !refs.contains(ref))
            refs.append(ref);
    }
    return refs;
}

bool looksLikePicture(const IconArchive::Entry &entry)
{
    const QByteArray &b = entry.bytes;
    if (entry.png) {
        // Signature, then the IHDR chunk: length, type, width, height.
        static const char signature[] = "\x89PNG\r\n\x1a\n";
        // 24 bytes reach to the end of the height: type at 12, width at 16, height at 20. The size
        // test comes first so that be32 never reads past the end.
        if (b.size() < 24 || !b.startsWith(QByteArray::fromRawData(signature, 8)) ||
            b.mid(12, 4) != "IHDR")
            return false;
        auto be32 = [&b](int at) {
            // Each byte passes through quint8 because char may be signed, and a byte of 0x80 or
            // more would otherwise fill the higher bits with ones.
            return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
                   quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
        };
        return be32(16) > 0 && be32(20) > 0;
    }
    return b.size() > 3 && quint8(b[0]) == 0xFF && quint8(b[1]) == 0xD8 && quint8(b[2]) == 0xFF;
}

QString folderKeyOfLabel(const QString &label)
{
    QString key = label;
    // "&amp;" has to go before ";", or its "&amp" would be left behind. "&amp;qtn_apps_grid;"
    // gives "qtn_apps", while "&qtn_apps_grid;" keeps its ampersand and gives "&qtn_apps". The
    // parts are removed wherever they stand, not just at the end.
    for (const char *part : {"&amp;", "_title", "_grid", "_short", "_long", "_list", ";"})
        key.remove(QLatin1String(part), Qt::CaseSensitive);
    return key;
}

// Asks the DTD languages first, then the application names for a plain label or the folder names
// for one that starts with "&". A label that nothing knows is shown as it is, an entity label as
// its folder key.
QString NameResolver::resolveCaption(const QString &label, TileMarks *marks) const
{
    if (label.isEmpty())
        return {};
    if (m_entities) {
        if (auto name = m_entities->resolveEntity(label))
            return *name;
    }
    if (marks)
        marks->javaLabel = false;
    const bool entity = label.startsWith(QLatin1Char('&'));
    if (!entity) {
        if (auto name = m_names.applicationName(label))
            return *name;
        const QString upper = text::upperAscii(label);
        // The upper-cased copy lets "0x" match as well: 0x10123456 and 0x2003ABCD both count as
        // Java when no list names them. prepareRename compares captions with the two texts
        // returned here, so they must change together.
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
    // Skips the "0x" and takes eight digits: "0x1000ABCD" gives "1000abcd", lower case like the
    // hidden list it is compared with.
    return text::lowerAscii(text::copy(key, 2, 8));
}

} // namespace

TileView TileBuilder::buildTile(int index, const TileRecord &record) const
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
        tile.rawLabel = firstNonEmpty(tag, {u"short_name", u"applicationgroup_name", u"long_name"});
        tile.hiddenMark = flagwords::hasFlag(tag, u"hidden");
        builtIn = TilePicture::FolderImg;
    } else {
        const bool url = record.kind == ElementKind::Url;
        if (dialect == MenuDialect::Matrix) {
            tile.hiddenMark = flagwords::hasFlag(tag, u"hidden");
            tile.marks.memoryCard = text::has(tag, u"mmc_id");
            const int uidAt = text::find(tag, u"uid=\"");
            if (uidAt >= 0) {
                // Skips the five characters of the attribute's opening and takes ten, the length
                // of "0x" and eight digits.
                tile.rawLabel = text::copy(tag, uidAt + 5, 10);
                tile.iconKey = tile.rawLabel;
            }
            // A short name replaces the UID as label, but the icon stays keyed by the UID; the
            // name becomes the key only when no UID was found.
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
            // The "0x" is put back so that the key has the same form as in the matrix branch,
            // which eightAfterPrefix relies on when it skips two characters.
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
    // Needs marks.memoryCard, set above, to tell the two Java captions apart, and fills
    // marks.javaLabel for the picture choice below.
    tile.caption = tile.rawLabel.isEmpty() ? kUntitledFolder
                                           : resolver.resolveCaption(tile.rawLabel, &tile.marks);
    tile.hint = tile.caption;
    tile.dtdMark = tile.caption.contains(QLatin1String("<dtd>"));

    bool png = false;
    IconArchive::Entry entry;
    tile.phoneIcon = phoneIconRefOf(tag);
    // The phone's own icon first; an entry that is no picture is a failed lookup.
    if (m_pictures && tile.phoneIcon.valid() && m_pictures->setPhonePicture(tile)) {
        tile.picture = TilePicture::Phone;
    } else if (m_archive && m_archive->findIcon(tile.iconKey, &entry) &&
               (m_pictures ? m_pictures->setArchivePicture(tile, entry)
                           : looksLikePicture(entry))) {
        tile.picture = TilePicture::Archive;
        png = entry.png;
    } else {
        tile.picture = tile.marks.javaLabel ? TilePicture::JmidletImg : builtIn;
    }

    tile.greyed =
        tile.hiddenMark || text::has(m_scanner.hiddenTextLower(), eightAfterPrefix(tile.iconKey));
    // An archive or phone image was already set by its lookup, so an ungreyed tile still needs an
    // image only when its picture is built in.
    if (tile.greyed)
        greyTile(tile, png, m_pictures);
    else if (m_pictures && tile.picture != TilePicture::Archive &&
             tile.picture != TilePicture::Phone)
        m_pictures->setBuiltInPicture(tile, false);
    return tile;
}

QVector<TileView> TileBuilder::buildAll(const QVector<TileView> &previous) const
{
    // What a tile shows follows from its start tag and kind alone while the
    // name lists, languages and hidden list stay as they were.
    QMultiHash<QString, int> unchanged;
    // A multi-hash, because several tiles may have identical start tags.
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
            // Equal keys stand next to each other in the hash, so this steps through the views
            // with the same tag until the kind fits or the key changes.
            while (it != unchanged.end() && it.key() == tag &&
                   previous[it.value()].kind != record.kind)
                ++it;
            if (it != unchanged.end() && it.key() == tag) {
                TileView view = previous[it.value()];
                view.index = i;
                view.position = record.position;
                // Each earlier view is handed out once: if two tiles now share a tag that one
                // earlier tile had, the second is built afresh.
                unchanged.erase(it);
                views.append(view);
                continue;
            }
        }
        views.append(buildTile(i, record));
    }
    return views;
}

QString startTagAt(const MenuDocument &doc, int position)
{
    const QString &t = doc.text();
    const int gt = text::find(t, u">", position);
    return gt < 0 ? text::rest(t, position) : text::copy(t, position, gt + 1 - position);
}

void TileBuilder::greyTile(TileView &tile, bool pngPicture, const TilePictureSource *pictures)
{
    // Comes before the null test so that a tile without a picture source also reports the
    // application picture. That picture is set plain, not grey.
    if (tile.picture == TilePicture::Archive && pngPicture) {
        tile.picture = TilePicture::AppImg;
        if (pictures)
            pictures->setBuiltInPicture(tile, false);
        return;
    }
    if (!pictures)
        return;
    if (tile.picture == TilePicture::Archive || tile.picture == TilePicture::Phone)
        pictures->greyArchivePicture(tile);
    else
        pictures->setBuiltInPicture(tile, true);
}

int captionFontSize(int tileSize, int configuredSize)
{
    if (tileSize <= 50)
        return 6;
    if (tileSize <= 60)
        return 7;
    return configuredSize;
}
