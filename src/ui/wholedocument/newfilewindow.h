// The new-file wizard: the menu kind, the default icon folder, the hidden-UID
// list, the languages and the name templates of a new menu file. It writes
// nothing; the caller hands its request to the session.
#pragma once

#include "localisation/nametemplates.h"
#include "wholedocument/newfile.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class LanguagePack;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// "Создание нового файла меню" (TForm8).
class NewFileWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFixedRows = 4;
    static constexpr int kExtraRows = 7;

    explicit NewFileWindow(const LanguagePack &strings, QWidget *parent = nullptr);

    // What Create chose; valid after the window was accepted.
    const newfile::Request &request() const { return m_request; }
    const NameTemplates &templates() const { return m_templates; }
    // Without a trailing backslash; empty for the "(пусто)" item.
    const QString &iconFolder() const { return m_iconFolder; }
    bool autoNumbering() const;
    // Where the own hidden-UID file is looked for first: the folder of the
    // document the wizard replaces (the home folder without one).
    void setStartFolder(const QString &folder);

    // The file picker goes through this, so that tests can answer it.
    using FilePicker = std::function<QString(const QString &filter, const QString &fileName)>;
    FilePicker pickFile;

    QRadioButton *matrixButton;        // RadioButton1
    QRadioButton *appshellButton;      // RadioButton2
    QComboBox *iconFolderBox;          // ComboBox1
    QRadioButton *defaultHiddenButton; // CheckBox2
    QRadioButton *ownHiddenButton;     // CheckBox1
    QLineEdit *hiddenPathEdit;         // Edit1
    QPushButton *browseButton;         // Button1
    QCheckBox *multilingualBox;        // CheckBox3
    QList<QCheckBox *> rowBoxes;       // CheckBox4 to CheckBox7, then LanguageRowBox5...
    QList<QComboBox *> rowCombos;      // ComboBox2 to ComboBox5, then LanguageRowCombo5...
    QPushButton *addRowButton;         // Button2
    QLineEdit *shortTemplateEdit;      // Edit2
    QLineEdit *listTemplateEdit;       // Edit3
    QLineEdit *titleTemplateEdit;      // Edit4
    QCheckBox *autoNumberBox;          // CheckBox8
    QPushButton *createButton;         // Button3
    QPushButton *cancelButton;         // Button4

    void onCreateClicked(); // Button3Click
    void onAddRowClicked(); // Button2Click

private:
    void buildKindAndIconFolder(QVBoxLayout *main);
    void buildHiddenChoice(QVBoxLayout *main);
    void buildLanguageRows(QVBoxLayout *main);
    void buildNameTemplates(QVBoxLayout *main);
    void buildButtons(QVBoxLayout *main);
    void connectControls();
    void addRow(const QString &objectNameBox, const QString &objectNameCombo);
    void onMultilingualToggled(bool on);
    void onRowPicked(QComboBox *combo, int index);
    void onKindChosen();

    const LanguagePack &m_strings;
    QWidget *m_rowArea = nullptr;
    QGridLayout *m_rowGrid = nullptr;
    QStringList m_items;
    newfile::Request m_request;
    NameTemplates m_templates;
    QString m_iconFolder;
};
