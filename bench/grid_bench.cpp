// Entering a folder of 300 tiles whose pictures come from an archive of
// 5,000: the scan, the tile building and the creation of the tile widgets.
// A root folder of 1,000 tiles in the real main window: loading the file,
// moving the selection, a grab reorder and a delete.
#include "benchsupport.h"
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"
#include "document/pictures/tilepictures.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "grid/foldernavigation.h"
#include "mif/mifmodel.h"
#include "mif/pictures/phoneiconpictures.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/main/tilegrid.h"
#include "ui/messagebox.h"
#include "ui/wholedocument/cleaningwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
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
        (void)archive.openInDataFolder(fx.dir.path());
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

// The same 300 applications, each also naming its own icon of the firmware
// folder's matrixmenudata.mif (300 icons cut from the real SVG, SVGB and
// NVG fixtures), entered with the phone's own icons off (the archive pictures,
// as above), on while the document's icons are drawn (they come from the
// worker later: only the tiles' requests are timed), and on once they are
// drawn (each later entry). BM_Draw300PhoneIcons is the worker's whole job.
struct PhoneIconFolderFixture
{
    PhoneIconFolderFixture()
    {
        QList<QByteArray> payloads;
        for (const char *folder : {"/phone/svgb", "/phone/svg"}) {
            const QDir d(QStringLiteral(QUILLON_TEST_DATA) + QLatin1StringView(folder));
            for (const QString &name : d.entryList(QDir::Files, QDir::Name)) {
                if (name.contains(QLatin1StringView("corrupt")))
                    continue;
                QFile f(d.filePath(name));
                if (f.open(QIODevice::ReadOnly))
                    payloads << f.readAll();
            }
        }
        // NVG as most real phone icons are: the theme pack's non-empty ones.
        const Result<mif::MifModel> theme = mif::MifModel::read(QStringLiteral(
            QUILLON_TEST_DATA "/phone/mif/sf.mw.uiresources@8f4f71e__themepackage.mif"));
        if (theme) {
            for (const mif::Record &r : theme.value().records()) {
                if (r.payload.startsWith("nvg") && r.payload.size() > 200 && payloads.size() < 60)
                    payloads << r.payload;
            }
        }
        if (payloads.isEmpty())
            qFatal("benchmark set-up failed: no icon fixtures");
        const auto word = [](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            return QByteArray(b, 4);
        };
        QByteArray table, records;
        const int icons = 300;
        qint64 at = 16 + 16 * icons;
        for (int i = 0; i < icons; ++i) {
            const QByteArray &p = payloads[i % payloads.size()];
            const QByteArray record = word(0x34232343) + word(1) + word(32) +
                                      word(quint32(p.size())) + word(1) + word(11) + word(0) +
                                      word(0) + p;
            table += word(quint32(at)) + word(quint32(record.size()));
            table += word(quint32(at)) + word(quint32(record.size()));
            records += record;
            at += record.size();
        }
        const QString apps = fx.dir.filePath(QStringLiteral("fw/resource/apps"));
        QDir().mkpath(apps);
        QFile mif(apps + QStringLiteral("/matrixmenudata.mif"));
        if (!mif.open(QIODevice::WriteOnly) || mif.write(word(0x34232342) + word(2) + word(16) +
                                                         word(2 * icons) + table + records) < 0)
            qFatal("benchmark set-up failed: the MIF");
        mif.close();
        QString t = QStringLiteral("<menu:folder short_name=\"&qtn_fldr_root_level;\">\n"
                                   "<menu:folder short_name=\"Big\">\n");
        for (int i = 0; i < icons; ++i)
            t += QStringLiteral("<menu:application uid=\"0x%1\" "
                                "icon_file=\"z:\\resource\\apps\\matrixmenudata.mif\" "
                                "icon_id=\"%2\" mask_id=\"%3\"/>\n")
                     .arg(0x20000000 + 4700 + i, 0, 16)
                     .arg(16384 + 2 * i)
                     .arg(16385 + 2 * i);
        t += QStringLiteral("</menu:folder>\n</menu:folder>\n");
        fx.doc.loadText(t, fx.dir.filePath(QStringLiteral("fw/Private/200113dd/content/m.xml")));
        sources.paths << fx.dir.filePath(QStringLiteral("fw"));
    }
    benchsupport::IconFolderFixture fx{true};
    PhoneIconFiles::Sources sources;
};

enum class PhoneIcons { Off, OnWhileDrawing, OnDrawn };

void enterPhoneIconFolder(benchmark::State &state, PhoneIcons mode)
{
    static PhoneIconFolderFixture fx;
    TileGrid grid;
    grid.resize(400, 600);
    grid.show();
    MenuScanner scanner;
    FolderNavigation nav(scanner);
    PhoneIconPictures pictures;
    const int size = grid.options().geometry.iconSize;
    auto drawnFiles = std::make_shared<const PhoneIconFiles>(fx.sources);
    int phoneTiles = 0;
    const auto enter = [&] {
        nav.showRoot(fx.fx.doc);
        benchsupport::require(nav.enterFolder(fx.fx.doc, 0));
        IconArchive archive;
        (void)archive.openInDataFolder(fx.fx.dir.path());
        const PhoneIconTileSource withIcons(tilePictures(), pictures, size);
        const TilePictureSource &source = mode == PhoneIcons::Off
                                              ? tilePictures()
                                              : static_cast<const TilePictureSource &>(withIcons);
        const auto views =
            TileBuilder(fx.fx.doc, fx.fx.names, scanner, &archive, nullptr, &source).buildAll();
        archive.close();
        grid.setTiles(views, QString());
        grid.select(0, TileGrid::FrameStyle::Normal);
        QApplication::processEvents();
        phoneTiles = int(std::count_if(views.cbegin(), views.cend(), [](const TileView &v) {
            return v.picture == TilePicture::Phone;
        }));
    };
    if (mode == PhoneIcons::OnDrawn) {
        pictures.setFiles(drawnFiles);
        enter();
        pictures.drawQueuedNow();
    }
    for (auto _ : state) {
        if (mode == PhoneIcons::OnWhileDrawing) {
            // A document just opened: nothing read or drawn yet.
            state.PauseTiming();
            pictures.setFiles(std::make_shared<const PhoneIconFiles>(fx.sources));
            state.ResumeTiming();
        }
        enter();
    }
    state.counters["tiles"] = grid.count();
    state.counters["phone_icons_shown"] = phoneTiles;
}

void BM_EnterFolderOf300PhoneIconTiles_Off(benchmark::State &state)
{
    enterPhoneIconFolder(state, PhoneIcons::Off);
}
BENCHMARK(BM_EnterFolderOf300PhoneIconTiles_Off)->Unit(benchmark::kMillisecond);

void BM_EnterFolderOf300PhoneIconTiles_OnWhileDrawing(benchmark::State &state)
{
    enterPhoneIconFolder(state, PhoneIcons::OnWhileDrawing);
}
BENCHMARK(BM_EnterFolderOf300PhoneIconTiles_OnWhileDrawing)->Unit(benchmark::kMillisecond);

void BM_EnterFolderOf300PhoneIconTiles_OnDrawn(benchmark::State &state)
{
    enterPhoneIconFolder(state, PhoneIcons::OnDrawn);
}
BENCHMARK(BM_EnterFolderOf300PhoneIconTiles_OnDrawn)->Unit(benchmark::kMillisecond);

// Reading the MIF and drawing its 300 icons at the tile size: the worker's
// job after a document opens, off the grid's path.
void BM_Draw300PhoneIcons(benchmark::State &state)
{
    static PhoneIconFolderFixture fx;
    const auto refs = phoneIconRefsIn(fx.fx.doc.text());
    for (auto _ : state) {
        PhoneIconPictures pictures;
        pictures.setFiles(std::make_shared<const PhoneIconFiles>(fx.sources));
        for (const PhoneIconRef &ref : refs)
            pictures.request(ref, 72);
        pictures.drawQueuedNow();
    }
    state.counters["icons"] = double(refs.size());
}
BENCHMARK(BM_Draw300PhoneIcons)->Unit(benchmark::kMillisecond);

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
        window->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setChecked(false);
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
    static const benchsupport::CleaningMenuFile menu;
    const QString &path = menu.path;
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
                    return Result<int>::failure(cleaned.status());
                return cleaned.value().count;
            },
            strings);
        MessageBox::setAnswering(true); // the count of deleted entries shows in no box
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
