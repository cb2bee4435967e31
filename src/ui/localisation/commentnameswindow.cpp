#include "ui/localisation/commentnameswindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CommentNamesWindow::CommentNamesWindow(const QList<NameProposal> &proposals, QWidget *parent)
    : QDialog(parent)
    , m_proposals(proposals)
{
    setObjectName(QStringLiteral("CommentNamesWindow"));
    setWindowTitle(QStringLiteral("Имена из комментариев"));

    infoLabel = new QLabel(
        QStringLiteral("Комментарии файла называют элементы, которых нет в списках имён.\n"
                       "Отмеченные имена будут добавлены (уже известные не меняются)."),
        this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    proposalList = new QListWidget(this);
    proposalList->setObjectName(QStringLiteral("proposalList"));
    for (const NameProposal &p : m_proposals) {
        auto *item = new QListWidgetItem(p.key + QStringLiteral("  —  ") + p.name, proposalList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(p.sure ? Qt::Checked : Qt::Unchecked);
    }
    addButton = new QPushButton(QStringLiteral("Добавить"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(infoLabel);
    layout->addWidget(proposalList, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(addButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(proposalList, &QListWidget::itemChanged, this, &CommentNamesWindow::updateAddButton);
    updateAddButton();
}

QList<NameProposal> CommentNamesWindow::chosenProposals() const
{
    QList<NameProposal> chosen;
    // Rows and proposals are matched by position, so the list must not be sorted or have rows
    // moved.
    for (int i = 0; i < proposalList->count() && i < m_proposals.size(); ++i) {
        if (proposalList->item(i)->checkState() == Qt::Checked)
            chosen.append(m_proposals.at(i));
    }
    return chosen;
}

void CommentNamesWindow::updateAddButton()
{
    addButton->setEnabled(!chosenProposals().isEmpty());
}
