// Puts the current interface texts into the windows, by object name: into
// every window that exists when the language changes, and into each window
// when it is shown, so a window built later speaks the same language.
#pragma once

#include "options/captiontable.h"

#include <QObject>

class QWidget;

namespace languageui {

// Sets the texts of one window and its controls; names it lacks are skipped.
void applyTo(QWidget *window, const QList<CaptionAssignment> &list);

} // namespace languageui

class LanguageApplier : public QObject
{
    Q_OBJECT
public:
    // Watches the application's windows; pack must outlive this object.
    explicit LanguageApplier(const LanguagePack &pack, QObject *parent = nullptr);
    // The pack changed: every existing window takes the new texts.
    void applyEverywhere();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const LanguagePack &m_pack;
    QList<CaptionAssignment> m_list;
};
