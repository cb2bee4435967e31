/*
 * Asks what to open, by a typed path, a picked file or a picked folder, and hands the answer to
 * the m_open callback. The constructor builds the controls, sizes the window by the grid and
 * connects the buttons to the three handlers. The Ok and file handlers close the window before
 * they call m_open and ignore its answer; the folder handler calls it first and closes on true.
 * The text of pathEdit is shared: it feeds Ok and gives both choosers their starting place.
 */
#include "ui/persistence/openwindow.h"

#include "options/languagepack.h"
#include "options/uitexts.h"
#include "ui/messagebox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>

// The language pack is kept by reference, so it must outlive the window; the callback is moved
// into m_open.
OpenWindow::OpenWindow(QWidget *mainWindow, const LanguagePack &strings, const QString &pathBoxText,
                       std::function<bool(const QString &)> open)
    : QDialog(mainWindow)
    , m_strings(strings)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("fr"));
    setWindowTitle(strings.str(ui::text::ChooseFileTitle));
    if (mainWindow)
        move(mainWindow->pos() + QPoint(20, 20));

    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(strings.str(ui::text::ChoosePathOrRofs), this);
    pathEdit = new QLineEdit(pathBoxText, this);
    pathEdit->setObjectName(QStringLiteral("Edit"));
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("Ok"));
    okButton->setMinimumSize(25, 25);
    fileButton = new QPushButton(strings.str(ui::text::ChooseFileButton), this);
    fileButton->setObjectName(QStringLiteral("Bt1"));
    fileButton->setMinimumSize(95, 25);
    folderButton = new QPushButton(strings.str(ui::text::ChooseRofsFolder), this);
    folderButton->setObjectName(QStringLiteral("Bt2"));
    folderButton->setMinimumSize(130, 25);
    auto *hint = new QLabel(strings.str(ui::text::OpenableFiles), this);
    hint->setWordWrap(true);
    cancelButton = new QPushButton(strings.str(ui::text::Cancel), this);
    cancelButton->setObjectName(QStringLiteral("Cancel"));

    grid->addWidget(label, 0, 0, 1, 3);
    // "Ok" sits right beside the edit, as small as its text allows.
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(pathEdit, 1);
    pathRow->addWidget(okButton);
    grid->addLayout(pathRow, 1, 0, 1, 3);
    grid->addWidget(fileButton, 2, 0);
    grid->addWidget(new QLabel(strings.str(ui::text::Or), this), 2, 1, Qt::AlignCenter);
    grid->addWidget(folderButton, 2, 2);
    grid->addWidget(hint, 3, 0, 1, 3);
    grid->addWidget(cancelButton, 4, 2);

    // The designed 300 x 160 (at least 250 wide) is the least; the texts of
    // the language pack and a larger font get the room they need. The hint
    // wraps, so its height follows the width: the least height is the one
    // the least width needs.
    grid->activate();
    // With a grid minimum of 210 and a preferred width of 280, leastWidth becomes 250 and the
    // window starts 300 wide; with 340 and 400 it starts at 400 and cannot be made narrower than
    // 340.
    const int leastWidth = qMax(250, grid->totalMinimumSize().width());
    const auto heightFor = [grid](int width) {
        return grid->hasHeightForWidth() ? grid->totalHeightForWidth(width)
                                         : grid->totalSizeHint().height();
    };
    setMinimumSize(leastWidth, qMax(heightFor(leastWidth), grid->totalMinimumSize().height()));
    const int width = qMax(300, qMax(leastWidth, grid->totalSizeHint().width()));
    resize(width, qMax(160, qMax(heightFor(width), minimumHeight())));

    connect(okButton, &QPushButton::clicked, this, &OpenWindow::onOkClicked);
    connect(pathEdit, &QLineEdit::returnPressed, this, &OpenWindow::onOkClicked);
    connect(fileButton, &QPushButton::clicked, this, &OpenWindow::onChooseFileClicked);
    connect(folderButton, &QPushButton::clicked, this, &OpenWindow::onChooseFolderClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void OpenWindow::onOkClicked()
{
    // Spaces around a pasted path are dropped. The check is for existence alone, so a folder
    // passes as well as a file; on failure the window stays open with the text as typed.
    const QString path = pathEdit->text().trimmed();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        MessageBox::warn(this, m_strings, m_strings.str(ui::text::FilesNotFound));
        return;
    }
    accept();
    m_open(path);
}

void OpenWindow::onChooseFileClicked()
{
    const QString current = pathEdit->text();
    // The text of the edit decides the proposal: C:/m/appshelldata.xml gives the folder C:/m and
    // the name appshelldata.xml, while a text without that name gets matrixmenudata.xml. A text
    // that is itself a folder is used whole, since absolutePath would drop its last part.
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

void OpenWindow::onChooseFolderClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, m_strings.own(LanguagePack::Own::OpenFolderDialog), pathEdit->text());
    if (folder.isEmpty())
        return;
    // A folder the callback turns down keeps the window open, with that folder in the edit as the
    // start of the next try.
    if (m_open(folder))
        accept();
    else
        pathEdit->setText(folder);
}
