// What one tile of a folder shows: its raw label and icon key read from the
// start tag, the caption resolved through the name lists, the picture and
// whether it is greyed. The grid window draws what this returns.
#pragma once

#include "document/iconarchive.h"
#include "document/scanner.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class AppNameDatabase;
class QImage;
struct TileView;

// Looks localisation entities ("&qtn_...;") up in the DTD languages.
class EntityResolver
{
public:
    virtual ~EntityResolver() = default;
    virtual std::optional<QString> resolveEntity(const QString &label) const = 0;
};

// Phone: the icon the element names in a MIF of the opened firmware.
enum class TilePicture { Archive, FolderImg, AppImg, UrlIco, JmidletImg, Phone };
QString pictureName(TilePicture picture); // "archive", "folderimg", ..., "phone"

// The phone's own icon an element names: the MIF (a phone path such as
// z:\resource\apps\matrixmenudata.mif, or a bare file name) and the icon
// and mask ids in it.
struct PhoneIconRef
{
    QString iconFile;
    int iconId = -1;
    int maskId = -1; // -1: none named
    bool valid() const { return !iconFile.isEmpty() && iconId >= 0; }
    bool operator==(const PhoneIconRef &) const = default;
};
// icon_file, icon_id and mask_id of a start tag; invalid when the file or
// the icon id is missing or the id is no number.
PhoneIconRef phoneIconRefOf(QStringView startTag);
// Every phone icon the start tags of a menu text name, each once, in text
// order: what a document will draw.
QList<PhoneIconRef> phoneIconRefsIn(const QString &menuText);

// A tile's picture, decoded once and shared by the copies of the tile.
using TileImage = std::shared_ptr<const QImage>;

// Decodes and greys tile pictures. The core describes tiles without QtGui:
// the editor passes the decoder of quillon_pictures (tilePictures() in
// document/tilepictures.h); without one, tiles carry no image and an archive
// entry counts as a picture when its header is one (looksLikePicture).
class TilePictureSource
{
public:
    virtual ~TilePictureSource() = default;
    // Sets the tile's image from the entry; false when it does not decode.
    virtual bool setArchivePicture(TileView &tile, const IconArchive::Entry &entry) const = 0;
    // Sets the tile's image to its built-in picture, plain or grey.
    virtual void setBuiltInPicture(TileView &tile, bool grey) const = 0;
    // Greys the tile's archive picture (or phone icon).
    virtual void greyArchivePicture(TileView &tile) const = 0;
    // Sets the tile's image to the phone icon its element names; false when
    // there is none to show (yet): the tile then takes its picture as
    // without phone icons.
    virtual bool setPhonePicture(TileView &) const { return false; }
};

// A PNG signature with a header of non-zero size, or a JPEG start marker.
bool looksLikePicture(const IconArchive::Entry &entry);

struct TileMarks
{
    bool memoryCard = false; // mmc_id / mmcid present
    bool javaLabel = false;  // set when the name is the Java guess
};

// The key the folder lists are searched for: an entity label without
// "&amp;", its name-kind suffixes (_title, _grid, _short, _long, _list) and ";".
QString folderKeyOfLabel(const QString &label);

// The program's general name resolver.
class NameResolver
{
public:
    NameResolver(const AppNameDatabase &names, MenuDialect dialect,
                 const EntityResolver *entities = nullptr)
        : m_names(names)
        , m_dialect(dialect)
        , m_entities(entities)
    {
    }
    // The caption a name label shows (uidsearch).
    QString resolveCaption(const QString &label, TileMarks *marks = nullptr) const;

private:
    const AppNameDatabase &m_names;
    MenuDialect m_dialect;
    const EntityResolver *m_entities;
};

struct TileView
{
    int index = 0;
    int position = 0;
    ElementKind kind = ElementKind::Item;
    QString startTag; // what the tile was built from
    QString rawLabel;
    QString iconKey;
    bool hiddenMark = false;
    bool greyed = false;
    TileMarks marks;
    QString caption;
    QString hint;
    // The caption holds a name from a DTD file ("<dtd>"): the window adds
    // the line that explains the mark (ScanDtdHint) to the hint.
    bool dtdMark = false;
    TilePicture picture = TilePicture::AppImg;
    PhoneIconRef phoneIcon; // what the element names; shown when picture is Phone
    TileImage image; // what the tile shows (greyed when greyed); null without a picture source
};

inline const QString kUntitledFolder = QStringLiteral("<untitled folder>");

class TileBuilder
{
public:
    // archive may be null or closed: every tile then shows a built-in picture.
    // pictures may be null: the tiles then carry no image (a listing).
    TileBuilder(const MenuDocument &doc, const AppNameDatabase &names, const MenuScanner &scanner,
                IconArchive *archive = nullptr, const EntityResolver *entities = nullptr,
                const TilePictureSource *pictures = nullptr)
        : m_doc(doc)
        , m_names(names)
        , m_scanner(scanner)
        , m_archive(archive)
        , m_entities(entities)
        , m_pictures(pictures)
    {
    }

    TileView buildTile(int index, const TileRecord &record) const;
    // Every tile of the scanner's last scan. A tile whose start tag and kind
    // are those of a tile of previous takes that tile's view (the caller
    // passes previous only while names, languages and hidden lists stand).
    QVector<TileView> buildAll(const QVector<TileView> &previous = {}) const;

    // Greys a tile's picture; a PNG archive picture cannot be greyed and is
    // replaced by the built-in application picture. (BlackWhite)
    static void greyTile(TileView &tile, bool pngPicture, const TilePictureSource *pictures);

private:
    const MenuDocument &m_doc;
    const AppNameDatabase &m_names;
    const MenuScanner &m_scanner;
    IconArchive *m_archive;
    const EntityResolver *m_entities;
    const TilePictureSource *m_pictures;
};

// The start tag at an element position (through the first ">").
QString startTagAt(const MenuDocument &doc, int position);

// Caption font size for tile size S: 6 up to 50, 7 up to 60, else configured.
int captionFontSize(int tileSize, int configuredSize);
