// TForm1, the main window: the path box and file buttons, the folder grid
// beside the text pane, the folder title, the scan options and the menu.
#pragma once

#include "grid/foldernavigation.h"
#include "grid/tilegridwindow.h"
#include "persistence/appcontext.h"
#include "persistence/panetext.h"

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
#include <QToolButton>

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(AppContext &app, QWidget *parent = nullptr);

    // Loads the menu file named in the path box (or given) and shows its root.
    bool OpenXMLFile(const QString &path = {});
    // Enters the folder of tile index.
    void OpenFolder(int index);
    void Button12Click(); // "^up"
    void ToRootClick();   // "В корень"
    void Button4Click();  // "Обновить"
    void OpenExecute();   // double click / Ctrl+Enter
    void selectTile(int index, TileGrid::FrameStyle style);
    void setExtendedMode(bool on);
    void AboutClick(int tag = 0);

    TileGrid *grid() const { return ScrollBox2; }
    AppContext &app() { return m_app; }
    FolderNavigation &navigation() { return m_nav; }
    // The element text of the selected tile (what IcoText held).
    const QString &selectedElementText() const { return m_selectedText; }

    // Controls, named as the language packs and tests find them.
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
    QLabel *Label3;
    QLabel *Label6;
    QCheckBox *CheckBox3;
    QCheckBox *CheckBox2;

    QMenu *mFile;
    QAction *fileOpen;
    QAction *fileExit;
    QMenu *mHelp;
    QAction *Help;
    QAction *About;
    QAction *mExit;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void applyCaptions();
    void showScan(const ScanOutcome &outcome, int select, const QString &emptyText);
    void tileSelected(int index);
    void reportOverflow(const ScanOutcome &outcome);
    void HighlightElement(int position, const QString &element);
    void TextToRe();
    void CheckBox3Click();
    void tileContextMenu(int index, const QPoint &globalPos);
    void chooseFile();
    QString captionOf(int index) const;
    QString folderTitleAfterUp() const;
    QVector<TileView> buildTiles();
    QString str(int n) const { return m_app.strings.str(n); }

    AppContext &m_app;
    FolderNavigation m_nav;
    PaneTextMap m_paneMap;
    QString m_selectedText;
    QVector<TileView> m_views;
    int m_upScroll = 0;
    QPointer<QWidget> m_info;
};
