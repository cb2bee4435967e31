// The small open window "fr": a path edit, a file chooser and a ROFS folder
// chooser.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

class LanguagePack;

class OpenWindow : public QDialog
{
    Q_OBJECT
public:
    // open is OpenFile of the main window: true when the path led somewhere.
    OpenWindow(QWidget *mainWindow, const LanguagePack &strings, const QString &pathBoxText,
               std::function<bool(const QString &)> open);

    QLineEdit *pathEdit;       // Edit
    QPushButton *okButton;     // Ok
    QPushButton *fileButton;   // Bt1: chooses a file
    QPushButton *folderButton; // Bt2: chooses a ROFS folder
    QPushButton *cancelButton; // Cancel

    void onOkClicked();           // frok
    void onChooseFileClicked();   // Bt1Click
    void onChooseFolderClicked(); // Bt2Click

private:
    const LanguagePack &m_strings;
    std::function<bool(const QString &)> m_open;
};
