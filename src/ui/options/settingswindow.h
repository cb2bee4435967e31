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
class QSpinBox;
class QVBoxLayout;
class LanguageApplier;
class NameSync;
struct AppContext;
struct Status;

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

    // Controls, named as the language packs and tests find them.
    QFrame *Panel1;
    QLabel *Label2;             // "Язык интерфейса:"
    QComboBox *ComboBox1;       // language list
    QLabel *Label10;            // translator
    QGroupBox *GroupBox4;       // "Тип меню:"
    QCheckBox *CheckBox1;       // "Переопределить вручную"
    QRadioButton *RadioButton3; // "'<menu:folder'"
    QRadioButton *RadioButton4; // "'<appshell:folder'"
    QGroupBox *GroupBox1;       // "Размер иконки:"
    QRadioButton *RadioButton6; // "Авто"
    QRadioButton *RadioButton7; // "Custom:"
    QSpinBox *SpnImsize;
    QGroupBox *GroupBox2;       // "Иконок в ряду:"
    QRadioButton *RadioButton1; // "3"
    QRadioButton *RadioButton2; // "4"
    QRadioButton *RadioButton5; // "Custom:"
    QSpinBox *Edit5;
    QRadioButton *RadioButton8; // "Auto"
    QCheckBox *CheckBox8;       // "Рамка у иконок"
    QLabel *Label6;             // "Шрифт текста под иконками"
    QLineEdit *edtfontname;
    QLabel *Label11; // "Размер:"
    QSpinBox *EdtFontSize;
    QPushButton *Button2; // "Изменить"
    QPushButton *Button3; // "Сброс"
    QLabel *Label4;       // "Цвет фона выделенного текста:"
    QPushButton *Shape1;  // "Цвет фона текста"
    QPushButton *Shape2;  // "Цвет фона шапки у папки"
    QLabel *Label5;       // "Размер выделенного текста:"
    QSpinBox *Edit3;
    QLabel *Label3; // "Скорость прокрутки мышью:"
    QSpinBox *Edit2;
    QCheckBox *CheckBox3; // "Zip"
    QCheckBox *CheckBox4; // "При сохранении придерживаться структуры папок"
    QCheckBox *CheckBox6; // "искать названия в dtd"
    QCheckBox *CheckBox7; // "добавлять постфикс <dtd>"
    QLabel *Label14;      // "Номер языка по умолчанию в dtd:"
    QSpinBox *Edit4;
    QCheckBox *CheckBox9;  // "Autosync"
    QCheckBox *CheckBox2;  // Wine compatibility: hidden, there is no Wine here
    QPushButton *Panel3;   // "Show UIDs List"
    QFrame *Panel2;        // the name list panel
    QLabel *Label1;        // "Список ЮИДов/имён приложений:"
    QLineEdit *Edit1;      // search text
    QPushButton *Button1;  // "найти"
    QPlainTextEdit *Memo3; // uids.txt
    QPushButton *Button11; // "Загрузить"
    QPushButton *Button13; // "Сохранить файл"
    QPushButton *Button6;  // "sync"
    QPushButton *Button7;  // "Прервать синхронизацию"
    QPlainTextEdit *Memo1; // synchronisation log
    QProgressBar *ProgressBar1;
    QLabel *Label12; // done/total
    QLabel *Label13; // synchronisation status

signals:
    void changed(SettingsWindow::Change what);
    void dialectChosen(MenuDialect dialect);
    // The search text of Button1, for the main window's search box.
    void searchTextChosen(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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

    AppContext &m_app;
    NameSync &m_sync;
    LanguageApplier &m_applier;
    int m_syncSent = 0;
    bool m_loading = false;
};
