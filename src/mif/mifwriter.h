// Packs an ordered list of icon files into a MIF the way the platform packer
// does when told to keep every payload as it is: file header, an icon and a
// mask entry per icon in the offset table, then 32-byte record headers each
// followed by the unchanged file.
#pragma once

#include "base/result.h"
#include "mif/mifformat.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

struct MifSource
{
    QString path;
    mif::IconDepth depth;
};

class MifWriter
{
public:
    void addFile(const QString &path, const mif::IconDepth &depth = {});
    // Appends the icons of a list file in the svgs.lst form: per line an
    // optional depth switch ("/c32", "-c16,8", also "/A" for animated) and a
    // path; relative paths are taken from the list file's folder, with "\" or
    // "/" between folders. A line without a depth switch has no depth.
    Status addList(const QString &listPath);

    const QList<MifSource> &sources() const { return m_sources; }
    void clear() { m_sources.clear(); }

    // Writes the MIF through a temporary file: on failure an existing target
    // is left untouched and the result carries the reason.
    Status write(const QString &targetPath) const;

    // The record type the platform packer gives a file: bitmap for ".bmp",
    // NVG when the payload starts with "nvg", SVG for everything else.
    static mif::IconType iconType(const QString &fileName, QByteArrayView payloadHead);

    // One line of svgs.lst for an icon path as the MIF manager writes it:
    // depth "0" gives a bare leading blank, any other depth " /" + depth + " ".
    static QString listLine(const QString &depth, const QString &path);

private:
    QList<MifSource> m_sources;
};
