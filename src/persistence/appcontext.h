// The program-wide objects, owned in one place (created by main() or a test)
// and handed to the windows by reference.
#pragma once

#include "document/appnamedatabase.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "options/languagepack.h"
#include "persistence/hiddenuidlist.h"

#include <QString>

struct AppContext
{
    QString dataFolder;
    MenuDocument document;
    AppNameDatabase names;
    LanguagePack strings;
    HiddenUidList hidden;
    MenuScanner scanner;

    // Prepares the data folder's lists and the built-in interface strings.
    void load(const QString &dataFolderPath)
    {
        dataFolder = dataFolderPath;
        names.load(dataFolder);
        strings.loadBuiltIn();
        scanner.setSystemUids(names.systemUids());
    }
};
