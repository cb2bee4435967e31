// MainWindow's whole-document commands: a new menu file through the wizard,
// the conversion between the dialects, the file information, the cleaning
// window and the DTD language list.
#include "ui/localisation/languagelistwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/wholedocument/cleaningwindow.h"
#include "ui/wholedocument/newfilewindow.h"
#include "wholedocument/conversion.h"

#include <QFileInfo>
#include <QMessageBox>

void MainWindow::newMenuFile()
{
    // Cancel of the close's question keeps the document and its history, as
    // with every other command that replaces the document.
    const QString folder = m_app.document.path().isEmpty()
                               ? QString()
                               : QFileInfo(m_app.document.path()).absolutePath();
    if (!closeDocument())
        return;
    NewFileWindow wizard(m_app.strings, this);
    wizard.setStartFolder(folder);
    wizard.move(pos() + QPoint(20, 55));
    if (wizard.exec() != QDialog::Accepted)
        return;
    const auto made = m_app.session.newFile(wizard.request());
    if (!made) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), m_app.strings.text(made.status()));
        return;
    }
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
        QMessageBox::information(this, QStringLiteral("Quillon"), lines.join(u'\n'));
}

void MainWindow::convertFile()
{
    const auto drops = m_app.session.conversionDrops();
    if (!drops) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), m_app.strings.text(drops.status()));
        return;
    }
    // What the other dialect cannot hold is shown before anything goes.
    QStringList question;
    for (const Message &line : conversion::question(drops.value()))
        question << m_app.strings.text(line);
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Quillon"), question.join(u'\n'),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("ConvertQuestion"));
    if (ask.exec() != QMessageBox::Yes)
        return;
    bool keepHidden = false;
    if (drops.value().hiddenEntries > 0) {
        QMessageBox keep(
            QMessageBox::Question, QStringLiteral("Quillon"),
            m_app.strings.text(conversion::keepHiddenQuestion(drops.value().hiddenEntries)),
            QMessageBox::Yes | QMessageBox::No, this);
        keep.setObjectName(QStringLiteral("KeepHiddenQuestion"));
        keepHidden = keep.exec() == QMessageBox::Yes;
    }
    const auto converted = m_app.session.convert(keepHidden);
    if (!converted) {
        QMessageBox::warning(this, QStringLiteral("Quillon"),
                             m_app.strings.text(converted.status()));
        return;
    }
    refreshHistoryBox(m_app.document.path());
    showRootAfterTextChange();
    refreshEditMenu();
    QMessageBox::information(this, QStringLiteral("Quillon"),
                             m_app.strings.text(converted.value()));
}

void MainWindow::showFileInfo()
{
    const fileinfo::Counts counts =
        fileinfo::count(m_app.document.text(), m_app.document.dialect());
    QMessageBox box(QMessageBox::Information, QStringLiteral("File Info"),
                    m_app.strings.text(counts.message()), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FileInfoMessage"));
    box.exec();
}

void MainWindow::showCleaning()
{
    Session &session = m_app.session;
    auto scan = [&session](const bool(&categories)[cleaning::kCategoryCount]) {
        return session.scanForCleaning(categories);
    };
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
    if (!m_languageList) {
        m_languageList = new LanguageListWindow(m_app.session, m_app.strings, this);
        m_languageList->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_languageList->refresh();
    m_languageList->show();
    placeNearThis(m_languageList);
    m_languageList->raise();
}
