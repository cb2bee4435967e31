#include "ui/localisation/renamewindow.h"

#include "base/textops.h"
#include "localisation/dtdcatalog.h"
#include "options/languagepack.h"
#include "options/uitexts.h"
#include "ui/messagebox.h"
#include "ui/widgetnames.h"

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
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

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
    showOwnCaptions();
}

// The controls start without a parent. A layout gives the widgets it receives to the widget it is
// installed on, so a control left out of the layout would have no owner and would not appear
// inside the face.
void RenameWindow::buildSimpleFace()
{
    // Simple face.
    simpleFace = ui::named(new QWidget, "Panel2");
    shortNameEdit = ui::named(new QLineEdit, "Edit1");
    listNameEdit = ui::named(new QLineEdit, "Edit2");
    titleNameEdit = ui::named(new QLineEdit, "Edit3");
    shortNameLabel = ui::named(new QLabel, "Label1");
    listNameLabel = ui::named(new QLabel, "Label2");
    titleNameLabel = ui::named(new QLabel, "Label3");
    // In a button caption "&&" shows as one ampersand; a single one would mark a shortcut key
    // instead.
    simpleQtnButton = ui::focusOnlyButton(nullptr, "Button5", QStringLiteral("&&qtn"));
    okButton = ui::focusOnlyButton(nullptr, "Button1", QStringLiteral("Ок"));
    cancelButton = ui::focusOnlyButton(nullptr, "Button2", QStringLiteral("Отмена"));
    removeTagsButton = ui::focusOnlyButton(nullptr, "Button9", QStringLiteral("Удалить теги"));
    auto *simple = new QGridLayout(simpleFace);
    simple->addWidget(shortNameLabel, 0, 0);
    simple->addWidget(shortNameEdit, 0, 1);
    simple->addWidget(simpleQtnButton, 0, 2);
    simple->addWidget(listNameLabel, 1, 0);
    simple->addWidget(listNameEdit, 1, 1);
    simple->addWidget(titleNameLabel, 2, 0);
    simple->addWidget(titleNameEdit, 2, 1);
    auto *simpleButtons = new QHBoxLayout;
    simpleButtons->addWidget(removeTagsButton);
    simpleButtons->addStretch();
    simpleButtons->addWidget(okButton);
    simpleButtons->addWidget(cancelButton);
    simple->addLayout(simpleButtons, 3, 0, 1, 3);
}

void RenameWindow::buildExtendedFace()
{
    // Extended face.
    extendedFace = ui::named(new QWidget, "Panel1");
    identifierBox = ui::named(
        new QGroupBox(QStringLiteral("Определители в dtd для данного ярлыка")), "GroupBox4");
    shortIdEdit = ui::named(new QLineEdit, "Edit4");
    listIdEdit = ui::named(new QLineEdit, "Edit5");
    titleIdEdit = ui::named(new QLineEdit, "Edit6");
    shortIdLabel = ui::named(new QLabel, "Label4");
    listIdLabel = ui::named(new QLabel, "Label5");
    titleIdLabel = ui::named(new QLabel, "Label7");
    extendedQtnButton = ui::focusOnlyButton(nullptr, "Button10", QStringLiteral("&&qtn"));
    auto *ids = new QGridLayout(identifierBox);
    ids->addWidget(shortIdLabel, 0, 0);
    ids->addWidget(shortIdEdit, 0, 1);
    ids->addWidget(extendedQtnButton, 0, 2);
    ids->addWidget(listIdLabel, 1, 0);
    ids->addWidget(listIdEdit, 1, 1);
    ids->addWidget(titleIdLabel, 2, 0);
    ids->addWidget(titleIdEdit, 2, 1);

    // The boxes get no title here: it names the language being edited and is set by assignLanguage
    // and showOwnCaptions.
    firstLanguageBox = ui::named(new QGroupBox, "GroupBox1");
    secondLanguageBox = ui::named(new QGroupBox, "GroupBox2");
    thirdLanguageBox = ui::named(new QGroupBox, "GroupBox3");
    firstShortEdit = ui::named(new QLineEdit, "Edit11");
    firstListEdit = ui::named(new QLineEdit, "Edit12");
    firstTitleEdit = ui::named(new QLineEdit, "Edit13");
    secondShortEdit = ui::named(new QLineEdit, "Edit17");
    secondListEdit = ui::named(new QLineEdit, "Edit18");
    secondTitleEdit = ui::named(new QLineEdit, "Edit19");
    thirdShortEdit = ui::named(new QLineEdit, "Edit20");
    thirdListEdit = ui::named(new QLineEdit, "Edit21");
    thirdTitleEdit = ui::named(new QLineEdit, "Edit22");
    thirdLanguageChoice = ui::named(new QComboBox, "ComboBox1");
    addLanguageButton = ui::focusOnlyButton(nullptr, "Button14", QStringLiteral("[+]"));
    QGroupBox *boxes[3] = {firstLanguageBox, secondLanguageBox, thirdLanguageBox};
    for (int g = 0; g < 3; ++g) {
        auto *l = new QVBoxLayout(boxes[g]);
        // groupEdit reads the nine edit members, so this loop has to follow their creation above.
        for (int k = 0; k < 3; ++k)
            l->addWidget(groupEdit(g, k));
    }
    // Outside group 3: [+] must work while group 3 (or every group) is
    // disabled, since it is how the first and second languages are added.
    auto *pick = new QHBoxLayout;
    pick->addWidget(thirdLanguageChoice, 1);
    pick->addWidget(addLanguageButton);
    dtdMemo = ui::named(new QPlainTextEdit, "renMemo1");
    dtdMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoSearchEdit = ui::named(new QLineEdit, "Edit99");
    notFoundNotice = ui::named(new QLabel(renaming::kNotFound), "StaticText1");
    notFoundNotice->setStyleSheet(QStringLiteral("background: yellow"));
    notFoundNotice->hide();
    activeFileLabel = ui::named(new QLabel, "Label6");
    applyAndCloseButton =
        ui::focusOnlyButton(nullptr, "Button6", QStringLiteral("Применить и закрыть"));
    applyButton = ui::focusOnlyButton(nullptr, "Button3", QStringLiteral("Применить"));
    extendedCancelButton = ui::focusOnlyButton(nullptr, "Button7", QStringLiteral("Отмена"));
    forcedSaveButton =
        ui::focusOnlyButton(nullptr, "Button4", QStringLiteral("сохранить принудительно"));
    layOutExtendedFace(pick);
}

// Builds two columns, the fields on the left and the memo on the right. The pick row arrives
// without a parent and is taken over by the left column, directly above the third group it
// controls.
void RenameWindow::layOutExtendedFace(QHBoxLayout *pick)
{
    auto *ext = new QGridLayout(extendedFace);
    auto *left = new QVBoxLayout;
    left->addWidget(identifierBox);
    left->addWidget(firstLanguageBox);
    left->addWidget(secondLanguageBox);
    left->addLayout(pick);
    left->addWidget(thirdLanguageBox);
    left->addStretch();
    ext->addLayout(left, 0, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(activeFileLabel);
    auto *search = new QHBoxLayout;
    search->addWidget(memoSearchEdit);
    search->addWidget(notFoundNotice);
    right->addLayout(search);
    right->addWidget(dtdMemo, 1);
    right->addWidget(forcedSaveButton);
    ext->addLayout(right, 0, 1);
    auto *extButtons = new QHBoxLayout;
    extButtons->addStretch();
    extButtons->addWidget(applyAndCloseButton);
    extButtons->addWidget(applyButton);
    extButtons->addWidget(extendedCancelButton);
    ext->addLayout(extButtons, 1, 0, 1, 2);
    ext->setColumnStretch(1, 1);
}

void RenameWindow::buildFaces()
{
    extendedBox =
        ui::named(new QCheckBox(QStringLiteral("расширенное переименование в dtd")), "CheckBox1");
    helpButton = ui::focusOnlyButton(nullptr, "BitBtn1", QStringLiteral("справка"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(extendedBox);
    bottom->addStretch();
    bottom->addWidget(helpButton);
    // Both faces scroll inside the window when the work area is too small
    // for them; otherwise the window is as large as the face shown.
    auto *faces = ui::named(new QWidget, "Faces");
    auto *facesLayout = new QVBoxLayout(faces);
    facesLayout->setContentsMargins(0, 0, 0, 0);
    facesLayout->addWidget(simpleFace);
    facesLayout->addWidget(extendedFace, 1);
    m_faces = ui::named(new QScrollArea, "FaceScroll");
    m_faces->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget follow the size of the scroll area, so fitFace only has to set the
    // area's minimum size.
    m_faces->setWidgetResizable(true);
    m_faces->setWidget(faces);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_faces, 1);
    main->addLayout(bottom);
    // A hidden widget takes no room in its layout, so the size hint of the inner widget is that of
    // the face shown.
    extendedFace->hide();

    // One timer runs onAfterShowing half a second after openRename started it; the other hides the
    // yellow notice one second after a failed lookup. Both fire once per start.
    afterShowTimer = ui::named(new QTimer(this), "Timer1");
    afterShowTimer->setSingleShot(true);
    afterShowTimer->setInterval(500);
    noticeTimer = ui::named(new QTimer(this), "Timer2");
    noticeTimer->setSingleShot(true);
    noticeTimer->setInterval(1000);
}

void RenameWindow::connectButtons()
{
    connect(okButton, &QPushButton::clicked, this, &RenameWindow::onOkClicked);
    // close() ends in QDialog's reject and so in done(), whichever button called it. The dialog's
    // result code therefore says nothing, and m_accepted carries the answer.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        m_accepted = false;
        close();
    });
    connect(removeTagsButton, &QPushButton::clicked, this, &RenameWindow::onRemoveTagsClicked);
    connect(simpleQtnButton, &QPushButton::clicked, this, &RenameWindow::onSimpleQtnClicked);
    connect(extendedQtnButton, &QPushButton::clicked, this, &RenameWindow::onExtendedQtnClicked);
    // The lambda drops apply's result: the window stays open whether or not it succeeded.
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(applyAndCloseButton, &QPushButton::clicked, this,
            &RenameWindow::onApplyAndCloseClicked);
    connect(extendedCancelButton, &QPushButton::clicked, this,
            &RenameWindow::onExtendedCancelClicked);
    connect(forcedSaveButton, &QPushButton::clicked, this, &RenameWindow::onForcedSaveClicked);
    connect(addLanguageButton, &QPushButton::clicked, this, &RenameWindow::onAddLanguageClicked);
    connect(helpButton, &QPushButton::clicked, this, &RenameWindow::onHelpClicked);
    // activated is emitted for a choice by the user, not for setCurrentIndex. Code can therefore
    // put the old entry back without starting another switch, and onAddLanguageClicked has to call
    // the handler itself.
    connect(thirdLanguageChoice, &QComboBox::activated, this, &RenameWindow::onThirdLanguageChosen);
    // toggled also follows setChecked, but only when the state really changes, which is why
    // openRename calls setExtended directly as well.
    connect(extendedBox, &QCheckBox::toggled, this, &RenameWindow::setExtended);
    connect(memoSearchEdit, &QLineEdit::returnPressed, this, &RenameWindow::onMemoSearch);
    connect(afterShowTimer, &QTimer::timeout, this, &RenameWindow::onAfterShowing);
    connect(noticeTimer, &QTimer::timeout, notFoundNotice, &QLabel::hide);
}

// Installs the change tracking and the event filter on the name, identifier and group edits. The
// flags set here are what a later Apply looks at, so fills by code must run with m_filling set.
void RenameWindow::connectEdits()
{
    for (QLineEdit *e : {shortNameEdit, listNameEdit, titleNameEdit}) {
        connect(e, &QLineEdit::returnPressed, this, &RenameWindow::onOkClicked);
        e->installEventFilter(this);
    }
    QLineEdit *idEdits[3] = {shortIdEdit, listIdEdit, titleIdEdit};
    QLineEdit *nameEdits[3] = {shortNameEdit, listNameEdit, titleNameEdit};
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
            // Only a group flagged here is sent as changed by entityRequest(true).
            connect(e, &QLineEdit::textChanged, this, [this, g] {
                if (!m_filling)
                    m_groupChanged[g] = true;
            });
            e->installEventFilter(this);
        }
    }
}

// A pack's values lose their surrounding blanks, so texts followed by a
// name carry it as %1.
QString RenameWindow::own(const char *purpose, const QString &builtIn) const
{
    // Without a pack, or with an empty text in it, the built-in text is used.
    const QString s = m_strings
                          ? m_strings->extra(QStringLiteral("TForm7.") + QLatin1String(purpose))
                          : QString();
    return s.isEmpty() ? builtIn : s;
}

QString RenameWindow::sessionMessage(const Message &message) const
{
    const QString shown =
        m_strings ? m_strings->text(message) : messages::render(message, MessageLanguage::Russian);
    // The session's refusals are its own texts; the two the window asks
    // about before every Apply read as the window's questions do.
    if (message.key() == msg::EditIdentifiersIncomplete)
        return own("EmptyIdentifiers", shown);
    if (message.key() == msg::EditNoLanguages)
        return own("NoLanguages", shown);
    return shown;
}

QString RenameWindow::str(int n, const QString &builtIn) const
{
    const QString s = m_strings ? m_strings->str(n) : QString();
    return s.isEmpty() ? builtIn : s;
}

// Only records the wish; place() carries it out during showEvent, when the face and so the size
// are known. Call it before the window is shown.
void RenameWindow::placeNear(int top, const QWidget *mainWindow)
{
    // The left edge goes 50 pixels right of the main window's frame; without a main window the
    // current x is kept.
    m_wantedAt = QPoint(mainWindow ? mainWindow->frameGeometry().left() + 50 : x(), top);
    m_placeScreen = mainWindow ? mainWindow->screen() : screen();
    // Some window systems tell a window its frame only after it is on the
    // screen; the main window's frame is the best guess until then.
    if (mainWindow) {
        // For an inner left edge at 108 and a frame's left edge at 100 the left margin is 8; the
        // other sides are derived in the same way.
        const QRect inner = mainWindow->geometry();
        const QRect outer = mainWindow->frameGeometry();
        m_frameGuess = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    m_placeWanted = true;
}

// All four margins are zero while the window system has not yet reported a frame, and callers take
// that as "not known yet".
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

// Sizes the scroll area, then the window. An empty area means no limit. Example: area 1000 x 700,
// face 600 x 720, whole window with frame 620 x 800. The surroundings take 20 x 80, so the room is
// 980 x 620. The height does not fit; with a 16 pixel bar the width needed is 616, and the scroll
// area gets 616 x 620.
void RenameWindow::fitFace(const QRect &area)
{
    // The face as a whole where the work area holds it; else only as much
    // as it leaves, with scroll bars for the rest.
    QWidget *faces = m_faces->widget();
    // Layouts cache their size hints; after a change of face the old ones would otherwise be
    // measured.
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    const QSize face = faces->sizeHint().expandedTo(faces->minimumSizeHint());
    // With the full face as minimum, the window's own minimum size hint includes it, and
    // subtracting the face below leaves just the margins, the bottom row and the frame.
    m_faces->setMinimumSize(face);
    layout()->activate();
    if (!area.isEmpty()) {
        const QSize outer = minimumSizeHint().grownBy(frameMargins());
        const int roomWidth = area.width() - (outer.width() - face.width());
        const int roomHeight = area.height() - (outer.height() - face.height());
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // The two scroll bars depend on each other: a vertical one uses up width and may call for
        // a horizontal one, which uses up height. With a face 720 high and room for 725, a 16
        // pixel horizontal bar needs 736 and so brings the vertical one too.
        bool vertical = face.height() > roomHeight;
        const bool horizontal = face.width() + (vertical ? bar : 0) > roomWidth;
        vertical = vertical || (horizontal && face.height() + bar > roomHeight);
        if (vertical || horizontal) {
            const int width = face.width() + (vertical ? bar : 0);
            const int height = face.height() + (horizontal ? bar : 0);
            // The outer qMax keeps the size from going negative when the surroundings alone exceed
            // the work area.
            m_faces->setMinimumSize(qMax(0, qMin(width, roomWidth)),
                                    qMax(0, qMin(height, roomHeight)));
            layout()->activate();
        }
    }
    resize(minimumSizeHint());
}

// Moves the window so that its frame lies within the area. move() places the frame's corner, so
// the frame's size is what counts.
void RenameWindow::keepInside(QPoint at, const QRect &area)
{
    if (!area.isEmpty()) {
        const QSize outer = size().grownBy(frameMargins());
        // QRect::right() is the last pixel inside, hence the + 1. In an area from 0 to 999, a
        // window 620 wide wanted at x = 500 goes to min(500, 1000 - 620) = 380. If the window is
        // wider than the area, the outer qMax keeps its left edge in view.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    }
    move(at);
}

// Prefers the main window's screen recorded by placeNear, then the dialog's own. With no screen
// the rectangle is empty, which fitFace and keepInside take as no limit.
QRect RenameWindow::workArea() const
{
    const QScreen *s = m_placeScreen ? m_placeScreen.data() : screen();
    return s ? s->availableGeometry() : QRect();
}

// Carries out a placeNear request once; clearing the flag leaves later showings to the other
// branch of showEvent.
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
    // If the frame is still unknown, the position above rests on the guess, and moveEvent corrects
    // it once the real margins are there.
    m_frameAwaited = knownFrameMargins().isNull();
}

void RenameWindow::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // Where the window system frames the window only once it is on the
    // screen, the first move that brings the frame fits it again.
    if (m_frameAwaited && isVisible() && !knownFrameMargins().isNull()) {
        // Cleared before keepInside, because its move() can bring another move event into this
        // method.
        m_frameAwaited = false;
        keepInside(pos(), workArea());
    }
}

void RenameWindow::say(const Status &failure)
{
    say(m_strings ? m_strings->text(failure) : failure.error());
}

bool RenameWindow::say(const QString &text, bool okCancel)
{
    // Without a pack of its own the window speaks the built-in language.
    static const LanguagePack builtIn = [] {
        LanguagePack pack;
        pack.loadBuiltIn();
        return pack;
    }();
    const LanguagePack &strings = m_strings ? *m_strings : builtIn;
    // The session's answers, in the interface language.
    return MessageBox::show(this, strings, QMessageBox::Warning, text,
                            okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                            windowTitle()) == QMessageBox::Ok;
}

// Maps group 0 to 2 and kind 0 to 2 (short, list, title) to an edit. Neither index is checked, so
// callers must stay within these ranges.
QLineEdit *RenameWindow::groupEdit(int group, int kind) const
{
    QLineEdit *const edits[3][3] = {{firstShortEdit, firstListEdit, firstTitleEdit},
                                    {secondShortEdit, secondListEdit, secondTitleEdit},
                                    {thirdShortEdit, thirdListEdit, thirdTitleEdit}};
    return edits[group][kind];
}

QString RenameWindow::shortName() const
{
    return shortNameEdit->text();
}
QString RenameWindow::longName() const
{
    return listNameEdit->text();
}
QString RenameWindow::title() const
{
    return titleNameEdit->text();
}

// Reads the simple face's edits even when the extended face was used, because the identifier edits
// write their "&...;" form into them. The result holds until the next openRename clears the
// fields.
changing::RenameRequest RenameWindow::request() const
{
    return {shortName(), longName(), title(), m_removeNameTags};
}

// False means there are no names to take over, not that nothing was written: an Apply made before
// closing has already gone through the session.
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
    m_decided = false;
    m_removeNameTags = false;
    if (m_session)
        m_session->selectLanguage(-1);
    thirdLanguageChoice->clear();
    m_snapshot = {};
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    dtdMemo->clear();
    activeFileLabel->clear();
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
    for (QWidget *w : {(QWidget *)titleNameEdit, (QWidget *)titleNameLabel, (QWidget *)titleIdEdit,
                       (QWidget *)titleIdLabel, (QWidget *)firstTitleEdit,
                       (QWidget *)secondTitleEdit, (QWidget *)thirdTitleEdit})
        w->setVisible(m_isFolder);
    removeTagsButton->setVisible(setup.showRemoveTags);

    shortNameEdit->setText(setup.shortName);
    listNameEdit->setText(setup.longName);
    titleNameEdit->setText(setup.title);
    m_namesAtOpen[0] = setup.shortName;
    m_namesAtOpen[1] = setup.longName;
    m_namesAtOpen[2] = setup.title;
    shortIdEdit->setText(setup.shortId);
    listIdEdit->setText(setup.longId);
    titleIdEdit->setText(setup.titleId);
    m_filling = false;
    if (m_session)
        m_snapshot = m_session->beginEntityRename({setup.shortId, setup.longId, setup.titleId});

    if (!m_catalog || m_catalog->isEmpty()) {
        extendedBox->setChecked(false);
        setExtended(false);
        for (QGroupBox *b : {firstLanguageBox, secondLanguageBox, thirdLanguageBox})
            b->setEnabled(false);
        thirdLanguageChoice->setEnabled(false);
        shortNameEdit->setFocus();
        return;
    }
    extendedBox->setChecked(true);
    setExtended(true);

    const renaming::GroupAssignment a = renaming::assignGroups(*m_catalog);
    for (int g = 0; g < 3; ++g) {
        if (a.group[g] >= 0)
            assignLanguage(g, a.group[g]);
    }
    thirdLanguageChoice->addItems(a.choices);
    thirdLanguageChoice->setCurrentIndex(a.choices.isEmpty() ? -1 : 0);
    afterShowTimer->start();
}

void RenameWindow::setExtended(bool on)
{
    simpleFace->setVisible(!on);
    extendedFace->setVisible(on);
    if (on)
        enableGroups();
    // Before the window is shown its size and place are left to showEvent; on the screen the
    // switch has to fit it again at once.
    if (isVisible()) {
        // Another face, another size: still inside the work area.
        const QRect area = workArea();
        fitFace(area);
        keepInside(pos(), area);
    }
}

// Group n needs at least n languages: with two in the catalogue the first two boxes are enabled,
// and the third box and its language list are not.
void RenameWindow::enableGroups()
{
    const int n = m_catalog ? m_catalog->size() : 0;
    firstLanguageBox->setEnabled(n >= 1);
    secondLanguageBox->setEnabled(n >= 2);
    thirdLanguageBox->setEnabled(n >= 3);
    thirdLanguageChoice->setEnabled(n >= 3);
    addLanguageButton->setEnabled(true);
}

// Shows one language in one group, with the texts of the current identifiers. The catalogue must
// exist and the index be valid; neither is checked here.
void RenameWindow::assignLanguage(int group, int language)
{
    QGroupBox *boxes[3] = {firstLanguageBox, secondLanguageBox, thirdLanguageBox};
    const DtdLanguage &lang = m_catalog->language(language);
    boxes[group]->setTitle(text::literalCaption(DtdCatalog::languageDisplayName(lang.number)));
    boxes[group]->setEnabled(true);
    if (group == 2)
        thirdLanguageChoice->setEnabled(true);
    m_groupLanguage[group] = language;
    // The flag is set to false afterwards rather than to its former value, so this method must not
    // be called in the middle of another fill that still relies on it.
    m_filling = true;
    const QStringList ids = identifierEdits();
    for (int k = 0; k < 3; ++k) {
        // An empty identifier is not looked up, and its field keeps the text it has.
        if (!ids[k].isEmpty())
            groupEdit(group, k)->setText(m_catalog->findEntityValue(ids[k], language));
    }
    m_filling = false;
    // Only the first group brings the memo along; for the third group onThirdLanguageChosen shows
    // the memo itself.
    if (group == 0)
        showMemo(language);
    // The texts have just been read from the catalogue, so nothing in this group is waiting to be
    // applied.
    m_groupChanged[group] = false;
}

void RenameWindow::showMemo(int language)
{
    dtdMemo->setPlainText(renaming::memoText(*m_catalog, language));
    m_session->selectLanguage(language);
    m_activeNumber = m_catalog->language(language).number;
}

// Selects the whole line of the first match, ignoring case. Returns false and leaves the cursor
// alone when the identifier does not occur.
bool RenameWindow::selectLineOf(const QString &identifier)
{
    const int at = text::findCi(dtdMemo->toPlainText(), identifier);
    if (at < 0)
        return false;
    // A line break counts as one character in the plain text and in the document alike, so the
    // offset found is also a document position.
    const QTextBlock block = dtdMemo->document()->findBlock(at);
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    dtdMemo->setTextCursor(c);
    return true;
}

QStringList RenameWindow::identifierEdits() const
{
    return {shortIdEdit->text(), listIdEdit->text(), titleIdEdit->text()};
}

renaming::GroupFields RenameWindow::fields(int group) const
{
    QGroupBox *const boxes[3] = {firstLanguageBox, secondLanguageBox, thirdLanguageBox};
    return {boxes[group]->isEnabled(), groupEdit(group, 0)->text(), groupEdit(group, 1)->text(),
            groupEdit(group, 2)->text()};
}

bool RenameWindow::namesAsOpened() const
{
    return shortNameEdit->text() == m_namesAtOpen[0] && listNameEdit->text() == m_namesAtOpen[1] &&
           titleNameEdit->text() == m_namesAtOpen[2];
}

// With withGroups false every group goes out as unchanged, leaving the identifiers as the only
// thing to apply. A group without a language carries the index -1.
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

// Applies changed identifiers without touching group texts. On failure it returns silently with
// m_identifiersChanged still set, so the next click on a field or the next Apply tries again.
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
        shortIdEdit->text(), listIdEdit->text(), titleIdEdit->text(), groups, m_isFolder);
    if (check.problem == Problem::BlankIdentifier) {
        say(sessionMessage(Message(msg::EditIdentifiersIncomplete)));
        return false;
    }
    if (check.problem == Problem::None)
        return true;
    // The caption shows "&" doubled; the message names the language itself.
    const int lang = check.group == 2 ? -1 : m_groupLanguage[check.group];
    const QString which = lang >= 0 && m_catalog && lang < m_catalog->size()
                              ? DtdCatalog::languageDisplayName(m_catalog->language(lang).number)
                              : thirdLanguageChoice->currentText();
    return say(own("IncompleteGroup",
                   sessionMessage(Message(msg::DtdGroupIncomplete, QStringLiteral("%1"))))
                       .arg(which) +
                   QLatin1Char('\r') + own("ContinueQuestion", renaming::kContinueQuestion),
               true);
}

bool RenameWindow::apply()
{
    if (!m_skipValidation && !confirmFields())
        return false;
    m_skipValidation = false;
    if (!m_session) {
        say(sessionMessage(Message(msg::EditNoLanguages)));
        return false;
    }
    // A failure takes the whole Apply back and keeps what is pending.
    if (const Status s = m_session->applyEntityNames(m_snapshot, entityRequest(true)); !s) {
        say(sessionMessage(s.message()));
        return false;
    }
    if (m_catalog->currentLanguage() >= 0)
        showMemo(m_catalog->currentLanguage());
    m_identifiersChanged = false;
    for (bool &changed : m_groupChanged)
        changed = false;
    return true;
}

void RenameWindow::onOkClicked()
{
    for (QLineEdit *e : {shortNameEdit, listNameEdit, titleNameEdit}) {
        const Status s = changing::checkName(e->text());
        if (!s) {
            say(QLatin1Char('\r') +
                str(ui::text::NameForbiddenChars,
                    QStringLiteral("Имя не может содержать эти символы")) +
                QLatin1Char('\r') + changing::kForbiddenNameChars);
            return;
        }
    }
    m_accepted = true;
    m_decided = true;
    close();
}

void RenameWindow::onRemoveTagsClicked()
{
    shortNameEdit->clear();
    listNameEdit->clear();
    titleNameEdit->clear();
    m_removeNameTags = true;
    m_accepted = true;
    m_decided = true;
    close();
}

void RenameWindow::onSimpleQtnClicked()
{
    shortNameEdit->setText(renaming::qtnName(m_templates.shortName));
    listNameEdit->setText(renaming::qtnName(m_templates.listName));
    if (m_isFolder)
        titleNameEdit->setText(renaming::qtnName(m_templates.titleName));
    shortNameEdit->setFocus();
    // The word NAME of the templates, ready to be typed over.
    for (QLineEdit *e : {shortNameEdit, listNameEdit, titleNameEdit})
        e->setSelection(10, 4);
}

// Fills the identifiers from the templates with the next entity number, or 0 without a catalogue.
// m_filling is off here, so the edits' handlers mark the identifiers as changed and update the
// names as if the user had typed.
void RenameWindow::onExtendedQtnClicked()
{
    const int n = m_catalog ? m_catalog->nextEntityNumber(m_tileCaptions) : 0;
    const QStringList ids = renaming::qtnIdentifiers(m_templates, n, m_isFolder);
    shortIdEdit->setText(ids[0]);
    listIdEdit->setText(ids[1]);
    if (m_isFolder)
        titleIdEdit->setText(ids[2]);
}

void RenameWindow::onApplyAndCloseClicked()
{
    if (!apply())
        return;
    m_accepted = !namesAsOpened();
    m_decided = true;
    close();
}

void RenameWindow::onExtendedCancelClicked()
{
    if (m_session) {
        if (const Status restored = m_session->cancelEntityRename(m_snapshot); !restored)
            say(sessionMessage(restored.message()));
    }
    m_accepted = false;
    m_decided = true;
    close();
}

// The list already shows the new entry, while the third group's edits still hold the texts of the
// old language. Those must be complete and applied before the group is refilled; otherwise the
// list goes back to the former entry and nothing is switched.
void RenameWindow::onThirdLanguageChosen(int index)
{
    const renaming::GroupFields g3 = fields(2);
    if (g3.enabled && (g3.shortText.isEmpty() || g3.listText.isEmpty() ||
                       (m_isFolder && text::trimmed(g3.titleText).isEmpty()))) {
        say(own("ComboEmpty", renaming::kComboEmptyMessage));
        thirdLanguageChoice->setCurrentIndex(m_previousChoice);
        return;
    }
    // The third group was checked just above, so the questions of confirmFields are left out for
    // this one Apply.
    m_skipValidation = true;
    if (!apply()) {
        // Group 3 keeps the texts that could not be applied.
        thirdLanguageChoice->setCurrentIndex(m_previousChoice);
        return;
    }
    // The entry is found by the number contained in its text, because the list's positions are not
    // catalogue indexes.
    const int lang =
        m_catalog
            ? m_catalog->indexOf(renaming::numberOfChoice(thirdLanguageChoice->itemText(index)))
            : -1;
    if (lang >= 0) {
        showMemo(lang);
        assignLanguage(2, lang);
    }
    m_previousChoice = index;
}

void RenameWindow::onAddLanguageClicked()
{
    const renaming::GroupFields g3 = fields(2);
    if (g3.enabled && (g3.shortText.isEmpty() || g3.listText.isEmpty())) {
        say(own("AddNeedsName", renaming::kAddNeedsNameMessage));
        return;
    }
    if (!m_catalog)
        return;
    bool ok = false;
    const QString answer = QInputDialog::getText(
        this, own("AddLanguageTitle", QStringLiteral("Добавление нового dtd")),
        own("AddLanguagePrompt",
            QStringLiteral("Введите поярдковый номер языка\rнапр. для Росии - 16")),
        QLineEdit::Normal, QStringLiteral("0"), &ok);
    if (!ok)
        return;
    // In memory like every language change: the next save writes it.
    const Result<int> added = m_session->addNewLanguage(answer);
    if (!added) {
        say(sessionMessage(added.message()));
        return;
    }
    if (added.value() < 0)
        return;
    const int index = added.value();
    const QString number = m_catalog->language(index).number;
    if (index < 2) {
        assignLanguage(index, index);
    } else {
        thirdLanguageChoice->addItem(DtdCatalog::languageDisplayName(number));
        thirdLanguageChoice->setCurrentIndex(thirdLanguageChoice->count() - 1);
        onThirdLanguageChosen(thirdLanguageChoice->count() - 1);
    }
    applyButton->setEnabled(true);
    applyAndCloseButton->setEnabled(true);
}

void RenameWindow::onForcedSaveClicked()
{
    const int lang = m_catalog ? m_catalog->currentLanguage() : -1;
    if (lang < 0)
        return;
    // The raw text: the plain one turns U+00A0 into blanks and U+2028 into
    // line breaks.
    const QStringList lines = dtdMemo->document()->toRawText().split(QChar::ParagraphSeparator);
    const QString path = m_catalog->language(lang).path;
    // One undoable command; the file is written now, as the button says.
    if (const Status s = m_session->forceSaveLanguage(lang, lines); !s) {
        say(own("ForcedSaveFailed", renaming::kForcedSaveFailedMessage).arg(path));
        return;
    }
    say(own("SavedAs", renaming::kSavedAsPrefix + QLatin1String("%1")).arg(path));
}

// Each Return searches from the top of the memo, ignoring case, so repeating it finds the same
// first match. Without a match the focus and the selection stay and searchChosen is not emitted.
void RenameWindow::onMemoSearch()
{
    const QString needle = memoSearchEdit->text();
    const int at = text::findCi(dtdMemo->toPlainText(), needle);
    if (at < 0)
        return;
    QTextCursor c(dtdMemo->document());
    c.setPosition(at);
    c.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
    dtdMemo->setTextCursor(c);
    dtdMemo->setFocus();
    emit searchChosen(needle);
}

// Selects the first occurrence of the short identifier in the memo, provided the first language's
// title is empty or occurs there. Otherwise the cursor stays where it is.
void RenameWindow::onAfterShowing()
{
    // An empty title (every shortcut) is part of any text.
    const QString memo = dtdMemo->toPlainText();
    const QString title = firstTitleEdit->text();
    if (title.isEmpty() || text::has(memo, title)) {
        const int at = text::find(memo, shortIdEdit->text());
        if (at >= 0) {
            QTextCursor c(dtdMemo->document());
            c.setPosition(at);
            c.setPosition(at + int(shortIdEdit->text().size()), QTextCursor::KeepAnchor);
            dtdMemo->setTextCursor(c);
        }
    }
}

void RenameWindow::showEntityLine(QLineEdit *edit)
{
    if (!m_catalog || m_catalog->isEmpty()) {
        say(str(ui::text::AddOneLanguage,
                QStringLiteral("Ошибка! Добавьте хотя бы один язык в список")));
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
    QLineEdit *idEdits[3] = {shortIdEdit, listIdEdit, titleIdEdit};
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
    activeFileLabel->setText(
        own("ActiveFile", renaming::kActiveFilePrefix + QLatin1String("%1"))
            .arg(DtdCatalog::languageDisplayName(m_catalog->language(lang).number)));
    const QString id = text::trimmed(identifierEdits()[kind]);
    if (group >= 0) {
        m_skipValidation = true;
        apply();
        showMemo(lang);
        selectLineOf(id);
        return;
    }
    // The language's own lines decide, not the memo the user may be editing.
    const QString langText = m_catalog->language(lang).lines().join(QLatin1Char('\n'));
    if (!(text::hasCi(langText, id) && text::hasCi(langText, u"<!ENTITY") && selectLineOf(id))) {
        dtdMemo->setTextCursor(QTextCursor(dtdMemo->document()));
        notFoundNotice->show();
        noticeTimer->start();
    }
}

// Handles the click actions and still passes the event on, so the edit places its cursor as usual.
// The first press of a double click in a group field already runs showEntityLine, before the
// copying below.
bool RenameWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click copies the name into the other two of its row.
        QLineEdit *rows[4][3] = {{shortNameEdit, listNameEdit, titleNameEdit},
                                 {firstShortEdit, firstListEdit, firstTitleEdit},
                                 {secondShortEdit, secondListEdit, secondTitleEdit},
                                 {thirdShortEdit, thirdListEdit, thirdTitleEdit}};
        for (auto &row : rows) {
            if (std::find(std::begin(row), std::end(row), edit) == std::end(row))
                continue;
            for (QLineEdit *other : row) {
                // setText emits textChanged, so copying within a group marks that group as
                // changed.
                if (other != edit)
                    other->setText(edit->text());
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress && edit != shortNameEdit &&
               edit != listNameEdit && edit != titleNameEdit) {
        showEntityLine(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void RenameWindow::onHelpClicked()
{
    // A window of its own, but a child of this one: the modal rename window
    // would otherwise block its wheel and its close button.
    auto *help = ui::named(new QScrollArea(this), "HelpWindow");
    help->setWindowFlag(Qt::Window);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(helpButton->text());
    auto *label = new QLabel(
        own("HelpText",
            QStringLiteral("short_name: имя под значком в виде сетки.\n"
                           "long_name: имя в виде списка.\n"
                           "title_name: заголовок открытой папки.\n\n"
                           "&qtn подставляет имена-сущности (&qtn_...;), тексты которых хранятся "
                           "в DTD-файле каждого языка. Отметьте «расширенное переименование в "
                           "dtd», чтобы править идентификаторы и их тексты сразу на трёх языках; "
                           "«Применить» меняет языки в памяти (их записывает сохранение меню; "
                           "«сохранить принудительно» записывает показанный язык сразу), «Отмена» "
                           "возвращает всё как было. Esc или закрытие окна после «Применить» "
                           "оставляет применённое и даёт элементу применённые определители — "
                           "одним шагом отмены.")));
    label->setObjectName(QStringLiteral("HelpText"));
    label->setWordWrap(true);
    label->setMargin(12);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The text wraps to the window's width: only a long text scrolls, downwards.
    help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    if (!m_decided && m_session && m_session->history().index() > m_snapshot.historyPosition) {
        // Esc or the close button after an Apply (or after leaving an
        // identifier field): what was applied stays, and the menu takes the
        // applied identifiers too, so menu and languages agree.
        QLineEdit *const names[3] = {shortNameEdit, listNameEdit, titleNameEdit};
        for (int k = 0; k < 3; ++k) {
            const QString id = m_snapshot.identifiers.value(k);
            if (!id.isEmpty() && (k < 2 || m_isFolder))
                names[k]->setText(QLatin1Char('&') + id + QLatin1Char(';'));
        }
        m_accepted = true;
    }
    m_decided = true;
    if (namesAsOpened())
        m_accepted = false;
    // The next opening starts from its own rules, not from this face.
    extendedBox->blockSignals(true);
    extendedBox->setChecked(false);
    extendedBox->blockSignals(false);
    afterShowTimer->stop();
    m_frameAwaited = false;
    QDialog::done(result);
}

void RenameWindow::showOwnCaptions()
{
    // The language pack's texts reach the window just before this: the
    // boxes' "Language N" would hide which language each one edits, and its
    // rows for this window's label names describe other labels of the
    // layout, while these name the menu's attributes in every language.
    QGroupBox *const boxes[3] = {firstLanguageBox, secondLanguageBox, thirdLanguageBox};
    for (int g = 0; g < 3; ++g) {
        const int lang = m_groupLanguage[g];
        // The stored indexes may belong to an earlier opening, so they are checked against the
        // catalogue before use.
        if (m_catalog && lang >= 0 && lang < m_catalog->size())
            boxes[g]->setTitle(text::literalCaption(
                DtdCatalog::languageDisplayName(m_catalog->language(lang).number)));
    }
    shortNameLabel->setText(QStringLiteral("short_name"));
    listNameLabel->setText(QStringLiteral("long_name"));
    titleNameLabel->setText(QStringLiteral("title_name"));
    shortIdLabel->setText(QStringLiteral("short"));
    listIdLabel->setText(QStringLiteral("list"));
    titleIdLabel->setText(QStringLiteral("title"));
}

void RenameWindow::showEvent(QShowEvent *event)
{
    showOwnCaptions();
    QDialog::showEvent(event);
    // Here the face is chosen and the window is not on the screen yet: the
    // place placeNear asked for can be fitted now.
    if (m_placeWanted) {
        // Without a pending request, a showing by the program fits the face at the present
        // position. A spontaneous event, such as restoring a minimised window, changes neither
        // size nor place.
        place();
    } else if (!event->spontaneous()) {
        const QRect area = workArea();
        fitFace(area);
        keepInside(pos(), area);
    }
}
