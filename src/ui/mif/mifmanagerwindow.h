// The MIF manager: one icon pack at a time (its model, mifwork::MifPack,
// holds the pack and its work folder) shown as a grid of tiles with the ids
// of the pack's offset table; icons are replaced, deleted, added, opened and
// copied, and the pack is saved back into a MIF. In choose mode a double
// click hands the pack and the icon's ids to the window that asked (the
// creation window, the properties window).
#pragma once

#include "mif/mifpack.h"
#include "mif/mifworkfolder.h"
#include "ui/messagebox.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
struct AppContext;

// The widgets of one slot of the pack: what they show comes from the pack.
struct IconTile
{
    QFrame *panel = nullptr;   // 86 × 100, sky blue when selected
    QLabel *picture = nullptr; // 84 × 84, or the status text
    QLabel *label = nullptr;   // "icon_id:16384"
};

// "MIF Manager": TSVGForm.
class MifManagerWindow : public QWidget
{
    Q_OBJECT
public:
    // Who asked for an icon in choose mode.
    enum class Caller { MainWindow = 0, Properties = 3, Creation = 5 };

    explicit MifManagerWindow(AppContext &app, QWidget *parent = nullptr);
    ~MifManagerWindow() override; // deletes the work folder

    // Work folders are made under this folder (default: a per-user cache).
    void setWorkRoot(const QString &root)
    {
        m_workRoot = root;
        m_pack.setWorkRoot(root);
    }

    // Choose mode: shows the window (opening a MIF when nothing is loaded)
    // and, on a double click on a tile of a saved pack, stages the pack for
    // the menu's save, adds it to the MIF list, hides itself and emits
    // iconChosen. iconTargetPath is the caller's icon-file field as typed.
    void startChoosing(const QString &iconTargetPath, Caller caller);
    // Browse mode as the main menu opens it.
    void showBrowsing();
    bool chooseMode() const { return m_chooseMode; }

    // The next open, load or add takes this path instead of asking (a drop,
    // the command line, the main window's open dispatch).
    void setNextPath(const QString &path);
    // Opens a dropped or dispatched file: ".mif" opens the pack, an icon file
    // is added to it, a folder is loaded. False when the path is none of these.
    bool openPath(const QString &path);

    // The tiles in grid order, one per slot of the pack.
    const QList<IconTile> &tiles() const { return m_tiles; }
    const mifwork::MifPack &pack() const { return m_pack; }
    QString mifPath() const { return m_pack.mifPath(); }
    QString workFolder() const { return m_pack.workFolder(); }
    bool mifSaved() const { return m_pack.saved(); }
    // True while the tile loader has tiles left to draw.
    bool loading() const { return m_loading; }
    // True while a save compresses icons on its worker.
    bool saving() const { return m_compressing; }

    // kind: "open", "folder", "add", "replace", "save", "copy"; empty on cancel.
    using PathAsker = std::function<QString(const QString &kind, const QString &suggestion)>;
    PathAsker askPath;

    QPushButton *openButton; // Button1 "Открыть mif"
    QPushButton *saveButton; // Button2 "Сохранить mif"
    QPushButton *addButton; // Button3 "Создать новый mif файл" / "Добавить"
    QPushButton *loadFolderButton;   // Button4 "загрузить svg/b из папки"
    QPushButton *clearButton;        // Button5 "X"
    QPushButton *breakButton;        // Button6 "BREAK"
    QPushButton *showFolderButton;   // Button7 "folder"
    QPushButton *mainFormButton;     // Button8 "main form"
    QPushButton *associationsButton; // Button9 "Ассоциации файлов"
    QCheckBox *compressBox;          // CheckBox1 "сжимать в svgb"
    QCheckBox *convertBox;           // CheckBox2 "преобразовывать svgb в svg"
    QComboBox *depthBox;             // ComboBox1, "Глубина буфера:" (added icons)
    QComboBox *maskDepthBox;         // ComboBoxMask, "Маска:" (added icons; not in the layout)
    QPlainTextEdit *log;             // Memo1
    QLabel *iconPackLink;            // Label3
    QLabel *progressText;            // StaticText1 "0/0"
    QLabel *busyBanner;              // StaticText2
    QLabel *hintText;                // StaticText3
    // Choose mode: the packs the session saves with the menu (not in the layout).
    QLabel *stagedText;          // StagedPacks
    QScrollArea *tileArea;       // ScrollBox1
    QMenu *tileMenu;             // PopupMenu1
    QAction *replaceAction;      // N1 "Заменить"
    QAction *deleteAction;       // N2 "Удалить"
    QAction *openFullAction;     // N3 "Open full"
    QAction *copyToAction;       // N4 "Скопировать иконку в..."
    QAction *showInFolderAction; // N5 "Открыть папку с файлом"
    QAction *closeGapAction; // N6 "Удалить и сдвинуть номера" (not in the layout)
    QAction *deleteSelectedAction; // DelSVG, the Delete key

    // The buttons' and menu items' actions; index is a tile number.
    void openMif();
    void loadFolder();
    void addIcon();
    void savePack();
    void clear();
    void replaceTile(int index);
    // Leaves an empty placeholder: every other id stays.
    void deleteTile(int index);
    // Removes the slot after a warning; later ids move down by two.
    void closeGapTile(int index);
    void copyTile(int index);
    void chooseTile(int index);
    void selectTile(int index);
    int selectedTile() const { return m_selected; }

signals:
    void iconChosen(const mifwork::ChosenIcon &chosen, const QImage &picture, Caller caller);
    // Emitted by "main form" to show the main window again.
    void mainWindowWanted();
    // Emitted by "Ассоциации файлов": the owner shows its associations window.
    void associationsWanted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void layOutControls();
    void applyStartState();
    void connectControls();
    // Shown over the main window (CenterForm), with "main form" when that is hidden.
    void showCentred();
    QString takePath(const QString &kind, const QString &suggestion);
    void message(QMessageBox::Icon icon, const QString &text);
    // A failure of the core, in the interface's language.
    void fail(const Status &failure);
    template<typename T>
    void fail(const Result<T> &failure)
    {
        fail(failure.status());
    }
    bool ask(const QString &question);
    // Opens a file or folder with the system's handler; a failure is shown.
    void openLocal(const QString &path);
    void logLine(const QString &line, bool red = false);
    void logLine(const Message &line, bool red = false);
    void setBusy(const QString &banner);
    void setIdle();
    Result<mif::IconDepth> chosenDepth();
    void saveDone(const mifwork::PackReport &report, const QString &target);
    void removeTiles();
    void startTileLoader();
    void drawSomeTiles();
    // BREAK while the tiles are drawn: the drawn ones stay, the rest show
    // their ids without a picture until the next drawing.
    void stopDrawing();
    IconTile makeTile(int index);
    // Label, picture and tooltips of a tile from the pack's slot.
    void drawTile(int index);
    void layoutTiles();
    void updateHint();
    int indexOfPanel(const QObject *panel) const;

    AppContext &m_app;
    QString m_workRoot;
    mifwork::MifPack m_pack;
    bool m_chooseMode = false;
    Caller m_caller = Caller::MainWindow;
    QString m_iconTargetPath;
    bool m_skipFileDialog = false;
    QString m_nextPath;
    QList<IconTile> m_tiles;
    int m_selected = 0;
    int m_current = -1;
    // Tiles of the running loader not yet drawn; a new load or a clear
    // raises the generation so that a late turn is dropped.
    quint64 m_generation = 0;
    int m_nextToDraw = 0;
    bool m_loading = false;
    // From the start of an open or load to the last tile drawn, for the log.
    QElapsedTimer m_openTimer;
    // A save that compresses runs on a worker with a copy of the pack; the
    // window takes no edit until it is done.
    bool m_compressing = false;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    QPointer<QThread> m_saveThread;
    bool m_clearing = false;
    QWidget *m_grid = nullptr;
};
