#include "ui/persistence/openwindow.h"

#include "options/languagepack.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>

OpenWindow::OpenWindow(QWidget *mainWindow, const LanguagePack &strings, const QString &pathBoxText,
                       std::function<bool(const QString &)> open)
    : QDialog(mainWindow)
    , m_strings(strings)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("fr"));
    setWindowTitle(strings.str(4));
    if (mainWindow)
        move(mainWindow->pos() + QPoint(20, 20));

    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(strings.str(5), this);
    Edit = new QLineEdit(pathBoxText, this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setMinimumSize(25, 25);
    Bt1 = new QPushButton(strings.str(8), this);
    Bt1->setObjectName(QStringLiteral("Bt1"));
    Bt1->setMinimumSize(95, 25);
    Bt2 = new QPushButton(strings.str(90), this);
    Bt2->setObjectName(QStringLiteral("Bt2"));
    Bt2->setMinimumSize(130, 25);
    auto *hint = new QLabel(strings.str(7), this);
    hint->setWordWrap(true);
    Cancel = new QPushButton(strings.str(9), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    grid->addWidget(label, 0, 0, 1, 3);
    // "Ok" sits right beside the edit, as small as its text allows.
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(Edit, 1);
    pathRow->addWidget(Ok);
    grid->addLayout(pathRow, 1, 0, 1, 3);
    grid->addWidget(Bt1, 2, 0);
    grid->addWidget(new QLabel(strings.str(6), this), 2, 1, Qt::AlignCenter);
    grid->addWidget(Bt2, 2, 2);
    grid->addWidget(hint, 3, 0, 1, 3);
    grid->addWidget(Cancel, 4, 2);

    // The designed 300 x 160 (at least 250 wide) is the least; the texts of
    // the language pack and a larger font get the room they need. The hint
    // wraps, so its height follows the width: the least height is the one
    // the least width needs.
    grid->activate();
    const int leastWidth = qMax(250, grid->totalMinimumSize().width());
    const auto heightFor = [grid](int width) {
        return grid->hasHeightForWidth() ? grid->totalHeightForWidth(width)
                                         : grid->totalSizeHint().height();
    };
    setMinimumSize(leastWidth, qMax(heightFor(leastWidth), grid->totalMinimumSize().height()));
    const int width = qMax(300, qMax(leastWidth, grid->totalSizeHint().width()));
    resize(width, qMax(160, qMax(heightFor(width), minimumHeight())));

    connect(Ok, &QPushButton::clicked, this, &OpenWindow::frok);
    connect(Edit, &QLineEdit::returnPressed, this, &OpenWindow::frok);
    connect(Bt1, &QPushButton::clicked, this, &OpenWindow::Bt1Click);
    connect(Bt2, &QPushButton::clicked, this, &OpenWindow::Bt2Click);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OpenWindow::frok()
{
    const QString path = Edit->text().trimmed();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QMessageBox::warning(this, QStringLiteral("Quillon"), m_strings.str(40));
        return;
    }
    accept();
    m_open(path);
}

void OpenWindow::Bt1Click()
{
    const QString current = Edit->text();
    const QString name = current.contains(QLatin1String("appshelldata.xml"))
                             ? QStringLiteral("appshelldata.xml")
                             : QStringLiteral("matrixmenudata.xml");
    const QFileInfo fi(current);
    const QString start = fi.isDir() ? current : fi.absolutePath();
    const QString file = QFileDialog::getOpenFileName(
        this, m_strings.own(LanguagePack::Own::OpenFileDialog), start + QLatin1Char('/') + name,
        QStringLiteral("*.xml;*.txt;*.mif;*.svg;*.svgb;*.svgz;*.nvg;*.zip "
                       "(*.xml *.txt *.mif *.svg *.svgb *.svgz *.nvg *.zip);;all (*)"));
    if (file.isEmpty())
        return; // the window stays
    accept();
    m_open(file);
}

void OpenWindow::Bt2Click()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, m_strings.own(LanguagePack::Own::OpenFolderDialog), Edit->text());
    if (folder.isEmpty())
        return;
    if (m_open(folder))
        accept();
    else
        Edit->setText(folder);
}
