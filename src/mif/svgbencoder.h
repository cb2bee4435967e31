// Writes SVG text as the phone platform's binary SVG-Tiny, in the fixed-point
// RGB layout the platform's own packer writes: the inverse of the decoder for
// everything an icon draws with. Animation, scripts, metadata and editor
// attributes are left out, as the platform's packer leaves them out.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace svgb {

Result<QByteArray> encodeSvg(QByteArrayView svgText);

} // namespace svgb
