// Where the program keeps its own files (name lists, settings, icon archive,
// language packs, temporary folders).
#pragma once

#include <QString>

namespace platform {

// Chooses the data folder: an explicit override (command line), else
// QUILLON_DATA_DIR, else `data/` beside the executable when it already
// exists (a portable copy), else the XDG data location (~/.local/share/Quillon).
// The chosen folder is created when missing.
QString resolveDataFolder(const QString &override = {});

// The installed defaults a new data folder starts from
// (`share/quillon/defaults` beside the program's `bin` folder, as installed
// and as the build lays it out); empty when there is none.
QString defaultsFolder();

// The data folder's file called name: its spelling on disk in any letter
// case (a folder copied from Windows), else name as given.
QString dataFile(const QString &dataFolder, const QString &name);

// The data folder's own temporary folder ("temp").
QString tempFolder(const QString &dataFolder);

// Removes a folder tree; false when something could not be removed.
bool removeTree(const QString &path);

} // namespace platform
