// The phone's own icons of a document: MIFs found in firmware folders, zips
// and staged packs, icon ids read through the offset table, masks applied,
// and tiles that show them (or their usual picture when none is found).
#include "document/pictures/tilepictures.h"
#include "mif/mifbytes.h"
#include "mif/phoneicons.h"
#include "mif/pictures/phoneiconpictures.h"
#include "persistence/tempfolders.h"
#include "phonetree.h"
#include "session/session.h"
#include "testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using mifbytes::word;

// The text goes into the SVG unescaped, so rect must be ready-made attributes. The default covers
// the whole 10 x 10 view box, which lets a test read the colour at whatever pixel it likes, while
// a narrower rectangle leaves the rest transparent.
QByteArray squareSvg(const char *colour,
                     const char *rect = "x=\"0\" y=\"0\" width=\"10\" height=\"10\"")
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                      "<rect ") +
           rect + " fill=\"" + colour + "\"/></svg>";
}

// A MIF whose table holds an icon and a mask entry per icon: entry 2k names
// payload k, entry 2k + 1 payload maskOf[k] (the icon's own when maskOf is
// shorter). Written from the format facts, not by the code under test.
QByteArray mifOf(const QList<QByteArray> &payloads, const QList<int> &maskOf = {})
{
    const qsizetype count = 2 * payloads.size();
    // Four words form the 16-byte header: the signature, version 2, the table's offset and the
    // number of entries, which is twice the number of payloads.
    QByteArray head = word(0x34232342) + word(2) + word(16) + word(quint32(count));
    QList<qint64> offsets;
    // Records start right behind the table of 8-byte entries. Three payloads give six entries, so
    // the first record lies at 16 + 48 = 64.
    qint64 at = 16 + 8 * count;
    QByteArray records;
    for (const QByteArray &p : payloads) {
        offsets << at;
        const QByteArray r = mifbytes::record(p);
        records += r;
        at += r.size();
    }
    // The table is written in a second pass because a mask may name a payload that comes later,
    // whose offset is known only once all records are laid out. An entry is an offset and a
    // length, and the length counts the record's 32 header bytes as well as the payload.
    for (qsizetype k = 0; k < payloads.size(); ++k) {
        // A number in maskOf must be a valid payload index. Where the list has run out, the mask
        // entry repeats the icon's offset and length, so both ids lead to one record.
        const qsizetype mask = k < maskOf.size() ? maskOf[k] : k;
        head += word(quint32(offsets[k])) + word(quint32(32 + payloads[k].size()));
        head += word(quint32(offsets[mask])) + word(quint32(32 + payloads[mask].size()));
    }
    return head + records;
}

// An empty image reads as 0 and is not dereferenced, so a missing picture shows up as a wrong
// colour in the expectation instead of ending the test run.
QRgb pixelOf(const TileImage &image, int x, int y)
{
    return image ? image->pixel(x, y) : 0;
}

// The payload of an id in MIF bytes, through the MIF model.
Result<QByteArray> payloadOf(const QByteArray &bytes, int id)
{
    // Bytes that make no model and an id that names no payload both come back as a failed Result,
    // so a test can list the two kinds of bad input side by side.
    const Result<mif::MifModel> model = mif::MifModel::fromBytes(bytes);
    if (!model)
        return Result<QByteArray>::failure(model.status());
    return mifPayloadOfId(model.value(), id);
}

// A mask of -1 stands for a reference that names no mask, the same value the tag parser is
// expected to give when mask_id is absent.
PhoneIconRef refOf(const char *file, int icon, int mask = -1)
{
    return {QString::fromLatin1(file), icon, mask};
}

} // namespace

// Ids count from 16384, and the distance from there picks the table entry: even distances are
// icons, odd ones their masks. In a version 2 table 16388 is entry 4, the icon of the third
// payload.
TEST(PhoneIcons, IconIdsNameOffsetTableEntries)
{
    const QByteArray real = testsupport::readAll(
        testsupport::phonePath(QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif")));
    const Result<QByteArray> icon = payloadOf(real, 16384);
    ASSERT_TRUE(icon.ok()) << icon.error().toStdString();
    EXPECT_EQ(icon.value().size(), 1008);
    EXPECT_TRUE(icon.value().startsWith("\xCE\x56\xFA\x03"));
    EXPECT_EQ(payloadOf(real, 16385).value(), icon.value()) << "the mask entry shares it";

    const QByteArray three = mifOf({"first", "second", "third"});
    EXPECT_EQ(payloadOf(three, 16384).value(), "first");
    EXPECT_EQ(payloadOf(three, 16388).value(), "third");
    // Version 1 tables hold one entry per icon: ids 16386 and 16387 are entry 1.
    QByteArray v1 = word(0x34232342) + word(1) + word(16) + word(3);
    const QByteArray records[] = {mifbytes::record("first"), mifbytes::record("second"),
                                  mifbytes::record("third")};
    // Three entries and no mask entries put the first record at 16 + 24 = 40. The lookup must
    // halve the distance here: 16386 and 16387 are 2 and 3 above the base, and both halve to 1.
    qint64 at = 16 + 8 * 3;
    for (const QByteArray &r : records) {
        v1 += word(quint32(at)) + word(quint32(r.size()));
        at += r.size();
    }
    for (const QByteArray &r : records)
        v1 += r;
    EXPECT_EQ(payloadOf(v1, 16386).value(), "second");
    EXPECT_EQ(payloadOf(v1, 16387).value(), "second");

    // Entry 2 is the icon entry of "second". With offset and length both zero, id 16386 is still
    // inside the table but has no record in the MIF.
    QByteArray mbm = three;
    mbm.replace(16 + 8 * 2, 8, word(0) + word(0)); // entry 2: a bitmap of the .mbm
    // Six entries end at id 16389, so 16390 is one past the table and 16383 one before it. The cut
    // at 40 bytes leaves three of the six entries. The cut at 70 keeps the whole 64-byte table,
    // but the third record lies beyond the end.
    for (const auto &[bytes, id] : {std::pair{three, 16390},
                                    {three, 16383},
                                    {three, -1},
                                    {mbm, 16386},
                                    {QByteArray("B##4"), 16384},
                                    {three.left(40), 16384},
                                    {three.left(70), 16388}}) {
        const Result<QByteArray> r = payloadOf(bytes, id);
        EXPECT_FALSE(r.ok()) << id;
        EXPECT_FALSE(r.error().isEmpty());
    }
}

// Phone paths are found without regard to case in a firmware tree, in the
// ROFS partitions beside the menu's and in the entries of a zip.
TEST(PhoneIcons, MifsAreFoundWherePhonesKeepThem)
{
    QTemporaryDir dir;
    const QString fw = dir.filePath(QStringLiteral("fw"));
    // The menu sits in ROFS2 while its MIF is put in ROFS, so a search that starts from the menu
    // file must look into the neighbouring partition too.
    const QString menu = phonetree::put(
        fw, QStringLiteral("ROFS2/private/200113dd/content/matrixmenudata.xml"), "<menu/>");
    phonetree::put(fw, QStringLiteral("ROFS/Resource/Apps/MatrixMenuData.MIF"), mifOf({"rofs"}));
    phonetree::put(fw, QStringLiteral("ROFS2/resource/apps/aimcsplugin.mif"), mifOf({"bare"}));
    phonetree::put(fw, QStringLiteral("Z/resource/apps/drive.mif"), mifOf({"drive"}));

    // One entry name uses backslashes and the other slashes, and their case differs from the paths
    // asked for, so a plain comparison of names would miss them.
    const QString zip = dir.filePath(QStringLiteral("phone.zip"));
    ASSERT_TRUE(phonetree::writeZip(
        zip, {{QStringLiteral("ROFS\\Private\\200113dd\\content\\matrixmenudata.xml"), "<menu/>"},
              {QStringLiteral("rofs/RESOURCE/apps/MatrixMenuData.mif"), mifOf({"zipped"})}}));

    // The staged file lies outside the firmware tree. It can be reached only through the pair of
    // phone path and local file given to withStaged.
    const QString staged =
        phonetree::put(dir.filePath(QStringLiteral("temp")),
                       QStringLiteral("Resource/apps/matrixmenudata.mif"), mifOf({"staged"}));

    // The three sources are the opened menu files or folders, a zip, and the staged packs. Each
    // object fills only what its cases need, so a hit shows which source gave it.
    const PhoneIconFiles byMenu({{menu}, {}, {}});
    const PhoneIconFiles byFolder({{fw}, {}, {}});
    const PhoneIconFiles inZip({{}, zip, {}});
    const PhoneIconFiles withStaged(
        {{fw}, {}, {{QStringLiteral("Resource\\apps\\matrixmenudata.mif"), staged}}});
    // Each payload names its origin, so finding the wrong file fails as clearly as finding none.
    // Among the misses, the path with ".." must not reach aimcsplugin.mif although that file
    // exists, and id 16386 is entry 2 of a MIF with two entries. The last two cases show a staged
    // pack winning for its own path while other names still come from the firmware.
    const struct
    {
        const PhoneIconFiles &files;
        PhoneIconRef ref;
        QByteArray payload; // empty: not found
    } cases[] = {
        {byMenu, refOf("z:\\resource\\apps\\matrixmenudata.mif", 16384), "rofs"},
        {byMenu, refOf("\\Resource\\Apps\\matrixmenudata.mif", 16384), "rofs"},
        {byMenu, refOf("aimcsplugin.mif", 16384), "bare"},
        {byFolder, refOf("Z:\\RESOURCE\\APPS\\MATRIXMENUDATA.MIF", 16385), "rofs"},
        {byFolder, refOf("z:\\resource\\apps\\drive.mif", 16384), "drive"},
        {byFolder, refOf("z:\\resource\\apps\\missing.mif", 16384), {}},
        {byFolder, refOf("z:\\..\\..\\resource\\apps\\aimcsplugin.mif", 16384), {}},
        {byFolder, refOf("z:\\resource\\apps\\matrixmenudata.mif", 16386), {}},
        {inZip, refOf("z:\\resource\\apps\\matrixmenudata.mif", 16384), "zipped"},
        {inZip, refOf("z:\\resource\\apps\\aimcsplugin.mif", 16384), {}},
        {withStaged, refOf("z:\\resource\\apps\\matrixmenudata.mif", 16384), "staged"},
        {withStaged, refOf("aimcsplugin.mif", 16384), "bare"},
    };
    for (const auto &c : cases) {
        const Result<PhoneIconPayloads> p = c.files.payloads(c.ref);
        // A miss has to bring a message as well as a failed status.
        if (c.payload.isEmpty()) {
            EXPECT_FALSE(p.ok()) << c.ref.iconFile.toStdString() << " " << c.ref.iconId;
            EXPECT_FALSE(p.error().isEmpty());
        } else {
            ASSERT_TRUE(p.ok()) << c.ref.iconFile.toStdString() << ": " << p.error().toStdString();
            EXPECT_EQ(p.value().icon, c.payload) << c.ref.iconFile.toStdString();
        }
    }
}

// A mask payload of its own cuts the icon; a mask entry that names the
// icon's own record leaves it whole.
TEST(PhoneIcons, MaskIsApplied)
{
    QTemporaryDir dir;
    // The list {1} gives the first icon the second payload as its mask, a white rectangle over the
    // left half. The other icons keep their own record as mask. Ids run in steps of two, so the
    // PNG is 16388 and the last red square 16390.
    const QByteArray mif = mifOf({squareSvg("#ff0000"),
                                  squareSvg("#ffffff", "x=\"0\" y=\"0\" width=\"5\" height=\"10\""),
                                  mifbytes::png(), squareSvg("#ff0000")},
                                 {1});
    phonetree::put(dir.path(), QStringLiteral("resource/apps/m.mif"), mif);
    const PhoneIconFiles files({{dir.path()}, {}, {}});

    const Result<PhoneIconPayloads> masked = files.payloads(refOf("m.mif", 16384, 16385));
    ASSERT_TRUE(masked.ok()) << masked.error().toStdString();
    EXPECT_FALSE(masked.value().mask.isEmpty());
    // At 20 pixels a view box unit is two pixels wide, so the mask's 5 units cover columns 0 to 9.
    // Column 2 lies inside it and column 17 outside.
    const QImage image = drawPhoneIcon(masked.value(), 20);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(2, 10)), QColor(Qt::red)) << "inside the mask";
    EXPECT_EQ(qAlpha(image.pixel(17, 10)), 0) << "outside the mask";

    // The packer's own layout: the mask entry points at the icon's record.
    const Result<PhoneIconPayloads> own = files.payloads(refOf("m.mif", 16390, 16391));
    ASSERT_TRUE(own.ok());
    EXPECT_TRUE(own.value().mask.isEmpty());
    // Column 17 is the one the mask cut away above, so red here shows that nothing was cut.
    const QImage whole = drawPhoneIcon(own.value(), 20);
    EXPECT_EQ(QColor(whole.pixel(17, 10)), QColor(Qt::red));
    // No mask named: the icon alone.
    EXPECT_TRUE(files.payloads(refOf("m.mif", 16384)).value().mask.isEmpty());
    // A payload that draws nothing gives no picture.
    EXPECT_TRUE(drawPhoneIcon(files.payloads(refOf("m.mif", 16388)).value(), 20).isNull());
}

// Tiles over a firmware folder opened in the session: the element's icon
// once drawn, the usual picture before and when nothing is found; the
// session forgets the files when the document closes.
TEST(PhoneIcons, TilesShowThePhonesIcons)
{
    QTemporaryDir dir;
    const QString fw = dir.filePath(QStringLiteral("fw"));
    // Four items under the root give four tiles: A is plain, B is the same icon on a hidden item,
    // C names a MIF that does not exist, and D names no icon.
    phonetree::put(
        fw, QStringLiteral("Private/200113dd/Content/matrixmenudata.xml"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<menu:data>\r\n"
        "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
        "<menu:folder short_name=\"A\" icon_file=\"z:\\resource\\apps\\matrixmenudata.mif\" "
        "icon_id=\"16384\" mask_id=\"16385\"/>\r\n"
        "<menu:folder short_name=\"B\" flags=\"hidden\" "
        "icon_file=\"z:\\resource\\apps\\matrixmenudata.mif\" "
        "icon_id=\"16384\" mask_id=\"16385\"/>\r\n"
        "<menu:folder short_name=\"C\" icon_file=\"z:\\resource\\apps\\gone.mif\" "
        "icon_id=\"16384\"/>\r\n"
        "<menu:folder short_name=\"D\"/>\r\n"
        "</menu:folder>\r\n</menu:data>\r\n");
    phonetree::put(fw, QStringLiteral("resource/apps/matrixmenudata.mif"),
                   mifOf({squareSvg("#00ff00")}));

    // Declared before the session, which keeps a pointer to it, so it is destroyed after the
    // session.
    InstanceTempFolder temp;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(temp.create(dir.filePath(QStringLiteral("data"))).ok());
    Session session;
    session.setTempFolder(&temp);
    const OpenReport opened = session.open(fw);
    ASSERT_TRUE(opened.status.ok()) << opened.status.error().toStdString();
    ASSERT_EQ(session.scanner().tiles().size(), 4);

    PhoneIconPictures pictures;
    pictures.setFiles(session.phoneIcons());
    // The size belongs to the request: the later calls to find and takeArrivedPhoneIcons pass the
    // same 24 to get the pictures this source asked for.
    const PhoneIconTileSource source(tilePictures(), pictures, 24);
    // Captures by reference, so each call builds the tiles from the session and pictures as they
    // are at that moment.
    const auto build = [&] {
        return TileBuilder(session.document(), session.names(), session.scanner(), nullptr, nullptr,
                           &source)
            .buildAll();
    };
    // The order matters: building the tiles asks for their icons, and drawQueuedNow then draws
    // what was asked for. Until that is done the tiles must fall back to the folder picture.
    QVector<TileView> tiles = build();
    EXPECT_EQ(tiles[0].picture, TilePicture::FolderImg) << "not drawn yet: the usual picture";
    pictures.drawQueuedNow();
    // The returned numbers are the tiles whose picture changed. C's icon was tried and failed and
    // D has none, so neither is listed.
    EXPECT_EQ(takeArrivedPhoneIcons(tiles, pictures, 24, tilePictures()), QList<int>({0, 1}));

    tiles = build();
    EXPECT_EQ(tiles[0].picture, TilePicture::Phone);
    EXPECT_EQ(QColor(pixelOf(tiles[0].image, 12, 12)), QColor(Qt::green));
    EXPECT_EQ(tiles[1].picture, TilePicture::Phone);
    EXPECT_TRUE(tiles[1].greyed);
    // The icon is pure green, with red 0 and green 255, so equal channels can come only from the
    // greying.
    const QColor grey(pixelOf(tiles[1].image, 12, 12));
    EXPECT_EQ(grey.red(), grey.green()) << "a hidden item's icon is greyed";
    EXPECT_EQ(tiles[2].picture, TilePicture::FolderImg) << "no such MIF: the built-in picture";
    EXPECT_EQ(tiles[3].picture, TilePicture::FolderImg);
    EXPECT_FALSE(tiles[3].phoneIcon.valid());
    // A null picture alone does not tell a failed icon from one not yet drawn. The flag does, and
    // it must be set for C after the one attempt.
    bool known = false;
    pictures.find(tiles[2].phoneIcon, 24, &known);
    EXPECT_TRUE(known) << "a failed icon is not drawn again for every scan";

    // A pack staged for the next save stands above the firmware's, and the
    // session reads it afresh once it is staged.
    phonetree::put(temp.path(), QStringLiteral("Resource/apps/matrixmenudata.mif"),
                   mifOf({squareSvg("#0000ff")}));
    // Holding the old pointer keeps that object alive, so the new one cannot get the same address
    // and the comparison below is reliable.
    const std::shared_ptr<const PhoneIconFiles> firmware = session.phoneIcons();
    session.addMifListEntry(QStringLiteral("Resource\\apps\\matrixmenudata.mif"),
                            QStringLiteral("matrixmenudata.mif"));
    EXPECT_NE(session.phoneIcons(), firmware);
    // The tile's reference is unchanged and still names the path on z:, where the firmware has the
    // green icon. Blue therefore proves that the staged copy was chosen.
    const Result<PhoneIconPayloads> staged = session.phoneIcons()->payloads(tiles[0].phoneIcon);
    ASSERT_TRUE(staged.ok()) << staged.error().toStdString();
    EXPECT_EQ(QColor(drawPhoneIcon(staged.value(), 8).pixel(4, 4)), QColor(Qt::blue));

    // Each document its own files: a closed one finds nothing.
    const std::shared_ptr<const PhoneIconFiles> before = session.phoneIcons();
    ASSERT_TRUE(session.close().ok());
    EXPECT_NE(session.phoneIcons(), before);
    EXPECT_FALSE(session.phoneIcons()->payloads(tiles[2].phoneIcon).ok());
    // With the staged copy deleted, the firmware folder still holds a matching MIF on disk. The
    // lookup must fail all the same, because the closed session no longer searches that folder.
    QDir(temp.path()).removeRecursively();
    EXPECT_FALSE(session.phoneIcons()->payloads(tiles[0].phoneIcon).ok());
    // Tile 0 was drawn earlier at this size. Handing over the new files must drop that picture
    // too, or the next document could show an icon of the last one.
    pictures.setFiles(session.phoneIcons());
    EXPECT_FALSE(pictures.find(tiles[0].phoneIcon, 24));
}

// A zip opened in the session: its MIF entries hold the icons.
TEST(PhoneIcons, ZipEntriesHoldTheIcons)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("menu.zip"));
    ASSERT_TRUE(phonetree::writeZip(
        zip, {{QStringLiteral("private/200113dd/content/matrixmenudata.xml"),
               "<menu:data>\r\n<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
               "<menu:folder short_name=\"A\" icon_file=\"\\Resource\\Apps\\x.mif\" "
               "icon_id=\"16384\"/>\r\n"
               "</menu:folder>\r\n</menu:data>\r\n"},
              {QStringLiteral("resource/apps/X.mif"), mifOf({squareSvg("#0000ff")})}}));
    InstanceTempFolder temp;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(temp.create(dir.filePath(QStringLiteral("data"))).ok());
    Session session;
    session.setTempFolder(&temp);
    ASSERT_TRUE(session.open(zip).status.ok());
    // The reference is read from a start tag, as in a menu, so parsing and lookup are tested
    // together. The path has no drive letter, and its case and separators differ from the zip's
    // entry name.
    const Result<PhoneIconPayloads> p = session.phoneIcons()->payloads(
        phoneIconRefOf(u"<menu:folder icon_file=\"\\Resource\\Apps\\x.mif\" icon_id=\"16384\"/>"));
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    const QImage image = drawPhoneIcon(p.value(), 16);
    EXPECT_EQ(QColor(image.pixel(8, 8)), QColor(Qt::blue));
}

// A reference needs both a file name and a numeric icon id to be valid, and the mask is optional.
// Blanks around a number are accepted, so " 16386 " reads as 16386.
TEST(PhoneIcons, StartTagsNameTheirIcons)
{
    EXPECT_EQ(
        phoneIconRefOf(u"<menu:folder icon_file=\"a.mif\" icon_id=\" 16386 \" mask_id=\"16387\">"),
        refOf("a.mif", 16386, 16387));
    EXPECT_EQ(phoneIconRefOf(u"<menu:folder icon_file=\"a.mif\" icon_id=\"16386\">"),
              refOf("a.mif", 16386));
    EXPECT_FALSE(phoneIconRefOf(u"<menu:folder icon_id=\"16386\">").valid());
    EXPECT_FALSE(phoneIconRefOf(u"<menu:folder icon_file=\"a.mif\" icon_id=\"x\">").valid());
    EXPECT_FALSE(phoneIconRefOf(u"<menu:folder icon_file=\"\" icon_id=\"16384\">").valid());
    // The first two elements name the same icon and must give one reference. The last has no
    // icon_id and gives none, so four elements leave two references, in the order of the text.
    const QString text = QStringLiteral(
        "<a icon_file=\"a.mif\" icon_id=\"16384\"/>\r\n<b icon_file=\"a.mif\" icon_id=\"16384\"/>"
        "<c icon_file=\"b.mif\" icon_id=\"16386\" mask_id=\"16387\"/><d icon_file=\"b.mif\"/>");
    EXPECT_EQ(phoneIconRefsIn(text),
              QList<PhoneIconRef>({refOf("a.mif", 16384), refOf("b.mif", 16386, 16387)}));
}

// Most real phone icons are NVG: the theme pack's draw on tiles as well.
TEST(PhoneIcons, RealNvgIconsDraw)
{
    QTemporaryDir dir;
    phonetree::copyInto(
        dir.path(), QStringLiteral("ROFS/resource/apps/themepackage.mif"),
        testsupport::phonePath(QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif")));
    const PhoneIconFiles files({{dir.path()}, {}, {}});
    int drawn = 0;
    // These are icon entries, (id - 16384) / 2 being the icon's number: 0, 1, 11 and 15. Each is
    // asked for with the mask entry that follows it.
    for (int id : {16384, 16386, 16406, 16414}) {
        const Result<PhoneIconPayloads> p = files.payloads(refOf("themepackage.mif", id, id + 1));
        ASSERT_TRUE(p.ok()) << id << ": " << p.error().toStdString();
        // The check on the format comes first, so that the pixels below really test the NVG
        // drawing.
        ASSERT_TRUE(p.value().icon.startsWith("nvg")) << id;
        EXPECT_TRUE(p.value().mask.isEmpty()) << "the mask entry shares the icon's record";
        const QImage image = drawPhoneIcon(p.value(), 32);
        ASSERT_FALSE(image.isNull()) << id;
        // An image can be valid and still blank, so the pixels that are not fully transparent are
        // counted. One is enough for the icon to count as drawn.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) != 0;
        drawn += inked > 0;
    }
    EXPECT_EQ(drawn, 4);
}
