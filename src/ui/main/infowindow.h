// The information window: the about text (tag 0), the help (tag 1), the
// hidden-UID help (tag 2) and the new-item help (tag 3).
#pragma once

#include <QString>
#include <QWidget>

namespace InfoWindow {

QString aboutText();
QString helpText();
QString hiddenUidHelpText();
QString newItemHelpText();

// Builds and shows the window for a tag, without blocking; returns it.
QWidget *show(QWidget *mainWindow, int tag, const QString &hiddenHelpOverride = {});

} // namespace InfoWindow
