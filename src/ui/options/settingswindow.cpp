#include "ui/options/settingswindow.h"

#include "base/textcodec.h"
#include "base/textops.h"
#include "options/languagepack.h"
#include "options/namesync.h"
#include "persistence/settingscolours.h"
#include "session/appcontext.h"
#include "ui/options/languageapplier.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kDefaultFont = QStringLiteral("Times New Roman");
constexpr int kDefaultFontSize = 8;

template<typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A spin box limited by the range table of set.ini, so no value the window
// accepts can be clamped away when the file is read again.
QSpinBox *rangedSpin(QWidget *parent, const char *name, const char *key)
{
    auto *spin = named<QSpinBox>(parent, name);
    const auto range = settingsfile::rangeOf(QStringLiteral("Settings"), QString::fromLatin1(key));
    spin->setRange(range ? range->minimum : 1, range ? range->maximum : 9999);
    return spin;
}

} // namespace

SettingsWindow::SettingsWindow(AppContext &app, NameSync &sync, LanguageApplier &applier,
                               QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_app(app)
    , m_sync(sync)
    , m_applier(applier)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(extra("TForm2"));
    auto *root = new QHBoxLayout(this);
    root->addWidget(buildOptions());
    root->addWidget(buildNamePanel(), 1);
    Panel2->hide();
    connectOptions();
    connectNamePanel();
    fillLanguageList();
    loadFromSettings();
    resize(327, 403);
}

QString SettingsWindow::extra(const char *key) const
{
    return m_app.strings.extra(QString::fromLatin1(key));
}

QWidget *SettingsWindow::buildOptions()
{
    Panel1 = named<QFrame>(this, "Panel1");
    auto *col = new QVBoxLayout(Panel1);
    col->setContentsMargins(0, 0, 0, 0);
    buildLanguageAndDialect(col);
    buildTileSizes(col);
    buildCaptionFont(col);
    buildSelectionAndScroll(col);
    buildSwitches(col);
    col->addStretch();
    return Panel1;
}

// The interface language and the dialect override.
void SettingsWindow::buildLanguageAndDialect(QVBoxLayout *col)
{
    auto *lang = new QHBoxLayout;
    Label2 = named<QLabel>(Panel1, "Label2");
    Label2->setText(extra("TForm2.Label2"));
    ComboBox1 = named<QComboBox>(Panel1, "ComboBox1");
    Label10 = named<QLabel>(Panel1, "Label10");
    lang->addWidget(Label2);
    lang->addWidget(ComboBox1, 1);
    col->addLayout(lang);
    col->addWidget(Label10);

    GroupBox4 = named<QGroupBox>(Panel1, "GroupBox4");
    auto *dialect = new QGridLayout(GroupBox4);
    CheckBox1 = named<QCheckBox>(GroupBox4, "CheckBox1");
    RadioButton3 = named<QRadioButton>(GroupBox4, "RadioButton3");
    RadioButton3->setText(QStringLiteral("'<menu:folder'"));
    RadioButton4 = named<QRadioButton>(GroupBox4, "RadioButton4");
    RadioButton4->setText(QStringLiteral("'<appshell:folder'"));
    dialect->addWidget(CheckBox1, 0, 0, 1, 2);
    dialect->addWidget(RadioButton3, 1, 0);
    dialect->addWidget(RadioButton4, 1, 1);
    col->addWidget(GroupBox4);
}

// Tile size and tiles per row.
void SettingsWindow::buildTileSizes(QVBoxLayout *col)
{
    auto *sizes = new QHBoxLayout;
    GroupBox1 = named<QGroupBox>(Panel1, "GroupBox1");
    auto *sizeBox = new QGridLayout(GroupBox1);
    RadioButton6 = named<QRadioButton>(GroupBox1, "RadioButton6");
    RadioButton7 = named<QRadioButton>(GroupBox1, "RadioButton7");
    SpnImsize = rangedSpin(GroupBox1, "SpnImsize", "IconSize");
    sizeBox->addWidget(RadioButton6, 0, 0, 1, 2);
    sizeBox->addWidget(RadioButton7, 1, 0);
    sizeBox->addWidget(SpnImsize, 1, 1);
    GroupBox2 = named<QGroupBox>(Panel1, "GroupBox2");
    auto *rowBox = new QGridLayout(GroupBox2);
    RadioButton1 = named<QRadioButton>(GroupBox2, "RadioButton1");
    RadioButton1->setText(QStringLiteral("3"));
    RadioButton2 = named<QRadioButton>(GroupBox2, "RadioButton2");
    RadioButton2->setText(QStringLiteral("4"));
    RadioButton5 = named<QRadioButton>(GroupBox2, "RadioButton5");
    Edit5 = rangedSpin(GroupBox2, "Edit5", "NumRow");
    RadioButton8 = named<QRadioButton>(GroupBox2, "RadioButton8");
    rowBox->addWidget(RadioButton1, 0, 0);
    rowBox->addWidget(RadioButton2, 0, 1);
    rowBox->addWidget(RadioButton8, 0, 2);
    rowBox->addWidget(RadioButton5, 1, 0, 1, 2);
    rowBox->addWidget(Edit5, 1, 2);
    sizes->addWidget(GroupBox1);
    sizes->addWidget(GroupBox2);
    col->addLayout(sizes);
    CheckBox8 = named<QCheckBox>(Panel1, "CheckBox8");
    col->addWidget(CheckBox8);
}

// The tiles' caption font.
void SettingsWindow::buildCaptionFont(QVBoxLayout *col)
{
    Label6 = named<QLabel>(Panel1, "Label6");
    auto *fontTitle = new QHBoxLayout;
    fontTitle->addWidget(Label6, 1);
    col->addLayout(fontTitle);
    auto *font = new QHBoxLayout;
    edtfontname = named<QLineEdit>(Panel1, "edtfontname");
    edtfontname->setReadOnly(true);
    Label11 = named<QLabel>(Panel1, "Label11");
    EdtFontSize = rangedSpin(Panel1, "EdtFontSize", "IconLabelFontSize");
    Button2 = named<QPushButton>(Panel1, "Button2");
    Button3 = named<QPushButton>(Panel1, "Button3");
    edtfontname->setMinimumWidth(120);
    font->addWidget(edtfontname, 1);
    font->addWidget(Label11);
    font->addWidget(EdtFontSize);
    fontTitle->addWidget(Button2);
    fontTitle->addWidget(Button3);
    col->addLayout(font);
}

// Selection colours and size, scroll speed, the name-list limit.
void SettingsWindow::buildSelectionAndScroll(QVBoxLayout *col)
{
    auto *grid = new QGridLayout;
    Label4 = named<QLabel>(Panel1, "Label4");
    Shape1 = named<QPushButton>(Panel1, "Shape1");
    Shape1->setToolTip(extra("TForm2.Shape1.Hint"));
    Shape2 = named<QPushButton>(Panel1, "Shape2");
    Shape2->setToolTip(extra("TForm2.Shape2.Hint"));
    for (QPushButton *swatch : {Shape1, Shape2})
        swatch->setFixedSize(20, 20);
    auto *swatches = new QHBoxLayout;
    swatches->addWidget(Shape1);
    swatches->addWidget(Shape2);
    swatches->addStretch();
    Label5 = named<QLabel>(Panel1, "Label5");
    Edit3 = rangedSpin(Panel1, "Edit3", "SelectionSize");
    Label3 = named<QLabel>(Panel1, "Label3");
    Edit2 = rangedSpin(Panel1, "Edit2", "ScrollSpeed");
    Label14 = named<QLabel>(Panel1, "Label14");
    Edit4 = named<QSpinBox>(Panel1, "Edit4");
    Edit4->setRange(1, 9999);
    grid->addWidget(Label4, 0, 0);
    grid->addLayout(swatches, 0, 1);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(Label14, 3, 0);
    grid->addWidget(Edit4, 3, 1);
    col->addLayout(grid);
}

// The on/off options and the name-list panel switch.
void SettingsWindow::buildSwitches(QVBoxLayout *col)
{
    CheckBox3 = named<QCheckBox>(Panel1, "CheckBox3");
    CheckBox4 = named<QCheckBox>(Panel1, "CheckBox4");
    CheckBox4->setToolTip(extra("TForm2.CheckBox4.Hint"));
    CheckBox6 = named<QCheckBox>(Panel1, "CheckBox6");
    CheckBox7 = named<QCheckBox>(Panel1, "CheckBox7");
    CheckBox9 = named<QCheckBox>(Panel1, "CheckBox9");
    CheckBox9->setText(extra("TForm2.CheckBox9"));
    CheckBox2 = named<QCheckBox>(Panel1, "CheckBox2");
    CheckBox2->setToolTip(extra("TForm2.CheckBox2.Hint"));
    CheckBox2->hide(); // no Wine to be compatible with on this system
    for (QCheckBox *box : {CheckBox3, CheckBox4, CheckBox6, CheckBox7, CheckBox9, CheckBox2})
        col->addWidget(box);
    Panel3 = named<QPushButton>(Panel1, "Panel3");
    Panel3->setText(extra("TForm2.Panel3"));
    Panel3->setCheckable(true);
    col->addWidget(Panel3);
}

QWidget *SettingsWindow::buildNamePanel()
{
    Panel2 = named<QFrame>(this, "Panel2");
    auto *col = new QVBoxLayout(Panel2);
    col->setContentsMargins(0, 0, 0, 0);
    Label1 = named<QLabel>(Panel2, "Label1");
    col->addWidget(Label1);
    auto *search = new QHBoxLayout;
    Edit1 = named<QLineEdit>(Panel2, "Edit1");
    Button1 = named<QPushButton>(Panel2, "Button1");
    search->addWidget(Edit1, 1);
    search->addWidget(Button1);
    col->addLayout(search);
    Memo3 = named<QPlainTextEdit>(Panel2, "Memo3");
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo3->setPlainText(QStringLiteral("//==обновление списка от 1.1.1990 00:00:00==//"));
    col->addWidget(Memo3, 1);
    auto *buttons = new QHBoxLayout;
    Button11 = named<QPushButton>(Panel2, "Button11");
    Button13 = named<QPushButton>(Panel2, "Button13");
    Button6 = named<QPushButton>(Panel2, "Button6");
    for (QPushButton *b : {Button11, Button13, Button6})
        buttons->addWidget(b);
    col->addLayout(buttons);
    Button7 = named<QPushButton>(Panel2, "Button7");
    Button7->setText(extra("TForm2.Button7"));
    Button7->hide();
    Memo1 = named<QPlainTextEdit>(Panel2, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(90);
    Memo1->hide();
    ProgressBar1 = named<QProgressBar>(Panel2, "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(8);
    auto *counters = new QHBoxLayout;
    Label12 = named<QLabel>(Panel2, "Label12");
    Label13 = named<QLabel>(Panel2, "Label13");
    Label13->setWordWrap(true);
    counters->addWidget(Label12);
    counters->addWidget(Label13, 1);
    col->addWidget(Button7);
    col->addWidget(Memo1);
    col->addWidget(ProgressBar1);
    col->addLayout(counters);
    return Panel2;
}

void SettingsWindow::loadFromSettings()
{
    const Settings &s = m_app.settings;
    m_loading = true;
    RadioButton6->setChecked(s.iconSizeChoice == IconSizeChoice::Automatic);
    RadioButton7->setChecked(s.iconSizeChoice == IconSizeChoice::Custom);
    SpnImsize->setValue(s.iconSize);
    SpnImsize->setEnabled(s.iconSizeChoice == IconSizeChoice::Custom);
    RadioButton1->setChecked(s.iconsPerRow == IconsPerRowChoice::Three);
    RadioButton2->setChecked(s.iconsPerRow == IconsPerRowChoice::Four);
    RadioButton5->setChecked(s.iconsPerRow == IconsPerRowChoice::Custom);
    RadioButton8->setChecked(s.iconsPerRow == IconsPerRowChoice::Automatic);
    Edit5->setValue(s.customIconsPerRow);
    CheckBox8->setChecked(s.border);
    edtfontname->setText(s.iconLabelFont);
    edtfontname->setFont(QFont(s.iconLabelFont));
    EdtFontSize->setValue(s.iconLabelFontSize);
    showSwatch(Shape1, s.selectionColor);
    showSwatch(Shape2, s.selectionHeaderColor);
    Edit3->setValue(s.selectionSize);
    Edit2->setValue(s.scrollSpeed);
    CheckBox3->setChecked(s.saveInZip);
    CheckBox4->setChecked(s.saveInZip || s.structureDir);
    CheckBox4->setEnabled(!s.saveInZip);
    CheckBox6->setChecked(s.dtdTake);
    CheckBox7->setChecked(s.dtdLabel);
    Edit4->setValue(std::max(1, s.defLngId.toInt()));
    CheckBox9->setChecked(s.autoSync);
    RadioButton3->setEnabled(CheckBox1->isChecked());
    RadioButton4->setEnabled(CheckBox1->isChecked());
    ComboBox1->setCurrentIndex(
        languagepacks::entryForPack(languagepacks::listEntries(m_app.dataFolder), s.langFile));
    m_loading = false;
}

void SettingsWindow::connectOptions()
{
    connect(ComboBox1, &QComboBox::activated, this, &SettingsWindow::onLanguageChosen);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        RadioButton3->setEnabled(on);
        RadioButton4->setEnabled(on);
    });
    connect(RadioButton3, &QRadioButton::clicked, this,
            [this] { emit dialectChosen(MenuDialect::Matrix); });
    connect(RadioButton4, &QRadioButton::clicked, this,
            [this] { emit dialectChosen(MenuDialect::Appshell); });
    for (QRadioButton *r : {RadioButton6, RadioButton7})
        connect(r, &QRadioButton::clicked, this, &SettingsWindow::onIconSizeChoice);
    connect(SpnImsize, &QSpinBox::valueChanged, this, &SettingsWindow::onIconSizeChoice);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton5, RadioButton8})
        connect(r, &QRadioButton::clicked, this, &SettingsWindow::onPerRowChoice);
    connect(Edit5, &QSpinBox::valueChanged, this, [this] {
        // A new count means the custom count is wanted.
        if (!m_loading)
            RadioButton5->setChecked(true);
        onPerRowChoice();
    });
    connect(CheckBox8, &QCheckBox::toggled, this, [this](bool on) {
        edit([on](Settings &s) { s.border = on; });
        emit changed(Change::Layout);
    });
    connect(Button2, &QPushButton::clicked, this, &SettingsWindow::onFontChosen);
    connect(Button3, &QPushButton::clicked, this, &SettingsWindow::onFontReset);
    connect(EdtFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        if (m_loading)
            return;
        edit([size](Settings &s) { s.iconLabelFontSize = size; });
        emit changed(Change::Captions);
    });
    connect(Shape1, &QPushButton::clicked, this,
            [this] { pickColour(Shape1, &Settings::selectionColor); });
    connect(Shape2, &QPushButton::clicked, this,
            [this] { pickColour(Shape2, &Settings::selectionHeaderColor); });
    connect(Edit3, &QSpinBox::valueChanged, this, [this](int size) {
        edit([size](Settings &s) { s.selectionSize = size; });
        if (!m_loading)
            emit changed(Change::Selection);
    });
    connect(Edit2, &QSpinBox::valueChanged, this, [this](int step) {
        edit([step](Settings &s) { s.scrollSpeed = step; });
        if (!m_loading)
            emit changed(Change::Scroll);
    });
    connect(CheckBox3, &QCheckBox::clicked, this, &SettingsWindow::onZipClicked);
    connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading && CheckBox4->isEnabled())
            edit([on](Settings &s) { s.structureDir = on; });
    });
    for (QCheckBox *box : {CheckBox6, CheckBox7})
        connect(box, &QCheckBox::toggled, this, &SettingsWindow::onDtdOptions);
    connect(Edit4, &QSpinBox::valueChanged, this, &SettingsWindow::onDtdOptions);
    connect(CheckBox9, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](Settings &s) { s.autoSync = on; }); });
    connect(Panel3, &QPushButton::clicked, this, &SettingsWindow::toggleNamePanel);
    Label10->installEventFilter(this);
}

void SettingsWindow::fillLanguageList()
{
    ComboBox1->clear();
    ComboBox1->addItems(languagepacks::listEntries(m_app.dataFolder));
    showTranslator();
}

void SettingsWindow::onLanguageChosen(int index)
{
    const QString pack = languagepacks::packForEntry(index, ComboBox1->itemText(index));
    edit([&pack](Settings &s) { s.langFile = pack; });
    m_app.strings.choose(m_app.dataFolder, m_app.settings.langFile);
    m_applier.applyEverywhere();
    showTranslator();
    emit changed(Change::Language);
}

void SettingsWindow::showTranslator()
{
    const LanguagePack &pack = m_app.strings;
    Label10->setText(pack.translator());
    Label10->setToolTip(pack.translatorContact());
    const bool link =
        pack.fromPack() && languagepacks::contactLooksLikeLink(pack.translatorContact());
    Label10->setStyleSheet(link ? QStringLiteral("color: blue; text-decoration: underline;")
                                : QStringLiteral("color: black;"));
    Label10->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsWindow::onIconSizeChoice()
{
    Settings s = m_app.settings;
    s.iconSizeChoice =
        RadioButton6->isChecked() ? IconSizeChoice::Automatic : IconSizeChoice::Custom;
    SpnImsize->setEnabled(s.iconSizeChoice == IconSizeChoice::Custom);
    s.iconSize = SpnImsize->value();
    m_app.session.applySettings(s);
    if (!m_loading)
        emit changed(Change::Layout);
}

void SettingsWindow::onPerRowChoice()
{
    Settings s = m_app.settings;
    s.customIconsPerRow = Edit5->value();
    if (RadioButton1->isChecked())
        s.iconsPerRow = IconsPerRowChoice::Three;
    else if (RadioButton2->isChecked())
        s.iconsPerRow = IconsPerRowChoice::Four;
    else if (RadioButton8->isChecked())
        s.iconsPerRow = IconsPerRowChoice::Automatic;
    else
        s.iconsPerRow = IconsPerRowChoice::Custom;
    m_app.session.applySettings(s);
    if (!m_loading)
        emit changed(Change::Layout);
}

void SettingsWindow::onFontChosen()
{
    bool ok = false;
    QFont start(edtfontname->text());
    start.setPointSize(EdtFontSize->value());
    const QFont chosen = QFontDialog::getFont(&ok, start, this, extra("TForm2.FontDialog"));
    if (!ok)
        return;
    edit([&chosen](Settings &s) { s.iconLabelFont = chosen.family(); });
    edtfontname->setText(chosen.family());
    edtfontname->setFont(chosen);
    const QSignalBlocker quiet(EdtFontSize);
    EdtFontSize->setValue(
        std::clamp(chosen.pointSize(), EdtFontSize->minimum(), EdtFontSize->maximum()));
    edit([size = EdtFontSize->value()](Settings &s) { s.iconLabelFontSize = size; });
    emit changed(Change::Captions);
}

void SettingsWindow::onFontReset()
{
    edit([](Settings &s) {
        s.iconLabelFont = kDefaultFont;
        s.iconLabelFontSize = kDefaultFontSize;
    });
    edtfontname->setText(kDefaultFont);
    edtfontname->setFont(QFont(kDefaultFont));
    const QSignalBlocker quiet(EdtFontSize);
    EdtFontSize->setValue(kDefaultFontSize);
    emit changed(Change::Captions);
}

void SettingsWindow::pickColour(QPushButton *swatch, int Settings::*colour)
{
    const QColor chosen = QColorDialog::getColor(colorFromIni(m_app.settings.*colour), this,
                                                 extra("TForm2.ColourDialog"));
    if (!chosen.isValid())
        return;
    const int bgr = colorToIni(chosen);
    edit([colour, bgr](Settings &s) { s.*colour = bgr; });
    showSwatch(swatch, bgr);
    emit changed(Change::Selection);
}

void SettingsWindow::edit(const std::function<void(Settings &)> &change)
{
    // The session owns the settings: a changed copy replaces them.
    Settings s = m_app.settings;
    change(s);
    m_app.session.applySettings(s);
}

void SettingsWindow::showSwatch(QPushButton *swatch, int bgr)
{
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                              .arg(colorFromIni(bgr).name()));
}

void SettingsWindow::onZipClicked(bool on)
{
    // A zip always keeps the folder structure.
    edit([on](Settings &s) {
        s.saveInZip = on;
        s.structureDir = !on;
    });
    CheckBox4->setEnabled(!on);
    CheckBox4->setChecked(on ? false : true);
    emit changed(Change::Saving);
}

void SettingsWindow::onDtdOptions()
{
    if (m_loading)
        return; // the controls are being filled from these settings
    Settings s = m_app.settings;
    s.dtdTake = CheckBox6->isChecked();
    s.dtdLabel = CheckBox7->isChecked();
    s.defLngId = QString::number(Edit4->value());
    if (s.defLngId.size() == 1)
        s.defLngId.prepend(QLatin1Char('0'));
    m_app.session.applySettings(s); // the DTD lookup follows
    emit changed(Change::Names);
}

void SettingsWindow::toggleNamePanel()
{
    const bool open = !Panel2->isVisible();
    Panel2->setVisible(open);
    Panel3->setChecked(open);
    resize(open ? 617 : 330, open ? std::max(height(), 402) : 402);
}

bool SettingsWindow::dialectFixedByHand() const
{
    return CheckBox1->isChecked();
}

void SettingsWindow::showDetectedDialect(MenuDialect dialect)
{
    if (CheckBox1->isChecked())
        return;
    RadioButton3->setChecked(dialect == MenuDialect::Matrix);
    RadioButton4->setChecked(dialect == MenuDialect::Appshell);
}

bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label10 && event->type() == QEvent::MouseButtonRelease) {
        const QString address = languagepacks::contactAddress(m_app.strings.translatorContact());
        if (!address.isEmpty())
            QDesktopServices::openUrl(QUrl(address));
        return true;
    }
    if (watched == Memo3 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) {
            if (const Status saved = saveNameList(); !saved)
                QMessageBox::warning(this, windowTitle(),
                                     extra("TForm2.ListSaveFailed") + u'\n' + saved.error);
            return true;
        }
    }
    if (watched == Edit1 && event->type() == QEvent::MouseButtonRelease)
        Edit1->selectAll();
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::connectNamePanel()
{
    connect(Memo3, &QPlainTextEdit::textChanged, this, [this] { Button11->setEnabled(true); });
    connect(Button11, &QPushButton::clicked, this, [this] { (void)reloadNameList(); });
    connect(Button13, &QPushButton::clicked, this, [this] {
        if (const Status saved = saveNameList(); !saved)
            QMessageBox::warning(this, windowTitle(),
                                 extra("TForm2.ListSaveFailed") + u'\n' + saved.error);
    });
    connect(Button1, &QPushButton::clicked, this, &SettingsWindow::findInList);
    connect(Edit1, &QLineEdit::returnPressed, this, &SettingsWindow::findInList);
    connect(Button6, &QPushButton::clicked, this, &SettingsWindow::startSync);
    connect(Button7, &QPushButton::clicked, this, &SettingsWindow::stopSync);
    connect(&m_sync, &NameSync::progress, this, [this](int done, int total) {
        ProgressBar1->setMaximum(std::max(total, 1));
        ProgressBar1->setValue(done);
        Label12->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    });
    connect(&m_sync, &NameSync::statusText, Label13, &QLabel::setText);
    connect(&m_sync, &NameSync::logLine, Memo1, &QPlainTextEdit::appendPlainText);
    connect(&m_sync, &NameSync::finished, this, [this](const Status &outcome) {
        Button6->setEnabled(true);
        Button6->setText(m_app.strings.str(108));
        Button7->hide();
        if (!outcome)
            Memo1->appendPlainText(outcome.error);
        (void)reloadNameList();
        emit changed(Change::Names);
    });
    Memo3->installEventFilter(this);
    Edit1->installEventFilter(this);
}

bool SettingsWindow::reloadNameList()
{
    const QString path = QDir(m_app.dataFolder).filePath(AppNameDatabase::kUidsFile);
    QMutexLocker lock(m_sync.nameListLock());
    const Result<QStringList> lines = textcodec::readTextLines(path);
    if (lock.isLocked())
        lock.unlock();
    if (lines)
        m_app.names.setUidLines(lines.value());
    Memo3->setPlainText(m_app.names.uidLines().join(u'\n'));
    Button11->setEnabled(false);
    return lines.ok();
}

Status SettingsWindow::saveNameList()
{
    // The run writes uids.txt from the list it started with, over this save.
    if (m_sync.running())
        return Status::failure(extra("TForm2.SyncRunning"));
    const QString text = text::trimmed(Memo3->toPlainText());
    Memo3->setPlainText(text);
    m_app.names.setUidLines(textcodec::splitLines(text));
    Button11->setEnabled(false);
    QMutexLocker lock(m_sync.nameListLock());
    const Status saved = m_app.names.saveUidLines();
    if (lock.isLocked())
        lock.unlock();
    if (saved)
        emit changed(Change::Names);
    return saved;
}

void SettingsWindow::findInList()
{
    const QString wanted = Edit1->text();
    emit searchTextChosen(wanted);
    const qsizetype at =
        wanted.isEmpty() ? -1 : Memo3->toPlainText().indexOf(wanted, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    QTextCursor c = Memo3->textCursor();
    c.setPosition(int(at));
    c.setPosition(int(at + wanted.size()), QTextCursor::KeepAnchor);
    Memo3->setTextCursor(c);
    Memo3->setFocus();
}

void SettingsWindow::startSync()
{
    if (!m_sync.available()) {
        // Nothing is sent: the user learns why instead of waiting.
        const QString why = m_sync.unavailableText().isEmpty() ? extra("TForm2.SyncUnavailable")
                                                               : m_sync.unavailableText();
        Label13->setText(why);
        Memo1->show();
        Memo1->appendPlainText(why);
        return;
    }
    if (isVisible()) {
        if (m_syncSent > 0) {
            const int a = int(QRandomGenerator::global()->bounded(9));
            const int b = int(QRandomGenerator::global()->bounded(9));
            bool ok = false;
            const QString answer = QInputDialog::getText(
                this, extra("TForm2.SpamTitle"),
                extra("TForm2.SpamPrompt") + QStringLiteral("%1+%2 ?").arg(a).arg(b),
                QLineEdit::Normal, QStringLiteral("0"), &ok);
            if ((ok ? answer.trimmed() : QStringLiteral("0")) != QString::number(a + b)) {
                Memo1->appendPlainText(extra("TForm2.WrongAnswer"));
                return;
            }
            Memo1->appendPlainText(extra("TForm2.RightAnswer"));
        }
        Memo1->show();
        Memo1->setPlainText(m_app.strings.str(111));
        Button6->setEnabled(false);
        Button6->setText(m_app.strings.str(108));
        Label13->setText(extra("TForm2.Syncing"));
        Button7->show();
        m_app.names.setUidLines(textcodec::splitLines(Memo3->toPlainText()));
        m_syncSent = 1;
    }
    ProgressBar1->setValue(0);
    Label12->setText(QStringLiteral("0/0"));
    if (const Status started = m_sync.start(m_app.names.uidLines().join(QStringLiteral("\r\n")));
        !started) {
        Memo1->appendPlainText(started.error);
        Button6->setEnabled(true);
        Button7->hide();
    }
}

void SettingsWindow::stopSync()
{
    m_sync.stop();
    ProgressBar1->setValue(ProgressBar1->maximum());
    Label13->setText(extra("TForm2.Cancelled"));
    Button6->setEnabled(true);
    Button6->setText(m_app.strings.str(108));
    Button7->hide();
    Memo1->appendPlainText(extra("TForm2.CancelledByUser"));
}
