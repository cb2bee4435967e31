/*
 * Lets the user scan by category, tick the entries found and delete the ticked ones, while the
 * scan and the deletion themselves are the callbacks m_scan and m_remove. onScanClicked replaces
 * m_entries and refills the three trees and the comment list, and each row carries the index of
 * its entry. checkedEntries turns the ticked rows back into entries for onDeleteClicked, which
 * scans again after a success. Every change of a row leads to updateCounters, which m_filling
 * silences while many rows change at once.
 */
#include "ui/wholedocument/cleaningwindow.h"

#include "document/menuflags.h"
#include "options/languagepack.h"
#include "options/uitexts.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Holds a row's index in m_entries, in column 0 for the trees. The index means something only
// until the next scan, which replaces m_entries and the rows together.
constexpr int kEntryRole = Qt::UserRole;

QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The order matters: the layout and the connections use the widgets that buildControls creates,
// and updateCounters writes to both counter labels. No scan runs here, so the lists start empty
// and the total reads 0.
CleaningWindow::CleaningWindow(MenuDialect dialect, Scanner scan, Deleter remove,
                               const LanguagePack &strings, QWidget *parent)
    : QDialog(parent)
    , m_dialect(dialect)
    , m_scan(std::move(scan))
    , m_remove(std::move(remove))
    , m_strings(strings)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(m_strings.extra(QStringLiteral("TForm6")));

    buildControls();
    layOutControls();
    connectControls();
    updateCounters();
    resize(640, 720);
}

void CleaningWindow::buildControls()
{
    categoryList = new QListWidget(this);
    categoryList->setObjectName(QStringLiteral("CheckListBox1"));
    for (int c = 0; c < cleaning::kCategoryCount; ++c) {
        auto *item = new QListWidgetItem(
            m_strings.extra(QStringLiteral("TForm6.Category%1").arg(c)), categoryList);
        // A category that does not apply to the dialect stays in the list, because onScanClicked
        // takes the row number as the category number. Without flags the user cannot tick it, so
        // it goes to the scan as false.
        const bool applies = cleaning::categoryApplies(c, m_dialect);
        item->setFlags(applies ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
        item->setCheckState(applies ? Qt::Checked : Qt::Unchecked);
    }
    // Every category shows whole: as tall as its rows and as wide as the
    // longest (the Russian texts are long).
    const int frame = 2 * categoryList->frameWidth();
    // The height of the first row stands for all of them: five rows of 18 with a frame of 1 on
    // each side give 5 * 18 + 2 = 92.
    categoryList->setFixedHeight(categoryList->sizeHintForRow(0) * categoryList->count() + frame);
    categoryList->setMinimumWidth(categoryList->sizeHintForColumn(0) + frame + 4);
    scanButton = button(this, QStringLiteral("Scan"), "Button1");
    deleteButton = button(this, m_strings.extra(QStringLiteral("TForm6.Button2")), "Button2");

    flaggedTitle = new QLabel(m_strings.extra(QStringLiteral("TForm6.FlaggedTitle")), this);
    flaggedList = makeList("ListView1");
    missingButton = button(this, QStringLiteral("[+]select all missed"), "Button3");
    hiddenButton = button(this, QStringLiteral("[+]select all hidden"), "Button11");
    flaggedNone = button(this, QStringLiteral("[-]unselect all"), "Button4");
    listedTitle = new QLabel(m_strings.extra(QStringLiteral("TForm6.ListedTitle")), this);
    listedList = makeList("ListView3");
    listedAll = button(this, QStringLiteral("[+]select all"), "Button6");
    listedNone = button(this, QStringLiteral("[-]unselect all"), "Button7");
    unnamedTitle = new QLabel(m_strings.extra(QStringLiteral("TForm6.UnnamedTitle")), this);
    unnamedList = makeList("ListView2");
    unnamedAll = button(this, QStringLiteral("[+]select all"), "Button9");
    unnamedNone = button(this, QStringLiteral("[-]unselect all"), "Button10");
    commentTitle = new QLabel(m_strings.extra(QStringLiteral("TForm6.CommentTitle")), this);
    commentList = new QListWidget(this);
    commentList->setObjectName(QStringLiteral("CheckListBox5"));
    commentsAll = button(this, QStringLiteral("[+]select all"), "Button5");
    commentsNone = button(this, QStringLiteral("[-]unselect all"), "Button8");

    totalLabel = new QLabel(this);
    totalLabel->setObjectName(QStringLiteral("Label8"));
    checkedLabel = new QLabel(this);
    checkedLabel->setObjectName(QStringLiteral("Label9"));
}

void CleaningWindow::layOutControls()
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(categoryList, 0, 0, 1, 3);
    grid->addWidget(scanButton, 0, 3);
    int row = 1;
    // Each section takes three grid rows: title, list, buttons. The captured row moves on with
    // every call, so starting from 1 the four sections fill rows 1 to 12 and the counters and the
    // delete button land in row 13. A section added here pushes them down by itself.
    auto addSection = [&](QLabel *title, QWidget *list, QList<QPushButton *> buttons) {
        grid->addWidget(title, row++, 0, 1, 4);
        grid->addWidget(list, row, 0, 1, 4);
        ++row;
        for (int i = 0; i < buttons.size(); ++i)
            grid->addWidget(buttons[i], row, i);
        ++row;
    };
    addSection(flaggedTitle, flaggedList, {missingButton, hiddenButton, flaggedNone});
    addSection(listedTitle, listedList, {listedAll, listedNone});
    addSection(unnamedTitle, unnamedList, {unnamedAll, unnamedNone});
    addSection(commentTitle, commentList, {commentsAll, commentsNone});
    grid->addWidget(totalLabel, row, 0);
    grid->addWidget(checkedLabel, row, 1);
    grid->addWidget(deleteButton, row, 3);

    // The appshell dialect has no flags: its list and buttons go.
    const bool matrix = m_dialect == MenuDialect::Matrix;
    // The widgets are hidden, not left out: the scan, the counters and checkedEntries go through
    // flaggedList in either dialect, so it has to exist.
    for (QWidget *w : std::initializer_list<QWidget *>{flaggedTitle, flaggedList, missingButton,
                                                       hiddenButton, flaggedNone})
        w->setVisible(matrix);
}

void CleaningWindow::connectControls()
{
    connect(scanButton, &QPushButton::clicked, this, &CleaningWindow::onScanClicked);
    connect(deleteButton, &QPushButton::clicked, this, &CleaningWindow::onDeleteClicked);
    // The word is matched against the row's text by checkTree. Rows without it keep their ticks,
    // so this button and the next add up instead of replacing each other's choice.
    connect(missingButton, &QPushButton::clicked, this,
            [this] { checkTree(flaggedList, true, QStringLiteral("missing")); });
    connect(hiddenButton, &QPushButton::clicked, this,
            [this] { checkTree(flaggedList, true, QStringLiteral("hidden")); });
    connect(flaggedNone, &QPushButton::clicked, this, [this] { checkTree(flaggedList, false); });
    connect(listedAll, &QPushButton::clicked, this, [this] { checkTree(listedList, true); });
    connect(listedNone, &QPushButton::clicked, this, [this] { checkTree(listedList, false); });
    connect(unnamedAll, &QPushButton::clicked, this, [this] { checkTree(unnamedList, true); });
    connect(unnamedNone, &QPushButton::clicked, this, [this] { checkTree(unnamedList, false); });
    connect(commentsAll, &QPushButton::clicked, this, [this] { checkComments(true); });
    connect(commentsNone, &QPushButton::clicked, this, [this] { checkComments(false); });
    // The signal comes for ticks set by the user and by code alike, so the counter follows the
    // double-click below without a call of its own.
    connect(commentList, &QListWidget::itemChanged, this, [this] { updateCounters(); });
    connect(commentList, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    for (QTreeWidget *tree : {listedList, unnamedList}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &) {
            if (unnamedList->topLevelItemCount() == 0)
                return;
            QMenu menu(this);
            menu.addAction(m_strings.extra(QStringLiteral("TForm6.CopySelectedUid")), this,
                           [this] { copyUids(false); });
            menu.addAction(m_strings.extra(QStringLiteral("TForm6.CopyAllUids")), this,
                           [this] { copyUids(true); });
            menu.exec(unnamedList->mapToGlobal(QPoint(20, 20)));
        });
    }
}

QTreeWidget *CleaningWindow::makeList(const char *objectName)
{
    auto *tree = new QTreeWidget(this);
    tree->setObjectName(QString::fromLatin1(objectName));
    tree->setColumnCount(2);
    tree->setRootIsDecorated(false);
    tree->setHeaderHidden(true);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Connected before any row exists, so filling the tree fires it for the changes made to rows
    // already in it; m_filling keeps those from recounting.
    connect(tree, &QTreeWidget::itemChanged, this, [this] { updateCounters(); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *item) {
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    return tree;
}

void CleaningWindow::onScanClicked()
{
    // The Scanner type takes a reference to an array of exactly kCategoryCount elements, so a
    // pointer or an array of another size would not compile.
    bool categories[cleaning::kCategoryCount];
    for (int c = 0; c < cleaning::kCategoryCount; ++c)
        categories[c] = categoryList->item(c)->checkState() == Qt::Checked;
    m_entries = m_scan(categories);
    // From here until the flag is cleared the ticks being set do not count. Without it each new
    // row would walk over all the rows before it, and the counter would show half-filled lists.
    m_filling = true;
    for (QTreeWidget *tree : {flaggedList, listedList, unnamedList})
        tree->clear();
    commentList->clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const cleaning::Entry &e = m_entries[i];
        const Qt::CheckState state = e.checkedByDefault ? Qt::Checked : Qt::Unchecked;
        // Comments go to a plain list widget with one column and are done with here. Of the rest,
        // Listed and Unnamed have their own trees, and whatever other category comes ends up in
        // flaggedList.
        if (e.category == cleaning::Comments) {
            auto *item = new QListWidgetItem(e.text, commentList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(state);
            item->setData(kEntryRole, i);
            continue;
        }
        QTreeWidget *tree = e.category == cleaning::Listed    ? listedList
                            : e.category == cleaning::Unnamed ? unnamedList
                                                              : flaggedList;
        // A listed application's mark comes from the core; its name is the menu's own.
        const QString detail = m_strings.text(e.detail);
        auto *item = new QTreeWidgetItem(tree, {e.text, detail});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, state);
        // The index points into m_entries as a whole, not into this tree: if entries 0 and 2 are
        // Unnamed and 1 is a comment, the second row of unnamedList carries 2.
        item->setData(0, kEntryRole, i);
    }
    m_filling = false;
    totalLabel->setText(m_strings.extra(QStringLiteral("TForm6.TotalEntries")) + u' ' +
                        QString::number(m_entries.size()));
    updateCounters();
}

// Goes by the rows' present ticks, not by checkedByDefault, and returns copies of the entries. The
// lookup stays in range because onScanClicked is the one place that changes m_entries, and it
// refills all four lists from it. The result follows the lists, so it can differ from the order of
// the scan.
QList<cleaning::Entry> CleaningWindow::checkedEntries() const
{
    QList<cleaning::Entry> out;
    for (const QTreeWidget *tree : {flaggedList, listedList, unnamedList}) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                out << m_entries.at(item->data(0, kEntryRole).toInt());
        }
    }
    for (int i = 0; i < commentList->count(); ++i) {
        if (commentList->item(i)->checkState() == Qt::Checked)
            out << m_entries.at(commentList->item(i)->data(kEntryRole).toInt());
    }
    return out;
}

// Walks the same four lists as checkedEntries but copies no entries, since it runs after every
// single tick. A list added to one of the two must be added to the other, or the counter and the
// deletion disagree.
int CleaningWindow::checkedCount() const
{
    int count = 0;
    for (const QTreeWidget *tree : {flaggedList, listedList, unnamedList}) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            count += tree->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
    for (int i = 0; i < commentList->count(); ++i)
        count += commentList->item(i)->checkState() == Qt::Checked;
    return count;
}

void CleaningWindow::onDeleteClicked()
{
    // A failure leaves the lists and the ticks as they are, so the user can change the choice and
    // try again. After a success the rows describe a menu that has changed, so it is scanned anew;
    // this uses the categories ticked now and brings back the default ticks.
    const auto removed = m_remove(checkedEntries());
    if (!removed) {
        say(m_strings.text(removed.status()));
        return;
    }
    const int count = removed.value();
    say(m_strings.text(cleaning::deletedMessage(count)));
    onScanClicked();
}

// Checking many boxes counts once at the end: counting on every box would
// make "select all" grow with the square of the entries.
void CleaningWindow::checkTree(QTreeWidget *tree, bool on, const QString &flagWord)
{
    m_filling = true;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        // An empty word takes every row. With 10 unticked rows, 3 of them flagged missing, the
        // word "missing" ticks 3 and leaves the other 7 untouched.
        if (!flagWord.isEmpty() && !menuflags::tagHasFlag(item->text(0), flagWord))
            continue;
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // The flag has to be cleared first, or updateCounters would return at once and the label would
    // keep the old number.
    updateCounters();
}

void CleaningWindow::checkComments(bool on)
{
    m_filling = true;
    for (int i = 0; i < commentList->count(); ++i)
        commentList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    updateCounters();
}

void CleaningWindow::updateCounters()
{
    if (m_filling)
        return;
    // Before the first scan the label is empty and gets a 0. Later the text set by onScanClicked
    // stands, as ticking rows does not change the total.
    if (totalLabel->text().isEmpty())
        totalLabel->setText(m_strings.extra(QStringLiteral("TForm6.TotalEntries")) +
                            QStringLiteral(" 0"));
    checkedLabel->setText(m_strings.extra(QStringLiteral("TForm6.SelectedEntries")) + u' ' +
                          QString::number(checkedCount()));
}

// The ticks play no part here: the choice is between every row of unnamedList and its current row,
// and the text is taken from column 1. With no current row a message is shown and the clipboard
// stays as it was.
void CleaningWindow::copyUids(bool all)
{
    QString text;
    if (all) {
        for (int i = 0; i < unnamedList->topLevelItemCount(); ++i)
            text += unnamedList->topLevelItem(i)->text(1) + u'\r';
    } else if (QTreeWidgetItem *item = unnamedList->currentItem()) {
        text = item->text(1);
    } else {
        say(m_strings.extra(QStringLiteral("TForm6.NothingSelected")));
        return;
    }
    QApplication::clipboard()->setText(text);
}

void CleaningWindow::say(const QString &text)
{
    MessageBox::inform(this, m_strings, text, windowTitle());
}
