// A first look at a downloaded picture before it enters the icon archive:
// the bytes must be a PNG or a JPEG whose stated size a tile can decode
// without a huge allocation. Reads the header only (no QtGui here).
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QSize>

namespace pictureheader {

constexpr qint64 kMaxPixels = 4096LL * 4096;

// The picture's stated width and height; a failure says why it is refused.
Result<QSize> checkedSize(const QByteArray &bytes);

} // namespace pictureheader
