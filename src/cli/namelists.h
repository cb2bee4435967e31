// The name lists as quillon-cli reads them: those of the data folder, or,
// in a data folder the editor has not started in yet, the starter lists that
// its first start would copy there.
#pragma once

#include <QString>

class AppNameDatabase;

namespace cli {

// Where the starter lists come from for this data folder.
QString starterFolderOf(const QString &dataFolder);
// write: copy what was taken from the defaults into the data folder (for
// commands that change the lists); read-only commands pass false.
void loadNameLists(AppNameDatabase &names, const QString &dataFolder, bool write);

} // namespace cli
