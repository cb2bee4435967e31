/*
 * Makes signed releases and installs them over a program folder. On the making side,
 * buildFromFolder() turns a folder into manifest text and a zip, and sign() signs bytes with a key
 * from makeKeyPair(). On the installing side, checkedManifest() must accept the manifest first,
 * because prepare() takes it as given and checks only the archive against it. prepare() runs
 * plan() and keepingUserData() and returns the files to write; install() then puts them in place
 * or rolls back. Both sides share checkedRelativePath() and clashKey(), so a path is judged alike
 * when built and when installed.
 */
#include "online/release.h"

#include "base/safename.h"
#include "base/servertext.h"
#include "base/textcodec.h"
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
// Gives the 32 raw bytes, the form ManifestFile holds; hex appears only in the manifest text.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool sodiumReady()
{
    // sodium_init() returns 0 the first time and 1 when already initialised, so calling this
    // before each operation is fine; only a negative value is a failure.
    return sodium_init() >= 0;
}
} // namespace

// Writes the layout parseManifest() reads back: product, version, then one line per file. The path
// comes last because it may contain spaces. The signature covers these exact bytes, so any change
// to spacing or order needs a new signature.
QByteArray writeManifest(const Manifest &m)
{
    QByteArray out = "product " + m.product.toUtf8() + "\nversion " + m.version.toUtf8() + "\n";
    for (const ManifestFile &f : m.files)
        out += "file " + f.sha256.toHex() + ' ' + QByteArray::number(f.size) + ' ' +
               f.path.toUtf8() + '\n';
    return out;
}

// Returns the path in one form, with "/" between parts and without empty or "." parts:
// ".\bin//app" becomes "bin/app". Backslashes are turned first, so the later tests see every
// separator. A ".." part is not dropped but goes to isSafeFileName() like any other name.
Result<QString> checkedRelativePath(const QString &raw)
{
    using R = Result<QString>;
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (servertext::hasControls(name) || name.contains(QChar(0)))
        return R::failure(Message(msg::ReleasePathControls));
    // The second test catches drive letters, such as "C:/x" and also "C:x".
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return R::failure(Message(msg::ReleasePathAbsolute));
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    for (const QString &part : parts) {
        if (!safename::isSafeFileName(part))
            return R::failure(Message(msg::ReleasePathLeaves));
    }
    if (parts.isEmpty())
        return R::failure(Message(msg::ReleasePathEmpty));
    return parts.join(QLatin1Char('/'));
}

// Two paths with the same key could land on one file where the file system ignores case or
// composes accents. "README" and "readme" share a key, as do a ready-made "é" and an "e" followed
// by a combining accent.
QString clashKey(const QString &relativePath)
{
    return relativePath.normalized(QString::NormalizationForm_C).toCaseFolded();
}

Result<Manifest> parseManifest(const QByteArray &bytes)
{
    using R = Result<Manifest>;
    if (bytes.size() > kMaxManifestBytes)
        return R::failure(Message(msg::ReleaseManifestTooLarge));
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 is replaced while decoding, so the text no longer encodes to the same bytes.
    // This keeps the names in the parsed manifest equal to those in the signed bytes.
    if (text.toUtf8() != bytes)
        return R::failure(Message(msg::ReleaseManifestNotUtf8));
    Manifest m;
    QHash<QString, QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // The final newline leaves one empty last element, which is accepted. An empty line
        // anywhere else falls through and is refused, and empty input ends here and fails the
        // completeness check below.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        auto bad = [&](const Message &why) {
            return R::failure(Message(msg::ReleaseManifestBadLine, i + 1, why));
        };
        if (i == 0) {
            if (!line.startsWith(QLatin1String("product ")))
                return bad(Message(msg::ReleaseLineNoProduct));
            m.product = line.mid(8);
        } else if (i == 1) {
            if (!line.startsWith(QLatin1String("version ")))
                return bad(Message(msg::ReleaseLineNoVersion));
            m.version = line.mid(8);
        } else {
            const QStringList f = line.split(QLatin1Char(' '));
            // At least four fields, not exactly four, because spaces in the path split it further.
            if (f.size() < 4 || f.at(0) != QLatin1String("file") || f.at(1).size() != 64)
                return bad(Message(msg::ReleaseLineNotFile));
            ManifestFile file;
            file.sha256 = QByteArray::fromHex(f.at(1).toLatin1());
            bool ok = false;
            file.size = f.at(2).toLongLong(&ok);
            // fromHex() skips characters that are not hex digits, so 64 characters with two bad
            // ones give 31 bytes and are caught here by size.
            if (file.sha256.size() != 32 || !ok || file.size < 0)
                return bad(Message(msg::ReleaseLineNotFile));
            // Everything after the third space, so "my notes.txt" stays whole.
            const QString rawPath = line.section(QLatin1Char(' '), 3);
            const Result<QString> path = checkedRelativePath(rawPath);
            if (!path)
                return bad(Message(msg::ReleaseLineBadPath, servertext::withoutControls(rawPath),
                                   path.message()));
            // prepare() adds the manifest under this name itself; a listed file of that name would
            // compete for the same target.
            if (path.value().compare(kInstalledManifest, Qt::CaseInsensitive) == 0)
                return bad(Message(msg::ReleaseLineNamesManifest));
            const QString key = clashKey(path.value());
            if (seen.contains(key))
                return R::failure(Message(msg::ReleaseNamesClash, seen.value(key), path.value()));
            seen.insert(key, path.value());
            file.path = path.value();
            m.files.append(file);
            // Checked after the append, so exactly kMaxEntries files still pass.
            if (m.files.size() > kMaxEntries)
                return R::failure(Message(msg::ReleaseTooManyFiles));
        }
    }
    if (m.product.isEmpty() || m.version.isEmpty())
        return R::failure(Message(msg::ReleaseManifestIncomplete));
    return m;
}

// The signature may be raw bytes or base64 text. The raw form is recognised by its length of 64
// and is not trimmed, since a signature byte may happen to equal a space. Base64 of 64 bytes is 88
// characters long, so the two forms cannot be confused.
Status verifySignature(const QByteArray &message, const QByteArray &signature,
                       const QByteArray &publicKey)
{
    if (!sodiumReady())
        return Status::failure(Message(msg::SignatureLibraryFailed));
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return Status::failure(Message(msg::ReleaseNoKey));
    if (signature.trimmed().isEmpty())
        return Status::failure(Message(msg::ReleaseSignatureMissing));
    QByteArray sig = signature;
    if (sig.size() != crypto_sign_BYTES)
        sig = QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (sig.size() != crypto_sign_BYTES)
        return Status::failure(Message(msg::ReleaseSignatureMalformed));
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char *>(sig.constData()),
            reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
            reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return Status::failure(Message(msg::ReleaseSignatureWrong));
    return Status::success();
}

Result<Manifest> checkedManifest(const QByteArray &manifestBytes, const QByteArray &signature,
                                 const QByteArray &publicKey, const QString &ownVersion)
{
    using R = Result<Manifest>;
    // The signature comes first, so nothing here parses a manifest that the key did not sign.
    if (Status s = verifySignature(manifestBytes, signature, publicKey); !s)
        return R::failure(s);
    Result<Manifest> m = parseManifest(manifestBytes);
    if (!m)
        return m;
    if (m.value().product != kProduct)
        return R::failure(Message(msg::ReleaseOtherProduct,
                                  servertext::withoutControls(m.value().product), kProduct));
    const QString version = servertext::withoutControls(m.value().version);
    // An equal version is refused as well: a validly signed older or identical release cannot be
    // installed through this check.
    if (!versionorder::isNewer(version, ownVersion))
        return R::failure(Message(msg::ReleaseNotNewer, version, ownVersion));
    return m;
}

Result<KeyPair> makeKeyPair()
{
    if (!sodiumReady())
        return Result<KeyPair>::failure(Message(msg::SignatureLibraryFailed));
    KeyPair k{QByteArray(crypto_sign_PUBLICKEYBYTES, 0), QByteArray(crypto_sign_SECRETKEYBYTES, 0)};
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

Result<QByteArray> sign(const QByteArray &message, const QByteArray &secretKey)
{
    if (!sodiumReady())
        return Result<QByteArray>::failure(Message(msg::SignatureLibraryFailed));
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return Result<QByteArray>::failure(Message(msg::SecretKeyMalformed));
    QByteArray sig(crypto_sign_BYTES, 0);
    // The length output may be null because a detached signature has a fixed size, for which the
    // buffer is already made.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

Result<Built> buildFromFolder(const QString &folder, const QString &version)
{
    using R = Result<Built>;
    // Comparing the version with itself only tests whether it can be ordered at all; one that
    // cannot would fail the isNewer() check on the installing side.
    if (!versionorder::compare(version, version))
        return R::failure(Message(msg::ReleaseBadVersion, version));
    if (!QFileInfo(folder).isDir())
        return R::failure(Message(msg::ReleaseNotAFolder, folder));
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QStringList paths;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(root.relativeFilePath(it.next()));
    // Directory iteration has no fixed order; sorting keeps the manifest and the archive the same
    // for the same folder contents.
    paths.sort(Qt::CaseInsensitive);
    Manifest m{kProduct, version, {}};
    memoryzip::Entries entries;
    QSet<QString> keys;
    for (const QString &path : paths) {
        if (QFileInfo(root.filePath(path)).isSymLink())
            return R::failure(Message(msg::ReleaseSymlink, path));
        const Result<QString> checked = checkedRelativePath(path);
        if (!checked || checked.value() == kInstalledManifest)
            return R::failure(Message(msg::ReleaseUnfitFile, path));
        // Refused while building, since parseManifest() would reject the finished manifest for the
        // same clash.
        if (keys.contains(clashKey(checked.value())))
            return R::failure(Message(msg::ReleaseCaseClash, path));
        keys.insert(clashKey(checked.value()));
        QFile f(root.filePath(path));
        if (!f.open(QIODevice::ReadOnly))
            return R::failure(Message(msg::CannotReadFile, f.fileName(), f.errorString()));
        const QByteArray bytes = f.readAll();
        // The hash, the size and the zip entry all come from this one read, so they agree even if
        // the file changes on disk meanwhile.
        m.files.append({checked.value(), bytes.size(), sha256(bytes)});
        // The manifest path has no top folder but the archive name does; plan() strips it again
        // before looking the path up.
        entries.append({kTopFolder + QLatin1Char('/') + checked.value(), bytes});
    }
    if (m.files.isEmpty())
        return R::failure(Message(msg::ReleaseFolderEmpty, folder));
    Result<QByteArray> zip = memoryzip::build(entries);
    if (!zip)
        return R::failure(zip.status());
    return Built{writeManifest(m), zip.take()};
}

// Matches archive and manifest in both directions: each file entry must be listed with the same
// size and hash, and each listed file must be present. The result follows the manifest's order,
// not the archive's: with a, b listed and b, a packed, it is a, b.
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
        auto refuse = [&](const Message &why) {
            return R::failure(Message(msg::ReleaseEntryRefused, shown, why));
        };
        if (e.isSymlink)
            return refuse(Message(msg::ReleaseEntrySymlink));
        const Result<QString> checked = checkedRelativePath(e.name);
        if (!checked)
            return refuse(checked.message());
        QStringList parts = checked.value().split(QLatin1Char('/'));
        if (parts.first().compare(kTopFolder, Qt::CaseInsensitive) != 0)
            return refuse(Message(msg::ReleaseEntryOutside, kTopFolder));
        parts.removeFirst();
        // Folder entries, including the top folder's own, carry no file; install() creates the
        // folders it needs.
        if (e.isDirectory || parts.isEmpty())
            continue;
        const QString path = parts.join(QLatin1Char('/'));
        const QString key = clashKey(path);
        // Without this a second entry for the same path would silently replace the first in
        // byManifest.
        if (seen.contains(key))
            return R::failure(Message(msg::ReleaseHoldsClash, seen.value(key), shown));
        seen.insert(key, shown);
        // The lookup is exact, so a name that differs from the manifest only in case counts as
        // unlisted.
        const auto at = listed.constFind(path);
        if (at == listed.cend())
            return refuse(Message(msg::ReleaseEntryUnlisted));
        const ManifestFile &f = manifest.files.at(*at);
        if (e.bytes.size() != f.size || sha256(e.bytes) != f.sha256)
            return refuse(Message(msg::ReleaseEntryAltered));
        byManifest[*at] = {path, e.bytes, e.unixMode};
        present[*at] = true;
    }
    for (qsizetype i = 0; i < present.size(); ++i) {
        if (!present.at(i))
            return R::failure(Message(msg::ReleaseLacksFile, manifest.files.at(i).path));
    }
    return byManifest;
}

namespace {
// A file that cannot be opened gives empty bytes, just like an empty file; keepingUserData() takes
// both as no previous manifest.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Drops planned files that would overwrite something the user may have changed. Files outside
// data/ stay in the plan, as do data files not yet on disk. An existing data file is dropped
// unless it is a .lng pack whose hash still equals the one in the installed manifest: an untouched
// pack is updated, one with a single edited byte is kept. Without a readable installed manifest,
// all existing data files are kept.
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
    // The canonical path resolves links, so a folder linked into /usr is recognised, and it is
    // empty when the folder does not exist.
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
    // Checks each prefix in turn: for "data/a.txt" first root/data, then root/data/a.txt. The root
    // itself is not tested, so the program folder may be reached through a link.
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

// One file's way through install(): the new bytes wait at stage, the old file moves to backup,
// then stage is renamed to target. All three names share a folder, so each move is a plain rename.
// The flags are set right after the rename they record, and rollBack() depends on them.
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
        // With no old file to bring back, the new one is deleted; otherwise the backup takes its
        // name again. A step that never got this far only loses its staged file.
        if (s.placed && !s.movedOld)
            QFile::remove(s.target);
        if (s.movedOld)
            (void)renamed(s.backup, s.target); // replaces the new file in one step
        QFile::remove(s.stage);
    }
    // Folders were recorded parent first, so going backwards empties the inner ones first; rmdir()
    // leaves a folder that still holds something.
    for (qsizetype i = createdFolders.size() - 1; i >= 0; --i)
        QDir().rmdir(createdFolders.at(i));
}
} // namespace

// Works in phases: check all targets, stage all files, swap them in, delete the backups. Paths
// must already be relative and use "/", as plan() returns them; they are not checked again here. A
// failure while staging or swapping goes through fail(), which undoes the steps so far.
Status install(const QList<PlannedFile> &files, const QString &programFolder)
{
    const QString root = QDir(programFolder).absolutePath();
    QList<Step> steps;
    QStringList createdFolders;
    for (const PlannedFile &f : files) {
        // This loop writes nothing, so its refusals return directly without a rollback.
        if (passesThroughLink(root, f.relativePath))
            return Status::failure(Message(msg::InstallThroughLink, f.relativePath));
        const QString target = root + QLatin1Char('/') + f.relativePath;
        if (QFileInfo(target).isDir())
            return Status::failure(Message(msg::InstallTargetIsFolder, target));
        steps.append({target, target + QStringLiteral(".update-new"),
                      target + QStringLiteral(".update-old")});
    }
    auto fail = [&](const Message &why) {
        rollBack(steps, createdFolders);
        return Status::failure(why);
    };
    // Stage every file and read it back before any old file is touched.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const PlannedFile &f = files.at(i);
        const Step &s = steps.at(i);
        QStringList missing;
        // Walks up from the target's folder to the first one that exists, putting each missing
        // parent in front. For root/a/b/x with neither folder present the list is root/a,
        // root/a/b, the order mkdir() needs. The length test stops the walk at the root.
        for (QString dir = QFileInfo(s.target).absolutePath();
             !QFileInfo::exists(dir) && dir.size() > root.size();
             dir = QFileInfo(dir).absolutePath())
            missing.prepend(dir);
        for (const QString &dir : missing) {
            if (!QDir().mkdir(dir))
                return fail(Message(msg::InstallCannotCreate, dir));
            createdFolders.append(dir);
        }
        // Read back: a stage that does not hold the release's bytes never
        // takes the old file's place.
        Status written = textcodec::writeBytesAtomically(s.stage, f.bytes);
        if (written && fileBytes(s.stage) != f.bytes)
            written = Status::failure(Message(msg::InstallStageDiffers));
        if (!written)
            return fail(Message(msg::InstallCannotWrite, s.stage, written.message()));
        QFile::Permissions perms =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        // A replaced file keeps its old permissions. A new one is readable by all and writable by
        // its owner, and becomes executable when the archive entry had the owner's execute bit
        // (octal 0100).
        if (QFileInfo::exists(s.target))
            perms = QFileInfo(s.target).permissions();
        else if (f.unixMode & 0100)
            perms |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        // Set on the staged file, so the target already has its permissions when the rename makes
        // it appear.
        QFile::setPermissions(s.stage, perms);
    }
    // Each old file moves aside, then the new one takes its name; the
    // running program keeps its old file open until it quits.
    for (Step &s : steps) {
        if (QFileInfo::exists(s.target)) {
            if (!renamed(s.target, s.backup))
                return fail(Message(msg::InstallCannotMoveAside, s.target));
            s.movedOld = true;
        }
        if (!renamed(s.stage, s.target))
            return fail(Message(msg::InstallCannotReplace, s.target));
        s.placed = true;
    }
    // Only now, with every file in place, are the old ones given up; before this point a rollback
    // still needs them.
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
        return R::failure(entries.status());
    Result<QList<PlannedFile>> files = plan(entries.value(), manifest);
    if (!files)
        return files;
    QList<PlannedFile> out = keepingUserData(files.value(), programFolder);
    // Stored byte for byte, so that the next update's keepingUserData() can tell untouched packs
    // from edited ones. As a planned file it is staged, swapped and rolled back with the rest.
    out.append({kInstalledManifest, manifestBytes, 0});
#ifdef Q_OS_WIN
    out = withLockedExecutableAside(out);
#endif
    return out;
}

} // namespace release
