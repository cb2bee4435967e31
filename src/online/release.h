// A release and its install into a portable copy of the program. The
// release key signs a small manifest (product, version, and each file's
// path, size and SHA-256); the manifest vouches for every file of the
// release archive. An install replaces program files only, never the
// user's data, and is all or nothing.
#pragma once

#include "base/result.h"
#include "online/memoryzip.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace release {

constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;
constexpr int kMaxEntries = 5000;
constexpr qint64 kMaxUnpackedBytes = 400LL * 1024 * 1024;
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
// The release's top folder, letter case ignored, and the manifest's product.
inline const QString kTopFolder = QStringLiteral("Quillon");
inline const QString kProduct = QStringLiteral("Quillon");
// The manifest of the installed release, kept in the program folder: the
// next update replaces a language pack only when it is still that copy.
inline const QString kInstalledManifest = QStringLiteral("release.manifest");

struct ManifestFile
{
    QString path; // inside the program folder, "/" separated
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

struct Manifest
{
    QString product;
    QString version;
    QList<ManifestFile> files;
};

// "product P", "version V", then "file SHA256HEX SIZE PATH" lines, LF ended.
QByteArray writeManifest(const Manifest &manifest);
// Refuses anything but that form, a path that could leave the program
// folder, and two paths that land on one file.
Result<Manifest> parseManifest(const QByteArray &bytes);

// A detached Ed25519 signature (64 raw bytes or their base64 text) of
// message. The failure says whether it is missing, malformed or made for
// other bytes.
Status verifySignature(const QByteArray &message, const QByteArray &signature,
                       const QByteArray &publicKey);
// The manifest once its signature is checked, refused unless it is this
// product's and newer than ownVersion.
Result<Manifest> checkedManifest(const QByteArray &manifestBytes, const QByteArray &signature,
                                 const QByteArray &publicKey, const QString &ownVersion);

struct KeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};
Result<KeyPair> makeKeyPair();
// The 64-byte detached signature.
Result<QByteArray> sign(const QByteArray &message, const QByteArray &secretKey);
// The manifest and the archive of a release folder (its files go under the
// archive's top folder).
struct Built
{
    QByteArray manifest;
    QByteArray archive;
};
Result<Built> buildFromFolder(const QString &folder, const QString &version);

struct PlannedFile
{
    QString relativePath; // inside the program folder, "/" separated
    QByteArray bytes;
    quint32 unixMode = 0;
};

// A relative path as it will be written ("/" separated, "." parts gone), or
// why it is refused (absolute, a drive, "..", control characters).
Result<QString> checkedRelativePath(const QString &path);
// The form in which two paths land on one file on some system: Unicode
// composed, letter case folded.
QString clashKey(const QString &relativePath);

// The files an archive installs, each matched against the manifest by
// path, size and SHA-256; refused as a whole when an entry lies outside the
// top folder, climbs out, is a link, is not in the manifest or does not
// match it, when two entries land on one file, or when a manifest file is
// missing.
Result<QList<PlannedFile>> plan(const QList<memoryzip::Entry> &entries, const Manifest &manifest);

// Leaves out every file of data/ that exists already (the user's settings,
// name lists, folder lists and packs), except a language pack whose bytes
// are still those of the installed release's own copy.
QList<PlannedFile> keepingUserData(const QList<PlannedFile> &files, const QString &programFolder);

// Whether the program in programFolder is a portable copy that may update
// itself: a data folder beside it and a folder the user can write, not
// under /usr. An installed program is updated by its packages.
bool canUpdateInPlace(const QString &programFolder);

// All or nothing: every file is staged beside its target and read back,
// then each old file is moved aside and the new one renamed into place; a
// failure at any point puts every old file back and removes what was
// added. Refuses to write through a symbolic link.
Status install(const QList<PlannedFile> &files, const QString &programFolder);

// What the update window installs: archive read, planned against the
// manifest, the user's data left out, the manifest itself added.
Result<QList<PlannedFile>> prepare(const QByteArray &archive, const QByteArray &manifestBytes,
                                   const Manifest &manifest, const QString &programFolder);

#ifdef Q_OS_WIN
// Windows keeps a running executable locked: the new Quillon.exe is
// installed as Quillon.exe.tmp, and a batch file run after the program has
// ended puts it in place and starts it with "/u".
QByteArray replacementBatch();
QList<PlannedFile> withLockedExecutableAside(QList<PlannedFile> files);
// Writes runmeonce.bat into the program folder and starts it hidden; the
// caller then quits.
Status startReplacementBatch(const QString &programFolder);
#endif

} // namespace release
