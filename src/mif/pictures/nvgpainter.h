// Draws a decoded NVG icon with QPainter, as OpenVG on the phone does: no XML
// on the way, so a theme pack of hundreds of icons draws quickly.
#pragma once

#include "mif/nvgdrawing.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace nvg {

// Paints into target (the picture's area in the painter's coordinates),
// clipped to it; the view box is fitted and centred, or stretched.
void paint(QPainter &painter, const Drawing &drawing, const QRectF &target);

// A width × height picture on a transparent ground.
QImage render(const Drawing &drawing, int width, int height);

} // namespace nvg
