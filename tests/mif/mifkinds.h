// The record kinds of a written MIF, as the listing reads them back.
#pragma once

#include "mif/miflisting.h"

#include <QStringList>

namespace mifkinds {

// Record extensions in file order (".svg", ".svgb", ".png" ...).
inline QStringList of(const QString &mifPath)
{
    QStringList kinds;
    for (const MifRecordInfo &r : listMif(mifPath).records)
        kinds << r.entry.extension;
    return kinds;
}

} // namespace mifkinds
