// Decodes the NVG icons of S60 theme packs (MIF records of type 2) into a
// Drawing: the command-section form the real files use, of every version and
// path data type, and the recorded OpenVG call stream (TLV). The phone draws
// NVG-CS coordinates y-down like SVG, fits the view box centred, fills
// non-zero and starts every icon from OpenVG's defaults; the decoder gives
// exactly that, so a painter and the SVG writer need no rules of their own.
#pragma once

#include "base/result.h"
#include "mif/nvgdrawing.h"

#include <QByteArrayView>

namespace nvg {

// Limits on what one icon may draw: sections can be shared, so a few bytes
// can redraw one large path many times.
constexpr qsizetype kMaxDraws = 100000;
constexpr qsizetype kMaxCoordinates = 2000000; // summed over every draw

// True when the bytes start as an NVG payload does ("nvg").
bool isNvg(QByteArrayView bytes);

// The drawing, or why the bytes are not an icon the phone would show: every
// read is bounded by the payload, non-finite numbers are refused. NVG-TLV
// stops at an unknown or broken record and keeps what was drawn (the phone
// does the same), with a warning.
Result<Drawing> decode(QByteArrayView bytes);

} // namespace nvg
