// Loading, scanning and tile building on a large generated menu.
#include "benchsupport.h"
#include "document/appnamedatabase.h"
#include "document/commentnames.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"
#include "document/pictures/tilepictures.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "grid/foldernavigation.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// About 20,000 items in 400 folders (a quarter of them nested one level
// deeper, some self-closing), with comments between the elements.
QByteArray generateMenu()
{
    QByteArray t;
    t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\" version=\"5.0\">\n"
         "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\n";
    int uid = 0x20000000;
    // Appends n applications to t. The uid is captured by reference, so it keeps counting across
    // calls and no two applications share one. Every tenth item, starting with the first, gets a
    // comment holding an application tag of its own: items(45) writes 45 elements and 5 comments,
    // and a reader that fails to skip comments would count 50.
    auto items = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 0)
                t += "  <!-- item " + QByteArray::number(i) +
                     " <menu:application uid=\"0x0\"/> -->\n";
            t += "  <menu:application uid=\"0x" + QByteArray::number(uid++, 16) + "\"/>\n";
        }
    };
    for (int f = 0; f < 400; ++f) {
        // Folders 19, 39 and so on up to 399 are self-closing, 20 in all, which leaves 380 with 45
        // applications each.
        if (f % 20 == 19) {
            t += "<menu:folder short_name=\"Empty " + QByteArray::number(f) + "\"/>\n";
            continue;
        }
        t += "<menu:folder short_name=\"&qtn_folder_" + QByteArray::number(f) + "_grid;\">\n";
        items(45);
        // Multiples of 4 are even and the self-closing numbers odd, so all 100 inner folders are
        // written: 380 * 45 + 100 * 20 + the 500 below = 19,600 applications.
        if (f % 4 == 0) {
            t += "<menu:folder short_name=\"Inner " + QByteArray::number(f) + "\">\n";
            items(20);
            t += "</menu:folder>\n";
        }
        t += "</menu:folder>\n";
    }
    // These follow the folders directly in the root, so the root has 400 folders and 500
    // applications as its own children.
    items(500);
    t += "</menu:folder>\n</menu:data>\n";
    return t;
}

struct BigMenu
{
    BigMenu()
    {
        path = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(generateMenu());
        // Closing flushes what QFile still buffers, so the load below reads the whole menu.
        f.close();
        benchsupport::require(doc.loadFile(path));
    }
    QTemporaryDir dir;
    QString path;
    MenuDocument doc;
};

// Built on the first call and then shared by the benchmarks. They call it ahead of their timing
// loops, which keeps generating and writing the menu out of the figures, and they only read its
// document.
BigMenu &bigMenu()
{
    static BigMenu m;
    return m;
}

void BM_LoadMenu(benchmark::State &state)
{
    const QString path = bigMenu().path;
    for (auto _ : state) {
        // A new document for every pass, so no pass starts with text already loaded.
        MenuDocument doc;
        benchsupport::require(doc.loadFile(path));
        benchmark::DoNotOptimize(doc.text().size());
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_LoadMenu)->Unit(benchmark::kMillisecond);

void BM_RootScan(benchmark::State &state)
{
    const MenuDocument &doc = bigMenu().doc;
    MenuScanner scanner;
    for (auto _ : state) {
        scanner.resetScan(true);
        scanner.scanRoot(doc);
        benchmark::DoNotOptimize(scanner.tiles().size());
    }
    state.counters["tiles"] = double(scanner.tiles().size());
}
BENCHMARK(BM_RootScan)->Unit(benchmark::kMillisecond);

// The whole text walked for names in comments (every comment and tag).
void BM_ProposeNamesFromComments(benchmark::State &state)
{
    const MenuDocument &doc = bigMenu().doc;
    for (auto _ : state) {
        const auto proposals = proposeNamesFromComments(doc.text(), doc.dialect());
        benchmark::DoNotOptimize(proposals.size());
    }
}
BENCHMARK(BM_ProposeNamesFromComments)->Unit(benchmark::kMillisecond);

// Enters every folder below the scanner's current one. Each folder is
// entered from a copy of its parent's state, so the figure is the cost of
// entering alone, not of re-scanning the parent on the way back up.
int walk(const MenuDocument &doc, const MenuScanner &parent)
{
    int entered = 0;
    const auto &tiles = parent.tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i].kind != ElementKind::Folder)
            continue;
        // The index i refers to the parent's tiles, so the child must start as a copy of the
        // parent. Entering the folder through the copy also leaves the list this loop runs over
        // unchanged.
        MenuScanner child = parent;
        FolderNavigation nav(child);
        benchsupport::require(nav.enterFolder(doc, i));
        // Counts the folder itself plus those below it: a folder with one inner folder adds 2.
        entered += 1 + walk(doc, child);
    }
    return entered;
}

void BM_EnterEveryFolder(benchmark::State &state)
{
    const MenuDocument &doc = bigMenu().doc;
    MenuScanner scanner;
    FolderNavigation nav(scanner);
    int entered = 0;
    for (auto _ : state) {
        nav.showRoot(doc);
        // The walk takes the scanner as const and works on copies, so it stays at the root. The
        // count is assigned, not added up, and is therefore that of one pass.
        entered = walk(doc, scanner);
    }
    state.counters["folders"] = entered;
}
BENCHMARK(BM_EnterEveryFolder)->Unit(benchmark::kMillisecond);

void BM_Build300TilesFrom5000Icons(benchmark::State &state)
{
    // False puts the 300 applications in the root, so the root scan alone finds them. Their uids
    // match the last 300 of the 5,000 archive entries.
    static benchsupport::IconFolderFixture fx(false);
    MenuScanner scanner;
    int archived = 0;
    for (auto _ : state) {
        // As a folder scan does it: open the archive, scan, build, close.
        IconArchive archive;
        (void)archive.openInDataFolder(fx.dir.path());
        scanner.resetScan(true);
        scanner.scanRoot(fx.doc);
        const auto views =
            TileBuilder(fx.doc, fx.names, scanner, &archive, nullptr, &tilePictures()).buildAll();
        archive.close();
        // Counts the tiles whose picture came from the archive. The result of opening it is
        // dropped above, so this counter is what shows whether the archive was really used.
        archived = int(std::count_if(views.begin(), views.end(), [](const TileView &v) {
            return v.picture == TilePicture::Archive;
        }));
    }
    state.counters["archivePictures"] = archived;
}
BENCHMARK(BM_Build300TilesFrom5000Icons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Tile building here creates no widgets, so a core application is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
