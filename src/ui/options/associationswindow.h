// The file association window: makes the program the user's default for
// MIF icon packs and SVG/SVGB pictures on this desktop, or takes that away.
#pragma once

#include "options/associations.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class LanguagePack;

// "File association": the association window (TForm11).
class AssociationsWindow : public QWidget
{
    Q_OBJECT
public:
    AssociationsWindow(const LanguagePack &strings, const associations::Places &places,
                       QWidget *parent = nullptr);

    // The check boxes from what is associated now.
    void readState();
    // applyButton "Применить": the changes, the desktop refreshed, the window
    // closed and a report shown; returns the report's text.
    QString apply();

    QGroupBox *fileTypesBox; // GroupBox1
    QLabel *promptLabel; // lbl1 "Выберите какие файлы нужно открывать..."
    QCheckBox *mifBox;         // chk1 "*.MIF"
    QCheckBox *svgbBox;        // chk2 "*.svgb"
    QCheckBox *svgBox;         // chk3 "*.svg"
    QPushButton *applyButton;  // btn1 "Применить"
    QPushButton *cancelButton; // btn3 "Отмена"

protected:
    void showEvent(QShowEvent *e) override;

private:
    const LanguagePack &m_strings;
    associations::Places m_places;
};
