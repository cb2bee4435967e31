#include "platform/datafolder.h"

#include "platform/pathresolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
bool ensureFolder(const QString &path)
{
    QDir d(path);
    return d.exists() || d.mkpath(QStringLiteral("."));
}
} // namespace

QString resolveDataFolder(const QString &override)
{
    QString chosen = override;
    if (chosen.isEmpty())
        chosen = qEnvironmentVariable("QUILLON_DATA_DIR");
    if (!chosen.isEmpty()) {
        ensureFolder(chosen);
        return QDir(chosen).absolutePath();
    }
    // A data/ folder beside the program makes a portable copy (the build
    // makes one too); an installed program never creates it in bin/.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
        const QFileInfo fi(beside);
        if (fi.isDir() && fi.isWritable())
            return QDir(beside).absolutePath();
    }
    // One folder for the editor and the command line, whatever the
    // application name of the process.
    QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    xdg += QStringLiteral("/Quillon");
    ensureFolder(xdg);
    return QDir(xdg).absolutePath();
}

QString defaultsFolder()
{
    if (!QCoreApplication::instance())
        return {};
    const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/../share/quillon/defaults"));
    return QFileInfo(path).isDir() ? path : QString();
}

QString dataFile(const QString &dataFolder, const QString &name)
{
    const QString found = resolveName(dataFolder, name);
    return found.isEmpty() ? QDir(dataFolder).filePath(name) : found;
}

QString tempFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/temp");
}

bool removeTree(const QString &path)
{
    QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isDir() && !fi.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace platform
