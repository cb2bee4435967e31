// MainWindow's text pane: showing the text, hand edits and their Apply, search and highlighting.
#include "base/textops.h"
#include "document/textpane.h"
#include "options/uitexts.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>

namespace {

constexpr int kNotFoundFlashMs = 600;
constexpr int kNoticeMs = 6000;

// The lowest byte is red and the third is blue, the reverse of Qt's usual hex order: 0xFF8000
// gives red 0, green 128, blue 255.
QColor fromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

// Makes the pane mirror the document again. The position map and the raw text are renewed together
// with the contents, because highlightElement translates through the one and noticeHandEdits
// compares with the other. The pane then holds no hand edits, so the blinking ends.
void MainWindow::showTextInPane()
{
    m_paneMap = PaneTextMap(m_app.document.text());
    m_paneRaw = PaneTextMap::rawPaneText(m_app.document.text());
    // Old ranges mean nothing in the new text. Left in place, an element with the same start and
    // end would count as already marked and get no highlight.
    m_lastHighlight = {-1, -1};
    m_enlarged = {-1, -1};
    textPane->setExtraSelections({});
    textPane->setPlainText(PaneTextMap::paneText(m_app.document.text()));
    stopBlinking();
}

// The running timer is itself the flag for pending hand edits: confirmHandEdits and
// highlightElement ask it. Edits that are undone back to the shown text clear the flag again, and
// a hidden pane counts as unedited.
void MainWindow::noticeHandEdits()
{
    // The raw text keeps no-break spaces and line separators that the plain
    // text would turn into blanks and line breaks.
    if (textPane->isVisible() && textPane->document()->toRawText() != m_paneRaw) {
        // Starting an active timer would restart its interval, and steady typing would then hold
        // back the blinking.
        if (!handEditTimer->isActive())
            handEditTimer->start();
    } else {
        stopBlinking();
    }
}

void MainWindow::setApplyButtonLarge(bool large)
{
    // Grows and shrinks around its centre. A flat button of a larger size
    // alone looks the same (its picture keeps its size), so the large look
    // also has a raised frame and a larger picture.
    applyButton->setFixedSize(large ? 32 : 26, large ? 32 : 26);
    applyButton->setIconSize(large ? QSize(28, 28) : QSize(20, 20));
    applyButton->setAutoRaise(!large);
    // The centre stays at 16: 0 + 32 / 2 when large, 3 + 26 / 2 when small.
    applyButton->move(large ? 0 : 3, large ? 0 : 3);
}

// Besides ending the blinking this declares that no hand edits are pending. The size is reset
// because the timer may stop while the button is large.
void MainWindow::stopBlinking()
{
    handEditTimer->stop();
    setApplyButtonLarge(false);
}

void MainWindow::onHandEditTimer()
{
    // The button's width is the blink state, so 26 must match the small size in
    // setApplyButtonLarge.
    setApplyButtonLarge(applyButton->width() == 26);
}

// Returns true once the user has chosen Yes or No; the text or the tiles may then be different, so
// a caller should drop what it was about to do. False means that nothing was pending or that the
// user cancelled.
bool MainWindow::confirmHandEdits()
{
    if (!handEditTimer->isActive())
        return false;
    // Esc and the close button answer Cancel, which keeps the hand edits:
    // with Yes and No alone Qt would take them as No and discard them.
    const auto answer = MessageBox::show(
        this, m_app.strings, QMessageBox::Question, str(ui::text::HandEditsApply),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {}, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        applyPaneText();
        return true;
    }
    if (answer == QMessageBox::No) {
        stopBlinking();
        showTextInPane();
        // Refilling the pane removed the highlight, so the selected tile is handled as if it had
        // just been chosen.
        if (tileGrid->count() > 0)
            tileSelected(tileGrid->selectedIndex());
        return true;
    }
    return false;
}

// Ends the pending state first, then hands the pane's text to the session. The raw text is used so
// that workingText still sees the special blanks and separators. On an error the typed text stays
// in the pane.
void MainWindow::applyPaneText()
{
    stopBlinking();
    m_app.session.setFixedDialect(m_dialectFixedByHand);
    const auto applied =
        m_app.session.applyText(PaneTextMap::workingText(textPane->document()->toRawText()));
    if (!applied) {
        MessageBox::warn(this, m_app.strings, applied);
        return;
    }
    if (applied.value() == Outcome::Unchanged)
        return; // an empty pane changes nothing
    showRootAfterTextChange();
}

// Shows the root folder whatever folder was open before, with the first tile as the one to select.
// The pane is refilled first, since a highlight set while the scan is shown needs the new position
// map.
void MainWindow::showRootAfterTextChange()
{
    showTextInPane();
    folderTitle->setText(str(ui::text::RootFolder));
    folderTitle->setToolTip(str(ui::text::RootFolder));
    upButton->setEnabled(false);
    showScan(m_app.session.lastScan(), 0, rootEmptyText());
    toRootButton->setEnabled(true);
    refreshButton->setEnabled(true);
}

void MainWindow::onSearchEntered()
{
    const QString needle = searchBox->text();
    if (needle.isEmpty())
        return;
    // Each entry searches from the start of the text; findNextInText goes on from there.
    const int at = textpane::findNext(textPane->toPlainText(), needle, 0);
    if (at < 0) {
        showNotice(extra("TForm1.NotFound").arg(needle));
        // The box blinks once so the eye finds where the answer came from.
        searchBox->setStyleSheet(QStringLiteral("QLineEdit { background: #ffb0b0; }"));
        // The box is the timer's context object, so the call is dropped if the box is destroyed in
        // the meantime.
        QTimer::singleShot(kNotFoundFlashMs, searchBox,
                           [box = searchBox] { box->setStyleSheet({}); });
        return;
    }
    QTextCursor c(textPane->document());
    c.setPosition(at);
    // Keeping the anchor selects the match: a needle of 4 characters found at 10 selects 10 to 14.
    // findNextInText recognises this selection as the last hit.
    c.setPosition(at + int(needle.size()), QTextCursor::KeepAnchor);
    textPane->setTextCursor(c);
    textPane->setFocus();
}

void MainWindow::showNotice(const QString &text)
{
    noticeLabel->setText(text);
    noticeLabel->setToolTip(text);
    QTimer::singleShot(kNoticeMs, noticeLabel, [label = noticeLabel, text] {
        // A different notice shown in the meantime stays; the older timer must not wipe it.
        if (label->text() == text)
            label->clear();
    });
}

// Returns true when the selection is the search text, even if no further match follows, and false
// when there is no search to continue. A null pane stands for the main text pane.
bool MainWindow::findNextInText(QPlainTextEdit *pane)
{
    if (!pane)
        pane = textPane;
    const QString needle = searchBox->text();
    const QTextCursor sel = pane->textCursor();
    if (!sel.hasSelection() || needle.isEmpty() ||
        sel.selectedText().compare(needle, Qt::CaseInsensitive) != 0)
        return false;
    // Starts behind the selected match, otherwise the same one would be found again.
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
    // The list holds bare pointers, so an entry has to leave it when its pane dies. By then just
    // the address may be used, which is enough for the comparison.
    connect(memo, &QObject::destroyed, this,
            [this](QObject *gone) { m_searchMemos.removeAll(gone); });
}

void MainWindow::setSearchText(const QString &text)
{
    searchBox->setText(text);
}

void MainWindow::showPaneMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RichPopup"));
    const bool selection = textPane->textCursor().hasSelection();
    const auto text = [this](const char *key) {
        return m_app.strings.extra(QString::fromLatin1(key));
    };
    QAction *undo = menu.addAction(text("RichPopup.Undo"), textPane, &QPlainTextEdit::undo);
    undo->setEnabled(textPane->document()->isUndoAvailable());
    QAction *search = menu.addAction(m_app.strings.menuCaption(QStringLiteral("SearchSel")), this,
                                     &MainWindow::searchSelection);
    search->setObjectName(QStringLiteral("SearchSel"));
    search->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(text("RichPopup.Cut"), textPane, &QPlainTextEdit::cut)->setEnabled(selection);
    menu.addAction(text("RichPopup.Copy"), textPane, &QPlainTextEdit::copy)->setEnabled(selection);
    // Paste is offered just when the clipboard holds text.
    menu.addAction(text("RichPopup.Paste"), textPane, &QPlainTextEdit::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(text("RichPopup.Delete"), this,
                   [this] {
                       textPane->textCursor().removeSelectedText();
                       noticeHandEdits();
                   })
        ->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(text("RichPopup.SelectAll"), textPane, &QPlainTextEdit::selectAll);
    menu.exec(textPane->viewport()->mapToGlobal(pos));
    // Undo, cut and paste act on the pane directly, so the text is compared once the menu has
    // closed.
    noticeHandEdits();
}

void MainWindow::searchSelection()
{
    const QString selection = textPane->textCursor().selectedText();
    if (selection.isEmpty())
        return;
    // The selection also replaces the clipboard's contents before the browser opens.
    QGuiApplication::clipboard()->setText(selection);
    QDesktopServices::openUrl(textpane::webSearchUrl(selection));
}

// Marks the element that starts at position in the document's text. The map turns this into pane
// positions, so the pane must show that same text. A repeated call for the same range returns
// early and leaves the cursor where it is.
void MainWindow::highlightElement(int position, const QString &element)
{
    const int start = m_paneMap.toPane(position);
    const int end = m_paneMap.toPane(position + int(element.size()));
    if (m_lastHighlight == qMakePair(start, end))
        return;
    m_lastHighlight = {start, end};
    // Only the ranges that change are touched, so a 3 MB text stays quick.
    const bool wasModified = textPane->document()->isModified();
    if (m_enlarged.first >= 0) {
        QTextCursor old(textPane->document());
        // characterCount includes the closing paragraph separator: with 100 characters it is 101
        // and the last valid cursor position is 100. A range beyond the end is cut to that.
        old.setPosition(std::min(m_enlarged.first, textPane->document()->characterCount() - 1));
        old.setPosition(std::min(m_enlarged.second, textPane->document()->characterCount() - 1),
                        QTextCursor::KeepAnchor);
        QTextCharFormat plain;
        plain.setFontPointSize(textPane->font().pointSizeF());
        old.mergeCharFormat(plain);
    }
    m_enlarged = {-1, -1};
    // The plain pane changes no character's format: the element is marked by
    // its background alone.
    if (!m_app.settings.plainPane) {
        QTextCursor big(textPane->document());
        big.setPosition(start);
        big.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat large;
        large.setFontPointSize(m_selectionSize);
        big.mergeCharFormat(large);
        m_enlarged = {start, end};
    }
    // Merging formats marks the document as modified, so the earlier state is put back.
    textPane->document()->setModified(wasModified);
    QList<QTextEdit::ExtraSelection> marks;
    // Extra selections are drawn over the text and leave the document itself unchanged.
    auto mark = [&](int from, int to, const QColor &colour) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(textPane->document());
        sel.cursor.setPosition(from);
        sel.cursor.setPosition(to, QTextCursor::KeepAnchor);
        sel.format.setBackground(colour);
        marks.append(sel);
    };
    mark(start, end, fromBgr(m_selectionColor));
    const DialectTags &tags = m_app.document.tags();
    // A folder also gets its header and closing tag marked in another colour. These marks follow
    // the one for the whole element so that they lie over it.
    if (text::has(element, tags.folderOpen) && text::has(element, tags.folderClose)) {
        const int headerEnd = text::find(element, u">") + 1;
        mark(start, m_paneMap.toPane(position + headerEnd), fromBgr(m_headerColor));
        // Nested folders bring closing tags of their own; the last one belongs to this element.
        const int close = int(element.lastIndexOf(tags.folderClose));
        mark(m_paneMap.toPane(position + close), end, fromBgr(m_headerColor));
    }
    textPane->setExtraSelections(marks);
    // The size change is formatting, not an edit of the user's: keep it out
    // of the pane's undo history (no hand edits are pending here).
    if (!handEditTimer->isActive())
        textPane->document()->clearUndoRedoStacks();
    QTextCursor c(textPane->document());
    c.setPosition(start);
    textPane->setTextCursor(c);
    textPane->ensureCursorVisible();
}
