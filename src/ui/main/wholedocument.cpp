// MainWindow's whole-document commands: a new menu file through the wizard,
// the conversion between the dialects, the file information, the cleaning
// window and the DTD language list.
#include "ui/localisation/languagelistwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/wholedocument/cleaningwindow.h"
#include "ui/wholedocument/newfilewindow.h"
#include "wholedocument/conversion.h"

#include <QFileInfo>

// The calls run in a fixed order: close the open document, ask the wizard, create the file, then
// refresh the history box, the tiles and the Edit menu. A refusal or failure at one step returns
// before the next.
void MainWindow::newMenuFile()
{
    // Cancel of the close's question keeps the document and its history, as
    // with every other command that replaces the document.
    const QString folder = m_app.document.path().isEmpty()
                               ? QString()
                               : QFileInfo(m_app.document.path()).absolutePath();
    // The folder is read before this call, so the wizard starts beside the menu that was open,
    // whatever closing does to the path. With no path it gets an empty string.
    if (!closeDocument())
        return;
    NewFileWindow wizard(m_app.strings, this);
    wizard.setStartFolder(folder);
    wizard.move(pos() + QPoint(20, 55));
    // Closing has already gone through here, so a cancel only skips the creation and does not
    // bring the former document back.
    if (wizard.exec() != QDialog::Accepted)
        return;
    const auto made = m_app.session.newFile(wizard.request());
    if (!made) {
        MessageBox::warn(this, m_app.strings, made);
        return;
    }
    // The three ids are copied only once the file exists; a failed creation leaves the earlier
    // ones in place.
    m_app.templates.titleId = wizard.templates().titleId;
    m_app.templates.gridId = wizard.templates().gridId;
    m_app.templates.listId = wizard.templates().listId;
    refreshHistoryBox(m_app.document.path());
    showRootAfterTextChange();
    refreshEditMenu();
    QStringList lines;
    for (const Message &line : made.value())
        lines << m_app.strings.text(line);
    if (!lines.isEmpty())
        MessageBox::inform(this, m_app.strings, lines.join(u'\n'));
}

void MainWindow::convertFile()
{
    const auto drops = m_app.session.conversionDrops();
    if (!drops) {
        MessageBox::warn(this, m_app.strings, drops);
        return;
    }
    // What the other dialect cannot hold is shown before anything goes.
    QStringList question;
    for (const Message &line : conversion::question(drops.value()))
        question << m_app.strings.text(line);
    if (!MessageBox::ask(this, m_app.strings, question.join(u'\n')))
        return;
    // The second question is asked only when there are hidden entries; with 0 of them the && stops
    // and keepHidden is false without a box. A No here does not cancel, it converts without
    // keeping them.
    const bool keepHidden =
        drops.value().hiddenEntries > 0 &&
        MessageBox::ask(
            this, m_app.strings,
            m_app.strings.text(conversion::keepHiddenQuestion(drops.value().hiddenEntries)));
    const auto converted = m_app.session.convert(keepHidden);
    if (!converted) {
        MessageBox::warn(this, m_app.strings, converted);
        return;
    }
    refreshHistoryBox(m_app.document.path());
    showRootAfterTextChange();
    refreshEditMenu();
    MessageBox::inform(this, m_app.strings, m_app.strings.text(converted.value()));
}

void MainWindow::showFileInfo()
{
    const fileinfo::Counts counts =
        fileinfo::count(m_app.document.text(), m_app.document.dialect());
    // The box title borrows a menu caption, so the ampersand that marks its shortcut letter is
    // taken out: "&Info" would show as "Info".
    MessageBox::inform(this, m_app.strings, m_app.strings.text(counts.message()),
                       m_app.strings.menuCaption(QStringLiteral("AboutFile")).remove(u'&'));
}

void MainWindow::showCleaning()
{
    Session &session = m_app.session;
    auto scan = [&session](const bool(&categories)[cleaning::kCategoryCount]) {
        return session.scanForCleaning(categories);
    };
    // The cleaning window learns of a failure through the returned status. The tiles and the Edit
    // menu are refreshed only when something was removed, while the window is still open.
    auto remove = [this, &session](const QList<cleaning::Entry> &chosen) -> Result<int> {
        const auto cleaned = session.clean(chosen);
        if (!cleaned)
            return Result<int>::failure(cleaned.status());
        if (cleaned.value().count > 0) {
            showRootAfterTextChange();
            refreshEditMenu();
        }
        return cleaned.value().count;
    };
    CleaningWindow window(m_app.document.dialect(), scan, remove, m_app.strings, this);
    window.exec();
}

void MainWindow::showLanguageList()
{
    // The window is built on the first call and reused. It must not delete itself on close, or
    // m_languageList would point at a dead window on the next call.
    if (!m_languageList) {
        m_languageList = new LanguageListWindow(m_app.session, m_app.strings, this);
        m_languageList->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // A kept window still holds what it showed last time, so it is filled again at every call.
    m_languageList->refresh();
    m_languageList->show();
    placeNearThis(m_languageList);
    m_languageList->raise();
}
