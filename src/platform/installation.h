// How this copy of the program was installed, for the choices that depend
// on it (a copy from a package is updated by the package manager).
#pragma once

#include <QString>

namespace platform {

// Whether the program in programFolder was installed by the system's
// package manager: it lies under /usr, but not under /usr/local (the
// administrator's own installs). Symbolic links are followed.
bool installedByPackageManager(const QString &programFolder);

} // namespace platform
