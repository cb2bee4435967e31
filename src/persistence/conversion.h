// Rewrites a whole menu from one dialect into the other by text replacement:
// the root is swapped for the other dialect's template head, the tag prefix
// changes, and the attributes only one dialect knows are dropped or added.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"

#include <QString>

namespace conversion {

inline const QString kNothingToConvertMessage = QStringLiteral("Error! Нет файла для обработки!");
inline const QString kToAppshellMessage =
    QStringLiteral("Файл типа matrixmenudata успешно переконвертирован в appshelldata");
inline const QString kToMatrixMessage =
    QStringLiteral("Файл типа appshelldata успешно переконвертирован в matrixmenudata");

struct Converted
{
    QString text;
    MenuDialect dialect = MenuDialect::Matrix;
    // What the window tells after the conversion.
    QString message;
};

// The menu text in the other dialect than from. A text without the root
// element's start and end tags of from is refused with
// kNothingToConvertMessage.
Result<Converted> convert(const QString &text, MenuDialect from);

// The document's path under the other dialect's file name, in the same folder
// (a bare name stays bare).
QString convertedPath(const QString &path, MenuDialect to);

} // namespace conversion
