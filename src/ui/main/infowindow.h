// The information window: the about text (tag 0), the help (tag 1), the
// hidden-UID help (tag 2) and the new-item help (tag 3).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace InfoWindow {

QString aboutText();
QString helpText();
QString hiddenUidHelpText();
QString newItemHelpText();

// Builds and shows the window for a tag, without blocking; returns it.
// textOverride, when given, is shown in place of the tag's built-in text
// (the interface language's version of it).
// With checkForUpdate, the about window (tag 0) has a button labelled
// checkText that runs it with itself.
QWidget *show(QWidget *mainWindow, int tag, const QString &textOverride = {},
              const QString &checkText = {},
              std::function<void(QAbstractButton *)> checkForUpdate = {});

} // namespace InfoWindow
