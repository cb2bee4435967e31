/*
 * Lets the user edit the hidden-UID lists held by the session, as comma-separated memos or as one
 * whole text, with tables and a name list beside them. The session's text is the truth: typed text
 * stays in the memos until sync, apply or a mode switch compares it with the snapshot taken when
 * the memo was filled and hands only real edits to the session. Session announcements come back
 * through followSession, which merges them with unapplied typing. m_matrix says whether there are
 * two lists or one and so which memo stands for which key; it must be right before layoutLists,
 * refresh or applyMemos run. refresh overwrites the list memos, so commands that must keep typed
 * text call sync first.
 */
#include "ui/persistence/hiddenuidwindow.h"

#include "base/textops.h"
#include "document/hiddenuideditor.h"
#include "document/tilebuilder.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"
#include "ui/widgetnames.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Key = HiddenUidList::ListKey;

// The window's texts come from the interface language, under the window's and control's names.
QString textOf(const AppContext &app, const char *key)
{
    return app.strings.extra(QString::fromLatin1(key));
}

// Column 1 must stay the UID: the click handlers build the entry text from it and findUid searches
// it.
QTreeWidget *table(QWidget *parent, const char *name, const QString &nameHeader)
{
    auto *t = ui::named(new QTreeWidget(parent), name);
    t->setColumnCount(2);
    t->setHeaderLabels({nameHeader, QStringLiteral("UID")});
    t->setRootIsDecorated(false);
    return t;
}

// Selects the first match only, ignoring case, and leaves the cursor alone when there is none.
// Looking for "8a" in "80,8A" finds position 3, so the anchor is set at 3 and the cursor moves to
// 5.
void selectIn(QPlainTextEdit *memo, const QString &needle)
{
    const int at = int(memo->toPlainText().indexOf(needle, 0, Qt::CaseInsensitive));
    if (at < 0)
        return;
    QTextCursor c = memo->textCursor();
    c.setPosition(at);
    c.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
}

} // namespace

// Nothing is filled in here: showEvent draws the document each time the window is shown. The
// announcer is connected after buildUi because followSession works on the controls.
HiddenUidWindow::HiddenUidWindow(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(textOf(m_app, "TForm4"));
    buildUi();
    resize(520, 365);
    connect(&m_app.session.announcer(), &SessionAnnouncer::changed, this,
            &HiddenUidWindow::followSession);
}

// connectControls comes last because it dereferences controls that the other steps create. The
// order of the build calls is also the order of the rows from top to bottom.
void HiddenUidWindow::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    buildFileRows(layout);
    buildLists(layout);
    buildTextPanel(layout);
    buildHiddenButtons();
    connectControls();
}

// The file row and the templates.
void HiddenUidWindow::buildFileRows(QVBoxLayout *layout)
{
    auto *fileRow = new QHBoxLayout;
    pathBox = ui::named(new QLineEdit(this), "Edit1");
    openButton = ui::focusOnlyButton(this, "Button1", textOf(m_app, "TForm4.Button1"));
    saveButton = ui::focusOnlyButton(this, "Button9", textOf(m_app, "TForm4.Button9"));
    helpButton = ui::focusOnlyButton(this, "BitBtn1", QStringLiteral("?"));
    fileRow->addWidget(pathBox, 1);
    for (QPushButton *b : {openButton, saveButton, helpButton})
        fileRow->addWidget(b);
    layout->addLayout(fileRow);
    auto *templates = new QHBoxLayout;
    appshellTemplate = ui::focusOnlyButton(this, "Button12", textOf(m_app, "TForm4.Button12"));
    matrixTemplate = ui::focusOnlyButton(this, "Button13", textOf(m_app, "TForm4.Button13"));
    wholeTextBox = ui::named(new QCheckBox(textOf(m_app, "TForm4.CheckBox2"), this), "CheckBox2");
    templates->addWidget(appshellTemplate);
    templates->addWidget(matrixTemplate);
    templates->addWidget(wholeTextBox);
    layout->addLayout(templates);
}

// The two lists and the commands between them.
void HiddenUidWindow::buildLists(QVBoxLayout *layout)
{
    auto *grid = new QGridLayout;
    everywhereHeading = ui::named(new QLabel(textOf(m_app, "TForm4.Label7"), this), "Label7");
    menuHeading = ui::named(new QLabel(textOf(m_app, "TForm4.Label6"), this), "Label6");
    everywhereTable = table(this, "ListView1", textOf(m_app, "TForm4.NameColumn"));
    menuTable = table(this, "ListView2", textOf(m_app, "TForm4.NameColumn"));
    // The long headings wrap over their tables instead of widening the
    // window past a small screen.
    for (QLabel *heading : {everywhereHeading, menuHeading})
        heading->setWordWrap(true);
    grid->addWidget(everywhereHeading, 0, 0);
    grid->addWidget(menuHeading, 0, 1);
    grid->addWidget(everywhereTable, 1, 0);
    grid->addWidget(menuTable, 1, 1);
    auto *commands = new QVBoxLayout;
    uidEntry = ui::named(new QLineEdit(QStringLiteral("0x"), this), "Edit2");
    // Ten characters are the "0x" prefix plus eight more. Text set by code, such as a clicked
    // table row, is cut to the same length.
    uidEntry->setMaxLength(10);
    addMenuButton = ui::focusOnlyButton(this, "Button2", textOf(m_app, "TForm4.Button2"));
    addEverywhereButton = ui::focusOnlyButton(this, "Button3", textOf(m_app, "TForm4.Button3"));
    removeButton = ui::focusOnlyButton(this, "Button4", textOf(m_app, "TForm4.Button4"));
    findButton = ui::focusOnlyButton(this, "Button5", QStringLiteral("find"));
    nameSearch = ui::named(new QLineEdit(this), "Edit3");
    findNameButton = ui::focusOnlyButton(this, "Button8", QStringLiteral("find"));
    nameList = ui::named(new QListWidget(this), "ListBox1");
    commands->addWidget(uidEntry);
    for (QWidget *w :
         {static_cast<QWidget *>(addMenuButton), static_cast<QWidget *>(addEverywhereButton),
          static_cast<QWidget *>(removeButton), static_cast<QWidget *>(findButton)})
        commands->addWidget(w);
    auto *search = new QHBoxLayout;
    search->addWidget(nameSearch);
    search->addWidget(findNameButton);
    commands->addLayout(search);
    commands->addWidget(nameList, 1);
    grid->addLayout(commands, 0, 2, 2, 1);
    layout->addLayout(grid, 1);
}

// The length notice and the whole-text panel.
void HiddenUidWindow::buildTextPanel(QVBoxLayout *layout)
{
    limitWarning = ui::named(new QLabel(textOf(m_app, "TForm4.Label8"), this), "Label8");
    limitWarning->setWordWrap(true);
    lengthLabel = ui::named(new QLabel(this), "Label9");
    layout->addWidget(limitWarning);
    layout->addWidget(lengthLabel);
    auto *toggles = new QHBoxLayout;
    collapseButton = ui::named(new QToolButton(this), "Image1");
    collapseButton->setArrowType(Qt::UpArrow);
    expandButton = ui::named(new QToolButton(this), "Image2");
    expandButton->setArrowType(Qt::DownArrow);
    toggles->addWidget(collapseButton);
    toggles->addWidget(expandButton);
    toggles->addStretch();
    layout->addLayout(toggles);
    // Both memos live in one panel so that the toggle buttons fold them away together. While it is
    // folded secondMemo also counts as not visible, which makes findUid pass over it.
    memoPanel = ui::named(new QWidget(this), "Panel3");
    auto *memos = new QVBoxLayout(memoPanel);
    memos->setContentsMargins(0, 0, 0, 0);
    firstMemo = ui::named(new QPlainTextEdit(memoPanel), "Memo1");
    secondMemo = ui::named(new QPlainTextEdit(memoPanel), "Memo2");
    memos->addWidget(firstMemo);
    memos->addWidget(secondMemo);
    layout->addWidget(memoPanel);
}

// The whole-text mode's buttons, shown with it.
void HiddenUidWindow::buildHiddenButtons()
{
    evaluateButton = ui::focusOnlyButton(this, "Button7", QStringLiteral("->"));
    applyButton = ui::focusOnlyButton(this, "Button14", textOf(m_app, "TForm4.Button14"));
    applyRefreshButton = ui::focusOnlyButton(this, "Button15", QStringLiteral("refresh"));
    refreshButton = ui::focusOnlyButton(this, "Button6", QStringLiteral("Refresh Memos"));
    reloadButton = ui::focusOnlyButton(this, "Button10", QStringLiteral("Reload"));
    for (QPushButton *b :
         {evaluateButton, applyButton, applyRefreshButton, refreshButton, reloadButton})
        b->hide();
}

// What the controls do.
void HiddenUidWindow::connectControls()
{
    connect(openButton, &QPushButton::clicked, this, &HiddenUidWindow::onOpenClicked);
    connect(saveButton, &QPushButton::clicked, this, &HiddenUidWindow::onSaveClicked);
    connect(appshellTemplate, &QPushButton::clicked, this, [this] { loadTemplate(false); });
    connect(matrixTemplate, &QPushButton::clicked, this, [this] { loadTemplate(true); });
    connect(addMenuButton, &QPushButton::clicked, this, [this] { addUid(false); });
    connect(addEverywhereButton, &QPushButton::clicked, this, [this] { addUid(true); });
    connect(removeButton, &QPushButton::clicked, this, &HiddenUidWindow::removeUid);
    connect(findButton, &QPushButton::clicked, this, &HiddenUidWindow::findUid);
    connect(findNameButton, &QPushButton::clicked, this, &HiddenUidWindow::findName);
    connect(nameSearch, &QLineEdit::returnPressed, this, &HiddenUidWindow::findName);
    connect(uidEntry, &QLineEdit::returnPressed, this, &HiddenUidWindow::findUid);
    connect(wholeTextBox, &QCheckBox::toggled, this, &HiddenUidWindow::setWholeText);
    connect(evaluateButton, &QPushButton::clicked, this, &HiddenUidWindow::evaluate);
    connect(applyButton, &QPushButton::clicked, this, &HiddenUidWindow::apply);
    // The order matters: refresh refills the memos from the session, so what was typed has to be
    // applied before it.
    connect(applyRefreshButton, &QPushButton::clicked, this, [this] {
        apply();
        refresh();
    });
    connect(refreshButton, &QPushButton::clicked, this, &HiddenUidWindow::refresh);
    connect(reloadButton, &QPushButton::clicked, this, &HiddenUidWindow::reloadNames);
    connect(helpButton, &QPushButton::clicked, this,
            [this] { say(QMessageBox::Information, textOf(m_app, "TForm4.Help")); });
    connect(collapseButton, &QToolButton::clicked, this, [this] { memoPanel->hide(); });
    connect(expandButton, &QToolButton::clicked, this, [this] { memoPanel->show(); });
    // Correcting the entry with setText fires this handler again with the settled text, so the
    // outer call returns and leaves the evaluation to the inner one. This ends only because
    // settling an already settled text leaves it unchanged.
    connect(uidEntry, &QLineEdit::textChanged, this, [this](const QString &typed) {
        const QString settled = hiddenedit::settledEntry(typed);
        if (settled != typed) {
            uidEntry->setText(settled);
            return;
        }
        // A complete UID goes to evaluate, which also applies pending memo edits. Anything else
        // just turns the three commands off, so half-typed entries never touch the session.
        if (hiddenedit::entryUid(typed))
            evaluate();
        else
            for (QPushButton *b : {addMenuButton, addEverywhereButton, removeButton})
                b->setEnabled(false);
    });
    connect(firstMemo, &QPlainTextEdit::textChanged, this, [this] { updateLength(false); });
    connect(secondMemo, &QPlainTextEdit::textChanged, this, [this] { updateLength(true); });
    connect(nameList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        uidEntry->setText(hiddenedit::lineUid(item->text()));
    });
    // Double-clicking toggles the UID. If setText changes the entry, evaluate runs before it
    // returns, so the add button's state already tells whether this UID can still be added;
    // otherwise it is taken as listed and removed.
    connect(nameList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        uidEntry->setText(hiddenedit::lineUid(item->text()));
        if (addMenuButton->isEnabled())
            addUid(false);
        else
            removeUid();
    });
    for (QTreeWidget *t : {everywhereTable, menuTable}) {
        // The row is read before setText and not used afterwards: setText can lead through
        // evaluate and sync to a session change, and fillTables deletes the rows when it redraws.
        connect(t, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row) {
            uidEntry->setText(QStringLiteral("0x") + row->text(1));
        });
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) {
            uidEntry->setText(QStringLiteral("0x") + row->text(1));
            removeUid();
        });
    }
}

QMessageBox::StandardButton HiddenUidWindow::say(QMessageBox::Icon icon, const QString &coreText)
{
    return MessageBox::show(this, m_app.strings, icon, coreText, QMessageBox::Ok, windowTitle());
}

// Gives an empty string when the entry holds no valid UID; evaluate relies on that to switch the
// commands off.
QString HiddenUidWindow::workingUid() const
{
    return hiddenedit::entryUid(uidEntry->text()).value_or(QString());
}

// Tells the owner, if it has set the callback, that the hidden text has changed. The callback is
// optional, hence the test.
void HiddenUidWindow::changed()
{
    if (listsChanged)
        listsChanged();
}

// Everything is redrawn from the session on showing, because followSession ignores changes while
// the window is hidden. showDocument goes first since it sets m_matrix, which refresh needs to
// choose the key for each memo.
void HiddenUidWindow::showEvent(QShowEvent *event)
{
    showDocument();
    if (wholeTextBox->isChecked())
        showWholeText();
    refresh();
    reloadNames();
    QDialog::showEvent(event);
}

// List edits are applied before the dialog hides, since the next showEvent refills the memos and
// would lose them. In whole-text mode, closing applies nothing.
void HiddenUidWindow::reject()
{
    // The close button comes here too (QDialog's closeEvent rejects).
    if (!wholeTextBox->isChecked())
        apply();
    QDialog::reject();
}

// Chooses what the path box says: a prompt when the text is blank, else the file's path, else a
// notice for a loaded template. In any other state the box keeps what it had. It also records the
// path and source state that followSession compares to notice another file.
void HiddenUidWindow::showDocument()
{
    if (text::trimmed(m_app.hidden.text()).isEmpty())
        pathBox->setText(m_app.strings.text(Message(msg::HiddenFileChoose)));
    else if (!m_app.hidden.path().isEmpty())
        pathBox->setText(m_app.hidden.path());
    else if (m_app.hidden.sourceState() == HiddenUidList::SourceState::NotLoad)
        pathBox->setText(m_app.strings.text(Message(msg::HiddenFileTemplateLoaded)));
    m_matrix = m_app.hidden.hasKeyALine();
    m_shownPath = m_app.hidden.path();
    m_shownSource = m_app.hidden.sourceState();
    layoutLists();
}

void HiddenUidWindow::followSession(SessionChanges what)
{
    // A hidden window holds nothing to apply; showing it redraws everything.
    if (!isVisible() || m_switchingMode)
        return;
    // A hidden-UID file opened on its own is another document for this window.
    const bool otherFile =
        m_app.hidden.path() != m_shownPath || m_app.hidden.sourceState() != m_shownSource;
    if (what & SessionChange::Document || otherFile) {
        // What was typed belongs to the document that went.
        showDocument();
        if (wholeTextBox->isChecked())
            showWholeText();
        refresh();
        reloadNames();
        return;
    }
    // Name and language changes pass this test too, without touching the memos: the tables show
    // resolved names, so fillTables has to look them up again.
    if (!(what & (SessionChange::HiddenText | SessionChange::NameLists | SessionChange::Languages)))
        return;
    if (what & SessionChange::HiddenText) {
        if (wholeTextBox->isChecked()) {
            // Typing in the whole text is kept; applying it then is refused
            // unless the text is still the one it was typed over.
            if (firstMemo->toPlainText() == m_shownWhole ||
                wholeTextFromMemo() == m_app.hidden.text())
                showWholeText();
        } else {
            // A three-way merge for one memo: shown is the list it was filled with, typed is what
            // it holds now, current is the session's list. With nothing typed, current simply
            // replaces the text; otherwise the user's edits are carried over to current.
            auto rebase = [this](QPlainTextEdit *memo, QString &shown, Key key) {
                const QString current = m_app.hidden.listEntries(key).join(u',');
                const QString typed = memo->toPlainText();
                const QString next =
                    typed == shown ? current : hiddenedit::rebasedList(shown, typed, current);
                // The snapshot moves to the session's list even if the memo's text stays as it is;
                // otherwise the next comparison would measure the typing against an outdated base.
                shown = current;
                if (next != typed) {
                    // setPlainText sends the cursor back to the start, so its position is saved
                    // and restored. It is clamped because Qt refuses a position past the end: a
                    // cursor at 12 in a text now 9 long goes to 9.
                    const int cursor = memo->textCursor().position();
                    memo->setPlainText(next);
                    QTextCursor c = memo->textCursor();
                    c.setPosition(std::min(cursor, int(next.size())));
                    memo->setTextCursor(c);
                }
            };
            // With two lists the first memo holds KeyA and the second Key8; with one list the
            // first memo holds Key8. refresh and applyMemos must use the same mapping.
            if (m_matrix) {
                rebase(firstMemo, m_shownFirst, Key::KeyA);
                rebase(secondMemo, m_shownSecond, Key::Key8);
            } else {
                rebase(firstMemo, m_shownFirst, Key::Key8);
            }
        }
    }
    fillTables();
    if (what & SessionChange::NameLists) {
        // reloadNames jumps to the first row, so the old row number is put back if the list still
        // reaches that far. It is a position, not a name: another line may stand there now.
        const int row = nameList->currentRow();
        reloadNames();
        if (row >= 0 && row < nameList->count())
            nameList->setCurrentRow(row);
    } else {
        boldListedNames();
    }
}

// Changes only the fonts of the existing items, so the current row and scroll position survive,
// unlike with reloadNames.
void HiddenUidWindow::boldListedNames()
{
    for (int i = 0; i < nameList->count(); ++i) {
        QListWidgetItem *item = nameList->item(i);
        QFont f = item->font();
        f.setBold(hiddenedit::isListed(item->text(), m_app.hidden));
        item->setFont(f);
    }
}

// Derives visibility from m_matrix and the whole-text box and fills no memo or table, so callers
// follow it with refresh or showWholeText. In whole-text mode only the first memo is left to hold
// the text.
void HiddenUidWindow::layoutLists()
{
    const bool whole = wholeTextBox->isChecked();
    everywhereHeading->setVisible(m_matrix && !whole);
    menuHeading->setVisible(!whole);
    menuHeading->setText(textOf(m_app, "TForm4.Label6"));
    everywhereTable->setVisible(!whole);
    menuTable->setVisible(m_matrix && !whole);
    secondMemo->setVisible(m_matrix && !whole);
    addEverywhereButton->setVisible(m_matrix);
    limitWarning->setVisible(!whole);
    lengthLabel->setVisible(!whole);
}

// Commands that read or replace the session's lists call this first, so that they work on what the
// user sees and the later refill does not drop typed text.
void HiddenUidWindow::sync()
{
    if (wholeTextBox->isChecked())
        applyWholeText();
    else
        apply();
}

void HiddenUidWindow::applyWholeText()
{
    // Compared with the text as the memo gave it back, not with the session's, so differing line
    // breaks do not count as an edit.
    if (firstMemo->toPlainText() == m_shownWhole)
        return;
    // The session's text has changed since the memo was filled, and a whole text cannot be merged
    // like a list. The user is warned, and the memo goes back to the session's text without the
    // typing.
    if (m_app.hidden.text() != m_shownWholeSource) {
        say(QMessageBox::Warning, textOf(m_app, "TForm4.ChangedMeanwhile"));
        showWholeText();
        return;
    }
    const QString typed = wholeTextFromMemo();
    if (typed != m_app.hidden.text()) {
        if (Status s = m_app.session.setHiddenText(typed); !s)
            fail(s);
        changed();
    }
    showWholeText();
}

// Takes two snapshots: the memo's text as read back, to detect typing, and the session's raw text,
// to detect changes made elsewhere. The replacement works on a copy, so the session's line breaks
// stay as they are.
void HiddenUidWindow::showWholeText()
{
    firstMemo->setPlainText(
        QString(m_app.hidden.text()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_shownWhole = firstMemo->toPlainText();
    m_shownWholeSource = m_app.hidden.text();
}

void HiddenUidWindow::apply()
{
    if (!wholeTextBox->isChecked())
        applyMemos();
}

// Does not test the whole-text box, unlike apply: setWholeText calls this when the box is already
// ticked but the memos still hold the lists.
void HiddenUidWindow::applyMemos()
{
    const QString first = firstMemo->toPlainText();
    const QString second = secondMemo->toPlainText();
    // A memo the user did not type in applies nothing: the session may hold
    // a newer list than it was filled with.
    if (first == m_shownFirst && (!m_matrix || second == m_shownSecond))
        return;
    // What was typed, laid over the list as the session holds it now.
    auto listFor = [this](const QString &typed, const QString &shown, Key key) {
        const QString current = m_app.hidden.listEntries(key).join(u',');
        // An untouched list is passed on as the session's own list text, not as entries joined
        // anew. The same is done below when the merge changes nothing.
        if (typed == shown)
            return m_app.hidden.listText(key);
        const QString next = hiddenedit::rebasedList(shown, typed, current);
        return next == current ? m_app.hidden.listText(key) : next;
    };
    // The text is copied beforehand because success alone does not mean a change; listsChanged is
    // called only if the text really differs.
    const QString before = m_app.hidden.text();
    // The session takes the Key8 list first and the KeyA list second, the reverse of the memo
    // order. With one list there is no KeyA value to pass, hence nullopt.
    const Status s =
        m_matrix
            ? m_app.session.applyHiddenLists(listFor(second, m_shownSecond, Key::Key8),
                                             listFor(first, m_shownFirst, Key::KeyA))
            : m_app.session.applyHiddenLists(listFor(first, m_shownFirst, Key::Key8), std::nullopt);
    if (!s)
        fail(s);
    else if (m_app.hidden.text() != before)
        changed();
}

// Replaces the list memos without asking, so unapplied typing is lost unless it was applied
// before. In whole-text mode the memo is left alone and only the tables are refilled.
void HiddenUidWindow::refresh()
{
    if (!wholeTextBox->isChecked()) {
        auto list = [this](Key key) { return m_app.hidden.listEntries(key).join(u','); };
        if (m_matrix) {
            fillMemo(firstMemo, m_shownFirst, list(Key::KeyA));
            fillMemo(secondMemo, m_shownSecond, list(Key::Key8));
        } else {
            fillMemo(firstMemo, m_shownFirst, list(Key::Key8));
            // The unused second memo is emptied along with its snapshot, so no leftover text from
            // a two-list document can look like typing.
            fillMemo(secondMemo, m_shownSecond, QString());
        }
    }
    fillTables();
    // Filling the second memo can leave the label in the form meant for edits there; this sets it
    // back to the general one.
    updateLength(false);
}

// The snapshot is read back from the memo instead of copied from list, so that any normalising by
// the control is not mistaken for typing.
void HiddenUidWindow::fillMemo(QPlainTextEdit *memo, QString &shown, const QString &list)
{
    memo->setPlainText(list);
    shown = memo->toPlainText();
}

// Shows the session's lists, not unapplied memo text. The resolver is built anew on each call, so
// changed names, dialect or DTD take effect; an empty DTD is passed as null.
void HiddenUidWindow::fillTables()
{
    everywhereTable->clear();
    menuTable->clear();
    const NameResolver resolver(m_app.names, m_app.document.dialect(),
                                m_app.dtd.isEmpty() ? nullptr : &m_app.dtd);
    auto nameOf = [&resolver](const QString &uid) { return resolver.resolveCaption(uid); };
    auto fill = [&](Key key, QTreeWidget *t) {
        for (const hiddenedit::Row &r : hiddenedit::rows(m_app.hidden, key, nameOf))
            t->addTopLevelItem(new QTreeWidgetItem({r.name, r.uid}));
    };
    fill(Key::Key8, everywhereTable);
    if (m_matrix)
        fill(Key::KeyA, menuTable);
}

// The lengths count every character of the memos, commas included: "80,8A" is 5. hiddenedit
// decides whether the label turns red, while the wording comes from the interface language.
void HiddenUidWindow::updateLength(bool secondChanged)
{
    if (wholeTextBox->isChecked())
        return;
    const auto label =
        hiddenedit::lengthLabel(int(firstMemo->toPlainText().size()),
                                int(secondMemo->toPlainText().size()), m_matrix, secondChanged);
    // The core's figures, in the interface language.
    const char *key = secondChanged ? "TForm4.LengthBoth"
                      : m_matrix    ? "TForm4.LengthMatrix"
                                    : "TForm4.LengthOne";
    lengthLabel->setText(textOf(m_app, key)
                             .arg(QString::number(firstMemo->toPlainText().size()),
                                  QString::number(secondMemo->toPlainText().size())));
    lengthLabel->setStyleSheet(label.red ? QStringLiteral("color: red") : QString());
}

void HiddenUidWindow::reloadNames()
{
    nameList->clear();
    for (const QString &line : hiddenedit::nameListLines(m_app.names.uidLines())) {
        auto *item = new QListWidgetItem(line, nameList);
        QFont f = item->font();
        f.setBold(hiddenedit::isListed(line, m_app.hidden));
        item->setFont(f);
    }
    // Setting the current row in code does not emit itemClicked, so the UID entry keeps its text.
    if (nameList->count() > 0)
        nameList->setCurrentRow(0);
}

// Pending edits are applied first, so the commands are judged against the lists as typed. If the
// UID can be removed, it is listed somewhere, and findUid then selects it.
void HiddenUidWindow::evaluate()
{
    sync();
    const QString uid = workingUid();
    if (uid.isEmpty()) {
        for (QPushButton *b : {addMenuButton, addEverywhereButton, removeButton})
            b->setEnabled(false);
        return;
    }
    const hiddenedit::Commands c = hiddenedit::evaluate(m_app.hidden, uid);
    addMenuButton->setEnabled(c.addMenu);
    addEverywhereButton->setEnabled(c.addEverywhere);
    removeButton->setEnabled(c.remove);
    if (c.remove)
        findUid();
}

void HiddenUidWindow::addUid(bool everywhere)
{
    if (m_app.hidden.text().isEmpty()) {
        if (Status s = m_app.session.setHiddenText(hiddenedit::kNoFileNotice); !s)
            fail(s);
        // Without this the whole-text snapshots would still belong to the empty text, and with
        // typing in the memo the sync below would report a change made meanwhile.
        if (wholeTextBox->isChecked())
            showWholeText();
    }
    sync();
    const Key key = everywhere ? Key::Key8 : hiddenedit::menuKey(m_matrix);
    if (auto added = m_app.session.addHiddenUid(workingUid(), key); !added) {
        fail(added);
        return;
    }
    afterListChange();
    // The lists now contain the UID, so the buttons are worked out again. The sync inside finds
    // nothing to apply, as the memos have just been refilled.
    evaluate();
}

void HiddenUidWindow::removeUid()
{
    sync();
    if (auto removed = m_app.session.removeHiddenUid(workingUid()); !removed) {
        fail(removed);
        return;
    }
    afterListChange();
    addMenuButton->setEnabled(true);
    addEverywhereButton->setEnabled(true);
    removeButton->setEnabled(false);
}

// refresh skips the memo in whole-text mode, so showWholeText has to update it there. reloadNames
// renews the bold marks and puts the current row back to the top.
void HiddenUidWindow::afterListChange()
{
    changed();
    if (wholeTextBox->isChecked())
        showWholeText();
    refresh();
    reloadNames();
}

// Searches for the entry as typed instead of workingUid, so an incomplete UID is found too: "0x8A"
// becomes "8a" and matches regardless of case. A bare "0x" stops here, since an empty needle would
// match everything.
void HiddenUidWindow::findUid()
{
    QString s = uidEntry->text().toLower();
    if (s.startsWith(QLatin1String("0x")))
        s = s.mid(2);
    if (s.isEmpty())
        return;
    if (firstMemo->toPlainText().contains(s, Qt::CaseInsensitive))
        selectIn(firstMemo, s);
    else if (secondMemo->isVisible())
        selectIn(secondMemo, s);
    for (QTreeWidget *t : {everywhereTable, menuTable}) {
        // Only the first table with a hit gets a current row; menuTable is searched when
        // everywhereTable has none.
        const auto found = t->findItems(s, Qt::MatchContains, 1);
        if (!found.isEmpty()) {
            t->setCurrentItem(found.first());
            return;
        }
    }
}

void HiddenUidWindow::findName()
{
    QStringList lines;
    for (int i = 0; i < nameList->count(); ++i)
        lines << nameList->item(i)->text();
    const int row = hiddenedit::findLine(lines, nameSearch->text(), nameList->currentRow());
    if (row < 0)
        return;
    nameList->setCurrentRow(row);
    // Changing the entry fires its textChanged handler, which sets the command buttons for the UID
    // found.
    uidEntry->setText(hiddenedit::lineUid(lines[row]));
}

void HiddenUidWindow::onOpenClicked()
{
    const QString file =
        chooseOpenFile ? chooseOpenFile()
                       : QFileDialog::getOpenFileName(this, textOf(m_app, "TForm4.OpenDialog"),
                                                      HiddenUidList::kFileName,
                                                      QStringLiteral("*.txt (*.txt);;all (*)"));
    if (file.isEmpty())
        return;
    // Only the hidden-UID text is read here: a menu or an archive would
    // replace the document behind the main window's back.
    const opening::OpenTarget target = opening::resolveOpenPath(file);
    // A missing file is let through so that session.open deals with it and any failure is shown by
    // fail.
    if (target.route != opening::OpenRoute::HiddenUidFile &&
        target.route != opening::OpenRoute::FolderHiddenOnly &&
        target.route != opening::OpenRoute::Missing) {
        say(QMessageBox::Warning, textOf(m_app, "TForm4.NotHiddenFile").arg(file));
        return;
    }
    // Typed edits go into the session before confirmReplacing is asked, so the question concerns
    // the text as the user last saw it.
    sync();
    if (confirmReplacing && !confirmReplacing(target))
        return;
    if (const OpenReport opened = m_app.session.open(target); !opened.status) {
        fail(opened.status);
        return;
    }
    pathBox->setText(file);
    if (wholeTextBox->isChecked())
        showWholeText();
    // The new file may have a different number of lists, so m_matrix is settled before layoutLists
    // and refresh use it.
    m_matrix = m_app.hidden.hasKeyALine();
    layoutLists();
    refresh();
    reloadNames();
    changed();
}

void HiddenUidWindow::onSaveClicked()
{
    sync();
    refresh();
    // The path box may hold a message instead of a path, for instance after a template was loaded.
    // Its text is proposed only if it contains the usual file name; otherwise that name alone is
    // used.
    const QString defaultName = pathBox->text().contains(HiddenUidList::kFileName)
                                    ? pathBox->text()
                                    : HiddenUidList::kFileName;
    const QString file =
        chooseSaveFile ? chooseSaveFile(defaultName)
                       : QFileDialog::getSaveFileName(this, QString(), defaultName,
                                                      QStringLiteral("*.txt (*.txt);;all (*)"));
    if (file.isEmpty())
        return;
    if (Status saved = m_app.session.saveHiddenUidFile(file); !saved) {
        fail(saved);
        return;
    }
    pathBox->setText(file);
}

// Pending edits are not synced, because the template replaces the whole text. The layout follows
// the template chosen, not the KeyA line.
void HiddenUidWindow::loadTemplate(bool matrix)
{
    m_matrix = matrix;
    if (Status s = m_app.session.loadHiddenTemplate(matrix ? HiddenUidList::Kind::Matrix
                                                           : HiddenUidList::Kind::Appshell);
        !s)
        fail(s);
    pathBox->setText(m_app.strings.text(Message(msg::HiddenFileTemplateLoaded)));
    if (wholeTextBox->isChecked())
        showWholeText();
    for (QPushButton *b : {addMenuButton, addEverywhereButton, removeButton})
        b->setEnabled(false);
    layoutLists();
    refresh();
    reloadNames();
    changed();
}

void HiddenUidWindow::setWholeText(bool on)
{
    // The box has already changed while the first memo still holds the other mode's content. Were
    // followSession to act on a change applied here, it could merge the whole text as if it were a
    // list, so it is held off until the guard resets the flag on either return.
    m_switchingMode = true;
    const auto resume = qScopeGuard([this] { m_switchingMode = false; });
    if (on) {
        // The lists as typed go into the text before it is shown whole.
        applyMemos();
        layoutLists();
        // The panel may have been folded away, and it is the only place the whole text is shown.
        memoPanel->show();
        showWholeText();
        selectIn(firstMemo, m_app.hidden.listText(Key::Key8));
        return;
    }
    applyWholeText();
    // Editing the whole text may have added or removed the KeyA line, so the number of lists is
    // determined again before the memos are refilled.
    m_matrix = m_app.hidden.hasKeyALine();
    layoutLists();
    refresh();
}

// Restores the session text's line breaks. CRLF is used if that text has any, or has no line break
// at all; only a text with bare line feeds keeps them. If the session holds "a" and the memo "a"
// and "b" on two lines, the result is "a\r\nb".
QString HiddenUidWindow::wholeTextFromMemo() const
{
    // The memo shows one line break per line; the file keeps its own.
    const bool crlf =
        m_app.hidden.text().contains(QLatin1String("\r\n")) || !m_app.hidden.text().contains(u'\n');
    QString typed = firstMemo->toPlainText();
    if (crlf)
        typed.replace(u'\n', QLatin1String("\r\n"));
    return typed;
}

void HiddenUidWindow::fail(const Status &failure)
{
    MessageBox::warn(this, m_app.strings, failure, windowTitle());
}
