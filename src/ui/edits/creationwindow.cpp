#include "ui/edits/creationwindow.h"

#include "base/textops.h"
#include "document/tilepictures.h"
#include "edits/creationform.h"
#include "session/appcontext.h"
#include "ui/mif/mifmanagerwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace creation;

namespace {

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

const QString kMifPathNotice = QStringLiteral(
    "Путь к иконке не был выбран и будет использован C:\\Resource\\Apps\\...\rЕсли mif будет "
    "лежать на диске Z:\\ то не забудьте изменить букву!");

} // namespace

CreationWindow::CreationWindow(AppContext &app, Mode mode, QWidget *parent,
                               const QStringList &captions)
    : QDialog(parent)
    , m_app(app)
    , m_mode(mode)
    , m_matrix(app.document.isMatrix())
    , m_dtdFace(!app.dtd.isEmpty())
    , tileCaptions(captions)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(app.strings.str(folderMode() ? 23 : 24));
    messenger = [this](QMessageBox::Icon icon, const QString &text,
                       QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, windowTitle(), text, buttons, this);
        return QMessageBox::StandardButton(box.exec());
    };

    auto *grid = new QGridLayout(this);
    int row = 0;
    buildSimpleFace(grid, row);
    if (m_dtdFace)
        buildDtdFace(grid, row);

    buildIconFields(grid, row);
    buildStandardLists(grid, row);
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("OK"));
    Button2->setDefault(true);
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, row++, 0, 1, 3);
    connectControls();

    if (!folderMode())
        m_archive.openInDataFolder(m_app.dataFolder); // no archive: the built-in picture
    fillStandardList();
    if (m_dtdFace && folderMode())
        fillQtnIdentifiers();
}

void CreationWindow::buildIconFields(QGridLayout *grid, int &row)
{
    // Icon fields: the same in both modes.
    Edit5 = new QComboBox(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setEditable(true);
    Edit5->addItems(
        {QStringLiteral("C:\\Resource\\Apps\\"), QStringLiteral("Z:\\Resource\\Apps\\")});
    Edit5->setCurrentText(QString());
    Edit7 = lineEdit(this, QStringLiteral("Edit7"));
    Edit6 = lineEdit(this, QStringLiteral("Edit6"));
    Edit8 = lineEdit(this, QStringLiteral("Edit8"));
    Edit9 = lineEdit(this, QStringLiteral("Edit9"));
    ButtonIconDefault =
        button(this, QStringLiteral("ButtonIconDefault"), QStringLiteral("по умолч."));
    ButtonSkinDefault =
        button(this, QStringLiteral("ButtonSkinDefault"), QStringLiteral("по умолч."));
    ButtonSkinClear = button(this, QStringLiteral("ButtonSkinClear"), QStringLiteral("clear"));
    ButtonMifPick =
        button(this, QStringLiteral("ButtonMifPick"), QStringLiteral("выбрать иконку из mif"));
    ButtonIconsDownload =
        button(this, QStringLiteral("ButtonIconsDownload"), QStringLiteral("Скачать иконки"));
    grid->addWidget(new QLabel(QStringLiteral("icon_file:"), this), row, 0);
    grid->addWidget(Edit5, row, 1);
    grid->addWidget(ButtonMifPick, row++, 2);
    auto *ids = new QHBoxLayout;
    ids->addWidget(new QLabel(QStringLiteral("icon_id:"), this));
    ids->addWidget(Edit7);
    ids->addWidget(new QLabel(QStringLiteral("mask_id:"), this));
    ids->addWidget(Edit6);
    grid->addLayout(ids, row, 1);
    grid->addWidget(ButtonIconDefault, row++, 2);
    auto *skin = new QHBoxLayout;
    skin->addWidget(new QLabel(QStringLiteral("minor:"), this));
    skin->addWidget(Edit8);
    skin->addWidget(new QLabel(QStringLiteral("major:"), this));
    skin->addWidget(Edit9);
    skin->addWidget(ButtonSkinClear);
    grid->addLayout(skin, row, 1);
    grid->addWidget(ButtonSkinDefault, row++, 2);
    grid->addWidget(ButtonIconsDownload, row++, 2);
}

void CreationWindow::buildStandardLists(QGridLayout *grid, int &row)
{
    // The standard lists.
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    auto *heading = new QLabel(QStringLiteral("Стандартные папки Nokia"), this);
    heading->setObjectName(QStringLiteral("Label5"));
    SearchEdit = lineEdit(this, QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("Поиск ( нажмите Enter)"));
    SearchEdit->installEventFilter(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/appimg")));
    grid->addWidget(heading, row++, 0, 1, 3);
    grid->addWidget(SearchEdit, row++, 0, 1, 3);
    grid->addWidget(ListBox1, row, 0, 1, 2);
    grid->addWidget(ListBox2, row, 0, 1, 2);
    grid->addWidget(Image1, row++, 2);
    ListBox1->setVisible(!folderMode());
    ListBox2->setVisible(folderMode());
    heading->setVisible(folderMode());
    Image1->setVisible(!folderMode());
}

void CreationWindow::connectControls()
{
    connect(Button2, &QPushButton::clicked, this, &CreationWindow::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    for (QListWidget *list : {ListBox1, ListBox2}) {
        connect(list, &QListWidget::currentRowChanged, this, &CreationWindow::chooseEntry);
        connect(list, &QListWidget::itemDoubleClicked, this, &CreationWindow::Button2Click);
    }
    connect(ButtonIconDefault, &QPushButton::clicked, this, [this] {
        const IconDefaults d = defaultIcon(text::trimmed(Edit5->currentText()));
        Edit5->setCurrentText(d.iconFile);
        Edit7->setText(d.iconId);
        Edit6->setText(d.maskId);
    });
    connect(ButtonSkinDefault, &QPushButton::clicked, this, [this] {
        const SkinIds s = defaultSkin(Edit8->text());
        Edit8->setText(s.minor);
        Edit9->setText(s.major);
    });
    connect(ButtonSkinClear, &QPushButton::clicked, this, [this] {
        Edit8->clear();
        Edit9->clear();
    });
    connect(Edit7, &QLineEdit::textChanged, this, [this](const QString &id) {
        if (id.size() == 5 && Edit6->text().isEmpty())
            Edit6->setText(nextMaskId(id));
    });
    connect(ButtonMifPick, &QPushButton::clicked, this, [this] {
        if (!m_matrix && text::trimmed(Edit5->currentText()).isEmpty()) {
            message(QMessageBox::Information, kMifPathNotice);
            Edit5->setCurrentText(QStringLiteral("C:\\Resource\\Apps\\"));
        }
        pickIconFromMif();
    });
    // The icon-pack page's address is the MIF manager's; until that window
    // exists there is nothing to open.
    ButtonIconsDownload->setEnabled(false);
}

void CreationWindow::buildSimpleFace(QGridLayout *grid, int &row)
{
    const bool folder = folderMode();
    const LanguagePack &s = m_app.strings;
    Edit1 = lineEdit(this, QStringLiteral("Edit1"));
    Edit2 = lineEdit(this, QStringLiteral("Edit2"));
    Edit3 = lineEdit(this, QStringLiteral("Edit3"));
    Edit4 = lineEdit(this, QStringLiteral("Edit4"));
    auto *label1 = new QLabel(folder ? s.str(76) : QStringLiteral("Введите UID или URL :"), this);
    auto *label2 = new QLabel(folder ? s.str(77) : s.str(59), this);
    auto *label3 = new QLabel(folder ? s.str(78) : s.str(167) + QStringLiteral(":"), this);
    auto *label4 = new QLabel(QStringLiteral("Application Groupname:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label2->setObjectName(QStringLiteral("Label2"));
    label3->setObjectName(QStringLiteral("Label3"));
    label4->setObjectName(QStringLiteral("Label4"));
    const QList<std::pair<QLabel *, QLineEdit *>> rows{
        {label1, Edit1}, {label2, Edit2}, {label3, Edit3}, {label4, Edit4}};
    for (const auto &[label, edit] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }
    CheckBox1 = new QCheckBox(s.str(79), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Атрибут Скрыта (flag hidden)"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    grid->addWidget(CheckBox1, row++, 0, 1, 3);
    grid->addWidget(CheckBox2, row++, 0, 1, 3);

    ButtonUrl = button(this, QStringLiteral("ButtonUrl"), QStringLiteral("URL"));
    ButtonQuickNames = button(this, QStringLiteral("ButtonQuickNames"), QStringLiteral("&&q"));
    grid->addWidget(ButtonUrl, 0, 2);
    grid->addWidget(ButtonQuickNames, 0, 2);

    if (folder) {
        // The DTD face names folders by identifiers: the simple name fields
        // go, the group name stays.
        const bool simple = !m_dtdFace;
        for (QWidget *w : {static_cast<QWidget *>(label1), static_cast<QWidget *>(Edit1),
                           static_cast<QWidget *>(label2), static_cast<QWidget *>(Edit2),
                           static_cast<QWidget *>(label3), static_cast<QWidget *>(Edit3),
                           static_cast<QWidget *>(ButtonQuickNames)})
            w->setVisible(simple);
        if (simple) {
            Edit1->setText(s.str(80));
            Edit2->setText(s.str(80));
            Edit3->setText(s.str(80));
        }
        CheckBox2->setVisible(m_matrix);
        ButtonUrl->hide();
        Edit1->installEventFilter(this);
    } else {
        for (QWidget *w : {static_cast<QWidget *>(label4), static_cast<QWidget *>(Edit4),
                           static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(CheckBox2),
                           static_cast<QWidget *>(ButtonQuickNames)})
            w->hide();
        if (m_dtdFace) {
            for (QWidget *w : {static_cast<QWidget *>(label2), static_cast<QWidget *>(Edit2),
                               static_cast<QWidget *>(label3), static_cast<QWidget *>(Edit3)})
                w->hide();
        }
        const int limit = m_matrix ? 10 : 8;
        Edit1->setMaxLength(limit);
        connect(Edit1, &QLineEdit::textChanged, this, [this, limit](const QString &t) {
            const bool url = t.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
            Edit1->setMaxLength(url ? 32767 : limit);
            if (url)
                Edit2->setText(gridNameOfUrl(t));
        });
        connect(ButtonUrl, &QPushButton::clicked, this,
                [this] { Edit1->setText(QStringLiteral("http://")); });
        if (m_mode == Mode::Url)
            Edit1->setText(QStringLiteral("http://"));
    }
    connect(ButtonQuickNames, &QPushButton::clicked, this, [this] {
        const int number = m_app.dtd.nextEntityNumber(tileCaptions);
        const SimpleNames n = quickEntityNames(number, Edit1->text(), m_app.templates);
        Edit1->setText(n.shortName);
        Edit2->setText(n.longName);
        Edit3->setText(n.titleName);
        if (number == 0)
            Edit4->clear();
    });
}

void CreationWindow::buildDtdFace(QGridLayout *grid, int &row)
{
    const bool folder = folderMode();
    Edit10 = lineEdit(this, QStringLiteral("Edit10"));
    Edit11 = lineEdit(this, QStringLiteral("Edit11"));
    Edit12 = lineEdit(this, QStringLiteral("Edit12"));
    ButtonQtn = button(this, QStringLiteral("ButtonQtn"), QStringLiteral("&&qtn.."));
    grid->addWidget(new QLabel(QStringLiteral("short_name id:"), this), row, 0);
    grid->addWidget(Edit10, row, 1);
    grid->addWidget(ButtonQtn, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("long_name id:"), this), row, 0);
    grid->addWidget(Edit11, row++, 1);
    auto *titleLabel = new QLabel(QStringLiteral("title_name id:"), this);
    grid->addWidget(titleLabel, row, 0);
    grid->addWidget(Edit12, row++, 1);
    titleLabel->setVisible(folder);
    Edit12->setVisible(folder);
    // An identifier is the name the element holds, as an entity reference.
    // A cleared identifier clears its name: "&;" would name nothing.
    QList<std::pair<QLineEdit *, QLineEdit *>> refs{{Edit10, folder ? Edit1 : Edit2},
                                                    {Edit11, folder ? Edit2 : Edit3}};
    if (folder)
        refs.append(std::pair<QLineEdit *, QLineEdit *>(Edit12, Edit3));
    for (const auto &[id, name] : refs) {
        QLineEdit *target = name;
        connect(id, &QLineEdit::textChanged, this, [target](const QString &t) {
            target->setText(t.isEmpty() ? QString()
                                        : QStringLiteral("&") + t + QStringLiteral(";"));
        });
    }
    connect(ButtonQtn, &QPushButton::clicked, this, &CreationWindow::fillQtnIdentifiers);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    const DtdCatalog &dtd = m_app.dtd;
    for (int i = 2; i < dtd.size(); ++i)
        ComboBox1->addItem(DtdCatalog::languageDisplayName(dtd.language(i).number), i);
    for (int g = 0; g < 3; ++g) {
        LanguageGroup &group = m_groups[g];
        group.box = new QGroupBox(this);
        group.box->setObjectName(QStringLiteral("GroupBox%1").arg(g + 1));
        auto *form = new QGridLayout(group.box);
        const QString prefix = QStringLiteral("Group%1").arg(g + 1);
        group.shortText = lineEdit(group.box, prefix + QStringLiteral("Short"));
        group.listText = lineEdit(group.box, prefix + QStringLiteral("List"));
        group.titleText = lineEdit(group.box, prefix + QStringLiteral("Title"));
        form->addWidget(new QLabel(QStringLiteral("short_name:"), group.box), 0, 0);
        form->addWidget(group.shortText, 0, 1);
        form->addWidget(new QLabel(QStringLiteral("long_name:"), group.box), 1, 0);
        form->addWidget(group.listText, 1, 1);
        auto *t = new QLabel(QStringLiteral("title_name:"), group.box);
        form->addWidget(t, 2, 0);
        form->addWidget(group.titleText, 2, 1);
        t->setVisible(folder);
        group.titleText->setVisible(folder);
        if (g == 2)
            form->addWidget(ComboBox1, 3, 1);
        for (QLineEdit *e : {group.shortText, group.listText, group.titleText})
            e->installEventFilter(this);
        const bool present = g < 2 ? g < dtd.size() : dtd.size() > 2;
        group.box->setVisible(present);
        group.box->setEnabled(present);
        if (g < 2 && present)
            group.box->setTitle(
                text::literalCaption(DtdCatalog::languageDisplayName(dtd.language(g).number)));
        grid->addWidget(group.box, row++, 0, 1, 3);
    }
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &CreationWindow::updateGroup3Caption);
    updateGroup3Caption();
}

void CreationWindow::updateGroup3Caption()
{
    m_groups[2].box->setTitle(text::literalCaption(ComboBox1->currentText()));
}

void CreationWindow::fillQtnIdentifiers()
{
    const EntityIdentifiers ids = newEntityIdentifiers(
        m_app.dtd.nextEntityNumber(tileCaptions),
        folderMode() ? CreationMode::Folder : CreationMode::Application, m_app.templates);
    Edit10->setText(ids.shortId);
    Edit11->setText(ids.listId);
    Edit12->setText(ids.titleId);
}

QListWidget *CreationWindow::standardList() const
{
    return folderMode() ? ListBox2 : ListBox1;
}

void CreationWindow::fillStandardList()
{
    m_lines = standardListLines(m_app.names, m_matrix,
                                folderMode() ? CreationMode::Folder : CreationMode::Application);
    QListWidget *list = standardList();
    QSignalBlocker block(list);
    for (const QString &line : m_lines)
        list->addItem(folderMode() ? standardDisplayName(line) : line);
}

void CreationWindow::chooseEntry(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    const QString line = m_lines.at(row);
    m_selectedLine = line;
    if (!folderMode()) {
        Edit1->setText(uidOfLine(line, m_matrix));
        IconArchive::Entry entry;
        QImage picture;
        if (m_archive.isOpen() && m_archive.findIcon(line.left(10), &entry))
            picture = decodeArchivePicture(entry);
        if (!picture.isNull())
            Image1->setPixmap(QPixmap::fromImage(picture));
        else
            Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/appimg")));
        return;
    }
    const FolderLineFields f = folderLineFields(line, m_matrix, false);
    Edit4->setText(f.groupName);
    if (m_dtdFace) {
        const QString id = identifierOfKey(f.key);
        if (Edit10->text().isEmpty())
            Edit10->setText(id);
        if (Edit11->text().isEmpty())
            Edit11->setText(Edit10->text());
        if (Edit12->text().isEmpty())
            Edit12->setText(Edit10->text());
        m_groups[0].shortText->setText(f.displayName);
        m_groups[0].listText->setText(f.displayName);
        m_groups[0].titleText->setText(f.displayName);
    } else {
        Edit1->setText(f.key);
        Edit2->setText(f.key);
        Edit3->setText(f.key);
    }
    if (f.iconFieldsSet) {
        Edit5->setCurrentText(f.iconFile);
        Edit7->setText(f.iconId);
        Edit6->setText(f.maskId);
        Edit8->setText(f.skinMinor);
        Edit9->setText(f.skinMajor);
    }
}

void CreationWindow::search()
{
    const int found = searchStandardList(m_lines, SearchEdit->text(), m_lastFound);
    if (found < 0)
        return;
    m_lastFound = found;
    standardList()->setCurrentRow(found);
}

bool CreationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1 && folderMode() && !m_dtdFace) {
            Edit2->setText(Edit1->text());
            Edit3->setText(Edit1->text());
        }
        for (const LanguageGroup &g : m_groups) {
            for (QLineEdit *from : {g.shortText, g.listText, g.titleText}) {
                if (from && watched == from) {
                    for (QLineEdit *to : {g.shortText, g.listText, g.titleText}) {
                        if (to != from)
                            to->setText(from->text());
                    }
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

NewItemFields CreationWindow::readFields() const
{
    NewItemFields f;
    const bool folder = folderMode();
    f.mode = folder ? CreationMode::Folder : CreationMode::Application;
    if (folder) {
        f.shortName = Edit1->text();
        f.longName = Edit2->text();
        f.titleName = Edit3->text();
        f.groupName = Edit4->text();
        f.makeDefault = CheckBox1->isChecked();
        f.hidden = m_matrix && CheckBox2->isChecked();
    } else {
        f.uidOrUrl = Edit1->text();
        f.shortName = Edit2->text();
        f.longName = Edit3->text();
    }
    f.iconFile = Edit5->currentText();
    f.iconId = Edit7->text();
    f.maskId = Edit6->text();
    f.skinMinor = Edit8->text();
    f.skinMajor = Edit9->text();
    f.selectedListLine = m_selectedLine;
    if (m_dtdFace) {
        f.dtdFace = true;
        f.shortId = Edit10->text();
        f.listId = Edit11->text();
        f.titleId = folder ? Edit12->text() : QString();
        for (int g = 0; g < 3; ++g) {
            const LanguageGroup &group = m_groups[g];
            if (!group.box->isEnabled())
                continue;
            NameGroup n;
            n.language = g < 2 ? g : ComboBox1->currentData().toInt();
            n.shortText = group.shortText->text();
            n.listText = group.listText->text();
            n.titleText = folder ? group.titleText->text() : QString();
            f.groups.append(n);
        }
    }
    return f;
}

QMessageBox::StandardButton CreationWindow::message(QMessageBox::Icon icon, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    return messenger(icon, text, buttons);
}

void CreationWindow::Button2Click()
{
    NewItemFields f = readFields();
    // A folder of the DTD face needs its grid and list identifiers: OK does
    // nothing until both are there.
    if (m_dtdFace && folderMode() &&
        (text::trimmed(f.shortId).isEmpty() || text::trimmed(f.listId).isEmpty()))
        return;
    if (m_dtdFace) {
        for (const QString &q : missingNameQuestions(f, m_app.dtd)) {
            if (message(QMessageBox::Warning, q, QMessageBox::Ok | QMessageBox::Cancel) !=
                QMessageBox::Ok)
                return;
        }
        f.confirmedMissingNames = true;
    }
    QStringList notices;
    const Status checked = checkFields(f, m_matrix, m_dtdFace ? &m_app.dtd : nullptr, &notices);
    for (const QString &n : notices)
        message(QMessageBox::Information, n);
    if (!checked) {
        message(QMessageBox::Warning, checked.error);
        return;
    }
    auto result = m_app.session.create(f);
    if (!result) {
        message(QMessageBox::Warning, result.error());
        return;
    }
    for (const QString &n : result.value().notices) {
        if (!notices.contains(n))
            message(QMessageBox::Information, n);
    }
    m_created = result.value();
    accept();
}

void CreationWindow::pickIconFromMif()
{
    if (!m_mifManager)
        m_mifManager = new MifManagerWindow(m_app, this);
    // One hand-over per pick (an abandoned pick leaves none behind); the
    // connection ends with this window.
    disconnect(m_mifManager, &MifManagerWindow::iconChosen, this, nullptr);
    connect(m_mifManager, &MifManagerWindow::iconChosen, this,
            [this](const mifwork::ChosenIcon &chosen, const QImage &picture,
                   MifManagerWindow::Caller caller) {
                if (caller != MifManagerWindow::Caller::Creation)
                    return;
                Edit7->setText(QString::number(chosen.iconId));
                Edit6->setText(QString::number(chosen.maskId));
                Edit5->setCurrentText(chosen.iconFile);
                if (!picture.isNull())
                    Image1->setPixmap(QPixmap::fromImage(picture));
            });
    m_mifManager->startChoosing(Edit5->currentText(), MifManagerWindow::Caller::Creation);
}

FolderState CreationWindow::folderState() const
{
    return m_app.session.shownFolder();
}

std::optional<CreatedItem> CreationWindow::execCreate(Mode mode, AppContext &app, QWidget *parent,
                                                      const QStringList &captions,
                                                      MifManagerWindow *mifManager)
{
    CreationWindow window(app, mode, parent, captions);
    window.setMifManager(mifManager);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.created();
}
