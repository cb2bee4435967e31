// SVG path data reduced to the absolute move, line, quadratic, cubic and
// close segments the binary format stores: relative forms, H/V, the smooth
// curves and elliptical arcs are turned into those.
#pragma once

#include "base/result.h"

#include <QList>
#include <QStringView>

namespace svgb {

struct PathSegment
{
    quint8 code = 0;       // a PathCode
    QList<double> numbers; // 0, 2, 4 or 6 absolute coordinates
};

Result<QList<PathSegment>> parsePathData(QStringView data);

// The numbers of an SVG number list ("1,2 3e1 -4"); fails on anything else.
Result<QList<double>> parseNumberList(QStringView text);

} // namespace svgb
