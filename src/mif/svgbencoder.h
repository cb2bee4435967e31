// Writes SVG text as the phone platform's binary SVG-Tiny, in the fixed-point
// RGB layout the platform's own packer writes: the inverse of the decoder for
// everything an icon draws with. Style sheets are resolved into the
// attributes the format stores, tspan text joins its text. Scripts, metadata
// and editor attributes are left out, as the platform's packer leaves them
// out; what an icon would show and the format cannot hold is named in losses.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace svgb {

// losses (when given) gets one line per element and loss: strings cut at
// 127 units, gradient strokes written as their first stop's colour, numbers
// beyond the fixed-point range, animation and text rotation left out, tspan
// attributes and style rules that cannot be kept. The result is usable all
// the same: losses are warnings, never a failure.
Result<QByteArray> encodeSvg(QByteArrayView svgText, QList<Message> *losses = nullptr);

} // namespace svgb
