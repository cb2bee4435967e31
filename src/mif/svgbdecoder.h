// Turns the phone platform's binary SVG-Tiny into SVG text that any SVG
// renderer draws, so packed icons preview without the platform's tools.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace svgb {

// The nesting the decoder follows before it calls a file broken: real icons
// nest a handful of groups.
constexpr int kMaxDepth = 256;

// SVG text (UTF-8) of an SVGB file, or why the bytes are not a readable one.
// Every count and length is checked against the bytes left.
Result<QByteArray> decodeToSvg(QByteArrayView bytes);

} // namespace svgb
