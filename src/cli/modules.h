// Parts of quillon-cli that only a few commands need (drawing, the network)
// live in modules loaded when such a command runs, so that every other
// command starts on QtCore alone.
#pragma once

#include <QFunctionPointer>
#include <QString>

namespace cli {

// The function symbol of module (a base name such as "quillon-online"),
// looked for beside the program and in the installed library folder; null,
// with the reasons on standard error under command's name, when neither
// place has it.
QFunctionPointer loadModuleFunction(const char *module, const char *symbol, const QString &command);

} // namespace cli
