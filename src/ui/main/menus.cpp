// MainWindow's menu bar, the about and help windows, name learning, and placing windows and itself
// on the screen.
#include "base/textops.h"
#include "options/uitexts.h"
#include "ui/localisation/commentnameswindow.h"
#include "ui/main/infowindow.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/online/onlinecontroller.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QScreen>

// Fills the menu bar and carries out the commands behind it: undo and redo, learning names from
// comments, switching the extended mode, and opening and placing secondary windows. The actions
// are created first, many without text, and applyCaptions() names them later. The Edit menu takes
// its state from the session's history, and refreshing it also refreshes the window title. An undo
// or redo step first settles pending hand edits, then lets the session change the document, and
// finally brings the text pane, folder title and grid into line with it.
void MainWindow::buildMenus()
{
    // Main menu: only commands that work are offered.
    fileMenu = menuBar()->addMenu(QString());
    fileMenu->setObjectName(QStringLiteral("mFile"));
    // An empty text is a placeholder for applyCaptions(); entries that get their text from extra()
    // or a literal are complete at once.
    newMenuFileAction = fileMenu->addAction(QString(), this, &MainWindow::newMenuFile);
    newMenuFileAction->setObjectName(QStringLiteral("NewMenuFile"));
    openAction = fileMenu->addAction(QString(), this, &MainWindow::onOpenClicked);
    openAction->setObjectName(QStringLiteral("fileOpen"));
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    recentMenu = fileMenu->addMenu(extra("TForm1.mRecent"));
    recentMenu->setObjectName(QStringLiteral("mRecent"));
    connect(recentMenu, &QMenu::aboutToShow, this, [this] {
        // clear() also deletes the actions this menu owns, so the entries of the previous opening
        // do not pile up.
        recentMenu->clear();
        for (const QString &path : m_app.recentPaths.items()) {
            // `path` is captured by value, because the loop's reference is gone by the time the
            // entry is clicked. The text is then set again with "&" doubled: a folder "R&D" is
            // stored as "R&&D" and shown as "R&D".
            QAction *a = recentMenu->addAction(path, this, [this, path] { openPath(path); });
            // A path is no access key: "&" shows as written.
            a->setText(QString(path).replace(u'&', QStringLiteral("&&")));
        }
        recentMenu->setEnabled(!m_app.recentPaths.items().isEmpty());
    });
    saveAction = fileMenu->addAction(extra("TForm1.mSave"), this, [this] { saveAsChosen(); });
    saveAction->setObjectName(QStringLiteral("mSave"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction = fileMenu->addAction(extra("TForm1.mSaveAs"), this, [this] { saveAsAsked(); });
    saveAsAction->setObjectName(QStringLiteral("mSaveAs"));
    saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    closeAction = fileMenu->addAction(extra("TForm1.mClose"), this, &MainWindow::closeDocument);
    closeAction->setObjectName(QStringLiteral("mClose"));
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    fileMenu->addSeparator();
    convertAction = fileMenu->addAction(QString(), this, &MainWindow::convertFile);
    convertAction->setObjectName(QStringLiteral("ConvertFile"));
    cleaningAction = fileMenu->addAction(QString(), this, &MainWindow::showCleaning);
    cleaningAction->setObjectName(QStringLiteral("RemoveInfo"));
    namesFromCommentsAction = fileMenu->addAction(extra("TForm1.NamesFromComments"), this,
                                                  &MainWindow::learnNamesFromComments);
    namesFromCommentsAction->setObjectName(QStringLiteral("NamesFromComments"));
    // The manager window is created by the first click, through mifManager(), not while the menu
    // is built.
    mifManagerAction = fileMenu->addAction(QStringLiteral("MIF Manager"), this,
                                           [this] { mifManager()->showBrowsing(); });
    mifManagerAction->setObjectName(QStringLiteral("mif1"));
    hiddenEditorAction = fileMenu->addAction(QString(), this, &MainWindow::showHiddenEditor);
    hiddenEditorAction->setObjectName(QStringLiteral("mHideuidform"));
    fileMenu->addSeparator();
    jokeAction = fileMenu->addAction(extra("TForm1.JokeTitle"), this, &MainWindow::onJokeClicked);
    jokeAction->setObjectName(QStringLiteral("N1"));
    // close() sends the window a close event, so leaving by the menu takes the same way as the
    // title bar's button.
    exitAction = fileMenu->addAction(QString(), this, &QWidget::close);
    exitAction->setObjectName(QStringLiteral("fileExit"));
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Called at this point because the menu bar shows entries in the order they are added: Edit
    // comes after File.
    buildEditMenu();
    languageListAction = menuBar()->addAction(QString(), this, &MainWindow::showLanguageList);
    languageListAction->setObjectName(QStringLiteral("dtd1"));
    // attachOptionWindows() inserts the Settings entry in front of this menu, so the menu must
    // exist before that call.
    helpMenu = menuBar()->addMenu(QString());
    helpMenu->setObjectName(QStringLiteral("mHelp"));
    // The number picks the text in showAbout(): 1 is the help, 0 the about text.
    helpAction = helpMenu->addAction(QString(), this, [this] { showAbout(1); });
    helpAction->setObjectName(QStringLiteral("Help"));
    aboutAction = helpMenu->addAction(QString(), this, [this] { showAbout(0); });
    aboutAction->setObjectName(QStringLiteral("About"));
    fileInfoAction = helpMenu->addAction(QString(), this, &MainWindow::showFileInfo);
    fileInfoAction->setObjectName(QStringLiteral("AboutFile"));
    checkUpdateAction =
        helpMenu->addAction(QString(), this, [this] { m_online->checkForUpdates(); });
    checkUpdateAction->setObjectName(QStringLiteral("ChkUpd"));
    menuBarExitAction = menuBar()->addAction(QString(), this, &QWidget::close);
    menuBarExitAction->setObjectName(QStringLiteral("mExit"));
}

// Creates the window on first use and returns the same one afterwards. The connections sit inside
// the branch so that repeated calls do not connect the signals twice, which would run the slots
// twice for one signal.
MifManagerWindow *MainWindow::mifManager()
{
    if (!m_mifManager) {
        m_mifManager = new MifManagerWindow(m_app, this);
        connect(m_mifManager, &MifManagerWindow::associationsWanted, this,
                &MainWindow::showAssociations);
        connect(m_mifManager, &MifManagerWindow::mainWindowWanted, this, [this] {
            show();
            raise();
        });
    }
    return m_mifManager;
}

// refreshEditMenu() has to come last: it dereferences both actions and gives them their texts and
// enabled states.
void MainWindow::buildEditMenu()
{
    editMenu = menuBar()->addMenu(extra("TForm1.mEdit"));
    editMenu->setObjectName(QStringLiteral("mEdit"));
    undoAction = editMenu->addAction(QString(), this, &MainWindow::undoEdit);
    undoAction->setObjectName(QStringLiteral("editUndo"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction = editMenu->addAction(QString(), this, &MainWindow::redoEdit);
    redoAction->setObjectName(QStringLiteral("editRedo"));
    redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    refreshEditMenu();
}

// "[*]" is Qt's placeholder for the modified mark: with unsaved work "a.dat[*] — Quillon" appears
// as "a.dat* — Quillon" where the platform uses a star, and without it the placeholder vanishes. A
// document without a file name gets the bare program name, which has no placeholder, and so is not
// marked as modified.
void MainWindow::refreshTitle()
{
    const MenuDocument &doc = m_app.document;
    const QString name = QFileInfo(doc.path()).fileName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Quillon")
                                  : name + QStringLiteral("[*] — Quillon"));
    setWindowModified(!name.isEmpty() && m_app.session.hasUnsavedWork());
}

// Call this after the history or the interface language changes. The command name is asked for
// just when a step exists; otherwise the entry shows the bare word and is disabled. An undoable
// command named "Delete" gives the undo word followed by ": Delete".
void MainWindow::refreshEditMenu()
{
    refreshTitle();
    const EditHistory &history = m_app.session.history();
    const QString undoText = extra("TForm1.Undo");
    const QString redoText = extra("TForm1.Redo");
    undoAction->setEnabled(history.canUndo());
    undoAction->setText(history.canUndo() ? undoText + QStringLiteral(": ") +
                                                m_app.strings.text(history.undoName())
                                          : undoText);
    redoAction->setEnabled(history.canRedo());
    redoAction->setText(history.canRedo() ? redoText + QStringLiteral(": ") +
                                                m_app.strings.text(history.redoName())
                                          : redoText);
}

void MainWindow::undoEdit()
{
    runHistoryStep(true);
}

void MainWindow::redoEdit()
{
    runHistoryStep(false);
}

// Shared by undo and redo; `back` selects undo. A true result from confirmHandEdits() ends the
// step before the session is touched, so pending hand edits are not overtaken by a history change.
void MainWindow::runHistoryStep(bool back)
{
    if (confirmHandEdits())
        return;
    // Read before the step, because the session's undo or redo can change the tiles this index
    // refers to.
    const int selected = tileGrid->selectedIndex();
    const Status s = back ? m_app.session.undo() : m_app.session.redo();
    if (!s)
        MessageBox::warn(this, m_app.strings, s);
    // The session shows the folder the edit was made in (also after a
    // failed step, which leaves the texts as they were).
    showTextInPane();
    // Taken after the step, since the edit may have been made in a folder other than the one shown
    // before. It decides the Up button and which message an empty grid shows.
    const bool atRoot = !m_app.session.canGoUp();
    const QString title = folderTitleAfterUp();
    folderTitle->setText(title);
    folderTitle->setToolTip(title);
    upButton->setEnabled(!atRoot);
    // The new tile count goes with the old index into selectionAfterRefresh(), as the step may
    // have added or removed tiles.
    const int count = int(m_app.scanner.tiles().size());
    showScan(m_app.session.lastScan(), gridlayout::selectionAfterRefresh(selected, count),
             atRoot ? rootEmptyText() : str(ui::text::EmptyFolder));
}

// Runs in stages that can each end it: no text, nothing new to learn, the window not accepted, or
// a failed save of the names. The names are learned after the user has accepted the choice in the
// window.
void MainWindow::learnNamesFromComments()
{
    const MenuDocument &doc = m_app.document;
    if (text::trimmed(doc.text()).isEmpty()) {
        MessageBox::inform(this, m_app.strings, extra("TForm1.NamesNeedMenu"));
        return;
    }
    // The same flag goes to newNameProposals() and learnNames(), so proposals are compared with,
    // and stored for, the same kind of menu.
    const bool matrix = doc.dialect() == MenuDialect::Matrix;
    const QList<NameProposal> fresh =
        newNameProposals(proposeNamesFromComments(doc.text(), doc.dialect()), m_app.names, matrix);
    if (fresh.isEmpty()) {
        MessageBox::inform(this, m_app.strings, extra("TForm1.NoNewNames"));
        return;
    }
    CommentNamesWindow window(fresh, this);
    if (window.exec() != QDialog::Accepted)
        return;
    const auto learned = m_app.session.learnNames(window.chosenProposals(), matrix);
    if (!learned) {
        MessageBox::warn(this, m_app.strings, learned);
        return;
    }
    // An empty result means nothing was learned, so no refresh is needed. Otherwise a new scan is
    // required, since the tile captions are built by the scan.
    if (!learned.value().isEmpty())
        onRefreshClicked();
}

// The check box holds the state. A call that differs from it just sets the box, and the toggled
// signal calls back with matching values, so the work below runs once. It depends on the
// connection made in connectDocumentControls().
void MainWindow::setExtendedMode(bool on)
{
    if (extendedModeBox->isChecked() != on) {
        extendedModeBox->setChecked(on); // comes back here through the signal
        return;
    }
    QWidget *pane = splitter->widget(1);
    pane->setVisible(on);
    searchLabel->setVisible(on);
    searchBox->setVisible(on);
    wrapBox->setVisible(on);
    if (on) {
        // Widens the window if needed, without narrowing it at this step: with a grid of 300
        // pixels the target is 720, so a window of 600 grows to 720 and one of 900 stays. The
        // local variable hides the method, hence this->width().
        int width = std::max(this->width(), tileGrid->width() + 420);
        if (const QScreen *screen = this->screen()) {
            const QRect avail = screen->availableGeometry();
            width = std::min(width, avail.width());
            resize(width, height());
            // Moves the window left if it would pass the screen's right edge. On a screen from 0
            // to 1919, x 1500 and width 720 give 2220, so x becomes 1919 - 720 = 1199. With a
            // width of 1920 the sum gives -1, and max() holds the window at 0.
            if (x() + width > avail.right())
                move(std::max(avail.left(), avail.right() - width), y());
        } else {
            resize(width, height());
        }
    } else {
        // Leaving the mode shrinks the window to its minimum width, whatever width it had before;
        // the height is kept.
        resize(settingsfile::kMainMinWidth, height());
    }
}

// The position in `keys` is the tag, so the order of the table must be kept. Tag 2 gives
// "InfoWindow.HiddenHelp", while 7 or -1 falls back to entry 0. InfoWindow::show() still receives
// the tag as it was passed in.
void MainWindow::showAbout(int tag)
{
    // The previous window is replaced, not reused. deleteLater() waits for the event loop, so a
    // handler of the old window that is still running can finish first.
    if (m_info)
        m_info->deleteLater();
    // Tags other than the three help texts show the about text.
    static const char *const keys[] = {"InfoWindow.About", "InfoWindow.Help",
                                       "InfoWindow.HiddenHelp", "InfoWindow.NewItemHelp"};
    const QString text =
        m_app.strings.extra(QString::fromLatin1(keys[tag >= 1 && tag <= 3 ? tag : 0]));
    m_info = InfoWindow::show(this, tag, text, m_app.strings.str(ui::text::CheckForNewVersion),
                              [this](QAbstractButton *b) { m_online->checkForUpdates(b); });
}

// Starts 5 pixels right of and 55 below this window's corner, then pulls back from the right and
// bottom edges. On a 1920 by 1040 screen, a 400 by 300 window started from (1700, 800) would go to
// (1705, 855) and ends at (1520, 740). The size of `w` is read here, so set it beforehand.
void MainWindow::placeNearThis(QWidget *w) const
{
    QRect g(x() + 5, y() + 55, w->width(), w->height());
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (g.right() > avail.right())
            g.moveRight(avail.right());
        if (g.bottom() > avail.bottom())
            g.moveBottom(avail.bottom());
    }
    w->move(g.topLeft());
}

void MainWindow::onJokeClicked()
{
    // A joke kept from the first versions: it changes no data. Step 4 of the
    // dialogue asks for the user's name.
    static const char *const dialogue[] = {"TForm1.Joke1", "TForm1.Joke2", "TForm1.Joke3",
                                           "TForm1.Joke4", nullptr,        "TForm1.Joke5",
                                           "TForm1.Joke6", "TForm1.Joke7"};
    constexpr int steps = int(std::size(dialogue));
    // Clicks 1 to 4 just lengthen the tab text. Click 5 gives step 0, click 9 gives step 4, the
    // null entry that asks for the name, and click 12 gives the last line, which then repeats
    // through click 49. Click 50 resets the counter and the tab text.
    ++m_jokeClicks;
    pages->setTabText(0, pages->tabText(0) + extra("TForm1.JokeMark"));
    if (m_jokeClicks >= 50) {
        m_jokeClicks = 0;
        pages->setTabText(0, extra("TForm1.PageControl1"));
        return;
    }
    if (m_jokeClicks < 5)
        return;
    const int step = std::min(m_jokeClicks - 5, steps - 1);
    if (!dialogue[step]) {
        // open() returns at once, so the name arrives later through textValueSelected. Cancelling
        // leaves m_jokeName as it was, and the dialog deletes itself on closing.
        auto *ask = new QInputDialog(this);
        ask->setObjectName(QStringLiteral("N1Name"));
        ask->setAttribute(Qt::WA_DeleteOnClose);
        ask->setLabelText(extra("TForm1.JokeNameQuestion"));
        connect(ask, &QInputDialog::textValueSelected, this,
                [this](const QString &name) { m_jokeName = name; });
        ask->open();
        return;
    }
    QString line = extra(dialogue[step]);
    // arg() is used just for lines that hold "%1", because Qt warns about a missing placeholder.
    // Without a name the stranger text takes its place.
    if (line.contains(QStringLiteral("%1")))
        line = line.arg(m_jokeName.isEmpty() ? extra("TForm1.JokeStranger") : m_jokeName);
    MessageBox::showModeless(this, m_app.strings, QMessageBox::Information, line,
                             extra("TForm1.JokeTitle"), QStringLiteral("N1Message"));
}
