// The creation window: asks for what a new folder, application shortcut or
// URL item is and creates it in the shown folder on OK.
#pragma once

#include "document/iconarchive.h"
#include "edits/creation.h"
#include "ui/messagebox.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;
struct AppContext;
class MifManagerWindow;

// "Creating New Icon...": the new-item window (folder, shortcut, URL).
class CreationWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Folder, Application, Url };

    // captions: those of the shown tiles; new entity numbers avoid theirs.
    CreationWindow(AppContext &app, Mode mode, QWidget *parent = nullptr,
                   const QStringList &captions = {});

    // Shows the window modally for the shown folder (the scanner's last
    // grid scan) and creates the item on OK; nothing on cancel. The caller
    // shows the new tile (or rebuilds the grid when otherTilesChanged).
    // mifManager: the MIF manager "выбрать иконку из mif" opens in choose
    // mode; without one the window makes its own when asked.
    static std::optional<creation::CreatedItem> execCreate(Mode mode, AppContext &app,
                                                           QWidget *parent = nullptr,
                                                           const QStringList &captions = {},
                                                           MifManagerWindow *mifManager = nullptr);
    void setMifManager(MifManagerWindow *mifManager) { m_mifManager = mifManager; }
    // "выбрать иконку из mif": the MIF manager in choose mode; the chosen
    // icon fills the icon fields and the picture.
    void pickIconFromMif();
    MifManagerWindow *mifManager() const { return m_mifManager; }

    // The item OK created; empty until then.
    const std::optional<creation::CreatedItem> &created() const { return m_created; }
    // The shown folder as the session holds it (after a creation, with the new tile).
    FolderState folderState() const;
    bool dtdFace() const { return m_dtdFace; }

    QLineEdit *gridNameOrUidEdit;      // Edit1: a folder's grid name, a shortcut's UID or URL
    QLineEdit *listNameOrGridNameEdit; // Edit2: a folder's list name, a shortcut's grid name
    QLineEdit *titleOrListNameEdit;    // Edit3: a folder's title, a shortcut's list name
    QLineEdit *groupNameEdit;          // Edit4
    QComboBox *iconFileBox;            // Edit5
    QLineEdit *maskIdEdit;             // Edit6
    QLineEdit *iconIdEdit;             // Edit7
    QLineEdit *skinMinorEdit;          // Edit8
    QLineEdit *skinMajorEdit;          // Edit9
    QLineEdit *shortIdEdit = nullptr;  // Edit10
    QLineEdit *listIdEdit = nullptr;   // Edit11
    QLineEdit *titleIdEdit = nullptr;  // Edit12
    QCheckBox *defaultFolderBox;       // CheckBox1
    QCheckBox *hiddenFolderBox;        // CheckBox2
    QListWidget *applicationList;      // ListBox1
    QListWidget *standardFolderList;   // ListBox2
    QLabel *standardFolderHeading;     // Label5
    QLineEdit *searchEdit;             // the search field above the lists
    QLabel *applicationPicture;        // Image1
    QPushButton *cancelButton;         // Button3 (Cancel)
    QPushButton *okButton;             // Button2 (OK)
    QPushButton *iconDefaultButton; // the layout's Button1: "по умолч." beside the icon ids
    QPushButton *skinDefaultButton; // the layout's Button5: "по умолч." beside the skin ids
    QPushButton *skinClearButton;   // "clear"
    QPushButton *urlButton;         // "URL"
    QPushButton *quickNamesButton;  // "&&q"
    QPushButton *qtnButton;         // "&&qtn.."
    QPushButton *mifPickButton;     // the layout's Button8: "выбрать иконку из mif"
    QPushButton *iconsDownloadButton;      // the layout's Panel3: "Скачать иконки"
    QComboBox *thirdLanguageBox = nullptr; // ComboBox1

public slots:
    void onOkClicked(); // Button2Click

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // GroupBox3 to GroupBox5: the names in one language each.
    struct LanguageGroup
    {
        QGroupBox *box = nullptr;
        QLineEdit *shortText = nullptr, *listText = nullptr, *titleText = nullptr;
    };

    // The name fields of both modes, then what each mode shows of them.
    void buildSimpleFace(class QGridLayout *grid, int &row);
    void setUpFolderFace(const QList<QWidget *> &nameRows);
    void setUpApplicationFace(const QList<QWidget *> &nameRows);
    void buildDtdFace(class QGridLayout *grid, int &row);
    // Icon fields (the same in both modes), the standard lists, the wiring.
    void buildIconFields(class QGridLayout *grid, int &row);
    void buildStandardLists(class QGridLayout *grid, int &row);
    void connectControls();
    void fillStandardList();
    void chooseEntry(int row);
    void search();
    void fillQtnIdentifiers();
    // Application and URL items: names typed in the language groups need
    // identifiers to be stored under; the empty ones are proposed.
    void proposeMissingIdentifiers();
    void updateThirdGroupCaption();
    void updateGroupCaptions();
    creation::NewItemFields readFields() const;
    QListWidget *standardList() const;
    bool folderMode() const { return m_mode == Mode::Folder; }
    QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // A failure of the core, in the interface's language.
    void fail(const Status &failure);
    template<typename T>
    void fail(const Result<T> &failure)
    {
        fail(failure.status());
    }
    QString own(const char *key) const;

    AppContext &m_app;
    Mode m_mode;
    bool m_matrix;
    bool m_dtdFace;
    QStringList m_lines;
    int m_lastFound = -1;
    QString m_selectedLine;
    LanguageGroup m_groups[3];
    QStringList tileCaptions;
    std::optional<creation::CreatedItem> m_created;
    // Open while the window lives in the application modes: the pictures
    // of the standard applications.
    IconArchive m_archive;
    MifManagerWindow *m_mifManager = nullptr;
};
