// Entering a folder of 300 tiles whose pictures come from an archive of
// 5,000: the scan, the tile building and the creation of the tile widgets.
#include "benchsupport.h"
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "grid/foldernavigation.h"
#include "grid/tilegridwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_EnterFolderOf300Tiles(benchmark::State &state)
{
    static benchsupport::IconFolderFixture fx(true);
    TileGrid grid;
    grid.resize(400, 600);
    grid.show();
    MenuScanner scanner;
    FolderNavigation nav(scanner);
    for (auto _ : state) {
        nav.showRoot(fx.doc);
        nav.OpenFolder(fx.doc, 0);
        IconArchive archive;
        archive.OpenMyArchive(fx.dir.path());
        const auto views = TileBuilder(fx.doc, fx.names, scanner, &archive).buildAll();
        archive.close();
        grid.setTiles(views, QString());
        grid.select(0, TileGrid::FrameStyle::Normal);
        QApplication::processEvents();
    }
    state.counters["tiles"] = grid.count();
}
BENCHMARK(BM_EnterFolderOf300Tiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
