// Entering a folder of 300 tiles whose pictures come from an archive of
// 5,000: the scan, the tile building and the creation of the tile widgets.
// A root folder of 1,000 tiles in the real main window: loading the file,
// moving the selection, a grab reorder and a delete.
#include "benchsupport.h"
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "document/tilepictures.h"
#include "grid/foldernavigation.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/main/tilegrid.h"
#include "ui/persistence/cleaningwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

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
        benchsupport::require(nav.enterFolder(fx.doc, 0));
        IconArchive archive;
        archive.openInDataFolder(fx.dir.path());
        const auto views =
            TileBuilder(fx.doc, fx.names, scanner, &archive, nullptr, &tilePictures()).buildAll();
        archive.close();
        grid.setTiles(views, QString());
        grid.select(0, TileGrid::FrameStyle::Normal);
        QApplication::processEvents();
    }
    state.counters["tiles"] = grid.count();
}
BENCHMARK(BM_EnterFolderOf300Tiles)->Unit(benchmark::kMillisecond);

// A menu whose root holds 1,000 applications, every fourth hidden (shown
// greyed) and every tenth named, with an icons.zpk in the data folder holding half their
// pictures.
struct LargeFolderFixture
{
    static constexpr int kTiles = 1000;
    LargeFolderFixture()
    {
        QByteArray t = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                       "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n";
        QList<std::pair<QString, QByteArray>> entries;
        for (int i = 0; i < kTiles; ++i) {
            const QByteArray uid = QByteArray::number(0x20000000 + i, 16);
            t += "<menu:application uid=\"0x" + uid + "\"";
            if (i % 4 == 3)
                t += " flags=\"hidden\"";
            if (i % 10 == 0)
                t += " short_name=\"Application number " + QByteArray::number(i) + "\"";
            t += "/>\r\n";
            if (i % 2 == 0)
                entries.append(
                    {QStringLiteral("0x%1.png").arg(0x20000000 + i, 8, 16, QLatin1Char('0')),
                     benchsupport::pngOf(i)});
        }
        t += "</menu:folder>\r\n";
        menuPath = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(menuPath);
        if (f.open(QIODevice::WriteOnly))
            f.write(t);
        f.close();
        const QString data = dir.filePath(QStringLiteral("data"));
        app.load(data);
        benchsupport::require(
            IconArchive::addEntries(data + QStringLiteral("/icons.zpk"), entries));
        window = new MainWindow(app);
        window->resize(1000, 700);
        // Hidden items stay in the folder, greyed; the text pane shows.
        window->hideHiddenBox->setChecked(false);
        window->setExtendedMode(true);
        window->show();
        QApplication::processEvents();
    }
    ~LargeFolderFixture() { delete window; }
    void open()
    {
        window->openPath(menuPath, true);
        QApplication::processEvents();
    }
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window->grid(), &press);
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    QString menuPath;
    AppContext app;
    MainWindow *window = nullptr;
};

// Made on first use and gone before the application object.
std::unique_ptr<LargeFolderFixture> g_largeFolder;

LargeFolderFixture &largeFolder()
{
    if (!g_largeFolder)
        g_largeFolder = std::make_unique<LargeFolderFixture>();
    return *g_largeFolder;
}

void BM_LoadFolderOf1000Tiles(benchmark::State &state)
{
    LargeFolderFixture &fx = largeFolder();
    for (auto _ : state)
        fx.open();
    state.counters["tiles"] = fx.window->grid()->count();
}
BENCHMARK(BM_LoadFolderOf1000Tiles)->Unit(benchmark::kMillisecond);

// The 3.4 MB menu of bench/compare: 400 folders of 100 applications with
// Cyrillic names and a self-closing folder each, 200 applications in the
// root. Opened in the editor up to its first grid (600 tiles) drawn.
struct BigMenuFixture
{
    BigMenuFixture()
    {
        const QString letters = QStringLiteral("абвгдежзиклмнопрстуфхцчшщэюя");
        auto name = [&](int n) {
            QString s;
            for (int i = 0; i < 8 + n % 5; ++i)
                s += letters.at((n * 7 + i * 3) % letters.size());
            return s;
        };
        QString t = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<menu:data id=\"0\" xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\">\r\n"
            "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\r\n");
        int uid = 0x20010000;
        for (int f = 0; f < 400; ++f) {
            t += QStringLiteral("<menu:folder short_name=\"Папка %1\">\r\n").arg(f);
            for (int a = 0; a < 100; ++a, ++uid)
                t += QStringLiteral("<menu:application uid=\"0x%1\" short_name=\"%2\"/>\r\n")
                         .arg(uid, 8, 16, QLatin1Char('0'))
                         .arg(name(uid));
            t += QStringLiteral("<menu:folder short_name=\"Пустая %1\"/>\r\n</menu:folder>\r\n")
                     .arg(f);
        }
        for (int a = 0; a < 200; ++a, ++uid)
            t += QStringLiteral("<menu:application uid=\"0x%1\" short_name=\"%2\"/>\r\n")
                     .arg(uid, 8, 16, QLatin1Char('0'))
                     .arg(name(uid));
        t += QStringLiteral("</menu:folder>\r\n</menu:data>\r\n");
        menuPath = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(menuPath);
        if (f.open(QIODevice::WriteOnly))
            f.write(t.toUtf8());
        f.close();
        app.load(dir.filePath(QStringLiteral("data")));
        window = new MainWindow(app);
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    ~BigMenuFixture() { delete window; }
    QTemporaryDir dir;
    QString menuPath;
    AppContext app;
    MainWindow *window = nullptr;
};

std::unique_ptr<BigMenuFixture> g_bigMenu;

void BM_OpenBigMenuToFirstGrid(benchmark::State &state)
{
    if (!g_bigMenu)
        g_bigMenu = std::make_unique<BigMenuFixture>();
    for (auto _ : state) {
        g_bigMenu->window->openPath(g_bigMenu->menuPath, true);
        g_bigMenu->window->grid()->repaint();
        QApplication::processEvents();
    }
    state.counters["tiles"] = g_bigMenu->window->grid()->count();
}
BENCHMARK(BM_OpenBigMenuToFirstGrid)->Unit(benchmark::kMillisecond);

// Arrow keys from the middle of the folder, right and left in turn: in the
// normal style the selection moves, in the grab style the element moves.
void arrowKeysIn1000Tiles(benchmark::State &state, TileGrid::FrameStyle style)
{
    LargeFolderFixture &fx = largeFolder();
    fx.open();
    fx.window->selectTile(500, style);
    QApplication::processEvents();
    bool right = true;
    for (auto _ : state) {
        fx.key(right ? Qt::Key_Right : Qt::Key_Left);
        right = !right;
    }
    state.counters["tiles"] = fx.window->grid()->count();
}

void BM_MoveSelectionIn1000Tiles(benchmark::State &state)
{
    arrowKeysIn1000Tiles(state, TileGrid::FrameStyle::Normal);
}
BENCHMARK(BM_MoveSelectionIn1000Tiles)->Unit(benchmark::kMillisecond);

void BM_GrabReorderIn1000Tiles(benchmark::State &state)
{
    arrowKeysIn1000Tiles(state, TileGrid::FrameStyle::Grab);
}
BENCHMARK(BM_GrabReorderIn1000Tiles)->Unit(benchmark::kMillisecond);

// Deleting the selected tile in the middle of the folder; the file is opened
// afresh (not timed) before the folder shrinks by a tenth.
void BM_DeleteIn1000Tiles(benchmark::State &state)
{
    LargeFolderFixture &fx = largeFolder();
    fx.open();
    for (auto _ : state) {
        if (fx.window->grid()->count() < 900) {
            state.PauseTiming();
            fx.open();
            state.ResumeTiming();
        }
        state.PauseTiming();
        fx.window->selectTile(500, TileGrid::FrameStyle::Normal);
        QApplication::processEvents();
        state.ResumeTiming();
        fx.key(Qt::Key_Delete);
    }
    state.counters["tiles"] = fx.window->grid()->count();
}
BENCHMARK(BM_DeleteIn1000Tiles)->Unit(benchmark::kMillisecond);

// The cleaning window on a menu of 400 folders of 100 unnamed applications
// with a comment above every tenth: scan, "[+]select all" in every list,
// delete, and the scan that refills the lists.
void BM_CleaningWindowSelectAllAndDelete(benchmark::State &state)
{
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\n";
    int uid = 0x20000000;
    for (int f = 0; f < 400; ++f) {
        t += "<menu:folder short_name=\"Folder " + QByteArray::number(f) + "\">\n";
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 0)
                t += "  <!-- block " + QByteArray::number(i) + " -->\n";
            t += "  <menu:application uid=\"0x" + QByteArray::number(uid++, 16) + "\"/>\n";
        }
        t += "</menu:folder>\n";
    }
    t += "</menu:folder>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(t) < 0)
        state.SkipWithError("menu not written");
    f.close();
    LanguagePack strings;
    strings.loadBuiltIn();
    int entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session session;
        if (!session.open(path).menuOpened)
            state.SkipWithError("menu not opened");
        CleaningWindow w(
            session.document().dialect(),
            [&session](const bool(&c)[cleaning::kCategoryCount]) {
                return session.scanForCleaning(c);
            },
            [&session](const QList<cleaning::Entry> &chosen) -> Result<int> {
                const auto cleaned = session.clean(chosen);
                if (!cleaned)
                    return Result<int>::failure(cleaned.error());
                return cleaned.value().count;
            },
            strings);
        w.messenger = [](const QString &) {};
        w.show();
        QApplication::processEvents();
        state.ResumeTiming();
        w.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        for (const char *all : {"Button3", "Button11", "Button6", "Button9", "Button5"})
            w.findChild<QPushButton *>(QString::fromLatin1(all))->click();
        entries = w.checkedCount();
        w.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
        QApplication::processEvents();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_CleaningWindowSelectAllAndDelete)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_largeFolder.reset();
    g_bigMenu.reset();
    return 0;
}
