// MainWindow, the main window: the path box and file buttons, the folder grid
// beside the text pane, the folder title, the scan options and the menu.
#pragma once

#include "edits/changing.h"
#include "grid/foldernavigation.h"
#include "session/appcontext.h"
#include "persistence/panetext.h"
#include "persistence/saving.h"
#include "ui/main/tilegrid.h"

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
#include <functional>

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppContext &app, QWidget *parent = nullptr);

    // Opens a file, folder or archive (the one dispatch of every route);
    // true when a folder led to something openable. alreadyAsked: the
    // unsaved-changes question was answered by the caller.
    bool OpenFile(const QString &path, bool alreadyAsked = false);
    // Opens a menu file (the path box's when empty); true when it is shown.
    bool OpenXMLFile(const QString &path = {});
    void BitBtn4Click();
    void ReloadBtnClick();
    void Edit1Select();
    // Saves in the form the settings choose, asking for the target; true
    // when the menu file or archive was written.
    bool BitBtn2Click();
    bool saveTo(saving::SaveForm form, const QString &target);
    void Closebtn1Click();
    void FilesDropped(const QList<QUrl> &urls);
    // Item edits on the grid.
    void DeleteIco();
    void RenameIco();
    // The new-item menu at a point, and creating one item (CreationWindow's mode).
    void NewItemExecute(const QPoint &globalPos);
    void createItem(int mode);
    void MoveContnt(int index, int targetPosition);
    void reorderByKey(int index, int navKey);
    void DragReorder(int from, int to);
    // Enters the folder of tile index.
    void OpenFolder(int index);
    void Button12Click(); // "^up"
    void ToRootClick();   // "В корень"
    void Button4Click();  // "Обновить"
    void OpenExecute();   // double click / Ctrl+Enter
    void selectTile(int index, TileGrid::FrameStyle style);
    void setExtendedMode(bool on);
    // Offers the names the open menu's comments give, for the name lists.
    void learnNamesFromComments();
    void AboutClick(int tag = 0);
    void Splitter1Moved();
    void ResizeIms();
    // Places another window near this one, inside the screen.
    void CenterForm(QWidget *w) const;
    // The unsaved-changes question: true when the caller may go on (No, or
    // Yes followed by a save that worked).
    bool askToSaveChanges();
    // Before a route that replaces only the hidden-UID text: its own question.
    bool askToSaveHiddenUids();
    void N1Click();
    // Text pane.
    bool ConfirmManualEdits();
    void BitBtn3Click();
    void Edit4Search();
    // Find next of the search box in a pane or a memo (Enter on a selection
    // that equals the search text); true when the Enter was used for it.
    bool SearchInText(QPlainTextEdit *pane = nullptr);
    // Lets a memo of another window take part in find next; the memo's
    // own search results become the search box's text through setSearchText.
    void followSearchKeys(QPlainTextEdit *memo);
    void setSearchText(const QString &text);
    void SearchSelClick();
    bool handEditsPending() const { return Timer3->isActive(); }
    void setDialectFixedByHand(bool fixed) { m_dialectFixedByHand = fixed; }
    void applySettings(const Settings &settings, bool extendedMode);
    // The settings with the window's current size and place.
    Settings collectSettings() const;

    TileGrid *grid() const { return ScrollBox2; }
    AppContext &app() { return m_app; }
    FolderNavigation &navigation() { return m_nav; }
    // The element text of the selected tile (what IcoText held).
    const QString &selectedElementText() const { return m_selectedText; }

    // Controls, named as the language packs and tests find them.
    QTabWidget *PageControl1;
    QComboBox *Edit1;
    QToolButton *BitBtn4;
    QToolButton *BitBtn2;
    QToolButton *ReloadBtn;
    QToolButton *Closebtn;
    QCheckBox *CheckBox1;
    QLabel *Label11;
    QPushButton *ToRoot;
    QPushButton *Button4;
    QPushButton *Button2;
    QPushButton *Button1;
    QLabel *label8;
    QPushButton *Button12;
    QLabel *Label4;
    QLineEdit *Edit4;
    QCheckBox *CheckBox5;
    QSplitter *Splitter1;
    TileGrid *ScrollBox2;
    QPlainTextEdit *Re1;
    QToolButton *BitBtn3;
    QTimer *Timer3;
    QLabel *Label3;
    QLabel *Label6;
    QCheckBox *CheckBox3;
    QCheckBox *CheckBox2;

    QMenu *mFile;
    QAction *fileOpen;
    QAction *NamesFromComments; // "Имена из комментариев…"
    QAction *N1;
    QAction *fileExit;
    QMenu *mHelp;
    QAction *Help;
    QAction *About;
    QAction *mExit;

signals:
    // The window is about to close (after the unsaved-changes question).
    void closing();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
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
    void HighlightElement(int position, const QString &element);
    void TextToRe();
    void noticeHandEdits();
    void stopBlinking();
    void setApplyButtonLarge(bool large);
    void Timer3Timer();
    void RichPopupPopup(const QPoint &pos);
    void CheckBox3Click();
    void tileContextMenu(int index, const QPoint &globalPos);
    void showDocument();
    void addNewItemEntries(QMenu *menu, bool withUrl);
    QVector<SelectionEntry> multiEntries() const;
    void showEditResult(FolderState &state, int select, TileGrid::FrameStyle style,
                        bool sameNames = false);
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
    QString str(int n) const { return m_app.strings.str(n); }

    AppContext &m_app;
    FolderNavigation m_nav;
    PaneTextMap m_paneMap;
    QString m_selectedText;
    QVector<TileView> m_views;
    int m_upScroll = 0;
    QPointer<QWidget> m_info;
    QList<QObject *> m_searchMemos; // memos of other windows that take part in find next
    bool m_lastOpenOk = false;
    int m_n1Clicks = 0;
    int m_selectionColor = 65535;
    int m_headerColor = 32896;
    int m_selectionSize = 14;
    bool m_dialectFixedByHand = false;
    QString m_paneRaw; // the document text as the pane's raw text holds it
    QPair<int, int> m_lastHighlight{-1, -1};
    QPair<int, int> m_enlarged{-1, -1};
    QString m_n1Name;
};
