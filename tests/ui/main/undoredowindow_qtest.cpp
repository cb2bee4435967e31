// Undo and redo in the main window (offscreen): Ctrl+Z / Ctrl+Y and the Edit
// menu take back and redo a grid delete, a rename with entity identifiers
// (the DTD files on disk too) and a text-pane Apply; the grid, the selection
// and the text pane follow, and the modified flag follows the history.
#include "ui/main/mainwindow.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace windowtest;

class UndoRedoWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Assigning a new directory in init destroys the previous one, by which time cleanup has
    // already dropped the window and the application state that worked on it.
    std::unique_ptr<QTemporaryDir> m_files; // every case edits its own copy
    QString m_menu;
    // Declared ahead of m_w, so that on destruction too the window goes first; it was constructed
    // from *m_app.
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<MainWindow> m_w;

    TileGrid *grid() { return m_w->grid(); }
    QAction *action(const char *name) { return m_w->findChild<QAction *>(QLatin1String(name)); }
    QString caption(int i) { return grid()->tile(i)->caption()->text(); }
    QString paneText() { return m_w->findChild<QPlainTextEdit *>("Re1")->toPlainText(); }
    // The number is the language folder: "16" gives dtd/16/matrixmenudata.dtd inside this case's
    // own copy.
    QString dtdPath(const char *number)
    {
        return m_files->filePath(QStringLiteral("dtd/%1/matrixmenudata.dtd").arg(number));
    }
    // The keys as a person presses them on the grid (after a dialog the
    // window is made active again, as the window system would).
    void press(Qt::Key key)
    {
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // Control is added here, so callers pass just the letter. The key is sent to the grid,
        // which shows that the shortcuts work from there and not just from the menu.
        QTest::keyClick(grid(), key, Qt::ControlModifier);
    }

private slots:
    // The content is copied before the menu is opened, because the cases rewrite DTD files next to
    // it. Each case starts from an unmodified document with an empty history.
    void init()
    {
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(copyTree(kExampleContent, m_files->path()));
        m_menu = m_files->filePath(QStringLiteral("matrixmenudata.xml"));
        m_app = startApp(m_data.path());
        m_w = std::make_unique<MainWindow>(*m_app);
        m_w->resize(700, 600);
        m_w->setExtendedMode(true);
        m_w->show();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        QVERIFY(m_w->openMenuFile(m_menu));
        // Six tiles is the baseline for the later counts: five means one entry is gone, six again
        // means it came back.
        QCOMPARE(grid()->count(), 6);
    }
    // The window is destroyed before the state it refers to. The file copy stays until the next
    // init replaces it.
    void cleanup()
    {
        m_w.reset();
        m_app.reset();
    }

    // Checks both actions at each end of the history: disabled when there is nothing to take back
    // or redo, and named after the command they would act on.
    void editMenuFollowsTheHistory()
    {
        auto *editMenu = m_w->menuBar()->findChild<QMenu *>(QStringLiteral("mEdit"));
        QVERIFY(editMenu);
        QCOMPARE(editMenu->title(), QStringLiteral("&Правка"));
        QVERIFY(!action("editUndo")->isEnabled());
        QVERIFY(!action("editRedo")->isEnabled());
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        m_w->deleteSelected();
        QVERIFY(action("editUndo")->isEnabled());
        QCOMPARE(action("editUndo")->text(), QStringLiteral("Отменить: Удаление"));
        action("editUndo")->trigger();
        QCOMPARE(action("editRedo")->text(), QStringLiteral("Повторить: Удаление"));
        // The delete was the sole command, so after one undo nothing is left to take back and just
        // the redo side is filled.
        QVERIFY(!action("editUndo")->isEnabled());
        // Opening and closing start a fresh history.
        action("editRedo")->trigger();
        // The redo above left the tile deleted in memory but not in the file, so a count of six
        // proves the menu was read from disk again.
        m_w->openPath(m_menu, true); // the unsaved-changes question answered No
        QCOMPARE(grid()->count(), 6);
        QVERIFY(!action("editUndo")->isEnabled() && !action("editRedo")->isEnabled());
        // No tile is picked here, so this acts on the selection that opening the menu left behind.
        m_w->deleteSelected();
        // The undo moves the command to the redo side, so that closing is shown to empty that side
        // as well.
        action("editUndo")->trigger();
        QVERIFY(action("editRedo")->isEnabled());
        m_w->closeDocument();
        QVERIFY(!action("editUndo")->isEnabled() && !action("editRedo")->isEnabled());
    }

    // Keeps the text before and after the delete, so undo and redo are each compared with a
    // complete document and not just with a tile count.
    void gridDeleteIsUndoneAndRedone()
    {
        const QString original = m_app->document.text();
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        const QString office = caption(2);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(grid()->count(), 5);
        QVERIFY(m_app->document.modified());
        const QString deleted = m_app->document.text();

        press(Qt::Key_Z);
        QCOMPARE(m_app->document.text(), original);
        // Being back at the opened text clears the modified flag, and the redo below sets it
        // again.
        QVERIFY(!m_app->document.modified());
        QCOMPARE(grid()->count(), 6);
        QCOMPARE(caption(2), office);
        // Undo restores the selection along with the tile: index 2 was selected when the delete
        // was made.
        QCOMPARE(grid()->selectedIndex(), 2);
        QCOMPARE(paneText().size(), PaneTextMap::paneText(original).size());

        press(Qt::Key_Y);
        QCOMPARE(m_app->document.text(), deleted);
        QVERIFY(m_app->document.modified());
        QCOMPARE(grid()->count(), 5);
        QCOMPARE(paneText(), PaneTextMap::paneText(deleted));
    }

    // The rename window's Apply and Close renames the identifiers in every
    // language, and the menu takes the new names: one undoable step, and
    // neither the step nor its undo or redo writes a language file (the
    // save does); Esc after an Apply keeps menu and languages in step.
    void renameWithEntityIdentifiersIsOneStepAndWritesNothing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Применить и закрыть") << false;
        QTest::newRow("Применить, then Esc") << true;
    }
    void renameWithEntityIdentifiersIsOneStepAndWritesNothing()
    {
        QFETCH(bool, byEsc);
        const QByteArray english = readAll(dtdPath("01")), russian = readAll(dtdPath("16"));
        const QString original = m_app->document.text();
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        QTimer::singleShot(0, this, [byEsc] {
            QWidget *form = QApplication::activeModalWidget();
            QVERIFY(form && form->objectName() == QLatin1String("TForm7"));
            form->findChild<QLineEdit *>(QStringLiteral("Edit4"))
                ->setText(QStringLiteral("qtn_apps_docs_grid"));
            if (byEsc) {
                form->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
                QTest::keyClick(form, Qt::Key_Escape);
            } else {
                form->findChild<QPushButton *>(QStringLiteral("Button6"))->click();
            }
        });
        m_w->renameSelected();
        QVERIFY(m_app->document.text().contains(QStringLiteral("&qtn_apps_docs_grid;")));
        const int ru = m_app->dtd.indexOf(QStringLiteral("16"));
        QVERIFY(!m_app->dtd.findEntityValue(QStringLiteral("qtn_apps_docs_grid"), ru).isEmpty());
        QCOMPARE(readAll(dtdPath("16")), russian);
        QCOMPARE(caption(2), QStringLiteral("Офис"));
        QCOMPARE(action("editUndo")->text(),
                 QStringLiteral("Отменить: Переименование с определителями"));

        press(Qt::Key_Z);
        QCOMPARE(m_app->document.text(), original);
        QVERIFY(m_app->dtd.findEntityValue(QStringLiteral("qtn_apps_docs_grid"), ru).isEmpty());
        QCOMPARE(caption(2), QStringLiteral("Офис"));
        QVERIFY(!m_app->document.modified());
        QVERIFY(!action("editUndo")->isEnabled());

        press(Qt::Key_Y);
        QVERIFY(m_app->document.text().contains(QStringLiteral("&qtn_apps_docs_grid;")));
        QCOMPARE(readAll(dtdPath("01")), english);
        QCOMPARE(readAll(dtdPath("16")), russian);
    }

    // Simulates a hand edit by putting a whole new text into the pane, then checks that applying
    // it can be taken back in a single step.
    void textPaneApplyIsOneCommand()
    {
        const QString original = m_app->document.text();
        auto *pane = m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        const QString contacts = m_w->selectedElementText();
        QVERIFY(!contacts.isEmpty());
        // The removal works on a copy, so original stays intact for the comparison after undo. The
        // result is converted to the pane's form because that is what the pane holds.
        pane->setPlainText(PaneTextMap::paneText(QString(original).remove(contacts)));
        m_w->applyPaneText();
        QCOMPARE(grid()->count(), 5);
        QCOMPARE(action("editUndo")->text(), QStringLiteral("Отменить: Правка текста"));

        press(Qt::Key_Z);
        QCOMPARE(m_app->document.text(), original);
        QCOMPARE(grid()->count(), 6);
        QCOMPARE(paneText(), PaneTextMap::paneText(original));
        // Undo rewrites the pane too, and that must not count as a new hand edit waiting to be
        // applied.
        QVERIFY(!m_w->handEditsPending());
        // An empty history after one undo proves that the whole apply was recorded as one command.
        QVERIFY(!action("editUndo")->isEnabled());

        press(Qt::Key_Y);
        QCOMPARE(grid()->count(), 5);
        QVERIFY(!m_app->document.text().contains(contacts));
    }
};

// Supplies main and runs each private slot between init and cleanup. The .moc include below is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(UndoRedoWindowTest)
#include "undoredowindow_qtest.moc"
