// The item properties dialog: edits a copy of one element's start tag (flags,
// default folder, name, icon attributes) and writes it back on closing; the
// hiding boxes change the hidden-UID lists at once (Cancel takes them back),
// and the tile picture in icons.zpk is set, saved or deleted at once.
#pragma once

#include "edits/properties.h"
#include "edits/rangeupdate.h"
#include "ui/messagebox.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QMutex;
class QPushButton;
class QVBoxLayout;
struct AppContext;

// "Свойства ярлыка" (TForm3).
class PropertiesWindow : public QDialog
{
    Q_OBJECT
public:
    // The tile index of state (the shown folder) and its caption as shown.
    PropertiesWindow(AppContext &app, const FolderState &state, int index, const QString &caption,
                     QWidget *parent = nullptr);

    // What closing did, for the main window.
    struct Outcome
    {
        bool textChanged = false;   // the tag was written back
        bool rescan = false;        // the shown folder must be scanned again
        bool hidingChanged = false; // the hidden-UID lists changed and stayed
        bool pictureChanged = false;
        bool renameRequested = false; // "Переименовать" with languages: the main window renames
        QString caption;              // the tile's caption now
    };
    const Outcome &outcome() const { return m_outcome; }

    // The file pickers (tests give paths): empty for none chosen.
    std::function<QString()> choosePictureFile;
    std::function<QString(const QString &defaultName)> chooseSaveFile;
    // The rename's input box: the proposal in, the answer out (none: cancelled).
    std::function<std::optional<QString>(const QString &proposal)> askName;
    // The MIF manager's choose mode, set by the window that owns the manager;
    // receives this dialog so that it can fill ComboBox1, Edit3 and Edit4.
    std::function<void(PropertiesWindow &)> chooseFromMif;
    // What the MIF manager's choose mode hands back: the pack's path and the
    // icon and mask ids go into their fields as if typed, with the picture.
    void takeChosenIcon(const QString &iconFile, int iconId, int maskId, const QImage &picture);
    // Held while the window reads or writes icons.zpk: the synchronisation's
    // lock of the same archive (none: nothing else writes it).
    QMutex *iconArchiveLock = nullptr;
    // Called after a new tile picture when autosync is on, with its key.
    std::function<void(const QString &key)> autosync;

    QPlainTextEdit *tagText;       // Memo1
    QLabel *nameLabel;             // Label3
    QPushButton *renameButton;     // Button1
    QLabel *picture;               // Image1
    QLabel *noPictureLabel;        // Label4
    QCheckBox *missingBox;         // CheckBox1
    QCheckBox *lockDeleteBox;      // CheckBox2
    QCheckBox *hiddenBox;          // CheckBox3
    QCheckBox *everywhereBox;      // CheckBox4
    QCheckBox *defaultFolderBox;   // CheckBox5
    QGroupBox *iconGroup;          // GroupBox1
    QLineEdit *skinMinorEdit;      // Edit1
    QLineEdit *skinMajorEdit;      // Edit2
    QComboBox *iconFileBox;        // ComboBox1
    QLineEdit *iconIdEdit;         // Edit3
    QLineEdit *maskIdEdit;         // Edit4
    QPushButton *okButton;         // Button2
    QPushButton *clearIconsButton; // Button6
    QPushButton *mifButton;        // Button7
    QPushButton *helpButton;       // Button3
    QPushButton *downloadButton;   // Panel1
    QPushButton *saveButton;       // Button4
    QPushButton *cancelButton;     // Button5

    // The tag copy as it stands (line breaks as in the menu text).
    const QString &tag() const { return m_tag; }
    const properties::Facts &facts() const { return m_facts; }

public slots:
    void onOkClicked();
    void onCancelClicked();
    void onSaveClicked();
    void onClearIconsClicked();
    void onRenameClicked();
    void onMifClicked();
    // The picture's three mouse buttons.
    void setPictureFromFile();
    void savePictureToFile();
    void deletePicture();

protected:
    void reject() override; // Esc and the close button apply the tag
    void closeEvent(class QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void buildNameAndTag(QVBoxLayout *layout);
    void buildIconGroup(QVBoxLayout *layout);
    void connectControls();
    void readElement();
    void showTag();
    void setTag(const QString &tag);
    void onHidingClicked(bool hiddenBoxClicked);
    void onFlagClicked(QCheckBox *box, const QString &word);
    void showPicture(const QImage &image);
    properties::IconFields iconFields() const;
    // "Ok": false (with the message shown) when a field is refused.
    bool applyIconFields();
    void finish(bool apply);
    QMessageBox::StandardButton say(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // A failure of the core, in the interface's language.
    void fail(const Status &failure);
    template<typename T>
    void fail(const Result<T> &failure)
    {
        fail(failure.status());
    }

    AppContext &m_app;
    FolderState m_state;
    int m_index;
    properties::Facts m_facts;
    QString m_tag;
    QString m_initialCaption;
    QString m_caption;
    QString m_lineBreak;
    QString m_hiddenAtOpening;
    int m_historyAtOpening = 0;
    bool m_wasHidden = false;
    bool m_showingTag = false;
    bool m_finished = false;
    bool m_fieldModified[5] = {};
    Outcome m_outcome;
};
