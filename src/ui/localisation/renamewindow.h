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

    // Interface strings 134 and 159 in the user's language; built-in Russian without.
    void setStrings(const LanguagePack *strings) { m_strings = strings; }
    // Near the selected tile: top as given, left 50 pixels right of the
    // main window. Only remembered here: showing the window (execRename)
    // places it once its face, and so its size, is known, moved back inside
    // the work area.
    void placeNear(int top, const QWidget *mainWindow);

    // How messages reach the user: text, and whether OK/Cancel is asked
    // (the answer is true for OK). Tests record them instead of a box.
    using MessageHandler = std::function<bool(const QString &text, bool okCancel)>;
    void setMessageHandler(MessageHandler handler) { m_message = std::move(handler); }

    // Simple face.
    QWidget *Panel2;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel *Label1, *Label2, *Label3;
    QPushButton *Button5, *Button1, *Button2, *Button9;
    QCheckBox *CheckBox1;
    QPushButton *BitBtn1;
    // Extended face.
    QWidget *Panel1;
    QGroupBox *GroupBox4;
    QLineEdit *Edit4, *Edit5, *Edit6;
    QLabel *Label4, *Label5, *Label7;
    QPushButton *Button10;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QLineEdit *Edit11, *Edit12, *Edit13, *Edit17, *Edit18, *Edit19, *Edit20, *Edit21, *Edit22;
    QComboBox *ComboBox1;
    QPushButton *Button14;
    QPlainTextEdit *renMemo1;
    QLineEdit *Edit99;
    QLabel *StaticText1;
    QLabel *Label6;
    QPushButton *Button6, *Button3, *Button7, *Button4;
    QTimer *Timer1, *Timer2;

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
    void setExtended(bool on);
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
    bool apply(); // false when closing is blocked
    void okClick();
    void removeTagsClick();
    void simpleQtnClick();
    void extendedQtnClick();
    void applyAndCloseClick();
    void extendedCancelClick();
    void comboChanged(int index);
    void addLanguageClick();
    void forcedSaveClick();
    void memoSearch();
    void afterShowing();
    void showEntityLine(QLineEdit *edit);
    void showHelp();
    QString str(int n, const QString &builtIn) const;

    Session *m_session = nullptr;
    DtdCatalog *m_catalog = nullptr; // the session's languages
    renaming::QtnTemplates m_templates;
    QStringList m_tileCaptions;
    MessageHandler m_message;
    const LanguagePack *m_strings = nullptr;

    bool m_accepted = false;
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
    QScrollArea *m_faces = nullptr; // FaceScroll: holds Panel2 and Panel1
};
