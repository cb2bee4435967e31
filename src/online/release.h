// A downloaded release: its signature checked, its entries checked, then
// installed into a portable copy of the program (every file staged beside
// its target, then renamed over it).
#pragma once

#include "base/result.h"
#include "online/memoryzip.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace release {

constexpr int kPublicKeyBytes = 32;
constexpr int kMaxEntries = 5000;
constexpr qint64 kMaxUnpackedBytes = 400LL * 1024 * 1024;
// The release's top folder, letter case ignored.
inline const QString kTopFolder = QStringLiteral("Quillon");

// The signature is a detached Ed25519 signature over the exact archive
// bytes, given as 64 raw bytes or as their base64 text. publicKey: 32 bytes.
Status verifySignature(const QByteArray &archive, const QByteArray &signature,
                       const QByteArray &publicKey);

struct PlannedFile
{
    QString relativePath; // inside the program folder, "/" separated
    QByteArray bytes;
    quint32 unixMode = 0;
};

// The files an archive installs. Refused as a whole when an entry lies
// outside the top folder, climbs out with "..", is absolute or names a
// drive, or is a symbolic link. Entries naming the user's own files
// (set.ini, uids.txt, hstr.txt, icons.zpk) are left out.
Result<QList<PlannedFile>> plan(const QList<memoryzip::Entry> &entries);

// Whether the program in programFolder is a portable copy that may update
// itself: a data folder beside it and a folder the user can write. An
// installed program (for example under /usr) is updated by its packages.
bool canUpdateInPlace(const QString &programFolder);

// Writes every file as a new file beside its target, then renames each over
// its target. Refuses to write through a symbolic link. On a failure
// while staging, nothing has been replaced and the staged files are removed.
Status install(const QList<PlannedFile> &files, const QString &programFolder);

// The whole route after the download: verify, read, plan, install.
Status verifyAndInstall(const QByteArray &archive, const QByteArray &signature,
                        const QByteArray &publicKey, const QString &programFolder);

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
