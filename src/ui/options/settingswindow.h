// The options window: every option of set.ini that the other windows read
// while they work, taking effect at once, and the application-name list
// panel with its synchronisation controls.
#pragma once

#include "document/menudialect.h"
#include "persistence/settingsfile.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class LanguageApplier;
class NameSync;
struct AppContext;
class Status;

// "Настройки": the settings window (TForm2).
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    // What a change asks of the windows that show the option.
    enum class Change {
        Layout,    // tile size, tiles per row, frame: re-place the tiles
        Captions,  // caption font or size: rebuild the tiles' captions
        Selection, // selection colours and size: re-highlight the text pane
        Scroll,    // the grid's wheel step
        Names,     // DTD lookup options or the name list: resolve captions again
        Pictures,  // the phone's own icons on or off: the tiles' pictures again
        Language,  // the interface texts were replaced
        Saving,    // save format: read at the next save, nothing to redraw
    };
    Q_ENUM(Change)

    // applier: puts a newly chosen language into every window.
    SettingsWindow(AppContext &app, NameSync &sync, LanguageApplier &applier,
                   QWidget *parent = nullptr);

    // Shows the controls for app's settings (start, and after a change
    // from outside the window such as a command line write).
    void loadFromSettings();
    // The server fields into set.ini's [Online] section (an address that is
    // refused is not written; the label under the fields says why).
    void saveServer();
    // Button11 "Загрузить": uids.txt into Memo3; false when it is missing
    // (the list keeps its text).
    bool reloadNameList();
    // Button13 "Сохранить файл".
    Status saveNameList();
    // Button6 "sync".
    void startSync();
    // The menu loader shows the dialect it detected while CheckBox1 is off.
    void showDetectedDialect(MenuDialect dialect);
    bool dialectFixedByHand() const;

    // Controls; the object names are the layout's, as language packs and tests find them.
    QFrame *optionsPanel;               // Panel1
    QLabel *languageLabel;              // Label2, "Язык интерфейса:"
    QComboBox *languageBox;             // ComboBox1, the language packs
    QLabel *translatorLabel;            // Label10, the pack's translator
    QGroupBox *dialectGroup;            // GroupBox4, "Тип меню:"
    QCheckBox *dialectByHandBox;        // CheckBox1, "Переопределить вручную"
    QRadioButton *matrixDialectRadio;   // RadioButton3, "'<menu:folder'"
    QRadioButton *appshellDialectRadio; // RadioButton4, "'<appshell:folder'"
    QGroupBox *iconSizeGroup;           // GroupBox1, "Размер иконки:"
    QRadioButton *autoIconSizeRadio;    // RadioButton6, "Авто"
    QRadioButton *customIconSizeRadio;  // RadioButton7, "Custom:"
    QSpinBox *iconSizeSpin;             // SpnImsize
    QGroupBox *perRowGroup;             // GroupBox2, "Иконок в ряду:"
    QRadioButton *threePerRowRadio;     // RadioButton1, "3"
    QRadioButton *fourPerRowRadio;      // RadioButton2, "4"
    QRadioButton *customPerRowRadio;    // RadioButton5, "Custom:"
    QSpinBox *perRowSpin;               // Edit5
    QRadioButton *autoPerRowRadio;      // RadioButton8, "Auto"
    QCheckBox *tileBorderBox;           // CheckBox8, "Рамка у иконок"
    QLabel *captionFontLabel;           // Label6, "Шрифт текста под иконками"
    QLineEdit *captionFontNameEdit;     // edtfontname
    QLabel *fontSizeLabel;              // Label11, "Размер:"
    QSpinBox *captionFontSizeSpin;      // EdtFontSize
    QPushButton *chooseFontButton;      // Button2, "Изменить"
    QPushButton *resetFontButton;       // Button3, "Сброс"
    QLabel *selectionColourLabel; // Label4, "Цвет фона выделенного текста:"
    QPushButton *selectionColourSwatch; // Shape1, "Цвет фона текста"
    QPushButton *headerColourSwatch;    // Shape2, "Цвет фона шапки у папки"
    QLabel *selectionSizeLabel;    // Label5, "Размер выделенного текста:"
    QSpinBox *selectionSizeSpin;   // Edit3
    QLabel *scrollSpeedLabel;      // Label3, "Скорость прокрутки мышью:"
    QSpinBox *scrollSpeedSpin;     // Edit2
    QCheckBox *zipBox;             // CheckBox3, "Zip"
    QCheckBox *folderStructureBox; // CheckBox4, "При сохранении придерживаться структуры папок"
    QCheckBox *dtdNamesBox;        // CheckBox6, "искать названия в dtd"
    QCheckBox *dtdPostfixBox;      // CheckBox7, "добавлять постфикс <dtd>"
    QCheckBox *phoneIconsBox;      // CheckBox10, "Значки из MIF телефона"
    QCheckBox *plainPaneBox;       // CheckBox11: the text pane without formatting (PlainPane)
    QLineEdit *serverEdit;         // EditServerBase: [Online] ServerBase
    QSpinBox *timeoutSpin;         // EditTimeoutMs: [Online] TimeoutMs
    QLabel *serverProblemLabel;    // LabelServerProblem: why an address was refused
    QLabel *defaultLanguageLabel; // Label14, "Номер языка по умолчанию в dtd:"
    QSpinBox *defaultLanguageSpin; // Edit4
    QCheckBox *autoSyncBox;        // CheckBox9, "Autosync"
    QCheckBox *wineBox;            // CheckBox2, Wine compatibility: hidden, no Wine here
    QPushButton *nameListToggle;   // Panel3, "Show UIDs List"
    QFrame *nameListPanel;         // Panel2, the name list panel
    QLabel *nameListLabel;       // Label1, "Список ЮИДов/имён приложений:"
    QLineEdit *nameSearchBox;    // Edit1, search text
    QPushButton *findNameButton; // Button1, "найти"
    QPlainTextEdit *nameListMemo; // Memo3, uids.txt
    QPushButton *loadListButton;  // Button11, "Загрузить"
    QPushButton *saveListButton;  // Button13, "Сохранить файл"
    QPushButton *syncButton;      // Button6, "sync"
    QPushButton *stopSyncButton;  // Button7, "Прервать синхронизацию"
    QPlainTextEdit *syncLog;      // Memo1, synchronisation log
    QProgressBar *syncProgress;   // ProgressBar1
    QLabel *syncCountLabel;       // Label12, done/total
    QLabel *syncStatusLabel;      // Label13, synchronisation status

signals:
    void changed(SettingsWindow::Change what);
    void dialectChosen(MenuDialect dialect);
    // The search text of Button1, for the main window's search box.
    void searchTextChosen(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Scrolls the options where the screen is lower than they are tall.
    QScrollArea *m_optionsScroll = nullptr;
    QWidget *buildOptions();
    void buildLanguageAndDialect(QVBoxLayout *col);
    void buildTileSizes(QVBoxLayout *col);
    void buildCaptionFont(QVBoxLayout *col);
    void buildSelectionAndScroll(QVBoxLayout *col);
    void buildSwitches(QVBoxLayout *col);
    QWidget *buildNamePanel();
    void connectOptions();
    void connectNamePanel();
    void fillLanguageList();
    void onLanguageChosen(int index);
    void showTranslator();
    void onIconSizeChoice();
    void onPerRowChoice();
    void onFontChosen();
    void onFontReset();
    void pickColour(QPushButton *swatch, int Settings::*colour);
    void edit(const std::function<void(Settings &)> &change);
    void showSwatch(QPushButton *swatch, int bgr);
    void onZipClicked(bool on);
    void onDtdOptions();
    void toggleNamePanel();
    void findInList();
    void stopSync();
    QString extra(const char *key) const;
    // The list as loaded or saved: not an edit of the user's.
    void showList(const QStringList &lines);
    // The session's name list changed: the memo shows it, with what the
    // user typed and did not apply yet laid over it.
    void followNameList();
    // The memo's lines as the user left them.
    QStringList typedLines() const;

    AppContext &m_app;
    NameSync &m_sync;
    LanguageApplier &m_applier;
    int m_syncSent = 0;
    bool m_loading = false;
    bool m_showingList = false;
    // The list memo holds edits that uids.txt lacks.
    bool m_listEdited = false;
    // The lines the memo was last filled with (what the user's edits are
    // measured against).
    QStringList m_shownLines;
    // Edits handed to the running synchronisation, lost if it fails to save them.
    bool m_editedBeforeSync = false;
};
