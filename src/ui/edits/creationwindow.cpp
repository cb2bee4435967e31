/*
 * Builds the dialog that collects the fields of a new folder or application entry and hands them
 * to the session on OK. The constructor lays out the faces, connects the controls and then fills
 * the standard list; the mode, the document's matrix flag and the presence of DTD languages decide
 * which fields show. In the DTD face the simple name fields are hidden but still used: each typed
 * identifier writes its entity reference into one of them. List choices, default buttons and the
 * MIF manager write into the same fields, so readFields gathers the result from the widgets alone.
 * OK then asks about missing names, checks the fields and lets the session create the item; a
 * refusal at any of these steps leaves the window open with its input.
 */
#include "ui/edits/creationwindow.h"

#include "base/textops.h"
#include "document/pictures/tilepictures.h"
#include "edits/creationform.h"
#include "options/uitexts.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/widgetnames.h"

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
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace creation;

namespace {

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// The matrix flag and the DTD face are read once here, because the widgets built for them are not
// rebuilt later. The build order matters: the simple face must take row 0, the DTD face links to
// its fields, and connectControls needs the widgets of all the build steps.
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
    setWindowTitle(app.strings.str(folderMode() ? ui::text::NewFolder : ui::text::NewShortcut));

    // The fields scroll (three languages make them taller than a small
    // screen); OK and Cancel stay below them, always in reach.
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    // showEvent finds the scroll area by this name; if the two differ, the first field gets no
    // focus and the fields are not scrolled to the top.
    scroll->setObjectName(QStringLiteral("FieldsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from field to field
    auto *fields = new QWidget(scroll);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each build step takes this by reference and leaves it at the next free row, so the faces
    // stack in call order.
    int row = 0;
    buildSimpleFace(grid, row);
    if (m_dtdFace)
        buildDtdFace(grid, row);

    buildIconFields(grid, row);
    buildStandardLists(grid, row);
    okButton = ui::focusOnlyButton(this, "Button2", QStringLiteral("OK"));
    okButton->setDefault(true);
    cancelButton = ui::focusOnlyButton(this, "Button3", m_app.strings.str(ui::text::Cancel));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    // Set only after the fields have their layout and contents; a scroll area does not show a
    // widget whose layout is added afterwards while it is visible.
    scroll->setWidget(fields);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
    connectControls();
    // As large as the fields want; the window placement keeps it on the screen.
    const QSize want = fields->sizeHint();
    // The scroll bar's width is added so that a bar appearing on a small screen does not squeeze
    // the fields sideways.
    resize(want.width() + scroll->verticalScrollBar()->sizeHint().width() + 24,
           want.height() + okButton->sizeHint().height() + 36);

    if (!folderMode())
        (void)m_archive.openInDataFolder(m_app.dataFolder); // no archive: the built-in picture
    // Comes after the archive is opened and the lists are connected, so the first choice of an
    // entry can already look up its picture.
    fillStandardList();
    // A new folder starts with proposed identifiers. For an application they wait for the qtn
    // button or for OK, since its names may stay empty.
    if (m_dtdFace && folderMode())
        fillQtnIdentifiers();
}

// Adds four grid rows: file, icon and mask ids, skin ids, download button. Only the last widget of
// a row advances the counter; the ones before it share the row.
void CreationWindow::buildIconFields(QGridLayout *grid, int &row)
{
    // Icon fields: the same in both modes.
    iconFileBox = new QComboBox(this);
    iconFileBox->setObjectName(QStringLiteral("Edit5"));
    iconFileBox->setEditable(true);
    iconFileBox->addItems(
        {QStringLiteral("C:\\Resource\\Apps\\"), QStringLiteral("Z:\\Resource\\Apps\\")});
    // Adding items to an empty box makes the first one current, so without this the box would open
    // with a path nobody chose, and the empty-path test of the MIF button would not hold.
    iconFileBox->setCurrentText(QString());
    iconIdEdit = lineEdit(this, QStringLiteral("Edit7"));
    maskIdEdit = lineEdit(this, QStringLiteral("Edit6"));
    skinMinorEdit = lineEdit(this, QStringLiteral("Edit8"));
    skinMajorEdit = lineEdit(this, QStringLiteral("Edit9"));
    iconDefaultButton =
        ui::focusOnlyButton(this, "ButtonIconDefault", own("TForm5.ButtonIconDefault"));
    skinDefaultButton =
        ui::focusOnlyButton(this, "ButtonSkinDefault", own("TForm5.ButtonSkinDefault"));
    skinClearButton = ui::focusOnlyButton(this, "ButtonSkinClear", QStringLiteral("clear"));
    mifPickButton = ui::focusOnlyButton(this, "ButtonMifPick", own("TForm5.ButtonMifPick"));
    iconsDownloadButton =
        ui::focusOnlyButton(this, "ButtonIconsDownload", own("TForm5.ButtonIconsDownload"));
    grid->addWidget(new QLabel(QStringLiteral("icon_file:"), this), row, 0);
    grid->addWidget(iconFileBox, row, 1);
    grid->addWidget(mifPickButton, row++, 2);
    auto *ids = new QHBoxLayout;
    ids->addWidget(new QLabel(QStringLiteral("icon_id:"), this));
    ids->addWidget(iconIdEdit);
    ids->addWidget(new QLabel(QStringLiteral("mask_id:"), this));
    ids->addWidget(maskIdEdit);
    grid->addLayout(ids, row, 1);
    grid->addWidget(iconDefaultButton, row++, 2);
    auto *skin = new QHBoxLayout;
    skin->addWidget(new QLabel(QStringLiteral("minor:"), this));
    skin->addWidget(skinMinorEdit);
    skin->addWidget(new QLabel(QStringLiteral("major:"), this));
    skin->addWidget(skinMajorEdit);
    skin->addWidget(skinClearButton);
    grid->addLayout(skin, row, 1);
    grid->addWidget(skinDefaultButton, row++, 2);
    grid->addWidget(iconsDownloadButton, row++, 2);
}

// Both modes' lists are built and one is hidden, so that later code can address either without a
// null test. standardList() names the one in use.
void CreationWindow::buildStandardLists(QGridLayout *grid, int &row)
{
    // The standard lists.
    applicationList = new QListWidget(this);
    applicationList->setObjectName(QStringLiteral("ListBox1"));
    standardFolderList = new QListWidget(this);
    standardFolderList->setObjectName(QStringLiteral("ListBox2"));
    standardFolderHeading = new QLabel(own("TForm5.Label5"), this);
    standardFolderHeading->setObjectName(QStringLiteral("Label5"));
    searchEdit = lineEdit(this, QStringLiteral("SearchEdit"));
    searchEdit->setPlaceholderText(own("TForm5.SearchEdit"));
    // Lets eventFilter turn Enter in this field into a search.
    searchEdit->installEventFilter(this);
    applicationPicture = new QLabel(this);
    applicationPicture->setObjectName(QStringLiteral("Image1"));
    applicationPicture->setPixmap(QPixmap(QStringLiteral(":/pictures/appimg")));
    grid->addWidget(standardFolderHeading, row++, 0, 1, 3);
    grid->addWidget(searchEdit, row++, 0, 1, 3);
    grid->addWidget(applicationList, row, 0, 1, 2);
    // Shares its cell with the application list; the visibility set below keeps them from
    // overlapping.
    grid->addWidget(standardFolderList, row, 0, 1, 2);
    grid->addWidget(applicationPicture, row++, 2);
    applicationList->setVisible(!folderMode());
    standardFolderList->setVisible(folderMode());
    standardFolderHeading->setVisible(folderMode());
    applicationPicture->setVisible(!folderMode());
}

void CreationWindow::connectControls()
{
    connect(okButton, &QPushButton::clicked, this, &CreationWindow::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The first press of a double click makes the row current, so chooseEntry has filled the
    // fields before OK reads them. A double click on the row that is already current does not fill
    // them again, and edits made since then are kept.
    for (QListWidget *list : {applicationList, standardFolderList}) {
        connect(list, &QListWidget::currentRowChanged, this, &CreationWindow::chooseEntry);
        connect(list, &QListWidget::itemDoubleClicked, this, &CreationWindow::onOkClicked);
    }
    // The current path goes into the choice of defaults, and all three fields are then
    // overwritten. The mask is written last because setting the icon id may already have proposed
    // one.
    connect(iconDefaultButton, &QPushButton::clicked, this, [this] {
        const IconDefaults d = defaultIcon(text::trimmed(iconFileBox->currentText()));
        iconFileBox->setCurrentText(d.iconFile);
        iconIdEdit->setText(d.iconId);
        maskIdEdit->setText(d.maskId);
    });
    connect(skinDefaultButton, &QPushButton::clicked, this, [this] {
        const SkinIds s = defaultSkin(skinMinorEdit->text());
        skinMinorEdit->setText(s.minor);
        skinMajorEdit->setText(s.major);
    });
    connect(skinClearButton, &QPushButton::clicked, this, [this] {
        skinMinorEdit->clear();
        skinMajorEdit->clear();
    });
    // Proposes a mask once the icon id reaches exactly five characters, and only into an empty
    // mask field, so a typed mask is not overwritten. Code that sets both ids must set the icon
    // first and the mask second: in the other order, an empty mask would be replaced by the
    // proposal.
    connect(iconIdEdit, &QLineEdit::textChanged, this, [this](const QString &id) {
        if (id.size() == 5 && maskIdEdit->text().isEmpty())
            maskIdEdit->setText(nextMaskId(id));
    });
    connect(mifPickButton, &QPushButton::clicked, this, [this] {
        // Outside a matrix document the first click with a blank path only shows the notice and
        // fills in a starting path. The second click finds the path and opens the manager.
        if (!m_matrix && text::trimmed(iconFileBox->currentText()).isEmpty()) {
            message(QMessageBox::Information, own("TForm5.MifPathNotice"));
            // The user is told the path first and picks again once it is right.
            iconFileBox->setCurrentText(QStringLiteral("C:\\Resource\\Apps\\"));
            return;
        }
        pickIconFromMif();
    });
    // The icon-pack page's address is the MIF manager's; until that window
    // exists there is nothing to open.
    iconsDownloadButton->setEnabled(false);
}

// The same four fields serve both modes with shifted meanings: for a folder they are grid name,
// list name, title and group name, for an application UID or URL, grid name and list name, with
// the group field hidden. readFields makes the same shift, so the two must change together.
void CreationWindow::buildSimpleFace(QGridLayout *grid, int &row)
{
    const bool folder = folderMode();
    const LanguagePack &s = m_app.strings;
    gridNameOrUidEdit = lineEdit(this, QStringLiteral("Edit1"));
    listNameOrGridNameEdit = lineEdit(this, QStringLiteral("Edit2"));
    titleOrListNameEdit = lineEdit(this, QStringLiteral("Edit3"));
    groupNameEdit = lineEdit(this, QStringLiteral("Edit4"));
    auto *firstLabel =
        new QLabel(folder ? s.str(ui::text::FolderNameIconView) : own("TForm5.UidOrUrl"), this);
    auto *secondLabel = new QLabel(
        folder ? s.str(ui::text::FolderNameListView) : s.str(ui::text::NameIconView), this);
    auto *thirdLabel = new QLabel(folder ? s.str(ui::text::NameInTitle)
                                         : s.str(ui::text::NameListView) + QStringLiteral(":"),
                                  this);
    auto *groupLabel = new QLabel(QStringLiteral("Application Groupname:"), this);
    firstLabel->setObjectName(QStringLiteral("Label1"));
    secondLabel->setObjectName(QStringLiteral("Label2"));
    thirdLabel->setObjectName(QStringLiteral("Label3"));
    groupLabel->setObjectName(QStringLiteral("Label4"));
    const QList<std::pair<QLabel *, QLineEdit *>> rows{{firstLabel, gridNameOrUidEdit},
                                                       {secondLabel, listNameOrGridNameEdit},
                                                       {thirdLabel, titleOrListNameEdit},
                                                       {groupLabel, groupNameEdit}};
    for (const auto &[label, edit] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }
    defaultFolderBox = new QCheckBox(s.str(ui::text::DefaultInstallFolder), this);
    defaultFolderBox->setObjectName(QStringLiteral("CheckBox1"));
    // Caption and hint share one interface string, split at its bar.
    hiddenFolderBox =
        new QCheckBox(s.str(ui::text::HiddenFlagHint).section(QLatin1Char('|'), 0, 0), this);
    // The split is at the first bar: "Hidden|Not shown|in menu" gives the caption "Hidden" and the
    // hint "Not shown|in menu". A text without a bar gives an empty hint.
    hiddenFolderBox->setToolTip(s.str(ui::text::HiddenFlagHint).section(QLatin1Char('|'), 1));
    hiddenFolderBox->setObjectName(QStringLiteral("CheckBox2"));
    grid->addWidget(defaultFolderBox, row++, 0, 1, 3);
    grid->addWidget(hiddenFolderBox, row++, 0, 1, 3);

    urlButton = ui::focusOnlyButton(this, "ButtonUrl", QStringLiteral("URL"));
    quickNamesButton = ui::focusOnlyButton(this, "ButtonQuickNames", QStringLiteral("&&q"));
    // Both buttons sit in row 0, which is why this face must be built first. The set-up of each
    // mode hides the other mode's button, so they never show on top of each other.
    grid->addWidget(urlButton, 0, 2);
    grid->addWidget(quickNamesButton, 0, 2);

    // Label and field of each name row, then the group name's.
    const QList<QWidget *> nameRows{
        firstLabel, gridNameOrUidEdit,   secondLabel, listNameOrGridNameEdit,
        thirdLabel, titleOrListNameEdit, groupLabel,  groupNameEdit};
    if (folder)
        setUpFolderFace(nameRows);
    else
        setUpApplicationFace(nameRows);
    // Replaces all three names, with the first field's present text as an input. The number is
    // taken at the click from the catalog and the tile captions; at number 0 the group name is
    // cleared as well.
    connect(quickNamesButton, &QPushButton::clicked, this, [this] {
        const int number = m_app.dtd.nextEntityNumber(tileCaptions);
        const SimpleNames n = quickEntityNames(number, gridNameOrUidEdit->text(), m_app.templates);
        gridNameOrUidEdit->setText(n.shortName);
        listNameOrGridNameEdit->setText(n.longName);
        titleOrListNameEdit->setText(n.titleName);
        if (number == 0)
            groupNameEdit->clear();
    });
}

// The list holds label and field pairs in row order: indexes 0 to 5 are the three name rows, 6 and
// 7 the group name. Adding or reordering rows in buildSimpleFace shifts the slices used here and
// in setUpApplicationFace.
void CreationWindow::setUpFolderFace(const QList<QWidget *> &nameRows)
{
    // The DTD face names folders by identifiers: the simple name fields
    // go, the group name stays.
    const bool simple = !m_dtdFace;
    for (QWidget *w : nameRows.mid(0, 6))
        w->setVisible(simple);
    quickNamesButton->setVisible(simple);
    if (simple) {
        const QString start = m_app.strings.str(ui::text::NewNameStart);
        gridNameOrUidEdit->setText(start);
        listNameOrGridNameEdit->setText(start);
        titleOrListNameEdit->setText(start);
    }
    // The hidden flag applies to matrix documents only; readFields tests the same condition, so
    // the box cannot count elsewhere.
    hiddenFolderBox->setVisible(m_matrix);
    urlButton->hide();
    // For the double click that copies this name into the other two fields.
    gridNameOrUidEdit->installEventFilter(this);
}

void CreationWindow::setUpApplicationFace(const QList<QWidget *> &nameRows)
{
    for (QWidget *w : nameRows.mid(6))
        w->hide();
    for (QWidget *w :
         {static_cast<QWidget *>(defaultFolderBox), static_cast<QWidget *>(hiddenFolderBox),
          static_cast<QWidget *>(quickNamesButton)})
        w->hide();
    // The DTD face gives the names by identifiers: only the UID row stays.
    if (m_dtdFace) {
        // Indexes 2 to 5 are the second and third rows. The fields are hidden, not dropped: the
        // identifiers write their references into them and readFields takes the names from there.
        for (QWidget *w : nameRows.mid(2, 4))
            w->hide();
    }
    const int limit = m_matrix ? 10 : 8;
    gridNameOrUidEdit->setMaxLength(limit);
    // A UID keeps the short limit, while a URL needs room. "http:" has five characters and fits
    // both limits, so it can be typed in full, and at that point the limit widens and the grid
    // name starts to follow the URL. When the prefix is removed the short limit returns and cuts
    // off any text beyond it.
    connect(gridNameOrUidEdit, &QLineEdit::textChanged, this, [this, limit](const QString &t) {
        const bool url = t.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
        gridNameOrUidEdit->setMaxLength(url ? 32767 : limit);
        if (url)
            listNameOrGridNameEdit->setText(gridNameOfUrl(t));
    });
    connect(urlButton, &QPushButton::clicked, this,
            [this] { gridNameOrUidEdit->setText(QStringLiteral("http://")); });
    // Must follow the connection above: setting the text runs the handler, which widens the limit
    // and derives the first grid name.
    if (m_mode == Mode::Url)
        gridNameOrUidEdit->setText(QStringLiteral("http://"));
}

// Builds the identifier fields, their links to the simple name fields and one box for each of up
// to three languages. buildSimpleFace must have run, as the links need its fields.
void CreationWindow::buildDtdFace(QGridLayout *grid, int &row)
{
    const bool folder = folderMode();
    shortIdEdit = lineEdit(this, QStringLiteral("Edit10"));
    listIdEdit = lineEdit(this, QStringLiteral("Edit11"));
    titleIdEdit = lineEdit(this, QStringLiteral("Edit12"));
    qtnButton = ui::focusOnlyButton(this, "ButtonQtn", QStringLiteral("&&qtn.."));
    grid->addWidget(new QLabel(QStringLiteral("short_name id:"), this), row, 0);
    grid->addWidget(shortIdEdit, row, 1);
    grid->addWidget(qtnButton, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("long_name id:"), this), row, 0);
    grid->addWidget(listIdEdit, row++, 1);
    auto *titleLabel = new QLabel(QStringLiteral("title_name id:"), this);
    grid->addWidget(titleLabel, row, 0);
    grid->addWidget(titleIdEdit, row++, 1);
    titleLabel->setVisible(folder);
    titleIdEdit->setVisible(folder);
    // An identifier is the name the element holds, as an entity reference.
    // A cleared identifier clears its name: "&;" would name nothing.
    QList<std::pair<QLineEdit *, QLineEdit *>> refs{
        {shortIdEdit, folder ? gridNameOrUidEdit : listNameOrGridNameEdit},
        {listIdEdit, folder ? listNameOrGridNameEdit : titleOrListNameEdit}};
    // An application has no title name, so its title identifier is hidden and linked to nothing.
    if (folder)
        refs.append(std::pair<QLineEdit *, QLineEdit *>(titleIdEdit, titleOrListNameEdit));
    for (const auto &[id, name] : refs) {
        // The lambda outlives this loop and its list, so it keeps its own copy of the pointer. An
        // identifier "abc" puts "&abc;" into the target.
        QLineEdit *target = name;
        connect(id, &QLineEdit::textChanged, this, [target](const QString &t) {
            target->setText(t.isEmpty() ? QString()
                                        : QStringLiteral("&") + t + QStringLiteral(";"));
        });
    }
    connect(qtnButton, &QPushButton::clicked, this, &CreationWindow::fillQtnIdentifiers);

    thirdLanguageBox = new QComboBox(this);
    thirdLanguageBox->setObjectName(QStringLiteral("ComboBox1"));
    const DtdCatalog &dtd = m_app.dtd;
    // The first two languages have fixed boxes; the others share the third. Each entry carries its
    // index in the catalog as data, because its position in the box is two lower: language 2 is
    // entry 0.
    for (int i = 2; i < dtd.size(); ++i)
        thirdLanguageBox->addItem(DtdCatalog::languageDisplayName(dtd.language(i).number), i);
    for (int g = 0; g < 3; ++g) {
        LanguageGroup &group = m_groups[g];
        group.box = new QGroupBox(this);
        group.box->setObjectName(QStringLiteral("GroupBox%1").arg(g + 3));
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
            form->addWidget(thirdLanguageBox, 3, 1);
        // eventFilter copies a double-clicked text to the other fields of its group.
        for (QLineEdit *e : {group.shortText, group.listText, group.titleText})
            e->installEventFilter(this);
        // With two languages the third box is hidden and disabled; with five, it serves languages
        // 2, 3 and 4 through the combo box. The enabled state is what readFields and
        // proposeMissingIdentifiers go by, so it must be set together with the visibility.
        const bool present = g < 2 ? g < dtd.size() : dtd.size() > 2;
        group.box->setVisible(present);
        group.box->setEnabled(present);
        grid->addWidget(group.box, row++, 0, 1, 3);
    }
    // Connected after the box is filled, so filling it does not set the caption; the call below
    // does that once for all groups.
    connect(thirdLanguageBox, &QComboBox::currentIndexChanged, this,
            &CreationWindow::updateThirdGroupCaption);
    updateGroupCaptions();
}

void CreationWindow::updateThirdGroupCaption()
{
    m_groups[2].box->setTitle(text::literalCaption(thirdLanguageBox->currentText()));
}

// Overwrites the identifiers, typed ones included; the links then update the name fields. The
// title identifier is set in both modes, but readFields drops it for an application.
void CreationWindow::fillQtnIdentifiers()
{
    const EntityIdentifiers ids = newEntityIdentifiers(
        m_app.dtd.nextEntityNumber(tileCaptions),
        folderMode() ? CreationMode::Folder : CreationMode::Application, m_app.templates);
    shortIdEdit->setText(ids.shortId);
    listIdEdit->setText(ids.listId);
    titleIdEdit->setText(ids.titleId);
}

QListWidget *CreationWindow::standardList() const
{
    return folderMode() ? standardFolderList : applicationList;
}

// m_lines and the visible list keep the same order, so a row number is valid in both. A folder row
// shows a display name, so the full line must be looked up in m_lines and not read back from the
// item.
void CreationWindow::fillStandardList()
{
    m_lines = standardListLines(m_app.names, m_matrix,
                                folderMode() ? CreationMode::Folder : CreationMode::Application);
    QListWidget *list = standardList();
    // Rows added here must not count as a choice, which would fill the fields before the user has
    // picked anything.
    QSignalBlocker block(list);
    for (const QString &line : m_lines)
        list->addItem(folderMode() ? standardDisplayName(line) : line);
}

// Runs on each change of the current row, whether by mouse, keys or search.
void CreationWindow::chooseEntry(int row)
{
    // Qt reports row -1 when the list has no current item.
    if (row < 0 || row >= m_lines.size())
        return;
    const QString line = m_lines.at(row);
    // Kept for readFields. It stays as chosen even if the user edits the fields afterwards.
    m_selectedLine = line;
    if (!folderMode()) {
        gridNameOrUidEdit->setText(uidOfLine(line, m_matrix));
        IconArchive::Entry entry;
        QImage picture;
        // The icon is looked up by the first ten characters of the line. A closed archive, no
        // match or an undecodable picture leaves the image null, and the built-in picture replaces
        // that of the previous choice.
        if (m_archive.isOpen() && m_archive.findIcon(line.left(10), &entry))
            picture = decodeArchivePicture(entry);
        if (!picture.isNull())
            applicationPicture->setPixmap(QPixmap::fromImage(picture));
        else
            applicationPicture->setPixmap(QPixmap(QStringLiteral(":/pictures/appimg")));
        return;
    }
    const FolderLineFields f = folderLineFields(line, m_matrix, false);
    groupNameEdit->setText(f.groupName);
    if (m_dtdFace) {
        const QString id = identifierOfKey(f.key);
        // Identifiers already present win over the list entry. The other two take the short one,
        // not the key: with "abc" typed as short and the list identifier empty, the list
        // identifier becomes "abc".
        if (shortIdEdit->text().isEmpty())
            shortIdEdit->setText(id);
        if (listIdEdit->text().isEmpty())
            listIdEdit->setText(shortIdEdit->text());
        if (titleIdEdit->text().isEmpty())
            titleIdEdit->setText(shortIdEdit->text());
        // Only the first language takes the standard name; texts in the other groups stay as they
        // are.
        m_groups[0].shortText->setText(f.displayName);
        m_groups[0].listText->setText(f.displayName);
        m_groups[0].titleText->setText(f.displayName);
    } else {
        gridNameOrUidEdit->setText(f.key);
        listNameOrGridNameEdit->setText(f.key);
        titleOrListNameEdit->setText(f.key);
    }
    // An entry without icon data leaves the icon fields alone instead of blanking them.
    if (f.iconFieldsSet) {
        iconFileBox->setCurrentText(f.iconFile);
        iconIdEdit->setText(f.iconId);
        maskIdEdit->setText(f.maskId);
        skinMinorEdit->setText(f.skinMinor);
        skinMajorEdit->setText(f.skinMajor);
    }
}

// The previous hit is passed into the search and replaced only by a new one, so a failed search
// changes neither it nor the selection. Making the found row current also runs chooseEntry, so a
// hit fills the fields as a click does.
void CreationWindow::search()
{
    const int found = searchStandardList(m_lines, searchEdit->text(), m_lastFound);
    if (found < 0)
        return;
    m_lastFound = found;
    standardList()->setCurrentRow(found);
}

bool CreationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            // Consumed here, as the dialog would otherwise take Enter as a press of the default
            // button and create the item.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == gridNameOrUidEdit && folderMode() && !m_dtdFace) {
            listNameOrGridNameEdit->setText(gridNameOrUidEdit->text());
            titleOrListNameEdit->setText(gridNameOrUidEdit->text());
        }
        for (const LanguageGroup &g : m_groups) {
            for (QLineEdit *from : {g.shortText, g.listText, g.titleText}) {
                // The group fields are null without the DTD face, hence the first test. The copy
                // goes to both other fields even if the source is empty, which clears them. The
                // title field takes part for an application too, where it is hidden and readFields
                // leaves it out.
                if (from && watched == from) {
                    for (QLineEdit *to : {g.shortText, g.listText, g.titleText}) {
                        if (to != from)
                            to->setText(from->text());
                    }
                }
            }
        }
    }
    // The double click is passed on, so the field still selects the word under the mouse.
    return QDialog::eventFilter(watched, event);
}

// Takes the input as it stands, untrimmed, and changes no widget. In the DTD face the names are
// the entity references that the identifiers wrote into the hidden fields.
NewItemFields CreationWindow::readFields() const
{
    NewItemFields f;
    const bool folder = folderMode();
    f.mode = folder ? CreationMode::Folder : CreationMode::Application;
    if (folder) {
        f.shortName = gridNameOrUidEdit->text();
        f.longName = listNameOrGridNameEdit->text();
        f.titleName = titleOrListNameEdit->text();
        f.groupName = groupNameEdit->text();
        f.makeDefault = defaultFolderBox->isChecked();
        f.hidden = m_matrix && hiddenFolderBox->isChecked();
    } else {
        f.uidOrUrl = gridNameOrUidEdit->text();
        f.shortName = listNameOrGridNameEdit->text();
        f.longName = titleOrListNameEdit->text();
    }
    f.iconFile = iconFileBox->currentText();
    f.iconId = iconIdEdit->text();
    f.maskId = maskIdEdit->text();
    f.skinMinor = skinMinorEdit->text();
    f.skinMajor = skinMajorEdit->text();
    f.selectedListLine = m_selectedLine;
    if (m_dtdFace) {
        f.dtdFace = true;
        f.shortId = shortIdEdit->text();
        f.listId = listIdEdit->text();
        f.titleId = folder ? titleIdEdit->text() : QString();
        for (int g = 0; g < 3; ++g) {
            const LanguageGroup &group = m_groups[g];
            // A disabled group has no language behind it; reading it would add names for a
            // language the catalog does not have.
            if (!group.box->isEnabled())
                continue;
            NameGroup n;
            // This is the index in the catalog, not the language's own number: the group's
            // position for the first two, the data stored with the combo entry for the third.
            n.language = g < 2 ? g : thirdLanguageBox->currentData().toInt();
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
    // The core's answers, in the interface language.
    return MessageBox::show(this, m_app.strings, icon, text, buttons, windowTitle());
}

// Gives an application identifiers when the user typed names for it but left an identifier blank.
// It does nothing if no short or long name was typed in an enabled group, so an item without own
// names gets no entities. Blank identifiers alone are filled: with "abc" as short and nothing as
// list, only the list identifier is proposed.
void CreationWindow::proposeMissingIdentifiers()
{
    bool typed = false;
    for (const LanguageGroup &g : m_groups) {
        if (g.box && g.box->isEnabled())
            typed = typed || !g.shortText->text().isEmpty() || !g.listText->text().isEmpty();
    }
    if (!typed || (!text::trimmed(shortIdEdit->text()).isEmpty() &&
                   !text::trimmed(listIdEdit->text()).isEmpty()))
        return;
    const EntityIdentifiers ids = newEntityIdentifiers(m_app.dtd.nextEntityNumber(tileCaptions),
                                                       CreationMode::Application, m_app.templates);
    if (text::trimmed(shortIdEdit->text()).isEmpty())
        shortIdEdit->setText(ids.shortId);
    if (text::trimmed(listIdEdit->text()).isEmpty())
        listIdEdit->setText(ids.listId);
}

// Each early return keeps the window open with the input intact; accept is reached only after the
// session has created the item.
void CreationWindow::onOkClicked()
{
    // Must precede readFields: the proposals also write the references into the name fields, and
    // both are read there.
    if (m_dtdFace && !folderMode())
        proposeMissingIdentifiers();
    NewItemFields f = readFields();
    // A folder of the DTD face needs its grid and list identifiers: OK does
    // nothing until both are there.
    if (m_dtdFace && folderMode() &&
        (text::trimmed(f.shortId).isEmpty() || text::trimmed(f.listId).isEmpty()))
        return;
    if (m_dtdFace) {
        // Each question needs its own OK; the first other answer goes back to the fields, with
        // nothing created.
        for (const Message &q : missingNameQuestions(f, m_app.dtd)) {
            if (message(QMessageBox::Warning, m_app.strings.text(q),
                        QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
                return;
        }
        // Reached only when no question is left open, either because each was answered with OK or
        // because there was none.
        f.confirmedMissingNames = true;
    }
    QList<Message> notices;
    const Status checked = checkFields(f, m_matrix, m_dtdFace ? &m_app.dtd : nullptr, &notices);
    // Shown before the result is looked at, so the user sees the notices even when the check
    // fails.
    for (const Message &n : notices)
        message(QMessageBox::Information, m_app.strings.text(n));
    if (!checked) {
        fail(checked);
        return;
    }
    auto result = m_app.session.create(f);
    if (!result) {
        fail(result);
        return;
    }
    for (const Message &n : result.value().notices) {
        // The session may return a notice that the check above has already shown; it is not shown
        // twice.
        if (!notices.contains(n))
            message(QMessageBox::Information, m_app.strings.text(n));
    }
    // Stored before accept, since execCreate reads it as soon as exec returns.
    m_created = result.value();
    accept();
}

void CreationWindow::pickIconFromMif()
{
    // A manager handed over by execCreate is reused; otherwise one is made on the first pick,
    // owned by this window and kept for later picks.
    if (!m_mifManager)
        m_mifManager = new MifManagerWindow(m_app, this);
    // One hand-over per pick (an abandoned pick leaves none behind); the
    // connection ends with this window.
    disconnect(m_mifManager, &MifManagerWindow::iconChosen, this, nullptr);
    connect(m_mifManager, &MifManagerWindow::iconChosen, this,
            [this](const mifwork::ChosenIcon &chosen, const QImage &picture,
                   MifManagerWindow::Caller caller) {
                // The manager's signal also names who asked for the icon; choices made for another
                // caller must not change these fields.
                if (caller != MifManagerWindow::Caller::Creation)
                    return;
                // The icon id goes first: it may propose a mask into an empty field, and the
                // chosen mask then replaces the proposal.
                iconIdEdit->setText(QString::number(chosen.iconId));
                maskIdEdit->setText(QString::number(chosen.maskId));
                iconFileBox->setCurrentText(chosen.iconFile);
                if (!picture.isNull())
                    applicationPicture->setPixmap(QPixmap::fromImage(picture));
            });
    m_mifManager->startChoosing(iconFileBox->currentText(), MifManagerWindow::Caller::Creation);
}

FolderState CreationWindow::folderState() const
{
    return m_app.session.shownFolder();
}

// Runs the dialog modally and returns the created item, or nothing if the user cancelled. By the
// time it returns an item, the session has already made the change, so the caller must not create
// it again.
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

// Runs on each showing, so the captions and the starting focus are set anew every time.
void CreationWindow::showEvent(QShowEvent *event)
{
    // The interface texts set on showing name the language groups by number
    // ("Язык 1"): the groups show their languages.
    updateGroupCaptions();
    QDialog::showEvent(event);
    // The first fields are the ones to fill first: the topmost field takes
    // the keys (a lower one would scroll the fields away from the top when
    // the window is activated), and the window opens at the top of its fields.
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("FieldsScroll"))) {
        QLineEdit *first = nullptr;
        for (QLineEdit *edit : scroll->widget()->findChildren<QLineEdit *>()) {
            // Fields hidden by the face or in a disabled group are passed over. Positions are
            // mapped to the common parent because fields inside a group box count from that box: y
            // 40 in a box at y 200 compares as 240.
            if (edit->isVisibleTo(this) && edit->isEnabled() &&
                (!first || edit->mapTo(scroll->widget(), QPoint()).y() <
                               first->mapTo(scroll->widget(), QPoint()).y()))
                first = edit;
        }
        if (first)
            first->setFocus(Qt::OtherFocusReason);
        // Delayed until the event loop runs again, so that it comes after any scrolling the focus
        // change causes. With the scroll area as context, the call is dropped if the window is
        // gone by then.
        QTimer::singleShot(0, scroll, [scroll] { scroll->verticalScrollBar()->setValue(0); });
    }
}

void CreationWindow::updateGroupCaptions()
{
    // Without the DTD face there are no groups to name, yet showEvent calls this in both faces.
    if (!thirdLanguageBox)
        return;
    const DtdCatalog &dtd = m_app.dtd;
    // Bounded by the catalog as well as by the two fixed boxes: with a single language only the
    // first box gets a caption.
    for (int g = 0; g < 2 && g < dtd.size(); ++g)
        m_groups[g].box->setTitle(
            text::literalCaption(DtdCatalog::languageDisplayName(dtd.language(g).number)));
    updateThirdGroupCaption();
}

QString CreationWindow::own(const char *key) const
{
    return m_app.strings.extra(QString::fromLatin1(key));
}

void CreationWindow::fail(const Status &failure)
{
    MessageBox::warn(this, m_app.strings, failure, windowTitle());
}
