#include "cli/modules.h"

#include "cli/output.h"

#include <QCoreApplication>
#include <QLibrary>

namespace cli {

QFunctionPointer loadModuleFunction(const char *module, const char *symbol, const QString &command)
{
    const QString here = QCoreApplication::applicationDirPath();
    // Beside the program in a build or portable copy, else where the install
    // put them (the library folder as seen from the program's folder).
    const QStringList places = {here, here + QStringLiteral("/" QUILLON_MODULE_DIR_FROM_BIN)};
    QString errors;
    for (const QString &place : places) {
        QLibrary library(place + QLatin1Char('/') + QLatin1String(module));
        if (QFunctionPointer f = library.resolve(symbol))
            return f;
        errors += QStringLiteral("\n  ") + library.errorString();
    }
    err(QStringLiteral("%1: the module %2 cannot be loaded:%3")
            .arg(command, QLatin1String(module), errors));
    return nullptr;
}

} // namespace cli
