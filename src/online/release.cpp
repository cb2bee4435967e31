#include "online/release.h"

#include "base/safename.h"
#include "base/servertext.h"
#include "base/versionorder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstdio>
#include <sodium.h>

namespace release {

namespace {
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool sodiumReady()
{
    return sodium_init() >= 0;
}
} // namespace

QByteArray writeManifest(const Manifest &m)
{
    QByteArray out = "product " + m.product.toUtf8() + "\nversion " + m.version.toUtf8() + "\n";
    for (const ManifestFile &f : m.files)
        out += "file " + f.sha256.toHex() + ' ' + QByteArray::number(f.size) + ' ' +
               f.path.toUtf8() + '\n';
    return out;
}

Result<QString> checkedRelativePath(const QString &raw)
{
    using R = Result<QString>;
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (servertext::hasControls(name) || name.contains(QChar(0)))
        return R::failure(QStringLiteral("holds control characters"));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return R::failure(QStringLiteral("is an absolute path"));
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    for (const QString &part : parts) {
        if (!safename::isSafeFileName(part))
            return R::failure(QStringLiteral("leaves the program folder"));
    }
    if (parts.isEmpty())
        return R::failure(QStringLiteral("names no file"));
    return parts.join(QLatin1Char('/'));
}

QString clashKey(const QString &relativePath)
{
    return relativePath.normalized(QString::NormalizationForm_C).toCaseFolded();
}

Result<Manifest> parseManifest(const QByteArray &bytes)
{
    using R = Result<Manifest>;
    if (bytes.size() > kMaxManifestBytes)
        return R::failure(QStringLiteral("The release manifest is too large"));
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return R::failure(QStringLiteral("The release manifest is not UTF-8 text"));
    Manifest m;
    QHash<QString, QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        auto bad = [&](const QString &why) {
            return R::failure(
                QStringLiteral("The release manifest's line %1 %2").arg(i + 1).arg(why));
        };
        if (i == 0) {
            if (!line.startsWith(QLatin1String("product ")))
                return bad(QStringLiteral("does not name the product"));
            m.product = line.mid(8);
        } else if (i == 1) {
            if (!line.startsWith(QLatin1String("version ")))
                return bad(QStringLiteral("does not name the version"));
            m.version = line.mid(8);
        } else {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.size() < 4 || f.at(0) != QLatin1String("file") || f.at(1).size() != 64)
                return bad(QStringLiteral("is not \"file SHA256 SIZE PATH\""));
            ManifestFile file;
            file.sha256 = QByteArray::fromHex(f.at(1).toLatin1());
            bool ok = false;
            file.size = f.at(2).toLongLong(&ok);
            if (file.sha256.size() != 32 || !ok || file.size < 0)
                return bad(QStringLiteral("is not \"file SHA256 SIZE PATH\""));
            const QString rawPath = line.section(QLatin1Char(' '), 3);
            const Result<QString> path = checkedRelativePath(rawPath);
            if (!path)
                return bad(QStringLiteral("names \"%1\", which %2")
                               .arg(servertext::withoutControls(rawPath), path.error()));
            if (path.value().compare(kInstalledManifest, Qt::CaseInsensitive) == 0)
                return bad(QStringLiteral("names the installed manifest itself"));
            const QString key = clashKey(path.value());
            if (seen.contains(key))
                return R::failure(QStringLiteral("The release names \"%1\" and \"%2\", which land "
                                                 "on one file: the release is refused")
                                      .arg(seen.value(key), path.value()));
            seen.insert(key, path.value());
            file.path = path.value();
            m.files.append(file);
            if (m.files.size() > kMaxEntries)
                return R::failure(QStringLiteral("The release manifest lists too many files"));
        }
    }
    if (m.product.isEmpty() || m.version.isEmpty())
        return R::failure(QStringLiteral("The release manifest names no product or version"));
    return m;
}

Status verifySignature(const QByteArray &message, const QByteArray &signature,
                       const QByteArray &publicKey)
{
    if (!sodiumReady())
        return Status::failure(QStringLiteral("The signature library cannot start"));
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return Status::failure(QStringLiteral(
            "No release key is set ([Online] ReleaseKey): the update cannot be verified"));
    if (signature.trimmed().isEmpty())
        return Status::failure(QStringLiteral("The release's signature is missing"));
    QByteArray sig = signature;
    if (sig.size() != crypto_sign_BYTES)
        sig = QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (sig.size() != crypto_sign_BYTES)
        return Status::failure(
            QStringLiteral("The release's signature is wrong: not an Ed25519 signature"));
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char *>(sig.constData()),
            reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
            reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return Status::failure(QStringLiteral(
            "The release's signature is for other bytes, or by another key: refused"));
    return Status::success();
}

Result<Manifest> checkedManifest(const QByteArray &manifestBytes, const QByteArray &signature,
                                 const QByteArray &publicKey, const QString &ownVersion)
{
    using R = Result<Manifest>;
    if (Status s = verifySignature(manifestBytes, signature, publicKey); !s)
        return R::failure(s.error());
    Result<Manifest> m = parseManifest(manifestBytes);
    if (!m)
        return m;
    if (m.value().product != kProduct)
        return R::failure(QStringLiteral("The release is for \"%1\", not %2")
                              .arg(servertext::withoutControls(m.value().product), kProduct));
    const QString version = servertext::withoutControls(m.value().version);
    if (!versionorder::isNewer(version, ownVersion))
        return R::failure(QStringLiteral("The release's version %1 is not newer than this "
                                         "program's %2: a downgrade is refused")
                              .arg(version, ownVersion));
    return m;
}

Result<KeyPair> makeKeyPair()
{
    if (!sodiumReady())
        return Result<KeyPair>::failure(QStringLiteral("The signature library cannot start"));
    KeyPair k{QByteArray(crypto_sign_PUBLICKEYBYTES, 0), QByteArray(crypto_sign_SECRETKEYBYTES, 0)};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

Result<QByteArray> sign(const QByteArray &message, const QByteArray &secretKey)
{
    if (!sodiumReady())
        return Result<QByteArray>::failure(QStringLiteral("The signature library cannot start"));
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return Result<QByteArray>::failure(
            QStringLiteral("The secret key is not an Ed25519 secret key (64 bytes)"));
    QByteArray sig(crypto_sign_BYTES, 0);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

Result<Built> buildFromFolder(const QString &folder, const QString &version)
{
    using R = Result<Built>;
    if (!versionorder::compare(version, version))
        return R::failure(QStringLiteral("\"%1\" is not a version number").arg(version));
    if (!QFileInfo(folder).isDir())
        return R::failure(QStringLiteral("\"%1\" is not a folder").arg(folder));
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QStringList paths;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(root.relativeFilePath(it.next()));
    paths.sort(Qt::CaseInsensitive);
    Manifest m{kProduct, version, {}};
    memoryzip::Entries entries;
    QSet<QString> keys;
    for (const QString &path : paths) {
        if (QFileInfo(root.filePath(path)).isSymLink())
            return R::failure(QStringLiteral("\"%1\" is a symbolic link").arg(path));
        const Result<QString> checked = checkedRelativePath(path);
        if (!checked || checked.value() == kInstalledManifest)
            return R::failure(QStringLiteral("\"%1\" cannot be part of a release").arg(path));
        if (keys.contains(clashKey(checked.value())))
            return R::failure(
                QStringLiteral("\"%1\" differs from another file only in letter case").arg(path));
        keys.insert(clashKey(checked.value()));
        QFile f(root.filePath(path));
        if (!f.open(QIODevice::ReadOnly))
            return R::failure(QStringLiteral("Cannot read \"%1\"").arg(f.fileName()));
        const QByteArray bytes = f.readAll();
        m.files.append({checked.value(), bytes.size(), sha256(bytes)});
        entries.append({kTopFolder + QLatin1Char('/') + checked.value(), bytes});
    }
    if (m.files.isEmpty())
        return R::failure(QStringLiteral("\"%1\" holds no files").arg(folder));
    Result<QByteArray> zip = memoryzip::build(entries);
    if (!zip)
        return R::failure(zip.error());
    return Built{writeManifest(m), zip.take()};
}

Result<QList<PlannedFile>> plan(const QList<memoryzip::Entry> &entries, const Manifest &manifest)
{
    using R = Result<QList<PlannedFile>>;
    QHash<QString, qsizetype> listed;
    for (qsizetype i = 0; i < manifest.files.size(); ++i)
        listed.insert(manifest.files.at(i).path, i);
    QList<PlannedFile> byManifest(manifest.files.size());
    QList<bool> present(manifest.files.size(), false);
    QHash<QString, QString> seen;
    for (const memoryzip::Entry &e : entries) {
        const QString shown = servertext::withoutControls(e.name);
        auto refuse = [&](const QString &why) {
            return R::failure(QStringLiteral("The release entry \"%1\" %2").arg(shown, why));
        };
        if (e.isSymlink)
            return refuse(QStringLiteral("is a symbolic link"));
        const Result<QString> checked = checkedRelativePath(e.name);
        if (!checked)
            return refuse(checked.error());
        QStringList parts = checked.value().split(QLatin1Char('/'));
        if (parts.first().compare(kTopFolder, Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("lies outside the folder \"%1\"").arg(kTopFolder));
        parts.removeFirst();
        if (e.isDirectory || parts.isEmpty())
            continue;
        const QString path = parts.join(QLatin1Char('/'));
        const QString key = clashKey(path);
        if (seen.contains(key))
            return R::failure(QStringLiteral("The release holds \"%1\" and \"%2\", which land on "
                                             "one file: the release is refused")
                                  .arg(seen.value(key), shown));
        seen.insert(key, shown);
        const auto at = listed.constFind(path);
        if (at == listed.cend())
            return refuse(QStringLiteral("is not in the signed manifest"));
        const ManifestFile &f = manifest.files.at(*at);
        if (e.bytes.size() != f.size || sha256(e.bytes) != f.sha256)
            return refuse(QStringLiteral("does not match the signed manifest (size or SHA-256): "
                                         "the release was altered"));
        byManifest[*at] = {path, e.bytes, e.unixMode};
        present[*at] = true;
    }
    for (qsizetype i = 0; i < present.size(); ++i) {
        if (!present.at(i))
            return R::failure(QStringLiteral("The release archive lacks \"%1\" of its manifest")
                                  .arg(manifest.files.at(i).path));
    }
    return byManifest;
}

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QList<PlannedFile> keepingUserData(const QList<PlannedFile> &files, const QString &programFolder)
{
    const QDir root(programFolder);
    QHash<QString, QByteArray> previous;
    if (const QByteArray installed = fileBytes(root.filePath(kInstalledManifest));
        !installed.isEmpty()) {
        if (const Result<Manifest> m = parseManifest(installed)) {
            for (const ManifestFile &f : m.value().files)
                previous.insert(f.path, f.sha256);
        }
    }
    QList<PlannedFile> out;
    for (const PlannedFile &f : files) {
        const bool inData = f.relativePath.startsWith(QLatin1String("data/"), Qt::CaseInsensitive);
        const QString target = root.filePath(f.relativePath);
        if (!inData || !QFileInfo::exists(target)) {
            out.append(f);
            continue;
        }
        // A pack the user never edited is the old release's own copy: the
        // new release's copy may take its place.
        const bool pack = f.relativePath.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive);
        const auto old = previous.constFind(f.relativePath);
        if (pack && old != previous.cend() && QFileInfo(target).isFile() &&
            sha256(fileBytes(target)) == *old)
            out.append(f);
    }
    return out;
}

bool canUpdateInPlace(const QString &programFolder)
{
    const QFileInfo folder(programFolder);
    const QString path = folder.canonicalFilePath();
    if (path.isEmpty() || path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/")))
        return false;
    return folder.isWritable() &&
           QFileInfo(QDir(programFolder).filePath(QStringLiteral("data"))).isDir();
}

namespace {
// A symbolic link anywhere between the program folder and the target would
// let the release write elsewhere.
bool passesThroughLink(const QString &root, const QString &relative)
{
    QString path = root;
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}

bool renamed(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct Step
{
    QString target;
    QString stage;
    QString backup;
    bool movedOld = false; // the old file is at backup
    bool placed = false;   // the new file is at target
};

// Puts back everything steps did; removes staged files and added folders.
void rollBack(QList<Step> &steps, const QStringList &createdFolders)
{
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        Step &s = steps[i];
        if (s.placed && !s.movedOld)
            QFile::remove(s.target);
        if (s.movedOld)
            (void)renamed(s.backup, s.target); // replaces the new file in one step
        QFile::remove(s.stage);
    }
    for (qsizetype i = createdFolders.size() - 1; i >= 0; --i)
        QDir().rmdir(createdFolders.at(i));
}
} // namespace

Status install(const QList<PlannedFile> &files, const QString &programFolder)
{
    const QString root = QDir(programFolder).absolutePath();
    QList<Step> steps;
    QStringList createdFolders;
    for (const PlannedFile &f : files) {
        if (passesThroughLink(root, f.relativePath))
            return Status::failure(
                QStringLiteral("\"%1\" is reached through a symbolic link: nothing was changed")
                    .arg(f.relativePath));
        const QString target = root + QLatin1Char('/') + f.relativePath;
        if (QFileInfo(target).isDir())
            return Status::failure(
                QStringLiteral("\"%1\" is a folder: nothing was changed").arg(target));
        steps.append({target, target + QStringLiteral(".update-new"),
                      target + QStringLiteral(".update-old")});
    }
    auto fail = [&](const QString &why) {
        rollBack(steps, createdFolders);
        return Status::failure(why);
    };
    // Stage every file and read it back before any old file is touched.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const PlannedFile &f = files.at(i);
        const Step &s = steps.at(i);
        QStringList missing;
        for (QString dir = QFileInfo(s.target).absolutePath();
             !QFileInfo::exists(dir) && dir.size() > root.size();
             dir = QFileInfo(dir).absolutePath())
            missing.prepend(dir);
        for (const QString &dir : missing) {
            if (!QDir().mkdir(dir))
                return fail(QStringLiteral("Cannot create \"%1\"; nothing was changed").arg(dir));
            createdFolders.append(dir);
        }
        QFile out(s.stage);
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             out.write(f.bytes) == f.bytes.size() && out.flush();
        out.close();
        if (!written || fileBytes(s.stage) != f.bytes)
            return fail(QStringLiteral("Cannot write \"%1\"; nothing was changed").arg(s.stage));
        QFile::Permissions perms =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (QFileInfo::exists(s.target))
            perms = QFileInfo(s.target).permissions();
        else if (f.unixMode & 0100)
            perms |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(s.stage, perms);
    }
    // Each old file moves aside, then the new one takes its name; the
    // running program keeps its old file open until it quits.
    for (Step &s : steps) {
        if (QFileInfo::exists(s.target)) {
            if (!renamed(s.target, s.backup))
                return fail(QStringLiteral("Cannot move \"%1\" aside; the update was rolled back "
                                           "and nothing was changed")
                                .arg(s.target));
            s.movedOld = true;
        }
        if (!renamed(s.stage, s.target))
            return fail(QStringLiteral("Cannot replace \"%1\"; the update was rolled back and "
                                       "nothing was changed")
                            .arg(s.target));
        s.placed = true;
    }
    for (const Step &s : steps) {
        if (s.movedOld)
            QFile::remove(s.backup);
    }
    return Status::success();
}

Result<QList<PlannedFile>> prepare(const QByteArray &archive, const QByteArray &manifestBytes,
                                   const Manifest &manifest, const QString &programFolder)
{
    using R = Result<QList<PlannedFile>>;
    const Result<QList<memoryzip::Entry>> entries =
        memoryzip::read(archive, kMaxEntries, kMaxUnpackedBytes);
    if (!entries)
        return R::failure(entries.error());
    Result<QList<PlannedFile>> files = plan(entries.value(), manifest);
    if (!files)
        return files;
    QList<PlannedFile> out = keepingUserData(files.value(), programFolder);
    out.append({kInstalledManifest, manifestBytes, 0});
#ifdef Q_OS_WIN
    out = withLockedExecutableAside(out);
#endif
    return out;
}

} // namespace release
