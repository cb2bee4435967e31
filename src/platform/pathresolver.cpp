/*
 * Looks names up one folder at a time. A relative path is cut into names, each name is tried as
 * spelled and only then compared without case against its folder's sorted listing, and the hit
 * becomes the folder for the next name. Nothing is kept between calls, so each answer reflects the
 * disk at that moment. An empty string means not found and ends a walk at once.
 */
#include "platform/pathresolver.h"

#include <QFileInfo>
#include <algorithm>

namespace platform {

namespace {

bool hasType(const QFileInfo &fi, EntryType type)
{
    switch (type) {
    case EntryType::File:
        return fi.isFile();
    case EntryType::Folder:
        return fi.isDir();
    case EntryType::Any:
        return fi.exists();
    }
    return false;
}

bool isDotName(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

bool nameLessThan(const QString &a, const QString &b)
{
    // Ignoring case alone, "Content" and "content" would be equal and could come out of the sort
    // in either order. The exact comparison below settles it: "Content" first, as "C" has the
    // lower code.
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QStringList sortedEntryNames(const QString &folder, EntryType type)
{
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    switch (type) {
    case EntryType::File:
        filters |= QDir::Files;
        break;
    case EntryType::Folder:
        filters |= QDir::Dirs;
        break;
    case EntryType::Any:
        filters |= QDir::AllEntries;
        break;
    }
    QStringList names = QDir(folder).entryList(filters, QDir::Unsorted);
    std::sort(names.begin(), names.end(), nameLessThan);
    return names;
}

QStringList pathSegments(QStringView relative)
{
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= relative.size(); ++i) {
        // The index runs one past the last character so that the final piece is closed too. For
        // "a//b", "a" is taken at i = 1, nothing at i = 2, and "b" at i = 4.
        if (i == relative.size() || relative[i] == u'/' || relative[i] == u'\\') {
            if (i > from)
                out << relative.mid(from, i - from).toString();
            from = i + 1;
        }
    }
    return out;
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString resolveName(const QString &folder, const QString &name, EntryType type)
{
    if (folder.isEmpty() || name.isEmpty() || isDotName(name) || name.contains(u'/'))
        return {};
    const QString exact = joinPath(folder, name);
    // The type is part of the test: a file spelled exactly right does not hide a folder that
    // differs only in case when a folder is wanted.
    if (hasType(QFileInfo(exact), type))
        return exact;
    for (const QString &entry : sortedEntryNames(folder, type)) {
        if (QString::compare(entry, name, Qt::CaseInsensitive) == 0)
            return joinPath(folder, entry);
    }
    return {};
}

QString resolvePath(const QString &base, QStringView relative, EntryType type)
{
    const QStringList names = pathSegments(relative);
    if (names.isEmpty())
        return hasType(QFileInfo(base), type) ? base : QString();
    QString at = base;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        at = resolveName(at, names.at(i), last ? type : EntryType::Folder);
        if (at.isEmpty())
            return {};
    }
    return at;
}

} // namespace platform
