/*
 * Opens, shows, edits and saves a pack of icons as a grid of tiles, and hands a chosen icon to the
 * window that asked for it. The pack model holds the icons, and m_tiles mirrors its slots by
 * index, so each change goes to the pack first and the touched tiles are then redrawn from it.
 * Tiles are drawn in batches through the event loop, and a generation counter makes batches queued
 * for an earlier set do nothing. A compressing save runs on a worker thread and reports back
 * through queued calls; until saveDone() runs, m_compressing blocks the actions that would change
 * the pack.
 */
#include "ui/mif/mifmanagerwindow.h"

#include "base/textcodec.h"
#include "mif/mifmodel.h"
#include "mif/pictures/iconpicture.h"
#include "online/onlinesettings.h"
#include "options/uitexts.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"
#include "ui/widgetnames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A tile of 86 by 100 placed every 88 by 110 pixels leaves gaps of 2 and 10. The picture's 84
// leaves one pixel on each side for the frame.
constexpr int kTileWidth = 86;
constexpr int kTileHeight = 100;
constexpr int kStepX = 88;
constexpr int kStepY = 110;
constexpr int kPictureSize = 84;
// Tiles drawn per turn of the event loop: the window stays responsive while
// a pack of hundreds of icons is drawn.
constexpr int kTilesPerTurn = 24;

const QString kCaption = QStringLiteral("MIF Manager");
const QString kIconFilter =
    QStringLiteral("*.svg;*.svgb;*.nvg;*.png;*.bmp;*.svgz|*.svg;*.svgb;*.nvg;*.png;*.bmp;*.svgz");
const QStringList kDepths = {"0", "1", "2", "4", "8", "c4", "c8", "c12", "c16", "c24", "c32"};

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QAction *action(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// The Delphi-style "a|b|c|d" filter as Qt's "a (b);;c (d)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are taken in pairs of label and pattern, and a last part without a partner is dropped.
    // "*.mif|*.mif|all|*" becomes "*.mif (*.mif);;all (*)"; semicolons inside a pattern turn into
    // the spaces Qt expects.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

QString extensionOf(const QString &path)
{
    // The dot is put back and the case folded, so "A.SVG" gives ".svg". A name without a suffix
    // gives an empty string, not a lone dot.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

} // namespace

// m_pack is built from m_workRoot, so m_workRoot has to stay declared before it in the class:
// members are initialised in declaration order.
MifManagerWindow::MifManagerWindow(AppContext &app, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_app(app)
    , m_workRoot(mifwork::defaultWorkRoot())
    , m_pack(m_workRoot)
{
    setObjectName(QStringLiteral("TSVGForm"));
    setWindowTitle(kCaption);
    setAcceptDrops(true);
    // Another document, or a pack chosen or let go: the line says so at once.
    connect(&m_app.session.announcer(), &SessionAnnouncer::changed, this,
            [this](SessionChanges what) {
                if (what & (SessionChange::StagedPacks | SessionChange::Document))
                    updateHint();
            });
    // Every file dialog goes through this one callable, picked by a word for the purpose; an empty
    // result means cancelled. The last return serves both "add" and "replace", and only "add" also
    // offers all files.
    askPath = [this](const QString &kind, const QString &suggestion) -> QString {
        if (kind == QLatin1String("folder"))
            return QFileDialog::getExistingDirectory(
                this, m_app.strings.extra(QStringLiteral("TSVGForm.FolderDialog")));
        if (kind == QLatin1String("open"))
            return QFileDialog::getOpenFileName(this, m_app.strings.str(ui::text::ChooseIconMif),
                                                suggestion,
                                                qtFilter(QStringLiteral("*.mif|*.mif|all|*")));
        if (kind == QLatin1String("save"))
            return QFileDialog::getSaveFileName(this, QString(), suggestion,
                                                qtFilter(QStringLiteral("*.mif|*.mif")), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        // The filter is built from the suggested name's own extension, so copying "a.svg" offers
        // "*.svg".
        if (kind == QLatin1String("copy")) {
            const QString ext = QFileInfo(suggestion).suffix();
            return QFileDialog::getSaveFileName(this, QString(), suggestion,
                                                qtFilter(QStringLiteral("*.%1|*.%1").arg(ext)));
        }
        return QFileDialog::getOpenFileName(this, QString(), suggestion,
                                            qtFilter(kind == QLatin1String("add")
                                                         ? kIconFilter + QStringLiteral("|all|*")
                                                         : kIconFilter));
    };
    // The order matters: the controls must exist before they are laid out, and the signals are
    // connected last so that setting the check boxes to their stored state does not write the
    // settings back.
    buildControls();
    layOutControls();
    applyStartState();
    connectControls();
}

// The window's controls, their texts from the interface language under the window's and control's
// names.
void MifManagerWindow::buildControls()
{
    openButton = ui::focusOnlyButton(this, "Button1",
                                     m_app.strings.extra(QStringLiteral("TSVGForm.Button1")));
    saveButton = ui::focusOnlyButton(this, "Button2",
                                     m_app.strings.extra(QStringLiteral("TSVGForm.Button2")));
    addButton = ui::focusOnlyButton(this, "Button3", m_app.strings.str(ui::text::CreateNewMif));
    loadFolderButton = ui::focusOnlyButton(this, "Button4",
                                           m_app.strings.extra(QStringLiteral("TSVGForm.Button4")));
    clearButton = ui::focusOnlyButton(this, "Button5", QStringLiteral("X"));
    breakButton = ui::focusOnlyButton(this, "Button6", QStringLiteral("BREAK"));
    showFolderButton = ui::focusOnlyButton(this, "Button7", QStringLiteral("folder"));
    mainFormButton = ui::focusOnlyButton(this, "Button8", QStringLiteral("main form"));
    associationsButton = ui::focusOnlyButton(
        this, "Button9", m_app.strings.extra(QStringLiteral("TSVGForm.Button9")));
    compressBox = new QCheckBox(m_app.strings.extra(QStringLiteral("TSVGForm.CheckBox1")), this);
    compressBox->setObjectName(QStringLiteral("CheckBox1"));
    compressBox->setToolTip(m_app.strings.extra(QStringLiteral("TSVGForm.CheckBox1.Hint")));
    convertBox = new QCheckBox(m_app.strings.extra(QStringLiteral("TSVGForm.CheckBox2")), this);
    convertBox->setObjectName(QStringLiteral("CheckBox2"));
    depthBox = new QComboBox(this);
    depthBox->setObjectName(QStringLiteral("ComboBox1"));
    depthBox->addItems(kDepths);
    depthBox->setCurrentText(QStringLiteral("c32"));
    maskDepthBox = new QComboBox(this);
    maskDepthBox->setObjectName(QStringLiteral("ComboBoxMask"));
    maskDepthBox->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("8")});
    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("Memo1"));
    log->setReadOnly(true);
    log->setPlainText(QStringLiteral("Extracting log"));
    log->setFixedHeight(70);
    // The filter on the viewport lets eventFilter() change the log's height while the mouse is
    // dragged in it.
    log->viewport()->installEventFilter(this);
    iconPackLink =
        label(this, QStringLiteral("Label3"), m_app.strings.str(ui::text::NeedMoreIcons));
    // Only with a page set does the label become a link. The href is just a word to make it
    // clickable, the handler opens the captured address instead; the caption is escaped because it
    // now stands inside HTML.
    if (const QUrl page = OnlineSettings::load(m_app.dataFolder).iconPage; !page.isEmpty()) {
        iconPackLink->setCursor(Qt::PointingHandCursor);
        iconPackLink->setToolTip(page.toString());
        connect(iconPackLink, &QLabel::linkActivated, this,
                [page] { QDesktopServices::openUrl(page); });
        iconPackLink->setText(QStringLiteral("<a href=\"page\">%1</a>")
                                  .arg(m_app.strings.str(ui::text::NeedMoreIcons).toHtmlEscaped()));
    }
    progressText = label(this, QStringLiteral("StaticText1"), QStringLiteral("0/0"));
    busyBanner = label(this, QStringLiteral("StaticText2"),
                       m_app.strings.extra(QStringLiteral("TSVGForm.StaticText2")));
    busyBanner->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray;"));
    hintText = label(this, QStringLiteral("StaticText3"), QString());
    stagedText = label(this, QStringLiteral("StagedPacks"), QString());
    stagedText->setWordWrap(true);
    tileArea = new QScrollArea(this);
    tileArea->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area must not size the grid itself, since layoutTiles() works out the grid's size
    // from the number of rows.
    tileArea->setWidgetResizable(false);
    tileArea->verticalScrollBar()->setSingleStep(30);
    // No parent is given because setWidget() takes ownership.
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("TileGrid"));
    tileArea->setWidget(m_grid);
    tileMenu = new QMenu(this);
    tileMenu->setObjectName(QStringLiteral("PopupMenu1"));
    replaceAction =
        action(tileMenu, QStringLiteral("N1"), m_app.strings.extra(QStringLiteral("TSVGForm.N1")));
    deleteAction =
        action(tileMenu, QStringLiteral("N2"), m_app.strings.extra(QStringLiteral("TSVGForm.N2")));
    deleteAction->setToolTip(m_app.strings.extra(QStringLiteral("TSVGForm.DeleteHint")));
    closeGapAction =
        action(tileMenu, QStringLiteral("N6"), m_app.strings.extra(QStringLiteral("TSVGForm.N6")));
    tileMenu->setToolTipsVisible(true);
    openFullAction = action(tileMenu, QStringLiteral("N3"), QStringLiteral("Open full"));
    showInFolderAction =
        action(tileMenu, QStringLiteral("N5"), m_app.strings.str(ui::text::OpenFileFolder));
    copyToAction =
        action(tileMenu, QStringLiteral("N4"), m_app.strings.extra(QStringLiteral("TSVGForm.N4")));
    // This action is not in the tile menu. It is added to the window so that the Delete key works
    // wherever the focus is inside it, and it acts on the selected tile, while the menu acts on
    // the tile that was right-clicked.
    deleteSelectedAction = new QAction(this);
    deleteSelectedAction->setObjectName(QStringLiteral("DelSVG"));
    deleteSelectedAction->setShortcut(QKeySequence::Delete);
    deleteSelectedAction->setShortcutContext(Qt::WindowShortcut);
    addAction(deleteSelectedAction);
}

// Buttons and options above the tiles, the log and the status line below.
void MifManagerWindow::layOutControls()
{
    // The pack's commands on one row, the windows it leads to on the next:
    // all nine on one row are wider than a 1024 px screen.
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b :
         {openButton, loadFolderButton, addButton, saveButton, clearButton, breakButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *windows = new QHBoxLayout;
    windows->addStretch();
    for (QPushButton *b : {showFolderButton, mainFormButton, associationsButton})
        windows->addWidget(b);
    auto *options = new QHBoxLayout;
    options->addWidget(convertBox);
    options->addWidget(compressBox);
    options->addWidget(label(this, QStringLiteral("Label1"),
                             m_app.strings.extra(QStringLiteral("TSVGForm.Label1"))));
    options->addWidget(depthBox);
    options->addWidget(label(this, QStringLiteral("LabelMask"),
                             m_app.strings.extra(QStringLiteral("TSVGForm.LabelMask"))));
    options->addWidget(maskDepthBox);
    options->addStretch();
    auto *status = new QHBoxLayout;
    status->addWidget(progressText);
    status->addWidget(busyBanner, 1);
    status->addWidget(hintText);
    status->addWidget(iconPackLink);
    // Giving the window as parent installs this layout on it; the rows added below become its
    // children and need no deletion of their own.
    auto *main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addLayout(windows);
    main->addLayout(options);
    // The tile area has the only stretch in the column, so it takes the height left over when the
    // window grows.
    main->addWidget(tileArea, 1);
    main->addWidget(log);
    main->addWidget(stagedText);
    main->addLayout(status);
}

// Nothing to save yet; the stored options and size.
void MifManagerWindow::applyStartState()
{
    saveButton->setEnabled(false);
    breakButton->hide();
    busyBanner->hide();
    mainFormButton->hide();
    compressBox->setChecked(m_app.settings.compressSvg);
    convertBox->setChecked(m_app.settings.uncompressSvg);
    // The window is not visible yet, so resizeEvent() does not store this size back into the
    // settings.
    resize(m_app.settings.svgWidth, m_app.settings.svgHeight);
    updateHint();
}

// What the controls do.
void MifManagerWindow::connectControls()
{
    connect(openButton, &QPushButton::clicked, this, &MifManagerWindow::openMif);
    connect(loadFolderButton, &QPushButton::clicked, this, &MifManagerWindow::loadFolder);
    connect(addButton, &QPushButton::clicked, this, &MifManagerWindow::addIcon);
    connect(saveButton, &QPushButton::clicked, this, &MifManagerWindow::savePack);
    connect(clearButton, &QPushButton::clicked, this, &MifManagerWindow::clear);
    // One button ends two kinds of work, and both can be under way together. The save runs on
    // another thread and only gets a flag to notice; the drawing runs on this thread and is ended
    // here at once.
    connect(breakButton, &QPushButton::clicked, this, [this] {
        if (m_compressing)
            m_stop->store(true);
        if (m_loading)
            stopDrawing();
    });
    connect(showFolderButton, &QPushButton::clicked, this, [this] {
        const QString work = m_pack.workFolder();
        // Before a pack has a work folder, or when that folder is gone, the root above the work
        // folders is opened instead. mkpath() creates it if needed, so there is something to open.
        const QString folder = !work.isEmpty() && QDir(work).exists() ? work : m_workRoot;
        QDir().mkpath(folder);
        openLocal(folder);
    });
    connect(associationsButton, &QPushButton::clicked, this, &MifManagerWindow::associationsWanted);
    connect(mainFormButton, &QPushButton::clicked, this, [this] {
        emit mainWindowWanted();
        hide();
    });
    // Settings are applied as a whole, so the handler copies the current ones and changes a single
    // field; the others keep their values.
    connect(compressBox, &QCheckBox::toggled, this, [this](bool on) {
        Settings settings = m_app.settings;
        settings.compressSvg = on;
        m_app.session.applySettings(settings);
    });
    connect(convertBox, &QCheckBox::toggled, this, [this](bool on) {
        Settings settings = m_app.settings;
        settings.uncompressSvg = on;
        m_app.session.applySettings(settings);
    });
    // The menu actions read m_current when they are triggered, not when they are connected. The
    // right click that opens the menu sets it.
    connect(replaceAction, &QAction::triggered, this, [this] { replaceTile(m_current); });
    connect(deleteAction, &QAction::triggered, this, [this] { deleteTile(m_current); });
    connect(closeGapAction, &QAction::triggered, this, [this] { closeGapTile(m_current); });
    connect(openFullAction, &QAction::triggered, this, [this] {
        if (const QString file = m_pack.tile(m_current).file; !file.isEmpty())
            openLocal(file);
    });
    connect(showInFolderAction, &QAction::triggered, this, [this] {
        if (const QString file = m_pack.tile(m_current).file; !file.isEmpty())
            openLocal(QFileInfo(file).absolutePath());
    });
    connect(copyToAction, &QAction::triggered, this, [this] { copyTile(m_current); });
    // The index alone does not prove a selection: removeTiles() sets m_selected to 0 without
    // marking a tile. The panel's "selected" property is checked as well, otherwise Delete would
    // empty the first slot of a freshly opened pack.
    connect(deleteSelectedAction, &QAction::triggered, this, [this] {
        if (m_selected >= 0 && m_selected < m_tiles.size() &&
            m_tiles[m_selected].panel->property("selected").toBool())
            deleteTile(m_selected);
    });
}

// The pack removes its work folder; a save still compressing is stopped
// first (it writes nothing then).
MifManagerWindow::~MifManagerWindow()
{
    // Batches still queued carry the old number and will not draw.
    ++m_generation;
    // wait() holds the destructor until the worker has returned, so the members are not destroyed
    // under a running save. Calls the worker had already queued find a null QPointer later and do
    // nothing.
    if (m_saveThread) {
        m_stop->store(true);
        m_saveThread->wait();
    }
}

// ---- modes and entry points

void MifManagerWindow::startChoosing(const QString &iconTargetPath, Caller caller)
{
    // Switches to the mode where a double click picks an icon for the caller. The caller and the
    // target path are kept until chooseTile() uses them. If no tiles are loaded the user is asked
    // for a MIF at once.
    m_chooseMode = true;
    m_caller = caller;
    // The path is kept with backslashes, so "a/b.mbg" becomes "a\b.mbg".
    m_iconTargetPath = QString(iconTargetPath).replace(u'/', u'\\');
    // The asking window is modal itself: this one must be too to take input.
    if (windowModality() != Qt::ApplicationModal) {
        // Qt applies a changed modality only when a window is shown anew, so a visible window has
        // to be hidden first; showCentred() brings it back.
        hide();
        setWindowModality(Qt::ApplicationModal);
    }
    updateHint();
    showCentred();
    if (m_tiles.isEmpty())
        openMif();
}

void MifManagerWindow::showCentred()
{
    QWidget *main = parentWidget();
    // The way back to the main window is offered only when there is one and it is not on screen.
    mainFormButton->setVisible(main && !main->isVisible());
    // The window is centred over the main window only when it is about to appear; one already open
    // stays where the user put it.
    if (!isVisible() && main && main->isVisible())
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void MifManagerWindow::showBrowsing()
{
    m_chooseMode = false;
    m_caller = Caller::MainWindow;
    // The counterpart of startChoosing(): a window left application-modal would keep the main
    // window blocked, so it is hidden and its modality lifted before it is shown again.
    if (windowModality() != Qt::NonModal) {
        hide();
        setWindowModality(Qt::NonModal);
    }
    updateHint();
    showCentred();
}

// Hands over a path for the next takePath() in place of a dialog. It holds for one call only.
void MifManagerWindow::setNextPath(const QString &path)
{
    m_nextPath = path;
    m_skipFileDialog = true;
}

// Picks the command by extension and passes the path on as if the user had chosen it in the
// dialog. True means that a command took the path, not that it succeeded, since the commands
// report their own failures. While a save is compressing nothing is accepted.
bool MifManagerWindow::openPath(const QString &path)
{
    if (m_compressing)
        return false;
    const QString ext = extensionOf(path);
    if (ext == QLatin1String(".mif")) {
        setNextPath(path);
        openMif();
        return true;
    }
    static const QStringList icons = {".svg", ".svgb", ".nvg", ".png", ".bmp", ".svgz"};
    if (icons.contains(ext)) {
        setNextPath(path);
        addIcon();
        return true;
    }
    if (ext.isEmpty() && QFileInfo(path).isDir()) {
        setNextPath(path);
        loadFolder();
        return true;
    }
    return false;
}

// A path set beforehand wins over the dialog. The flag is cleared and the path emptied as it is
// taken, so the following call asks again. An empty string means cancelled, also when askPath
// holds no function.
QString MifManagerWindow::takePath(const QString &kind, const QString &suggestion)
{
    if (m_skipFileDialog) {
        m_skipFileDialog = false;
        return std::exchange(m_nextPath, QString());
    }
    return askPath ? askPath(kind, suggestion) : QString();
}

void MifManagerWindow::message(QMessageBox::Icon icon, const QString &text)
{
    // The core's answers, in the interface language.
    MessageBox::show(this, m_app.strings, icon, text, QMessageBox::Ok, windowTitle());
}

void MifManagerWindow::logLine(const Message &line, bool red)
{
    logLine(m_app.strings.text(line), red);
}

void MifManagerWindow::logLine(const QString &line, bool red)
{
    log->appendPlainText(line);
    // The style applies to the whole log, so one red line turns the earlier ones red too. It lasts
    // until clear() removes the style.
    if (red)
        log->setStyleSheet(QStringLiteral("color: red;"));
}

void MifManagerWindow::setBusy(const QString &banner)
{
    busyBanner->setText(banner);
    busyBanner->show();
}

void MifManagerWindow::setIdle()
{
    busyBanner->hide();
}

// Both texts depend on the mode, so this is called after every mode change as well as on session
// changes. The list of staged packs is filled in either mode but visible only while choosing.
void MifManagerWindow::updateHint()
{
    const QStringList &staged = m_app.session.mifList();
    stagedText->setText(staged.isEmpty()
                            ? m_app.strings.extra(QStringLiteral("TSVGForm.NothingStaged"))
                            : m_app.strings.extra(QStringLiteral("TSVGForm.Staged"))
                                  .arg(staged.join(QStringLiteral(", "))));
    stagedText->setVisible(m_chooseMode);
    hintText->setText(m_chooseMode ? m_app.strings.str(ui::text::DoubleClickChoose) + u' ' +
                                         m_app.strings.str(ui::text::RightClickOperations)
                                   : m_app.strings.str(ui::text::RightClickOperations));
}

void MifManagerWindow::openLocal(const QString &path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        message(QMessageBox::Warning, m_app.strings.extra(QStringLiteral("TSVGForm.OpenFailed"))
                                          .arg(QDir::toNativeSeparators(path)));
}

bool MifManagerWindow::ask(const QString &question)
{
    return MessageBox::ask(this, m_app.strings, question, windowTitle());
}

Result<mif::IconDepth> MifManagerWindow::chosenDepth()
{
    // The depths are read from the boxes at the moment of use, and a pair that does not work comes
    // back as a failure for the caller to show.
    return mifwork::depthOf(depthBox->currentText(), maskDepthBox->currentText());
}

// ---- open, load, add

void MifManagerWindow::openMif()
{
    const QString path = takePath(QStringLiteral("open"), QStringLiteral("*.mif"));
    if (path.isEmpty())
        return;
    m_openTimer.start();
    show();
    // clear() resets the title, the banner, the progress text and the log's colour, so it has to
    // run before they are set for the new file.
    clear();
    log->setPlainText(QString());
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Unpacking")));
    setWindowTitle(kCaption + QStringLiteral(" -\"") + QFileInfo(path).fileName() + u'"');
    setBusy(m_app.strings.str(ui::text::UnpackingMif));
    m_pack.setConvertSvgb(convertBox->isChecked());
    // The banner is taken down before the failure is shown, or it would stay behind the box and
    // after it.
    if (const Status opened = m_pack.open(path); !opened) {
        setIdle();
        fail(opened);
        return;
    }
    // A recovered pack is still opened and drawn; the reason goes to the log and to a warning, and
    // the method goes on.
    if (m_pack.recovered()) {
        const QString text = m_app.strings.extra(QStringLiteral("TSVGForm.Recovered"))
                                 .arg(m_app.strings.text(m_pack.recoveryReason()));
        logLine(text, true);
        message(QMessageBox::Warning, text);
    }
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Unpacked")).arg(m_pack.tileCount()));
    saveButton->setEnabled(true);
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.DrawingStart")));
    setBusy(m_app.strings.str(ui::text::LoadingIcons));
    startTileLoader();
    // The caption also serves as state: addIcon() reads it to tell a first press from a later one.
    addButton->setText(m_app.strings.str(ui::text::Add));
}

void MifManagerWindow::loadFolder()
{
    const QString folder = takePath(QStringLiteral("folder"), QString());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The depths are checked before clear(), so a wrong pair in the boxes leaves the loaded pack
    // untouched.
    const Result<mif::IconDepth> depth = chosenDepth();
    if (!depth) {
        fail(depth);
        return;
    }
    m_openTimer.start();
    clear();
    setBusy(m_app.strings.str(ui::text::UnpackingMif));
    addButton->setText(m_app.strings.str(ui::text::Add));
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.CopyingToTemp")));
    m_pack.setConvertSvgb(convertBox->isChecked());
    const mifwork::MifPack::FolderLoad load = m_pack.loadFolder(folder, depth.value());
    // Skipped files are logged before the status is looked at, so their reasons are there even
    // when the whole load fails.
    for (const Message &skipped : load.skipped)
        logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Skipped"))
                    .arg(m_app.strings.text(skipped)),
                true);
    if (!load.status) {
        setIdle();
        fail(load.status);
        return;
    }
    setWindowTitle(kCaption + QStringLiteral(" -\"") + m_pack.mifPath() + u'"');
    progressText->setText(QString::number(m_pack.tileCount()));
    startTileLoader();
    saveButton->setEnabled(true);
    show();
}

// Adds one icon, first starting a new pack when none is open. The file comes from a path set
// beforehand or from the dialog.
void MifManagerWindow::addIcon()
{
    if (!m_pack.isOpen()) {
        if (const Status s = m_pack.startNew(); !s) {
            fail(s);
            return;
        }
        setWindowTitle(kCaption + QStringLiteral(" -") + m_pack.mifPath());
    }
    QString source;
    if (m_skipFileDialog) {
        source = takePath(QString(), QString());
        addButton->setText(m_app.strings.str(ui::text::Add));
    } else if (addButton->text() == m_app.strings.str(ui::text::CreateNewMif)) {
        addButton->setText(m_app.strings.str(ui::text::Add));
        message(QMessageBox::Information, m_app.strings.str(ui::text::AddIconsHint));
        return;
    } else {
        source = takePath(QStringLiteral("add"), QString());
    }
    if (source.isEmpty())
        return;
    const Result<mif::IconDepth> depth = chosenDepth();
    if (!depth) {
        fail(depth);
        return;
    }
    m_pack.setConvertSvgb(convertBox->isChecked());
    const Result<int> added = m_pack.add(source, depth.value());
    if (!added) {
        fail(added);
        return;
    }
    // Tiles are made until there is one for each slot, however many slots the add created. With 5
    // tiles and 7 slots, tiles 5 and 6 are built and drawn.
    while (m_tiles.size() < m_pack.tileCount()) {
        m_tiles.append(makeTile(int(m_tiles.size())));
        drawTile(int(m_tiles.size() - 1));
    }
    layoutTiles();
    saveButton->setEnabled(true);
    show();
    // The last tile may lie below the visible part, so the area scrolls to it.
    tileArea->ensureWidgetVisible(m_tiles.last().panel);
}

// ---- tile loader: one tile per slot, drawn a batch per turn of the event loop

void MifManagerWindow::startTileLoader()
{
    // A new number cuts off batches still queued for the previous set.
    ++m_generation;
    m_loading = true;
    for (int i = 0; i < m_pack.tileCount(); ++i)
        m_tiles.append(makeTile(i));
    layoutTiles();
    m_nextToDraw = 0;
    // A large pack takes a while to draw: BREAK ends it.
    breakButton->show();
    const quint64 generation = m_generation;
    // The first batch after the window has been shown.
    QTimer::singleShot(0, this, [this, generation] {
        // By the time the timer fires the tiles may have been cleared or replaced; then the
        // numbers differ and the batch is dropped.
        if (generation == m_generation)
            drawSomeTiles();
    });
}

// Draws up to 24 tiles and queues itself again until none is left. For 60 tiles the turns cover 0
// to 23, 24 to 47 and 48 to 59. A pack without tiles goes straight to the closing steps.
void MifManagerWindow::drawSomeTiles()
{
    if (!m_loading)
        return;
    const int end = std::min<int>(int(m_tiles.size()), m_nextToDraw + kTilesPerTurn);
    for (; m_nextToDraw < end; ++m_nextToDraw) {
        drawTile(m_nextToDraw);
        m_tiles[m_nextToDraw].panel->show();
    }
    progressText->setText(m_app.strings.extra(QStringLiteral("TSVGForm.Drawing"))
                              .arg(m_nextToDraw)
                              .arg(m_tiles.size()));
    if (m_nextToDraw < m_tiles.size()) {
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                drawSomeTiles();
        });
        return;
    }
    m_loading = false;
    // BREAK also stops a compressing save, so it stays while one is running.
    if (!m_compressing)
        breakButton->hide();
    setIdle();
    // The time shown counts from the opening of the pack, or is 0 if the timer was never started.
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.IconsShown"))
                .arg(m_tiles.size())
                .arg(m_openTimer.isValid() ? m_openTimer.elapsed() : 0));
}

// Ends the drawing at once. The tiles not reached get their id and a text in place of the picture,
// so they remain in the grid and can still be used.
void MifManagerWindow::stopDrawing()
{
    ++m_generation;
    m_loading = false;
    // Kept apart because the loop below moves m_nextToDraw to the end. Stopped after 48 of 60
    // tiles, the progress text reads 48/60.
    const int drawn = m_nextToDraw;
    const QString notDrawn = m_app.strings.extra(QStringLiteral("TSVGForm.NotDrawn"));
    for (; m_nextToDraw < m_tiles.size(); ++m_nextToDraw) {
        IconTile &tile = m_tiles[m_nextToDraw];
        tile.label->setText(QStringLiteral("icon_id:%1").arg(m_pack.tile(m_nextToDraw).iconId));
        tile.picture->setText(notDrawn);
        tile.panel->show();
    }
    if (!m_compressing)
        breakButton->hide();
    setIdle();
    const QString stopped = m_app.strings.extra(QStringLiteral("TSVGForm.DrawingStopped"))
                                .arg(drawn)
                                .arg(m_tiles.size());
    progressText->setText(QStringLiteral("%1/%2").arg(drawn).arg(m_tiles.size()));
    logLine(stopped);
}

// Builds an empty tile; drawTile() fills it in later. The labels are children of the panel and the
// panel is a child of the grid, so deleting the panel frees the whole tile.
IconTile MifManagerWindow::makeTile(int index)
{
    IconTile tile;
    tile.panel = new QFrame(m_grid);
    tile.panel->setFrameShape(QFrame::Box);
    tile.panel->setFixedSize(kTileWidth, kTileHeight);
    // The panel has to paint its own background, or the colour that marks a selection would not
    // show.
    tile.panel->setAutoFillBackground(true);
    // The panel's mouse events go to eventFilter(). Both labels let the mouse through, because
    // indexOfPanel() knows the panel only and a press on a label would otherwise find no tile.
    tile.panel->installEventFilter(this);
    tile.picture = new QLabel(tile.panel);
    // The picture is 78 high from y 1 and ends at 79; the caption starts at 80 and ends at 98,
    // inside the tile's 100.
    tile.picture->setGeometry(1, 1, kPictureSize, kPictureSize - 6);
    tile.picture->setAlignment(Qt::AlignCenter);
    tile.picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile.label = new QLabel(tile.panel);
    tile.label->setGeometry(5, 80, kTileWidth - 8, 18);
    tile.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // "icon_id:16384" has to fit the tile's width.
    QFont small = tile.label->font();
    small.setPixelSize(10);
    tile.label->setFont(small);
    tile.picture->setFont(small);
    tile.panel->setObjectName(QStringLiteral("Tile%1").arg(index));
    tile.picture->setObjectName(QStringLiteral("TilePicture%1").arg(index));
    tile.label->setObjectName(QStringLiteral("TileLabel%1").arg(index));
    tile.panel->setBackgroundRole(QPalette::Button);
    tile.panel->show();
    return tile;
}

// Reads the slot from the pack anew and sets every part of the tile, so it serves for a first
// drawing as well as after a change. Bitmap slots and empty slots get a text only; the other kinds
// are rendered, and a status text stands in when no image comes out.
void MifManagerWindow::drawTile(int index)
{
    IconTile &tile = m_tiles[index];
    const mifwork::TileInfo info = m_pack.tile(index);
    tile.label->setText(QStringLiteral("icon_id:%1").arg(info.iconId));
    QString tip = QDir::toNativeSeparators(info.file);
    QString status;
    QImage image;
    if (info.kind == mifwork::TileInfo::Kind::Mbm) {
        status = m_app.strings.extra(QStringLiteral("TSVGForm.MbmSlot")).arg(info.bitmapIndex);
    } else if (info.kind == mifwork::TileInfo::Kind::Placeholder) {
        status = m_app.strings.extra(QStringLiteral("TSVGForm.EmptySlot"));
    } else {
        const iconpicture::Picture picture =
            iconpicture::drawPayload(info.type, info.payload, kPictureSize - 6);
        status = picture.status;
        image = picture.image;
        // Why an icon is not drawn, beside the file's name.
        if (!picture.reason.isEmpty())
            tip += u'\n' + picture.reason;
    }
    tile.panel->setToolTip(tip);
    tile.picture->setToolTip(tip);
    if (image.isNull()) {
        // The old pixmap is removed before the text is set, so a slot whose icon has gone does not
        // keep showing it.
        tile.picture->setPixmap(QPixmap());
        tile.picture->setText(status);
    } else {
        tile.picture->setText(QString());
        tile.picture->setPixmap(QPixmap::fromImage(image));
    }
}

// Places the tiles row by row. At a width of 500 there are 500 / 88 = 5 per row, so tile 7 sits in
// column 2 of row 1, at x 176 and y 113.
void MifManagerWindow::layoutTiles()
{
    // The width is never below one step, so at least one tile fits in a row even in a very narrow
    // window.
    const int width = std::max(kStepX, tileArea->viewport()->width());
    const int perRow = std::max(1, width / kStepX);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i].panel->move((i % perRow) * kStepX, 3 + (i / perRow) * kStepY);
    // The division rounds up so that a partly filled row counts: 12 tiles at 5 per row need (12 +
    // 4) / 5 = 3 rows, which makes the grid 333 high.
    const int rows = (int(m_tiles.size()) + perRow - 1) / perRow;
    m_grid->resize(width, std::max(1, 3 + rows * kStepY));
}

// Returns -1 for any object that is not a tile's panel, which eventFilter() uses to pass over
// foreign events.
int MifManagerWindow::indexOfPanel(const QObject *panel) const
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i].panel == panel)
            return i;
    }
    return -1;
}

// ---- tile actions

void MifManagerWindow::selectTile(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    if (m_selected >= 0 && m_selected < m_tiles.size()) {
        m_tiles[m_selected].panel->setBackgroundRole(QPalette::Button);
        m_tiles[m_selected].panel->setProperty("selected", false);
    }
    m_selected = index;
    QPalette palette = m_tiles[index].panel->palette();
    palette.setColor(QPalette::Base, QColor(0xA6, 0xCA, 0xF0)); // clSkyBlue
    m_tiles[index].panel->setPalette(palette);
    // The colour was set for the Base role alone, so switching the background between Base and
    // Button turns the highlight on and off without touching the palette again.
    m_tiles[index].panel->setBackgroundRole(QPalette::Base);
    m_tiles[index].panel->setProperty("selected", true);
    tileArea->setFocus();
}

// A cancelled dialog or a failed replacement leaves the tile as it was; it is redrawn only after
// the pack has taken the new file.
void MifManagerWindow::replaceTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_compressing)
        return;
    const QString source = takePath(QStringLiteral("replace"), QString());
    if (source.isEmpty())
        return;
    m_pack.setConvertSvgb(convertBox->isChecked());
    if (const Status replaced = m_pack.replace(index, source); !replaced) {
        fail(replaced);
        return;
    }
    drawTile(index);
}

// Empties a slot but keeps it, so the tile stays in place and the ones after it do not move. A
// slot that is already an empty placeholder is skipped. closeGapTile() is the command that removes
// the slot itself.
void MifManagerWindow::deleteTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_compressing ||
        m_pack.tile(index).kind == mifwork::TileInfo::Kind::Placeholder)
        return;
    if (const Status cleared = m_pack.clearSlot(index); !cleared) {
        fail(cleared);
        return;
    }
    drawTile(index);
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Deleted")).arg(m_pack.tile(index).iconId));
}

// Removes the slot, so the icons behind it move up by one. As this shifts what later positions
// hold, the user is asked first.
void MifManagerWindow::closeGapTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_compressing)
        return;
    // The id is read now because after the call the index may belong to the next icon, or to none.
    const int id = m_pack.tile(index).iconId;
    if (!ask(m_app.strings.extra(QStringLiteral("TSVGForm.CloseGapQuestion")).arg(id)))
        return;
    const Status closed = m_pack.closeGap(index);
    if (!closed)
        fail(closed);
    // The model moved on, or nothing changed: the grid shows what it holds.
    while (m_tiles.size() > m_pack.tileCount()) {
        delete m_tiles.last().panel;
        m_tiles.removeLast();
    }
    // Tiles before the index are unaffected; from there on each may now stand for another icon.
    for (int i = index; i < m_tiles.size(); ++i)
        drawTile(i);
    // The selection is held inside the shorter list: 9 becomes 8 when 9 tiles are left, and -1
    // when none is.
    m_selected = std::min<int>(m_selected, int(m_tiles.size()) - 1);
    layoutTiles();
    if (closed)
        logLine(m_app.strings.extra(QStringLiteral("TSVGForm.GapClosed")).arg(id));
}

// Copies the slot's file to a place of the user's choice. A slot without a file is passed over
// silently.
void MifManagerWindow::copyTile(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    const QString from = m_pack.tile(index).file;
    if (from.isEmpty())
        return;
    QString target = takePath(QStringLiteral("copy"), QFileInfo(from).fileName());
    if (target.isEmpty())
        return;
    // A name typed without an extension gets ".svg", whatever the source file is.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".svg");
    // The old file stays until the copy is whole.
    if (!textcodec::copyFileAtomically(from, target, mif::MifModel::kMaxFileBytes))
        message(QMessageBox::Warning, m_app.strings.extra(QStringLiteral("TSVGForm.CopyFailed"))
                                          .arg(QDir::toNativeSeparators(target)));
}

// What a double click does depends on the mode: while browsing it opens the icon's file, while
// choosing it hands the icon to the caller. The caller gets the pack's path and the icon's id, so
// a pack with unsaved changes is refused until it has been saved.
void MifManagerWindow::chooseTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_compressing)
        return;
    const mifwork::TileInfo tile = m_pack.tile(index);
    if (!m_chooseMode) {
        if (!tile.file.isEmpty())
            openLocal(tile.file);
        return;
    }
    if (!m_pack.saved()) {
        message(QMessageBox::Information, m_app.strings.str(ui::text::SaveFileFirst));
        return;
    }
    const Result<mifwork::ChosenIcon> chosen =
        mifwork::chooseIcon({m_pack.mifPath(), tile.iconId, m_iconTargetPath,
                             !m_app.document.isMatrix(), m_app.temp.path()});
    if (!chosen) {
        fail(chosen);
        return;
    }
    // The entry is added to the session's list before the caller is told, so a handler of
    // iconChosen already finds it there.
    m_app.session.addMifListEntry(chosen.value().mifListEntry,
                                  QFileInfo(m_pack.mifPath()).fileName());
    // The picture is taken from the tile as drawn, and is null when the tile shows a text instead.
    const QImage picture = m_tiles[index].picture->pixmap().toImage();
    // Hiding comes before the signal, so that this modal window no longer blocks the one that
    // asked when its handler runs.
    hide();
    emit iconChosen(chosen.value(), picture, m_caller);
}

// ---- save and clear

void MifManagerWindow::savePack()
{
    if (m_compressing)
        return;
    QString target = takePath(QStringLiteral("save"), m_pack.mifPath());
    if (target.isEmpty())
        return;
    raise();
    // The extension is added before the check, so the question is about the file that will really
    // be written.
    target = mifwork::withMifExtension(target);
    // The one question before a file is replaced (the save dialog asks none).
    if (mifwork::MifPack::wouldReplace(target) &&
        !ask(m_app.strings.extra(QStringLiteral("TSVGForm.ReplaceQuestion"))
                 .arg(QDir::toNativeSeparators(target))))
        return;
    if (!compressBox->isChecked()) {
        saveDone(m_pack.save({target, false, {}, {}}), target);
        return;
    }
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Compressing")));
    setBusy(m_app.strings.str(ui::text::CompressingSvgb));
    // These buttons could change or empty the pack during the save. The tile actions are not
    // disabled but test m_compressing themselves; saveDone() enables the same five again.
    for (QWidget *w : {openButton, saveButton, loadFolderButton, addButton, clearButton})
        w->setEnabled(false);
    breakButton->show();
    // The flag may still be set from an earlier BREAK, which would end this save at its start.
    m_stop->store(false);
    m_compressing = true;
    // The job is shared because both the worker and the finishing call on the window's thread use
    // it, and the method has returned by then.
    auto job = std::make_shared<mifwork::MifPack::SaveJob>(m_pack.prepareSave(target, true));
    QPointer<MifManagerWindow> self(this);
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;
    // The worker captures no plain pointer to the window, only the guarded one, which it passes on
    // without following it. The stop flag is shared, so it stays valid whatever happens to the
    // window.
    m_saveThread = QThread::create([self, job, stop, target] {
        const mifwork::PackReport report = mifwork::MifPack::runSave(
            *job, [stop] { return stop->load(); },
            [self](int done, int total) {
                // Run on the window's thread, where the pointer can be trusted.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, done, total] {
                        if (self)
                            self->progressText->setText(
                                self->m_app.strings.extra(QStringLiteral("TSVGForm.Compressing"))
                                    .arg(done)
                                    .arg(total));
                    },
                    Qt::QueuedConnection);
            });
        // Finishing is queued to the application's thread, so the pack and the widgets are touched
        // only there. It comes after the progress calls already queued, so the last count cannot
        // overwrite what saveDone() shows.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, job, report, target] {
                if (!self)
                    return;
                self->m_pack.finishSave(*job, report);
                self->saveDone(report, target);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once it has ended.
    connect(m_saveThread, &QThread::finished, m_saveThread, &QObject::deleteLater);
    m_saveThread->start();
}

void MifManagerWindow::saveDone(const mifwork::PackReport &report, const QString &target)
{
    // True only after a compressing save; a direct save never disabled the controls and skips
    // this. It comes before the status check, so the window is usable again after a failure as
    // well.
    if (m_compressing) {
        m_compressing = false;
        for (QWidget *w : {openButton, saveButton, loadFolderButton, addButton, clearButton})
            w->setEnabled(true);
        // If tiles are still being drawn, BREAK is needed for them and stays.
        if (!m_loading)
            breakButton->hide();
        setIdle();
    }
    // Icons left uncompressed and other losses are logged whether or not the save succeeded.
    for (const QString &name : report.uncompressed)
        logLine(m_app.strings.extra(QStringLiteral("TSVGForm.NotCompressed")).arg(name), true);
    for (const Message &loss : report.losses)
        logLine(loss, true);
    if (!report.status) {
        logLine(report.status.message(), true);
        fail(report.status);
        return;
    }
    // Each tile is read from the pack again, so the grid shows its state after the save.
    for (int i = 0; i < m_tiles.size(); ++i)
        drawTile(i);
    setWindowTitle(kCaption + QStringLiteral(" -\"") + QFileInfo(target).fileName() + u'"');
    message(QMessageBox::Information, m_app.strings.extra(QStringLiteral("TSVGForm.SaveComplete")));
}

void MifManagerWindow::removeTiles()
{
    // A batch still queued would otherwise go on with tiles that are deleted below.
    ++m_generation;
    m_loading = false;
    if (!m_compressing)
        breakButton->hide();
    // Painting is held back so that the grid is repainted once and not after every deleted panel.
    m_grid->setUpdatesEnabled(false);
    for (qsizetype i = m_tiles.size() - 1; i >= 0; --i)
        delete m_tiles[i].panel;
    m_tiles.clear();
    m_grid->setUpdatesEnabled(true);
    // No tile is highlighted after this, although the index is 0; the Delete action relies on the
    // panel's property for that reason. With m_current at -1, the range checks of the tile actions
    // turn them away.
    m_selected = 0;
    m_current = -1;
}

void MifManagerWindow::clear()
{
    // fail() below opens a box that runs its own event loop, so another clear() could start from
    // there. The flag makes that second call return at once.
    if (m_clearing)
        return;
    m_clearing = true;
    removeTiles();
    if (const Status cleared = m_pack.clear(); !cleared)
        fail(cleared);
    // Back to the first caption, so the next press of the button starts a new pack in addIcon().
    addButton->setText(m_app.strings.str(ui::text::CreateNewMif));
    saveButton->setEnabled(false);
    setWindowTitle(kCaption);
    log->setStyleSheet(QString());
    progressText->setText(QStringLiteral("0/0"));
    setIdle();
    m_clearing = false;
}

// ---- events

void MifManagerWindow::closeEvent(QCloseEvent *event)
{
    // The window stays open while a save is compressing; BREAK or the end of the save makes
    // closing possible again.
    if (m_compressing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // Without a visible main window nothing of the program would be left.
    QWidget *main = parentWidget();
    // With the main window hidden or minimised, closing this one closes it as well.
    if (main && (main->isHidden() || main->isMinimized()))
        main->close();
}

void MifManagerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size is stored only while the window is visible and only when it differs, so the initial
    // resize and repeated events write nothing.
    if (isVisible() &&
        (m_app.settings.svgWidth != width() || m_app.settings.svgHeight != height())) {
        Settings settings = m_app.settings;
        settings.svgWidth = width();
        settings.svgHeight = height();
        m_app.session.applySettings(settings);
    }
    // Another width can change the number of tiles per row, so they are all placed again.
    layoutTiles();
    mainFormButton->setVisible(parentWidget() && !parentWidget()->isVisible());
}

void MifManagerWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL is let in here; dropEvent() sorts out those that are not local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MifManagerWindow::dropEvent(QDropEvent *event)
{
    // The files are handled one after the other as if opened singly. Icons add up in the pack,
    // while each further MIF clears what came before it.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            openPath(url.toLocalFile());
    }
    QApplication::alert(this);
}

bool MifManagerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == log->viewport() && event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        const int height = int(move->position().y());
        // A drag with the left button sets the log's height to the pointer's distance from its
        // top, but never below 30 pixels. Returning false lets the log handle the move as well.
        if ((move->buttons() & Qt::LeftButton) && height >= 30)
            log->setFixedHeight(height);
        return false;
    }
    const int index = indexOfPanel(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        // Either button selects the tile first; the right one then also makes it the target of the
        // menu.
        selectTile(index);
        if (press->button() == Qt::RightButton) {
            m_current = index;
            showInFolderAction->setText(m_app.strings.str(ui::text::OpenFileFolder));
            tileMenu->popup(press->globalPosition().toPoint());
        }
        // The press is used up here, so the panel does not handle it a second time.
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        chooseTile(index);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MifManagerWindow::fail(const Status &failure)
{
    // Failures go out in the interface language under the window's current title, which names the
    // open file when there is one.
    MessageBox::warn(this, m_app.strings, failure, windowTitle());
}
