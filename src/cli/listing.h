// What the folder commands of quillon-cli share: the --folder path of tile
// indexes, one-line messages and the printed listing of a folder.
#pragma once

#include "document/result.h"
#include "document/tilebuilder.h"

#include <QList>
#include <QString>
#include <QVector>

class AppNameDatabase;
class DtdCatalog;
class MenuScanner;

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
// Writes every DTD language that an edit changed.
Status saveChangedLanguages(DtdCatalog &dtd);
// Writes the menu back to its file in place (UTF-8, CR LF, the modified-by
// comment rule), atomically.
Status writeMenu(const MenuDocument &doc);

} // namespace cli
