// MainWindow's controls: building the rows, wiring their signals, and the captions.
#include "base/textops.h"
#include "base/version.h"
#include "options/uitexts.h"
#include "ui/main/mainwindow.h"
#include "ui/online/offerrow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/online/syncstatusrow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kStatusGap = 8; // pixels between the status row's readings

// Icon and owner both come from `parent`: the button is its child, so Qt deletes it with the
// parent, and the picture is the one the parent's style draws. No text is set here; tooltips
// follow in applyCaptions().
QToolButton *imageButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

// Returns a push button without a caption. applyCaptions() writes the text later, so the object
// name is the button's sole identification until then.
QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// label8, the folder title: the root folder's title always has room; a
// longer folder title shows its start and an ellipsis (the whole title is
// the tooltip).
class FolderTitleLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // updateGeometry() tells the layout that the minimum has changed; without it a width worked
    // out earlier could stay in use.
    void setLeastText(const QString &text)
    {
        m_least = text;
        updateGeometry();
    }
    // The minimum width follows m_least, not the current text, so a long folder title cannot widen
    // the window. With m_least measuring 90 pixels, no contents margins and margin() 2, the result
    // is 94. Before setLeastText() is called m_least is empty and just the margins count.
    QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        // Measured as QLabel measures its text for sizeHint().
        const int least = fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, m_least).width();
        // margin() is counted twice because it applies on both sides, matching the rectangle that
        // paintEvent() leaves for the text. The height remains QLabel's own.
        return QSize(least + m.left() + m.right() + 2 * margin(),
                     QLabel::minimumSizeHint().height());
    }

protected:
    // Replaces QLabel's painting altogether, so a frame, a picture or rich text set on this label
    // would not appear. text() keeps the full title; the shortening is done afresh at each paint
    // and therefore follows the label's width.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // visualAlignment() mirrors left and right for right-to-left layouts. No mnemonic flag is
        // passed, so an "&" in a folder title is drawn as it stands. The text is cut to r.width():
        // a contents rectangle of 200 pixels with margin 2 leaves 196.
        style()->drawItemText(&painter, r, QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, r.width()),
                              foregroundRole());
    }

private:
    QString m_least;
};

} // namespace

// Order matters: the build steps create the controls and the connect steps then dereference them,
// so a control must be created before the step that wires it. Initial check states are set during
// building, before any slot is attached, and so start no scan or mode change. Captions left empty
// here are filled by applyCaptions().
void MainWindow::buildUi()
{
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(pages);
    auto *central = new QWidget(pages);
    central->setObjectName(QStringLiteral("MenuFile"));
    // Tab 0 holds the whole interface. onJokeClicked() appends to this tab's text and later
    // restores it from the same key, so the two places must use one key.
    pages->addTab(central, extra("TForm1.PageControl1"));
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    buildPathRows(central, root);
    buildButtonRow(central, root);
    buildTitleRow(central, root);
    buildWorkArea(central, root);
    buildStatusRows(central, root);
    buildMenus();

    connectDocumentControls();
    connectGridSignals();
    connectTextPane();
    addShortcuts();
    setAcceptDrops(true);
    // QComboBox::activated reports a user's choice and not changes made by code, so filling the
    // list after the wiring does not open a file through onPathChosen().
    pathBox->addItems(m_app.recentPaths.items());
    // With paths present the first one is shown in the box; with none the index is -1, meaning no
    // current item.
    pathBox->setCurrentIndex(pathBox->count() > 0 ? 0 : -1);
    tileGrid->emptyLabel()->setText(str(ui::text::DropHint));
    tileGrid->emptyLabel()->show();
}

void MainWindow::buildPathRows(QWidget *central, QVBoxLayout *root)
{
    // Path box with the file buttons, extended mode and the site link.
    auto *top = new QHBoxLayout;
    pathBox = new QComboBox(central);
    pathBox->setObjectName(QStringLiteral("Edit1"));
    // Must come before lineEdit() is used below and in connectDocumentControls(): a combo box has
    // a line edit only while it is editable.
    pathBox->setEditable(true);
    // Enter in the box would otherwise add the typed text to the list. Opening the typed path is
    // handled by the returnPressed connection instead.
    pathBox->setInsertPolicy(QComboBox::NoInsert);
    pathBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pathBox->setMinimumWidth(80);
    // Sizes the box by the minimum contents length of 8 characters rather than by its longest
    // entry, so a long recent path does not force the window wider. The stretch of 1 given below
    // lets it take the spare width.
    pathBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pathBox->setMinimumContentsLength(8);
    pathBox->lineEdit()->setPlaceholderText(extra("TForm1.PathPlaceholder"));
    openButton = imageButton(central, "BitBtn4", QStyle::SP_DialogOpenButton);
    saveButton = imageButton(central, "BitBtn2", QStyle::SP_DialogSaveButton);
    reloadButton = imageButton(central, "ReloadBtn", QStyle::SP_BrowserReload);
    closeButton = imageButton(central, "Closebtn", QStyle::SP_DialogCloseButton);
    top->addWidget(pathBox, 1);
    for (QToolButton *b : {openButton, saveButton, reloadButton, closeButton})
        top->addWidget(b);
    root->addLayout(top);

    auto *modeRow = new QHBoxLayout;
    extendedModeBox = new QCheckBox(central);
    extendedModeBox->setObjectName(QStringLiteral("CheckBox1"));
    // The two literals are joined by the preprocessor stage, so QUILLON_VERSION has to be a string
    // literal.
    versionLabel = new QLabel(QStringLiteral("Quillon " QUILLON_VERSION), central);
    versionLabel->setObjectName(QStringLiteral("Label11"));
    modeRow->addWidget(extendedModeBox);
    modeRow->addStretch(1);
    modeRow->addWidget(versionLabel);
    root->addLayout(modeRow);
}

void MainWindow::buildButtonRow(QWidget *central, QVBoxLayout *root)
{
    auto *buttons = new QHBoxLayout;
    toRootButton = button(central, "ToRoot");
    refreshButton = button(central, "Button4");
    propertiesButton = button(central, "Button2");
    deleteButton = button(central, "Button1");
    // All four start disabled because the window has no tiles to act on while it is being built;
    // the grid itself is created later, in buildWorkArea().
    toRootButton->setEnabled(false);
    refreshButton->setEnabled(false);
    propertiesButton->setEnabled(false);
    deleteButton->setEnabled(false);
    for (QPushButton *b : {toRootButton, refreshButton, propertiesButton, deleteButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);
}

void MainWindow::buildTitleRow(QWidget *central, QVBoxLayout *root)
{
    auto *titleRow = new QHBoxLayout;
    // FolderTitleLabel is known in this file alone, so the local pointer is what gives access to
    // setLeastText(); the rest of the window works through folderTitle.
    auto *title = new FolderTitleLabel(central);
    folderTitle = title;
    folderTitle->setObjectName(QStringLiteral("label8"));
    // font() gives a copy, so the bold version has to be set back. The label measures with its
    // current font, so the room reserved for the root title is that of bold text.
    QFont bold = folderTitle->font();
    bold.setBold(true);
    folderTitle->setFont(bold);
    title->setLeastText(str(ui::text::RootFolder));
    upButton = button(central, "Button12");
    upButton->setEnabled(false);
    searchLabel = new QLabel(central);
    searchLabel->setObjectName(QStringLiteral("Label4"));
    searchBox = new QLineEdit(central);
    searchBox->setObjectName(QStringLiteral("Edit4"));
    wrapBox = new QCheckBox(central);
    wrapBox->setObjectName(QStringLiteral("CheckBox5"));
    // Must agree with the WidgetWidth mode set on the text pane in buildWorkArea(). The toggled
    // signal is not connected yet, so this line does not set the mode itself.
    wrapBox->setChecked(true);
    titleRow->addWidget(folderTitle, 1);
    titleRow->addWidget(upButton);
    titleRow->addWidget(searchLabel);
    titleRow->addWidget(searchBox);
    titleRow->addWidget(wrapBox);
    root->addLayout(titleRow);
}

void MainWindow::buildWorkArea(QWidget *central, QVBoxLayout *root)
{
    // Index 0 is the grid and index 1 the text pane. setExtendedMode() finds the pane by
    // widget(1), so the order is part of the contract.
    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    tileGrid = new TileGrid(splitter);
    auto *pane = new QWidget(splitter);
    pane->setObjectName(QStringLiteral("textPane"));
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    textPane = new QPlainTextEdit(pane);
    textPane->setObjectName(QStringLiteral("Re1"));
    textPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Turns a right click into customContextMenuRequested, which connectTextPane() leads to
    // showPaneMenu(), in place of the editor's standard menu.
    textPane->setContextMenuPolicy(Qt::CustomContextMenu);
    applyButton = imageButton(pane, "BitBtn3", QStyle::SP_ArrowForward);
    applyButton->setIconSize(QSize(20, 20));
    applyButton->setFixedSize(26, 26);
    // The holder has no layout, so the button stays where move() puts it: 26 pixels high at y 3 in
    // a strip of 34, it leaves 5 pixels free below. Hiding the pane hides the button too.
    auto *applyHolder = new QWidget(pane);
    applyHolder->setFixedHeight(34);
    applyButton->setParent(applyHolder);
    applyButton->move(3, 3);
    paneLayout->addWidget(applyHolder);
    // Created stopped. A running timer is the sign that hand edits in the pane are pending: the
    // grid's confirmBeforeUse handler tests isActive(). It repeats every 500 ms until stopped,
    // since it is not made single-shot.
    handEditTimer = new QTimer(this);
    handEditTimer->setObjectName(QStringLiteral("Timer3"));
    handEditTimer->setInterval(500);
    paneLayout->addWidget(textPane, 1);
    // Both widgets are already children of the splitter; adding them again moves each to the end
    // in turn, which fixes the order as grid, then pane.
    splitter->addWidget(tileGrid);
    splitter->addWidget(pane);
    // Factors 0 and 1 give the width gained by enlarging the window to the text pane, while the
    // grid keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    root->addWidget(splitter, 1);
}

// m_online must exist before this runs, because its offer callback is set and its sync() object is
// handed to the status row here.
void MainWindow::buildStatusRows(QWidget *central, QVBoxLayout *root)
{
    auto *status = new QHBoxLayout;
    indexLabel = new QLabel(QStringLiteral("0"), central);
    indexLabel->setObjectName(QStringLiteral("Label3"));
    indexLabel->setToolTip(extra("TForm1.Label3.Hint"));
    positionLabel = new QLabel(central);
    positionLabel->setObjectName(QStringLiteral("Label6"));
    hideSystemBox = new QCheckBox(central);
    hideSystemBox->setObjectName(QStringLiteral("CheckBox3"));
    // Both scan filters start switched on. Their toggled signals are connected later, so setting
    // them here does not call onScanOptionsToggled().
    hideSystemBox->setChecked(true);
    hideHiddenBox = new QCheckBox(central);
    hideHiddenBox->setObjectName(QStringLiteral("CheckBox2"));
    hideHiddenBox->setChecked(true);
    // Ignored takes the text's width out of the layout's reckoning: a long position is cut off
    // rather than widening the window. The stretch of 1 below then gives the label the room left
    // over.
    positionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The tile number and the position label are two readings: a rule between
    // them keeps "0" from reading as part of the position's caption.
    auto *rule = new QFrame(central);
    rule->setObjectName(QStringLiteral("StatusRule"));
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    status->setSpacing(kStatusGap);
    status->addWidget(indexLabel);
    status->addWidget(rule);
    status->addWidget(positionLabel, 1);
    noticeLabel = new QLabel(central);
    noticeLabel->setObjectName(QStringLiteral("StatusNotice"));
    status->addWidget(noticeLabel);
    // Questions that may not open a box, and the runs of the synchronisation.
    auto *offers = new OfferRow(m_app.strings, central);
    m_online->setOfferer(
        [offers](const QString &question, const QString &button, std::function<void()> act) {
            // `act` is moved on because the callback received it by value and has no further use
            // for it.
            offers->add(question, button, std::move(act));
        });
    status->addWidget(offers);
    status->addWidget(new SyncStatusRow(m_online->sync(), m_app.strings, central));
    root->addLayout(status);
    // The check boxes were created above with the labels but are placed in a second line of their
    // own, packed to the left by the stretch.
    auto *options = new QHBoxLayout;
    options->addWidget(hideSystemBox);
    options->addWidget(hideHiddenBox);
    options->addStretch(1);
    root->addLayout(options);
}

// Needs the path, button, title, work area and status rows to be built, as it dereferences
// controls from each of them.
void MainWindow::connectDocumentControls()
{
    connect(openButton, &QToolButton::clicked, this, &MainWindow::onOpenClicked);
    connect(saveButton, &QToolButton::clicked, this, [this] { saveAsChosen(); });
    connect(reloadButton, &QToolButton::clicked, this, &MainWindow::onReloadClicked);
    connect(closeButton, &QToolButton::clicked, this, &MainWindow::closeDocument);
    // Blanks around a typed or pasted path are dropped, so "  a.dat " opens "a.dat". A choice from
    // the list takes the other way, through activated and onPathChosen().
    connect(pathBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { openPath(pathBox->currentText().trimmed()); });
    connect(pathBox, &QComboBox::activated, this, &MainWindow::onPathChosen);
    // toggled also fires when code changes the box. setExtendedMode() depends on that: it sets the
    // box and lets this connection call it again.
    connect(extendedModeBox, &QCheckBox::toggled, this, &MainWindow::setExtendedMode);
    connect(toRootButton, &QPushButton::clicked, this, &MainWindow::onToRootClicked);
    connect(refreshButton, &QPushButton::clicked, this, &MainWindow::onRefreshClicked);
    connect(upButton, &QPushButton::clicked, this, &MainWindow::onUpClicked);
    connect(hideSystemBox, &QCheckBox::toggled, this, &MainWindow::onScanOptionsToggled);
    connect(hideHiddenBox, &QCheckBox::toggled, this, &MainWindow::onScanOptionsToggled);
    connect(deleteButton, &QPushButton::clicked, this, &MainWindow::deleteSelected);
    connect(propertiesButton, &QPushButton::clicked, this, &MainWindow::showProperties);
    connect(splitter, &QSplitter::splitterMoved, this, &MainWindow::onSplitterMoved);
    pathBox->installEventFilter(this);
}

// Several grid signals carry a tile index that the lambdas drop, because the slots work on the
// current selection. The grid must therefore have selected the tile before it emits them.
void MainWindow::connectGridSignals()
{
    connect(tileGrid, &TileGrid::tileSelected, this, &MainWindow::tileSelected);
    connect(tileGrid, &TileGrid::openRequested, this, [this](int) { openSelected(); });
    // The button's enabled state serves as the test for a folder above, so the grid's own "up"
    // request obeys the same limit as a click. runHistoryStep() switches the button off at the
    // root.
    connect(tileGrid, &TileGrid::upRequested, this, [this] {
        if (upButton->isEnabled())
            onUpClicked();
    });
    connect(tileGrid, &TileGrid::contextMenuRequested, this, &MainWindow::tileContextMenu);
    connect(tileGrid, &TileGrid::deleteRequested, this, [this](int) { deleteSelected(); });
    connect(tileGrid, &TileGrid::reorderRequested, this,
            [this](int index, int key) { reorderByKey(index, key); });
    connect(tileGrid, &TileGrid::dragReorderRequested, this, &MainWindow::dragReorder);
    connect(tileGrid, &TileGrid::renameRequested, this, [this](int) { renameSelected(); });
    connect(tileGrid, &TileGrid::backgroundMenuRequested, this, &MainWindow::showNewItemMenu);
    // The answer travels back through the pointer, so the connection has to stay direct: the grid
    // reads *proceed once the signal returns. Without pending edits the value is left as the grid
    // set it; with them the press is refused whatever confirmHandEdits() returns.
    connect(tileGrid, &TileGrid::confirmBeforeUse, this, [this](bool *proceed) {
        // A press on the grid while hand edits are pending only asks.
        if (handEditTimer->isActive()) {
            confirmHandEdits();
            *proceed = false;
        }
    });
    tileGrid->installEventFilter(this);
}

void MainWindow::connectTextPane()
{
    connect(handEditTimer, &QTimer::timeout, this, &MainWindow::onHandEditTimer);
    connect(wrapBox, &QCheckBox::toggled, this, [this](bool on) {
        textPane->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    // Two filters are needed because a scroll area receives keys itself, while mouse and wheel
    // events go to its viewport.
    textPane->installEventFilter(this);
    textPane->viewport()->installEventFilter(this);
    searchBox->installEventFilter(this);
    connect(searchBox, &QLineEdit::returnPressed, this, &MainWindow::onSearchEntered);
    connect(applyButton, &QToolButton::clicked, this, &MainWindow::applyPaneText);
    connect(textPane, &QPlainTextEdit::customContextMenuRequested, this, &MainWindow::showPaneMenu);
    // With text selected in the pane the wheel over the grid scrolls faster.
    connect(textPane, &QPlainTextEdit::selectionChanged, this,
            [this] { tileGrid->setWheelBoost(textPane->textCursor().hasSelection() ? 5 : 1); });
}

void MainWindow::addShortcuts()
{
    // `slot` is a generic parameter because each lambda passed in has its own type. The shortcut
    // belongs to the window, and by default it answers just while that window is active; the
    // returned pointer lets the caller change this.
    auto shortcut = [this](const QKeySequence &keys, const char *name, auto slot) {
        auto *sc = new QShortcut(keys, this);
        sc->setObjectName(QString::fromLatin1(name));
        connect(sc, &QShortcut::activated, this, slot);
        return sc;
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), "ReLoadfile", [this] { onReloadClicked(); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_X), "CloseFile", [this] { closeDocument(); });
    // Text made of blanks alone counts as empty. Otherwise the menu opens 10 pixels up and left of
    // the grid's centre: for a grid of 300 by 400 the centre is (149, 199) and the menu point
    // (139, 189), then turned into screen coordinates.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), "NewItem", [this] {
        // Both panes empty: a new menu file, else a new item.
        if (text::trimmed(m_app.document.text()).isEmpty() &&
            text::trimmed(textPane->toPlainText()).isEmpty())
            newMenuFile();
        else
            showNewItemMenu(tileGrid->mapToGlobal(tileGrid->rect().center() - QPoint(10, 10)));
    });
    // Esc closes whichever other window of the program is active.
    QShortcut *esc = shortcut(QKeySequence(Qt::Key_Escape), "Action1", [this] {
        // activeWindow() is null when no window of the program has the focus. With the main window
        // active Esc does nothing here.
        QWidget *active = QApplication::activeWindow();
        if (active && active != this)
            active->close();
    });
    // The default window context would make Esc work in the main window alone, the one case the
    // handler ignores.
    esc->setContext(Qt::ApplicationShortcut);
}

// Needs buildUi() to have run, as the menus, actions and controls are dereferenced without a test.
// Entries whose text was given at creation, such as Save and Close, are not touched here.
void MainWindow::applyCaptions()
{
    // The pack's menu captions replace these when the window is shown.
    fileMenu->setTitle(QStringLiteral("&Файл"));
    // In menu texts "&" marks the access key and is not shown.
    openAction->setText(QStringLiteral("&Открыть файл"));
    exitAction->setText(QStringLiteral("Выход"));
    helpMenu->setTitle(QStringLiteral("H&elp"));
    helpAction->setText(QStringLiteral("Справка"));
    aboutAction->setText(QStringLiteral("About"));
    newMenuFileAction->setText(QStringLiteral("Новый файл меню    (Ctrl+N)"));
    convertAction->setText(QStringLiteral("Переконвертироать appshelldata<->matrixmenudata"));
    cleaningAction->setText(QStringLiteral("Чистка файла от мусорных записей"));
    fileInfoAction->setText(QStringLiteral("File info"));
    languageListAction->setText(QStringLiteral("DTD"));
    checkUpdateAction->setText(str(ui::text::CheckForNewVersion));
    menuBarExitAction->setText(QStringLiteral("X"));
    hiddenEditorAction->setText(QStringLiteral("&H-uid's"));

    // From here on the texts come from the interface strings through str(), so calling this again
    // after they change brings the controls up to date.
    toRootButton->setText(str(ui::text::ToRoot));
    refreshButton->setText(str(ui::text::Refresh));
    deleteButton->setText(str(ui::text::Delete));
    deleteButton->setToolTip(str(ui::text::Delete));
    propertiesButton->setText(str(ui::text::Properties));
    propertiesButton->setToolTip(str(ui::text::Properties));
    upButton->setText(str(ui::text::Up));
    extendedModeBox->setText(str(ui::text::ExtendedMode));
    openButton->setToolTip(str(ui::text::OpenFile));
    saveButton->setToolTip(str(ui::text::SaveFile));
    reloadButton->setToolTip(str(ui::text::ReloadFile));
    closeButton->setToolTip(str(ui::text::CloseFile));
    applyButton->setToolTip(str(ui::text::ApplyHandEdits));
    hideHiddenBox->setText(str(ui::text::DoNotShowHidden));
    hideSystemBox->setText(str(ui::text::HideSystemIcons));
    wrapBox->setText(str(ui::text::WrapLines));
    searchLabel->setText(str(ui::text::SearchText));
}
