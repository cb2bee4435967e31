// MainWindow's document commands: open, reload, save, close, drops and the unsaved-changes
// questions.
#include "options/uitexts.h"
#include "ui/localisation/languagelistwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/options/folderpicker.h"
#include "ui/persistence/openwindow.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>

// Carries a menu document through opening, reloading, saving and closing, with the unsaved-changes
// questions in between. The Open window, dropped files and reload all meet in openPath, which
// resolves the path, asks before replacing unsaved work, has the session open it, then updates the
// history box, grid and messages. Saving goes from the choice of a form through saveInForm, which
// asks for the target, to saveTo, which writes and reports. The ask methods return true for "go
// on", so a cancelled save dialog also stops the open or close that raised the question.
void MainWindow::onOpenClicked()
{
    OpenWindow fr(this, m_app.strings, pathBox->currentText(),
                  [this](const QString &path) { return openPath(path); });
    fr.exec();
}

// An empty argument means the path now in the box; a given path is passed on untrimmed.
bool MainWindow::openMenuFile(const QString &path)
{
    openPath(path.isEmpty() ? pathBox->currentText().trimmed() : path);
    // The result of openPath will not do here: it only tells whether the target was resolved. The
    // flag also covers a retry: when the first open fails and the user picks another menu in the
    // offered window, the nested openPath sets it to true although the outer call returns false.
    return m_lastOpenOk;
}

void MainWindow::rememberInHistory(const QString &path)
{
    const Status added = m_app.recentPaths.addPath(path);
    // Only the first failure is shown. m_historyWarned is not reset here, so later failures pass
    // silently instead of putting up a box with each open or save.
    if (!added && !m_historyWarned) {
        m_historyWarned = true;
        MessageBox::warn(this, m_app.strings, added);
    }
}

void MainWindow::refreshHistoryBox(const QString &pathBoxText)
{
    // Refilling the box changes its current item and text; with signals on, that could look like
    // the user choosing a path.
    const QSignalBlocker block(pathBox);
    pathBox->clear();
    pathBox->addItems(m_app.recentPaths.items());
    // Has to follow addItems, because filling an empty combo box makes its first entry current and
    // puts that entry into the edit field.
    pathBox->setEditText(pathBoxText);
    pathBox->setToolTip(pathBoxText);
}

// Pass alreadyAsked only when the unsaved-work question has been settled by the caller, as
// onReloadClicked does.
bool MainWindow::openPath(const QString &path, bool alreadyAsked)
{
    // Cleared before anything can return, so a refused or failed open never leaves the success of
    // an earlier one behind.
    m_lastOpenOk = false;
    const opening::OpenTarget target = opening::resolveOpenPath(path);
    if (!alreadyAsked && !askBeforeReplacing(target))
        return false;
    // The session needs the filters and the dialect before it opens, since the report it gives
    // back already holds the root scan.
    takeScanOptions();
    m_app.session.setFixedDialect(m_dialectFixedByHand);
    const OpenReport report = m_app.session.open(target);
    // Runs before the status is checked, so paths named in the report enter the history even when
    // the open failed.
    for (const QString &p : report.opened.historyPaths)
        rememberInHistory(p);
    refreshHistoryBox(report.opened.pathBoxText.isEmpty() ? path : report.opened.pathBoxText);
    if (!report.status) {
        showOpenFailure(report.opened);
        return false;
    }
    // A target can succeed without a menu, for example a picture meant for the other window; then
    // the shown document stays as it is.
    if (report.menuOpened) {
        showDocument(report.scan);
        m_lastOpenOk = true;
        m_online->offerSyncAfterOpen();
    }
    refreshEditMenu();
    showOpenMessages(report, target);
    return target.resolved();
}

bool MainWindow::askBeforeReplacing(const opening::OpenTarget &target)
{
    // The target decides which question applies: one kind of target endangers the menu, another
    // only the hidden list, and with None the open goes ahead unasked.
    switch (opening::unsavedQuestionBefore(target, m_app.document, m_app.hidden)) {
    case opening::UnsavedQuestion::Menu:
        return askToSaveChanges();
    case opening::UnsavedQuestion::HiddenUids:
        return askToSaveHiddenUids();
    case opening::UnsavedQuestion::None:
        break;
    }
    return true;
}

void MainWindow::showOpenFailure(const opening::OpenResult &opened)
{
    if (!opened.offerOpenWindow) {
        MessageBox::warn(this, m_app.strings, opened.status);
        return;
    }
    // OK leads back through onOpenClicked to openPath, so a new attempt runs to its end inside the
    // failed one.
    if (MessageBox::show(this, m_app.strings, QMessageBox::Information,
                         m_app.strings.text(opened.status),
                         QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        onOpenClicked();
}

void MainWindow::showOpenMessages(const OpenReport &report, const opening::OpenTarget &target)
{
    QStringList problems;
    for (const Message &m : report.messages)
        problems << m_app.strings.text(m);
    // These routes are handed to the picture window: a single file goes as the file itself, an
    // icon folder as its base folder.
    if (target.route == opening::OpenRoute::MifFile ||
        target.route == opening::OpenRoute::IconPicture)
        mifManager()->openPath(target.file);
    else if (target.route == opening::OpenRoute::IconFolder)
        mifManager()->openPath(target.baseFolder);
    if (!problems.isEmpty())
        MessageBox::inform(this, m_app.strings, problems.join(QLatin1Char('\n')));
    if (report.opened.showHiddenEditor)
        showHiddenEditor();
}

void MainWindow::takeScanOptions()
{
    m_app.session.setScanFilters(hideSystemBox->isChecked(), hideHiddenBox->isChecked());
}

// Resets the view to the root of the menu. The title is set before rootEmptyText is called,
// because that may replace it with a diagnosis, and the text pane is filled before showScan, whose
// selection highlights an element in it.
void MainWindow::showDocument(const ScanOutcome &rootScan)
{
    toRootButton->setEnabled(true);
    refreshButton->setEnabled(true);
    upButton->setEnabled(false);
    folderTitle->setText(str(ui::text::RootFolder));
    folderTitle->setToolTip(str(ui::text::RootFolder));
    indexLabel->setText(QStringLiteral("0"));
    showTextInPane();
    showScan(rootScan, 0, rootEmptyText());
}

// Besides returning the text for an empty grid, this changes the folder title when the root cannot
// be read, so call it after setting the normal title.
QString MainWindow::rootEmptyText()
{
    // A text without a readable root says why (and that the pane can mend
    // it) instead of showing a silent "(пусто)".
    const RootDiagnosis d = MenuScanner::diagnoseRoot(m_app.document);
    if (d.ok())
        return str(ui::text::EmptyFolder);
    const QString message = m_app.strings.text(d.message());
    folderTitle->setText(m_app.strings.text(d.title()));
    folderTitle->setToolTip(message);
    return message;
}

void MainWindow::onReloadClicked()
{
    // Asked here for the whole document, whatever the path turns out to be; openPath is then told
    // not to ask again.
    if (m_app.session.hasUnsavedWork() && !askToSaveChanges())
        return;
    const QString path = pathBox->currentText().trimmed();
    if (path.isEmpty())
        onOpenClicked();
    else
        openPath(path, true);
}

void MainWindow::onPathChosen()
{
    const QString path = pathBox->currentText();
    pathBox->setToolTip(path);
    // Text that names no existing file, such as a folder or a half-typed path, only updates the
    // tooltip.
    if (QFileInfo(path).isFile())
        onReloadClicked();
}

bool MainWindow::saveAsChosen()
{
    const MenuDocument &doc = m_app.document;
    if (!saving::hasContent(doc)) {
        MessageBox::inform(this, m_app.strings, extra("TForm1.NothingToSave"));
        return false;
    }
    // Uses the form the settings lead to, without asking; saveAsAsked is the variant that lets the
    // user pick.
    return saveInForm(saving::chooseSaveForm(m_app.settings));
}

bool MainWindow::saveAsAsked()
{
    if (!saving::hasContent(m_app.document)) {
        MessageBox::inform(this, m_app.strings, extra("TForm1.NothingToSave"));
        return false;
    }
    const QList<std::pair<saving::SaveForm, QString>> forms = {
        {saving::SaveForm::PlainXml, extra("TForm1.SaveAsPlain")},
        {saving::SaveForm::FolderStructure, extra("TForm1.SaveAsFolder")},
        {saving::SaveForm::ZipArchive, extra("TForm1.SaveAsZip")},
    };
    QStringList choices;
    int current = 0;
    for (int i = 0; i < forms.size(); ++i) {
        choices << forms[i].second;
        // Preselects the form that saveAsChosen would use. If it is missing from the list, current
        // stays 0 and plain XML is offered.
        if (forms[i].first == saving::chooseSaveForm(m_app.settings))
            current = i;
    }
    bool chosen = false;
    // The text is shared with a menu entry, whose ampersand marks a shortcut key and would show up
    // literally in a window title.
    const QString choice =
        QInputDialog::getItem(this, extra("TForm1.mSaveAs").remove(u'&'),
                              extra("TForm1.SaveAsForm"), choices, current, false, &chosen);
    if (!chosen)
        return false;
    // The dialog returns the chosen text, so the form is found by its place in choices, which has
    // the same order as forms. An unknown text gives -1, raised to 0.
    return saveInForm(forms.at(std::max<qsizetype>(choices.indexOf(choice), 0)).first);
}

// Returns false both when the user cancels the dialog and when the save fails; nothing is written
// before a target is chosen.
bool MainWindow::saveInForm(saving::SaveForm form)
{
    const MenuDocument &doc = m_app.document;
    QString target;
    if (form == saving::SaveForm::FolderStructure) {
        target =
            folderpicker::pickFolder(this, m_app.strings.own(LanguagePack::Own::SaveFolderDialog),
                                     QFileInfo(doc.path()).absolutePath())
                .value_or(QString());

    } else {
        const saving::FileProposal p = form == saving::SaveForm::ZipArchive
                                           ? saving::proposeZipTarget(doc)
                                           : saving::proposeXmlTarget(doc);
        // A proposal with a slash is already a path and is used whole. Otherwise it is joined to
        // the folder: "/data" and "menu.xml" give "/data/menu.xml".
        const QString start = p.fileName.contains(QLatin1Char('/'))
                                  ? p.fileName
                                  : p.startFolder + QLatin1Char('/') + p.fileName;
        const LanguagePack::Own title = form == saving::SaveForm::ZipArchive
                                            ? LanguagePack::Own::SaveZipDialog
                                            : LanguagePack::Own::SaveXmlDialog;
        target =
            QFileDialog::getSaveFileName(this, m_app.strings.own(title), start, p.nameFilter());
    }
    // A cancelled folder choice was turned into an empty string above, so both dialogs end here
    // alike.
    if (target.isEmpty())
        return false;
    return saveTo(form, target);
}

bool MainWindow::saveTo(saving::SaveForm form, const QString &target)
{
    const saving::SaveReport report = m_app.session.save(form, target);
    // Only a successful save enters the history and the box. The path comes from the report, not
    // from target, as the session has the last word on where it wrote.
    if (report.status.ok()) {
        rememberInHistory(report.path);
        refreshHistoryBox(report.path);
    }
    // The hidden list is a file of its own. Declining it, or failing to write it, does not change
    // the result of the menu's save.
    if (report.askToSaveHiddenUids &&
        MessageBox::show(this, m_app.strings, QMessageBox::Question,
                         m_app.strings.text(saving::hiddenUidQuestion()),
                         QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
        const QString where = QFileDialog::getSaveFileName(
            this, m_app.strings.own(LanguagePack::Own::SaveHiddenUidDialog),
            QFileInfo(report.path).absolutePath() + QLatin1Char('/') + HiddenUidList::kFileName,
            HiddenUidList::kFileName + QStringLiteral(" (*.txt)"));
        if (!where.isEmpty()) {
            if (const Status s = m_app.session.saveHiddenUidFile(where); !s)
                MessageBox::warn(this, m_app.strings, s);
        }
    }
    if (!report.status) {
        MessageBox::warn(this, m_app.strings, report.status);
        return false;
    }
    // The notices of a save that worked (entries kept, files not written).
    QStringList lines;
    for (const Message &line : report.userMessage())
        lines << m_app.strings.text(line);
    const QString message = lines.join(u'\n');
    // A save without notices stays quiet.
    if (!message.isEmpty())
        MessageBox::inform(this, m_app.strings, message);
    return report.status.ok();
}

bool MainWindow::closeDocument()
{
    if (m_app.session.hasUnsavedWork() && !askToSaveChanges())
        return false;
    // A failed close is reported but does not stop the method: the view is still emptied and the
    // caller gets true. Only the unsaved-changes question can return false.
    if (const Status closed = m_app.session.close(); !closed)
        MessageBox::warn(this, m_app.strings, closed);
    m_views.clear();
    m_selectedText.clear();
    showTextInPane();
    tileGrid->setTiles({}, str(ui::text::DropHint));
    folderTitle->clear();
    positionLabel->clear();
    indexLabel->setText(QStringLiteral("0"));
    searchBox->clear();
    // No document, no path: the box shows its hint, Recent has the path.
    pathBox->setEditText(QString());
    pathBox->setToolTip(QString());
    // The remembered scroll position belongs to a folder of the closed menu.
    m_upScroll = 0;
    upButton->setEnabled(false);
    toRootButton->setEnabled(false);
    refreshButton->setEnabled(false);
    deleteButton->setEnabled(false);
    propertiesButton->setEnabled(false);
    refreshEditMenu();
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *e)
{
    const auto urls = e->mimeData()->urls();
    // Accepted before the files are opened, since openPath may stop at a modal question.
    e->acceptProposedAction();
    openDroppedFiles(urls);
}

void MainWindow::openDroppedFiles(const QList<QUrl> &urls)
{
    // Every dropped path is opened in turn; the last one stays open.
    for (const QUrl &url : urls) {
        // Addresses that are not local files are skipped. Each file passes through the
        // unsaved-work check by itself, and refusing one does not end the loop.
        if (url.isLocalFile())
            openPath(url.toLocalFile());
    }
}

// True means the caller may discard or replace the document: nothing was unsaved, the user said
// No, or the save succeeded.
bool MainWindow::askToSaveChanges()
{
    if (!m_app.session.hasUnsavedWork())
        return true;
    const auto answer = MessageBox::show(this, m_app.strings, QMessageBox::Question,
                                         str(ui::text::UnsavedChanges) + QLatin1Char('\r') +
                                             str(ui::text::SaveQuestion),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape)
        return false;
    // If the user says Yes but then cancels the file dialog, or the save fails, this is false and
    // the work stays open.
    if (answer == QMessageBox::Yes)
        return saveAsChosen();
    return true;
}

bool MainWindow::askToSaveHiddenUids()
{
    const auto answer = MessageBox::show(this, m_app.strings, QMessageBox::Question,
                                         m_app.strings.text(saving::hiddenUidUnsavedQuestion()),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    // Whatever is neither Yes nor No, such as Cancel or closing the box, stops the open.
    if (answer != QMessageBox::Yes)
        return false;
    const QString where = QFileDialog::getSaveFileName(
        this, HiddenUidList::kFileName, saving::proposeHiddenUidPath(m_app.hidden, m_app.document),
        HiddenUidList::kFileName + QStringLiteral(" (*.txt)"));
    if (where.isEmpty())
        return false;
    // A failed write also stops the open, so the unsaved list is not replaced after the user asked
    // to keep it.
    if (const Status s = m_app.session.saveHiddenUidFile(where); !s) {
        MessageBox::warn(this, m_app.strings, s);
        return false;
    }
    return true;
}
