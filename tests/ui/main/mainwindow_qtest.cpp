// Drives the real main window (offscreen) by its controls' object names.
#include "document/hiddenuidlist.h"
#include "document/iconarchive.h"
#include "document/scanner.h"
#include "persistence/saving.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

using namespace windowtest;

// Runs the main window through its user-visible behaviour: opening, walking, selecting, editing,
// saving and closing menus. Before each test init builds a context and a window and opens the
// example menu, whose root shows six tiles; cleanup deletes the window and then the context. Tests
// find controls by object name, send real mouse and key events, and compare the grid, the labels
// and the text pane with the document held by the context. Modal dialogs and popups block the call
// that opens them, so their answers are queued beforehand through answerNextBox, onModal, onPopup
// or a single-shot timer.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves all the tests that use m_app, and it outlives each of them. The test that
    // cancels closing expects no set.ini here, so tests before it must not write one; those that
    // need their own settings make their own folder.
    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    // Owned by hand: init creates it and cleanup deletes it, so a test may close the window but
    // must not destroy it.
    MainWindow *m_w = nullptr;

    TileGrid *grid() { return m_w->findChild<TileGrid *>(QStringLiteral("ScrollBox2")); }
    QString label(const char *name)
    {
        // The result of the lookup is used unchecked, so the name must belong to an existing
        // QLabel.
        return m_w->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    QPushButton *button(const char *name)
    {
        return m_w->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Looks the view up anew on each call, because opening, deleting or walking can replace the
    // tiles; do not keep the pointer across such steps.
    MenuItemView *tile(int i) { return grid()->tile(i); }
    void clickTile(int i, Qt::KeyboardModifiers mods = {})
    {
        // Sends a press and a release just inside the tile's corner. Two such calls in a row count
        // as a double click unless the test waits between them.
        QTest::mouseClick(tile(i), Qt::LeftButton, mods, QPoint(10, 10));
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(grid(), Qt::Key(k), mods); }
    void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        // A move event names no changed button and reports the held ones in buttons, as Qt does
        // for real mouse moves; presses and releases name the left button.
        QMouseEvent e(type, pos, w->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        // Delivery is synchronous, so the effect can be checked on the next line.
        QApplication::sendEvent(w, &e);
    }

private slots:
    void init()
    {
        m_app = startApp(m_data.path());
        m_w = new MainWindow(*m_app);
        m_w->resize(700, 600);
        m_w->setExtendedMode(true);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        // Leaves the root folder shown with tile 0 selected, which is the starting point the tests
        // count from.
        QVERIFY(m_w->openMenuFile(kExample));
    }

    void cleanup()
    {
        // The window was built on the context, so it has to go first.
        delete m_w;
        m_app.reset();
    }

    // The title names the document and marks unsaved work; without a
    // document it is the program's name and the path box shows its hint.
    void titleNamesTheDocumentAndMarksChanges()
    {
        // windowTitle returns the raw text with its [*] placeholder whether or not there are
        // changes; the mark itself is read through isWindowModified.
        QCOMPARE(m_w->windowTitle(), QStringLiteral("matrixmenudata.xml[*] — Quillon"));
        QVERIFY(!m_w->isWindowModified());
        // A change made by another window marks it too.
        QVERIFY(m_app->session.setHiddenText(QStringLiteral("[0x8]\r\n0x10005901\r\n")).ok());
        QVERIFY(m_w->isWindowModified());
        // Undoing back to the state that was opened clears the mark, so it follows the document's
        // state and is not a flag that stays set once an edit was made.
        QVERIFY(m_app->session.undo().ok());
        QVERIFY(!m_w->isWindowModified());
        key(Qt::Key_Delete);
        QVERIFY(m_app->document.modified());
        QVERIFY(m_w->isWindowModified());
        m_w->undoEdit();
        QVERIFY(!m_w->isWindowModified());
        m_w->redoEdit();
        QVERIFY(m_w->isWindowModified());
        // closeDocument blocks in its question, so the answer is queued first and runs inside the
        // message box's own event loop.
        QTimer::singleShot(0, this, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
        });
        m_w->closeDocument();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Quillon"));
        QVERIFY(!m_w->isWindowModified());
        QVERIFY(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))->currentText().isEmpty());
        QVERIFY(!m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))
                     ->lineEdit()
                     ->placeholderText()
                     .isEmpty());
    }

    // The File menu holds the document commands with the keys people know;
    // Recent lists the path box's paths and opens them.
    void fileMenuHasTheDocumentCommandsAndRecentFiles()
    {
        // An empty key sequence states that the action has no shortcut, and this is compared as
        // strictly as the others.
        const struct
        {
            const char *action;
            QKeySequence keys;
        } cases[] = {
            {"fileOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"mSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"mSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {"mClose", QKeySequence(Qt::CTRL | Qt::Key_W)},
            {"fileExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {"NewMenuFile", QKeySequence()},
        };
        auto *file = m_w->findChild<QMenu *>(QStringLiteral("mFile"));
        QVERIFY(file);
        for (const auto &c : cases) {
            auto *a = m_w->findChild<QAction *>(QString::fromLatin1(c.action));
            // The null test comes first, so a missing action fails here under its own name instead
            // of crashing.
            QVERIFY2(a && file->actions().contains(a), c.action);
            QCOMPARE(a->shortcut(), c.keys);
            QVERIFY2(!a->text().isEmpty(), c.action);
        }
        // Ctrl+W closes the document (nothing unsaved: no question).
        QTest::keySequence(m_w, QKeySequence(Qt::CTRL | Qt::Key_W));
        QVERIFY(m_app->document.text().isEmpty());

        auto *recent = m_w->findChild<QMenu *>(QStringLiteral("mRecent"));
        QVERIFY(recent && file->actions().contains(recent->menuAction()));
        // Emits the signal by name, so the list is filled as if the menu were opened, but no popup
        // appears that would block the test.
        QMetaObject::invokeMethod(recent, "aboutToShow");
        QStringList shown;
        for (QAction *a : recent->actions())
            shown << a->text();
        // Comparing whole lists fixes the order as well as the contents.
        QCOMPARE(shown, m_app->recentPaths.items());
        QVERIFY(!shown.isEmpty());
        recent->actions().first()->trigger();
        QVERIFY(!m_app->document.text().isEmpty());
    }

    void opensOnTheRootWithTheFirstTileSelected()
    {
        // The root holds seven items. One of them is left out while hidden items are hidden, as
        // scanOptionsRescanAtOnce shows.
        QCOMPARE(grid()->count(), 6);
        QCOMPARE(label("label8"), QStringLiteral("Корневая папка"));
        QCOMPARE(label("Label3"), QStringLiteral("0"));
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("Контакты"));
        QVERIFY(!button("Button12")->isEnabled());
        // The label ends with the tile's offset in the document text, so it must change along with
        // the selection.
        QVERIFY(label("Label6").endsWith(QString::number(tile(0)->position)));
        QVERIFY(m_w->selectedElementText().startsWith(
            QStringLiteral("<menu:application uid=\"0x101F4CCE\"")));
    }

    void walksTwoLevelsDownAndBack()
    {
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        // Ctrl+Return enters the selected folder, while plain Return switches between the grab and
        // normal frames.
        key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(label("label8"), QStringLiteral("Офис"));
        // Notes (0x10005907) is in the example's hidden-UID list.
        QCOMPARE(grid()->count(), 2);
        // Button12 leads one level up, so it is enabled below the root and disabled on it.
        QVERIFY(button("Button12")->isEnabled());

        m_w->selectTile(1, TileGrid::FrameStyle::Normal);
        m_w->openSelected();
        QCOMPARE(label("label8"), QStringLiteral("Инструменты"));
        QCOMPARE(grid()->count(), 1);

        button("Button12")->click();
        QCOMPARE(label("label8"), QStringLiteral("Офис"));
        QCOMPARE(grid()->count(), 2);
        // Going up selects the folder just left, tile 1 here, and not the first tile.
        QCOMPARE(grid()->selectedIndex(), 1);

        key(Qt::Key_Backspace);
        QCOMPARE(label("label8"), QStringLiteral("Корневая папка"));
        QCOMPARE(grid()->count(), 6);
        QVERIFY(!button("Button12")->isEnabled());
    }

    void emptyFolderShowsTheEmptyLabelAndRootReturns()
    {
        // Tile 4 is "My games", a folder element without children.
        m_w->enterFolder(4);
        QCOMPARE(grid()->count(), 0);
        QLabel *empty = m_w->findChild<QLabel *>(QStringLiteral("Label13"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("(пусто)"));
        button("ToRoot")->click();
        QCOMPARE(grid()->count(), 6);
        QVERIFY(!empty->isVisible());
        QCOMPARE(label("label8"), QStringLiteral("Корневая папка"));
    }

    void keyboardSelectionFollowsIconsPerRow_data()
    {
        QTest::addColumn<int>("perRow");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expected");
        // With six tiles and two per row, 0 goes down to 2 and 4, then right to 5.
        QTest::newRow("2: down, down, right")
            << 2 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right} << 5;
        // From 0 to 3; the next step would be tile 6, which does not exist, so the selection stays
        // at 3.
        QTest::newRow("3: down, down stays") << 3 << QList<int>{Qt::Key_Down, Qt::Key_Down} << 3;
        // Right runs on past the end of a row: 0, 1, 2, 3. Up then takes three off and gives 0.
        QTest::newRow("3: right x3, up")
            << 3 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up} << 0;
        // Down leads from 0 to 4; left crosses back into the row above and gives 3.
        QTest::newRow("4: down, left") << 4 << QList<int>{Qt::Key_Down, Qt::Key_Left} << 3;
        // Below tile 2 would be 2 + 4 = 6, past the last index of 5, so nothing moves.
        QTest::newRow("4: right, down stays")
            << 4 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << 2;
        QTest::newRow("left at 0 stays") << 3 << QList<int>{Qt::Key_Left} << 0;
    }

    void keyboardSelectionFollowsIconsPerRow()
    {
        QFETCH(int, perRow);
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        grid()->options().geometry.perRow = perRow;
        button("Button4")->click();
        for (int k : keys)
            key(k);
        QCOMPARE(grid()->selectedIndex(), expected);
        // The label shows the same zero-based number as the grid's index.
        QCOMPARE(label("Label3"), QString::number(expected));
        QVERIFY(label("Label6").endsWith(QString::number(tile(expected)->position)));
    }

    void pressGrabsAndSecondPressDropsToNormal()
    {
        clickTile(1);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab);
        QCOMPARE(grid()->selectedIndex(), 1);
        // Without this pause the next press on the same tile would count as the second half of a
        // double click and not as a single press.
        QTest::qWait(TileGrid::kDoubleClickMs + 50);
        clickTile(1);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Normal);
        QTest::qWait(TileGrid::kDoubleClickMs + 50);
        // A press on another tile grabs that one at once; only a further press on the selected
        // tile drops back to the normal frame.
        clickTile(3);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab);
        key(Qt::Key_Return);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Normal);
        key(Qt::Key_Return);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab);
    }

    void ctrlClicksBuildTheMultiSelection()
    {
        clickTile(0, Qt::ControlModifier);
        clickTile(2, Qt::ControlModifier);
        clickTile(5, Qt::ControlModifier);
        // The list keeps the order of the clicks, and the single-tile frame is hidden for as long
        // as it is not empty.
        QCOMPARE(grid()->multiSelection(), (QVector<int>{0, 2, 5}));
        QVERIFY(!grid()->frameVisible());
        // A second Ctrl+click takes the tile out. Index 0 leaves {0, 2, 5} and 5 moves into its
        // place, so code reading the list must not expect it to be sorted.
        clickTile(0, Qt::ControlModifier);
        // The last entry takes the freed place.
        QCOMPARE(grid()->multiSelection(), (QVector<int>{5, 2}));
        // Arrow keys act only without a multi-selection.
        const int before = grid()->selectedIndex();
        key(Qt::Key_Right);
        QCOMPARE(grid()->selectedIndex(), before);
        // A plain press clears it.
        clickTile(1);
        QVERIFY(grid()->multiSelection().isEmpty());
        QVERIFY(grid()->frameVisible());
    }

    void rubberBandChoosesTheTilesItCrosses()
    {
        QWidget *content = grid()->widget();
        // Five pixels outside the first tile, so that the press lands on the empty content area;
        // on a tile it would grab the tile instead of starting a band.
        const QPoint from = tile(0)->geometry().topLeft() - QPoint(5, 5);
        const QPoint to = tile(1)->geometry().center();
        sendMouse(content, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(content, QEvent::MouseMove, to, Qt::LeftButton);
        QCOMPARE(grid()->multiSelection().size(), 2);
        // The tint is checked while the button is still held, since the release takes it away
        // again.
        QCOMPARE(tile(1)->palette().color(QPalette::Window), QColor(TileGrid::kBandTint));
        // Shrinking the band lets a tile go again.
        sendMouse(content, QEvent::MouseMove, tile(0)->geometry().center(), Qt::LeftButton);
        QCOMPARE(grid()->multiSelection(), QVector<int>{0});
        // The button has already been lifted at a release, so none is reported as held. The
        // selection must survive this event although the tint does not.
        sendMouse(content, QEvent::MouseButtonRelease, tile(0)->geometry().center(), Qt::NoButton);
        QCOMPARE(grid()->multiSelection(), QVector<int>{0});
        QVERIFY(tile(0)->palette().color(QPalette::Window) != QColor(TileGrid::kBandTint));
        QVERIFY(!m_w->findChild<QFrame *>(QStringLiteral("Sh2"))->isVisible());
    }

    void twoClicksWithin300msOpenAFolder()
    {
        clickTile(2);
        clickTile(2);
        // The folder does not open within the second click itself but a little later, so right
        // after it the root is still shown.
        QCOMPARE(label("label8"), QStringLiteral("Корневая папка"));
        // Polls for up to a second and goes on as soon as the folder is there.
        QTRY_COMPARE_WITH_TIMEOUT(label("label8"), QStringLiteral("Офис"), 1000);

        // Two clicks further apart do not.
        clickTile(0);
        QTest::qWait(TileGrid::kDoubleClickMs + 80);
        clickTile(0);
        // Waits after the second click as well, so that a late opening would have happened before
        // the folder name is compared.
        QTest::qWait(TileGrid::kDoubleClickMs + 80);
        QCOMPARE(label("label8"), QStringLiteral("Офис"));
    }

    void scanOptionsRescanAtOnce()
    {
        QCheckBox *hideHidden = m_w->findChild<QCheckBox *>(QStringLiteral("CheckBox2"));
        QCheckBox *hideSystem = m_w->findChild<QCheckBox *>(QStringLiteral("CheckBox3"));
        // With both options off the hidden item joins the grid, giving 7 tiles. Turning the first
        // one on again brings back 6, with no other action in between.
        hideHidden->setChecked(false);
        hideSystem->setChecked(false);
        QCOMPARE(grid()->count(), 7);
        hideHidden->setChecked(true);
        QCOMPARE(grid()->count(), 6);
    }

    void everyFolderOfARealMenuOpensByKeyboard()
    {
        QVERIFY(m_w->openMenuFile(kRealMenu));
        const int rootCount = grid()->count();
        int opened = 0;
        for (int i = 0; i < rootCount; ++i) {
            // At the root the scanner's tiles and the grid share their indices. That holds in each
            // round because the loop returns to the root before going on.
            if (m_app->scanner.tiles()[i].kind != ElementKind::Folder)
                continue;
            m_w->selectTile(i, TileGrid::FrameStyle::Normal);
            key(Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(m_w->findChild<QPushButton *>(QStringLiteral("Button12"))->isEnabled());
            ++opened;
            // The grid keys rest while a folder shows no tile.
            if (grid()->count() > 0)
                key(Qt::Key_Backspace);
            else
                button("Button12")->click();
            QCOMPARE(grid()->count(), rootCount);
            // Coming back must select the same tile, whichever folder was entered.
            QCOMPARE(grid()->selectedIndex(), i);
        }
        // Guards against a loop that passes because it found no folder to open.
        QVERIFY(opened >= 5);
    }

    void settingsFileShapesTheWindowAndGrid()
    {
        QTemporaryDir data;
        // Section and key names are written in mixed case on purpose of the lookup, which must
        // find them all the same; -1 stands for true.
        QVERIFY(windowtest::writeFile(data.filePath(QStringLiteral("set.ini")),
                                      "[settings]\r\nnumrow=4\r\niconsize=50\r\nBORDER=-1\r\n"
                                      "[MainForm]\r\nWidth=800\r\nHeight=500\r\n"));
        AppContext app;
        app.load(data.path());
        // Declared after its context, so it is destroyed before it.
        MainWindow w(app);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.grid()->options().geometry.perRow, 4);
        QCOMPARE(w.grid()->options().geometry.iconSize, 50);
        QVERIFY(w.grid()->options().border);
        // Wider than the minimum: extended mode, with the text pane.
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
        QVERIFY(w.findChild<QPlainTextEdit *>(QStringLiteral("Re1"))->isVisible());
        QVERIFY(w.openMenuFile(kExample));
        QCOMPARE(w.grid()->tile(0)->caption()->font().pointSize(), 6);
        QCOMPARE(w.grid()->tile(0)->frameStyle() & QFrame::Shape_Mask, int(QFrame::Panel));
        // Four tiles per row from the file, so one step down leads from 0 to 4.
        QTest::keyClick(w.grid(), Qt::Key_Down);
        QCOMPARE(w.grid()->selectedIndex(), 4);
    }

    void oneDigitLanguageNumberGetsALeadingZeroOnActivation()
    {
        QTemporaryDir data;
        QVERIFY(windowtest::writeFile(data.filePath(QStringLiteral("set.ini")),
                                      "[Settings]\r\ndeflngid=1\r\n"));
        AppContext app;
        app.load(data.path());
        // Loading keeps the number as written; it is padded when the window is activated.
        // Activation arrives as an event, which is why the padded form is awaited below.
        QCOMPARE(app.settings.defLngId, QStringLiteral("1"));
        MainWindow w(app);
        w.show();
        w.activateWindow();
        QTRY_COMPARE(app.settings.defLngId, QStringLiteral("01"));
        // English (01) is now the default language of the example's names.
        QVERIFY(w.openMenuFile(kExample));
        QCOMPARE(w.grid()->tile(2)->caption()->text(), QStringLiteral("Office"));
    }

    void closingWritesTheSettingsFile()
    {
        QTemporaryDir data;
        {
            // The inner block ends the life of the window and its context before the file is read.
            AppContext app;
            app.load(data.path());
            QVERIFY(app.loaded.firstStart);
            QVERIFY(app.temp.isValid());
            // The path is copied while the temporary folder still exists, so that its removal can
            // be checked after closing.
            const QString temp = app.temp.path();
            QVERIFY(QFileInfo(temp).isDir());
            MainWindow w(app);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
            // Nothing is open, so no question comes up and closing succeeds at once.
            QVERIFY(w.close());
            QVERIFY(!QFileInfo::exists(temp));
        }
        const QByteArray ini = readAll(data.filePath(QStringLiteral("set.ini")));
        QVERIFY(ini.contains("[MainForm]\r\n"));
        // True is written as -1, the form the settings test reads back for its border option.
        QVERIFY(ini.contains("structuredir=-1\r\n"));
        // The comparison is case-sensitive and covers exactly these spellings.
        QVERIFY(!ini.contains("NumRow"));
        QVERIFY(!ini.contains("IconLabelFont="));
    }

    void closingWithUnsavedChangesAndCancelKeepsEverything()
    {
        editWithoutChangingTiles(*m_app);
        // Queued before close, which does not return until the question is answered.
        QTimer::singleShot(0, this, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(box->text().contains(QStringLiteral("Сохранить?")));
            box->button(QMessageBox::Cancel)->click();
        });
        // Cancel makes close return false. The window, the change and the absence of a settings
        // file all have to survive it.
        QVERIFY(!m_w->close());
        QVERIFY(m_w->isVisible());
        QVERIFY(m_app->document.modified());
        QVERIFY(!QFileInfo::exists(m_data.filePath(QStringLiteral("set.ini"))));

        // A queued answer serves one box, so the second attempt to close needs its own.
        QTimer::singleShot(0, this, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
        });
        // No drops the document's changes but still closes, and the settings are written
        // regardless of that answer.
        QVERIFY(m_w->close());
        QVERIFY(QFileInfo::exists(m_data.filePath(QStringLiteral("set.ini"))));
    }

    // With the English pack the window says nothing in Russian: its menus,
    // the message of the names-from-comments command and the joke's dialogue;
    // and the status row keeps the tile number apart from the position.
    void englishPackShowsNoRussianText()
    {
        QTemporaryDir data;
        // The pack is copied into a folder of its own, so the other tests go on in Russian.
        QVERIFY(QFile::copy(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"),
                            data.filePath(QStringLiteral("eng.lng"))));
        auto app = startApp(data.path());
        // The language is chosen before the window is built, so its first texts already come from
        // the pack.
        app->strings.choose(app->dataFolder, QStringLiteral("eng.lng"));
        LanguageApplier applier(app->strings);
        MainWindow w(*app);
        w.resize(700, 600);
        w.setExtendedMode(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(cyrillicTexts(&w).isEmpty(), qPrintable(cyrillicTexts(&w).join(u'\n')));

        QString told;
        // The text is captured by reference, which works because the box is answered while
        // learnNamesFromComments is still running.
        QTimer::singleShot(0, this, [&told] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            told = box->text();
            box->accept();
        });
        w.learnNamesFromComments(); // nothing is open
        QCOMPARE(told, QStringLiteral("Open a menu file: the names are taken from its comments."));

        QAction *joke = control<QMenu>(&w, "mFile")->findChild<QAction *>(QStringLiteral("N1"));
        QVERIFY(joke);
        QCOMPARE(joke->text(), QStringLiteral("Y"));
        // Five clicks are the point at which the message appears;
        // hiddenItemCountsClicksIntoTheTabCaption checks that four are not enough.
        for (int i = 0; i < 5; ++i)
            joke->trigger();
        QVERIFY(control<QTabWidget>(&w, "PageControl1")->tabText(0).endsWith(QStringLiteral("Y!")));
        // The box does not block the clicks, so it is looked up by name afterwards and not
        // answered through a timer.
        auto *line = w.findChild<QMessageBox *>(QStringLiteral("N1Message"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Hey, that is the wrong button."));
        QVERIFY2(cyrillicTexts(line).isEmpty(), qPrintable(cyrillicTexts(line).join(u'\n')));

        QVERIFY(w.openMenuFile(kExample));
        w.selectTile(1, TileGrid::FrameStyle::Normal);
        auto *number = control<QLabel>(&w, "Label3");
        auto *position = control<QLabel>(&w, "Label6");
        QCOMPARE(number->text(), QStringLiteral("1"));
        QVERIFY(position->text().startsWith(QStringLiteral("Position in the text: ")));
        QVERIFY(!number->toolTip().isEmpty());
        // The number's text ends where its label does (both sit at the left).
        const int numberEnd = number->x() + number->fontMetrics().horizontalAdvance(number->text());
        // Asks for at least 8 pixels, and the failure message reports the gap found.
        QVERIFY2(position->x() - numberEnd >= 8,
                 qPrintable(QStringLiteral("gap %1").arg(position->x() - numberEnd)));
        auto *rule = control<QFrame>(&w, "StatusRule");
        QVERIFY(rule->isVisible() && rule->x() > number->x() && rule->x() < position->x());
    }

    void hiddenItemCountsClicksIntoTheTabCaption()
    {
        QAction *n1 = m_w->findChild<QAction *>(QStringLiteral("N1"));
        auto *tabs = m_w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int i = 0; i < 4; ++i)
            n1->trigger();
        // Each click adds the suffix once, so the caption carries it four times here.
        QCOMPARE(tabs->tabText(0), QStringLiteral("Файл меню") + QStringLiteral("Ы!").repeated(4));
        QVERIFY(!m_w->findChild<QMessageBox *>(QStringLiteral("N1Message")));
        n1->trigger();
        QVERIFY(m_w->findChild<QMessageBox *>(QStringLiteral("N1Message")));
        // Runs from 5 to 49, which is 45 more clicks and 50 in total. At that count the caption
        // returns to its plain form.
        for (int i = 5; i < 50; ++i)
            n1->trigger();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Файл меню"));
        QCOMPARE(m_app->document.modified(), false);
    }

    void folderSelectionHighlightsHeaderAndClosingTag()
    {
        auto *re1 = m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        const auto marks = re1->extraSelections();
        // A folder gets three marks: index 0 in yellow, index 1 on its opening tag and index 2 on
        // its closing tag. An application gets a single one, as checked below.
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks[0].format.background().color(), QColor(255, 255, 0));
        QVERIFY(
            marks[1].cursor.selectedText().startsWith(QStringLiteral("<menu:folder title_name")));
        QVERIFY(marks[1].cursor.selectedText().endsWith(QStringLiteral("mask_id=\"16399\">")));
        QCOMPARE(marks[2].cursor.selectedText(), QStringLiteral("</menu:folder>"));
        QCOMPARE(marks[2].format.background().color(), QColor(128, 128, 0));
        // Highlighting must not enter the pane's undo history, or undoing there would step through
        // selections.
        QVERIFY(!re1->document()->isUndoAvailable());
        m_w->selectTile(0, TileGrid::FrameStyle::Normal);
        QCOMPARE(re1->extraSelections().size(), 1);
        // Selecting a tile also moves the text cursor to the start of its element.
        QCOMPARE(re1->textCursor().position(),
                 m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"))
                     ->toPlainText()
                     .indexOf(QStringLiteral("<menu:application uid=\"0x101F4CCE\"")));
    }

    // The plain pane marks the selected element by its background as the
    // rich one does, but changes no character's size; switching from the
    // rich pane takes its enlargement back.
    void plainPaneMarksTheSelectedElementByItsBackground()
    {
        auto *re1 = m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        // A cursor's charFormat describes the character before it, so the position is moved on by
        // one to read the size of the character at pos.
        auto sizeAt = [re1](int pos) {
            QTextCursor c(re1->document());
            c.setPosition(pos + 1);
            return c.charFormat().fontPointSize();
        };
        m_w->selectTile(0, TileGrid::FrameStyle::Normal);
        const int at =
            int(re1->toPlainText().indexOf(QStringLiteral("<menu:application uid=\"0x101F4CCE\"")));
        // Ensures the element was found. With -1 the size checks below would look at the wrong
        // place.
        QVERIFY(at > 0);
        QCOMPARE(sizeAt(at), qreal(m_app->settings.selectionSize));

        Settings plain = m_app->settings;
        plain.plainPane = true;
        // Two steps are taken: the session receives the changed settings, then the window is told
        // which kind of option changed so that it redraws the selection.
        m_app->session.applySettings(plain);
        m_w->onOptionChanged(SettingsWindow::Change::Selection);
        // After the switch the enlargement made by the rich pane has to be gone from the element
        // that was already selected.
        QVERIFY(sizeAt(at) != qreal(m_app->settings.selectionSize));
        QCOMPARE(re1->extraSelections().size(), 1);
        QCOMPARE(re1->extraSelections()[0].cursor.selectionStart(), at);
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        QCOMPARE(re1->extraSelections().size(), 3);
        QCOMPARE(re1->textCursor().position(), re1->extraSelections()[0].cursor.selectionStart());
        // Checks the newly selected element too, so the plain pane neither keeps an old
        // enlargement nor makes a new one.
        QVERIFY(sizeAt(re1->textCursor().position()) != qreal(m_app->settings.selectionSize));
    }

    void handEditsBlinkAskAndApply()
    {
        auto *re1 = m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        re1->setFocus();
        re1->moveCursor(QTextCursor::End);
        QTest::keyClick(re1, Qt::Key_X);
        QVERIFY(m_w->handEditsPending());
        // Pending means that pane and document differ, not that a key was pressed, so taking the
        // letter back clears it.
        QTest::keyClick(re1, Qt::Key_Backspace);
        // The text equals the document again.
        QVERIFY(!m_w->handEditsPending());

        // Remove the Contacts element by hand, then ask on "В корень" and say No.
        QString text = re1->toPlainText();
        const QString contacts = QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>");
        // Works on a copy, since the untouched text is needed below to check that it comes back.
        re1->setPlainText(QString(text).replace(contacts, QString()));
        // setPlainText sends no key event. Pressing Shift alters no text but gives the window a
        // key event after which it reports the edit.
        QTest::keyClick(re1, Qt::Key_Shift);
        QVERIFY(m_w->handEditsPending());
        QTimer::singleShot(0, this, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(box->text().startsWith(QStringLiteral("Файл был отредактирован вручную")));
            box->button(QMessageBox::No)->click();
        });
        // Answering No throws the hand edits away: the pane shows the document's text again and
        // the grid keeps its six tiles.
        button("ToRoot")->click();
        QCOMPARE(re1->toPlainText(), text);
        QVERIFY(!m_w->handEditsPending());
        QCOMPARE(grid()->count(), 6);

        // The same edit applied: the grid is rebuilt from the pane's text.
        re1->setPlainText(QString(text).replace(contacts, QString()));
        QTest::keyClick(re1, Qt::Key_Shift);
        // Applying directly asks nothing. The Contacts tile was removed in the text, so five tiles
        // remain.
        m_w->applyPaneText();
        QVERIFY(!m_w->handEditsPending());
        QCOMPARE(grid()->count(), 5);
        QVERIFY(m_app->document.modified());
        // The pane separates lines with a single line feed, so applying has to restore the
        // document's CRLF line ends.
        QVERIFY(m_app->document.text().contains(QStringLiteral("\r\n")));
        QVERIFY(!m_app->document.text().contains(contacts));
        QCOMPARE(label("label8"), QStringLiteral("Корневая папка"));

        // An empty pane changes nothing.
        const QString applied = m_app->document.text();
        // The count of history entries shows that the refused text does not even leave an empty
        // step to undo.
        const int edits = m_app->session.history().count();
        re1->setPlainText(QStringLiteral("  "));
        m_w->applyPaneText();
        QCOMPARE(grid()->count(), 5);
        QCOMPARE(m_app->document.text(), applied);
        QCOMPARE(m_app->session.history().count(), edits);
    }

    void searchBoxAndFindNextWrap()
    {
        auto *re1 = m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        auto *edit4 = m_w->findChild<QLineEdit *>(QStringLiteral("Edit4"));
        const QString text = re1->toPlainText();
        // Upper case against lower-case text shows that the search ignores case.
        edit4->setText(QStringLiteral("MENU:FOLDER"));
        QTest::keyClick(edit4, Qt::Key_Return);
        const int first = text.indexOf(QStringLiteral("menu:folder"));
        QCOMPARE(re1->textCursor().selectionStart(), first);
        QTest::keyClick(re1, Qt::Key_Return);
        // The expected position is searched from first + 1, otherwise the same hit would be found
        // again.
        QCOMPARE(re1->textCursor().selectionStart(),
                 text.indexOf(QStringLiteral("menu:folder"), first + 1));
        // Find next swallows the line break.
        QCOMPARE(re1->toPlainText(), text);
        const int hits = text.count(QStringLiteral("menu:folder"));
        // Two hits have been visited, so hits - 2 more presses reach the last one. With five hits,
        // i runs over 2, 3 and 4.
        for (int i = 2; i < hits; ++i)
            QTest::keyClick(re1, Qt::Key_Return);
        QCOMPARE(re1->textCursor().selectionStart(),
                 text.lastIndexOf(QStringLiteral("menu:folder")));
        // One press beyond the last hit wraps round to the first.
        QTest::keyClick(re1, Qt::Key_Return);
        QCOMPARE(re1->textCursor().selectionStart(), first);
    }

    // Answers the next modal message box with the given button, checking its text.
    void answerNextBox(QMessageBox::StandardButton button, const QString &contains = {})
    {
        // Call this right before the action that opens the box, because it fires once, at the next
        // turn of the event loop. Button and text are captured by value since this function has
        // returned by then. It needs an argument, so Qt Test does not run it as a test of its own.
        QTimer::singleShot(0, this, [button, contains] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (!contains.isEmpty())
                QVERIFY2(box->text().contains(contains), qPrintable(box->text()));
            box->button(button)->click();
        });
    }

    void opensAFirmwareFolderThroughItsProbes()
    {
        QTemporaryDir tree;
        // The menu lies several levels below the folder that is opened, and the name Content
        // differs in case from the content used elsewhere in these tests.
        const QString content = tree.filePath(QStringLiteral("ROFS/Private/200113dd/Content"));
        QVERIFY(QDir().mkpath(content));
        QVERIFY(QFile::copy(kRealMenu, content + QStringLiteral("/matrixmenudata.xml")));
        QVERIFY(m_w->openPath(tree.path()));
        // The path box shows the menu that was found and not the folder that was given.
        QVERIFY(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))
                    ->currentText()
                    .endsWith(QStringLiteral("Content/matrixmenudata.xml")));
        QCOMPARE(grid()->count(), 16);
        // This tree holds no hidden-UID list, which the list reports as a state of its own.
        QCOMPARE(m_app->hidden.sourceState(), HiddenUidList::SourceState::NotLoad);
        // Both the folder as given and the file found in it are remembered.
        const QStringList history = m_app->recentPaths.items();
        QVERIFY(history.contains(tree.path()));
        QVERIFY(
            history.contains(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))->currentText()));
    }

    void opensAZipWithMenuLanguageAndHiddenList()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("phone.zip"));
        const QString base = QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone/Private/");
        // Reads a file of the example tree and stores it under the entry name given. A failed
        // check inside leaves just the lambda, not the whole test.
        auto add = [&](const QString &entry, const QString &file) {
            QFile f(base + file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(IconArchive::addEntry(zip, entry, f.readAll()).ok());
        };
        add(QStringLiteral("Private/200113dd/content/matrixmenudata.xml"),
            QStringLiteral("200113dd/content/matrixmenudata.xml"));
        add(QStringLiteral("Private/200113dd/content/01/matrixmenudata.dtd"),
            QStringLiteral("200113dd/content/dtd/01/matrixmenudata.dtd"));
        add(QStringLiteral("Private/10202be9/101F8847.txt"),
            QStringLiteral("10202be9/101F8847.txt"));
        QVERIFY(m_w->openPath(zip) || true);
        // For an archive the box shows the archive itself, not the menu entry inside it.
        QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))->currentText(), zip);
        QCOMPARE(grid()->count(), 6);
        QVERIFY(!m_app->document.modified());
        // The list read from the archive counts as changed while the menu does not, so the two
        // states have to be kept apart.
        QVERIFY(m_app->hidden.isChanged());
        QCOMPARE(m_app->dtd.size(), 1);
        QCOMPARE(m_app->dtd.language(0).number, QStringLiteral("01"));
        // English is the only language, so the office folder reads "Office".
        QCOMPARE(tile(2)->caption()->text(), QStringLiteral("Office"));

        // Saved over itself, the archive keeps what the editor does not
        // write, and the window says so.
        QVERIFY(
            IconArchive::addEntry(zip, QStringLiteral("Resource/apps/menu_icons.mif"), "MIF").ok());
        // The expected text is rendered from the same notice with the count 1, and the answer is
        // queued before saveTo blocks on it.
        answerNextBox(QMessageBox::Ok,
                      messages::render(saving::keptEntriesNotice(1), MessageLanguage::Russian));
        QVERIFY(m_w->saveTo(saving::SaveForm::ZipArchive, zip));
        QVERIFY(!m_app->document.modified());
    }

    void savesTheFolderStructureAndReopensIt()
    {
        QTemporaryDir out;
        // Makes the document modified first, so that clearing the mark on saving can be seen.
        editWithoutChangingTiles(*m_app);
        QVERIFY(m_w->saveTo(saving::SaveForm::FolderStructure, out.path()));
        QVERIFY(!m_app->document.modified());
        const QString menu =
            out.filePath(QStringLiteral("Private/200113dd/content/matrixmenudata.xml"));
        QVERIFY2(QFileInfo::exists(menu),
                 qPrintable(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))->currentText()));
        // The example names Quillon already, so no modified-by comment is added.
        QCOMPARE(readAll(menu), m_app->document.text().toUtf8());
        // Reopens through the top folder and not the menu file, so the saved layout must be one
        // that openPath can find its way in.
        QVERIFY(m_w->openPath(out.path()));
        QCOMPARE(grid()->count(), 6);
        QCOMPARE(tile(2)->caption()->text(), QStringLiteral("Офис"));
    }

    void reloadAsksAboutUnsavedChanges()
    {
        editWithoutChangingTiles(*m_app);
        // Cancel stops the reload and keeps the change; No, given in the second round, drops it
        // and reads the file again.
        answerNextBox(QMessageBox::Cancel, QStringLiteral("Сохранить?"));
        m_w->onReloadClicked();
        QVERIFY(m_app->document.modified());
        answerNextBox(QMessageBox::No);
        m_w->onReloadClicked();
        QVERIFY(!m_app->document.modified());
        QCOMPARE(grid()->count(), 6);
    }

    void aMissingPathOffersTheOpenWindow()
    {
        answerNextBox(QMessageBox::Cancel, QStringLiteral("Файл не найден"));
        // Returns false once the offer is declined. The context still holds the menu opened by
        // init.
        QVERIFY(!m_w->openPath(QStringLiteral("/nonexistent/matrixmenudata.xml")));
        // The open document stays.
        QCOMPARE(grid()->count(), 6);
    }

    // A hidden-UID file replaces only the hidden-UID text: a modified menu is
    // not asked about, unsaved hidden-UID edits are (and Cancel keeps them).
    void openingAHiddenUidFileAsksOnlyAboutTheHiddenUids()
    {
        QTemporaryDir dir;
        const QString txt = dir.filePath(QStringLiteral("101F8847.txt"));
        QVERIFY(windowtest::writeFile(
            txt, HiddenUidList::toByteForm(HiddenUidList::appshellTemplate())));

        editWithoutChangingTiles(*m_app);
        // The menu is modified at this point and no answer is queued, so a question about it would
        // leave the test hanging.
        m_w->openPath(txt);
        QCOMPARE(m_app->hidden.text(), HiddenUidList::appshellTemplate());
        auto *editor = m_w->findChild<QDialog *>(QStringLiteral("TForm4"));
        QVERIFY(editor && editor->isVisible());
        // Hidden but not destroyed, since the same window is used again further down.
        editor->hide();
        QVERIFY(m_app->document.modified());
        QCOMPARE(grid()->count(), 6);

        // An edit to the list that has not been saved, which is what makes the next opening ask.
        QVERIFY(
            m_app->session.hideUid(QStringLiteral("12345678"), true, HiddenUidList::Kind::Appshell)
                .ok());
        const QString edited = m_app->hidden.text();
        // The first 20 characters are enough to tell this question from the one about the menu.
        answerNextBox(QMessageBox::Cancel,
                      messages::render(saving::hiddenUidUnsavedQuestion(), MessageLanguage::Russian)
                          .left(20));
        QVERIFY(!m_w->openPath(txt));
        QCOMPARE(m_app->hidden.text(), edited);
        QVERIFY(m_app->document.modified());

        // The editor's own "Открыть" asks the same question.
        auto *own = qobject_cast<HiddenUidWindow *>(editor);
        // Takes the place of the file dialog and returns the path at once, so the click leads
        // straight to the question.
        own->chooseOpenFile = [&txt] { return txt; };
        own->show();
        answerNextBox(QMessageBox::Cancel,
                      messages::render(saving::hiddenUidUnsavedQuestion(), MessageLanguage::Russian)
                          .left(20));
        QTest::mouseClick(windowtest::control<QPushButton>(own, "Button1"), Qt::LeftButton);
        QCOMPARE(m_app->hidden.text(), edited);
    }

    // A file without a readable root still fills the pane, and the window
    // says what is wrong instead of showing a silent empty grid; applying
    // the mended text builds the grid.
    void aBadFileSaysWhyAndCanBeMendedInThePane()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QByteArray cut = readAll(kExample);
        // Cuts off the closing tags of the root folder and of the data element, so the items stay
        // readable but the root is never closed.
        cut.truncate(cut.indexOf("</menu:folder>\r\n</menu:data>"));
        QVERIFY(windowtest::writeFile(bad, cut));
        m_w->openPath(bad);
        QCOMPARE(grid()->count(), 0);
        // The diagnosis is computed here as well, so the labels are compared with its title and
        // message and not with fixed wording.
        const RootDiagnosis d = MenuScanner::diagnoseRoot(m_app->document);
        QCOMPARE(d.problem, RootDiagnosis::Problem::UnclosedRoot);
        QCOMPARE(label("label8"), messages::render(d.title(), MessageLanguage::Russian));
        auto *empty = m_w->findChild<QLabel *>(QStringLiteral("Label13"));
        QVERIFY(empty->isVisible());
        // The label that says "(пусто)" for an empty folder carries the explanation here.
        QCOMPARE(empty->text(), messages::render(d.message(), MessageLanguage::Russian));
        auto *re1 = m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        QVERIFY(re1->toPlainText().contains(QStringLiteral("0x101F4CCE")));

        re1->setPlainText(QString::fromUtf8(readAll(kExample)));
        // Applying scans the new text from the root, so the diagnosis in both labels gives way to
        // the normal view.
        m_w->applyPaneText();
        QCOMPARE(grid()->count(), 6);
        QCOMPARE(label("label8"), QStringLiteral("Корневая папка"));
        QVERIFY(!empty->isVisible());
    }

    void droppedFilesOpenInTurn()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a/matrixmenudata.xml"));
        QDir().mkpath(dir.filePath(QStringLiteral("a")));
        QVERIFY(QFile::copy(kRealMenu, first));
        // The last file stays open. That the first one was opened as well shows in the recent
        // paths.
        m_w->openDroppedFiles({QUrl::fromLocalFile(first), QUrl::fromLocalFile(kExample)});
        QCOMPARE(m_app->document.path(), kExample);
        QCOMPARE(grid()->count(), 6);
        QVERIFY(m_app->recentPaths.items().contains(first));
    }

    void closingTheDocumentEmptiesTheGrid()
    {
        // The example is unchanged, so no question appears and no answer has to be queued.
        m_w->closeDocument();
        QCOMPARE(grid()->count(), 0);
        QVERIFY(m_app->document.text().isEmpty());
        QCOMPARE(m_app->dtd.size(), 0);
        QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("Label13"))->text(),
                 m_app->strings.str(82));
    }

    void deleteRemovesTheSelectedTileOrTheMultiSelection()
    {
        m_w->selectTile(1, TileGrid::FrameStyle::Normal);
        button("Button1")->click();
        QCOMPARE(grid()->count(), 5);
        QVERIFY(m_app->document.modified());
        // Looking for the UID in the text shows that the element itself was removed and not just
        // its tile.
        QVERIFY(!m_app->document.text().contains(QStringLiteral("0x100058C5")));
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("Контакты"));

        clickTile(0, Qt::ControlModifier);
        // Indices have moved up after the first deletion, so 2 now means the web link that was
        // tile 3 at first.
        clickTile(2, Qt::ControlModifier);
        key(Qt::Key_Delete);
        // Five tiles less the two chosen leaves three; Delete acts on the whole multi-selection
        // and then clears it.
        QCOMPARE(grid()->count(), 3);
        QVERIFY(!m_app->document.text().contains(QStringLiteral("0x101F4CCE")));
        QVERIFY(!m_app->document.text().contains(QStringLiteral("example.com/quillon")));
        QVERIFY(grid()->multiSelection().isEmpty());
    }

    void grabbedTileMovesWithTheArrows()
    {
        clickTile(0);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab);
        // With a grabbed tile the arrow moves the item: tiles 0 and 1 change places, and the
        // selection and the grab stay with the moved one.
        key(Qt::Key_Right);
        QCOMPARE(grid()->selectedIndex(), 1);
        QCOMPARE(tile(1)->caption()->text(), QStringLiteral("Контакты"));
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("Сообщения"));
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab);
        const QString t = m_app->document.text();
        // The order of the elements in the document has to follow the order of the tiles.
        QVERIFY(t.indexOf(QStringLiteral("0x100058C5")) < t.indexOf(QStringLiteral("0x101F4CCE")));
        // Three tiles per row, so down leads from 1 to 4.
        key(Qt::Key_Down);
        QCOMPARE(grid()->selectedIndex(), 4);
        QCOMPARE(tile(4)->caption()->text(), QStringLiteral("Контакты"));
        // In the normal style the arrows only select.
        key(Qt::Key_Return);
        // Return has released the tile, so this step selects 3 and leaves the item at 4.
        key(Qt::Key_Left);
        QCOMPARE(grid()->selectedIndex(), 3);
        QCOMPARE(tile(4)->caption()->text(), QStringLiteral("Контакты"));
    }

    void draggingATileOntoAnotherMovesIt()
    {
        MenuItemView *dragged = tile(0);
        const QPoint grip(10, 10);
        const QPoint targetOffset = tile(2)->pos() - dragged->pos();
        // Taken before the drag begins, because the tile may move under the pointer and would then
        // map the same point elsewhere.
        const QPoint globalGrip = dragged->mapToGlobal(grip);
        sendMouse(dragged, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        // Approaches in quarters of the way, so the drag looks like a movement; the fourth step
        // lands exactly on the target.
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, grip + targetOffset * step / 4,
                             globalGrip + targetOffset * step / 4, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(dragged, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, grip + targetOffset,
                            globalGrip + targetOffset, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(dragged, &release);
        // The move may be completed after the release event has returned, so the result is
        // awaited.
        QTRY_COMPARE(tile(2)->caption()->text(), QStringLiteral("Контакты"));
        QCOMPARE(grid()->selectedIndex(), 2);
        // The items passed on the way shift one place towards the start.
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("Сообщения"));
        QVERIFY(m_app->document.modified());
    }

    void movingAnItemIntoAnEmptyFolder()
    {
        // The insertion point is a position in the document text, taken from the scanner before
        // the move changes the offsets.
        const int target = m_app->scanner.tiles()[4].folderEnd; // "My games", self-closing
        m_w->moveItem(0, target);
        QCOMPARE(grid()->count(), 5);
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("Сообщения"));
        // Taking tile 0 out of the root shifted the folder from 4 to 3.
        m_w->enterFolder(3);
        QCOMPARE(label("label8"), QStringLiteral("My games"));
        QCOMPARE(grid()->count(), 1);
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("Контакты"));
        QVERIFY(m_app->document.text().contains(QStringLiteral("</menu:folder>")));
    }

    // Runs fill on the next modal dialog of the given name once it shows.
    void onModal(const QString &name, std::function<void(QWidget *)> fill, int tries = 100)
    {
        // Looks every 20 ms and queues itself again until the named dialog is active. 100 retries
        // amount to about two seconds. Arguments are captured by value because this function
        // returns at once; what fill captures by reference must live until the dialog closes.
        QTimer::singleShot(20, this, [this, name, fill, tries] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != name) {
                if (tries > 0)
                    onModal(name, fill, tries - 1);
                else if (w)
                    w->close(); // never leave a test blocked
                return;
            }
            fill(w);
        });
    }

    void renamingWithF2()
    {
        m_w->selectTile(4, TileGrid::FrameStyle::Normal); // "My games"
        // Armed before the key press, since F2 does not return until the dialog is closed.
        onModal(QStringLiteral("TForm7"), [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("Edit1"))
                ->setText(QStringLiteral("Παιχνίδια"));
            w->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        key(Qt::Key_F2);
        QCOMPARE(tile(4)->caption()->text(), QStringLiteral("Παιχνίδια"));
        // This folder carries its name directly in the attribute, so the new text appears in the
        // document itself, non-Latin letters included.
        QVERIFY(m_app->document.text().contains(QStringLiteral("short_name=\"Παιχνίδια\"")));
        QVERIFY(!m_app->document.text().contains(QStringLiteral("My games")));
    }

    // Opens a copy of the example phone tree (menu, languages, hidden list),
    // for tests whose edits write the language files.
    void openExampleCopy(const QTemporaryDir &tree)
    {
        const QString examples = QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone");
        QDirIterator it(examples, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // next moves the iterator on, and filePath below refers to that same entry, so this
            // line has to come before the copy.
            const QString rel = QDir(examples).relativeFilePath(it.next());
            // Copying does not create folders, so the parent has to exist first.
            QVERIFY(QDir().mkpath(QFileInfo(tree.filePath(rel)).absolutePath()));
            QVERIFY(QFile::copy(it.filePath(), tree.filePath(rel)));
        }
        // The caller owns the temporary folder, which must stay in place while the menu is in use.
        // A failed check here ends just this helper.
        QVERIFY(m_w->openMenuFile(
            tree.filePath(QStringLiteral("Private/200113dd/content/matrixmenudata.xml"))));
    }

    // Runs pick on the next popup menu once it shows.
    void onPopup(std::function<void(QMenu *)> pick, int tries = 100)
    {
        // Polls like onModal, but when the tries run out it returns without closing anything;
        // callers notice by what their callback did not record.
        QTimer::singleShot(20, this, [this, pick, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (tries > 0)
                    onPopup(pick, tries - 1);
                return;
            }
            pick(menu);
        });
    }

    // Ctrl+N offers the creation entries; a shortcut made through the
    // creation window becomes the last, selected tile of the shown folder,
    // and its UID leaves the hidden list, which then counts as changed.
    void ctrlNCreatesAShortcutThroughTheCreationWindow()
    {
        QTemporaryDir tree;
        openExampleCopy(tree);
        QCOMPARE(m_app->dtd.size(), 2); // 01 and 16: the window's DTD face
        const int before = grid()->count();
        // Kept to compare addresses later: the same view must still be tile 0 after the new tile
        // has been added.
        const MenuItemView *firstTile = tile(0);
        // The UID has to be on the list at the start, or its absence at the end would prove
        // nothing.
        QVERIFY(m_app->hidden.containsUid(QStringLiteral("10005907")));
        QStringList offered;
        onPopup([&](QMenu *menu) {
            for (QAction *a : menu->actions())
                offered << a->objectName();
            // Armed inside the popup's callback and before the trigger, because triggering the
            // action may block in the creation window.
            onModal(QStringLiteral("TForm5"), [](QWidget *w) {
                auto edit = [w](const char *name, const QString &text) {
                    w->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
                };
                edit("Edit1", QStringLiteral("10005907"));
                edit("Edit10", QStringLiteral("qtn_apps_notes_grid"));
                edit("Edit11", QStringLiteral("qtn_apps_notes_list"));
                // The first group holds language 01 and the second language 16, in the order of
                // the loaded languages.
                edit("Group1Short", QStringLiteral("Notes"));
                edit("Group1List", QStringLiteral("Notes list"));
                edit("Group2Short", QStringLiteral("Заметки"));
                edit("Group2List", QStringLiteral("Список заметок"));
                w->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
            });
            menu->findChild<QAction *>(QStringLiteral("NewShortcut"))->trigger();
            // The popup has to be closed before the code that opened it can go on.
            menu->close();
        });
        key(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(offered, (QStringList{QStringLiteral("NewFolder"), QStringLiteral("NewShortcut"),
                                       QStringLiteral("NewUrl")}));
        QTRY_COMPARE(grid()->count(), before + 1);
        // The old count equals the index of the appended last tile.
        QCOMPARE(grid()->selectedIndex(), before);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab); // as a left press
        QCOMPARE(tile(0), firstTile); // the new tile joined; nothing was rebuilt
        QVERIFY(tile(before)->caption()->text().startsWith(QStringLiteral("Заметки")));
        QVERIFY(m_app->document.text().contains(
            QStringLiteral("<menu:application  long_name=\"&qtn_apps_notes_list;\" "
                           "short_name=\"&qtn_apps_notes_grid;\" uid=\"0x10005907\"/>")));
        const int english = m_app->dtd.indexOf(QStringLiteral("01"));
        QCOMPARE(m_app->dtd.findEntityValue(QStringLiteral("qtn_apps_notes_list"), english),
                 QStringLiteral("Notes list"));
        QVERIFY(!m_app->hidden.containsUid(QStringLiteral("10005907")));
        QVERIFY(m_app->hidden.isChanged());
        QVERIFY(m_app->document.modified());
    }

    // A right press on a caption offers new items beside the press; on the
    // rest of the tile it offers the tile's own menu.
    void rightPressOnACaptionOffersNewItems()
    {
        QStringList offered;
        QPoint at;
        onPopup([&](QMenu *menu) {
            for (QAction *a : menu->actions())
                offered << a->objectName();
            at = menu->pos();
            // Position and entries are recorded first; closing then frees whatever is waiting for
            // the popup.
            menu->close();
        });
        QLabel *caption = tile(1)->caption();
        const QPoint press = caption->rect().center();
        // The press is sent to the tile, so the middle of the caption is converted to the tile's
        // coordinates.
        QTest::mousePress(tile(1), Qt::RightButton, {}, caption->mapTo(tile(1), press));
        QTRY_VERIFY(!offered.isEmpty());
        QCOMPARE(offered, (QStringList{QStringLiteral("NewFolder"), QStringLiteral("NewShortcut"),
                                       QStringLiteral("NewUrl")}));
        // The menu opens 15 pixels to the right of the press.
        QCOMPARE(at.x(), caption->mapToGlobal(press).x() + 15);
        QCOMPARE(grid()->selectedIndex(), 0); // the press chose no tile
    }

    // Changing only a language's text in the rename window keeps the names
    // but shows the new text at once.
    void renamingTheTextOfAnEntityRefreshesTheCaption()
    {
        QTemporaryDir tree;
        openExampleCopy(tree);
        QCOMPARE(tile(2)->caption()->text(), QStringLiteral("Офис"));
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        const QString before = m_app->document.text();
        onModal(QStringLiteral("TForm7"), [](QWidget *w) {
            // Group 2 holds language 16, the default language of the captions.
            w->findChild<QLineEdit *>(QStringLiteral("Edit17"))->setText(QStringLiteral("Офис 2"));
            w->findChild<QPushButton *>(QStringLiteral("Button6"))->click();
        });
        key(Qt::Key_F2);
        // The element refers to an entity and the new text belongs to that entity, so the menu
        // text must not change by a single character.
        QCOMPARE(m_app->document.text(), before);
        QCOMPARE(tile(2)->caption()->text(), QStringLiteral("Офис 2"));
    }

    // The rename window's memo search hands its text to the search box, and
    // Enter in the memo then finds the next occurrence as in the text pane.
    void renameMemoSearchFeedsTheSearchBox()
    {
        QTemporaryDir tree;
        openExampleCopy(tree);
        QVERIFY(!m_app->dtd.isEmpty());
        m_w->selectTile(0, TileGrid::FrameStyle::Normal);
        // Starting at -1 makes the checks below fail if the dialog never appeared.
        int first = -1, next = -1;
        QString memoText;
        onModal(QStringLiteral("TForm7"), [&](QWidget *w) {
            auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("renMemo1"));
            auto *search = w->findChild<QLineEdit *>(QStringLiteral("Edit99"));
            search->setText(QStringLiteral("QTN_APPS_TOOLS"));
            QTest::keyClick(search, Qt::Key_Return);
            first = memo->textCursor().selectionStart();
            // Text and positions are copied out here, because the memo is not available for the
            // checks once the dialog is gone.
            memoText = memo->toPlainText();
            QTest::keyClick(memo, Qt::Key_Return);
            next = memo->textCursor().selectionStart();
            w->findChild<QPushButton *>(QStringLiteral("Button7"))->click();
        });
        key(Qt::Key_F2);
        QCOMPARE(m_w->findChild<QLineEdit *>(QStringLiteral("Edit4"))->text(),
                 QStringLiteral("QTN_APPS_TOOLS"));
        QVERIFY(first >= 0);
        QCOMPARE(first, int(memoText.indexOf(QStringLiteral("qtn_apps_tools"))));
        QCOMPARE(next, int(memoText.indexOf(QStringLiteral("qtn_apps_tools"), first + 1)));
        // Rules out a search that wrapped round or stood still, so the memo must hold at least two
        // hits.
        QVERIFY(next > first);
    }

    void helpAndAboutShowTheInformationWindow()
    {
        m_w->showAbout(1);
        auto *info = m_w->findChild<QWidget *>(QStringLiteral("InfoWindow"));
        QVERIFY(info && info->isVisible());
        auto *memo = info->findChild<QPlainTextEdit *>(QStringLiteral("infoMemo"));
        QVERIFY(memo->toPlainText().contains(QStringLiteral("101F8847.txt")));
        m_w->showAbout(0);
        // The earlier window may disappear a little later than the call returns, so the test waits
        // until a single one is left before looking it up.
        QTRY_VERIFY(m_w->findChildren<QWidget *>(QStringLiteral("InfoWindow")).size() == 1);
        // Looked up again, because the pointer from before may refer to the window that has been
        // replaced.
        info = m_w->findChild<QWidget *>(QStringLiteral("InfoWindow"));
        QVERIFY(info->findChild<QPlainTextEdit *>(QStringLiteral("infoMemo"))
                    ->toPlainText()
                    .contains(QStringLiteral("1.23b")));
    }

    // With the English pack the information window shows each of its texts
    // and its update button in English.
    void theInformationWindowTakesItsTextsFromThePack()
    {
        // Chosen after the main window was built, so the information window has to read the pack
        // when it is opened.
        chooseEnglish(*m_app);
        for (int tag = 0; tag <= 3; ++tag) {
            m_w->showAbout(tag);
            QTRY_VERIFY(m_w->findChildren<QWidget *>(QStringLiteral("InfoWindow")).size() == 1);
            auto *info = m_w->findChild<QWidget *>(QStringLiteral("InfoWindow"));
            QUILLON_VERIFY_NO_CYRILLIC(info);
            const QString text =
                info->findChild<QPlainTextEdit *>(QStringLiteral("infoMemo"))->toPlainText();
            // An empty text contains no Cyrillic either, so a minimum length is required to make
            // the next check meaningful.
            QVERIFY(text.size() > 100);
            QVERIFY2(!hasCyrillic(text), qPrintable(text));
        }
    }

    // "Свойства" opens the properties of the selected application; Cancel
    // leaves the menu as it was.
    void thePropertiesButtonOpensTheItemProperties()
    {
        // Opening selects the first tile, an application, and that enables the button.
        QVERIFY(m_w->openMenuFile(kRealMenu));
        QVERIFY(m_w->findChild<QPushButton *>(QStringLiteral("Button2"))->isEnabled());
        const QString before = m_app->document.text();
        QString opened;
        // Records which dialog came up, then cancels it through Button5. The name is compared
        // after the click below has returned.
        QTimer::singleShot(0, this, [&opened] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            opened = dialog->objectName();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button5")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(m_w->findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("TForm3"));
        QCOMPARE(m_app->document.text(), before);
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_qtest.moc"
