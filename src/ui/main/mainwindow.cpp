#include "ui/main/mainwindow.h"

#include "base/textops.h"
#include "document/iconarchive.h"
#include "document/tilepictures.h"
#include "edits/changing.h"
#include "persistence/saving.h"
#include "persistence/textpane.h"
#include "ui/edits/creationwindow.h"
#include "ui/localisation/commentnameswindow.h"
#include "ui/localisation/renamewindow.h"
#include "ui/main/infowindow.h"
#include "ui/persistence/openwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QToolButton *imageButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QColor fromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// label8, the folder title: the root folder's title always has room; a
// longer folder title shows its start and an ellipsis (the whole title is
// the tooltip).
class FolderTitleLabel : public QLabel
{
public:
    using QLabel::QLabel;
    void setLeastText(const QString &text)
    {
        m_least = text;
        updateGeometry();
    }
    QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        // Measured as QLabel measures its text for sizeHint().
        const int least = fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, m_least).width();
        return QSize(least + m.left() + m.right() + 2 * margin(),
                     QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        style()->drawItemText(&painter, r, QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, r.width()),
                              foregroundRole());
    }

private:
    QString m_least;
};

} // namespace

MainWindow::MainWindow(AppContext &app, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
    , m_nav(app.scanner)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Quillon"));
    buildUi();
    applyCaptions();
    applySettings(app.settings, app.loaded.extendedMode);
}

void MainWindow::applySettings(const Settings &s, bool extended)
{
    GridOptions &o = ScrollBox2->options();
    o.geometry.iconSize = s.iconSize;
    o.automaticSize = s.iconSizeChoice == IconSizeChoice::Automatic;
    o.automaticPerRow = s.iconsPerRow == IconsPerRowChoice::Automatic;
    switch (s.iconsPerRow) {
    case IconsPerRowChoice::Three:
    case IconsPerRowChoice::Automatic:
        o.geometry.perRow = 3;
        break;
    case IconsPerRowChoice::Four:
        o.geometry.perRow = 4;
        break;
    case IconsPerRowChoice::Custom:
        o.geometry.perRow = std::max(1, s.customIconsPerRow);
        break;
    }
    o.border = s.border;
    o.captionFont = s.iconLabelFont;
    o.captionFontSize = s.iconLabelFontSize;
    o.scrollSpeed = s.scrollSpeed;
    m_selectionColor = s.selectionColor;
    m_selectionSize = s.selectionSize;
    m_headerColor = s.selectionHeaderColor;
    resize(s.mainWidth, s.mainHeight);
    move(s.mainLeft, s.mainTop);
    setExtendedMode(extended);
}

Settings MainWindow::collectSettings() const
{
    Settings s = m_app.settings;
    s.mainWidth = width();
    s.mainHeight = height();
    s.mainTop = y();
    s.mainLeft = x();
    const GridOptions &o = ScrollBox2->options();
    if (s.iconSizeChoice == IconSizeChoice::Custom)
        s.iconSize = o.geometry.iconSize;
    return s;
}

void MainWindow::buildUi()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    auto *central = new QWidget(PageControl1);
    central->setObjectName(QStringLiteral("MenuFile"));
    PageControl1->addTab(central, QStringLiteral("Menu File"));
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    // Path box with the file buttons, extended mode and the site link.
    auto *top = new QHBoxLayout;
    Edit1 = new QComboBox(central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    Edit1->setInsertPolicy(QComboBox::NoInsert);
    Edit1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Edit1->setMinimumWidth(80);
    Edit1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Edit1->setMinimumContentsLength(8);
    BitBtn4 = imageButton(central, "BitBtn4", QStyle::SP_DialogOpenButton);
    BitBtn2 = imageButton(central, "BitBtn2", QStyle::SP_DialogSaveButton);
    ReloadBtn = imageButton(central, "ReloadBtn", QStyle::SP_BrowserReload);
    Closebtn = imageButton(central, "Closebtn", QStyle::SP_DialogCloseButton);
    top->addWidget(Edit1, 1);
    for (QToolButton *b : {BitBtn4, BitBtn2, ReloadBtn, Closebtn})
        top->addWidget(b);
    root->addLayout(top);

    auto *modeRow = new QHBoxLayout;
    CheckBox1 = new QCheckBox(central);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label11 = new QLabel(QStringLiteral("Quillon 1.23b"), central);
    Label11->setObjectName(QStringLiteral("Label11"));
    modeRow->addWidget(CheckBox1);
    modeRow->addStretch(1);
    modeRow->addWidget(Label11);
    root->addLayout(modeRow);

    auto *buttons = new QHBoxLayout;
    ToRoot = button(central, "ToRoot");
    Button4 = button(central, "Button4");
    Button2 = button(central, "Button2");
    Button1 = button(central, "Button1");
    ToRoot->setEnabled(false);
    Button4->setEnabled(false);
    // Item properties arrive with the properties window.
    Button2->setEnabled(false);
    Button1->setEnabled(false);
    for (QPushButton *b : {ToRoot, Button4, Button2, Button1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);

    auto *titleRow = new QHBoxLayout;
    auto *folderTitle = new FolderTitleLabel(central);
    label8 = folderTitle;
    label8->setObjectName(QStringLiteral("label8"));
    QFont bold = label8->font();
    bold.setBold(true);
    label8->setFont(bold);
    folderTitle->setLeastText(str(101));
    Button12 = button(central, "Button12");
    Button12->setEnabled(false);
    Label4 = new QLabel(central);
    Label4->setObjectName(QStringLiteral("Label4"));
    Edit4 = new QLineEdit(central);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    CheckBox5 = new QCheckBox(central);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setChecked(true);
    titleRow->addWidget(label8, 1);
    titleRow->addWidget(Button12);
    titleRow->addWidget(Label4);
    titleRow->addWidget(Edit4);
    titleRow->addWidget(CheckBox5);
    root->addLayout(titleRow);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ScrollBox2 = new TileGrid(Splitter1);
    auto *pane = new QWidget(Splitter1);
    pane->setObjectName(QStringLiteral("textPane"));
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    Re1 = new QPlainTextEdit(pane);
    Re1->setObjectName(QStringLiteral("Re1"));
    Re1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Re1->setContextMenuPolicy(Qt::CustomContextMenu);
    BitBtn3 = imageButton(pane, "BitBtn3", QStyle::SP_ArrowForward);
    BitBtn3->setIconSize(QSize(20, 20));
    BitBtn3->setFixedSize(26, 26);
    auto *applyHolder = new QWidget(pane);
    applyHolder->setFixedHeight(34);
    BitBtn3->setParent(applyHolder);
    BitBtn3->move(3, 3);
    paneLayout->addWidget(applyHolder);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(500);
    connect(Timer3, &QTimer::timeout, this, &MainWindow::Timer3Timer);
    paneLayout->addWidget(Re1, 1);
    Splitter1->addWidget(ScrollBox2);
    Splitter1->addWidget(pane);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    root->addWidget(Splitter1, 1);

    auto *status = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("0"), central);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label6 = new QLabel(central);
    Label6->setObjectName(QStringLiteral("Label6"));
    CheckBox3 = new QCheckBox(central);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    CheckBox2 = new QCheckBox(central);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    Label6->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(Label3);
    status->addWidget(Label6, 1);
    root->addLayout(status);
    auto *options = new QHBoxLayout;
    options->addWidget(CheckBox3);
    options->addWidget(CheckBox2);
    options->addStretch(1);
    root->addLayout(options);

    // Main menu: only commands that work are offered.
    mFile = menuBar()->addMenu(QString());
    mFile->setObjectName(QStringLiteral("mFile"));
    fileOpen = mFile->addAction(QString(), this, &MainWindow::BitBtn4Click);
    fileOpen->setObjectName(QStringLiteral("fileOpen"));
    NamesFromComments = mFile->addAction(QStringLiteral("Имена из комментариев…"), this,
                                         &MainWindow::learnNamesFromComments);
    NamesFromComments->setObjectName(QStringLiteral("NamesFromComments"));
    mFile->addSeparator();
    N1 = mFile->addAction(QStringLiteral("Ы"), this, &MainWindow::N1Click);
    N1->setObjectName(QStringLiteral("N1"));
    fileExit = mFile->addAction(QString(), this, &QWidget::close);
    fileExit->setObjectName(QStringLiteral("fileExit"));
    mHelp = menuBar()->addMenu(QString());
    mHelp->setObjectName(QStringLiteral("mHelp"));
    Help = mHelp->addAction(QString(), this, [this] { AboutClick(1); });
    Help->setObjectName(QStringLiteral("Help"));
    About = mHelp->addAction(QString(), this, [this] { AboutClick(0); });
    About->setObjectName(QStringLiteral("About"));
    mExit = menuBar()->addAction(QString(), this, &QWidget::close);
    mExit->setObjectName(QStringLiteral("mExit"));

    connect(BitBtn4, &QToolButton::clicked, this, &MainWindow::BitBtn4Click);
    connect(BitBtn2, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
    connect(ReloadBtn, &QToolButton::clicked, this, &MainWindow::ReloadBtnClick);
    connect(Closebtn, &QToolButton::clicked, this, &MainWindow::Closebtn1Click);
    connect(Edit1->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { OpenFile(Edit1->currentText().trimmed()); });
    connect(Edit1, &QComboBox::activated, this, &MainWindow::Edit1Select);
    auto shortcut = [this](const QKeySequence &keys, const char *name, auto slot) {
        auto *sc = new QShortcut(keys, this);
        sc->setObjectName(QString::fromLatin1(name));
        connect(sc, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), "ReLoadfile", [this] { ReloadBtnClick(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), "SaveFile", [this] { BitBtn2Click(); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_X), "CloseFile", [this] { Closebtn1Click(); });
    setAcceptDrops(true);
    Edit1->addItems(m_app.history.items());
    Edit1->setCurrentIndex(Edit1->count() > 0 ? 0 : -1);
    connect(CheckBox1, &QCheckBox::toggled, this, &MainWindow::setExtendedMode);
    connect(ToRoot, &QPushButton::clicked, this, &MainWindow::ToRootClick);
    connect(Button4, &QPushButton::clicked, this, &MainWindow::Button4Click);
    connect(Button12, &QPushButton::clicked, this, &MainWindow::Button12Click);
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
        Re1->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(CheckBox3, &QCheckBox::toggled, this, &MainWindow::CheckBox3Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &MainWindow::CheckBox3Click);
    connect(ScrollBox2, &TileGrid::tileSelected, this, &MainWindow::tileSelected);
    connect(ScrollBox2, &TileGrid::openRequested, this, [this](int) { OpenExecute(); });
    connect(ScrollBox2, &TileGrid::upRequested, this, [this] {
        if (Button12->isEnabled())
            Button12Click();
    });
    connect(ScrollBox2, &TileGrid::contextMenuRequested, this, &MainWindow::tileContextMenu);
    connect(ScrollBox2, &TileGrid::deleteRequested, this, [this](int) { DeleteIco(); });
    connect(Button1, &QPushButton::clicked, this, &MainWindow::DeleteIco);
    connect(ScrollBox2, &TileGrid::reorderRequested, this,
            [this](int index, int key) { reorderByKey(index, key); });
    connect(ScrollBox2, &TileGrid::dragReorderRequested, this, &MainWindow::DragReorder);
    connect(ScrollBox2, &TileGrid::renameRequested, this, [this](int) { RenameIco(); });
    connect(ScrollBox2, &TileGrid::backgroundMenuRequested, this, &MainWindow::NewItemExecute);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), "NewItem", [this] {
        if (!m_app.document.text().isEmpty())
            NewItemExecute(ScrollBox2->mapToGlobal(ScrollBox2->rect().center() - QPoint(10, 10)));
    });
    Re1->installEventFilter(this);
    Re1->viewport()->installEventFilter(this);
    Edit4->installEventFilter(this);
    connect(Edit4, &QLineEdit::returnPressed, this, &MainWindow::Edit4Search);
    connect(BitBtn3, &QToolButton::clicked, this, &MainWindow::BitBtn3Click);
    connect(Re1, &QPlainTextEdit::customContextMenuRequested, this, &MainWindow::RichPopupPopup);
    connect(ScrollBox2, &TileGrid::confirmBeforeUse, this, [this](bool *proceed) {
        // A press on the grid while hand edits are pending only asks.
        if (Timer3->isActive()) {
            ConfirmManualEdits();
            *proceed = false;
        }
    });
    Edit1->installEventFilter(this);
    ScrollBox2->installEventFilter(this);
    // With text selected in the pane the wheel over the grid scrolls faster.
    connect(Re1, &QPlainTextEdit::selectionChanged, this,
            [this] { ScrollBox2->setWheelBoost(Re1->textCursor().hasSelection() ? 5 : 1); });
    connect(Splitter1, &QSplitter::splitterMoved, this, &MainWindow::Splitter1Moved);
    // Esc closes whichever other window of the program is active.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("Action1"));
    esc->setContext(Qt::ApplicationShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        QWidget *active = QApplication::activeWindow();
        if (active && active != this)
            active->close();
    });
    ScrollBox2->emptyLabel()->setText(str(82));
    ScrollBox2->emptyLabel()->show();
}

void MainWindow::applyCaptions()
{
    mFile->setTitle(QStringLiteral("&Файл"));
    fileOpen->setText(QStringLiteral("&Открыть файл"));
    fileExit->setText(QStringLiteral("Выход"));
    mHelp->setTitle(QStringLiteral("H&elp"));
    Help->setText(QStringLiteral("Справка"));
    About->setText(QStringLiteral("About"));
    mExit->setText(QStringLiteral("X"));

    ToRoot->setText(str(27));
    Button4->setText(str(28));
    Button1->setText(str(16));
    Button1->setToolTip(str(16));
    Button2->setText(str(14));
    Button2->setToolTip(str(14));
    Button12->setText(str(29));
    CheckBox1->setText(str(30));
    BitBtn4->setToolTip(str(31));
    BitBtn2->setToolTip(str(32));
    ReloadBtn->setToolTip(str(33));
    Closebtn->setToolTip(str(34));
    BitBtn3->setToolTip(str(35));
    CheckBox2->setText(str(36));
    CheckBox3->setText(str(37));
    CheckBox5->setText(str(38));
    Label4->setText(str(39));
}

void MainWindow::BitBtn4Click()
{
    OpenWindow fr(this, m_app.strings, Edit1->currentText(),
                  [this](const QString &path) { return OpenFile(path); });
    fr.exec();
}

bool MainWindow::OpenXMLFile(const QString &path)
{
    OpenFile(path.isEmpty() ? Edit1->currentText().trimmed() : path);
    return m_lastOpenOk;
}

void MainWindow::rememberInHistory(const QString &path)
{
    const Status added = m_app.history.AddToHistory(path);
    if (!added && !m_historyWarned) {
        m_historyWarned = true;
        QMessageBox::warning(this, QStringLiteral("Quillon"), added.error);
    }
}

void MainWindow::refreshHistoryBox(const QString &pathBoxText)
{
    const QSignalBlocker block(Edit1);
    Edit1->clear();
    Edit1->addItems(m_app.history.items());
    Edit1->setEditText(pathBoxText);
    Edit1->setToolTip(pathBoxText);
}

bool MainWindow::OpenFile(const QString &path, bool alreadyAsked)
{
    m_lastOpenOk = false;
    const opening::OpenTarget target = opening::ResolveOpenPath(path);
    if (!alreadyAsked) {
        switch (opening::unsavedQuestionBefore(target, m_app.document, m_app.hidden)) {
        case opening::UnsavedQuestion::Menu:
            if (!askToSaveChanges())
                return false;
            break;
        case opening::UnsavedQuestion::HiddenUids:
            if (!askToSaveHiddenUids())
                return false;
            break;
        case opening::UnsavedQuestion::None:
            break;
        }
    }

    opening::OpenOptions options;
    options.tempFolder = m_app.temp.path();
    options.fixedDialect = m_dialectFixedByHand;
    options.dialect = m_app.document.dialect();
    options.strings = &m_app.strings;
    const opening::OpenResult r = opening::LoadTarget(target, options);
    for (const QString &p : r.historyPaths)
        rememberInHistory(p);
    refreshHistoryBox(r.pathBoxText.isEmpty() ? path : r.pathBoxText);

    if (!r.status) {
        if (r.offerOpenWindow) {
            if (QMessageBox::information(this, QStringLiteral("Quillon"), r.status.error,
                                         QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
                BitBtn4Click();
        } else {
            QMessageBox::warning(this, QStringLiteral("Quillon"), r.status.error);
        }
        return false;
    }

    opening::ApplyOpenResult(r, m_app.document, m_app.hidden);
    m_app.scanner.setHiddenText(m_app.hidden.text());
    QStringList problems;
    if (r.replacesDtdList) {
        QList<DtdSource> sources;
        for (int i = 0; i < r.dtdPaths.size() && i < r.dtdCodes.size(); ++i)
            sources.append({r.dtdCodes[i], r.dtdPaths[i]});
        if (const Status s = m_app.dtd.LoadDtdCatalog(sources); !s)
            problems << s.error;
    } else if (r.hasMenu) {
        if (const Status s =
                m_app.dtd.LoadDtdCatalog(m_app.document.path(), m_app.document.dialect());
            !s)
            problems << s.error;
    }
    if (r.hasMenu) {
        m_app.dtd.SelectDefaultLanguage();
        showDocument();
        m_lastOpenOk = true;
    }
    problems = r.messages + problems;
    if (r.showHiddenEditor)
        problems << QStringLiteral("Файл скрытых UID загружен (%1); окно его редактора появится "
                                   "в следующей версии.")
                        .arg(m_app.hidden.path());
    if (target.route == opening::OpenRoute::MifFile ||
        target.route == opening::OpenRoute::IconPicture ||
        target.route == opening::OpenRoute::IconFolder)
        problems << QStringLiteral("Менеджер MIF появится в следующей версии; пока MIF-файлы "
                                   "распаковывает и собирает quillon-cli mif.");
    if (!problems.isEmpty())
        QMessageBox::information(this, QStringLiteral("Quillon"), problems.join(QLatin1Char('\n')));
    return target.resolved();
}

void MainWindow::showDocument()
{
    ToRoot->setEnabled(true);
    Button4->setEnabled(true);
    Button12->setEnabled(false);
    label8->setText(str(101));
    label8->setToolTip(str(101));
    Label3->setText(QStringLiteral("0"));
    m_app.scanner.options.hideSystem = CheckBox3->isChecked();
    m_app.scanner.options.hideHidden = CheckBox2->isChecked();
    TextToRe();
    const ScanOutcome outcome = m_nav.showRoot(m_app.document);
    showScan(outcome, 0, rootEmptyText());
}

QString MainWindow::rootEmptyText()
{
    // A text without a readable root says why (and that the pane can mend
    // it) instead of showing a silent "(пусто)".
    const RootDiagnosis d = MenuScanner::diagnoseRoot(m_app.document);
    if (d.ok())
        return str(102);
    label8->setText(d.title());
    label8->setToolTip(d.message());
    return d.message();
}

void MainWindow::ReloadBtnClick()
{
    if (saving::hasUnsavedWork(m_app.document, m_app.hidden) && !askToSaveChanges())
        return;
    const QString path = Edit1->currentText().trimmed();
    if (path.isEmpty())
        BitBtn4Click();
    else
        OpenFile(path, true);
}

void MainWindow::Edit1Select()
{
    const QString path = Edit1->currentText();
    Edit1->setToolTip(path);
    if (QFileInfo(path).isFile())
        ReloadBtnClick();
}

bool MainWindow::BitBtn2Click()
{
    MenuDocument &doc = m_app.document;
    if (!saving::hasContent(doc)) {
        QMessageBox::information(this, QStringLiteral("Quillon"), saving::kNothingToSave);
        return false;
    }
    const saving::SaveForm form = saving::chooseSaveForm(m_app.settings);
    QString target;
    if (form == saving::SaveForm::FolderStructure) {
        target = QFileDialog::getExistingDirectory(
            this, m_app.strings.own(LanguagePack::Own::SaveFolderDialog),
            QFileInfo(doc.path()).absolutePath());
    } else {
        const saving::FileProposal p = form == saving::SaveForm::ZipArchive
                                           ? saving::proposeZipTarget(doc)
                                           : saving::proposeXmlTarget(doc);
        const QString start = p.fileName.contains(QLatin1Char('/'))
                                  ? p.fileName
                                  : p.startFolder + QLatin1Char('/') + p.fileName;
        const LanguagePack::Own title = form == saving::SaveForm::ZipArchive
                                            ? LanguagePack::Own::SaveZipDialog
                                            : LanguagePack::Own::SaveXmlDialog;
        target =
            QFileDialog::getSaveFileName(this, m_app.strings.own(title), start, p.nameFilter());
    }
    if (target.isEmpty())
        return false;
    return saveTo(form, target);
}

bool MainWindow::saveTo(saving::SaveForm form, const QString &target)
{
    saving::SaveCompanions companions;
    for (const DtdLanguage &l : m_app.dtd.languages())
        companions.dtds.append({l.number, l.lines});
    companions.stagingFolder = m_app.temp.path();
    const saving::SaveReport report =
        saving::saveDocument(form, m_app.document, m_app.hidden, companions, target);
    if (report.saved) {
        rememberInHistory(report.path);
        refreshHistoryBox(report.path);
    }
    if (report.askToSaveHiddenUids &&
        QMessageBox::question(this, QStringLiteral("Quillon"), saving::kHiddenUidQuestion,
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
        const QString where = QFileDialog::getSaveFileName(
            this, m_app.strings.own(LanguagePack::Own::SaveHiddenUidDialog),
            QFileInfo(report.path).absolutePath() + QLatin1Char('/') + HiddenUidList::kFileName,
            HiddenUidList::kFileName + QStringLiteral(" (*.txt)"));
        if (!where.isEmpty()) {
            if (const Status s = saving::saveHiddenUidFile(m_app.hidden, where); !s)
                QMessageBox::warning(this, QStringLiteral("Quillon"), s.error);
        }
    }
    QString message = report.userMessage();
    // A lone CR would not break the line in a message box.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!message.isEmpty())
        QMessageBox::information(this, QStringLiteral("Quillon"), message);
    return report.saved;
}

void MainWindow::Closebtn1Click()
{
    if (saving::hasUnsavedWork(m_app.document, m_app.hidden) && !askToSaveChanges())
        return;
    if (const Status closed = saving::closeDocument(m_app.document, m_app.temp); !closed)
        QMessageBox::warning(this, QStringLiteral("Quillon"), closed.error);
    m_app.dtd.clear();
    m_app.scanner.Destroyer(true);
    m_views.clear();
    m_selectedText.clear();
    TextToRe();
    ScrollBox2->setTiles({}, str(82));
    label8->clear();
    Label6->clear();
    Label3->setText(QStringLiteral("0"));
    Edit4->clear();
    m_upScroll = 0;
    Button12->setEnabled(false);
    ToRoot->setEnabled(false);
    Button4->setEnabled(false);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *e)
{
    const auto urls = e->mimeData()->urls();
    e->acceptProposedAction();
    FilesDropped(urls);
}

void MainWindow::FilesDropped(const QList<QUrl> &urls)
{
    // Every dropped path is opened in turn; the last one stays open.
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            OpenFile(url.toLocalFile());
    }
}

QVector<TileView> MainWindow::buildTiles(int only, bool sameNames)
{
    // All tiles of one scan share one open archive.
    IconArchive archive;
    archive.OpenMyArchive(m_app.dataFolder);
    const TileBuilder builder(m_app.document, m_app.names, m_app.scanner, &archive, &m_app.dtd,
                              &tilePictures());
    if (only >= 0)
        return {builder.BuildTile(only, m_app.scanner.tiles().at(only))};
    return builder.buildAll(sameNames ? m_views : QVector<TileView>());
}

void MainWindow::showScan(const ScanOutcome &outcome, int select, const QString &emptyText,
                          bool sameNames)
{
    GridOptions &o = ScrollBox2->options();
    o.geometry =
        gridlayout::startOfScan(o.geometry, o.automaticSize, ScrollBox2->viewport()->width());
    m_views = buildTiles(-1, sameNames);
    ScrollBox2->setTiles(m_views, emptyText);
    reportOverflow(outcome);
    if (m_views.isEmpty()) {
        m_selectedText.clear();
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        return;
    }
    Button1->setEnabled(true);
    selectTile(select >= 0 && select < m_views.size() ? select : 0, TileGrid::FrameStyle::Normal);
}

void MainWindow::reportOverflow(const ScanOutcome &outcome)
{
    if (!outcome.overflow)
        return;
    const QString title = windowTitle();
    setWindowTitle(QStringLiteral("Error!%1").arg(outcome.overflowSteps));
    QMessageBox::warning(this, QStringLiteral("Quillon"), MenuScanner::kOverflowMessage);
    setWindowTitle(title);
}

void MainWindow::selectTile(int index, TileGrid::FrameStyle style)
{
    ScrollBox2->select(index, style);
    tileSelected(index);
}

void MainWindow::tileSelected(int index)
{
    if (index < 0 || index >= m_app.scanner.tiles().size())
        return;
    const ElementText e = m_app.scanner.ElementExtent(m_app.document, index);
    m_selectedText = e.text;
    Label3->setText(QString::number(index));
    Label6->setText(QStringLiteral("Позиция в тексте: ") + QString::number(e.position));
    HighlightElement(e.position, e.text);
}

void MainWindow::TextToRe()
{
    m_paneMap = PaneTextMap(m_app.document.text());
    m_paneRaw = PaneTextMap::rawPaneText(m_app.document.text());
    m_lastHighlight = {-1, -1};
    m_enlarged = {-1, -1};
    Re1->setExtraSelections({});
    Re1->setPlainText(PaneTextMap::paneText(m_app.document.text()));
    stopBlinking();
}

void MainWindow::noticeHandEdits()
{
    // The raw text keeps no-break spaces and line separators that the plain
    // text would turn into blanks and line breaks.
    if (Re1->isVisible() && Re1->document()->toRawText() != m_paneRaw) {
        if (!Timer3->isActive())
            Timer3->start();
    } else {
        stopBlinking();
    }
}

void MainWindow::setApplyButtonLarge(bool large)
{
    // Grows and shrinks around its centre. A flat button of a larger size
    // alone looks the same (its picture keeps its size), so the large look
    // also has a raised frame and a larger picture.
    BitBtn3->setFixedSize(large ? 32 : 26, large ? 32 : 26);
    BitBtn3->setIconSize(large ? QSize(28, 28) : QSize(20, 20));
    BitBtn3->setAutoRaise(!large);
    BitBtn3->move(large ? 0 : 3, large ? 0 : 3);
}

void MainWindow::stopBlinking()
{
    Timer3->stop();
    setApplyButtonLarge(false);
}

void MainWindow::Timer3Timer()
{
    setApplyButtonLarge(BitBtn3->width() == 26);
}

bool MainWindow::ConfirmManualEdits()
{
    if (!Timer3->isActive())
        return false;
    // Esc and the close button answer Cancel, which keeps the hand edits:
    // with Yes and No alone Qt would take them as No and discard them.
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Quillon"), str(106),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        BitBtn3Click();
        return true;
    }
    if (answer == QMessageBox::No) {
        stopBlinking();
        TextToRe();
        if (ScrollBox2->count() > 0)
            tileSelected(ScrollBox2->selectedIndex());
        return true;
    }
    return false;
}

void MainWindow::BitBtn3Click()
{
    stopBlinking();
    const auto applied = textpane::applyText(PaneTextMap::workingText(Re1->document()->toRawText()),
                                             m_dialectFixedByHand);
    if (!applied)
        return; // an empty pane changes nothing
    MenuDocument &doc = m_app.document;
    m_app.scanner.Destroyer(true);
    if (applied->dialect)
        doc.SelectDialect(*applied->dialect == MenuDialect::Matrix);
    doc.setText(applied->text);
    TextToRe();
    label8->setText(str(101));
    label8->setToolTip(str(101));
    Button12->setEnabled(false);
    const ScanOutcome outcome = m_nav.showRoot(doc);
    showScan(outcome, 0, rootEmptyText());
    ToRoot->setEnabled(true);
    Button4->setEnabled(true);
}

void MainWindow::Edit4Search()
{
    const QString needle = Edit4->text();
    const int at = textpane::findNext(Re1->toPlainText(), needle, 0);
    if (at < 0 || needle.isEmpty())
        return;
    QTextCursor c(Re1->document());
    c.setPosition(at);
    c.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
    Re1->setTextCursor(c);
    Re1->setFocus();
}

bool MainWindow::SearchInText(QPlainTextEdit *pane)
{
    if (!pane)
        pane = Re1;
    const QString needle = Edit4->text();
    const QTextCursor sel = pane->textCursor();
    if (!sel.hasSelection() || needle.isEmpty() ||
        sel.selectedText().compare(needle, Qt::CaseInsensitive) != 0)
        return false;
    const int at = textpane::findNext(pane->toPlainText(), needle, sel.selectionEnd());
    if (at >= 0) {
        QTextCursor c(pane->document());
        c.setPosition(at);
        c.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
        pane->setTextCursor(c);
    }
    return true;
}

void MainWindow::followSearchKeys(QPlainTextEdit *memo)
{
    memo->installEventFilter(this);
    m_searchMemos.append(memo);
    connect(memo, &QObject::destroyed, this,
            [this](QObject *gone) { m_searchMemos.removeAll(gone); });
}

void MainWindow::setSearchText(const QString &text)
{
    Edit4->setText(text);
}

void MainWindow::RichPopupPopup(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RichPopup"));
    const bool selection = Re1->textCursor().hasSelection();
    QAction *undo = menu.addAction(QStringLiteral("Отменить"), Re1, &QPlainTextEdit::undo);
    undo->setEnabled(Re1->document()->isUndoAvailable());
    QAction *search = menu.addAction(QStringLiteral("Копировать и искать в Google®"), this,
                                     &MainWindow::SearchSelClick);
    search->setObjectName(QStringLiteral("SearchSel"));
    search->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Вырезать"), Re1, &QPlainTextEdit::cut)->setEnabled(selection);
    menu.addAction(QStringLiteral("Копировать"), Re1, &QPlainTextEdit::copy)->setEnabled(selection);
    menu.addAction(QStringLiteral("Вставить"), Re1, &QPlainTextEdit::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(QStringLiteral("Удалить"), this,
                   [this] {
                       Re1->textCursor().removeSelectedText();
                       noticeHandEdits();
                   })
        ->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Выделить всё"), Re1, &QPlainTextEdit::selectAll);
    menu.exec(Re1->viewport()->mapToGlobal(pos));
    noticeHandEdits();
}

void MainWindow::SearchSelClick()
{
    const QString selection = Re1->textCursor().selectedText();
    if (selection.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(selection);
    QDesktopServices::openUrl(textpane::webSearchUrl(selection));
}

void MainWindow::HighlightElement(int position, const QString &element)
{
    const int start = m_paneMap.toPane(position);
    const int end = m_paneMap.toPane(position + int(element.size()));
    if (m_lastHighlight == qMakePair(start, end))
        return;
    m_lastHighlight = {start, end};
    // Only the ranges that change are touched, so a 3 MB text stays quick.
    const bool wasModified = Re1->document()->isModified();
    if (m_enlarged.first >= 0) {
        QTextCursor old(Re1->document());
        old.setPosition(std::min(m_enlarged.first, Re1->document()->characterCount() - 1));
        old.setPosition(std::min(m_enlarged.second, Re1->document()->characterCount() - 1),
                        QTextCursor::KeepAnchor);
        QTextCharFormat plain;
        plain.setFontPointSize(Re1->font().pointSizeF());
        old.mergeCharFormat(plain);
    }
    {
        QTextCursor big(Re1->document());
        big.setPosition(start);
        big.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat large;
        large.setFontPointSize(m_selectionSize);
        big.mergeCharFormat(large);
        m_enlarged = {start, end};
    }
    Re1->document()->setModified(wasModified);
    QList<QTextEdit::ExtraSelection> marks;
    auto mark = [&](int from, int to, const QColor &colour) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(Re1->document());
        sel.cursor.setPosition(from);
        sel.cursor.setPosition(to, QTextCursor::KeepAnchor);
        sel.format.setBackground(colour);
        marks.append(sel);
    };
    mark(start, end, fromBgr(m_selectionColor));
    const DialectTags &tags = m_app.document.tags();
    if (text::has(element, tags.folderOpen) && text::has(element, tags.folderClose)) {
        const int headerEnd = text::find(element, u">") + 1;
        mark(start, m_paneMap.toPane(position + headerEnd), fromBgr(m_headerColor));
        const int close = int(element.lastIndexOf(tags.folderClose));
        mark(m_paneMap.toPane(position + close), end, fromBgr(m_headerColor));
    }
    Re1->setExtraSelections(marks);
    // The size change is formatting, not an edit of the user's: keep it out
    // of the pane's undo history (no hand edits are pending here).
    if (!Timer3->isActive())
        Re1->document()->clearUndoRedoStacks();
    QTextCursor c(Re1->document());
    c.setPosition(start);
    Re1->setTextCursor(c);
    Re1->ensureCursorVisible();
}

QString MainWindow::captionOf(int index) const
{
    return index >= 0 && index < m_views.size() ? m_views[index].caption : QString();
}

void MainWindow::OpenFolder(int index)
{
    m_upScroll = ScrollBox2->verticalScrollBar()->value();
    const QString title = captionOf(index);
    auto entered = m_nav.OpenFolder(m_app.document, index);
    if (!entered) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), entered.error());
        return;
    }
    ScrollBox2->verticalScrollBar()->setValue(0);
    label8->setText(title);
    label8->setToolTip(title);
    Button12->setEnabled(true);
    showScan(entered.value(), 0, str(102));
}

QString MainWindow::folderTitleAfterUp() const
{
    if (m_app.scanner.folderStack().isEmpty())
        return str(101);
    const QString tag =
        FolderNavigation::parentStartTag(m_app.document, m_app.scanner.currentRange());
    QString raw = text::attributeValue(tag, u"short_name");
    if (raw.isEmpty())
        raw = text::attributeValue(tag, u"applicationgroup_name");
    return NameResolver(m_app.names, m_app.document.dialect(), &m_app.dtd).uidsearch(raw);
}

void MainWindow::Button12Click()
{
    if (ConfirmManualEdits())
        return;
    int select = 0;
    auto up = m_nav.goUp(m_app.document, &select);
    if (!up)
        return;
    Button12->setEnabled(m_nav.canGoUp());
    showScan(up.value(), select, str(102));
    ScrollBox2->verticalScrollBar()->setValue(m_upScroll);
    const QString title = folderTitleAfterUp();
    label8->setText(title);
    label8->setToolTip(title);
    ScrollBox2->setFocus();
}

void MainWindow::ToRootClick()
{
    if (ConfirmManualEdits())
        return;
    if (m_app.document.text().isEmpty())
        return;
    label8->setText(str(101));
    label8->setToolTip(str(101));
    const ScanOutcome outcome = m_nav.toRoot(m_app.document);
    Button12->setEnabled(false);
    showScan(outcome, 0, rootEmptyText());
}

void MainWindow::learnNamesFromComments()
{
    const MenuDocument &doc = m_app.document;
    if (text::trimmed(doc.text()).isEmpty()) {
        QMessageBox::information(
            this, QStringLiteral("Quillon"),
            QStringLiteral("Откройте файл меню: имена берутся из его комментариев."));
        return;
    }
    const bool matrix = doc.dialect() == MenuDialect::Matrix;
    const QList<NameProposal> fresh =
        newNameProposals(proposeNamesFromComments(doc.text(), doc.dialect()), m_app.names, matrix);
    if (fresh.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Quillon"),
                                 QStringLiteral("Комментарии файла не дают новых имён."));
        return;
    }
    CommentNamesWindow window(fresh, this);
    if (window.exec() != QDialog::Accepted)
        return;
    const auto learned = learnNames(m_app.names, window.chosenProposals(), matrix);
    if (!learned) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), learned.error());
        return;
    }
    if (!learned.value().isEmpty())
        Button4Click();
}

void MainWindow::Button4Click()
{
    if (ConfirmManualEdits())
        return;
    if (m_app.document.text().isEmpty())
        return;
    const int scroll = ScrollBox2->verticalScrollBar()->value();
    const int index = ScrollBox2->selectedIndex();
    m_app.scanner.options.hideSystem = CheckBox3->isChecked();
    m_app.scanner.options.hideHidden = CheckBox2->isChecked();
    const ScanOutcome outcome = m_nav.refresh(m_app.document);
    const int count = int(m_app.scanner.tiles().size());
    // The frame comes back in the normal style: a grab must not outlive the re-scan.
    showScan(outcome, gridlayout::selectionAfterRefresh(index, count), str(102));
    ScrollBox2->verticalScrollBar()->setValue(scroll);
}

void MainWindow::CheckBox3Click()
{
    if (!text::trimmed(m_app.document.text()).isEmpty())
        Button4Click();
}

void MainWindow::OpenExecute()
{
    if (m_app.scanner.tiles().isEmpty())
        return;
    if (text::has(m_selectedText, m_app.document.tags().folderOpen))
        OpenFolder(ScrollBox2->selectedIndex());
}

void MainWindow::tileContextMenu(int index, const QPoint &globalPos)
{
    if (index < 0 || index >= m_app.scanner.tiles().size())
        return;
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    const int multi = int(ScrollBox2->multiSelection().size());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    if (m_app.scanner.tiles()[index].kind == ElementKind::Folder && !ctrl && multi <= 1) {
        QAction *open = menu.addAction(str(13) + QStringLiteral(" (Ctrl+Enter)"));
        open->setObjectName(QStringLiteral("OpenFolder"));
        connect(open, &QAction::triggered, this, [this, index] { OpenFolder(index); });
    }
    if (!ctrl && multi <= 1) {
        QAction *rename = menu.addAction(str(17) + QStringLiteral(" (F2)"));
        rename->setObjectName(QStringLiteral("RenameTile"));
        connect(rename, &QAction::triggered, this, &MainWindow::RenameIco);
    }
    menu.addSeparator();
    addNewItemEntries(&menu, false);
    menu.addSeparator();
    QAction *heading = menu.addAction(str(15));
    heading->setEnabled(false);
    const FolderState state = FolderState::of(m_app.scanner);
    QVector<SelectionEntry> moving = multiEntries();
    if (moving.isEmpty()) {
        const ElementText e = m_app.scanner.ElementExtent(m_app.document, index);
        moving.append({e.position, int(e.text.size())});
    }
    const NameResolver resolver(m_app.names, m_app.document.dialect(), &m_app.dtd);
    const QVector<changing::MoveTarget> targets =
        changing::moveTargets(m_app.document, state, moving, &resolver);
    std::function<void(QMenu *, const QVector<changing::MoveTarget> &)> addTargets =
        [&](QMenu *into, const QVector<changing::MoveTarget> &list) {
            for (const changing::MoveTarget &t : list) {
                if (!t.children.isEmpty()) {
                    QMenu *sub = into->addMenu(text::literalCaption(t.name));
                    sub->setEnabled(t.enabled || !t.children.isEmpty());
                    addTargets(sub, t.children);
                    continue;
                }
                QAction *a = into->addAction(text::literalCaption(t.name));
                a->setEnabled(t.enabled);
                const int position = t.position;
                connect(a, &QAction::triggered, this,
                        [this, index, position] { MoveContnt(index, position); });
            }
        };
    addTargets(&menu, targets);
    menu.addSeparator();
    QAction *del = menu.addAction(str(16) + QStringLiteral(" (Del)"));
    del->setObjectName(QStringLiteral("DeleteTile"));
    connect(del, &QAction::triggered, this, &MainWindow::DeleteIco);
    menu.exec(globalPos);
}

QVector<SelectionEntry> MainWindow::multiEntries() const
{
    QVector<SelectionEntry> entries;
    for (int i : ScrollBox2->multiSelection()) {
        const ElementText e = m_app.scanner.ElementExtent(m_app.document, i);
        entries.append({e.position, int(e.text.size())});
    }
    return entries;
}

void MainWindow::showEditResult(FolderState &state, int select, TileGrid::FrameStyle style,
                                bool sameNames)
{
    const int scroll = ScrollBox2->verticalScrollBar()->value();
    const ScanOutcome outcome = changing::rescanFolder(m_app.document, m_app.scanner, state);
    Button12->setEnabled(m_nav.canGoUp());
    TextToRe();
    const int count = int(m_app.scanner.tiles().size());
    showScan(outcome, gridlayout::selectionAfterRefresh(select, count), str(102),
             sameNames && !outcome.overflow);
    if (ScrollBox2->count() > 0)
        ScrollBox2->setFrameStyle(style);
    // The grid stays where it was; only a selection outside it scrolls.
    ScrollBox2->verticalScrollBar()->setValue(scroll);
    ScrollBox2->scrollIntoView(ScrollBox2->selectedIndex());
}

void MainWindow::DeleteIco()
{
    if (m_app.scanner.tiles().isEmpty() || ConfirmManualEdits())
        return;
    FolderState state = FolderState::of(m_app.scanner);
    const auto done =
        changing::DeleteIco(m_app.document, state, ScrollBox2->selectedIndex(), multiEntries(),
                            m_app.dtd.isEmpty() ? nullptr : &m_app.dtd);
    if (!done) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), done.error());
        return;
    }
    ScrollBox2->clearMultiSelection();
    showEditResult(state, done.value().select, TileGrid::FrameStyle::Normal, true);
}

void MainWindow::addNewItemEntries(QMenu *menu, bool withUrl)
{
    auto entry = [&](int text, const char *name, CreationWindow::Mode mode) {
        QAction *a = menu->addAction(str(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, mode] { createItem(int(mode)); });
    };
    entry(23, "NewFolder", CreationWindow::Mode::Folder);
    entry(24, "NewShortcut", CreationWindow::Mode::Application);
    if (withUrl)
        entry(168, "NewUrl", CreationWindow::Mode::Url);
}

void MainWindow::NewItemExecute(const QPoint &globalPos)
{
    if (text::trimmed(m_app.document.text()).isEmpty() || !m_app.scanner.currentRange().valid)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu2"));
    addNewItemEntries(&menu, true);
    menu.exec(globalPos);
}

void MainWindow::createItem(int mode)
{
    if (ConfirmManualEdits() || !m_app.scanner.currentRange().valid)
        return;
    QStringList captions;
    for (const TileView &v : std::as_const(m_views))
        captions << v.caption;
    // The window shows its own notices.
    const auto created =
        CreationWindow::execCreate(CreationWindow::Mode(mode), m_app, this, captions);
    if (!created)
        return;
    if (created->removedDefault) {
        // The old default folder may lie anywhere: show the whole menu afresh.
        showDocument();
        return;
    }
    FolderState state = FolderState::of(m_app.scanner);
    const int index = created->tileIndex;
    if (created->otherTilesChanged || index < 0 || index != m_views.size() ||
        index >= m_app.scanner.tiles().size()) {
        showEditResult(state, index >= 0 ? index : 0, TileGrid::FrameStyle::Grab);
        return;
    }
    // Only the new tile is new: it joins the grid as its last tile.
    const TileView view = buildTiles(index).constFirst();
    m_views.append(view);
    ScrollBox2->appendTile(view);
    TextToRe();
    Button1->setEnabled(true);
    selectTile(index, TileGrid::FrameStyle::Grab);
}

void MainWindow::RenameIco()
{
    const int index = ScrollBox2->selectedIndex();
    if (index < 0 || index >= m_app.scanner.tiles().size() || ConfirmManualEdits())
        return;
    FolderState state = FolderState::of(m_app.scanner);
    const QString caption = captionOf(index);
    RenameWindow form(this);
    form.setStrings(&m_app.strings);
    followSearchKeys(form.renMemo1);
    connect(&form, &RenameWindow::searchChosen, this, &MainWindow::setSearchText);
    QStringList captions;
    for (const TileView &v : std::as_const(m_views))
        captions << v.caption;
    form.setTileCaptions(captions);
    if (MenuItemView *t = ScrollBox2->tile(index))
        form.placeNear(t->mapToGlobal(QPoint(0, 0)).y(), this);
    form.setTemplates(m_app.templates);
    const auto languageLines = [this] {
        QList<QStringList> lines;
        for (const DtdLanguage &l : m_app.dtd.languages())
            lines << l.lines;
        return lines;
    };
    const QList<QStringList> linesBefore = languageLines();
    if (!form.execRename(changing::prepareRename(m_app.document, state, index, caption),
                         &m_app.dtd)) {
        // The names stay, but the window may have changed what they say.
        if (languageLines() != linesBefore)
            showEditResult(state, index, ScrollBox2->frameStyle());
        return;
    }
    const NameResolver resolver(m_app.names, m_app.document.dialect(), &m_app.dtd);
    const auto done = changing::RenameIco(m_app.document, state, index, form.request(), caption,
                                          &resolver, &m_app.names);
    if (!done) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), done.error());
        return;
    }
    if (done.value().learnedUid)
        if (const Status saved = m_app.names.saveUidLines(); !saved)
            QMessageBox::warning(this, QStringLiteral("Quillon"), saved.error);
    showEditResult(state, index, ScrollBox2->frameStyle());
}

void MainWindow::MoveContnt(int index, int target)
{
    FolderState state = FolderState::of(m_app.scanner);
    const auto done = changing::MoveContnt(m_app.document, state, index, target, multiEntries());
    if (!done) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), done.error());
        return;
    }
    ScrollBox2->clearMultiSelection();
    showEditResult(state, done.value().select, TileGrid::FrameStyle::Normal, true);
}

void MainWindow::DragReorder(int from, int to)
{
    FolderState state = FolderState::of(m_app.scanner);
    const auto done = changing::DragReorder(m_app.document, state, from, to);
    if (!done) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), done.error());
        return;
    }
    // The grid keeps the widgets of unchanged tiles (the dragged one too),
    // so this may run inside the dragged tile's release.
    if (done.value().moved)
        showEditResult(state, done.value().select, TileGrid::FrameStyle::Grab, true);
}

void MainWindow::reorderByKey(int index, int key)
{
    FolderState state = FolderState::of(m_app.scanner);
    const auto done = changing::reorderByKey(m_app.document, state, index, gridlayout::NavKey(key),
                                             ScrollBox2->options().geometry.perRow);
    if (!done) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), done.error());
        return;
    }
    if (done.value().moved)
        showEditResult(state, done.value().select, TileGrid::FrameStyle::Grab, true);
}

void MainWindow::setExtendedMode(bool on)
{
    if (CheckBox1->isChecked() != on) {
        CheckBox1->setChecked(on); // comes back here through the signal
        return;
    }
    QWidget *pane = Splitter1->widget(1);
    pane->setVisible(on);
    Label4->setVisible(on);
    Edit4->setVisible(on);
    CheckBox5->setVisible(on);
    if (on) {
        int width = std::max(this->width(), ScrollBox2->width() + 420);
        if (const QScreen *screen = this->screen()) {
            const QRect avail = screen->availableGeometry();
            width = std::min(width, avail.width());
            resize(width, height());
            if (x() + width > avail.right())
                move(std::max(avail.left(), avail.right() - width), y());
        } else {
            resize(width, height());
        }
    } else {
        resize(settingsfile::kMainMinWidth, height());
    }
}

void MainWindow::AboutClick(int tag)
{
    if (m_info)
        m_info->deleteLater();
    m_info = InfoWindow::show(this, tag);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit4 && event->type() == QEvent::MouseButtonRelease) {
        Edit4->selectAll();
        return false;
    }
    if (event->type() == QEvent::KeyPress && (watched == Re1 || m_searchMemos.contains(watched))) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            SearchInText(static_cast<QPlainTextEdit *>(watched)))
            return true; // find next swallows the line break
    }
    if (watched == Re1 && event->type() == QEvent::KeyRelease)
        noticeHandEdits();
    if (watched == Re1->viewport() && event->type() == QEvent::MouseButtonPress &&
        ScrollBox2->frameVisible())
        ScrollBox2->setFrameStyle(TileGrid::FrameStyle::Grab);
    // Tab moves between the path box and the grid.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        if (watched == Edit1) {
            ScrollBox2->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == ScrollBox2) {
            Edit1->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // The position label follows the caret when the user moves it in the pane.
    if ((watched == Re1 || watched == Re1->viewport()) &&
        (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) &&
        !m_app.document.text().isEmpty()) {
        Label6->setText(QStringLiteral("Позиция в тексте:") +
                        QString::number(m_paneMap.fromPane(Re1->textCursor().position())));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *e)
{
    // A one-digit default language number is shown and used as "01".
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        QString &lang = m_app.settings.defLngId;
        if (lang.size() == 1 && lang.at(0).isDigit()) {
            lang.prepend(QLatin1Char('0'));
            m_app.dtd.setLookupOptions(settingsfile::dtdLookupOptions(m_app.settings));
        }
    }
    QMainWindow::changeEvent(e);
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Menu && ScrollBox2->count() > 0) {
        if (MenuItemView *t = ScrollBox2->tile(ScrollBox2->selectedIndex()))
            tileContextMenu(t->index(), t->mapToGlobal(t->rect().center()));
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void MainWindow::Splitter1Moved()
{
    GridOptions &o = ScrollBox2->options();
    if (!o.automaticSize && !o.automaticPerRow)
        return;
    o.geometry = gridlayout::splitterMoved(o.geometry, ScrollBox2->viewport()->width(),
                                           o.automaticSize, o.automaticPerRow);
    ResizeIms();
}

void MainWindow::ResizeIms()
{
    if (m_app.document.text().isEmpty())
        return;
    // Tiles are rebuilt from the last scan's views at the new size.
    const int selected = ScrollBox2->selectedIndex();
    const auto style = ScrollBox2->frameStyle();
    ScrollBox2->setTiles(m_views, str(102));
    if (selected >= 0)
        ScrollBox2->select(selected, style);
}

void MainWindow::CenterForm(QWidget *w) const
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

bool MainWindow::askToSaveChanges()
{
    if (!saving::hasUnsavedWork(m_app.document, m_app.hidden))
        return true;
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Quillon"), str(2) + QLatin1Char('\r') + str(3),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape)
        return false;
    if (answer == QMessageBox::Yes)
        return BitBtn2Click();
    return true;
}

bool MainWindow::askToSaveHiddenUids()
{
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Quillon"), saving::kHiddenUidUnsavedQuestion,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    const QString where = QFileDialog::getSaveFileName(
        this, HiddenUidList::kFileName, saving::proposeHiddenUidPath(m_app.hidden, m_app.document),
        HiddenUidList::kFileName + QStringLiteral(" (*.txt)"));
    if (where.isEmpty())
        return false;
    if (const Status s = saving::saveHiddenUidFile(m_app.hidden, where); !s) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), s.error);
        return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (!askToSaveChanges()) {
        e->ignore();
        return;
    }
    m_app.settings = collectSettings();
    if (const Status saved = settingsfile::SaveSettings(m_app.dataFolder, m_app.settings); !saved)
        QMessageBox::warning(this, QStringLiteral("Quillon"), saved.error);
    // A folder left behind is unlocked now and cleaned up by the next start.
    (void)m_app.temp.remove();
    emit closing();
    e->accept();
}

void MainWindow::N1Click()
{
    // A joke kept from the first versions: it changes no data.
    static const QStringList dialogue = {
        QStringLiteral("Эй, это не та кнопка."),
        QStringLiteral("Она правда ничего не делает."),
        QStringLiteral("Совсем ничего. Честно-честно."),
        QStringLiteral("Ладно, раз уж ты здесь, давай знакомиться."),
        QString(), // the name question
        QStringLiteral("Приятно познакомиться, %1! А теперь займись меню телефона."),
        QStringLiteral("Иконки сами себя не расставят."),
        QStringLiteral("Всё, я обиделся."),
    };
    ++m_n1Clicks;
    PageControl1->setTabText(0, PageControl1->tabText(0) + QStringLiteral("Ы!"));
    if (m_n1Clicks >= 50) {
        m_n1Clicks = 0;
        PageControl1->setTabText(0, QStringLiteral("Menu File"));
        return;
    }
    if (m_n1Clicks < 5)
        return;
    const int step = std::min(m_n1Clicks - 5, int(dialogue.size()) - 1);
    if (dialogue[step].isEmpty()) {
        auto *ask = new QInputDialog(this);
        ask->setObjectName(QStringLiteral("N1Name"));
        ask->setAttribute(Qt::WA_DeleteOnClose);
        ask->setLabelText(QStringLiteral("Как тебя зовут?"));
        connect(ask, &QInputDialog::textValueSelected, this,
                [this](const QString &name) { m_n1Name = name; });
        ask->open();
        return;
    }
    auto *box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Ы"),
        dialogue[step].arg(m_n1Name.isEmpty() ? QStringLiteral("незнакомец") : m_n1Name),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("N1Message"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
