// An NVG drawing as SVG Tiny 1.2 text, for export and for any SVG renderer:
// each draw one path element in its own user coordinates, gradients in
// userSpaceOnUse with the paint matrix as gradientTransform.
#pragma once

#include "mif/nvgdrawing.h"

#include <QByteArray>

namespace nvg {

// The size an icon without a view box is written at (its coordinates are
// pixels of whatever it is drawn into).
constexpr double kPixelIconSize = 64;

struct SvgOptions
{
    // The SVG's width and height; 0 takes the view box's size.
    double width = 0;
    double height = 0;
    // Put before every id, so that several icons can share one document.
    QByteArray idPrefix;
    // Without the XML declaration, to nest the svg element in another.
    bool declaration = true;
};

QByteArray toSvg(const Drawing &drawing, const SvgOptions &options = {});

} // namespace nvg
