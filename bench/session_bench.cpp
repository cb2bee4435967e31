// What recording an edit for undo costs on a large menu: a delete in the
// root through the session (snapshot, edit, range diff, rescan) against the
// bare core delete with its rescan, and an undo with its redo.
#include "benchsupport.h"
#include "edits/changing.h"
#include "grid/foldernavigation.h"
#include "session/session.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// About 19,000 applications in 400 folders and 500 in the root (900 KB).
QByteArray largeMenu()
{
    // The root folder element opened here stays open until the last line of the function, so
    // everything the loops add lies inside it: first the 400 folders, then the 500 applications.
    // Counting the root's children from 0, the folders are 0 to 399, and child 450 is an
    // application.
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\">\n"
                   "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\n";
    // One counter runs through both loops, so no UID comes twice: 400 * 47 = 18,800 in the folders
    // and 500 in the root make 19,300, from 0x20000000 to 0x20004b63.
    int uid = 0x20000000;
    for (int f = 0; f < 400; ++f) {
        t += "<menu:folder short_name=\"Folder " + QByteArray::number(f) + "\">\n";
        for (int i = 0; i < 47; ++i)
            t += "  <menu:application uid=\"0x" + QByteArray::number(uid++, 16) + "\"/>\n";
        t += "</menu:folder>\n";
    }
    for (int i = 0; i < 500; ++i)
        t += "  <menu:application uid=\"0x" + QByteArray::number(uid++, 16) + "\"/>\n";
    return t + "</menu:folder>\n</menu:data>\n";
}

struct LargeMenu
{
    // If the file can't be opened, nothing is reported here; the benchmarks find out when they
    // load the path.
    LargeMenu()
    {
        path = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(largeMenu());
    }
    // Deletes the folder and the menu in it when destroyed, so it has to live as long as path is
    // in use.
    QTemporaryDir dir;
    QString path;
};

const QString &menuPath()
{
    // Built on the first call and kept until the process ends, so the benchmarks that call this
    // share one file and the returned reference stays valid.
    static LargeMenu m;
    return m.path;
}

void BM_CoreDeleteAndRescan(benchmark::State &state)
{
    MenuDocument original;
    if (!original.loadFile(menuPath()))
        state.SkipWithError("menu not written");
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass works on its own copy, so that every delete meets the full menu; the copy and
        // the first scan are off the clock.
        MenuDocument doc = original;
        MenuScanner scanner;
        FolderNavigation(scanner).showRoot(doc);
        FolderState folder = FolderState::of(scanner);
        state.ResumeTiming();
        auto done = changing::deleteElements(doc, folder, 450);
        changing::rescanFolder(doc, scanner, folder);
        benchmark::DoNotOptimize(done.ok());
    }
    state.counters["chars"] = double(original.text().size());
}
BENCHMARK(BM_CoreDeleteAndRescan)->Unit(benchmark::kMillisecond);

void BM_SessionDelete(benchmark::State &state)
{
    // A new session for each pass keeps earlier deletes from shrinking the menu. Opening it isn't
    // timed, but its destruction at the end of the body is.
    for (auto _ : state) {
        state.PauseTiming();
        Session s;
        if (!s.open(menuPath()).menuOpened)
            state.SkipWithError("menu not opened");
        state.ResumeTiming();
        auto done = s.deleteTiles(450);
        benchmark::DoNotOptimize(done.ok());
    }
}
BENCHMARK(BM_SessionDelete)->Unit(benchmark::kMillisecond);

// Scan every category, choose every entry, delete: the cleaning window's
// "[+]select all" and delete on the big menu.
void BM_CleanEveryEntryOfTheBigMenu(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the number
    // of passes; the file is then made only once.
    static const benchsupport::CleaningMenuFile menu;
    const QString &path = menu.path;
    // One flag per category. If kCategoryCount grew, the flags not listed here would be false and
    // their categories left out without a compile error.
    const bool all[cleaning::kCategoryCount] = {true, true, true, true, true};
    qsizetype entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s;
        if (!s.open(path).menuOpened)
            state.SkipWithError("menu not opened");
        state.ResumeTiming();
        const QList<cleaning::Entry> found = s.scanForCleaning(all);
        entries = found.size();
        auto done = s.clean(found);
        benchmark::DoNotOptimize(done.ok());
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_CleanEveryEntryOfTheBigMenu)->Unit(benchmark::kMillisecond);

void BM_SessionUndoRedo(benchmark::State &state)
{
    // One session serves all passes: the redo brings back the state the undo started from, so the
    // loop can run any number of times. The undo has to come first, as the single delete made here
    // is what it takes back.
    Session s;
    if (!s.open(menuPath()).menuOpened || !s.deleteTiles(450).ok())
        state.SkipWithError("menu not opened");
    for (auto _ : state) {
        const bool undone = s.undo().ok();
        const bool redone = s.redo().ok();
        benchmark::DoNotOptimize(undone && redone);
    }
}
BENCHMARK(BM_SessionUndoRedo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
