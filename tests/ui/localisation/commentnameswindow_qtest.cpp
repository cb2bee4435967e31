// Drives the choice of names from comments (offscreen): on its own, and from
// the main window's menu item on a real menu.
#include "session/appcontext.h"
#include "ui/localisation/commentnameswindow.h"
#include "ui/main/mainwindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace windowtest;

namespace {

// Writes the bytes exactly as given: the file is opened without text mode, so a \r\n in the data
// stays \r\n, and earlier content is replaced. A failing QVERIFY returns from this helper alone;
// the test is marked as failed but its caller runs on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Finds a row by the key at its start. The space after the key matters: "&qtn_apps_games" must not
// match a row that starts with "&qtn_apps_games_grid". The comparison is case-sensitive, and -1
// means that no row has the key.
int rowOf(QListWidget *list, const QString &key)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(key + u' '))
            return i;
    }
    return -1;
}

// Runs act on the name window once the menu item has opened it.
void whenWindowOpens(QObject *context, std::function<void(CommentNamesWindow *)> act)
{
    // The zero timer fires inside the window's own modal loop, so this must be called before the
    // menu item is triggered; afterwards the call would come too late.
    QTimer::singleShot(0, context, [act] {
        // A QVERIFY here leaves the lambda, not the test, so a test that depends on act having run
        // needs a flag of its own.
        auto *w = qobject_cast<CommentNamesWindow *>(QApplication::activeModalWidget());
        QVERIFY(w);
        act(w);
    });
}

} // namespace

// Each case gets a fresh AppContext and main window over one shared data folder. Two cases build
// the name window directly; the menu cases trigger the action and then compare the files in the
// folder and the captions in the grid.
class CommentNamesWindowTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files left by one case are still there for the next;
    // init() puts them back to a known state.
    QTemporaryDir m_data;
    // The main window is built on this context, so the window has to go first.
    std::unique_ptr<AppContext> m_app;
    MainWindow *m_w = nullptr;

    // Gives the text the grid shows under tile i, looked up afresh on each call so that it
    // reflects the current state.
    QString caption(int i)
    {
        return m_w->findChild<TileGrid *>(QStringLiteral("ScrollBox2"))->captionText(i);
    }

private slots:
    void init()
    {
        // A data folder the editor has started in before, with the built-in
        // three names only: the real menu shows raw UIDs.
        QFile::remove(m_data.filePath("matrix_folders.txt"));
        writeAll(m_data.filePath("set.ini"), "[Settings]\r\n");
        // The UIDs differ in letter case on purpose of the data: 0x101f4cce here is looked up as
        // 0x101F4CCE in the menu case. Neither line names 0x10005901, the first tile.
        writeAll(m_data.filePath("uids.txt"),
                 ";Список имён приложений вида uid:имя | или кодпапки:имя\r\n"
                 "0x101f4cce:Контакты\r\n0x100058C5:Сообщения\r\n");
        m_app = startApp(m_data.path(), QStringLiteral(QUILLON_DEFAULTS_DIR));
        m_w = new MainWindow(*m_app);
        m_w->resize(700, 600);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        QVERIFY(m_w->openMenuFile(kRealMenu));
        // The starting point for the menu cases: the first tile has no name yet, so a later
        // caption can be told apart from this one.
        QCOMPARE(caption(0), QStringLiteral("0x10005901"));
    }

    void cleanup()
    {
        // Deleted before the context it was built with; the other order would leave the window
        // with a dead context.
        delete m_w;
        m_app.reset();
    }

    // Checks the window without a main window: proposals start checked, and the result follows the
    // check marks as they change.
    void listsTheProposalsCheckedAndReturnsTheCheckedOnes()
    {
        NameProposal calendar;
        calendar.key = QStringLiteral("0x10005901");
        calendar.name = QStringLiteral("Calendar");
        NameProposal games;
        games.kind = NamedElementKind::Folder;
        games.key = QStringLiteral("&qtn_apps_games");
        games.entity = QStringLiteral("&qtn_apps_games_grid;");
        games.name = QStringLiteral("Games");
        CommentNamesWindow w({calendar, games});
        auto *list = w.findChild<QListWidget *>(QStringLiteral("proposalList"));
        auto *add = w.findChild<QPushButton *>(QStringLiteral("addButton"));
        QVERIFY(list && add);
        QCOMPARE(list->count(), 2);
        // A folder row shows the key, not the entity: "&qtn_apps_games" and not
        // "&qtn_apps_games_grid;".
        QCOMPARE(list->item(1)->text(), QStringLiteral("&qtn_apps_games  —  Games"));
        QCOMPARE(w.chosenProposals().size(), 2);

        list->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(w.chosenProposals().size(), 1);
        // The remaining proposal is the second one, which proves that the result is matched to
        // rows and not just shortened.
        QCOMPARE(w.chosenProposals().first().key, games.key);
        QVERIFY(add->isEnabled());
        // With the last mark gone there is nothing to add, so the button must go grey.
        list->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(!add->isEnabled());
    }

    void englishPackLeavesNoRussianText()
    {
        LanguagePack english;
        QVERIFY(chooseEnglishPack(english));
        // Declared before the window, so the pack and the applier both exist when its texts are
        // set and outlive it.
        LanguageApplier applier(english);
        NameProposal calendar;
        calendar.key = QStringLiteral("0x10005901");
        calendar.name = QStringLiteral("Calendar");
        CommentNamesWindow w({calendar});
        w.show();
        // Confirms that the pack's text was really used; the Cyrillic check alone would also pass
        // for blank texts.
        QCOMPARE(w.windowTitle(), english.extra(QStringLiteral("CommentNamesWindow")));
        const QStringList russian = cyrillicTexts(shownTexts(&w));
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));
    }

    void menuItemLearnsTheCheckedNamesAndTheGridShowsThem()
    {
        auto *item = m_w->findChild<QAction *>(QStringLiteral("NamesFromComments"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Имена из комментариев…"));
        // Set inside the lambda and checked after the trigger, so the case cannot pass when the
        // window never opened.
        bool seen = false;
        whenWindowOpens(this, [&seen](CommentNamesWindow *w) {
            auto *list = w->findChild<QListWidget *>(QStringLiteral("proposalList"));
            // Known names are not offered.
            QCOMPARE(rowOf(list, QStringLiteral("0x101F4CCE")), -1);
            const int calendar = rowOf(list, QStringLiteral("0x10005901"));
            QVERIFY(calendar >= 0);
            QVERIFY(list->item(calendar)->text().endsWith(QStringLiteral("Calendar")));
            QVERIFY(rowOf(list, QStringLiteral("&qtn_apps_games")) >= 0);
            // The user keeps Calendar out.
            list->item(calendar)->setCheckState(Qt::Unchecked);
            seen = true;
            // This click closes the modal window and lets trigger() return; without it the test
            // would hang there.
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("addButton")),
                              Qt::LeftButton);
        });
        item->trigger();
        QVERIFY(seen);

        const QByteArray uids = readAll(m_data.filePath("uids.txt"));
        QVERIFY(!uids.contains("0x10005901"));
        // The line breaks on both sides make this a match of one whole line. This name was left
        // checked, unlike Calendar.
        QVERIFY(uids.contains("\r\n0x20007803:Download!\r\n"));
        // Folder names go to a file of their own, keyed by the entity with its semicolon rather
        // than by the key shown in the list.
        QVERIFY(readAll(m_data.filePath("matrix_folders.txt"))
                    .contains("&qtn_apps_games_grid; \"Games\"\r\n"));
        // The grid shows the new names at once; the unchecked one stays raw.
        QCOMPARE(caption(0), QStringLiteral("0x10005901"));
        // The captions are collected first because the positions of the two named tiles are not
        // fixed; the joined list is printed on failure.
        QStringList captions;
        const int count = m_w->findChild<TileGrid *>(QStringLiteral("ScrollBox2"))->count();
        for (int i = 0; i < count; ++i)
            captions << caption(i);
        QVERIFY2(captions.contains(QStringLiteral("Download!")), qPrintable(captions.join(u'|')));
        QVERIFY2(captions.contains(QStringLiteral("Games")), qPrintable(captions.join(u'|')));
    }

    // The editor's own first start: a fresh data folder gets the starter
    // lists, and every real menu's root shows names.
    void firstStartShowsNamesOnEveryRealMenu()
    {
        // Uses its own empty folder and context, because init() has already prepared the shared
        // one with files.
        QTemporaryDir fresh;
        AppContext app;
        app.load(fresh.path(), settingsfile::Machine(), QStringLiteral(QUILLON_DEFAULTS_DIR));
        MainWindow w(app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QDir menus(QStringLiteral(QUILLON_TEST_DATA "/phone/menu"));
        const QStringList files = menus.entryList({QStringLiteral("*.xml")}, QDir::Files);
        // An exact count keeps the loop below from passing on a missing or half-filled folder.
        QCOMPARE(files.size(), 7);
        for (const QString &file : files) {
            QVERIFY(w.openMenuFile(menus.filePath(file)));
            auto *grid = w.findChild<TileGrid *>(QStringLiteral("ScrollBox2"));
            // Guards the caption loop in the same way: an empty grid would satisfy it.
            QVERIFY(grid->count() > 5);
            for (int i = 0; i < grid->count(); ++i) {
                const QString c = grid->captionText(i);
                // A caption starting with 0x or & is a raw UID or entity that found no name.
                QVERIFY2(!c.startsWith(QLatin1String("0x")) && !c.startsWith(u'&'),
                         qPrintable(file + QStringLiteral(": ") + c));
            }
            QCOMPARE(grid->tile(0)->caption()->text(), QStringLiteral("Календарь"));
        }
        QVERIFY(QFile::exists(fresh.filePath("matrix_folders.txt")));
    }

    // The counterpart of the learning case: the UID list must stay the same byte for byte. init()
    // removed the folder list, so finding none afterwards shows that Cancel did not create it.
    void cancelLearnsNothing()
    {
        const QByteArray before = readAll(m_data.filePath("uids.txt"));
        whenWindowOpens(this, [](CommentNamesWindow *w) {
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                              Qt::LeftButton);
        });
        m_w->findChild<QAction *>(QStringLiteral("NamesFromComments"))->trigger();
        QCOMPARE(readAll(m_data.filePath("uids.txt")), before);
        QVERIFY(!QFile::exists(m_data.filePath("matrix_folders.txt")));
        QCOMPARE(caption(0), QStringLiteral("0x10005901"));
    }
};

QTEST_MAIN(CommentNamesWindowTest)
#include "commentnameswindow_qtest.moc"
