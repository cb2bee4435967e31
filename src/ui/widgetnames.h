// Controls carry the layout's names as object names: language packs and
// window tests find them by these.
#pragma once

#include <QLatin1String>
#include <QPushButton>
#include <QString>

namespace ui {

template<typename W>
W *named(W *widget, const char *objectName)
{
    widget->setObjectName(QLatin1String(objectName));
    return widget;
}

// A button that Enter presses only when it has the focus (in a dialog,
// Enter would otherwise press whichever button was last focused).
inline QPushButton *focusOnlyButton(QWidget *parent, const char *objectName, const QString &text)
{
    auto *b = named(new QPushButton(text, parent), objectName);
    b->setAutoDefault(false);
    return b;
}

} // namespace ui
