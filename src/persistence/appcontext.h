// The program-wide objects, owned in one place (created by main() or a test)
// and handed to the windows by reference.
#pragma once

#include "document/appnamedatabase.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "localisation/dtdcatalog.h"
#include "localisation/nametemplates.h"
#include "options/languagepack.h"
#include "persistence/hiddenuidlist.h"
#include "persistence/opening.h"
#include "persistence/settingsfile.h"
#include "persistence/startup.h"
#include "persistence/tempfolders.h"

#include <QString>

struct AppContext
{
    QString dataFolder;
    MenuDocument document;
    AppNameDatabase names;
    LanguagePack strings;
    HiddenUidList hidden;
    MenuScanner scanner;
    DtdCatalog dtd;
    // The entity-name templates; the new-file wizard replaces them.
    NameTemplates templates;
    RecentPaths history;
    Settings settings;
    // This editor's own temporary folder (zip imports, scratch files).
    InstanceTempFolder temp;
    StartupReport startup;
    settingsfile::LoadOutcome loaded;

    // The start before any window shows: the data folder, the temporary
    // folders, the name lists, set.ini and the interface strings it chooses.
    // defaultsRoot: the installed defaults a first start copies from.
    void load(const QString &dataFolderPath,
              const settingsfile::Machine &machine = settingsfile::Machine(),
              const QString &defaultsRoot = QString())
    {
        dataFolder = dataFolderPath;
        startup = prepareDataFolder(dataFolder, temp, names,
                                    StarterDefaults{defaultsRoot, machine.systemLanguage});
        strings.loadBuiltIn();
        scanner.setSystemUids(names.systemUids());
        loaded = settingsfile::LoadSettings(dataFolder, machine);
        settings = loaded.settings;
        // The interface language set.ini names (built-in Russian otherwise).
        strings.choose(dataFolder, settings.langFile);
        history = RecentPaths(dataFolder);
        history.load();
        dtd.setScratchFolder(temp.path());
        dtd.setLookupOptions(DtdLookupOptions::fromSettings(settings));
    }
};
