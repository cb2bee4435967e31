/*
 * Collects the choices for a new menu file: dialect, icon folder, source of the hidden-UID list,
 * languages and name templates. The constructor builds the groups from top to bottom, then
 * connects them and sets the start folder, since both steps need the finished widgets. The
 * language rows live in the parallel lists rowBoxes and rowCombos, which grow through addRow.
 * Nothing is gathered until onCreateClicked, which copies the controls into m_request, m_templates
 * and m_iconFolder and accepts the dialog; no file is written here.
 */
#include "ui/wholedocument/newfilewindow.h"

#include "localisation/dtdcatalog.h"
#include "options/languagepack.h"
#include "options/uitexts.h"
#include "ui/messagebox.h"
#include "ui/widgetnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Takes the fallback when the language pack gives an empty text for the number, so a control does
// not end up without a caption.
QString stringOr(const LanguagePack &strings, int n, const QString &fallback)
{
    const QString s = strings.str(n);
    return s.isEmpty() ? fallback : s;
}

} // namespace

NewFileWindow::NewFileWindow(const LanguagePack &strings, QWidget *parent)
    : QDialog(parent)
    , m_strings(strings)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(m_strings.extra(QStringLiteral("TForm8")));
    // Both the browse button and the DTD choice go through this member, so replacing it swaps the
    // dialog in both places. An empty result means that nothing was chosen.
    pickFile = [this](const QString &filter, const QString &fileName) {
        return QFileDialog::getOpenFileName(this, QString(), fileName, filter);
    };

    auto *main = new QVBoxLayout(this);
    buildKindAndIconFolder(main);
    buildHiddenChoice(main);
    buildLanguageRows(main);
    buildNameTemplates(main);
    buildButtons(main);
    connectControls();
    setStartFolder(QString());
}

// The dialect and the icon folder.
void NewFileWindow::buildKindAndIconFolder(QVBoxLayout *main)
{
    auto *kind = new QGroupBox(this);
    auto *kindLayout = new QHBoxLayout(kind);
    matrixButton =
        ui::named(new QRadioButton(QStringLiteral("matrixmenudata"), kind), "RadioButton1");
    appshellButton =
        ui::named(new QRadioButton(QStringLiteral("appshelldata"), kind), "RadioButton2");
    // The two buttons share the group box as parent, which makes them exclude each other without
    // touching the pair for the hidden list, which has its own box.
    matrixButton->setChecked(true);
    kindLayout->addWidget(matrixButton);
    kindLayout->addWidget(appshellButton);
    main->addWidget(kind);

    iconFolderBox = ui::named(new QComboBox(this), "ComboBox1");
    iconFolderBox->setEditable(true);
    // The positions matter elsewhere: onKindChosen selects index 1 for appshell, and
    // onCreateClicked compares with the text at index 2 to recognise the empty folder. Insert a
    // new folder after these three, or change both.
    iconFolderBox->addItems({QStringLiteral("C:\\Resource\\Apps"),
                             QStringLiteral("Z:\\Resource\\Apps"),
                             stringOr(m_strings, ui::text::EmptyFolder,
                                      m_strings.extra(QStringLiteral("TForm8.EmptyFolder")))});
    iconFolderBox->setCurrentIndex(2);
    main->addWidget(iconFolderBox);
}

// Where the hidden-UID list comes from.
void NewFileWindow::buildHiddenChoice(QVBoxLayout *main)
{
    auto *hidden = new QGroupBox(this);
    auto *hiddenLayout = new QGridLayout(hidden);
    defaultHiddenButton =
        ui::named(new QRadioButton(
                      stringOr(m_strings, ui::text::Default, QStringLiteral("по умолч.")), hidden),
                  "CheckBox2");
    ownHiddenButton =
        ui::named(new QRadioButton(stringOr(m_strings, ui::text::HaveSuchFile,
                                            QStringLiteral("У меня уже есть такой файл")),
                                   hidden),
                  "CheckBox1");
    hiddenPathEdit = ui::named(new QLineEdit(hidden), "Edit1");
    browseButton = ui::named(new QPushButton(QStringLiteral("..."), hidden), "Button1");
    defaultHiddenButton->setChecked(true);
    // These match the default choice ticked above. The toggled connection does not exist yet at
    // this point, so the starting state has to be set by hand.
    hiddenPathEdit->setEnabled(false);
    browseButton->setEnabled(false);
    hiddenLayout->addWidget(defaultHiddenButton, 0, 0);
    hiddenLayout->addWidget(ownHiddenButton, 0, 1);
    hiddenLayout->addWidget(hiddenPathEdit, 1, 0);
    hiddenLayout->addWidget(browseButton, 1, 1);
    main->addWidget(hidden);
}

// The languages of a multilingual menu.
void NewFileWindow::buildLanguageRows(QVBoxLayout *main)
{
    multilingualBox = ui::named(new QCheckBox(stringOr(m_strings, ui::text::MultilingualMenu,
                                                       QStringLiteral("Мультиязычное меню")),
                                              this),
                                "CheckBox3");
    main->addWidget(multilingualBox);
    m_rowArea = new QWidget(this);
    m_rowGrid = new QGridLayout(m_rowArea);
    // The entry that asks for a file must stay the last one of m_items, as onRowPicked knows it by
    // that position. The list has to be complete before the first addRow, which copies it into the
    // combo box.
    m_items = newfile::knownLanguageItems();
    m_items << stringOr(m_strings, ui::text::ChooseFromFile, QStringLiteral("Выбрать из файла"));
    // The names run on from fixed numbers: the first row is CheckBox4 with ComboBox2, the second
    // CheckBox5 with ComboBox3.
    for (int i = 0; i < kFixedRows; ++i)
        addRow(QStringLiteral("CheckBox%1").arg(4 + i), QStringLiteral("ComboBox%1").arg(2 + i));
    addRowButton = ui::named(
        new QPushButton(stringOr(m_strings, ui::text::AddMore, QStringLiteral("Добавить еще")),
                        m_rowArea),
        "Button2");
    // The button sits below the last row there can ever be, so added rows fill the grid above it
    // and it never has to move.
    m_rowGrid->addWidget(addRowButton, kFixedRows + kExtraRows, 0, 1, 2);
    main->addWidget(m_rowArea);
}

// The identifier templates of new names.
void NewFileWindow::buildNameTemplates(QVBoxLayout *main)
{
    auto *names = new QGridLayout;
    shortTemplateEdit = ui::named(new QLineEdit(QStringLiteral("qtn_apps_1_short"), this), "Edit2");
    listTemplateEdit = ui::named(new QLineEdit(QStringLiteral("qtn_apps_1_list"), this), "Edit3");
    titleTemplateEdit =
        ui::named(new QLineEdit(QStringLiteral("qtn_folder_1_title"), this), "Edit4");
    for (QLineEdit *e : {shortTemplateEdit, listTemplateEdit, titleTemplateEdit})
        e->setMaxLength(255);
    names->addWidget(shortTemplateEdit, 0, 0);
    names->addWidget(listTemplateEdit, 0, 1);
    names->addWidget(titleTemplateEdit, 0, 2);
    auto *explain = new QLabel(m_strings.extra(QStringLiteral("TForm8.NumberHint")), this);
    names->addWidget(explain, 1, 0, 1, 3);
    autoNumberBox = ui::named(
        new QCheckBox(m_strings.extra(QStringLiteral("TForm8.CheckBox8")), this), "CheckBox8");
    names->addWidget(autoNumberBox, 2, 0, 1, 3);
    main->addLayout(names);
}

// Create and Cancel.
void NewFileWindow::buildButtons(QVBoxLayout *main)
{
    auto *buttons = new QHBoxLayout;
    createButton = ui::named(
        new QPushButton(m_strings.extra(QStringLiteral("TForm8.Button3")), this), "Button3");
    cancelButton = ui::named(
        new QPushButton(m_strings.extra(QStringLiteral("TForm8.Button4")), this), "Button4");
    // Enter in one of the text fields thus presses Create.
    createButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(createButton);
    buttons->addWidget(cancelButton);
    main->addLayout(buttons);
}

// An empty text, a missing folder or a path to a file gives the home folder instead. The result
// goes into the edit for the user's own hidden list, where the browse button takes it as its
// start.
void NewFileWindow::setStartFolder(const QString &folder)
{
    const QString start =
        folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder;
    hiddenPathEdit->setText(QDir::toNativeSeparators(start));
}

// What the controls do.
void NewFileWindow::connectControls()
{
    connect(appshellButton, &QRadioButton::toggled, this, &NewFileWindow::onKindChosen);
    // Choosing the default button unticks this one, so the one signal covers both directions.
    connect(ownHiddenButton, &QRadioButton::toggled, this, [this](bool own) {
        hiddenPathEdit->setEnabled(own);
        browseButton->setEnabled(own);
    });
    connect(browseButton, &QPushButton::clicked, this, [this] {
        const QString path =
            pickFile(QStringLiteral("*.txt (*.txt);;all (*)"),
                     QDir(hiddenPathEdit->text()).filePath(QStringLiteral("101F8847.txt")));
        if (!path.isEmpty())
            hiddenPathEdit->setText(path);
    });
    connect(multilingualBox, &QCheckBox::toggled, this, &NewFileWindow::onMultilingualToggled);
    connect(addRowButton, &QPushButton::clicked, this, &NewFileWindow::onAddRowClicked);
    connect(createButton, &QPushButton::clicked, this, &NewFileWindow::onCreateClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The box starts unticked and sends no signal for that, so the handler is called once to
    // disable the rows, the templates and the numbering box.
    onMultilingualToggled(false);
}

// Reads the box itself, not a copy made on Create. Disabling the box does not clear its tick, so
// the answer can be true with the multilingual menu switched off.
bool NewFileWindow::autoNumbering() const
{
    return autoNumberBox->isChecked();
}

void NewFileWindow::addRow(const QString &objectNameBox, const QString &objectNameCombo)
{
    // The number of rows so far is the new grid row, counted from 0, while the caption counts from
    // 1: with four rows present the new one goes to grid row 4 and is captioned 5.
    const int row = int(rowBoxes.size());
    auto *box = new QCheckBox(stringOr(m_strings, ui::text::Language, QStringLiteral("Язык")) +
                                  u' ' + QString::number(row + 1),
                              m_rowArea);
    box->setObjectName(objectNameBox);
    auto *combo = new QComboBox(m_rowArea);
    combo->setObjectName(objectNameCombo);
    combo->addItems(m_items);
    // No language is chosen until the user picks one; without this the combo box would show its
    // first item.
    combo->setCurrentIndex(-1);
    combo->setEnabled(false);
    combo->setMinimumWidth(97);
    box->setEnabled(multilingualBox->isChecked());
    m_rowGrid->addWidget(box, row, 0);
    m_rowGrid->addWidget(combo, row, 1);
    rowBoxes << box;
    rowCombos << combo;
    connect(box, &QCheckBox::toggled, combo, &QWidget::setEnabled);
    // The activated signal comes from the user's choice alone, not from setCurrentIndex, so
    // onRowPicked can change the index without calling itself again.
    connect(combo, &QComboBox::activated, this,
            [this, combo](int index) { onRowPicked(combo, index); });
}

void NewFileWindow::onAddRowClicked()
{
    if (rowBoxes.size() >= kFixedRows + kExtraRows)
        return;
    const int number = int(rowBoxes.size()) + 1;
    addRow(QStringLiteral("LanguageRowBox%1").arg(number),
           QStringLiteral("LanguageRowCombo%1").arg(number));
    // The row just added may have been the last one allowed; the button then goes for good, as no
    // row is ever removed.
    if (rowBoxes.size() >= kFixedRows + kExtraRows)
        addRowButton->hide();
}

void NewFileWindow::onMultilingualToggled(bool on)
{
    for (QCheckBox *box : rowBoxes)
        box->setEnabled(on);
    addRowButton->setEnabled(on);
    shortTemplateEdit->setEnabled(on);
    listTemplateEdit->setEnabled(on);
    titleTemplateEdit->setEnabled(on);
    autoNumberBox->setEnabled(on);
    if (!on)
        return;
    // Rows 1 to 3 take English, Russian and Ukrainian.
    const QStringList presets = {QStringLiteral("01"), QStringLiteral("16"), QStringLiteral("93")};
    for (int i = 0; i < presets.size(); ++i) {
        // Every switch to on sets these three rows again, over whatever was picked in them; later
        // rows keep their choice. The combo box is enabled directly because a box that is already
        // ticked sends no toggled signal. A language missing from the items gives index -1, an
        // empty choice.
        rowBoxes[i]->setChecked(true);
        rowCombos[i]->setEnabled(true);
        const QString item = DtdCatalog::languageDisplayName(presets[i]);
        rowCombos[i]->setCurrentIndex(rowCombos[i]->findText(item));
    }
}

void NewFileWindow::onRowPicked(QComboBox *combo, int index)
{
    // Items added below come after this position, so picking one again does not ask for a file.
    // With 50 entries in m_items the file choice is index 49 and the first added file is index 50.
    if (index != int(m_items.size()) - 1)
        return;
    const QString dialectName = appshellButton->isChecked() ? QStringLiteral("appshelldata.dtd")
                                                            : QStringLiteral("matrixmenudata.dtd");
    const QString file = pickFile(QStringLiteral("*.dtd (*.dtd)"), dialectName);
    // The choice is cleared before any of the early returns, so a cancelled dialog or a refused
    // number leaves the row without a language, not showing the file entry as if it were one.
    combo->setCurrentIndex(-1);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const auto answer = MessageBox::askText(
        this, m_strings, windowTitle(), m_strings.extra(QStringLiteral("TForm8.LanguageNumber")));
    if (!answer)
        return;
    const auto number = newfile::checkTypedNumber(*answer);
    if (!number) {
        MessageBox::inform(this, m_strings, m_strings.text(number.status()), windowTitle());
        return;
    }
    if (number.value().isEmpty())
        return;
    // The number goes into the text, from which onCreateClicked reads the language code, and the
    // path goes into the item's data: number 93 and the file C:/m/a.dtd show as "(93) C:/m/a.dtd".
    combo->addItem(QStringLiteral("(") + number.value() + QStringLiteral(") ") + file, file);
    combo->setCurrentIndex(combo->count() - 1);
    combo->setToolTip(file);
}

void NewFileWindow::onKindChosen()
{
    // The signal also comes when appshell is switched off; the folder then stays as it is.
    if (appshellButton->isChecked())
        iconFolderBox->setCurrentIndex(1);
}

void NewFileWindow::onCreateClicked()
{
    // Starting from an empty request keeps languages and a hidden file of an earlier Create from
    // staying in when the dialog is used again.
    m_request = {};
    m_request.dialect = appshellButton->isChecked() ? MenuDialect::Appshell : MenuDialect::Matrix;
    if (multilingualBox->isChecked()) {
        for (int i = 0; i < rowBoxes.size(); ++i) {
            if (!rowBoxes[i]->isChecked())
                continue;
            const QComboBox *combo = rowCombos[i];
            // A ticked row whose text yields no language code is left out without a message, so
            // the request can hold fewer languages than there are ticked rows.
            const auto code = newfile::languageCodeOfItem(combo->currentText());
            if (!code)
                continue;
            // Only items picked from a file carry its path.
            m_request.languages.append({*code, combo->currentData().toString()});
        }
    }
    if (ownHiddenButton->isChecked())
        m_request.hiddenFile = hiddenPathEdit->text();
    m_templates.titleId = titleTemplateEdit->text();
    m_templates.gridId = shortTemplateEdit->text();
    m_templates.listId = listTemplateEdit->text();
    const QString folder = iconFolderBox->currentText();
    m_iconFolder = folder == iconFolderBox->itemText(2) ? QString() : folder;
    while (m_iconFolder.endsWith(u'\\'))
        m_iconFolder.chop(1);
    // Comes last, so that the request, the templates and the folder are complete when the dialog
    // reports success.
    accept();
}
