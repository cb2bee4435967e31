// Entering a folder of 300 tiles whose pictures come from an archive of
// 5,000: the scan, the tile building and the creation of the tile widgets.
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

QByteArray pngOf(int seed)
{
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(QColor::fromHsv(seed % 360, 200, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

struct Fixture
{
    Fixture()
    {
        QByteArray t = "<menu:folder short_name=\"&qtn_fldr_root_level;\">\n"
                       "<menu:folder short_name=\"Big\">\n";
        QList<std::pair<QString, QByteArray>> entries;
        for (int i = 0; i < 5000; ++i)
            entries.append({QStringLiteral("0x%1.png").arg(0x20000000 + i, 8, 16, QLatin1Char('0')),
                            pngOf(i)});
        for (int i = 0; i < 300; ++i)
            t += "<menu:application uid=\"0x" + QByteArray::number(0x20000000 + 4700 + i, 16) + "\"/>\n";
        t += "</menu:folder>\n</menu:folder>\n";
        doc.loadText(MenuDocument::decodeMenuBytes(t), QStringLiteral("m.xml"));
        names.load(dir.path());
        IconArchive::addEntries(dir.filePath(QStringLiteral("icons.zpk")), entries);
    }
    QTemporaryDir dir;
    MenuDocument doc;
    AppNameDatabase names;
};

void BM_EnterFolderOf300Tiles(benchmark::State &state)
{
    static Fixture fx;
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
