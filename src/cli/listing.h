// What the folder commands of quillon-cli share: the session a command
// opens its menu in, the --folder path of tile indexes, one-line messages
// and the printed listing of a folder.
#pragma once

#include "base/result.h"
#include "document/tilebuilder.h"
#include "persistence/opening.h"
#include "persistence/tempfolders.h"
#include "session/session.h"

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
    // Opens target as the editor does (document, hidden-UID companion, DTD
    // languages, root shown unless view says otherwise). A zip gets its
    // temporary folder first.
    [[nodiscard]] OpenReport open(const opening::OpenTarget &target,
                                  Session::View view = Session::View::Root);
    // The folder at path read back from the menu file as written (the
    // modified-by comment moves every position), so that the listing is
    // what ls prints afterwards.
    [[nodiscard]] Status reopenAt(const QList<int> &path);

private:
    QString m_dataFolder;
    InstanceTempFolder m_temp;
    Session m_session;
};

// "FILE не файл меню": what a command that edits a menu in place says of
// anything else.
QString notAMenuFile(const QString &file);
// What a command that reads a menu file, folder or zip says when it found none.
QString holdsNoMenu(const QString &file);
// The shown folder of the session as ls prints it.
void printFolder(const Session &session, bool json);

} // namespace cli
