// The tile builder on a fuzzed menu and fuzzed name lists (uids.txt,
// sysuids.txt and both folder lists, read from files as the program does),
// with and without a DTD language resolving entity names.
#include "document/appnamedatabase.h"
#include "document/menudocument.h"
#include "document/pictures/tilepictures.h"
#include "document/tilebuilder.h"
#include "fuzzsupport.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    fuzzsupport::ensureGuiApplication();
    // menu, uids.txt, sysuids.txt, matrix_folders.txt, appshell_folders.txt, DTD
    const QList<QByteArray> parts = fuzzsupport::splitParts(data, size, 6);
    const QString folder = fuzzsupport::freshFolder(QStringLiteral("names"));
    const QStringList files = {AppNameDatabase::kUidsFile, AppNameDatabase::kSysUidsFile,
                               AppNameDatabase::kMatrixFoldersFile,
                               AppNameDatabase::kAppshellFoldersFile};
    for (int i = 0; i < files.size(); ++i) {
        if (!parts[i + 1].isEmpty())
            fuzzsupport::writeScratch(QStringLiteral("names/") + files[i], parts[i + 1]);
    }
    AppNameDatabase names;
    names.load(folder);

    DtdCatalog catalog;
    if (!parts[5].isEmpty()) {
        const QString dtd = fuzzsupport::writeScratch(QStringLiteral("names/01/x.dtd"), parts[5]);
        // A refused language leaves the catalogue without it: the tiles are
        // built either way, which is what this target exercises.
        (void)catalog.loadLanguages(QList<DtdSource>{{QStringLiteral("01"), dtd}});
        catalog.setLookupOptions({true, true, QStringLiteral("01")});
    }

    MenuDocument doc;
    doc.loadText(MenuDocument::decodeMenuBytes(parts[0]), QStringLiteral("fuzz.xml"));
    MenuScanner scanner;
    scanner.setSystemUids(names.systemUids());
    FolderNavigation nav(scanner);
    nav.showRoot(doc);
    // The root and its first folders: tiles of every kind appear there.
    for (int entered = 0, i = 0; entered < 3 && i < scanner.tiles().size(); ++i) {
        if (scanner.tiles()[i].kind != ElementKind::Folder)
            continue;
        ++entered;
        TileBuilder(doc, names, scanner, nullptr, catalog.isEmpty() ? nullptr : &catalog)
            .buildAll();
        if (nav.enterFolder(doc, i))
            TileBuilder(doc, names, scanner, nullptr, nullptr, &tilePictures()).buildAll();
        nav.toRoot(doc);
    }
    const QVector<TileView> tiles =
        TileBuilder(doc, names, scanner, nullptr, catalog.isEmpty() ? nullptr : &catalog)
            .buildAll();
    FUZZ_ASSERT(tiles.size() == scanner.tiles().size(), QStringLiteral("one view per tile"));
    for (const QString &line : names.uidLines())
        AppNameDatabase::nameOfLine(line);
    names.folderListLines(true);
    names.folderListLines(false);
    return 0;
}
