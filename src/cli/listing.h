// What the folder commands of quillon-cli share: the session a command
// opens its menu in, the folders and tiles it names (by index as ls lists
// them, uid: or name:), and the printed listing of a folder.
#pragma once

#include "base/result.h"
#include "document/tilebuilder.h"
#include "grid/itemselector.h"
#include "persistence/opening.h"
#include "persistence/tempfolders.h"
#include "session/session.h"

#include <QList>
#include <QString>
#include <QVector>

namespace cli {

class CommandLine;

using Steps = QList<itemselect::Selector>;

// The value of a --folder-like option as steps ("2/name:Игры"); refused
// with the option named.
Result<Steps> folderSteps(const QString &option, const QString &text);
// --tile K[,K2,...]; one: only one tile accepted.
Result<Steps> tileSelectors(const QString &text, bool one);

// The tiles as ls prints them: tab-separated rows, or a JSON array.
void printTiles(const QVector<TileView> &tiles, bool json);

// A session set up for one command: the settings and name lists of the
// data folder (--data, else QUILLON_DATA_DIR, else the default one) and the
// temporary folder a zip's DTD files are extracted into. Every command that
// reads or changes a menu opens it through this.
class CommandSession
{
public:
    // writeNames: copy the starter name lists into the data folder (for
    // commands that change the lists); read-only commands pass false.
    explicit CommandSession(const QString &dataDir, bool writeNames = false);
    Session &session() { return m_session; }
    const QString &dataFolder() const { return m_dataFolder; }
    // --show-hidden and --show-system of line: what tile indexes count.
    void setFilters(const CommandLine &line);
    // Opens target as the editor does (document, hidden-UID companion, DTD
    // languages, root shown unless view says otherwise). A zip gets its
    // temporary folder first.
    [[nodiscard]] OpenReport open(const opening::OpenTarget &target,
                                  Session::View view = Session::View::Root);
    // Shows the folder steps lead to from the root. A step by name or UID
    // finds hidden folders too.
    [[nodiscard]] Status enter(const Steps &steps);
    // The indexes in the shown folder of the tiles selectors name; hidden
    // tiles found by name or UID make the shown folder list every tile.
    [[nodiscard]] Result<QList<int>> tiles(const Steps &selectors);
    // The tile indexes from the root of the folder steps lead to, as the
    // shown folder's filters count them (for a move's target).
    [[nodiscard]] Result<QList<int>> indexPath(const Steps &steps);
    // The folder at steps read back from the menu file as written (the
    // modified-by comment moves every position), so that the listing is
    // what ls prints afterwards.
    [[nodiscard]] Status reopenAt(const Steps &steps);

private:
    QString m_dataFolder;
    InstanceTempFolder m_temp;
    Session m_session;
    ScanOptions m_filters;
};

// The shown folder of the session as ls prints it.
void printFolder(const Session &session, bool json);

} // namespace cli
