// The editor's choice of names a menu's comments give: one check box per
// proposal; the caller learns the chosen ones.
#pragma once

#include "document/commentnames.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class CommentNamesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CommentNamesWindow(const QList<NameProposal> &proposals, QWidget *parent = nullptr);

    // The proposals whose boxes are checked, in list order.
    QList<NameProposal> chosenProposals() const;

    QLabel *infoLabel;         // "infoLabel": what the list is
    QListWidget *proposalList; // "proposalList": key and name, checked by default
    QPushButton *addButton;    // "addButton": learns the checked names
    QPushButton *cancelButton; // "cancelButton"

private:
    void updateAddButton();

    QList<NameProposal> m_proposals;
};
