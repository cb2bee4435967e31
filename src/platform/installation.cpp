/*
 * Tells a packaged copy of the program from others by comparing its resolved folder with two path
 * roots.
 */
#include "platform/installation.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

bool installedByPackageManager(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return false;
    QString path = QFileInfo(programFolder).canonicalFilePath();
    if (path.isEmpty()) // gone: judge the path as given
        path = QDir::cleanPath(QDir(programFolder).absolutePath());
    const auto under = [&path](const char *root) {
        const QString r = QLatin1String(root);
        // The added slash keeps a sibling such as /usrdata from counting as under /usr.
        return path == r || path.startsWith(r + QLatin1Char('/'));
    };
    return under("/usr") && !under("/usr/local");
}

} // namespace platform
