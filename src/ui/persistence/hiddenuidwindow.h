// The hidden-UID editor: the 0x8 and 0xa lists of the one hidden-UID text as
// tables of application names and as raw list texts with their lengths, a
// UID added, moved between the lists or removed, the file opened and saved,
// the two templates and the whole-text mode. Every command first brings the
// text up to date from the raw list texts.
#pragma once

#include "persistence/opening.h"
#include "session/sessionannouncer.h"
#include "ui/messagebox.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;
struct AppContext;

// "Hidden UIds redactor - Редактор списка скрытых юидов" (TForm4).
class HiddenUidWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HiddenUidWindow(AppContext &app, QWidget *parent = nullptr);

    // File pickers (tests give paths): empty for none chosen.
    std::function<QString()> chooseOpenFile;
    std::function<QString(const QString &defaultName)> chooseSaveFile;
    // Tells the main window that the hidden lists changed (greying, filters).
    std::function<void()> listsChanged;
    // Before "Открыть" replaces the hidden-UID text: the unsaved-changes
    // question for that target; false stops the opening.
    std::function<bool(const opening::OpenTarget &)> confirmReplacing;

    bool matrixLayout() const { return m_matrix; }

    QLineEdit *pathBox;               // Edit1
    QLineEdit *uidEntry;              // Edit2
    QLineEdit *nameSearch;            // Edit3
    QTreeWidget *everywhereTable;     // ListView1
    QTreeWidget *menuTable;           // ListView2
    QLabel *menuHeading;              // Label6
    QLabel *everywhereHeading;        // Label7
    QLabel *limitWarning;             // Label8
    QLabel *lengthLabel;              // Label9
    QWidget *memoPanel;               // Panel3
    QPlainTextEdit *firstMemo;        // Memo1
    QPlainTextEdit *secondMemo;       // Memo2
    QListWidget *nameList;            // ListBox1
    QPushButton *openButton;          // Button1
    QPushButton *saveButton;          // Button9
    QPushButton *appshellTemplate;    // Button12
    QPushButton *matrixTemplate;      // Button13
    QPushButton *addMenuButton;       // Button2
    QPushButton *addEverywhereButton; // Button3
    QPushButton *removeButton;        // Button4
    QPushButton *findButton;          // Button5
    QPushButton *findNameButton;      // Button8
    QCheckBox *wholeTextBox;          // CheckBox2
    QPushButton *helpButton;          // BitBtn1
    QToolButton *collapseButton;      // Image1
    QToolButton *expandButton;        // Image2
    QPushButton *evaluateButton;      // Button7 (hidden)
    QPushButton *applyButton;         // Button14 (hidden)
    QPushButton *applyRefreshButton;  // Button15 (hidden)
    QPushButton *refreshButton;       // Button6 (hidden)
    QPushButton *reloadButton;        // Button10 (hidden)

public slots:
    void onOpenClicked();
    void onSaveClicked();
    void loadTemplate(bool matrix);
    void addUid(bool everywhere);
    void removeUid();
    void findUid();
    void findName();
    void evaluate();
    void apply();
    void refresh();
    void reloadNames();
    void setWholeText(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    // Esc and the close button alike: the memos are applied, then the window hides.
    void reject() override;

private:
    void buildUi();
    void buildFileRows(QVBoxLayout *layout);
    void buildLists(QVBoxLayout *layout);
    void buildTextPanel(QVBoxLayout *layout);
    void buildHiddenButtons();
    void connectControls();
    void layoutLists();
    void sync();
    void applyMemos();
    void applyWholeText();
    // The session announced a change: another document shows afresh; a
    // changed list keeps what the user typed in the memos, on top of it.
    void followSession(SessionChanges what);
    // Path box and layout of the document the session holds now.
    void showDocument();
    void fillMemo(QPlainTextEdit *memo, QString &shown, const QString &list);
    void fillTables();
    // The name list's lines in bold where the hidden-UID text lists them.
    void boldListedNames();
    void showWholeText();
    // After a command changed the lists: tables, memos and names follow.
    void afterListChange();
    QString wholeTextFromMemo() const;
    void updateLength(bool secondChanged);
    void changed();
    QString workingUid() const;
    QMessageBox::StandardButton say(QMessageBox::Icon icon, const QString &text);
    // A failure of the core, in the interface's language.
    void fail(const Status &failure);
    template<typename T>
    void fail(const Result<T> &failure)
    {
        fail(failure.status());
    }

    AppContext &m_app;
    bool m_matrix = true;
    // Switching the whole-text mode: the memo changes its meaning meanwhile.
    bool m_switchingMode = false;
    // The memos' texts as last filled from the session: what they hold
    // beyond that is the user's typing.
    QString m_shownFirst, m_shownSecond;
    // Whole-text mode: the memo as filled, and the text it was filled from.
    QString m_shownWhole, m_shownWholeSource;
    // The hidden-UID file shown (path and whether it was loaded).
    QString m_shownPath;
    HiddenUidList::SourceState m_shownSource = HiddenUidList::SourceState::NotLoad;
};
