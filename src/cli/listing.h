// What the folder commands of quillon-cli share: the --folder path of tile
// indexes, one-line messages and the printed listing of a folder.
#pragma once

#include "base/result.h"
#include "document/tilebuilder.h"
#include "persistence/opening.h"
#include "persistence/settingsfile.h"

#include <QList>
#include <QString>
#include <QVector>

class AppNameDatabase;
class DtdCatalog;
class FolderNavigation;
class MenuScanner;
struct ScanOutcome;

namespace cli {

// "2/0/5": tile indexes from the root; empty for the root itself.
Result<QList<int>> parseIndexPath(const QString &path);
// Messages of the core are written for message boxes; a terminal gets them
// on one line.
QString oneLine(QString text);
// The tiles as ls prints them: tab-separated rows, or a JSON array.
void printTiles(const QVector<TileView> &tiles, bool json);
// Builds the tiles of the scanner's last scan (pictures from the data
// folder's icon archive) and prints them as ls does.
void printFolder(const MenuDocument &doc, const AppNameDatabase &names, const MenuScanner &scanner,
                 const DtdCatalog *dtd, bool json);
// A menu file opened for a command that edits it in place: the settings of
// the data folder and the document with its hidden-UID companion.
struct OpenedMenuFile
{
    QString dataFolder;
    Settings settings;
    opening::OpenResult opened;
};
// Fails with one message when file is no menu file or cannot be read.
Result<OpenedMenuFile> openMenuFile(const QString &file, const QString &dataDir);
// Loads the languages that belong to the menu file, with the settings'
// lookup options, and makes the default language current.
Status loadLanguages(DtdCatalog &dtd, const MenuDocument &doc, const Settings &settings);
// Shows the root and enters the folders of path in turn; fails when the
// menu has no root (file names it in the message) or an index is no folder.
Result<ScanOutcome> enterFolder(FolderNavigation &nav, const MenuDocument &doc,
                                const QList<int> &path, const QString &file);
// Writes every DTD language that an edit changed.
Status saveChangedLanguages(DtdCatalog &dtd);
// Writes the menu back to its file in place (UTF-8, CR LF, the modified-by
// comment rule), atomically.
Status writeMenu(const MenuDocument &doc);

} // namespace cli
