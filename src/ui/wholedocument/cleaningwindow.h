// The cleaning window: scans the menu for dead entries in five categories,
// lists them with check boxes and deletes the checked ones in one step.
#pragma once

#include "base/result.h"
#include "wholedocument/cleaning.h"

#include <QDialog>
#include <functional>

class LanguagePack;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Чистка файла меню" (TForm6).
class CleaningWindow : public QDialog
{
    Q_OBJECT
public:
    using Scanner =
        std::function<QList<cleaning::Entry>(const bool (&categories)[cleaning::kCategoryCount])>;
    // Deletes the entries; the number of removed ranges.
    using Deleter = std::function<Result<int>(const QList<cleaning::Entry> &chosen)>;

    CleaningWindow(MenuDialect dialect, Scanner scan, Deleter remove, const LanguagePack &strings,
                   QWidget *parent = nullptr);

    QListWidget *categoryList;  // CheckListBox1
    QTreeWidget *flaggedList;   // ListView1
    QTreeWidget *unnamedList;   // ListView2
    QTreeWidget *listedList;    // ListView3
    QListWidget *commentList;   // CheckListBox5
    QLabel *flaggedTitle;       // the title above ListView1
    QLabel *totalLabel;         // Label8
    QLabel *checkedLabel;       // Label9
    QLabel *listedTitle;        // the title above ListView3
    QLabel *unnamedTitle;       // the title above ListView2
    QLabel *commentTitle;       // the title above CheckListBox5
    QPushButton *scanButton;    // Button1
    QPushButton *deleteButton;  // Button2
    QPushButton *missingButton; // Button3
    QPushButton *hiddenButton;  // Button11
    QPushButton *flaggedNone;   // Button4
    QPushButton *unnamedAll;    // Button9
    QPushButton *unnamedNone;   // Button10
    QPushButton *listedAll;     // Button6
    QPushButton *listedNone;    // Button7
    QPushButton *commentsAll;   // Button5
    QPushButton *commentsNone;  // Button8

    void onScanClicked();   // Button1Click
    void onDeleteClicked(); // Button2Click
    // The entries checked now, in the deletion's order (flagged, listed,
    // unnamed, comments).
    QList<cleaning::Entry> checkedEntries() const;
    int checkedCount() const;

private:
    // A message of this window (the message-box service).
    void say(const QString &text);
    void buildControls();
    void layOutControls();
    void connectControls();
    QTreeWidget *makeList(const char *objectName);
    void checkTree(QTreeWidget *tree, bool on, const QString &flagWord = {});
    void checkComments(bool on);
    void updateCounters();
    void copyUids(bool all);

    MenuDialect m_dialect;
    Scanner m_scan;
    Deleter m_remove;
    const LanguagePack &m_strings;
    QList<cleaning::Entry> m_entries;
    bool m_filling = false;
};
