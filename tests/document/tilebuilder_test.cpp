/*
 * Drives menu text through the whole chain that ends in tiles: a document is loaded, a scanner
 * finds the items of its root, and a builder turns them into views with caption, icon key, picture
 * and grey state. Small helpers wrap bare elements in a root folder and run that chain, so most
 * tests state just the elements and the expected views. Name lists and icon archives live in
 * temporary folders made per test. Other tests call the picture, greying and font size functions
 * directly, and the last one rebuilds tiles from an earlier result to see which views are taken
 * over.
 */
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"
#include "document/pictures/tilepictures.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "testsupport.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fresh data folder with the default name lists.
struct Names
{
    // The body runs after both members are constructed, so the folder exists when the lists are
    // loaded from it.
    Names() { db.load(dir.path()); }
    // Declared before the database, so it is destroyed after it: the folder is removed when the
    // database is already gone.
    QTemporaryDir dir;
    AppNameDatabase db;
};

// Puts the children on lines of their own inside a root folder whose prefix sets the dialect, menu
// for Matrix and appshell otherwise.
QString wrapRoot(const QString &children, bool matrix = true)
{
    const QString p = matrix ? QStringLiteral("menu") : QStringLiteral("appshell");
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a percent sign and digit inside the children could be taken for another place.
    return QStringLiteral(
               "<%1:folder short_name=\"&qtn_fldr_root_level;\">\r\n%2\r\n</%1:folder>\r\n")
        .arg(p, children);
}

// Builds the tiles of the root of a document holding the given children.
QVector<TileView> tilesOf(const QString &children, const AppNameDatabase &names, bool matrix = true,
                          IconArchive *archive = nullptr, const QString &hidden = {},
                          const EntityResolver *entities = nullptr,
                          const TilePictureSource *pictures = &tilePictures())
{
    // Document and scanner are local and die on return, so callers can use the views but nothing
    // that belongs to these two objects.
    MenuDocument doc;
    doc.loadText(wrapRoot(children, matrix), QStringLiteral("m.xml"));
    MenuScanner scanner;
    // With hiding left on, hidden and system items could be missing from the scan, and the greying
    // tests could not find them at their expected indexes.
    scanner.options.hideHidden = false;
    scanner.options.hideSystem = false;
    // System UIDs and the hidden list are handed over before the scan, so that they are in place
    // when the items are read.
    scanner.setSystemUids(names.systemUids());
    scanner.setHiddenText(hidden);
    scanner.scanRoot(doc);
    return TileBuilder(doc, names, scanner, archive, entities, pictures).buildAll();
}

// A wrong count is reported with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns one.
TileView oneTile(const QString &element, const AppNameDatabase &names, bool matrix = true)
{
    const auto tiles = tilesOf(element, names, matrix);
    EXPECT_EQ(tiles.size(), 1) << element.toStdString();
    // value(0) gives a default view when the list is empty, so a failed count does not turn into
    // an access out of range.
    return tiles.value(0);
}

QByteArray pngBytes(QColor colour, const char *format = "PNG")
{
    return testsupport::encodedPicture(colour, format);
}

class FixedEntities : public EntityResolver
{
public:
    std::optional<QString> resolveEntity(const QString &label) const override
    {
        // The label arrives with its ampersand and semicolon. The answer carries a marker that the
        // name lists would not produce, so a caption shows which source it came from.
        if (label == QLatin1String("&qtn_apps_contacts;"))
            return QStringLiteral("Contacts <dtd>");
        return std::nullopt;
    }
};

} // namespace

// The table covers where a caption comes from. A short_name beats the UID, a UID not in the lists
// is shown as it is, and "&qtn_folder_1_title;" loses its "_title;" ending. Folders and URLs have
// an empty icon key, while a suite uses its short name.
TEST(TileCaptions, FollowTheNameRules)
{
    Names names;
    struct Case
    {
        QString element;
        QString caption;
        QString iconKey;
        TilePicture picture;
        // Rows that leave this out are Matrix. The two appshell rows set it to false; their UIDs
        // have no 0x, which the icon key gains while the case of the digits stays: 101f4cce
        // becomes 0x101f4cce.
        bool matrix = true;
    } cases[] = {
        {QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>"), QStringLiteral("Контакты"),
         QStringLiteral("0x101F4CCE"), TilePicture::AppImg},
        {QStringLiteral("<menu:application uid=\"0x20031234\"/>"),
         QStringLiteral("maybe its Java(?)"), QStringLiteral("0x20031234"),
         TilePicture::JmidletImg},
        {QStringLiteral("<menu:application uid=\"0x1012ABCD\" mmc_id=\"1\"/>"),
         QStringLiteral("Java Midlet"), QStringLiteral("0x1012ABCD"), TilePicture::JmidletImg},
        {QStringLiteral("<menu:application uid=\"0x0A0B0C0D\"/>"), QStringLiteral("0x0A0B0C0D"),
         QStringLiteral("0x0A0B0C0D"), TilePicture::AppImg},
        {QStringLiteral("<menu:application uid=\"0x100058C5\" short_name=\"Mail\"/>"),
         QStringLiteral("Mail"), QStringLiteral("0x100058C5"), TilePicture::AppImg},
        {QStringLiteral("<menu:suite short_name=\"Music\"/>"), QStringLiteral("Music"),
         QStringLiteral("Music"), TilePicture::AppImg},
        {QStringLiteral("<menu:folder short_name=\"&qtn_folder_1_title;\"/>"),
         QStringLiteral("&qtn_folder_1"), QString(), TilePicture::FolderImg},
        {QStringLiteral("<menu:folder applicationgroup_name=\"Office\"/>"),
         QStringLiteral("Office"), QString(), TilePicture::FolderImg},
        {QStringLiteral("<menu:folder id=\"3\"/>"), QStringLiteral("<untitled folder>"), QString(),
         TilePicture::FolderImg},
        {QStringLiteral("<menu:url url=\"http://example.com/page\"/>"),
         QStringLiteral("http://example.com/page"), QString(), TilePicture::UrlIco},
        {QStringLiteral("<menu:url url=\"https://example.com/\"/>"),
         QStringLiteral("https://example.com/"), QString(), TilePicture::UrlIco},
        {QStringLiteral("<appshell:application uid=\"101f4cce\"/>"), QStringLiteral("Контакты"),
         QStringLiteral("0x101f4cce"), TilePicture::AppImg, false},
        {QStringLiteral("<appshell:application uid=\"10005901\" short_name=\"Cal\"/>"),
         QStringLiteral("Cal"), QStringLiteral("0x10005901"), TilePicture::AppImg, false},
    };
    for (const Case &c : cases) {
        // Adds the element to the message of a failure inside oneTile or below, since all rows
        // share the same lines.
        SCOPED_TRACE(c.element.toStdString());
        const TileView t = oneTile(c.element, names.db, c.matrix);
        EXPECT_EQ(t.caption, c.caption);
        EXPECT_EQ(t.iconKey, c.iconKey);
        EXPECT_EQ(t.picture, c.picture);
        EXPECT_FALSE(tileImage(t).isNull()) << "built-in pictures come from the resources";
    }
}

TEST(TileCaptions, FolderListGivesStandardFolderNames)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("matrix_folders.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# standard folders\r\n&qtn_apps_office \"Office tools\"\r\n");
    // The file must be closed before the load: writes are buffered, and the database reads the
    // file through its path.
    f.close();
    AppNameDatabase db;
    db.load(dir.path());
    // The list holds "&qtn_apps_office" and the tag says "&qtn_apps_office_grid;", so the name is
    // found after the "_grid;" ending is dropped.
    const TileView t =
        oneTile(QStringLiteral("<menu:folder short_name=\"&qtn_apps_office_grid;\"/>"), db);
    EXPECT_EQ(t.caption, QStringLiteral("Office tools"));
}

TEST(TileCaptions, DtdNameComesFirstAndExplainsItselfInTheHint)
{
    // This UID has a name of its own in the default lists, so the caption below proves that the
    // resolved label wins over it.
    Names names;
    FixedEntities entities;
    const auto tiles = tilesOf(
        QStringLiteral("<menu:application uid=\"0x101F4CCE\" short_name=\"&qtn_apps_contacts;\"/>"),
        names.db, true, nullptr, {}, &entities);
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0].caption, QStringLiteral("Contacts <dtd>"));
    EXPECT_EQ(tiles[0].hint, QStringLiteral("Contacts <dtd>"));
    EXPECT_TRUE(tiles[0].dtdMark);
}

TEST(TileGreying, HiddenFlagsSystemAndHiddenListGreyTiles)
{
    Names names;
    // One element per reason, in the order of the checks below. The hidden list has 12345678 in
    // quotes and without 0x, yet it must match the UID 0x12345678. The last item has no reason and
    // stays in colour.
    const auto tiles =
        tilesOf(QStringLiteral("<menu:folder flags=\"hidden\" short_name=\"A\"/>\r\n"
                               "<menu:application uid=\"0x10207A28\"/>\r\n"
                               "<menu:application uid=\"0x12345678\"/>\r\n"
                               "<menu:application uid=\"0x0BADF00D\" flags=\"missing hidden\"/>\r\n"
                               "<menu:application uid=\"0x11111111\"/>"),
                names.db, true, nullptr, QStringLiteral("0x1 string \"12345678\""));
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_TRUE(tiles[0].greyed) << "hidden folders are shown greyed";
    EXPECT_TRUE(tiles[1].greyed) << "system UID";
    EXPECT_TRUE(tiles[2].greyed) << "listed in the hidden-UID file";
    EXPECT_TRUE(tiles[3].greyed) << "hidden is one word of the flags value";
    EXPECT_FALSE(tiles[4].greyed);
    const QImage grey = tileImage(tiles[0]);
    // Equal channels in the middle pixel show that the image itself was turned grey, not just the
    // flag set.
    const QRgb px = grey.pixel(grey.width() / 2, grey.height() / 2);
    EXPECT_EQ(qRed(px), qGreen(px));
    EXPECT_EQ(qGreen(px), qBlue(px));
}

// The weights are 0.3 for red, 0.59 for green and 0.11 for blue. Pure red gives 255 * 0.3 = 76.5,
// the tie that tells rounding to even from rounding up.
TEST(TileGreying, BlackWhiteWeightsChannels)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(10, 200, 30));
    const QImage grey = greyImage(img);
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 76);   // 76.5 rounds to even
    EXPECT_EQ(qBlue(grey.pixel(1, 0)), 124); // 3 + 118 + 3.3 = 124.3
}

TEST(TileGreying, TransparentPixelsStayTransparent)
{
    // ARGB32 stores colours not multiplied by alpha, so the half-transparent red keeps its 255 and
    // turns into 76. A grey taken from multiplied values would come out at about half of that.
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    img.setPixel(1, 0, qRgba(255, 0, 0, 128));
    img.setPixel(2, 0, qRgba(10, 200, 30, 255));
    const QImage grey = greyImage(img);
    ASSERT_TRUE(grey.hasAlphaChannel());
    EXPECT_EQ(qAlpha(grey.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 128);
    EXPECT_EQ(qRed(grey.pixel(1, 0)), 76) << "the grey of a half-transparent pixel is its own";
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 255);
    EXPECT_EQ(qGreen(grey.pixel(2, 0)), 124);

    // The built-in folder picture of a hidden folder keeps its transparent corners.
    const QImage folder = builtInPicture(TilePicture::FolderImg);
    ASSERT_TRUE(folder.hasAlphaChannel());
    // Makes sure that the corner is transparent to begin with; otherwise the check after it would
    // prove nothing.
    ASSERT_EQ(qAlpha(folder.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(greyImage(folder).pixel(0, 0)), 0);
}

TEST(TilePictures, ArchivePictureIsUsedAndPngCannotBeGreyed)
{
    Names names;
    // The archive is written into the data folder under the name that openInDataFolder looks for,
    // and all entries are added before it is opened.
    const QString zpk = names.dir.filePath(QStringLiteral("icons.zpk"));
    ASSERT_TRUE(
        IconArchive::addEntry(zpk, QStringLiteral("0x101f4cce.png"), pngBytes(Qt::red)).ok());
    ASSERT_TRUE(
        IconArchive::addEntry(zpk, QStringLiteral("0x100058c5.jpg"), pngBytes(Qt::blue, "JPEG"))
            .ok());
    ASSERT_TRUE(
        IconArchive::addEntry(zpk, QStringLiteral("0x20000001.png"), QByteArray("broken")).ok());
    IconArchive archive;
    ASSERT_TRUE(archive.openInDataFolder(names.dir.path()));
    // The entry names have lower-case digits and the tags upper-case ones, so a hit also shows
    // that the lookup ignores case.
    const auto tiles =
        tilesOf(QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>\r\n"
                               "<menu:application uid=\"0x101F4CCE\" flags=\"hidden\"/>\r\n"
                               "<menu:application uid=\"0x100058C5\" flags=\"hidden\"/>\r\n"
                               "<menu:application uid=\"0x20000001\"/>"),
                names.db, true, &archive);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].picture, TilePicture::Archive);
    EXPECT_EQ(QColor(tileImage(tiles[0]).pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(tiles[1].picture, TilePicture::AppImg) << "a greyed PNG becomes the built-in picture";
    EXPECT_EQ(tiles[2].picture, TilePicture::Archive) << "a greyed JPEG stays, in grey";
    // The picture was pure blue, so red and blue can be equal only after greying. The exact value
    // is left open because JPEG is lossy.
    const QRgb px = tileImage(tiles[2]).pixel(1, 1);
    EXPECT_EQ(qRed(px), qBlue(px));
    EXPECT_EQ(tiles[3].picture, TilePicture::AppImg) << "an undecodable picture falls back";

    // A listing decodes nothing: the pictures it names are those of the grid.
    const auto listed =
        tilesOf(QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>\r\n"
                               "<menu:application uid=\"0x101F4CCE\" flags=\"hidden\"/>\r\n"
                               "<menu:application uid=\"0x100058C5\" flags=\"hidden\"/>\r\n"
                               "<menu:application uid=\"0x20000001\"/>"),
                names.db, true, &archive, {}, nullptr, nullptr);
    ASSERT_EQ(listed.size(), 4);
    // The listing must reach the same choice, including the fallback for the greyed PNG and for
    // the broken entry, although it was given no picture source.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(listed[i].picture, tiles[i].picture) << i;
        EXPECT_FALSE(listed[i].image) << "no picture source, no image";
    }
}

TEST(TilePictures, ListingAcceptsOnlyPictureHeaders)
{
    const QByteArray png = pngBytes(Qt::red);
    QByteArray noHeight = png;
    // Bytes 20 to 23 of a PNG hold the height in its header chunk. The write detaches the copy, so
    // the bytes in png stay whole for the other rows.
    noHeight[20] = noHeight[21] = noHeight[22] = noHeight[23] = 0;
    const struct
    {
        QByteArray bytes;
        // Says which format the entry claims to be, not what the bytes are; the rows where the two
        // disagree must be refused.
        bool png;
        bool picture;
    } cases[] = {
        {png, true, true},
        {pngBytes(Qt::blue, "JPEG"), false, true},
        {png, false, false},                       // a PNG named .jpg does not decode as JPEG
        {pngBytes(Qt::blue, "JPEG"), true, false}, // nor a JPEG named .png
        {noHeight, true, false},
        {png.left(20), true, false},
        {QByteArray("broken"), true, false},
        {QByteArray(), false, false},
    };
    for (const auto &c : cases) {
        // For png.left(20) the data ends just before the height, so the check must look at the
        // length before it reads that field.
        EXPECT_EQ(looksLikePicture({c.bytes, c.png}), c.picture)
            << c.bytes.left(24).toHex().constData();
        // Running the real decoder on the same rows keeps the cheap header check from drifting
        // away from it, which would make listing and grid name different pictures.
        const bool decodes = !decodeArchivePicture({c.bytes, c.png}).isNull();
        EXPECT_EQ(decodes, c.picture) << "the header check agrees with the decoder on these";
    }
}

TEST(TileGeometry, CaptionFontSizeFollowsTileSize)
{
    // With a base size of 8, a tile of 50 loses two steps, 55 and 60 lose one, and 61 loses none.
    // The pair 60 and 61 pins the upper limit exactly.
    EXPECT_EQ(captionFontSize(50, 8), 6);
    EXPECT_EQ(captionFontSize(55, 8), 7);
    EXPECT_EQ(captionFontSize(60, 8), 7);
    EXPECT_EQ(captionFontSize(61, 8), 8);
}

TEST(TileReuse, UnchangedStartTagsKeepTheirViewsAndChangedOnesAreBuilt)
{
    Names names;
    MenuDocument doc;
    doc.loadText(wrapRoot(QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>\r\n"
                                         "<menu:folder short_name=\"Игры\">\r\n</menu:folder>\r\n"
                                         "<menu:application uid=\"0x101F4CCE\"/>\r\n"
                                         "<menu:application uid=\"0x100058C5\"/>")),
                 QStringLiteral("m.xml"));
    MenuScanner scanner;
    scanner.scanRoot(doc);
    const QVector<TileView> before =
        TileBuilder(doc, names.db, scanner, nullptr, nullptr, &tilePictures()).buildAll();
    ASSERT_EQ(before.size(), 4);
    // The start tag ends at its closing bracket, so what a folder contains is not part of the text
    // that views are matched by.
    EXPECT_EQ(before[1].startTag, QStringLiteral("<menu:folder short_name=\"Игры\">"));

    // The last item moves to the front, the folder is renamed.
    QString t = doc.text();
    const QString last = QStringLiteral("<menu:application uid=\"0x100058C5\"/>");
    // The item is removed before the insert position is looked up, since removing it later would
    // find the new copy at the front first. The order becomes 0x100058C5, 0x101F4CCE, the folder,
    // 0x101F4CCE.
    t.remove(t.indexOf(last), last.size());
    t.insert(t.indexOf(QStringLiteral("<menu:application")), last);
    t.replace(QStringLiteral("Игры"), QStringLiteral("Game"));
    doc.setText(t);
    // The edit moved the items, so the scan is repeated before building; the old results would
    // point to places in the former text.
    scanner.scanRoot(doc);
    const QVector<TileView> after =
        TileBuilder(doc, names.db, scanner, nullptr, nullptr, &tilePictures()).buildAll(before);
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0].caption, before[3].caption);
    // Copies of a QImage share its cache key until one is changed, so equal keys mean shared
    // pixels and not merely pictures that look alike.
    EXPECT_EQ(tileImage(after[0]).cacheKey(), tileImage(before[3]).cacheKey())
        << "taken, not built again";
    EXPECT_EQ(after[2].caption, QStringLiteral("Game")) << "a changed tag is built afresh";
    // Two equal tags each take one of the earlier views.
    const QSet<qint64> equalTags{tileImage(before[0]).cacheKey(), tileImage(before[2]).cacheKey()};
    // Compared as sets because it does not matter which of the two equal tags gets which earlier
    // view.
    EXPECT_EQ((QSet<qint64>{tileImage(after[1]).cacheKey(), tileImage(after[3]).cacheKey()}),
              equalTags);
    // A view that is taken over must still get its new place: the one that had index 3 is now at
    // 0, and its old position would point to the wrong element.
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].index, i);
        EXPECT_EQ(after[i].position, scanner.tiles()[i].position);
    }
}
