// The file work of the editor's start, before any window shows: the data
// folder, the temporary folders and the name lists. A data folder that
// cannot be written still gives a working start, with the lists from their
// defaults, and a list of what could not be written.
#pragma once

#include "base/message.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class AppNameDatabase;
class InstanceTempFolder;

struct StartupReport
{
    // One message per file or folder that could not be written, for the user.
    QList<Message> writeProblems;
    // Leftover temporary folders that could not be removed (not shown).
    QList<Message> cleanupFailures;
};

// Where a first start takes its files from: the installed defaults (files
// of its top level for every new data folder, and one folder of name lists
// per interface language, "eng" and "rus").
struct StarterDefaults
{
    QString root; // empty: no installed defaults
    QLocale::Language systemLanguage = QLocale::Russian;
};

// The name lists a data folder starts from: on its first start (no set.ini
// yet) the lists of the interface language it starts with; else empty.
QString starterListsFolder(const QString &dataFolder, const StarterDefaults &defaults);

// The first start also copies the top-level default files that the data
// folder lacks, and the starter name lists; an existing file is never
// replaced.
StartupReport prepareDataFolder(const QString &dataFolder, InstanceTempFolder &temp,
                                AppNameDatabase &names, const StarterDefaults &defaults = {});
