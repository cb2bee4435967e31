/*
 * Deletes a tree only after establishing that it lies strictly below one of the given roots.
 * removeOwnedTree() first settles the missing path, then isInsideRoots() compares real locations,
 * and removeTreeNoFollow() walks the tree depth first, handing links and files to
 * removeLinkOrFile(). The check and the removal both go through realLocation(), so they judge the
 * same entry.
 */
#include "platform/removedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// Where path really is: its parent folder with every link resolved, and its
// own name untouched so that a link as last part stays the link.
QString realLocation(const QString &path)
{
    const QFileInfo fi(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString name = fi.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // canonicalFilePath() is empty for a missing folder, so a path whose parent does not exist has
    // no location and is refused.
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return {};
    return QDir(parent).filePath(name);
}

bool isLink(const QFileInfo &fi)
{
    return fi.isSymLink() || fi.isJunction();
}

void makeWritable(const QString &path, bool folder)
{
    QFile::Permissions p = QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner;
    if (folder)
        p |= QFile::ExeOwner;
    QFile::setPermissions(path, p);
}

bool removeLinkOrFile(const QFileInfo &fi)
{
    const QString path = fi.absoluteFilePath();
    if (QFile::remove(path))
        return true;
    // A link to a folder on Windows is itself a folder entry.
    if (isLink(fi) && QDir().rmdir(path))
        return true;
    // A link stops here: setPermissions() follows links, so making it writable would change the
    // permissions of its target.
    if (isLink(fi))
        return false;
    makeWritable(path, false);
    return QFile::remove(path);
}

bool removeTreeNoFollow(const QFileInfo &fi, QString &failed)
{
    if (isLink(fi) || !fi.isDir()) {
        if (removeLinkOrFile(fi))
            return true;
        failed = fi.absoluteFilePath();
        return false;
    }
    const QString dir = fi.absoluteFilePath();
    // Entries of a read-only folder cannot be unlinked on POSIX systems.
    makeWritable(dir, true);
    bool ok = true;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
    // The recursive call stands left of &&, so siblings are still removed after a failure; failed
    // then names the last entry that stayed.
    for (const QFileInfo &entry : entries)
        ok = removeTreeNoFollow(entry, failed) && ok;
    if (!ok)
        return false;
    if (QDir().rmdir(dir))
        return true;
    failed = dir;
    return false;
}

} // namespace

bool isInsideRoots(const QString &path, const QStringList &allowedRoots)
{
    const QString where = realLocation(path);
    if (where.isEmpty())
        return false;
    for (const QString &root : allowedRoots) {
        if (root.isEmpty())
            continue;
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (realRoot.isEmpty())
            continue;
        // The closing slash keeps /data/temp2 from passing as inside /data/temp, and the size test
        // refuses the root itself.
        const QString prefix = realRoot.endsWith(u'/') ? realRoot : realRoot + u'/';
        if (where.size() > prefix.size() && where.startsWith(prefix, kPathCase))
            return true;
    }
    return false;
}

Status removeOwnedTree(const QString &path, const QStringList &allowedRoots)
{
    const QFileInfo given(path);
    // A dangling link fails exists() but is still a link, so it goes on to be removed.
    if (!path.isEmpty() && !given.exists() && !given.isSymLink())
        return Status::success();
    if (!isInsideRoots(path, allowedRoots))
        return Status::failure(Message(msg::RemoveOutsideRefused, path));
    const QFileInfo fi(realLocation(path));
    QString failed;
    if (!removeTreeNoFollow(fi, failed))
        return Status::failure(Message(msg::CannotRemove, failed));
    return Status::success();
}
