// The list of the open menu's DTD languages: each language's text read and
// edited as plain text, new languages made, existing files added, languages
// dropped (with their files when asked). Not modal. It shows the session's
// languages and follows every change the session announces; each of its
// buttons is one undoable session command, written by the next save.
#pragma once

#include "session/session.h"

#include <QWidget>
#include <functional>
#include <optional>

class LanguagePack;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "The list of active dtd languages" (TForm10).
class LanguageListWindow : public QWidget
{
    Q_OBJECT
public:
    // strings: the interface texts (the file dialog's title, the questions).
    LanguageListWindow(Session &session, const LanguagePack &strings, QWidget *parent = nullptr);

    // The file picker goes through this, so that tests can answer it.
    std::function<QString()> pickFile;
    // The title pickFile's dialog shows.
    QString fileDialogTitle() const;

    QListWidget *languageList; // ListBox1
    QPlainTextEdit *memo;      // Memo1
    QLabel *pathCaption;       // Label1
    QLabel *pathLabel;         // Label2
    QPushButton *saveButton;   // Button1
    QPushButton *removeButton; // Button2
    QPushButton *newButton;    // Button3
    QPushButton *addButton;    // Button4

    // Rebuilds the list from the session's languages, keeping the selected
    // language (the first when it is gone) and, when that language did not
    // change, what the user typed into the memo.
    void refresh();
    // The start of a menu load: the list and the memo empty.
    void clearShown();
    void onSaveClicked();   // Button1Click
    void onRemoveClicked(); // Button2Click
    void onNewClicked();    // Button3Click
    void onAddClicked();    // Button4Click

private:
    // A message of this window (the message-box service).
    void say(const QString &text);
    void showLanguage(int row);
    std::optional<QString> askNumber();
    // The window's own text "TForm10.<purpose>" of the pack; builtIn when it has none.
    QString own(const char *purpose, const QString &builtIn) const;
    void showAdded(int index);

    const DtdCatalog &catalog() const { return m_session.dtd(); }

    Session &m_session;
    const LanguagePack &m_strings;
    QString m_selectedNumber;
    // The selected language's lines as the memo showed them.
    QStringList m_shownLines;
};
