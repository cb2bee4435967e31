#include "ui/mif/mifmanagerwindow.h"

#include "mif/iconpicture.h"
#include "mif/miftools.h"
#include "mif/mifunpacker.h"
#include "online/onlinesettings.h"
#include "persistence/settingsfile.h"
#include "session/appcontext.h"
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
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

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
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

QString extensionOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

} // namespace

MifManagerWindow::MifManagerWindow(AppContext &app, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_app(app)
    , m_workRoot(mifwork::defaultWorkRoot())
{
    setObjectName(QStringLiteral("TSVGForm"));
    setWindowTitle(kCaption);
    setAcceptDrops(true);
    messenger = [this](QMessageBox::Icon icon, const QString &text) {
        QMessageBox box(icon, windowTitle(), text, QMessageBox::Ok, this);
        box.exec();
    };
    askPath = [this](const QString &kind, const QString &suggestion) -> QString {
        if (kind == QLatin1String("folder"))
            return QFileDialog::getExistingDirectory(
                this, m_app.strings.extra(QStringLiteral("TSVGForm.FolderDialog")));
        if (kind == QLatin1String("open"))
            return QFileDialog::getOpenFileName(this, m_app.strings.str(166), suggestion,
                                                qtFilter(QStringLiteral("*.mif|*.mif|all|*")));
        if (kind == QLatin1String("save"))
            return QFileDialog::getSaveFileName(this, QString(), suggestion,
                                                qtFilter(QStringLiteral("*.mif|*.mif")));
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
    addButton = ui::focusOnlyButton(this, "Button3", m_app.strings.str(136));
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
    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("Memo1"));
    log->setReadOnly(true);
    log->setPlainText(QStringLiteral("Extracting log"));
    log->setFixedHeight(70);
    log->viewport()->installEventFilter(this);
    iconPackLink = label(this, QStringLiteral("Label3"), m_app.strings.str(173));
    if (const QUrl page = OnlineSettings::load(m_app.dataFolder).iconPage; !page.isEmpty()) {
        iconPackLink->setCursor(Qt::PointingHandCursor);
        iconPackLink->setToolTip(page.toString());
        connect(iconPackLink, &QLabel::linkActivated, this,
                [page] { QDesktopServices::openUrl(page); });
        iconPackLink->setText(
            QStringLiteral("<a href=\"page\">%1</a>").arg(m_app.strings.str(173).toHtmlEscaped()));
    }
    progressText = label(this, QStringLiteral("StaticText1"), QStringLiteral("0/0"));
    busyBanner = label(this, QStringLiteral("StaticText2"),
                       m_app.strings.extra(QStringLiteral("TSVGForm.StaticText2")));
    busyBanner->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray;"));
    hintText = label(this, QStringLiteral("StaticText3"), QString());
    tileArea = new QScrollArea(this);
    tileArea->setObjectName(QStringLiteral("ScrollBox1"));
    tileArea->setWidgetResizable(false);
    tileArea->verticalScrollBar()->setSingleStep(30);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("TileGrid"));
    tileArea->setWidget(m_grid);
    tileMenu = new QMenu(this);
    tileMenu->setObjectName(QStringLiteral("PopupMenu1"));
    replaceAction =
        action(tileMenu, QStringLiteral("N1"), m_app.strings.extra(QStringLiteral("TSVGForm.N1")));
    deleteAction =
        action(tileMenu, QStringLiteral("N2"), m_app.strings.extra(QStringLiteral("TSVGForm.N2")));
    openFullAction = action(tileMenu, QStringLiteral("N3"), QStringLiteral("Open full"));
    showInFolderAction = action(tileMenu, QStringLiteral("N5"), m_app.strings.str(174));
    copyToAction =
        action(tileMenu, QStringLiteral("N4"), m_app.strings.extra(QStringLiteral("TSVGForm.N4")));
    deleteSelectedAction = new QAction(this);
    deleteSelectedAction->setObjectName(QStringLiteral("DelSVG"));
    deleteSelectedAction->setShortcut(QKeySequence::Delete);
    deleteSelectedAction->setShortcutContext(Qt::WindowShortcut);
    addAction(deleteSelectedAction);
}

// Buttons and options above the tiles, the log and the status line below.
void MifManagerWindow::layOutControls()
{
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {openButton, loadFolderButton, addButton, saveButton, clearButton,
                           breakButton, showFolderButton, mainFormButton, associationsButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *options = new QHBoxLayout;
    options->addWidget(convertBox);
    options->addWidget(compressBox);
    options->addWidget(label(this, QStringLiteral("Label1"),
                             m_app.strings.extra(QStringLiteral("TSVGForm.Label1"))));
    options->addWidget(depthBox);
    options->addStretch();
    auto *status = new QHBoxLayout;
    status->addWidget(progressText);
    status->addWidget(busyBanner, 1);
    status->addWidget(hintText);
    status->addWidget(iconPackLink);
    auto *main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addLayout(options);
    main->addWidget(tileArea, 1);
    main->addWidget(log);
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
    connect(breakButton, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
    connect(showFolderButton, &QPushButton::clicked, this, [this] {
        const QString folder =
            QDir(m_workFolder).exists() && !m_workFolder.isEmpty() ? m_workFolder : m_workRoot;
        QDir().mkpath(folder);
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    connect(associationsButton, &QPushButton::clicked, this, &MifManagerWindow::associationsWanted);
    connect(mainFormButton, &QPushButton::clicked, this, [this] {
        emit mainWindowWanted();
        hide();
    });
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
    connect(replaceAction, &QAction::triggered, this, [this] { replaceTile(m_current); });
    connect(deleteAction, &QAction::triggered, this, [this] { deleteTile(m_current); });
    connect(openFullAction, &QAction::triggered, this, [this] {
        if (m_current >= 0 && m_current < m_tiles.size())
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_tiles[m_current].path));
    });
    connect(showInFolderAction, &QAction::triggered, this, [this] {
        if (m_current >= 0 && m_current < m_tiles.size())
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QFileInfo(m_tiles[m_current].path).absolutePath()));
    });
    connect(copyToAction, &QAction::triggered, this, [this] { copyTile(m_current); });
    connect(deleteSelectedAction, &QAction::triggered, this, [this] {
        if (m_selected >= 0 && m_selected < m_tiles.size() && !m_tiles[m_selected].deleted &&
            m_tiles[m_selected].panel->property("selected").toBool())
            deleteTile(m_selected);
    });
}

MifManagerWindow::~MifManagerWindow()
{
    ++m_generation;
    removeWorkFolder();
}

// ---- modes and entry points

void MifManagerWindow::startChoosing(const QString &iconTargetPath, Caller caller)
{
    m_chooseMode = true;
    m_caller = caller;
    m_iconTargetPath = QString(iconTargetPath).replace(u'/', u'\\');
    // The asking window is modal itself: this one must be too to take input.
    if (windowModality() != Qt::ApplicationModal) {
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
    mainFormButton->setVisible(main && !main->isVisible());
    if (!isVisible() && main && main->isVisible())
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void MifManagerWindow::showBrowsing()
{
    m_chooseMode = false;
    m_caller = Caller::MainWindow;
    if (windowModality() != Qt::NonModal) {
        hide();
        setWindowModality(Qt::NonModal);
    }
    updateHint();
    showCentred();
}

void MifManagerWindow::setNextPath(const QString &path)
{
    m_nextPath = path;
    m_skipFileDialog = true;
}

bool MifManagerWindow::openPath(const QString &path)
{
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
    if (messenger)
        messenger(icon, m_app.strings.translated(text));
}

void MifManagerWindow::logLine(const QString &line, bool red)
{
    log->appendPlainText(m_app.strings.translated(line));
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

void MifManagerWindow::updateHint()
{
    hintText->setText(m_chooseMode ? m_app.strings.str(142) + u' ' + m_app.strings.str(143)
                                   : m_app.strings.str(143));
}

bool MifManagerWindow::makeWorkFolder(const QString &baseName)
{
    const Result<QString> folder = mifwork::createUniqueWorkFolder(m_workRoot, baseName);
    if (!folder) {
        message(QMessageBox::Warning, folder.error());
        return false;
    }
    m_workFolder = folder.value();
    return true;
}

void MifManagerWindow::removeWorkFolder()
{
    if (!m_workFolder.isEmpty())
        QDir(m_workFolder).removeRecursively();
    m_workFolder.clear();
}

void MifManagerWindow::convertIfAsked(const QStringList &names)
{
    if (!convertBox->isChecked())
        return;
    QElapsedTimer timer;
    timer.start();
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Converting")));
    const mifwork::Conversion conversion = mifwork::convertSvgbToSvg(m_workFolder, names);
    for (const QString &failed : conversion.failed)
        logLine(QStringLiteral("Error converting file:") + failed);
    const qint64 ms = timer.elapsed();
    logLine(QStringLiteral("Svgb convertin done in %1:%2 sec.")
                .arg(ms / 1000 % 100, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0')));
}

// ---- open, load, add

void MifManagerWindow::openMif()
{
    const QString path = takePath(QStringLiteral("open"), QStringLiteral("*.mif"));
    if (path.isEmpty())
        return;
    m_openTimer.start();
    show();
    clear();
    log->setPlainText(QString());
    m_mifSaved = true;
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Unpacking")));
    m_mifPath = path;
    setWindowTitle(kCaption + QStringLiteral(" -\"") + QFileInfo(path).fileName() + u'"');
    if (!makeWorkFolder(mifwork::baseNameOfMif(path)))
        return;
    setBusy(m_app.strings.str(145));
    MifUnpacker unpacker;
    if (Status unpacked = unpacker.unpack(path, m_workFolder); !unpacked) {
        // The refusal of a MIF without icons already says that none were
        // found.
        message(QMessageBox::Warning, unpacked.error);
    }
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Unpacked")).arg(unpacker.entryCount()));
    saveButton->setEnabled(true);
    convertIfAsked(mifwork::listIcons(m_workFolder));
    logLine(QStringLiteral("Drawing svg on form..."));
    setBusy(m_app.strings.str(146));
    startTileLoader();
    addButton->setText(m_app.strings.str(147));
}

void MifManagerWindow::loadFolder()
{
    const QString folder = takePath(QStringLiteral("folder"), QString());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    m_openTimer.start();
    clear();
    setBusy(m_app.strings.str(145));
    addButton->setText(m_app.strings.str(147));
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    m_mifPath = name + QStringLiteral(".mif");
    setWindowTitle(kCaption + QStringLiteral(" -\"") + m_mifPath + u'"');
    if (!makeWorkFolder(name))
        return;
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.CopyingToTemp")));
    QStringList copied;
    const QDir source(folder);
    for (const QString &file : mifwork::listIcons(folder)) {
        const QString target = MifUnpacker::entryFileName(int(copied.size()), extensionOf(file));
        if (QFile::copy(source.filePath(file), QDir(m_workFolder).filePath(target)))
            copied << target;
        progressText->setText(QString::number(copied.size()));
    }
    convertIfAsked(copied);
    startTileLoader();
    saveButton->setEnabled(true);
    show();
}

void MifManagerWindow::addIcon()
{
    if (m_mifPath.isEmpty()) {
        if (!makeWorkFolder(QStringLiteral("NewMif")))
            return;
        m_mifPath = QFileInfo(m_workFolder).fileName() + QStringLiteral(".mif");
        setWindowTitle(kCaption + QStringLiteral(" -") + m_mifPath);
    }
    QString source;
    if (m_skipFileDialog) {
        source = takePath(QString(), QString());
        addButton->setText(m_app.strings.str(147));
    } else if (addButton->text() == m_app.strings.str(136)) {
        addButton->setText(m_app.strings.str(147));
        message(QMessageBox::Information, m_app.strings.str(169));
        return;
    } else {
        source = takePath(QStringLiteral("add"), QString());
    }
    if (source.isEmpty())
        return;
    const Result<QString> added = mifwork::addIcon(m_workFolder, source, true);
    if (!added) {
        message(QMessageBox::Warning, added.error());
        return;
    }
    int id = mifwork::iconIdOfPosition(0);
    for (qsizetype i = m_tiles.size() - 1; i >= 0; --i) {
        if (!m_tiles[i].label->text().isEmpty()) {
            id = m_tiles[i].iconId + 2;
            break;
        }
    }
    IconTile tile = makeTile(QDir(m_workFolder).filePath(added.value()), id, false);
    drawTile(tile);
    m_tiles.append(tile);
    placeTile(m_tiles.last(), int(m_tiles.size() - 1));
    layoutTiles();
    saveButton->setEnabled(true);
    m_mifSaved = false;
    show();
    tileArea->ensureWidgetVisible(m_tiles.last().panel);
}

// ---- tile loader: the listing runs in the background, the drawing here

void MifManagerWindow::startTileLoader()
{
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_nextToDraw = 0;
    const QString folder = m_workFolder;
    QPointer<MifManagerWindow> self(this);
    QThread *worker = QThread::create([self, folder, generation] {
        const QStringList names = mifwork::listIcons(folder);
        // Delivered on the window's thread; dropped when the window is gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, names] {
                if (self)
                    self->listingDone(generation, names);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void MifManagerWindow::listingDone(quint64 generation, const QStringList &names)
{
    if (generation != m_generation)
        return;
    for (int i = 0; i < names.size(); ++i) {
        m_tiles.append(
            makeTile(QDir(m_workFolder).filePath(names[i]), mifwork::iconIdOfPosition(i), true));
        placeTile(m_tiles.last(), i);
    }
    layoutTiles();
    m_nextToDraw = 0;
    drawSomeTiles();
}

void MifManagerWindow::drawSomeTiles()
{
    if (!m_loading)
        return;
    const int end = std::min<int>(int(m_tiles.size()), m_nextToDraw + kTilesPerTurn);
    for (; m_nextToDraw < end; ++m_nextToDraw) {
        drawTile(m_tiles[m_nextToDraw]);
        m_tiles[m_nextToDraw].panel->show();
    }
    progressText->setText(
        QStringLiteral("Drawing svg: %1/%2").arg(m_nextToDraw).arg(m_tiles.size()));
    if (m_nextToDraw < m_tiles.size()) {
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                drawSomeTiles();
        });
        return;
    }
    m_loading = false;
    setIdle();
    logLine(m_app.strings.extra(QStringLiteral("TSVGForm.IconsShown"))
                .arg(m_tiles.size())
                .arg(m_openTimer.isValid() ? m_openTimer.elapsed() : 0));
}

IconTile MifManagerWindow::makeTile(const QString &path, int iconId, bool prefixed)
{
    IconTile tile;
    tile.path = path;
    tile.iconId = iconId;
    tile.panel = new QFrame(m_grid);
    tile.panel->setFrameShape(QFrame::Box);
    tile.panel->setFixedSize(kTileWidth, kTileHeight);
    tile.panel->setAutoFillBackground(true);
    tile.panel->setToolTip(QDir::toNativeSeparators(path));
    tile.panel->installEventFilter(this);
    tile.picture = new QLabel(tile.panel);
    tile.picture->setGeometry(1, 1, kPictureSize, kPictureSize - 6);
    tile.picture->setAlignment(Qt::AlignCenter);
    tile.picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile.picture->setToolTip(tile.panel->toolTip());
    tile.label = new QLabel(tile.panel);
    tile.label->setGeometry(5, 80, kTileWidth - 8, 18);
    tile.label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // "icon_id:16384" has to fit the tile's width.
    QFont small = tile.label->font();
    small.setPixelSize(10);
    tile.label->setFont(small);
    tile.picture->setFont(small);
    tile.label->setText(prefixed ? QStringLiteral("icon_id:%1").arg(iconId)
                                 : QString::number(iconId));
    return tile;
}

void MifManagerWindow::placeTile(IconTile &tile, int index)
{
    tile.panel->setObjectName(QStringLiteral("Tile%1").arg(index));
    tile.picture->setObjectName(QStringLiteral("TilePicture%1").arg(index));
    tile.label->setObjectName(QStringLiteral("TileLabel%1").arg(index));
    tile.panel->setBackgroundRole(QPalette::Button);
    tile.panel->show();
}

void MifManagerWindow::drawTile(IconTile &tile)
{
    const iconpicture::Picture picture = iconpicture::drawFile(tile.path, kPictureSize - 6);
    tile.status = picture.status;
    // Why an icon is not drawn, beside the file's path.
    QString tip = QDir::toNativeSeparators(tile.path);
    if (!picture.reason.isEmpty())
        tip += u'\n' + picture.reason;
    tile.panel->setToolTip(tip);
    tile.picture->setToolTip(tip);
    if (picture.image.isNull()) {
        tile.picture->setPixmap(QPixmap());
        tile.picture->setText(picture.status);
    } else {
        tile.picture->setText(QString());
        tile.picture->setPixmap(QPixmap::fromImage(picture.image));
    }
}

void MifManagerWindow::layoutTiles()
{
    const int width = std::max(kStepX, tileArea->viewport()->width());
    const int perRow = std::max(1, width / kStepX);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i].panel->move((i % perRow) * kStepX, 3 + (i / perRow) * kStepY);
    const int rows = (int(m_tiles.size()) + perRow - 1) / perRow;
    m_grid->resize(width, std::max(1, 3 + rows * kStepY));
}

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
    m_tiles[index].panel->setBackgroundRole(QPalette::Base);
    m_tiles[index].panel->setProperty("selected", true);
    tileArea->setFocus();
}

void MifManagerWindow::replaceTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_tiles[index].deleted)
        return;
    const QString source = takePath(QStringLiteral("replace"), QString());
    if (source.isEmpty())
        return;
    m_mifSaved = false;
    IconTile &tile = m_tiles[index];
    const Result<QString> replaced = mifwork::replaceIcon(tile.path, source);
    if (!replaced) {
        message(QMessageBox::Warning, replaced.error());
        return;
    }
    tile.path = replaced.value();
    tile.panel->setToolTip(QDir::toNativeSeparators(tile.path));
    tile.picture->setToolTip(tile.panel->toolTip());
    drawTile(tile);
}

void MifManagerWindow::deleteTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_tiles[index].deleted)
        return;
    IconTile &tile = m_tiles[index];
    tile.panel->hide();
    QFile::remove(tile.path);
    m_mifSaved = false;
    tile.label->clear();
    tile.deleted = true;
    for (int i = index + 1; i < m_tiles.size(); ++i) {
        if (m_tiles[i].label->text().isEmpty())
            continue;
        m_tiles[i].iconId -= 2;
        m_tiles[i].label->setText(QString::number(m_tiles[i].iconId));
    }
}

void MifManagerWindow::copyTile(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    const QString from = m_tiles[index].path;
    QString target = takePath(QStringLiteral("copy"), QFileInfo(from).fileName());
    if (target.isEmpty())
        return;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".svg");
    QFile::remove(target);
    if (!QFile::copy(from, target))
        message(QMessageBox::Warning, m_app.strings.extra(QStringLiteral("TSVGForm.CopyFailed"))
                                          .arg(QDir::toNativeSeparators(target)));
}

void MifManagerWindow::chooseTile(int index)
{
    if (index < 0 || index >= m_tiles.size() || m_tiles[index].deleted)
        return;
    const IconTile &tile = m_tiles[index];
    if (!m_chooseMode) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(tile.path));
        return;
    }
    if (!m_mifSaved) {
        message(QMessageBox::Information, m_app.strings.str(155));
        return;
    }
    const Result<mifwork::ChosenIcon> chosen = mifwork::chooseIcon(
        {m_mifPath, tile.iconId, m_iconTargetPath, !m_app.document.isMatrix(), m_app.temp.path()});
    if (!chosen) {
        message(QMessageBox::Warning, chosen.error());
        return;
    }
    m_app.session.addMifListEntry(chosen.value().mifListEntry, QFileInfo(m_mifPath).fileName());
    const QImage picture = tile.picture->pixmap().toImage();
    hide();
    emit iconChosen(chosen.value(), picture, m_caller);
}

// ---- save and clear

void MifManagerWindow::savePack()
{
    QString target = takePath(QStringLiteral("save"), m_mifPath);
    if (target.isEmpty())
        return;
    raise();
    target = mifwork::withMifExtension(target);
    mifwork::PackRequest request;
    request.folder = m_workFolder;
    request.target = target;
    request.depth = depthBox->currentText();
    request.compressSvg = compressBox->isChecked();
    QList<QWidget *> locked = {openButton, saveButton, loadFolderButton, addButton, clearButton};
    if (request.compressSvg) {
        logLine(m_app.strings.extra(QStringLiteral("TSVGForm.Compressing")));
        setBusy(m_app.strings.str(149));
        for (QWidget *w : locked)
            w->setEnabled(false);
        breakButton->show();
        m_stopRequested = false;
        m_compressing = true;
        request.progress = [this](int done, int total) {
            progressText->setText(
                QStringLiteral("Compressing to svgb: %1/%2").arg(done).arg(total));
            QCoreApplication::processEvents();
        };
        request.stopRequested = [this] { return m_stopRequested; };
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The platform's tools when set.ini names their folder, else the native packer.
    const miftools::Tools tools = settingsfile::mifTools(m_app.dataFolder);
    const mifwork::PackReport report = tools.folder.isEmpty()
                                           ? mifwork::packFolder(request)
                                           : miftools::packWithTools(tools, request);
    if (request.compressSvg) {
        m_compressing = false;
        for (QWidget *w : locked)
            w->setEnabled(true);
        breakButton->hide();
        setIdle();
    }
    for (const QString &name : report.uncompressed)
        logLine(m_app.strings.extra(QStringLiteral("TSVGForm.NotCompressed")).arg(name), true);
    if (!report.status) {
        logLine(report.status.error, true);
        message(QMessageBox::Warning, report.status.error);
        return;
    }
    m_mifPath = target;
    m_mifSaved = true;
    setWindowTitle(kCaption + QStringLiteral(" -\"") + QFileInfo(target).fileName() + u'"');
    message(QMessageBox::Information, QStringLiteral("Save complete"));
}

void MifManagerWindow::clear()
{
    if (m_clearing)
        return;
    m_clearing = true;
    ++m_generation;
    m_loading = false;
    m_grid->setUpdatesEnabled(false);
    for (qsizetype i = m_tiles.size() - 1; i >= 0; --i)
        delete m_tiles[i].panel;
    m_tiles.clear();
    m_grid->setUpdatesEnabled(true);
    m_selected = 0;
    m_current = -1;
    removeWorkFolder();
    addButton->setText(m_app.strings.str(136));
    saveButton->setEnabled(false);
    setWindowTitle(kCaption);
    m_mifPath.clear();
    log->setStyleSheet(QString());
    progressText->setText(QStringLiteral("0/0"));
    setIdle();
    m_clearing = false;
}

// ---- events

void MifManagerWindow::closeEvent(QCloseEvent *event)
{
    if (m_compressing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // Without a visible main window nothing of the program would be left.
    QWidget *main = parentWidget();
    if (main && (main->isHidden() || main->isMinimized()))
        main->close();
}

void MifManagerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible() &&
        (m_app.settings.svgWidth != width() || m_app.settings.svgHeight != height())) {
        Settings settings = m_app.settings;
        settings.svgWidth = width();
        settings.svgHeight = height();
        m_app.session.applySettings(settings);
    }
    layoutTiles();
    mainFormButton->setVisible(parentWidget() && !parentWidget()->isVisible());
}

void MifManagerWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MifManagerWindow::dropEvent(QDropEvent *event)
{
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
        if ((move->buttons() & Qt::LeftButton) && height >= 30)
            log->setFixedHeight(height);
        return false;
    }
    const int index = indexOfPanel(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        selectTile(index);
        if (press->button() == Qt::RightButton) {
            m_current = index;
            showInFolderAction->setText(m_app.strings.str(174));
            tileMenu->popup(press->globalPosition().toPoint());
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        chooseTile(index);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
