// The information window: the about text (tag 0), the help (tag 1), the
// hidden-UID help (tag 2) and the new-item help (tag 3).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace InfoWindow {

// The interface language's key of a tag's text (its own texts' "InfoWindow.*").
QString textKey(int tag);

// Builds and shows the window for a tag, without blocking; returns it.
// textOverride: the interface language's text of the tag (the built-in
// text when empty).
// With checkForUpdate, the about window (tag 0) has a button labelled
// checkText that runs it with itself.
QWidget *show(QWidget *mainWindow, int tag, const QString &textOverride = {},
              const QString &checkText = {},
              std::function<void(QAbstractButton *)> checkForUpdate = {});

} // namespace InfoWindow
