#include "ui/localisation/languagelistwindow.h"

#include "localisation/languagelist.h"
#include "options/languagepack.h"
#include "ui/messagebox.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

QPushButton *button(QWidget *parent, const QString &text, const QString &hint, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

LanguageListWindow::LanguageListWindow(Session &session, const LanguagePack &strings,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_strings(strings)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("The list of active dtd languages"));
    pickFile = [this] {
        return QFileDialog::getOpenFileName(this, fileDialogTitle(), QStringLiteral("*.dtd"),
                                            QStringLiteral("*.dtd (*.dtd);;all (*)"));
    };

    languageList = new QListWidget(this);
    languageList->setObjectName(QStringLiteral("ListBox1"));
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    pathCaption = new QLabel(QStringLiteral("Путь файла:"), this);
    pathCaption->setObjectName(QStringLiteral("Label1"));
    pathLabel = new QLabel(this);
    pathLabel->setObjectName(QStringLiteral("Label2"));
    pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saveButton = button(this, QStringLiteral("Сохранить"), QString(), "Button1");
    removeButton =
        button(this, QStringLiteral("Remove"), QStringLiteral("Удалить файл из списка"), "Button2");
    newButton = button(this, QStringLiteral("New"), QStringLiteral("Создать новый языковой файл"),
                       "Button3");
    addButton = button(this, QStringLiteral("Add"),
                       QStringLiteral("Добавить в список созданный ранее файл "), "Button4");
    saveButton->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(languageList, 0, 0, 5, 1);
    grid->addWidget(memo, 0, 1, 1, 4);
    grid->addWidget(pathCaption, 1, 1);
    grid->addWidget(pathLabel, 1, 2, 1, 3);
    grid->addWidget(saveButton, 2, 1);
    grid->addWidget(removeButton, 2, 2);
    grid->addWidget(newButton, 2, 3);
    grid->addWidget(addButton, 2, 4);
    grid->setColumnStretch(2, 1);
    languageList->setMaximumWidth(160);

    connect(languageList, &QListWidget::currentRowChanged, this, &LanguageListWindow::showLanguage);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { saveButton->setEnabled(true); });
    connect(saveButton, &QPushButton::clicked, this, &LanguageListWindow::onSaveClicked);
    connect(removeButton, &QPushButton::clicked, this, &LanguageListWindow::onRemoveClicked);
    connect(newButton, &QPushButton::clicked, this, &LanguageListWindow::onNewClicked);
    connect(addButton, &QPushButton::clicked, this, &LanguageListWindow::onAddClicked);
    connect(&m_session.announcer(), &SessionAnnouncer::changed, this, [this](SessionChanges what) {
        if (what & (SessionChange::Languages | SessionChange::Document))
            refresh();
    });
    resize(620, 420);
}

void LanguageListWindow::refresh()
{
    const QString selected = m_selectedNumber;
    const bool typed = saveButton->isEnabled();
    const QString typedText = memo->toPlainText();
    const QStringList shownBefore = m_shownLines;
    clearShown();
    languageList->addItems(languagelist::displayNames(catalog()));
    if (languageList->count() == 0)
        return;
    const int keep = catalog().indexOf(selected);
    languageList->setCurrentRow(keep >= 0 ? keep : 0);
    // Typing into a language nobody else changed stays; a language that
    // changed meanwhile is shown as it is now.
    if (keep >= 0 && typed && catalog().language(keep).lines() == shownBefore) {
        const QSignalBlocker block(memo);
        memo->setPlainText(typedText);
        saveButton->setEnabled(true);
    }
}

void LanguageListWindow::clearShown()
{
    const QSignalBlocker block(languageList);
    languageList->clear();
    memo->clear();
    pathLabel->clear();
    m_selectedNumber.clear();
    m_shownLines.clear();
    saveButton->setEnabled(false);
}

void LanguageListWindow::showLanguage(int row)
{
    if (row < 0 || row >= catalog().size())
        return;
    const DtdLanguage &language = catalog().language(row);
    m_selectedNumber = language.number;
    m_shownLines = language.lines();
    {
        const QSignalBlocker block(memo);
        memo->setPlainText(language.lines().join(u'\n'));
    }
    pathLabel->setText(language.path);
    pathLabel->setToolTip(language.path);
    saveButton->setEnabled(false);
}

void LanguageListWindow::onSaveClicked()
{
    const int index = catalog().indexOf(m_selectedNumber);
    if (index < 0)
        return;
    // The raw text: the plain one turns U+00A0 into blanks.
    const QStringList lines = memo->document()->toRawText().split(QChar::ParagraphSeparator);
    const QString path = catalog().language(index).path;
    const Status applied = m_session.setLanguageLines(index, lines);
    say(m_strings.text(applied ? Message(msg::LanguageListApplied, path) : applied.message()));
    if (applied)
        saveButton->setEnabled(false);
}

void LanguageListWindow::onRemoveClicked()
{
    const int index = languageList->currentRow();
    if (index < 0 || index >= catalog().size())
        return;
    const bool deleteFile = MessageBox::ask(
        this, m_strings,
        own("RemoveQuestion", m_strings.text(Message(msg::DtdRemoveFileQuestion)) + u'\n') +
            pathLabel->text(),
        windowTitle());
    const auto removed = m_session.removeLanguage(index, deleteFile);
    if (!removed)
        say(m_strings.text(removed.message()));
    else if (!removed.value().fileProblem.isEmpty())
        say(m_strings.text(removed.value().fileProblem));
}

std::optional<QString> LanguageListWindow::askNumber()
{
    return MessageBox::askText(
        this, m_strings, own("AddTitle", QStringLiteral("Добавление dtd")),
        own("AddPrompt", QStringLiteral("Введите порядковый номер языка\rнапр. для Роcсии - 16")),
        QStringLiteral("0"));
}

QString LanguageListWindow::fileDialogTitle() const
{
    return own("FileDialog", QStringLiteral("Выберите языковой файл"));
}

// An empty text in the pack counts as missing and gives the built-in one.
QString LanguageListWindow::own(const char *purpose, const QString &builtIn) const
{
    const QString s = m_strings.extra(QStringLiteral("TForm10.") + QLatin1String(purpose));
    return s.isEmpty() ? builtIn : s;
}

void LanguageListWindow::onNewClicked()
{
    const auto answer = askNumber();
    if (!answer)
        return;
    const auto added = m_session.addNewLanguage(*answer);
    if (!added) {
        say(m_strings.text(added.status()));
        return;
    }
    showAdded(added.value());
}

void LanguageListWindow::onAddClicked()
{
    const QString file = pickFile();
    if (file.isEmpty())
        return;
    const auto answer = askNumber();
    if (!answer)
        return;
    const auto added = m_session.addLanguageFile(*answer, file);
    if (!added) {
        say(m_strings.text(added.status()));
        return;
    }
    showAdded(added.value());
}

void LanguageListWindow::showAdded(int index)
{
    if (index < 0)
        return;
    languageList->setCurrentRow(index);
}

void LanguageListWindow::say(const QString &text)
{
    MessageBox::inform(this, m_strings, text, windowTitle());
}
