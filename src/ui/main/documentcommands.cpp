// MainWindow's document commands: open, reload, save, close, drops and the unsaved-changes
// questions.
#include "ui/main/mainwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/persistence/openwindow.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

void MainWindow::onOpenClicked()
{
    OpenWindow fr(this, m_app.strings, pathBox->currentText(),
                  [this](const QString &path) { return openPath(path); });
    fr.exec();
}

bool MainWindow::openMenuFile(const QString &path)
{
    openPath(path.isEmpty() ? pathBox->currentText().trimmed() : path);
    return m_lastOpenOk;
}

void MainWindow::rememberInHistory(const QString &path)
{
    const Status added = m_app.history.AddToHistory(path);
    if (!added && !m_historyWarned) {
        m_historyWarned = true;
        QMessageBox::warning(this, QStringLiteral("Quillon"), added.error);
    }
}

void MainWindow::refreshHistoryBox(const QString &pathBoxText)
{
    const QSignalBlocker block(pathBox);
    pathBox->clear();
    pathBox->addItems(m_app.history.items());
    pathBox->setEditText(pathBoxText);
    pathBox->setToolTip(pathBoxText);
}

bool MainWindow::openPath(const QString &path, bool alreadyAsked)
{
    m_lastOpenOk = false;
    const opening::OpenTarget target = opening::ResolveOpenPath(path);
    if (!alreadyAsked) {
        switch (opening::unsavedQuestionBefore(target, m_app.document, m_app.hidden)) {
        case opening::UnsavedQuestion::Menu:
            if (!askToSaveChanges())
                return false;
            break;
        case opening::UnsavedQuestion::HiddenUids:
            if (!askToSaveHiddenUids())
                return false;
            break;
        case opening::UnsavedQuestion::None:
            break;
        }
    }

    opening::OpenOptions options;
    options.tempFolder = m_app.temp.path();
    options.fixedDialect = m_dialectFixedByHand;
    options.dialect = m_app.document.dialect();
    options.strings = &m_app.strings;
    const opening::OpenResult r = opening::LoadTarget(target, options);
    for (const QString &p : r.historyPaths)
        rememberInHistory(p);
    refreshHistoryBox(r.pathBoxText.isEmpty() ? path : r.pathBoxText);

    if (!r.status) {
        if (r.offerOpenWindow) {
            if (QMessageBox::information(this, QStringLiteral("Quillon"), r.status.error,
                                         QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
                onOpenClicked();
        } else {
            QMessageBox::warning(this, QStringLiteral("Quillon"), r.status.error);
        }
        return false;
    }

    opening::ApplyOpenResult(r, m_app.document, m_app.hidden);
    m_app.scanner.setHiddenText(m_app.hidden.text());
    QStringList problems;
    if (r.replacesDtdList) {
        QList<DtdSource> sources;
        for (int i = 0; i < r.dtdPaths.size() && i < r.dtdCodes.size(); ++i)
            sources.append({r.dtdCodes[i], r.dtdPaths[i]});
        if (const Status s = m_app.dtd.LoadDtdCatalog(sources); !s)
            problems << s.error;
    } else if (r.hasMenu) {
        if (const Status s =
                m_app.dtd.LoadDtdCatalog(m_app.document.path(), m_app.document.dialect());
            !s)
            problems << s.error;
    }
    if (r.hasMenu) {
        m_app.dtd.SelectDefaultLanguage();
        showDocument();
        m_lastOpenOk = true;
        online->offerSyncAfterOpen();
    }
    problems = r.messages + problems;
    if (r.showHiddenEditor)
        problems << QStringLiteral("Файл скрытых UID загружен (%1); окно его редактора появится "
                                   "в следующей версии.")
                        .arg(m_app.hidden.path());
    if (target.route == opening::OpenRoute::MifFile ||
        target.route == opening::OpenRoute::IconPicture ||
        target.route == opening::OpenRoute::IconFolder)
        problems << QStringLiteral("Менеджер MIF появится в следующей версии; пока MIF-файлы "
                                   "распаковывает и собирает quillon-cli mif.");
    if (!problems.isEmpty())
        QMessageBox::information(this, QStringLiteral("Quillon"), problems.join(QLatin1Char('\n')));
    return target.resolved();
}

void MainWindow::showDocument()
{
    toRootButton->setEnabled(true);
    refreshButton->setEnabled(true);
    upButton->setEnabled(false);
    folderTitle->setText(str(101));
    folderTitle->setToolTip(str(101));
    indexLabel->setText(QStringLiteral("0"));
    m_app.scanner.options.hideSystem = hideSystemBox->isChecked();
    m_app.scanner.options.hideHidden = hideHiddenBox->isChecked();
    showTextInPane();
    const ScanOutcome outcome = m_nav.showRoot(m_app.document);
    showScan(outcome, 0, rootEmptyText());
}

QString MainWindow::rootEmptyText()
{
    // A text without a readable root says why (and that the pane can mend
    // it) instead of showing a silent "(пусто)".
    const RootDiagnosis d = MenuScanner::diagnoseRoot(m_app.document);
    if (d.ok())
        return str(102);
    folderTitle->setText(d.title());
    folderTitle->setToolTip(d.message());
    return d.message();
}

void MainWindow::onReloadClicked()
{
    if (saving::hasUnsavedWork(m_app.document, m_app.hidden) && !askToSaveChanges())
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
    if (QFileInfo(path).isFile())
        onReloadClicked();
}

bool MainWindow::saveAsChosen()
{
    MenuDocument &doc = m_app.document;
    if (!saving::hasContent(doc)) {
        QMessageBox::information(this, QStringLiteral("Quillon"), saving::kNothingToSave);
        return false;
    }
    const saving::SaveForm form = saving::chooseSaveForm(m_app.settings);
    QString target;
    if (form == saving::SaveForm::FolderStructure) {
        target = QFileDialog::getExistingDirectory(
            this, m_app.strings.own(LanguagePack::Own::SaveFolderDialog),
            QFileInfo(doc.path()).absolutePath());
    } else {
        const saving::FileProposal p = form == saving::SaveForm::ZipArchive
                                           ? saving::proposeZipTarget(doc)
                                           : saving::proposeXmlTarget(doc);
        const QString start = p.fileName.contains(QLatin1Char('/'))
                                  ? p.fileName
                                  : p.startFolder + QLatin1Char('/') + p.fileName;
        const LanguagePack::Own title = form == saving::SaveForm::ZipArchive
                                            ? LanguagePack::Own::SaveZipDialog
                                            : LanguagePack::Own::SaveXmlDialog;
        target =
            QFileDialog::getSaveFileName(this, m_app.strings.own(title), start, p.nameFilter());
    }
    if (target.isEmpty())
        return false;
    return saveTo(form, target);
}

bool MainWindow::saveTo(saving::SaveForm form, const QString &target)
{
    saving::SaveCompanions companions;
    for (const DtdLanguage &l : m_app.dtd.languages())
        companions.dtds.append({l.number, l.lines});
    companions.stagingFolder = m_app.temp.path();
    const saving::SaveReport report =
        saving::saveDocument(form, m_app.document, m_app.hidden, companions, target);
    if (report.saved) {
        rememberInHistory(report.path);
        refreshHistoryBox(report.path);
    }
    if (report.askToSaveHiddenUids &&
        QMessageBox::question(this, QStringLiteral("Quillon"), saving::kHiddenUidQuestion,
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
        const QString where = QFileDialog::getSaveFileName(
            this, m_app.strings.own(LanguagePack::Own::SaveHiddenUidDialog),
            QFileInfo(report.path).absolutePath() + QLatin1Char('/') + HiddenUidList::kFileName,
            HiddenUidList::kFileName + QStringLiteral(" (*.txt)"));
        if (!where.isEmpty()) {
            if (const Status s = saving::saveHiddenUidFile(m_app.hidden, where); !s)
                QMessageBox::warning(this, QStringLiteral("Quillon"), s.error);
        }
    }
    QString message = report.userMessage();
    // A lone CR would not break the line in a message box.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!message.isEmpty())
        QMessageBox::information(this, QStringLiteral("Quillon"), message);
    return report.saved;
}

void MainWindow::closeDocument()
{
    if (saving::hasUnsavedWork(m_app.document, m_app.hidden) && !askToSaveChanges())
        return;
    if (const Status closed = saving::closeDocument(m_app.document, m_app.temp); !closed)
        QMessageBox::warning(this, QStringLiteral("Quillon"), closed.error);
    m_app.dtd.clear();
    m_app.scanner.Destroyer(true);
    m_views.clear();
    m_selectedText.clear();
    showTextInPane();
    tileGrid->setTiles({}, str(82));
    folderTitle->clear();
    positionLabel->clear();
    indexLabel->setText(QStringLiteral("0"));
    searchBox->clear();
    m_upScroll = 0;
    upButton->setEnabled(false);
    toRootButton->setEnabled(false);
    refreshButton->setEnabled(false);
    deleteButton->setEnabled(false);
    propertiesButton->setEnabled(false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *e)
{
    const auto urls = e->mimeData()->urls();
    e->acceptProposedAction();
    openDroppedFiles(urls);
}

void MainWindow::openDroppedFiles(const QList<QUrl> &urls)
{
    // Every dropped path is opened in turn; the last one stays open.
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            openPath(url.toLocalFile());
    }
}

bool MainWindow::askToSaveChanges()
{
    if (!saving::hasUnsavedWork(m_app.document, m_app.hidden))
        return true;
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Quillon"), str(2) + QLatin1Char('\r') + str(3),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape)
        return false;
    if (answer == QMessageBox::Yes)
        return saveAsChosen();
    return true;
}

bool MainWindow::askToSaveHiddenUids()
{
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Quillon"), saving::kHiddenUidUnsavedQuestion,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    const QString where = QFileDialog::getSaveFileName(
        this, HiddenUidList::kFileName, saving::proposeHiddenUidPath(m_app.hidden, m_app.document),
        HiddenUidList::kFileName + QStringLiteral(" (*.txt)"));
    if (where.isEmpty())
        return false;
    if (const Status s = saving::saveHiddenUidFile(m_app.hidden, where); !s) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), s.error);
        return false;
    }
    return true;
}
