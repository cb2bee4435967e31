// The file-info figures of a menu document: its saved size and how many
// folders, shortcuts, hidden and missing shortcuts it holds.
#pragma once

#include "base/message.h"
#include "document/menudialect.h"

#include <QString>

namespace fileinfo {

struct Counts
{
    MenuDialect dialect = MenuDialect::Matrix;
    // The root folder is not counted.
    int folders = 0;
    int shortcuts = 0;
    // Tags whose flags name the word hidden / missing.
    int hidden = 0;
    int missing = 0;
    // Bytes of the file as saved (UTF-8, CR LF), without the modified-by comment.
    qint64 bytes = 0;

    // "matrixmenudata" / "appshellmenudata".
    QString kindName() const;
    // Kilobytes rounded half to even.
    long long kilobytes() const;
    // The message of the file-info box.
    Message message() const;
};

Counts count(const QString &text, MenuDialect dialect);

} // namespace fileinfo
