// Building phone trees and zip archives for the opening tests at test time:
// the real fixtures have names that match no probe, so they are copied into
// place under the names the editor looks for.
#pragma once

#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <zip.h>

namespace phonetree {

inline QString realMenuPath()
{
    return testsupport::phonePath(
        QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml"));
}

inline QString realDtdPath()
{
    return testsupport::phonePath(
        QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"));
}

// Writes bytes at root/relative, creating the folders ("/" separated).
inline QString put(const QString &root, const QString &relative, const QByteArray &bytes)
{
    const QString path = root + QLatin1Char('/') + relative;
    testsupport::writeAll(path, bytes);
    return path;
}

inline QString copyInto(const QString &root, const QString &relative, const QString &source)
{
    return put(root, relative, testsupport::readAll(source));
}

struct ZipEntry
{
    QString name; // stored as given, "\" and ".." included
    QByteArray bytes;
    bool store = false; // no compression
};

// Writes a zip with the entries in order; false when libzip refused.
inline bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const ZipEntry &e : entries) {
        zip_source_t *src =
            zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        const zip_int64_t index =
            src ? zip_file_add(zip, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
    }
    return zip_close(zip) == 0;
}

// Every file under root, relative to it, sorted.
inline QStringList filesUnder(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace phonetree
