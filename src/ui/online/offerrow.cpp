/*
 * Keeps questions in a first-in, first-out list and paints the head into one row. Adding,
 * answering and dismissing all end in showFirst(), which redraws the row or hides it once the list
 * is empty.
 */
#include "ui/online/offerrow.h"

#include "options/languagepack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

OfferRow::OfferRow(const LanguagePack &strings, QWidget *parent)
    : QWidget(parent)
    , m_strings(strings)
{
    setObjectName(QStringLiteral("OfferRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("StatusOffer"));
    // A long question shows its start; the whole is in the tool tip.
    textLabel->setMaximumWidth(420);
    textLabel->setMinimumWidth(60);
    actButton = new QToolButton(this);
    actButton->setObjectName(QStringLiteral("StatusOfferButton"));
    dismissButton = new QToolButton(this);
    dismissButton->setObjectName(QStringLiteral("StatusOfferDismiss"));
    dismissButton->setText(QStringLiteral("×"));
    row->addWidget(textLabel);
    row->addWidget(actButton);
    row->addWidget(dismissButton);
    // An explicit hide keeps the empty row from appearing when its parent is shown.
    hide();
    connect(actButton, &QToolButton::clicked, this, [this] {
        if (m_offers.isEmpty())
            return;
        // Taken out by value before act runs: act may open a box or call add(), and by then the
        // answered question is off the row and the list.
        const Offer offer = m_offers.takeFirst();
        showFirst();
        if (offer.act)
            offer.act();
    });
    connect(dismissButton, &QToolButton::clicked, this, [this] {
        if (!m_offers.isEmpty())
            m_offers.removeFirst();
        showFirst();
    });
}

void OfferRow::add(const QString &text, const QString &button, std::function<void()> act)
{
    // Only the text is compared, so a repeat with a different act is dropped and the waiting one
    // stays. Once answered or dismissed, the same text can queue again.
    for (const Offer &o : m_offers) {
        if (o.text == text)
            return;
    }
    m_offers.append({text, button, std::move(act)});
    showFirst();
}

void OfferRow::showFirst()
{
    if (m_offers.isEmpty()) {
        hide();
        return;
    }
    const Offer &first = m_offers.first();
    // The box's line breaks would make the row tall.
    QString shown = first.text.simplified();
    // Counts the others: three waiting give " (+2)".
    if (m_offers.size() > 1)
        shown += QStringLiteral(" (+%1)").arg(m_offers.size() - 1);
    textLabel->setText(shown);
    textLabel->setToolTip(first.text);
    actButton->setText(first.button);
    dismissButton->setToolTip(m_strings.extra(QStringLiteral("TForm1.OfferDismiss")));
    show();
}
