// The rename window of a folder or shortcut: plain names, or the names as
// DTD entities edited in up to three languages at a time.
#pragma once

#include "edits/changing.h"
#include "localisation/renaming.h"
#include "session/session.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <functional>

class DtdCatalog;
class LanguagePack;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QScreen;
class QTimer;
class QWidget;

// RenameWindow: renames the selected item (simple face) or its DTD entities (extended face).
class RenameWindow : public QDialog
{
    Q_OBJECT

public:
    explicit RenameWindow(QWidget *parent = nullptr);

    // Fills the window for the item and runs it modally; true when the
    // caller should rewrite the names (RenameIco with the results below).
    // The extended face edits the session's languages: each Apply is one
    // undoable command, Cancel takes them back. session may be null (no
    // languages: the simple face only).
    bool execRename(const changing::RenameSetup &setup, Session *session);
    // The same reset without running it (the caller or a test shows it).
    void openRename(const changing::RenameSetup &setup, Session *session);

    bool accepted() const { return m_accepted; }
    bool removeNameTags() const { return m_removeNameTags; }
    QString shortName() const;
    QString longName() const;
    QString title() const;
    changing::RenameRequest request() const;

    // The "&qtn" templates (the new menu file wizard replaces them).
    void setTemplates(const renaming::QtnTemplates &templates) { m_templates = templates; }
    const renaming::QtnTemplates &templates() const { return m_templates; }
    // The captions of the shown tiles: numbers in "qtn" captions are taken.
    void setTileCaptions(const QStringList &captions) { m_tileCaptions = captions; }

    // Interface strings 134 and 159 and the window's own texts (its "TForm7."
    // keys) in the user's language; built-in Russian without.
    void setStrings(const LanguagePack *strings) { m_strings = strings; }
    // Near the selected tile: top as given, left 50 pixels right of the
    // main window. Only remembered here: showing the window (execRename)
    // places it once its face, and so its size, is known, moved back inside
    // the work area.
    void placeNear(int top, const QWidget *mainWindow);

    // Simple face.
    QWidget *simpleFace;           // Panel2
    QLineEdit *shortNameEdit;      // Edit1
    QLineEdit *listNameEdit;       // Edit2
    QLineEdit *titleNameEdit;      // Edit3 (folders only)
    QLabel *shortNameLabel;        // Label1
    QLabel *listNameLabel;         // Label2
    QLabel *titleNameLabel;        // Label3
    QPushButton *simpleQtnButton;  // Button5 "&qtn"
    QPushButton *okButton;         // Button1
    QPushButton *cancelButton;     // Button2
    QPushButton *removeTagsButton; // Button9
    QCheckBox *extendedBox;        // CheckBox1: which face is shown
    QPushButton *helpButton;       // BitBtn1
    // Extended face.
    QWidget *extendedFace;             // Panel1
    QGroupBox *identifierBox;          // GroupBox4
    QLineEdit *shortIdEdit;            // Edit4
    QLineEdit *listIdEdit;             // Edit5
    QLineEdit *titleIdEdit;            // Edit6 (folders only)
    QLabel *shortIdLabel;              // Label4
    QLabel *listIdLabel;               // Label5
    QLabel *titleIdLabel;              // Label7
    QPushButton *extendedQtnButton;    // Button10 "&qtn"
    QGroupBox *firstLanguageBox;       // GroupBox1
    QGroupBox *secondLanguageBox;      // GroupBox2
    QGroupBox *thirdLanguageBox;       // GroupBox3
    QLineEdit *firstShortEdit;         // Edit11
    QLineEdit *firstListEdit;          // Edit12
    QLineEdit *firstTitleEdit;         // Edit13
    QLineEdit *secondShortEdit;        // Edit17
    QLineEdit *secondListEdit;         // Edit18
    QLineEdit *secondTitleEdit;        // Edit19
    QLineEdit *thirdShortEdit;         // Edit20
    QLineEdit *thirdListEdit;          // Edit21
    QLineEdit *thirdTitleEdit;         // Edit22
    QComboBox *thirdLanguageChoice;    // ComboBox1: the language of the third box
    QPushButton *addLanguageButton;    // Button14 "[+]"
    QPlainTextEdit *dtdMemo;           // renMemo1: the active language's DTD text
    QLineEdit *memoSearchEdit;         // Edit99
    QLabel *notFoundNotice;            // StaticText1
    QLabel *activeFileLabel;           // Label6
    QPushButton *applyAndCloseButton;  // Button6
    QPushButton *applyButton;          // Button3
    QPushButton *extendedCancelButton; // Button7
    QPushButton *forcedSaveButton;     // Button4
    QTimer *afterShowTimer;            // Timer1: selects the identifier once shown
    QTimer *noticeTimer;               // Timer2: hides the "not found" notice

    void done(int result) override;

signals:
    // The memo search found its text; the main window's search box takes it.
    void searchChosen(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // The constructor's parts: the two faces, the window around them, the wiring.
    void buildSimpleFace();
    void buildExtendedFace();
    void layOutExtendedFace(QHBoxLayout *pick);
    void buildFaces();
    void connectButtons();
    void connectEdits();
    bool say(const QString &text, bool okCancel = false);
    void say(const Status &failure);
    void setExtended(bool on); // CheckBox1Click
    // The captions no language pack may replace: the languages of the boxes and
    // the attribute names beside the edits.
    void showOwnCaptions();
    void enableGroups();
    void assignLanguage(int group, int language);
    void showMemo(int language);
    bool selectLineOf(const QString &identifier);
    void place();
    // Sizes the window to the face shown, scrolling the face when the work
    // area cannot hold it.
    void fitFace(const QRect &area);
    // Moves the window to at, then up and left as far as the work area needs.
    void keepInside(QPoint at, const QRect &area);
    QRect workArea() const;
    // The frame as the window system tells it (none yet on some), and as
    // placing counts it (the main window's until the own one is known).
    QMargins knownFrameMargins() const;
    QMargins frameMargins() const;
    QLineEdit *groupEdit(int group, int kind) const;
    renaming::GroupFields fields(int group) const;
    QStringList identifierEdits() const;
    bool namesAsOpened() const;
    // The fields as one Apply of the session; withGroups false: only the
    // identifiers are renamed.
    EntityNamesRequest entityRequest(bool withGroups) const;
    // Renames the changed identifiers at once (the memo then shows them); a
    // refused one stays pending, silently: Apply reports it.
    void applyPendingIdentifiers();
    // The Apply questions about empty identifiers and group texts; true to go on.
    bool confirmFields();
    bool apply();                          // Button3Click; false when closing is blocked
    void onOkClicked();                    // Button1Click
    void onRemoveTagsClicked();            // Button9Click
    void onSimpleQtnClicked();             // Button5Click
    void onExtendedQtnClicked();           // Button10Click
    void onApplyAndCloseClicked();         // Button6Click
    void onExtendedCancelClicked();        // Button7Click
    void onThirdLanguageChosen(int index); // ComboBox1Select
    void onAddLanguageClicked();           // Button14Click
    void onForcedSaveClicked();            // Button4Click
    void onMemoSearch();                   // Edit99: Enter
    void onAfterShowing();                 // Timer1Timer
    // A click into an identifier or a language box: its line in the memo.
    void showEntityLine(QLineEdit *edit);
    void onHelpClicked(); // BitBtn1Click
    QString str(int n, const QString &builtIn) const;
    // The window's own text "TForm7.<purpose>" of the pack; builtIn without one.
    QString own(const char *purpose, const QString &builtIn) const;
    // A message of the session in the interface's language.
    QString sessionMessage(const Message &message) const;

    Session *m_session = nullptr;
    const DtdCatalog *m_catalog = nullptr; // the session's languages (read only)
    renaming::QtnTemplates m_templates;
    QStringList m_tileCaptions;
    const LanguagePack *m_strings = nullptr;

    bool m_accepted = false;
    // A button decided how the window ends; Esc and the close button did not.
    bool m_decided = false;
    bool m_removeNameTags = false;
    bool m_isFolder = false;
    QString m_namesAtOpen[3];
    bool m_identifiersChanged = false;
    bool m_groupChanged[3] = {false, false, false};
    int m_groupLanguage[3] = {-1, -1, -1};
    bool m_skipValidation = false;
    EntityRenameSnapshot m_snapshot;
    QString m_activeNumber;
    int m_previousChoice = 0;
    bool m_filling = false; // edits set by the window itself are no user changes
    // Where placeNear wants the window, applied when it is shown.
    bool m_placeWanted = false;
    QPoint m_wantedAt;
    QPointer<QScreen> m_placeScreen;
    QMargins m_frameGuess;
    bool m_frameAwaited = false;    // placed before the window system told the frame
    QScrollArea *m_faces = nullptr; // FaceScroll: holds simpleFace and extendedFace
};
