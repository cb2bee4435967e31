// MainWindow's whole-document commands: a new menu file through the wizard,
// the conversion between the dialects, the file information, the cleaning
// window and the DTD language list.
#include "document/tilebuilder.h"
#include "persistence/cleaning.h"
#include "persistence/conversion.h"
#include "persistence/fileinfo.h"
#include "ui/localisation/languagelistwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/persistence/cleaningwindow.h"
#include "ui/persistence/newfilewindow.h"

#include <QMessageBox>

void MainWindow::applyWholeText(const QString &text)
{
    m_app.document.setText(text);
    showTextInPane();
    applyPaneText();
}

void MainWindow::newMenuFile()
{
    // A Cancel of the close's question does not stop the wizard.
    closeDocument();
    NewFileWindow wizard(m_app.strings, this);
    wizard.move(pos() + QPoint(20, 55));
    if (wizard.exec() != QDialog::Accepted)
        return;
    const newfile::Composed made = newfile::compose(wizard.request(), m_app.temp.path());
    m_app.dtd.replaceLanguages(made.languages);
    m_app.dtd.SelectDefaultLanguage();
    const auto kind = made.dialect == MenuDialect::Matrix ? HiddenUidList::Kind::Matrix
                                                          : HiddenUidList::Kind::Appshell;
    if (made.hiddenPath.isEmpty() || !m_app.hidden.OpenUnicode(made.hiddenPath))
        m_app.hidden.loadTemplate(kind);
    m_app.hidden.setChanged(true);
    m_app.scanner.setHiddenText(m_app.hidden.text());
    m_app.templates.titleId = wizard.templates().titleId;
    m_app.templates.gridId = wizard.templates().gridId;
    m_app.templates.listId = wizard.templates().listId;
    m_app.document.loadText(QString(), made.fileName, false);
    m_app.document.SelectDialect(made.dialect == MenuDialect::Matrix);
    refreshHistoryBox(made.fileName);
    applyWholeText(made.text);
    if (!made.messages.isEmpty())
        QMessageBox::information(this, QStringLiteral("Quillon"),
                                 made.messages.join(QLatin1Char('\n')));
}

void MainWindow::convertFile()
{
    const auto converted = conversion::convert(m_app.document.text(), m_app.document.dialect());
    if (!converted) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), converted.error());
        return;
    }
    const conversion::Converted &c = converted.value();
    const QString path = conversion::convertedPath(m_app.document.path(), c.dialect);
    // The old document goes without a question; the other dialect brings
    // its own hidden-UID template and no languages.
    if (const Status closed = saving::closeDocument(m_app.document, m_app.temp); !closed)
        QMessageBox::warning(this, QStringLiteral("Quillon"), closed.error);
    m_app.dtd.clear();
    m_app.hidden.loadTemplate(c.dialect == MenuDialect::Matrix ? HiddenUidList::Kind::Matrix
                                                               : HiddenUidList::Kind::Appshell);
    m_app.scanner.setHiddenText(m_app.hidden.text());
    m_app.document.loadText(QString(), path, false);
    m_app.document.SelectDialect(c.dialect == MenuDialect::Matrix);
    refreshHistoryBox(path);
    applyWholeText(c.text);
    QMessageBox::information(this, QStringLiteral("Quillon"), c.message);
}

void MainWindow::showFileInfo()
{
    const fileinfo::Counts counts =
        fileinfo::count(m_app.document.text(), m_app.document.dialect());
    QMessageBox box(QMessageBox::Information, QStringLiteral("File Info"),
                    QString(counts.message()).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FileInfoMessage"));
    box.exec();
}

void MainWindow::showCleaning()
{
    auto scan = [this](const bool(&categories)[cleaning::kCategoryCount]) {
        const NameResolver resolver(m_app.names, m_app.document.dialect(),
                                    m_app.dtd.isEmpty() ? nullptr : &m_app.dtd);
        cleaning::ScanInput input;
        input.text = m_app.document.text();
        input.dialect = m_app.document.dialect();
        input.systemUids = m_app.names.systemUids();
        input.hiddenText = m_app.hidden.text();
        input.resolver = &resolver;
        std::copy(std::begin(categories), std::end(categories), input.categories);
        return cleaning::scan(input);
    };
    auto remove = [this](const QList<cleaning::Entry> &chosen) -> Result<int> {
        const auto deleted = cleaning::deleteEntries(m_app.document.text(), chosen);
        if (!deleted)
            return Result<int>::failure(deleted.error());
        if (deleted.value().count > 0)
            applyWholeText(deleted.value().text);
        return deleted.value().count;
    };
    CleaningWindow window(m_app.document.dialect(), scan, remove, m_app.strings, this);
    window.exec();
}

void MainWindow::showLanguageList()
{
    if (!m_languageList) {
        m_languageList = new LanguageListWindow(
            m_app.dtd, [this] { return m_app.document.path(); }, this);
        m_languageList->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_languageList->refresh();
    m_languageList->show();
    placeNearThis(m_languageList);
    m_languageList->raise();
}
