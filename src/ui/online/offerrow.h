// Questions that wait in the main window's status row instead of opening
// one more modal box (start-up asks at most one): the first waiting one
// with a button that answers it Yes and a button that puts it aside.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class LanguagePack;
class QLabel;
class QToolButton;

class OfferRow : public QWidget
{
    Q_OBJECT
public:
    explicit OfferRow(const LanguagePack &strings, QWidget *parent = nullptr);

    // A question with the caption of its Yes button and what Yes does.
    // The same question is not queued twice.
    void add(const QString &text, const QString &button, std::function<void()> act);
    int waiting() const { return int(m_offers.size()); }

    QLabel *textLabel;          // StatusOffer
    QToolButton *actButton;     // StatusOfferButton
    QToolButton *dismissButton; // StatusOfferDismiss

private:
    struct Offer
    {
        QString text;
        QString button;
        std::function<void()> act;
    };
    void showFirst();

    const LanguagePack &m_strings;
    QList<Offer> m_offers;
};
