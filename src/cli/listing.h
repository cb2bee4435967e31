// What the folder commands of quillon-cli share: the --folder path of tile
// indexes, one-line messages and the printed listing of a folder.
#pragma once

#include "document/result.h"
#include "document/tilebuilder.h"

#include <QList>
#include <QString>
#include <QVector>

namespace cli {

// "2/0/5": tile indexes from the root; empty for the root itself.
Result<QList<int>> parseIndexPath(const QString &path);
// Messages of the core are written for message boxes; a terminal gets them
// on one line.
QString oneLine(QString text);
// The tiles as ls prints them: tab-separated rows, or a JSON array.
void printTiles(const QVector<TileView> &tiles, bool json);
// Writes the menu back to its file in place (UTF-8, CR LF, the modified-by
// comment rule), atomically.
Status writeMenu(const MenuDocument &doc);

} // namespace cli
