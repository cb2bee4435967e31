// Colours as set.ini stores them. Kept apart from settingsfile.h so that the
// settings need no QtGui.
#pragma once

#include <QColor>

// 0x00BBGGRR as set.ini stores colours. A value with a high byte (a system
// colour of the original platform) has no fixed colour: invalid QColor.
QColor colorFromIni(int bgr);
int colorToIni(const QColor &color);
