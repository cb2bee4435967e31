// MainWindow, the main window: the path box and file buttons, the folder grid
// beside the text pane, the folder title, the scan options and the menu.
#pragma once

#include "document/panetext.h"
#include "edits/changing.h"
#include "mif/pictures/phoneiconpictures.h"
#include "persistence/saving.h"
#include "session/appcontext.h"
#include "ui/main/tilegrid.h"
#include "ui/options/settingswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

class OnlineController;
class MifManagerWindow;
class AssociationsWindow;
class RenameWindow;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext &app, QWidget *parent = nullptr);

    // Document commands (documentcommands.cpp).
    // Opens a file, folder or archive (the one dispatch of every route);
    // true when a folder led to something openable. alreadyAsked: the
    // unsaved-changes question was answered by the caller. (OpenFile)
    bool openPath(const QString &path, bool alreadyAsked = false);
    // Opens a menu file (the path box's when empty); true when it is shown. (OpenXMLFile)
    bool openMenuFile(const QString &path = {});
    void onOpenClicked();   // BitBtn4Click
    void onReloadClicked(); // ReloadBtnClick
    void onPathChosen();    // Edit1Select
    // Saves in the form the settings choose, asking for the target; true
    // when the menu file or archive was written. (BitBtn2Click)
    bool saveAsChosen();
    // Save As: the user picks the form (plain files, folder tree, zip), then the place.
    bool saveAsAsked();
    bool saveInForm(saving::SaveForm form);
    // The title names the document and marks unsaved work ("name* — Quillon").
    void refreshTitle();
    bool saveTo(saving::SaveForm form, const QString &target);
    // False when the user cancelled the unsaved-changes question. (Closebtn1Click)
    bool closeDocument();
    void openDroppedFiles(const QList<QUrl> &urls); // FilesDropped
    // The unsaved-changes question: true when the caller may go on (No, or
    // Yes followed by a save that worked).
    bool askToSaveChanges();
    // Before a route that replaces only the hidden-UID text: its own question.
    bool askToSaveHiddenUids();

    // Item edits on the grid (gridcommands.cpp).
    void deleteSelected();   // DeleteIco
    void showProperties();   // icopropertys
    void showHiddenEditor(); // mHideuidform
    void renameSelected();   // RenameIco
    // The new-item menu at a point (NewItemExecute), and creating one item
    // (CreationWindow's mode).
    void showNewItemMenu(const QPoint &globalPos);
    void createItem(int mode);
    void moveItem(int index, int targetPosition); // MoveContnt
    void reorderByKey(int index, int navKey);
    void dragReorder(int from, int to); // DragReorder

    // The folder view (folderview.cpp).
    void enterFolder(int index); // OpenFolder: enters the folder of tile index
    void onUpClicked();          // Button12Click, "^up"
    void onToRootClicked();      // ToRootClick, "В корень"
    void onRefreshClicked();     // Button4Click, "Обновить"
    void openSelected();         // OpenExecute: double click / Ctrl+Enter
    void selectTile(int index, TileGrid::FrameStyle style);
    void onSplitterMoved(); // Splitter1Moved
    void rebuildTiles();    // ResizeIms

    // Whole-document commands (wholedocument.cpp).
    void newMenuFile();      // NewmenufileClick
    void convertFile();      // ConvertFileClick
    void showFileInfo();     // AboutFileClick
    void showCleaning();     // RemoveInfo
    void showLanguageList(); // dtd1Click

    // Menus and placement (menus.cpp).
    void setExtendedMode(bool on);
    // Offers the names the open menu's comments give, for the name lists.
    void learnNamesFromComments();
    void showAbout(int tag = 0); // AboutClick
    // Places another window near this one, inside the screen. (CenterForm)
    void placeNearThis(QWidget *w) const;
    void onJokeClicked(); // N1Click
    void undoEdit();      // Ctrl+Z, "Отменить"
    void redoEdit();      // Ctrl+Y, "Повторить"

    // Text pane (textpanecommands.cpp).
    bool confirmHandEdits(); // ConfirmManualEdits
    void applyPaneText();    // BitBtn3Click
    void onSearchEntered();  // Edit4Search
    // A notice in the status row that goes after a few seconds.
    void showNotice(const QString &text);
    // Find next of the search box in a pane or a memo (Enter on a selection
    // that equals the search text); true when the Enter was used for it. (SearchInText)
    bool findNextInText(QPlainTextEdit *pane = nullptr);
    // Lets a memo of another window take part in find next; the memo's
    // own search results become the search box's text through setSearchText.
    void followSearchKeys(QPlainTextEdit *memo);
    void setSearchText(const QString &text);
    void searchSelection(); // SearchSelClick
    bool handEditsPending() const { return handEditTimer->isActive(); }
    void setDialectFixedByHand(bool fixed) { m_dialectFixedByHand = fixed; }

    void applySettings(const Settings &settings, bool extendedMode);
    // The settings with the window's current size and place.
    Settings collectSettings() const;
    // The grid's and the text pane's options (no window size or place).
    void applyViewSettings(const Settings &settings);
    // The options windows, created by main() once; the menu opens them and
    // their changes take effect here at once.
    void attachOptionWindows(SettingsWindow *settings, AssociationsWindow *associations);
    void openSettings(); // mSettingsClick
    // The MIF manager's "Ассоциации файлов" (Button9).
    void showAssociations();
    void onOptionChanged(SettingsWindow::Change change); // a settings window change

    TileGrid *grid() const { return tileGrid; }
    AppContext &app() { return m_app; }
    // The element text of the selected tile (what IcoText held).
    const QString &selectedElementText() const { return m_selectedText; }

    // Synchronisation and updates (the settings window calls its sync()).
    OnlineController *online() const { return m_online; }
    // What main() does once the window shows: start-up's messages, the
    // online start, then the file named on the command line ("/u": the
    // self-update finished).
    void startUp(const QString &firstArgument);

signals:
    // The window is about to close (after the unsaved-changes question).
    void closing();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Controls; the object names are the layout's, as language packs and tests find them
    // (findChild by object name).
    QTabWidget *pages;             // PageControl1
    QComboBox *pathBox;            // Edit1
    QToolButton *openButton;       // BitBtn4
    QToolButton *saveButton;       // BitBtn2
    QToolButton *reloadButton;     // ReloadBtn
    QToolButton *closeButton;      // Closebtn
    QCheckBox *extendedModeBox;    // CheckBox1
    QLabel *versionLabel;          // Label11
    QPushButton *toRootButton;     // ToRoot
    QPushButton *refreshButton;    // Button4
    QPushButton *propertiesButton; // Button2
    QPushButton *deleteButton;     // Button1
    QLabel *folderTitle;           // label8
    QPushButton *upButton;         // Button12
    QLabel *searchLabel;           // Label4
    QLineEdit *searchBox;          // Edit4
    QCheckBox *wrapBox;            // CheckBox5
    QSplitter *splitter;           // Splitter1
    TileGrid *tileGrid;            // ScrollBox2
    QPlainTextEdit *textPane;      // Re1
    QToolButton *applyButton;      // BitBtn3
    QTimer *handEditTimer;         // Timer3: blinks the apply button while hand edits wait
    QLabel *indexLabel;            // Label3
    QLabel *positionLabel;         // Label6
    QLabel *noticeLabel;           // StatusNotice: a short notice (nothing found ...)
    QCheckBox *hideSystemBox;      // CheckBox3
    QCheckBox *hideHiddenBox;      // CheckBox2

    QMenu *fileMenu;                  // mFile
    QAction *openAction;              // fileOpen
    QAction *namesFromCommentsAction; // NamesFromComments, "Имена из комментариев…"
    QAction *hiddenEditorAction;      // mHideuidform, the hidden-UID editor
    QAction *newMenuFileAction;       // NewMenuFile
    QAction *convertAction;           // ConvertFile
    QAction *cleaningAction;          // RemoveInfo
    QAction *jokeAction;              // N1
    QAction *exitAction;              // fileExit
    QAction *saveAction;              // mSave, Ctrl+S: in the form the settings choose
    QAction *saveAsAction;            // mSaveAs, Ctrl+Shift+S: asks the form and the place
    QAction *closeAction;             // mClose, Ctrl+W (Alt+X too)
    QMenu *recentMenu;                // mRecent: the path box's list
    QAction *mifManagerAction;        // mif1, "MIF Manager"
    QMenu *editMenu;                  // mEdit, "Правка"
    QAction *undoAction;              // editUndo
    QAction *redoAction;              // editRedo
    QMenu *helpMenu;                  // mHelp
    QAction *helpAction;              // Help
    QAction *aboutAction;             // About
    QAction *fileInfoAction;          // AboutFile
    QAction *languageListAction;      // dtd1
    QAction *menuBarExitAction;       // mExit
    QAction *settingsAction = nullptr; // mSettings
    QAction *checkUpdateAction;        // ChkUpd
    OnlineController *m_online = nullptr;

    // Building the controls (mainwindowlayout.cpp, buildMenus in menus.cpp).
    void buildUi();
    void buildPathRows(QWidget *central, QVBoxLayout *root);
    void buildButtonRow(QWidget *central, QVBoxLayout *root);
    void buildTitleRow(QWidget *central, QVBoxLayout *root);
    void buildWorkArea(QWidget *central, QVBoxLayout *root);
    void buildStatusRows(QWidget *central, QVBoxLayout *root);
    void buildMenus();
    void buildEditMenu();
    void connectDocumentControls();
    void connectGridSignals();
    void connectTextPane();
    void addShortcuts();
    void applyCaptions();
    // sameNames: only the text changed since the last scan (names, languages
    // and hidden lists stand), so unchanged tiles keep their views.
    void showScan(const ScanOutcome &outcome, int select, const QString &emptyText,
                  bool sameNames = false);
    // The root's empty-grid text: "(пусто)", or why the text shows no root
    // (then also in the folder title's place).
    QString rootEmptyText();
    void tileSelected(int index);
    void reportOverflow(const ScanOutcome &outcome);
    void highlightElement(int position, const QString &element);
    void showTextInPane();
    void noticeHandEdits();
    void stopBlinking();
    void setApplyButtonLarge(bool large);
    void onHandEditTimer();
    void showPaneMenu(const QPoint &pos);
    void onScanOptionsToggled();
    void tileContextMenu(int index, const QPoint &globalPos);
    void showDocument(const ScanOutcome &rootScan);
    // Before an opening that replaces the menu or the hidden-UID text: the
    // matching unsaved-changes question; true when the opening may go on.
    bool askBeforeReplacing(const opening::OpenTarget &target);
    void showOpenFailure(const opening::OpenResult &opened);
    void showOpenMessages(const OpenReport &report, const opening::OpenTarget &target);
    // The scan filters of the check boxes, for the session's next scan.
    void takeScanOptions();
    void showRootAfterTextChange();
    QStringList shownCaptions() const;
    void prepareRenameWindow(RenameWindow &form, int index);
    void showReorder(const Result<changing::ReorderOutcome> &done);
    // Undo and redo (menus.cpp): the session steps its history, then the
    // grid, the selection and the text pane show the folder it names.
    void runHistoryStep(bool back);
    void refreshEditMenu();
    void addNewItemEntries(QMenu *menu, bool withUrl);
    QVector<SelectionEntry> multiEntries() const;
    // After an edit: the session's new scan of the shown folder, with select chosen.
    void showEditResult(int select, TileGrid::FrameStyle style, bool sameNames = false);
    void refreshHistoryBox(const QString &pathBoxText);
    // Adds a path to hstr.txt; a write that fails is told once a run, as
    // an unwritable data folder would otherwise warn at every open.
    void rememberInHistory(const QString &path);
    bool m_historyWarned = false;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    QString captionOf(int index) const;
    QString folderTitleAfterUp() const;
    // The tiles of the last scan, or only tile `only` of it.
    QVector<TileView> buildTiles(int only = -1, bool sameNames = false);
    // Tiles whose phone icons were drawn since they were shown get them.
    void showArrivedPhoneIcons();
    QString str(int n) const { return m_app.strings.str(n); }
    QString extra(const char *key) const { return m_app.strings.extra(QString::fromLatin1(key)); }
    // The MIF manager, made at its first use and kept for the program's life.
    MifManagerWindow *mifManager();

    AppContext &m_app;
    class HiddenUidWindow *m_hiddenWindow = nullptr; // TForm4, made on first use
    PaneTextMap m_paneMap;
    QString m_selectedText;
    QVector<TileView> m_views;
    // The phone's own icons of the open document, drawn off the grid's path.
    PhoneIconPictures m_phoneIcons;
    int m_upScroll = 0;
    QPointer<QWidget> m_info;
    QPointer<class LanguageListWindow> m_languageList;
    QList<QObject *> m_searchMemos; // memos of other windows that take part in find next
    bool m_lastOpenOk = false;
    MifManagerWindow *m_mifManager = nullptr;
    int m_jokeClicks = 0;
    int m_selectionColor = 65535;
    int m_headerColor = 32896;
    int m_selectionSize = 14;
    bool m_dialectFixedByHand = false;
    QPointer<SettingsWindow> m_settingsWindow;
    QPointer<AssociationsWindow> m_associationsWindow;
    QString m_paneRaw; // the document text as the pane's raw text holds it
    QPair<int, int> m_lastHighlight{-1, -1};
    QPair<int, int> m_enlarged{-1, -1};
    QString m_jokeName;
};
