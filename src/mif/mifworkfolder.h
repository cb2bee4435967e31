// The MIF manager's work on a folder of single icon files: naming and making
// the work folder, listing its icons in the order that gives their ids,
// converting SVGB to SVG, adding, replacing and deleting icons, packing the
// folder into a MIF (optionally compressing SVG to SVGB), and handing a
// chosen icon to a menu item.
#pragma once

#include "base/result.h"

#include <QString>
#include <QStringList>
#include <functional>

class MifWriter;

namespace mifwork {

// File extensions (lower case, with the dot) the manager treats as icons.
const QStringList &iconExtensions();
bool isIconFile(const QString &fileName);

// Cyrillic letters become Latin letters, blanks "_", every other character
// outside ASCII "_" as well: the name becomes a folder name anywhere.
QString transliterate(const QString &name);
// The base of a work name: a MIF's file name cut before its first dot, or a
// loaded folder's own name.
QString baseNameOfMif(const QString &mifPath);
// The per-user folder under which work folders are made.
QString defaultWorkRoot();
// root/name, or root/name2, name3 ... when taken; the folder is created.
Result<QString> createUniqueWorkFolder(const QString &root, const QString &baseName);

// The icon files of a folder (names only), sorted by name with letter case
// ignored: the order in which a folder's icons are packed.
QStringList listIcons(const QString &folder);

// Turns every ".svgb" of names (file names in folder) into ".svg" with the
// native decoder. The SVGB file is removed only once its SVG is written; a
// file that does not decode stays as it is and is named in the result.
struct Conversion
{
    QStringList converted; // the ".svg" names written
    QList<Message> failed; // ".svgb" names left unconverted, with the reason
};
Conversion convertSvgbToSvg(const QString &folder, const QStringList &names);

// Copies source into folder as the next "EntryNNNN" + its extension (a free
// number is taken when a deletion left the count on a used one); an SVGB
// source is converted to SVG when convertSvgb is true and it decodes.
// Returns the new file's name.
Result<QString> addIcon(const QString &folder, const QString &source, bool convertSvgb);

// Puts source in place of the icon file tilePath: same name, the source's
// extension; an SVGB source is converted to SVG when it decodes. Returns the
// path of the file now on disk. The old file is kept when the copy fails.
Result<QString> replaceIcon(const QString &tilePath, const QString &source);

// A target without the ".mif" extension (any letter case) gets it.
QString withMifExtension(const QString &target);

// Replaces every SVG text source of the writer by its SVGB written into
// folder, in the writer's order; an SVG the encoder refuses stays as text and
// is named in uncompressed; what an encoded SVG lost is in losses, each line
// led by the file's name. stopRequested is asked after each SVG: true ends
// the run as a failure with stopped set.
struct Compression
{
    Status status;
    bool stopped = false;
    QStringList uncompressed;
    QList<Message> losses;
};
Compression compressSources(MifWriter &writer, const QString &folder,
                            const std::function<bool()> &stopRequested = {},
                            const std::function<void(int done, int total)> &progress = {});

struct PackRequest
{
    QString folder;
    QString target;
    QString depth = QStringLiteral("c32"); // "0", "1" ... "c32"
    bool compressSvg = false;
    // Asked after each compressed file: true stops the save.
    std::function<bool()> stopRequested;
    std::function<void(int done, int total)> progress;
};

struct PackReport
{
    Status status;
    bool stopped = false;
    int icons = 0;
    QStringList uncompressed; // SVG files the encoder refused, packed as text
    QList<Message> losses;    // what compressed icons lost: file, element, what
};

// Packs the icons of the folder in listing order into the target through a
// temporary file: a failure or a stop leaves an existing target untouched.
PackReport packFolder(const PackRequest &request);

// What choosing an icon for a menu item gives back.
struct ChooseRequest
{
    QString mifPath;        // the saved MIF on the host
    int iconId = 0;         // the chosen tile's id
    QString iconTargetPath; // the item's icon-file field as typed
    bool appshellDialect = false;
    QString stagingFolder; // where MIF packs wait for the menu's save
};

struct ChosenIcon
{
    int iconId = 0;
    int maskId = 0;
    QString iconFile;     // the text for the item's icon-file field
    QString mifListEntry; // the phone path the menu's save writes the pack to
    QString stagedPath;   // the host copy under the staging folder
};

Result<ChosenIcon> chooseIcon(const ChooseRequest &request);

} // namespace mifwork
