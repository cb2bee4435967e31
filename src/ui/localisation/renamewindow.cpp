#include "ui/localisation/renamewindow.h"

#include "base/textops.h"
#include "localisation/dtdcatalog.h"
#include "options/languagepack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {
template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
QPushButton *button(const char *name, const QString &text)
{
    auto *b = named(new QPushButton(text), name);
    // Enter belongs to the name edits ("Ок"), never to whichever button has focus.
    b->setAutoDefault(false);
    return b;
}
} // namespace

RenameWindow::RenameWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm7"));
    setModal(true);
    buildSimpleFace();
    buildExtendedFace();
    buildFaces();
    connectButtons();
    connectEdits();
    m_message = [this](const QString &text, bool okCancel) {
        if (!okCancel) {
            QMessageBox::warning(this, windowTitle(), text);
            return true;
        }
        return QMessageBox::warning(this, windowTitle(), text,
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
}

void RenameWindow::buildSimpleFace()
{
    // Simple face.
    Panel2 = named(new QWidget, "Panel2");
    Edit1 = named(new QLineEdit, "Edit1");
    Edit2 = named(new QLineEdit, "Edit2");
    Edit3 = named(new QLineEdit, "Edit3");
    Label1 = named(new QLabel(QStringLiteral("short_name")), "Label1");
    Label2 = named(new QLabel(QStringLiteral("long_name")), "Label2");
    Label3 = named(new QLabel(QStringLiteral("title_name")), "Label3");
    Button5 = button("Button5", QStringLiteral("&&qtn"));
    Button1 = button("Button1", QStringLiteral("Ок"));
    Button2 = button("Button2", QStringLiteral("Отмена"));
    Button9 = button("Button9", QStringLiteral("Удалить теги"));
    auto *simple = new QGridLayout(Panel2);
    simple->addWidget(Label1, 0, 0);
    simple->addWidget(Edit1, 0, 1);
    simple->addWidget(Button5, 0, 2);
    simple->addWidget(Label2, 1, 0);
    simple->addWidget(Edit2, 1, 1);
    simple->addWidget(Label3, 2, 0);
    simple->addWidget(Edit3, 2, 1);
    auto *simpleButtons = new QHBoxLayout;
    simpleButtons->addWidget(Button9);
    simpleButtons->addStretch();
    simpleButtons->addWidget(Button1);
    simpleButtons->addWidget(Button2);
    simple->addLayout(simpleButtons, 3, 0, 1, 3);
}

void RenameWindow::buildExtendedFace()
{
    // Extended face.
    Panel1 = named(new QWidget, "Panel1");
    GroupBox4 =
        named(new QGroupBox(QStringLiteral("Определители в dtd для данного ярлыка")), "GroupBox4");
    Edit4 = named(new QLineEdit, "Edit4");
    Edit5 = named(new QLineEdit, "Edit5");
    Edit6 = named(new QLineEdit, "Edit6");
    Label4 = named(new QLabel(QStringLiteral("short")), "Label4");
    Label5 = named(new QLabel(QStringLiteral("list")), "Label5");
    Label7 = named(new QLabel(QStringLiteral("title")), "Label7");
    Button10 = button("Button10", QStringLiteral("&&qtn"));
    auto *ids = new QGridLayout(GroupBox4);
    ids->addWidget(Label4, 0, 0);
    ids->addWidget(Edit4, 0, 1);
    ids->addWidget(Button10, 0, 2);
    ids->addWidget(Label5, 1, 0);
    ids->addWidget(Edit5, 1, 1);
    ids->addWidget(Label7, 2, 0);
    ids->addWidget(Edit6, 2, 1);

    GroupBox1 = named(new QGroupBox, "GroupBox1");
    GroupBox2 = named(new QGroupBox, "GroupBox2");
    GroupBox3 = named(new QGroupBox, "GroupBox3");
    Edit11 = named(new QLineEdit, "Edit11");
    Edit12 = named(new QLineEdit, "Edit12");
    Edit13 = named(new QLineEdit, "Edit13");
    Edit17 = named(new QLineEdit, "Edit17");
    Edit18 = named(new QLineEdit, "Edit18");
    Edit19 = named(new QLineEdit, "Edit19");
    Edit20 = named(new QLineEdit, "Edit20");
    Edit21 = named(new QLineEdit, "Edit21");
    Edit22 = named(new QLineEdit, "Edit22");
    ComboBox1 = named(new QComboBox, "ComboBox1");
    Button14 = button("Button14", QStringLiteral("[+]"));
    QGroupBox *boxes[3] = {GroupBox1, GroupBox2, GroupBox3};
    for (int g = 0; g < 3; ++g) {
        auto *l = new QVBoxLayout(boxes[g]);
        for (int k = 0; k < 3; ++k)
            l->addWidget(groupEdit(g, k));
    }
    // Outside group 3: [+] must work while group 3 (or every group) is
    // disabled, since it is how the first and second languages are added.
    auto *pick = new QHBoxLayout;
    pick->addWidget(ComboBox1, 1);
    pick->addWidget(Button14);
    renMemo1 = named(new QPlainTextEdit, "renMemo1");
    renMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Edit99 = named(new QLineEdit, "Edit99");
    StaticText1 = named(new QLabel(renaming::kNotFound), "StaticText1");
    StaticText1->setStyleSheet(QStringLiteral("background: yellow"));
    StaticText1->hide();
    Label6 = named(new QLabel, "Label6");
    Button6 = button("Button6", QStringLiteral("Применить и закрыть"));
    Button3 = button("Button3", QStringLiteral("Применить"));
    Button7 = button("Button7", QStringLiteral("Отмена"));
    Button4 = button("Button4", QStringLiteral("сохранить принудительно"));
    layOutExtendedFace(pick);
}

void RenameWindow::layOutExtendedFace(QHBoxLayout *pick)
{
    auto *ext = new QGridLayout(Panel1);
    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox4);
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox2);
    left->addLayout(pick);
    left->addWidget(GroupBox3);
    left->addStretch();
    ext->addLayout(left, 0, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(Label6);
    auto *search = new QHBoxLayout;
    search->addWidget(Edit99);
    search->addWidget(StaticText1);
    right->addLayout(search);
    right->addWidget(renMemo1, 1);
    right->addWidget(Button4);
    ext->addLayout(right, 0, 1);
    auto *extButtons = new QHBoxLayout;
    extButtons->addStretch();
    extButtons->addWidget(Button6);
    extButtons->addWidget(Button3);
    extButtons->addWidget(Button7);
    ext->addLayout(extButtons, 1, 0, 1, 2);
    ext->setColumnStretch(1, 1);
}

void RenameWindow::buildFaces()
{
    CheckBox1 =
        named(new QCheckBox(QStringLiteral("расширенное переименование в dtd")), "CheckBox1");
    BitBtn1 = button("BitBtn1", QStringLiteral("справка"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    // Both faces scroll inside the window when the work area is too small
    // for them; otherwise the window is as large as the face shown.
    auto *faces = named(new QWidget, "Faces");
    auto *facesLayout = new QVBoxLayout(faces);
    facesLayout->setContentsMargins(0, 0, 0, 0);
    facesLayout->addWidget(Panel2);
    facesLayout->addWidget(Panel1, 1);
    m_faces = named(new QScrollArea, "FaceScroll");
    m_faces->setFrameShape(QFrame::NoFrame);
    m_faces->setWidgetResizable(true);
    m_faces->setWidget(faces);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_faces, 1);
    main->addLayout(bottom);
    Panel1->hide();

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
}

void RenameWindow::connectButtons()
{
    connect(Button1, &QPushButton::clicked, this, &RenameWindow::okClick);
    connect(Button2, &QPushButton::clicked, this, [this] {
        m_accepted = false;
        close();
    });
    connect(Button9, &QPushButton::clicked, this, &RenameWindow::removeTagsClick);
    connect(Button5, &QPushButton::clicked, this, &RenameWindow::simpleQtnClick);
    connect(Button10, &QPushButton::clicked, this, &RenameWindow::extendedQtnClick);
    connect(Button3, &QPushButton::clicked, this, [this] { apply(); });
    connect(Button6, &QPushButton::clicked, this, &RenameWindow::applyAndCloseClick);
    connect(Button7, &QPushButton::clicked, this, &RenameWindow::extendedCancelClick);
    connect(Button4, &QPushButton::clicked, this, &RenameWindow::forcedSaveClick);
    connect(Button14, &QPushButton::clicked, this, &RenameWindow::addLanguageClick);
    connect(BitBtn1, &QPushButton::clicked, this, &RenameWindow::showHelp);
    connect(ComboBox1, &QComboBox::activated, this, &RenameWindow::comboChanged);
    connect(CheckBox1, &QCheckBox::toggled, this, &RenameWindow::setExtended);
    connect(Edit99, &QLineEdit::returnPressed, this, &RenameWindow::memoSearch);
    connect(Timer1, &QTimer::timeout, this, &RenameWindow::afterShowing);
    connect(Timer2, &QTimer::timeout, StaticText1, &QLabel::hide);
}

void RenameWindow::connectEdits()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3}) {
        connect(e, &QLineEdit::returnPressed, this, &RenameWindow::okClick);
        e->installEventFilter(this);
    }
    QLineEdit *idEdits[3] = {Edit4, Edit5, Edit6};
    QLineEdit *nameEdits[3] = {Edit1, Edit2, Edit3};
    for (int k = 0; k < 3; ++k) {
        QLineEdit *name = nameEdits[k];
        connect(idEdits[k], &QLineEdit::textChanged, this, [this, name](const QString &id) {
            if (m_filling)
                return;
            m_identifiersChanged = true;
            // The names handed back follow the identifiers.
            name->setText(QLatin1Char('&') + id + QLatin1Char(';'));
        });
        idEdits[k]->installEventFilter(this);
    }
    for (int g = 0; g < 3; ++g) {
        for (int k = 0; k < 3; ++k) {
            QLineEdit *e = groupEdit(g, k);
            connect(e, &QLineEdit::textChanged, this, [this, g] {
                if (!m_filling)
                    m_groupChanged[g] = true;
            });
            e->installEventFilter(this);
        }
    }
}

QString RenameWindow::str(int n, const QString &builtIn) const
{
    const QString s = m_strings ? m_strings->str(n) : QString();
    return s.isEmpty() ? builtIn : s;
}

void RenameWindow::placeNear(int top, const QWidget *mainWindow)
{
    m_wantedAt = QPoint(mainWindow ? mainWindow->frameGeometry().left() + 50 : x(), top);
    m_placeScreen = mainWindow ? mainWindow->screen() : screen();
    // Some window systems tell a window its frame only after it is on the
    // screen; the main window's frame is the best guess until then.
    if (mainWindow) {
        const QRect inner = mainWindow->geometry();
        const QRect outer = mainWindow->frameGeometry();
        m_frameGuess = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    m_placeWanted = true;
}

QMargins RenameWindow::knownFrameMargins() const
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QMargins RenameWindow::frameMargins() const
{
    const QMargins known = knownFrameMargins();
    return known.isNull() ? m_frameGuess : known;
}

void RenameWindow::fitFace(const QRect &area)
{
    // The face as a whole where the work area holds it; else only as much
    // as it leaves, with scroll bars for the rest.
    QWidget *faces = m_faces->widget();
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    const QSize face = faces->sizeHint().expandedTo(faces->minimumSizeHint());
    m_faces->setMinimumSize(face);
    layout()->activate();
    if (!area.isEmpty()) {
        const QSize outer = minimumSizeHint().grownBy(frameMargins());
        const int roomWidth = area.width() - (outer.width() - face.width());
        const int roomHeight = area.height() - (outer.height() - face.height());
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        bool vertical = face.height() > roomHeight;
        const bool horizontal = face.width() + (vertical ? bar : 0) > roomWidth;
        vertical = vertical || (horizontal && face.height() + bar > roomHeight);
        if (vertical || horizontal) {
            const int width = face.width() + (vertical ? bar : 0);
            const int height = face.height() + (horizontal ? bar : 0);
            m_faces->setMinimumSize(qMax(0, qMin(width, roomWidth)),
                                    qMax(0, qMin(height, roomHeight)));
            layout()->activate();
        }
    }
    resize(minimumSizeHint());
}

void RenameWindow::keepInside(QPoint at, const QRect &area)
{
    if (!area.isEmpty()) {
        const QSize outer = size().grownBy(frameMargins());
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    }
    move(at);
}

QRect RenameWindow::workArea() const
{
    const QScreen *s = m_placeScreen ? m_placeScreen.data() : screen();
    return s ? s->availableGeometry() : QRect();
}

void RenameWindow::place()
{
    if (!m_placeWanted)
        return;
    m_placeWanted = false;
    // The face chosen by openRename decides the size.
    ensurePolished();
    const QRect area = workArea();
    fitFace(area);
    keepInside(m_wantedAt, area);
    m_frameAwaited = knownFrameMargins().isNull();
}

void RenameWindow::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // Where the window system frames the window only once it is on the
    // screen, the first move that brings the frame fits it again.
    if (m_frameAwaited && isVisible() && !knownFrameMargins().isNull()) {
        m_frameAwaited = false;
        keepInside(pos(), workArea());
    }
}

bool RenameWindow::say(const QString &text, bool okCancel)
{
    return m_message ? m_message(text, okCancel) : true;
}

QLineEdit *RenameWindow::groupEdit(int group, int kind) const
{
    QLineEdit *const edits[3][3] = {
        {Edit11, Edit12, Edit13}, {Edit17, Edit18, Edit19}, {Edit20, Edit21, Edit22}};
    return edits[group][kind];
}

QString RenameWindow::shortName() const
{
    return Edit1->text();
}
QString RenameWindow::longName() const
{
    return Edit2->text();
}
QString RenameWindow::title() const
{
    return Edit3->text();
}

changing::RenameRequest RenameWindow::request() const
{
    return {shortName(), longName(), title(), m_removeNameTags};
}

bool RenameWindow::execRename(const changing::RenameSetup &setup, Session *session)
{
    openRename(setup, session);
    exec(); // showing places the window (showEvent)
    return m_accepted;
}

void RenameWindow::openRename(const changing::RenameSetup &setup, Session *session)
{
    m_session = session;
    m_catalog = session ? &session->dtd() : nullptr;
    m_filling = true;
    m_accepted = false;
    m_removeNameTags = false;
    if (m_catalog)
        m_catalog->setCurrentLanguage(-1);
    ComboBox1->clear();
    m_snapshot = {};
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    renMemo1->clear();
    Label6->clear();
    m_identifiersChanged = false;
    m_skipValidation = false;
    m_activeNumber.clear();
    m_previousChoice = 0;
    for (int g = 0; g < 3; ++g) {
        m_groupChanged[g] = false;
        m_groupLanguage[g] = -1;
    }
    if (!setup.windowTitle.isEmpty())
        setWindowTitle(setup.windowTitle);

    m_isFolder = setup.isFolder;
    for (QWidget *w : {(QWidget *)Edit3, (QWidget *)Label3, (QWidget *)Edit6, (QWidget *)Label7,
                       (QWidget *)Edit13, (QWidget *)Edit19, (QWidget *)Edit22})
        w->setVisible(m_isFolder);
    Button9->setVisible(setup.showRemoveTags);

    Edit1->setText(setup.shortName);
    Edit2->setText(setup.longName);
    Edit3->setText(setup.title);
    m_namesAtOpen[0] = setup.shortName;
    m_namesAtOpen[1] = setup.longName;
    m_namesAtOpen[2] = setup.title;
    Edit4->setText(setup.shortId);
    Edit5->setText(setup.longId);
    Edit6->setText(setup.titleId);
    m_filling = false;
    if (m_session)
        m_snapshot = m_session->beginEntityRename({setup.shortId, setup.longId, setup.titleId});

    if (!m_catalog || m_catalog->isEmpty()) {
        CheckBox1->setChecked(false);
        setExtended(false);
        for (QGroupBox *b : {GroupBox1, GroupBox2, GroupBox3})
            b->setEnabled(false);
        ComboBox1->setEnabled(false);
        Edit1->setFocus();
        return;
    }
    CheckBox1->setChecked(true);
    setExtended(true);

    const renaming::GroupAssignment a = renaming::assignGroups(*m_catalog);
    for (int g = 0; g < 3; ++g) {
        if (a.group[g] >= 0)
            assignLanguage(g, a.group[g]);
    }
    ComboBox1->addItems(a.choices);
    ComboBox1->setCurrentIndex(a.choices.isEmpty() ? -1 : 0);
    Timer1->start();
}

void RenameWindow::setExtended(bool on)
{
    Panel2->setVisible(!on);
    Panel1->setVisible(on);
    if (on)
        enableGroups();
    if (isVisible()) {
        // Another face, another size: still inside the work area.
        const QRect area = workArea();
        fitFace(area);
        keepInside(pos(), area);
    }
}

void RenameWindow::enableGroups()
{
    const int n = m_catalog ? m_catalog->size() : 0;
    GroupBox1->setEnabled(n >= 1);
    GroupBox2->setEnabled(n >= 2);
    GroupBox3->setEnabled(n >= 3);
    ComboBox1->setEnabled(n >= 3);
    Button14->setEnabled(true);
}

void RenameWindow::assignLanguage(int group, int language)
{
    QGroupBox *boxes[3] = {GroupBox1, GroupBox2, GroupBox3};
    const DtdLanguage &lang = m_catalog->language(language);
    boxes[group]->setTitle(text::literalCaption(DtdCatalog::languageDisplayName(lang.number)));
    boxes[group]->setEnabled(true);
    if (group == 2)
        ComboBox1->setEnabled(true);
    m_groupLanguage[group] = language;
    m_filling = true;
    const QStringList ids = identifierEdits();
    for (int k = 0; k < 3; ++k) {
        if (!ids[k].isEmpty())
            groupEdit(group, k)->setText(m_catalog->findEntityValue(ids[k], language));
    }
    m_filling = false;
    if (group == 0)
        showMemo(language);
    m_groupChanged[group] = false;
}

void RenameWindow::showMemo(int language)
{
    renMemo1->setPlainText(renaming::memoText(*m_catalog, language));
    m_catalog->setCurrentLanguage(language);
    m_activeNumber = m_catalog->language(language).number;
}

bool RenameWindow::selectLineOf(const QString &identifier)
{
    const int at = text::findCi(renMemo1->toPlainText(), identifier);
    if (at < 0)
        return false;
    const QTextBlock block = renMemo1->document()->findBlock(at);
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    renMemo1->setTextCursor(c);
    return true;
}

QStringList RenameWindow::identifierEdits() const
{
    return {Edit4->text(), Edit5->text(), Edit6->text()};
}

renaming::GroupFields RenameWindow::fields(int group) const
{
    QGroupBox *const boxes[3] = {GroupBox1, GroupBox2, GroupBox3};
    return {boxes[group]->isEnabled(), groupEdit(group, 0)->text(), groupEdit(group, 1)->text(),
            groupEdit(group, 2)->text()};
}

bool RenameWindow::namesAsOpened() const
{
    return Edit1->text() == m_namesAtOpen[0] && Edit2->text() == m_namesAtOpen[1] &&
           Edit3->text() == m_namesAtOpen[2];
}

EntityNamesRequest RenameWindow::entityRequest(bool withGroups) const
{
    EntityNamesRequest request;
    request.identifiers = identifierEdits();
    request.isFolder = m_isFolder;
    for (int g = 0; g < 3; ++g) {
        EntityNamesRequest::Group group;
        group.language = m_groupLanguage[g];
        group.changed = withGroups && m_groupChanged[g];
        group.shortText = groupEdit(g, 0)->text();
        group.listText = groupEdit(g, 1)->text();
        group.titleText = groupEdit(g, 2)->text();
        request.groups << group;
    }
    return request;
}

void RenameWindow::applyPendingIdentifiers()
{
    if (!m_session || !m_session->applyEntityNames(m_snapshot, entityRequest(false)))
        return;
    m_identifiersChanged = false;
    if (m_catalog->currentLanguage() >= 0)
        showMemo(m_catalog->currentLanguage());
}

bool RenameWindow::confirmFields()
{
    const renaming::GroupFields groups[3] = {fields(0), fields(1), fields(2)};
    using Problem = renaming::RenameFieldsCheck::Problem;
    const renaming::RenameFieldsCheck check = renaming::checkRenameFields(
        Edit4->text(), Edit5->text(), Edit6->text(), groups, m_isFolder);
    if (check.problem == Problem::BlankIdentifier) {
        say(changing::kEmptyIdentifiersMessage);
        return false;
    }
    if (check.problem == Problem::None)
        return true;
    // The caption shows "&" doubled; the message names the language itself.
    const int lang = check.group == 2 ? -1 : m_groupLanguage[check.group];
    const QString which = lang >= 0 && m_catalog && lang < m_catalog->size()
                              ? DtdCatalog::languageDisplayName(m_catalog->language(lang).number)
                              : ComboBox1->currentText();
    return say(renaming::kIncompleteGroupMessage + which + QLatin1Char('\r') +
                   renaming::kContinueQuestion,
               true);
}

bool RenameWindow::apply()
{
    if (!m_skipValidation && !confirmFields())
        return false;
    m_skipValidation = false;
    if (!m_session) {
        say(changing::kNoLanguagesMessage);
        return false;
    }
    // A failure takes the whole Apply back and keeps what is pending.
    if (const Status s = m_session->applyEntityNames(m_snapshot, entityRequest(true)); !s) {
        say(s.error);
        return false;
    }
    if (m_catalog->currentLanguage() >= 0)
        showMemo(m_catalog->currentLanguage());
    m_identifiersChanged = false;
    for (bool &changed : m_groupChanged)
        changed = false;
    return true;
}

void RenameWindow::okClick()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3}) {
        const Status s = changing::checkName(e->text());
        if (!s) {
            say(QLatin1Char('\r') + str(134, QStringLiteral("Имя не может содержать эти символы")) +
                QLatin1Char('\r') + changing::kForbiddenNameChars);
            return;
        }
    }
    m_accepted = true;
    close();
}

void RenameWindow::removeTagsClick()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    m_removeNameTags = true;
    m_accepted = true;
    close();
}

void RenameWindow::simpleQtnClick()
{
    Edit1->setText(renaming::qtnName(m_templates.shortName));
    Edit2->setText(renaming::qtnName(m_templates.listName));
    if (m_isFolder)
        Edit3->setText(renaming::qtnName(m_templates.titleName));
    Edit1->setFocus();
    // The word NAME of the templates, ready to be typed over.
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->setSelection(10, 4);
}

void RenameWindow::extendedQtnClick()
{
    const int n = m_catalog ? m_catalog->nextEntityNumber(m_tileCaptions) : 0;
    const QStringList ids = renaming::qtnIdentifiers(m_templates, n, m_isFolder);
    Edit4->setText(ids[0]);
    Edit5->setText(ids[1]);
    if (m_isFolder)
        Edit6->setText(ids[2]);
}

void RenameWindow::applyAndCloseClick()
{
    if (!apply())
        return;
    m_accepted = !namesAsOpened();
    close();
}

void RenameWindow::extendedCancelClick()
{
    if (m_session) {
        if (const Status restored = m_session->cancelEntityRename(m_snapshot); !restored)
            say(restored.error);
    }
    m_accepted = false;
    close();
}

void RenameWindow::comboChanged(int index)
{
    const renaming::GroupFields g3 = fields(2);
    if (g3.enabled && (g3.shortText.isEmpty() || g3.listText.isEmpty() ||
                       (m_isFolder && text::trimmed(g3.titleText).isEmpty()))) {
        say(renaming::kComboEmptyMessage);
        ComboBox1->setCurrentIndex(m_previousChoice);
        return;
    }
    m_skipValidation = true;
    if (!apply()) {
        // Group 3 keeps the texts that could not be applied.
        ComboBox1->setCurrentIndex(m_previousChoice);
        return;
    }
    const int lang =
        m_catalog ? m_catalog->indexOf(renaming::numberOfChoice(ComboBox1->itemText(index))) : -1;
    if (lang >= 0) {
        showMemo(lang);
        assignLanguage(2, lang);
    }
    m_previousChoice = index;
}

void RenameWindow::addLanguageClick()
{
    const renaming::GroupFields g3 = fields(2);
    if (g3.enabled && (g3.shortText.isEmpty() || g3.listText.isEmpty())) {
        say(renaming::kAddNeedsNameMessage);
        return;
    }
    if (!m_catalog)
        return;
    bool ok = false;
    const QString answer = QInputDialog::getText(
        this, QStringLiteral("Добавление нового dtd"),
        QStringLiteral("Введите поярдковый номер языка\rнапр. для Росии - 16"), QLineEdit::Normal,
        QStringLiteral("0"), &ok);
    if (!ok)
        return;
    const Result<QString> number = m_catalog->checkNewLanguageNumber(answer);
    if (!number) {
        say(number.error());
        return;
    }
    if (number.value().isEmpty())
        return;
    if (!m_catalog->createLanguage(number.value())) {
        say(renaming::kUnknownErrorMessage);
        return;
    }
    const int index = m_catalog->size() - 1;
    if (index < 2) {
        assignLanguage(index, index);
    } else {
        ComboBox1->addItem(DtdCatalog::languageDisplayName(number.value()));
        ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
        comboChanged(ComboBox1->count() - 1);
    }
    Button3->setEnabled(true);
    Button6->setEnabled(true);
}

void RenameWindow::forcedSaveClick()
{
    const int lang = m_catalog ? m_catalog->currentLanguage() : -1;
    if (lang < 0)
        return;
    const QStringList lines = renMemo1->toPlainText().split(QLatin1Char('\n'));
    m_catalog->replaceLines(lang, lines);
    const DtdLanguage &l = m_catalog->language(lang);
    const Status s = m_catalog->saveLanguage(lang);
    if (!s) {
        say(renaming::kForcedSaveFailedMessage.arg(l.path));
        return;
    }
    // Cancel keeps a save the user forced.
    for (renaming::LanguageSnapshot &snap : m_snapshot.languages) {
        if (snap.number == l.number)
            snap.lines = lines;
    }
    say(renaming::kSavedAsPrefix + l.path);
}

void RenameWindow::memoSearch()
{
    const QString needle = Edit99->text();
    const int at = text::findCi(renMemo1->toPlainText(), needle);
    if (at < 0)
        return;
    QTextCursor c(renMemo1->document());
    c.setPosition(at);
    c.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
    renMemo1->setTextCursor(c);
    renMemo1->setFocus();
    emit searchChosen(needle);
}

void RenameWindow::afterShowing()
{
    // An empty title (every shortcut) is part of any text.
    const QString memo = renMemo1->toPlainText();
    const QString title = Edit13->text();
    if (title.isEmpty() || text::has(memo, title)) {
        const int at = text::find(memo, Edit4->text());
        if (at >= 0) {
            QTextCursor c(renMemo1->document());
            c.setPosition(at);
            c.setPosition(at + int(Edit4->text().size()), QTextCursor::KeepAnchor);
            renMemo1->setTextCursor(c);
        }
    }
}

void RenameWindow::showEntityLine(QLineEdit *edit)
{
    if (!m_catalog || m_catalog->isEmpty()) {
        say(str(159, QStringLiteral("Ошибка! Добавьте хотя бы один язык в список")));
        return;
    }
    int group = -1, kind = -1;
    for (int g = 0; g < 3; ++g) {
        for (int k = 0; k < 3; ++k) {
            if (groupEdit(g, k) == edit) {
                group = g;
                kind = k;
            }
        }
    }
    QLineEdit *idEdits[3] = {Edit4, Edit5, Edit6};
    for (int k = 0; k < 3; ++k) {
        if (idEdits[k] == edit)
            kind = k;
    }
    if (kind < 0)
        return;
    // A refused identifier stays pending: Apply reports it, or a correction
    // typed later renames the entity last applied.
    if (m_identifiersChanged)
        applyPendingIdentifiers();
    const int lang = group >= 0 ? m_groupLanguage[group] : m_catalog->currentLanguage();
    if (lang < 0)
        return;
    Label6->setText(renaming::kActiveFilePrefix +
                    DtdCatalog::languageDisplayName(m_catalog->language(lang).number));
    const QString id = text::trimmed(identifierEdits()[kind]);
    if (group >= 0) {
        m_skipValidation = true;
        apply();
        showMemo(lang);
        selectLineOf(id);
        return;
    }
    // The language's own lines decide, not the memo the user may be editing.
    const QString langText = m_catalog->language(lang).lines.join(QLatin1Char('\n'));
    if (!(text::hasCi(langText, id) && text::hasCi(langText, u"<!ENTITY") && selectLineOf(id))) {
        renMemo1->setTextCursor(QTextCursor(renMemo1->document()));
        StaticText1->show();
        Timer2->start();
    }
}

bool RenameWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click copies the name into the other two of its row.
        QLineEdit *rows[4][3] = {{Edit1, Edit2, Edit3},
                                 {Edit11, Edit12, Edit13},
                                 {Edit17, Edit18, Edit19},
                                 {Edit20, Edit21, Edit22}};
        for (auto &row : rows) {
            if (std::find(std::begin(row), std::end(row), edit) == std::end(row))
                continue;
            for (QLineEdit *other : row) {
                if (other != edit)
                    other->setText(edit->text());
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress && edit != Edit1 && edit != Edit2 &&
               edit != Edit3) {
        showEntityLine(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void RenameWindow::showHelp()
{
    // A window of its own, but a child of this one: the modal rename window
    // would otherwise block its wheel and its close button.
    auto *help = named(new QScrollArea(this), "HelpWindow");
    help->setWindowFlag(Qt::Window);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(BitBtn1->text());
    auto *label = new QLabel(QStringLiteral(
        "short_name: the name under the icon in the grid view.\n"
        "long_name: the name in the list view.\n"
        "title_name: the heading of an opened folder.\n\n"
        "&qtn fills in entity names (&qtn_...;) whose texts live in the DTD file of each "
        "language. Tick the DTD box to edit the identifiers and their texts in up to three "
        "languages; Apply writes the changed languages at once, Cancel writes them back."));
    label->setWordWrap(true);
    label->setMargin(12);
    help->setWidget(label);
    help->setWidgetResizable(true);
    if (const QScreen *s = screen()) {
        // At the top right, within the width and the work area less 100 pixels.
        const QRect area = s->availableGeometry();
        help->setMaximumSize(area.width(), qMax(1, area.height() - 100));
        help->resize(480, 320); // bounded by the maximum
        help->move(area.right() + 1 - help->width(), area.top());
    } else {
        help->resize(480, 320);
    }
    help->show();
}

void RenameWindow::done(int result)
{
    if (namesAsOpened())
        m_accepted = false;
    // The next opening starts from its own rules, not from this face.
    CheckBox1->blockSignals(true);
    CheckBox1->setChecked(false);
    CheckBox1->blockSignals(false);
    Timer1->stop();
    m_frameAwaited = false;
    QDialog::done(result);
}

void RenameWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Here the face is chosen and the window is not on the screen yet: the
    // place placeNear asked for can be fitted now.
    if (m_placeWanted) {
        place();
    } else if (!event->spontaneous()) {
        const QRect area = workArea();
        fitFace(area);
        keepInside(pos(), area);
    }
}
