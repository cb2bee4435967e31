/*
 * Edits the program's settings and the name list, and runs the name synchronisation from the same
 * window. A control's handler changes a copy of the settings, gives it to the session and emits
 * changed with the part affected, so other windows can follow. The name memo is an edit laid over
 * the session's list: m_shownLines holds the lines it was filled from and m_listEdited says
 * whether the user has typed since. Saving, reloading, session announcements and finished runs go
 * through these two. Flags such as m_loading and m_showingList tell the program's own writes from
 * the user's.
 */
#include "ui/options/settingswindow.h"

#include "base/textcodec.h"
#include "base/textops.h"
#include "document/appnamedatabase.h"
#include "online/onlinesettings.h"
#include "options/languagepack.h"
#include "options/namesync.h"
#include "options/uitexts.h"
#include "persistence/pictures/settingscolours.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The font that onFontReset writes into the settings and shows in the controls.
const QString kDefaultFont = QStringLiteral("Times New Roman");
constexpr int kDefaultFontSize = 8;

// Makes a child widget and gives it the object name by which LanguageApplier finds it. The parent
// owns the widget, so nothing here deletes it.
template<typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A spin box limited by the range table of set.ini, so no value the window
// accepts can be clamped away when the file is read again.
QSpinBox *rangedSpin(QWidget *parent, const char *name, setini::Key key)
{
    auto *spin = named<QSpinBox>(parent, name);
    spin->setRange(setini::entry(key).minimum, setini::entry(key).maximum);
    return spin;
}

} // namespace

// The order matters. The panels are built first, since connecting needs their controls; the
// language list is filled before loadFromSettings, which selects an entry in it. The handlers are
// already connected when the settings are loaded, which is why loading has to mark itself with
// m_loading.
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
    m_optionsScroll = named<QScrollArea>(this, "OptionsScroll");
    m_optionsScroll->setWidgetResizable(true);
    m_optionsScroll->setFrameShape(QFrame::NoFrame);
    m_optionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_optionsScroll->setWidget(buildOptions());
    // The texts of a language pack change the options' width: the scroll
    // area follows it, so nothing is cut at the right.
    optionsPanel->installEventFilter(this);
    root->addWidget(m_optionsScroll);
    root->addWidget(buildNamePanel(), 1);
    nameListPanel->hide();
    connectOptions();
    connectNamePanel();
    // The text the memo was built with becomes the first baseline, so a later merge compares what
    // the user typed with what was really on show. It was set before connectNamePanel, so it did
    // not count as typing.
    m_shownLines = textcodec::splitLines(nameListMemo->toPlainText());
    // The session announces several kinds of change as flags; the memo needs to follow only those
    // that touch the name lists.
    connect(&m_app.session.announcer(), &SessionAnnouncer::changed, this,
            [this](SessionChanges what) {
                if (what & SessionChange::NameLists)
                    followNameList();
            });
    fillLanguageList();
    loadFromSettings();
    // As tall as the options want; the window placement keeps it on the screen.
    resize(std::max(327, optionsPanel->minimumSizeHint().width() + 40),
           std::max(403, optionsPanel->sizeHint().height() + 24));
}

QString SettingsWindow::extra(const char *key) const
{
    return m_app.strings.extra(QString::fromLatin1(key));
}

// The sections stack from top to bottom in the order of these calls. optionsPanel has to be
// assigned first, because the build methods use it as the parent of their controls.
QWidget *SettingsWindow::buildOptions()
{
    optionsPanel = named<QFrame>(this, "Panel1");
    auto *col = new QVBoxLayout(optionsPanel);
    col->setContentsMargins(0, 0, 0, 0);
    buildLanguageAndDialect(col);
    buildTileSizes(col);
    buildCaptionFont(col);
    buildSelectionAndScroll(col);
    buildSwitches(col);
    col->addStretch();
    return optionsPanel;
}

// The interface language and the dialect override.
void SettingsWindow::buildLanguageAndDialect(QVBoxLayout *col)
{
    auto *lang = new QHBoxLayout;
    languageLabel = named<QLabel>(optionsPanel, "Label2");
    languageLabel->setText(extra("TForm2.Label2"));
    languageBox = named<QComboBox>(optionsPanel, "ComboBox1");
    translatorLabel = named<QLabel>(optionsPanel, "Label10");
    lang->addWidget(languageLabel);
    lang->addWidget(languageBox, 1);
    col->addLayout(lang);
    col->addWidget(translatorLabel);

    dialectGroup = named<QGroupBox>(optionsPanel, "GroupBox4");
    auto *dialect = new QGridLayout(dialectGroup);
    // Starts unticked and is not filled from the settings: fixing the dialect by hand lasts as
    // long as this window object.
    dialectByHandBox = named<QCheckBox>(dialectGroup, "CheckBox1");
    matrixDialectRadio = named<QRadioButton>(dialectGroup, "RadioButton3");
    matrixDialectRadio->setText(QStringLiteral("'<menu:folder'"));
    appshellDialectRadio = named<QRadioButton>(dialectGroup, "RadioButton4");
    appshellDialectRadio->setText(QStringLiteral("'<appshell:folder'"));
    dialect->addWidget(dialectByHandBox, 0, 0, 1, 2);
    dialect->addWidget(matrixDialectRadio, 1, 0);
    dialect->addWidget(appshellDialectRadio, 1, 1);
    col->addWidget(dialectGroup);
}

// Tile size and tiles per row.
void SettingsWindow::buildTileSizes(QVBoxLayout *col)
{
    auto *sizes = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other. Separate group boxes keep the tile
    // size, the tiles per row and the dialect as independent choices; moving a button to another
    // parent would change which ones it switches off.
    iconSizeGroup = named<QGroupBox>(optionsPanel, "GroupBox1");
    auto *sizeBox = new QGridLayout(iconSizeGroup);
    autoIconSizeRadio = named<QRadioButton>(iconSizeGroup, "RadioButton6");
    customIconSizeRadio = named<QRadioButton>(iconSizeGroup, "RadioButton7");
    iconSizeSpin = rangedSpin(iconSizeGroup, "SpnImsize", setini::Key::IconSize);
    sizeBox->addWidget(autoIconSizeRadio, 0, 0, 1, 2);
    sizeBox->addWidget(customIconSizeRadio, 1, 0);
    sizeBox->addWidget(iconSizeSpin, 1, 1);
    perRowGroup = named<QGroupBox>(optionsPanel, "GroupBox2");
    auto *rowBox = new QGridLayout(perRowGroup);
    threePerRowRadio = named<QRadioButton>(perRowGroup, "RadioButton1");
    threePerRowRadio->setText(QStringLiteral("3"));
    fourPerRowRadio = named<QRadioButton>(perRowGroup, "RadioButton2");
    fourPerRowRadio->setText(QStringLiteral("4"));
    customPerRowRadio = named<QRadioButton>(perRowGroup, "RadioButton5");
    perRowSpin = rangedSpin(perRowGroup, "Edit5", setini::Key::NumRow);
    autoPerRowRadio = named<QRadioButton>(perRowGroup, "RadioButton8");
    rowBox->addWidget(threePerRowRadio, 0, 0);
    rowBox->addWidget(fourPerRowRadio, 0, 1);
    rowBox->addWidget(autoPerRowRadio, 0, 2);
    rowBox->addWidget(customPerRowRadio, 1, 0, 1, 2);
    rowBox->addWidget(perRowSpin, 1, 2);
    sizes->addWidget(iconSizeGroup);
    sizes->addWidget(perRowGroup);
    col->addLayout(sizes);
    tileBorderBox = named<QCheckBox>(optionsPanel, "CheckBox8");
    col->addWidget(tileBorderBox);
}

// The tiles' caption font.
void SettingsWindow::buildCaptionFont(QVBoxLayout *col)
{
    captionFontLabel = named<QLabel>(optionsPanel, "Label6");
    auto *fontTitle = new QHBoxLayout;
    fontTitle->addWidget(captionFontLabel, 1);
    col->addLayout(fontTitle);
    auto *font = new QHBoxLayout;
    captionFontNameEdit = named<QLineEdit>(optionsPanel, "edtfontname");
    // The name changes only through the font dialog or the reset button, so a mistyped family
    // cannot reach the settings.
    captionFontNameEdit->setReadOnly(true);
    fontSizeLabel = named<QLabel>(optionsPanel, "Label11");
    captionFontSizeSpin = rangedSpin(optionsPanel, "EdtFontSize", setini::Key::IconLabelFontSize);
    chooseFontButton = named<QPushButton>(optionsPanel, "Button2");
    resetFontButton = named<QPushButton>(optionsPanel, "Button3");
    captionFontNameEdit->setMinimumWidth(120);
    font->addWidget(captionFontNameEdit, 1);
    font->addWidget(fontSizeLabel);
    font->addWidget(captionFontSizeSpin);
    fontTitle->addWidget(chooseFontButton);
    fontTitle->addWidget(resetFontButton);
    col->addLayout(font);
}

// Selection colours and size, scroll speed, the name-list limit.
void SettingsWindow::buildSelectionAndScroll(QVBoxLayout *col)
{
    auto *grid = new QGridLayout;
    selectionColourLabel = named<QLabel>(optionsPanel, "Label4");
    selectionColourSwatch = named<QPushButton>(optionsPanel, "Shape1");
    selectionColourSwatch->setToolTip(extra("TForm2.Shape1.Hint"));
    headerColourSwatch = named<QPushButton>(optionsPanel, "Shape2");
    headerColourSwatch->setToolTip(extra("TForm2.Shape2.Hint"));
    for (QPushButton *swatch : {selectionColourSwatch, headerColourSwatch})
        swatch->setFixedSize(20, 20);
    auto *swatches = new QHBoxLayout;
    swatches->addWidget(selectionColourSwatch);
    swatches->addWidget(headerColourSwatch);
    swatches->addStretch();
    selectionSizeLabel = named<QLabel>(optionsPanel, "Label5");
    selectionSizeSpin = rangedSpin(optionsPanel, "Edit3", setini::Key::SelectionSize);
    scrollSpeedLabel = named<QLabel>(optionsPanel, "Label3");
    scrollSpeedSpin = rangedSpin(optionsPanel, "Edit2", setini::Key::ScrollSpeed);
    defaultLanguageLabel = named<QLabel>(optionsPanel, "Label14");
    defaultLanguageSpin = rangedSpin(optionsPanel, "Edit4", setini::Key::DefLngId);
    grid->addWidget(selectionColourLabel, 0, 0);
    grid->addLayout(swatches, 0, 1);
    grid->addWidget(selectionSizeLabel, 1, 0);
    grid->addWidget(selectionSizeSpin, 1, 1);
    grid->addWidget(scrollSpeedLabel, 2, 0);
    grid->addWidget(scrollSpeedSpin, 2, 1);
    grid->addWidget(defaultLanguageLabel, 3, 0);
    grid->addWidget(defaultLanguageSpin, 3, 1);
    col->addLayout(grid);
}

// The on/off options and the name-list panel switch.
void SettingsWindow::buildSwitches(QVBoxLayout *col)
{
    zipBox = named<QCheckBox>(optionsPanel, "CheckBox3");
    folderStructureBox = named<QCheckBox>(optionsPanel, "CheckBox4");
    folderStructureBox->setToolTip(extra("TForm2.CheckBox4.Hint"));
    dtdNamesBox = named<QCheckBox>(optionsPanel, "CheckBox6");
    dtdPostfixBox = named<QCheckBox>(optionsPanel, "CheckBox7");
    autoSyncBox = named<QCheckBox>(optionsPanel, "CheckBox9");
    autoSyncBox->setText(extra("TForm2.CheckBox9"));
    phoneIconsBox = named<QCheckBox>(optionsPanel, "CheckBox10");
    phoneIconsBox->setText(extra("TForm2.CheckBox10"));
    plainPaneBox = named<QCheckBox>(optionsPanel, "CheckBox11");
    plainPaneBox->setText(extra("TForm2.CheckBox11"));
    plainPaneBox->setToolTip(extra("TForm2.CheckBox11.Hint"));
    wineBox = named<QCheckBox>(optionsPanel, "CheckBox2");
    wineBox->setToolTip(extra("TForm2.CheckBox2.Hint"));
    wineBox->hide(); // no Wine to be compatible with on this system
    for (QCheckBox *box : {zipBox, folderStructureBox, dtdNamesBox, dtdPostfixBox, phoneIconsBox,
                           plainPaneBox, autoSyncBox, wineBox})
        col->addWidget(box);
    // The server of the name list and the updates, and how long to wait for it.
    auto *server = new QGridLayout;
    server->addWidget(new QLabel(extra("TForm2.ServerLabel"), optionsPanel), 0, 0);
    serverEdit = named<QLineEdit>(optionsPanel, "EditServerBase");
    serverEdit->setPlaceholderText(QStringLiteral("https://example.org"));
    server->addWidget(serverEdit, 0, 1);
    server->addWidget(new QLabel(extra("TForm2.TimeoutLabel"), optionsPanel), 1, 0);
    timeoutSpin = rangedSpin(optionsPanel, "EditTimeoutMs", setini::Key::TimeoutMs);
    // The value is in milliseconds, so one press of an arrow adds or takes away a second.
    timeoutSpin->setSingleStep(1000);
    timeoutSpin->setSuffix(QStringLiteral(" ms"));
    server->addWidget(timeoutSpin, 1, 1);
    serverProblemLabel = named<QLabel>(optionsPanel, "LabelServerProblem");
    serverProblemLabel->setWordWrap(true);
    // Stays hidden until loadFromSettings or saveServer has a problem to tell.
    serverProblemLabel->hide();
    server->addWidget(serverProblemLabel, 2, 0, 1, 2);
    col->addLayout(server);
    nameListToggle = named<QPushButton>(optionsPanel, "Panel3");
    nameListToggle->setText(extra("TForm2.Panel3"));
    nameListToggle->setCheckable(true);
    col->addWidget(nameListToggle);
}

QWidget *SettingsWindow::buildNamePanel()
{
    nameListPanel = named<QFrame>(this, "Panel2");
    auto *col = new QVBoxLayout(nameListPanel);
    col->setContentsMargins(0, 0, 0, 0);
    nameListLabel = named<QLabel>(nameListPanel, "Label1");
    col->addWidget(nameListLabel);
    auto *search = new QHBoxLayout;
    nameSearchBox = named<QLineEdit>(nameListPanel, "Edit1");
    findNameButton = named<QPushButton>(nameListPanel, "Button1");
    search->addWidget(nameSearchBox, 1);
    search->addWidget(findNameButton);
    col->addLayout(search);
    nameListMemo = named<QPlainTextEdit>(nameListPanel, "Memo3");
    nameListMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A "//" comment line of the list's own form: saved as it is, it changes no name.
    nameListMemo->setPlainText(extra("TForm2.Memo3"));
    col->addWidget(nameListMemo, 1);
    auto *buttons = new QHBoxLayout;
    loadListButton = named<QPushButton>(nameListPanel, "Button11");
    saveListButton = named<QPushButton>(nameListPanel, "Button13");
    syncButton = named<QPushButton>(nameListPanel, "Button6");
    for (QPushButton *b : {loadListButton, saveListButton, syncButton})
        buttons->addWidget(b);
    col->addLayout(buttons);
    stopSyncButton = named<QPushButton>(nameListPanel, "Button7");
    stopSyncButton->setText(extra("TForm2.Button7"));
    // Appears only while a run is on; the handlers of started and finished, startSync and stopSync
    // show and hide it.
    stopSyncButton->hide();
    syncLog = named<QPlainTextEdit>(nameListPanel, "Memo1");
    syncLog->setReadOnly(true);
    syncLog->setMaximumHeight(90);
    syncLog->hide();
    syncProgress = named<QProgressBar>(nameListPanel, "ProgressBar1");
    syncProgress->setTextVisible(false);
    syncProgress->setMaximumHeight(8);
    auto *counters = new QHBoxLayout;
    syncCountLabel = named<QLabel>(nameListPanel, "Label12");
    syncStatusLabel = named<QLabel>(nameListPanel, "Label13");
    syncStatusLabel->setWordWrap(true);
    counters->addWidget(syncCountLabel);
    counters->addWidget(syncStatusLabel, 1);
    col->addWidget(stopSyncButton);
    col->addWidget(syncLog);
    col->addWidget(syncProgress);
    col->addLayout(counters);
    return nameListPanel;
}

// The server address and the timeout bypass the session: they are written to the data folder
// directly and no changed signal follows. A refused value stays in the field with the reason below
// it, and the next save that works hides the reason again.
void SettingsWindow::saveServer()
{
    if (m_loading)
        return;
    const Status saved =
        OnlineSettings::saveServer(m_app.dataFolder, serverEdit->text(), timeoutSpin->value());
    serverProblemLabel->setText(saved.ok() ? QString() : m_app.strings.text(saved));
    serverProblemLabel->setVisible(!saved.ok());
}

// Fills the controls from the settings. Setting a control can fire its handler in the middle of
// this, so m_loading stays true until the end; handlers that ignore it write back what their
// controls show, which makes the order of the lines below matter.
void SettingsWindow::loadFromSettings()
{
    const Settings &s = m_app.settings;
    m_loading = true;
    const OnlineSettings online = OnlineSettings::load(m_app.dataFolder);
    serverEdit->setText(online.serverBase);
    timeoutSpin->setValue(online.timeoutMs);
    serverProblemLabel->setText(
        online.serverProblem.isEmpty() ? QString() : m_app.strings.text(online.serverProblem));
    serverProblemLabel->setVisible(!online.serverProblem.isEmpty());
    // The radio buttons come before the number. Setting the number can run onIconSizeChoice, which
    // writes the settings even while loading and takes the choice from the radio buttons; with the
    // number first it would store the choice shown before. The tiles per row below follow the same
    // order.
    autoIconSizeRadio->setChecked(s.iconSizeChoice == IconSizeChoice::Automatic);
    customIconSizeRadio->setChecked(s.iconSizeChoice == IconSizeChoice::Custom);
    iconSizeSpin->setValue(s.iconSize);
    iconSizeSpin->setEnabled(s.iconSizeChoice == IconSizeChoice::Custom);
    threePerRowRadio->setChecked(s.iconsPerRow == IconsPerRowChoice::Three);
    fourPerRowRadio->setChecked(s.iconsPerRow == IconsPerRowChoice::Four);
    customPerRowRadio->setChecked(s.iconsPerRow == IconsPerRowChoice::Custom);
    autoPerRowRadio->setChecked(s.iconsPerRow == IconsPerRowChoice::Automatic);
    perRowSpin->setValue(s.customIconsPerRow);
    tileBorderBox->setChecked(s.border);
    captionFontNameEdit->setText(s.iconLabelFont);
    captionFontNameEdit->setFont(QFont(s.iconLabelFont));
    captionFontSizeSpin->setValue(s.iconLabelFontSize);
    showSwatch(selectionColourSwatch, s.selectionColor);
    showSwatch(headerColourSwatch, s.selectionHeaderColor);
    selectionSizeSpin->setValue(s.selectionSize);
    scrollSpeedSpin->setValue(s.scrollSpeed);
    zipBox->setChecked(s.saveInZip);
    folderStructureBox->setChecked(s.saveInZip || s.structureDir);
    folderStructureBox->setEnabled(!s.saveInZip);
    dtdNamesBox->setChecked(s.dtdTake);
    dtdPostfixBox->setChecked(s.dtdLabel);
    // The setting is text: "01" becomes 1, and an empty or non-numeric text, which toInt turns
    // into 0, is raised to 1.
    defaultLanguageSpin->setValue(std::max(1, s.defLngId.toInt()));
    autoSyncBox->setChecked(s.autoSync);
    phoneIconsBox->setChecked(s.phoneIcons);
    plainPaneBox->setChecked(s.plainPane);
    // Enabling follows the check box here as well, because toggled has not fired for its initial
    // state.
    matrixDialectRadio->setEnabled(dialectByHandBox->isChecked());
    appshellDialectRadio->setEnabled(dialectByHandBox->isChecked());
    // setCurrentIndex does not emit activated, so showing the stored language does not run
    // onLanguageChosen and choose the pack again.
    languageBox->setCurrentIndex(
        languagepacks::entryForPack(languagepacks::listEntries(m_app.dataFolder), s.langFile));
    m_loading = false;
}

// The choice of signal matters: clicked and activated come from the user alone, while toggled and
// valueChanged also fire when the program sets a control. Handlers on the second kind therefore
// test m_loading where a load must not be announced or written back.
void SettingsWindow::connectOptions()
{
    connect(languageBox, &QComboBox::activated, this, &SettingsWindow::onLanguageChosen);
    connect(dialectByHandBox, &QCheckBox::toggled, this, [this](bool on) {
        matrixDialectRadio->setEnabled(on);
        appshellDialectRadio->setEnabled(on);
    });
    connect(matrixDialectRadio, &QRadioButton::clicked, this,
            [this] { emit dialectChosen(MenuDialect::Matrix); });
    connect(appshellDialectRadio, &QRadioButton::clicked, this,
            [this] { emit dialectChosen(MenuDialect::Appshell); });
    for (QRadioButton *r : {autoIconSizeRadio, customIconSizeRadio})
        connect(r, &QRadioButton::clicked, this, &SettingsWindow::onIconSizeChoice);
    connect(iconSizeSpin, &QSpinBox::valueChanged, this, &SettingsWindow::onIconSizeChoice);
    for (QRadioButton *r : {threePerRowRadio, fourPerRowRadio, customPerRowRadio, autoPerRowRadio})
        connect(r, &QRadioButton::clicked, this, &SettingsWindow::onPerRowChoice);
    // Checking a radio button from code emits no clicked, so onPerRowChoice is called by hand, and
    // after the button is checked, because it reads the choice from the buttons.
    connect(perRowSpin, &QSpinBox::valueChanged, this, [this] {
        // A new count means the custom count is wanted.
        if (!m_loading)
            customPerRowRadio->setChecked(true);
        onPerRowChoice();
    });
    connect(tileBorderBox, &QCheckBox::toggled, this, [this](bool on) {
        edit([on](Settings &s) { s.border = on; });
        emit changed(Change::Layout);
    });
    connect(chooseFontButton, &QPushButton::clicked, this, &SettingsWindow::onFontChosen);
    connect(resetFontButton, &QPushButton::clicked, this, &SettingsWindow::onFontReset);
    connect(captionFontSizeSpin, &QSpinBox::valueChanged, this, [this](int size) {
        if (m_loading)
            return;
        edit([size](Settings &s) { s.iconLabelFontSize = size; });
        emit changed(Change::Captions);
    });
    connect(selectionColourSwatch, &QPushButton::clicked, this,
            [this] { pickColour(selectionColourSwatch, &Settings::selectionColor); });
    connect(headerColourSwatch, &QPushButton::clicked, this,
            [this] { pickColour(headerColourSwatch, &Settings::selectionHeaderColor); });
    // The edit runs during a load too and stores the value just shown; only the announcement is
    // held back.
    connect(selectionSizeSpin, &QSpinBox::valueChanged, this, [this](int size) {
        edit([size](Settings &s) { s.selectionSize = size; });
        if (!m_loading)
            emit changed(Change::Selection);
    });
    connect(scrollSpeedSpin, &QSpinBox::valueChanged, this, [this](int step) {
        edit([step](Settings &s) { s.scrollSpeed = step; });
        if (!m_loading)
            emit changed(Change::Scroll);
    });
    connect(zipBox, &QCheckBox::clicked, this, &SettingsWindow::onZipClicked);
    connect(folderStructureBox, &QCheckBox::toggled, this, [this](bool on) {
        // While loading, the box may be ticked just because saveInZip is on. Writing that back
        // would turn structureDir on without the user asking for it.
        if (!m_loading && folderStructureBox->isEnabled())
            edit([on](Settings &s) { s.structureDir = on; });
    });
    for (QCheckBox *box : {dtdNamesBox, dtdPostfixBox})
        connect(box, &QCheckBox::toggled, this, &SettingsWindow::onDtdOptions);
    connect(defaultLanguageSpin, &QSpinBox::valueChanged, this, &SettingsWindow::onDtdOptions);
    connect(autoSyncBox, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](Settings &s) { s.autoSync = on; }); });
    connect(phoneIconsBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        edit([on](Settings &s) { s.phoneIcons = on; });
        emit changed(Change::Pictures);
    });
    // editingFinished comes with Enter or when the field loses the focus, so the file is not
    // written at each typed character of an address.
    connect(serverEdit, &QLineEdit::editingFinished, this, &SettingsWindow::saveServer);
    connect(timeoutSpin, &QSpinBox::editingFinished, this, &SettingsWindow::saveServer);
    connect(plainPaneBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        edit([on](Settings &s) { s.plainPane = on; });
        emit changed(Change::Selection);
    });
    connect(nameListToggle, &QPushButton::clicked, this, &SettingsWindow::toggleNamePanel);
    translatorLabel->installEventFilter(this);
}

// Clearing and refilling moves the current index but emits no activated, so the chosen language is
// not touched. loadFromSettings selects the right entry afterwards.
void SettingsWindow::fillLanguageList()
{
    languageBox->clear();
    languageBox->addItems(languagepacks::listEntries(m_app.dataFolder));
    showTranslator();
}

// Each step uses the one before: the setting is stored, the pack is loaded from the stored
// setting, the open windows take the pack's texts, and only then is changed emitted. Emitting
// earlier would let listeners build texts from the previous language.
void SettingsWindow::onLanguageChosen(int index)
{
    const QString pack = languagepacks::packForEntry(index, languageBox->itemText(index));
    edit([&pack](Settings &s) { s.langFile = pack; });
    m_app.strings.choose(m_app.dataFolder, m_app.settings.langFile);
    m_applier.applyEverywhere();
    showTranslator();
    emit changed(Change::Language);
}

void SettingsWindow::showTranslator()
{
    const LanguagePack &pack = m_app.strings;
    translatorLabel->setText(pack.translator());
    translatorLabel->setToolTip(pack.translatorContact());
    // Looks like a link only when the texts come from a pack and its contact has the form of one.
    // This is appearance alone; the click is handled in eventFilter, which asks contactAddress for
    // something to open.
    const bool link =
        pack.fromPack() && languagepacks::contactLooksLikeLink(pack.translatorContact());
    translatorLabel->setStyleSheet(link ? QStringLiteral("color: blue; text-decoration: underline;")
                                        : QStringLiteral("color: black;"));
    translatorLabel->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Serves both radio buttons and the number, so it reads the whole group instead of a signal
// argument. The number is stored in the automatic mode as well, and is there again when the user
// returns to the custom size.
void SettingsWindow::onIconSizeChoice()
{
    Settings s = m_app.settings;
    s.iconSizeChoice =
        autoIconSizeRadio->isChecked() ? IconSizeChoice::Automatic : IconSizeChoice::Custom;
    iconSizeSpin->setEnabled(s.iconSizeChoice == IconSizeChoice::Custom);
    s.iconSize = iconSizeSpin->value();
    m_app.session.applySettings(s);
    if (!m_loading)
        emit changed(Change::Layout);
}

// The custom count is stored whichever button is checked, so choosing 3 or 4 does not lose it.
// With none of the three tested buttons checked the choice is Custom.
void SettingsWindow::onPerRowChoice()
{
    Settings s = m_app.settings;
    s.customIconsPerRow = perRowSpin->value();
    if (threePerRowRadio->isChecked())
        s.iconsPerRow = IconsPerRowChoice::Three;
    else if (fourPerRowRadio->isChecked())
        s.iconsPerRow = IconsPerRowChoice::Four;
    else if (autoPerRowRadio->isChecked())
        s.iconsPerRow = IconsPerRowChoice::Automatic;
    else
        s.iconsPerRow = IconsPerRowChoice::Custom;
    m_app.session.applySettings(s);
    if (!m_loading)
        emit changed(Change::Layout);
}

// Takes the family and the size from the dialog; cancelling it leaves ok false and changes
// nothing. Other properties of the chosen font, such as bold, are shown in the name field but not
// stored.
void SettingsWindow::onFontChosen()
{
    bool ok = false;
    QFont start(captionFontNameEdit->text());
    start.setPointSize(captionFontSizeSpin->value());
    const QFont chosen = QFontDialog::getFont(&ok, start, this, extra("TForm2.FontDialog"));
    if (!ok)
        return;
    edit([&chosen](Settings &s) { s.iconLabelFont = chosen.family(); });
    captionFontNameEdit->setText(chosen.family());
    captionFontNameEdit->setFont(chosen);
    // Without the blocker, setValue would run the size handler and announce Captions a second
    // time. Since that handler is kept quiet, the size is stored by the edit below.
    const QSignalBlocker quiet(captionFontSizeSpin);
    // Keeps the size inside the limits of the settings file: with a maximum of 40, a chosen 72
    // would become 40. A font measured in pixels reports a point size of -1 and gets the minimum.
    captionFontSizeSpin->setValue(std::clamp(chosen.pointSize(), captionFontSizeSpin->minimum(),
                                             captionFontSizeSpin->maximum()));
    // Stores the value read back from the spin box, so the settings and the control agree after
    // the clamp.
    edit([size = captionFontSizeSpin->value()](Settings &s) { s.iconLabelFontSize = size; });
    emit changed(Change::Captions);
}

void SettingsWindow::onFontReset()
{
    edit([](Settings &s) {
        s.iconLabelFont = kDefaultFont;
        s.iconLabelFontSize = kDefaultFontSize;
    });
    captionFontNameEdit->setText(kDefaultFont);
    captionFontNameEdit->setFont(QFont(kDefaultFont));
    // The settings already hold the default size, so the spin box is moved without its handler,
    // and one announcement covers both the font and the size.
    const QSignalBlocker quiet(captionFontSizeSpin);
    captionFontSizeSpin->setValue(kDefaultFontSize);
    emit changed(Change::Captions);
}

// The member pointer says which colour of the settings to change, so one method serves both
// swatches. The dialog starts from the stored colour and returns an invalid one when cancelled,
// which leaves everything as it was.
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

// Runs the change on a copy and lets the session take it over. It emits nothing: the caller emits
// changed with the part that is affected, and decides whether a load should keep quiet.
void SettingsWindow::edit(const std::function<void(Settings &)> &change)
{
    // The session owns the settings: a changed copy replaces them.
    Settings s = m_app.settings;
    change(s);
    m_app.session.applySettings(s);
}

// name() gives the colour as #rrggbb, the form the style sheet needs.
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
    folderStructureBox->setEnabled(!on);
    folderStructureBox->setChecked(on ? false : true);
    emit changed(Change::Saving);
}

// The two check boxes and the number are stored together. During a load they are filled one after
// another, so without the guard the first one to change would store the old values of those not
// yet filled.
void SettingsWindow::onDtdOptions()
{
    if (m_loading)
        return; // the controls are being filled from these settings
    Settings s = m_app.settings;
    s.dtdTake = dtdNamesBox->isChecked();
    s.dtdLabel = dtdPostfixBox->isChecked();
    s.defLngId = QString::number(defaultLanguageSpin->value());
    // Keeps the number at two digits or more: 1 is stored as "01", 31 stays "31". loadFromSettings
    // reads both forms back with toInt.
    if (s.defLngId.size() == 1)
        s.defLngId.prepend(QLatin1Char('0'));
    m_app.session.applySettings(s); // the DTD lookup follows
    emit changed(Change::Names);
}

// The window changes size with the panel. Opening widens it to 617 and keeps a height above 402;
// closing returns it to 330 by 402, even if the user had made it taller.
void SettingsWindow::toggleNamePanel()
{
    const bool open = !nameListPanel->isVisible();
    nameListPanel->setVisible(open);
    nameListToggle->setChecked(open);
    resize(open ? 617 : 330, open ? std::max(height(), 402) : 402);
}

bool SettingsWindow::dialectFixedByHand() const
{
    return dialectByHandBox->isChecked();
}

// A choice made by hand is not overridden. Setting the buttons from code emits no clicked, so a
// detected dialect is shown without being sent back through dialectChosen.
void SettingsWindow::showDetectedDialect(MenuDialect dialect)
{
    if (dialectByHandBox->isChecked())
        return;
    matrixDialectRadio->setChecked(dialect == MenuDialect::Matrix);
    appshellDialectRadio->setChecked(dialect == MenuDialect::Appshell);
}

// Handles events of four widgets that install this object as their filter: the options panel, the
// translator label, the memo and the search box. Returning true keeps an event from the widget;
// the panel and the search box still get theirs.
bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A new text or font changes the panel's wanted width and sends a LayoutRequest. The width of
    // the scroll bar is added because it takes its room from the same area, and horizontal
    // scrolling is off.
    if (watched == optionsPanel &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        m_optionsScroll->setMinimumWidth(optionsPanel->minimumSizeHint().width() +
                                         m_optionsScroll->verticalScrollBar()->sizeHint().width());
    if (watched == translatorLabel && event->type() == QEvent::MouseButtonRelease) {
        const QString address = languagepacks::contactAddress(m_app.strings.translatorContact());
        // A contact that yields no address opens nothing, but the click still counts as handled.
        if (!address.isEmpty())
            QDesktopServices::openUrl(QUrl(address));
        return true;
    }
    if (watched == nameListMemo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers are compared as a whole, so Ctrl+Shift+S does not save.
        if (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) {
            if (const Status saved = saveNameList(); !saved)
                MessageBox::warn(this, m_app.strings,
                                 extra("TForm2.ListSaveFailed") + u'\n' + m_app.strings.text(saved),
                                 windowTitle());
            return true;
        }
    }
    // The click still goes on to the field. Selecting the whole text lets the next typed word
    // replace the last search.
    if (watched == nameSearchBox && event->type() == QEvent::MouseButtonRelease)
        nameSearchBox->selectAll();
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::connectNamePanel()
{
    connect(nameListMemo, &QPlainTextEdit::textChanged, this, [this] {
        // Any change of the text makes reloading worthwhile, but only one made outside showList
        // and followNameList, which set m_showingList, counts as typed by the user.
        loadListButton->setEnabled(true);
        if (!m_showingList)
            m_listEdited = true;
    });
    connect(loadListButton, &QPushButton::clicked, this, [this] { (void)reloadNameList(); });
    connect(saveListButton, &QPushButton::clicked, this, [this] {
        if (const Status saved = saveNameList(); !saved)
            MessageBox::warn(this, m_app.strings,
                             extra("TForm2.ListSaveFailed") + u'\n' + m_app.strings.text(saved),
                             windowTitle());
    });
    connect(findNameButton, &QPushButton::clicked, this, &SettingsWindow::findInList);
    connect(nameSearchBox, &QLineEdit::returnPressed, this, &SettingsWindow::findInList);
    connect(syncButton, &QPushButton::clicked, this, &SettingsWindow::startSync);
    connect(stopSyncButton, &QPushButton::clicked, this, &SettingsWindow::stopSync);
    connect(&m_sync, &NameSync::progress, this, [this](int done, int total) {
        // A maximum of 0 would turn the bar into the busy animation, so a run with nothing to
        // count gets 1.
        syncProgress->setMaximum(std::max(total, 1));
        syncProgress->setValue(done);
        syncCountLabel->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    });
    connect(&m_sync, &NameSync::statusText, syncStatusLabel, &QLabel::setText);
    // A run started elsewhere (start-up, Autosync, the status row's offer)
    // shows here too, and can be stopped here.
    connect(&m_sync, &NameSync::started, this, [this] {
        // The button is still enabled when the run did not come from a visible startSync, which
        // disables it before starting. Only then are the log and the counters prepared here;
        // otherwise this would repeat the heading startSync has just written.
        if (syncButton->isEnabled()) {
            syncLog->appendPlainText(m_app.strings.str(ui::text::UpdateProgress));
            syncProgress->setValue(0);
            syncCountLabel->setText(QStringLiteral("0/0"));
        }
        syncLog->show();
        syncButton->setEnabled(false);
        syncStatusLabel->setText(extra("TForm2.Syncing"));
        stopSyncButton->show();
    });
    connect(&m_sync, &NameSync::logLine, syncLog, &QPlainTextEdit::appendPlainText);
    // Restores the controls first and then decides what happens to the memo. The count text "0/0"
    // set at the start serves as the mark that no progress arrived.
    connect(&m_sync, &NameSync::finished, this, [this](const Status &outcome) {
        syncButton->setEnabled(true);
        syncButton->setText(m_app.strings.str(ui::text::Sync));
        stopSyncButton->hide();
        // A run that ended before counting anything has no count to show.
        if (syncCountLabel->text() == QStringLiteral("0/0"))
            syncCountLabel->clear();
        if (!outcome) {
            syncLog->appendPlainText(outcome.error());
            // The run may not have written what it was given.
            m_listEdited = m_listEdited || m_editedBeforeSync;
        }
        m_editedBeforeSync = false;
        // Typed lines take precedence over the new list: they stay and the user is told that the
        // file has changed. With nothing typed the list is simply read again.
        if (m_listEdited) {
            // Reloading would drop what the user typed while the run worked.
            syncStatusLabel->setText(extra("TForm2.ListChangedOnDisk"));
            syncLog->appendPlainText(extra("TForm2.ListChangedOnDisk"));
        } else {
            (void)reloadNameList();
        }
        emit changed(Change::Names);
    });
    nameListMemo->installEventFilter(this);
    nameSearchBox->installEventFilter(this);
}

// Puts lines into the memo as the new baseline and forgets earlier edits. setPlainText fires
// textChanged at once, so m_showingList is set around it; the load button is disabled last because
// that same signal enables it.
void SettingsWindow::showList(const QStringList &lines)
{
    m_showingList = true;
    nameListMemo->setPlainText(lines.join(u'\n'));
    m_showingList = false;
    m_shownLines = lines;
    m_listEdited = false;
    loadListButton->setEnabled(false);
}

// The memo's text is trimmed before it is split, so a line break left at the end does not turn
// into an edited line.
QStringList SettingsWindow::typedLines() const
{
    return textcodec::splitLines(text::trimmed(nameListMemo->toPlainText()));
}

// Called when the session's name lists change, also in the middle of a save or a reload. Without
// edits the memo just takes the new list. With edits it shows the merge of three versions: the
// list now, the lines last shown and the lines typed.
void SettingsWindow::followNameList()
{
    if (!m_listEdited) {
        showList(m_app.names.uidLines());
        return;
    }
    // What the user typed, laid over the list as it is now.
    const QStringList lines =
        AppNameDatabase::mergeListEdit(m_app.names.uidLines(), m_shownLines, typedLines());
    // setPlainText puts the cursor back to the start, so its position is kept and set again below,
    // no further than the end: position 50 in a text that is now 40 characters long becomes 40.
    const int cursor = nameListMemo->textCursor().position();
    m_showingList = true;
    nameListMemo->setPlainText(lines.join(u'\n'));
    m_showingList = false;
    // The baseline is the list itself, not the merged text, so that the user's own lines still
    // count as changes at the next merge.
    m_shownLines = m_app.names.uidLines();
    // If the list already contains everything the user typed, the two are equal and no edit is
    // pending any more.
    m_listEdited = lines != m_shownLines;
    QTextCursor c = nameListMemo->textCursor();
    c.setPosition(std::min(cursor, int(nameListMemo->toPlainText().size())));
    nameListMemo->setTextCursor(c);
}

bool SettingsWindow::reloadNameList()
{
    // Reading the file again drops what was typed: that is what the button is for.
    m_listEdited = false;
    // The mutex is shared with the synchronisation, so the file is not read while the other side
    // holds it; the window waits here until it is free. A locker made with a null mutex is not
    // locked, which is why that is asked before unlocking.
    QMutexLocker lock(m_sync.nameListLock());
    const Status read = m_app.session.reloadNameList();
    if (lock.isLocked())
        lock.unlock();
    showList(m_app.names.uidLines());
    return read.ok();
}

// Merges the user's changes into the list and writes it, refusing while a run is on. Both sets of
// lines are copied before the session is called, because its announcement can reach followNameList
// and replace the memo and m_shownLines on the way.
Status SettingsWindow::saveNameList()
{
    // The run writes uids.txt from the list it started with, over this save.
    if (m_sync.running())
        return Status::failure(windowText(extra("TForm2.SyncRunning")));
    // What the user changed, not the memo as the list: names learned since
    // it was filled stay. Marked as applied first, so that the session's
    // announcement shows the list as written.
    const QStringList shown = m_shownLines, typed = typedLines();
    m_listEdited = false;
    QMutexLocker lock(m_sync.nameListLock());
    const Status saved = m_app.session.applyNameListEdit(shown, typed);
    // Released before the memo is refilled and changed is emitted, so listeners do not run with
    // the mutex held and could take it themselves.
    if (lock.isLocked())
        lock.unlock();
    showList(m_app.names.uidLines());
    if (saved)
        emit changed(Change::Names);
    return saved;
}

// Selects the first match from the top, ignoring case; repeating the same search finds the same
// place. The text is announced through searchTextChosen even when it is empty or not found.
void SettingsWindow::findInList()
{
    const QString wanted = nameSearchBox->text();
    emit searchTextChosen(wanted);
    const qsizetype at =
        wanted.isEmpty() ? -1 : nameListMemo->toPlainText().indexOf(wanted, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    QTextCursor c = nameListMemo->textCursor();
    // An offset in the plain text is also a cursor position, since a line break counts as one
    // character in both. Five characters found at 12 select 12 to 17: the first call sets the
    // anchor, the second moves the end.
    c.setPosition(int(at));
    c.setPosition(int(at + wanted.size()), QTextCursor::KeepAnchor);
    nameListMemo->setTextCursor(c);
    nameListMemo->setFocus();
}

// Starts a run with the session's list. In a visible window it first asks the repeat question,
// prepares the log and buttons and applies pending edits; in a hidden one it skips these and goes
// straight to the start.
void SettingsWindow::startSync()
{
    if (!m_sync.available()) {
        // Nothing is sent: the user learns why instead of waiting.
        const QString why = m_sync.unavailableText().isEmpty() ? extra("TForm2.SyncUnavailable")
                                                               : m_sync.unavailableText();
        syncStatusLabel->setText(why);
        syncLog->show();
        syncLog->appendPlainText(why);
        return;
    }
    if (isVisible()) {
        // From the second run on, a small sum has to be answered. Both numbers lie between 0 and
        // 8, so 3 and 4 want "7". The answers are compared as text after trimming, and cancelling
        // is read as "0".
        if (m_syncSent > 0) {
            const int a = int(QRandomGenerator::global()->bounded(9));
            const int b = int(QRandomGenerator::global()->bounded(9));
            bool ok = false;
            const QString answer = QInputDialog::getText(
                this, extra("TForm2.SpamTitle"),
                extra("TForm2.SpamPrompt") + QStringLiteral("%1+%2 ?").arg(a).arg(b),
                QLineEdit::Normal, QStringLiteral("0"), &ok);
            if ((ok ? answer.trimmed() : QStringLiteral("0")) != QString::number(a + b)) {
                syncLog->appendPlainText(extra("TForm2.WrongAnswer"));
                return;
            }
            syncLog->appendPlainText(extra("TForm2.RightAnswer"));
        }
        syncLog->show();
        syncLog->setPlainText(m_app.strings.str(ui::text::UpdateProgress));
        // Disabled before the run starts: the handler of started takes an enabled button as a sign
        // that the run came from elsewhere.
        syncButton->setEnabled(false);
        syncButton->setText(m_app.strings.str(ui::text::Sync));
        syncStatusLabel->setText(extra("TForm2.Syncing"));
        stopSyncButton->show();
        // The memo is an edit of the list: what the user changed reaches
        // the file, merged with what was learned since it was shown.
        if (m_listEdited) {
            const QStringList shown = m_shownLines, typed = typedLines();
            // Cleared before the session is called, so that an announcement during the call shows
            // the resulting list instead of merging the same edit into it again.
            m_listEdited = false;
            if (const Status applied = m_app.session.applyNameListEdit(shown, typed); !applied)
                syncLog->appendPlainText(applied.error());
            showList(m_app.names.uidLines());
        }
        m_editedBeforeSync = false;
        m_syncSent = 1;
    }
    // Reset before start, so that progress arriving from the new run is not wiped out afterwards.
    syncProgress->setValue(0);
    syncCountLabel->setText(QStringLiteral("0/0"));
    // The list goes over as one text with CRLF line ends, which OnlineNameSync splits into lines
    // again. It is read from the session, so edits applied above are included.
    if (const Status started = m_sync.start(m_app.names.uidLines().join(QStringLiteral("\r\n")));
        !started) {
        syncLog->appendPlainText(started.error());
        // A refused run need not send finished, so the buttons are put back here.
        syncButton->setEnabled(true);
        stopSyncButton->hide();
    }
}

// Passes the request on and resets the controls at once, without waiting for the run to end. When
// finished arrives later, its handler still runs and brings the memo up to date.
void SettingsWindow::stopSync()
{
    m_sync.stop();
    syncProgress->setValue(syncProgress->maximum());
    syncStatusLabel->setText(extra("TForm2.Cancelled"));
    syncButton->setEnabled(true);
    syncButton->setText(m_app.strings.str(ui::text::Sync));
    stopSyncButton->hide();
    syncLog->appendPlainText(extra("TForm2.CancelledByUser"));
}
