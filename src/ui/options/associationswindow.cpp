/*
 * Shows three file types as check boxes and hands the ticked ones to the associations code. The
 * boxes are filled from the desktop's present state each time the window is shown, and nothing is
 * changed until apply runs. apply collects the ticked extensions, closes the window and reports
 * the result of each change in a message that does not block.
 */
#include "ui/options/associationswindow.h"

#include "options/languagepack.h"
#include "options/uitexts.h"
#include "ui/messagebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

AssociationsWindow::AssociationsWindow(const LanguagePack &strings,
                                       const associations::Places &places, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_strings(strings)
    , m_places(places)
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(strings.extra(QStringLiteral("TForm11")));
    auto *root = new QVBoxLayout(this);
    fileTypesBox = new QGroupBox(this);
    fileTypesBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *box = new QVBoxLayout(fileTypesBox);
    promptLabel = new QLabel(strings.str(ui::text::ChooseAssociations), fileTypesBox);
    promptLabel->setObjectName(QStringLiteral("lbl1"));
    box->addWidget(promptLabel);
    // The boxes do not exist yet, so the array holds the addresses of the member pointers and the
    // loop fills them in. Index i ties a box to fileTypes().at(i); readState and apply use the
    // same order, so a change here must be made in all three places, or a tick would act on
    // another file type.
    QCheckBox **checks[] = {&mifBox, &svgbBox, &svgBox};
    const QList<associations::FileType> &types = associations::fileTypes();
    for (int i = 0; i < 3; ++i) {
        *checks[i] = new QCheckBox(types.at(i).pattern, fileTypesBox);
        (*checks[i])->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        box->addWidget(*checks[i]);
    }
    root->addWidget(fileTypesBox);
    auto *buttons = new QHBoxLayout;
    applyButton = new QPushButton(strings.str(ui::text::Apply), this);
    applyButton->setObjectName(QStringLiteral("btn1"));
    cancelButton = new QPushButton(strings.str(ui::text::Cancel), this);
    cancelButton->setObjectName(QStringLiteral("btn3"));
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);
    connect(applyButton, &QPushButton::clicked, this, [this] { (void)apply(); });
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

// Reading the state on showing drops ticks that were set earlier but not applied.
void AssociationsWindow::showEvent(QShowEvent *e)
{
    readState();
    QWidget::showEvent(e);
}

void AssociationsWindow::readState()
{
    const QCheckBox *const checks[] = {mifBox, svgbBox, svgBox};
    for (int i = 0; i < 3; ++i) {
        const_cast<QCheckBox *>(checks[i])->setChecked(
            associations::isAssociated(m_places, associations::fileTypes().at(i).extension));
    }
}

QString AssociationsWindow::apply()
{
    const QCheckBox *const checks[] = {mifBox, svgbBox, svgBox};
    QStringList checked;
    for (int i = 0; i < 3; ++i) {
        if (checks[i]->isChecked())
            checked << associations::fileTypes().at(i).extension;
    }
    // The call is made with an empty list too, when no box is ticked.
    const QList<associations::Outcome> done = associations::apply(m_places, checked);
    bool failed = false;
    QStringList lines;
    for (const associations::Outcome &o : done) {
        // One failed outcome is enough to mark the whole report as failed; later successes do not
        // clear it.
        failed = failed || !o.status;
        lines << m_strings.text(o.line());
    }
    close();
    // A heading and then one line for each outcome: two outcomes give a report of three lines.
    const QString report = (failed ? m_strings.extra(QStringLiteral("TForm11.Failed"))
                                   : m_strings.extra(QStringLiteral("TForm11.Done"))) +
                           u'\n' + lines.join(u'\n');
    const bool problems = failed;
    // Not modal: the report must not stop the program (or a test) that
    // applied the change.
    MessageBox::showModeless(parentWidget(), m_strings,
                             problems ? QMessageBox::Warning : QMessageBox::Information, report,
                             windowTitle(), QStringLiteral("AssociationReport"));
    return report;
}
