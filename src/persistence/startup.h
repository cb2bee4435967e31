// The file work of the editor's start, before any window shows: the data
// folder, the temporary folders and the name lists. A data folder that
// cannot be written still gives a working start, with the lists from their
// defaults, and a list of what could not be written.
#pragma once

#include <QString>
#include <QStringList>

class AppNameDatabase;
class InstanceTempFolder;

struct StartupReport
{
    // One line per file or folder that could not be written, for the user.
    QStringList writeProblems;
    // Leftover temporary folders that could not be removed (not shown).
    QStringList cleanupFailures;
};

StartupReport prepareDataFolder(const QString &dataFolder, InstanceTempFolder &temp,
                                AppNameDatabase &names);
