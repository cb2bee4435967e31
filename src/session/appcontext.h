// The program-wide objects of the editor, owned in one place (created by
// main() or a test) and handed to the windows by reference. The open
// document and everything tied to it live in the session; the references
// below are read-only views into it for the windows' drawing code: every
// change is a session command, so nothing bypasses its history.
#pragma once

#include "localisation/nametemplates.h"
#include "options/languagepack.h"
#include "persistence/startup.h"
#include "persistence/tempfolders.h"
#include "session/session.h"

#include <QString>

struct AppContext
{
    AppContext() = default;
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    QString dataFolder;
    Session session;
    const MenuDocument &document = session.document();
    const HiddenUidList &hidden = session.hidden();
    const MenuScanner &scanner = session.scanner();
    const Settings &settings = session.settings();
    const DtdCatalog &dtd = session.dtd();
    const AppNameDatabase &names = session.names();
    LanguagePack strings;
    // The entity-name templates; the new-file wizard replaces them.
    NameTemplates templates;
    RecentPaths recentPaths;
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
        startup = session.prepareDataFolder(dataFolder, temp,
                                            StarterDefaults{defaultsRoot, machine.systemLanguage});
        strings.loadBuiltIn();
        session.refreshSystemUids();
        loaded = settingsfile::loadSettings(dataFolder, machine);
        recentPaths = RecentPaths(dataFolder);
        recentPaths.load();
        session.setTempFolder(&temp);
        session.setStrings(&strings);
        session.applySettings(loaded.settings);
        // The interface language set.ini names (built-in Russian otherwise).
        strings.choose(dataFolder, settings.langFile);
    }
};
