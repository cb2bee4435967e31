/*
 * Unpacks and packs colour integers by byte shifts, red lowest.
 */
#include "persistence/pictures/settingscolours.h"

QColor colorFromIni(int bgr)
{
    const quint32 v = quint32(bgr);
    if ((v >> 24) != 0)
        return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int colorToIni(const QColor &color)
{
    // Alpha is dropped, and an invalid colour becomes 0, black.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
