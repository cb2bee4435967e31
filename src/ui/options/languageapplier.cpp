/*
 * Writes a list of caption assignments into live widgets, finding windows and controls by object
 * name. LanguageApplier keeps the list made from the current pack and uses it in two ways:
 * applyEverywhere rebuilds it and goes through the existing top-level windows, and the event
 * filter applies it to a window about to be shown. Renaming a widget's object therefore cuts it
 * off from its translation without an error.
 */
#include "ui/options/languageapplier.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace languageui {

namespace {

using Role = CaptionAssignment::Role;

// An index outside the list, negative ones included, is ignored, as is a target that is neither a
// list nor a combo box.
void setListItem(QObject *target, int item, const QString &text)
{
    if (auto *list = qobject_cast<QListWidget *>(target)) {
        if (item >= 0 && item < list->count())
            list->item(item)->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(target)) {
        if (item >= 0 && item < combo->count())
            combo->setItemText(item, text);
    }
}

// The first matching class decides; QAbstractButton covers push buttons, check boxes and radio
// buttons alike. Other classes keep their text.
void setCaption(QObject *target, const QString &text)
{
    if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(target))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(target))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(target))
        menu->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(target))
        action->setText(text);
    else if (auto *tabs = qobject_cast<QTabWidget *>(target); tabs && tabs->count() > 0)
        tabs->setTabText(0, text); // the document's page
}

} // namespace

void applyTo(QWidget *window, const QList<CaptionAssignment> &list)
{
    const QString name = window->objectName();
    if (name.isEmpty())
        return;
    for (const CaptionAssignment &a : list) {
        if (a.window != name)
            continue;
        // An empty control name means the window itself. findChild searches at any depth and
        // returns one match, so a name used twice in a window gets its text in one place only.
        QObject *target = a.control.isEmpty() ? window : window->findChild<QObject *>(a.control);
        if (!target)
            continue;
        switch (a.role) {
        case Role::Window:
            if (target == window)
                window->setWindowTitle(a.text);
            break;
        case Role::Hint:
            if (auto *w = qobject_cast<QWidget *>(target))
                w->setToolTip(a.text);
            else if (auto *action = qobject_cast<QAction *>(target))
                action->setToolTip(a.text);
            break;
        case Role::ListItem:
            setListItem(target, a.item, a.text);
            break;
        case Role::Text:
            setCaption(target, a.text);
            break;
        }
    }
}

} // namespace languageui

LanguageApplier::LanguageApplier(const LanguagePack &pack, QObject *parent)
    : QObject(parent)
    , m_pack(pack)
    , m_list(captiontable::assignments(pack))
{
    // A filter on the application object sees the events of the widgets without each window
    // registering. It needs the QApplication to exist before this object.
    qApp->installEventFilter(this);
}

void LanguageApplier::applyEverywhere()
{
    // The list is renewed first, since windows shown later are filled from it as well.
    m_list = captiontable::assignments(m_pack);
    for (QWidget *w : QApplication::topLevelWidgets())
        languageui::applyTo(w, m_list);
}

bool LanguageApplier::eventFilter(QObject *watched, QEvent *event)
{
    // Show reaches a window before it is painted, so it never shows the
    // texts it was built with when a pack says otherwise.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Child widgets get Show events too; they are skipped because applyTo on their window
        // already reaches them.
        if (w->isWindow())
            languageui::applyTo(w, m_list);
    }
    return QObject::eventFilter(watched, event);
}
