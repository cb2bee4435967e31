/*
 * Takes a release from raw downloaded bytes to files in the program folder. verifyAndInstall runs
 * the stages in a fixed order: the signature is tested over the whole archive, the zip is unpacked
 * in memory, plan turns its entries into relative paths, and install writes them. Each stage works
 * only on the result of the one before, and the first failure ends the route with its message.
 * Nothing is written to disk until the signature and every entry have passed.
 */
#include "online/release.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>
#include <sodium.h>

namespace release {

Status verifySignature(const QByteArray &archive, const QByteArray &signature,
                       const QByteArray &publicKey)
{
    // sodium_init() returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0)
        return Status::failure(QStringLiteral("The signature library cannot start"));
    // libsodium gets a bare pointer and reads a fixed number of bytes from it, so the length must
    // be settled here. An empty key also ends here.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return Status::failure(
            QStringLiteral("No release key is set: the update cannot be verified"));
    QByteArray sig = signature;
    // Exactly 64 bytes are taken as the raw signature. The base64 text of 64 bytes is 88
    // characters with padding, so the two forms cannot be confused by length.
    if (sig.size() != crypto_sign_BYTES) {
        // trimmed() drops the newline a text file usually ends with; the strict decoder would
        // refuse it. Bad base64 gives an empty array, which the next size test turns away.
        const QByteArray decoded =
            QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        sig = decoded;
    }
    if (sig.size() != crypto_sign_BYTES)
        return Status::failure(QStringLiteral("The release has no valid signature"));
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char *>(sig.constData()),
            reinterpret_cast<const unsigned char *>(archive.constData()), quint64(archive.size()),
            reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return Status::failure(QStringLiteral("The release's signature does not match it"));
    return Status::success();
}

namespace {
// Given the last path component only, so a file of one of these names is left out in subfolders as
// well.
bool isUserFile(const QString &fileName)
{
    static const QStringList kUserFiles{QStringLiteral("set.ini"), QStringLiteral("uids.txt"),
                                        QStringLiteral("hstr.txt"), QStringLiteral("icons.zpk")};
    return kUserFiles.contains(fileName, Qt::CaseInsensitive);
}
} // namespace

// Works on names alone and touches no disk. "Quillon\data\a.txt" becomes "data/a.txt"; the first
// refused entry discards the whole list, so a release is never planned in part.
Result<QList<PlannedFile>> plan(const QList<memoryzip::Entry> &entries)
{
    using R = Result<QList<PlannedFile>>;
    QList<PlannedFile> files;
    for (const memoryzip::Entry &e : entries) {
        QString name = e.name;
        // Must come before the tests below: they split on "/" only, and "Quillon\..\x" would
        // otherwise pass as one harmless-looking part.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        auto refuse = [&](const QString &why) {
            return R::failure(QStringLiteral("The release entry \"%1\" %2").arg(e.name, why));
        };
        if (e.isSymlink)
            return refuse(QStringLiteral("is a symbolic link"));
        // After the replacement this also catches network paths such as "\\host\share", and "C:x"
        // as well as "C:/x".
        if (name.startsWith(QLatin1Char('/')) ||
            (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
            return refuse(QStringLiteral("is an absolute path"));
        QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            // A colon could name a drive or an NTFS stream deeper in the path, and a null
            // character would cut the path short in the system's file calls.
            if (part == QLatin1String("..") || part.contains(QLatin1Char(':')) ||
                part.contains(QChar(0)))
                return refuse(QStringLiteral("leaves the program folder"));
        }
        // "readme.txt" at the top of the archive is refused, while "quillon/readme.txt" is
        // accepted.
        if (parts.isEmpty() || parts.first().compare(kTopFolder, Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("lies outside the folder \"%1\"").arg(kTopFolder));
        parts.removeFirst();
        // "Quillon/./data/x" and "Quillon/data/x" thus give the same relative path.
        parts.removeAll(QStringLiteral("."));
        // Folders need no entry of their own because install creates the parents of each file.
        // parts is empty for the top folder itself.
        if (e.isDirectory || parts.isEmpty() || isUserFile(parts.last()))
            continue;
        files.append({parts.join(QLatin1Char('/')), e.bytes, e.unixMode});
    }
    return files;
}

bool canUpdateInPlace(const QString &programFolder)
{
    // canonicalFilePath() resolves links, so a link that leads into /usr is recognised, and it is
    // empty when the folder does not exist.
    const QFileInfo folder(programFolder);
    const QString path = folder.canonicalFilePath();
    if (path.isEmpty() || path.startsWith(QLatin1String("/usr/")))
        return false;
    return folder.isWritable() &&
           QFileInfo(QDir(programFolder).filePath(QStringLiteral("data"))).isDir();
}

namespace {
// A symbolic link anywhere between the program folder and the target would
// let the release write elsewhere.
bool passesThroughLink(const QString &root, const QString &relative)
{
    // Tests each step of the path: for "data/x/y" these are root/data, root/data/x and
    // root/data/x/y. Steps that do not exist yet count as no link; root itself is not tested.
    QString path = root;
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}
} // namespace

// Works in two passes so that the likely failures, such as a full disk or a missing right, show up
// while the old files are still untouched.
Status install(const QList<PlannedFile> &files, const QString &programFolder)
{
    const QString root = QDir(programFolder).absolutePath();
    // Runs parallel to files: each pass of the staging loop appends one path or returns, so
    // staged.at(i) belongs to files.at(i) in the second loop.
    QStringList staged;
    auto unstage = [&] {
        for (const QString &s : staged)
            QFile::remove(s);
    };
    for (const PlannedFile &f : files) {
        // Comes before mkpath, which would follow a link and create folders behind it.
        if (passesThroughLink(root, f.relativePath)) {
            unstage();
            return Status::failure(
                QStringLiteral("\"%1\" is reached through a symbolic link").arg(f.relativePath));
        }
        const QString target = root + QLatin1Char('/') + f.relativePath;
        // The staged file lies in the target's own folder and so on the same file system, which
        // rename() needs.
        const QString stage = target + QStringLiteral(".update-new");
        QFile out(stage);
        // The order matters: the folder must exist before the file can be opened. flush() brings
        // out write errors that buffering would hide until close().
        const bool written = QDir().mkpath(QFileInfo(target).absolutePath()) &&
                             out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             out.write(f.bytes) == f.bytes.size() && out.flush();
        out.close();
        if (!written) {
            QFile::remove(stage);
            unstage();
            return Status::failure(QStringLiteral("Cannot write \"%1\"").arg(stage));
        }
        // A file new to the folder gets 0644, or 0755 when the archive marks it executable for its
        // owner. A file that exists keeps the permissions it has, whatever the archive says.
        QFile::Permissions perms =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (QFileInfo::exists(target))
            perms = QFileInfo(target).permissions();
        else if (f.unixMode & 0100)
            perms |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(stage, perms);
        staged.append(stage);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString target = root + QLatin1Char('/') + files.at(i).relativePath;
        // rename() replaces the target in one step; the running program
        // keeps its old file open until it quits.
        if (std::rename(QFile::encodeName(staged.at(i)).constData(),
                        QFile::encodeName(target).constData()) != 0) {
            // Files before i are already in place and stay so; the staged ones from i on are
            // removed. With i = 3 of 10 the message reads "3 of 10 files were updated".
            for (qsizetype j = i; j < staged.size(); ++j)
                QFile::remove(staged.at(j));
            return Status::failure(
                QStringLiteral("Cannot replace \"%1\"; %2 of %3 files were updated")
                    .arg(target)
                    .arg(i)
                    .arg(files.size()));
        }
    }
    return Status::success();
}

// The signature comes first so that the zip reader never sees bytes the key holder did not sign.
Status verifyAndInstall(const QByteArray &archive, const QByteArray &signature,
                        const QByteArray &publicKey, const QString &programFolder)
{
    if (Status s = verifySignature(archive, signature, publicKey); !s)
        return s;
    const Result<QList<memoryzip::Entry>> entries =
        memoryzip::read(archive, kMaxEntries, kMaxUnpackedBytes);
    if (!entries)
        return Status::failure(entries.error());
    const Result<QList<PlannedFile>> files = plan(entries.value());
    if (!files)
        return Status::failure(files.error());
    // With an empty list install would do nothing and report success.
    if (files.value().isEmpty())
        return Status::failure(QStringLiteral("The release holds no files"));
#ifdef Q_OS_WIN
    return install(withLockedExecutableAside(files.value()), programFolder);
#else
    return install(files.value(), programFolder);
#endif
}

} // namespace release
