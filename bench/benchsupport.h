// Fixtures shared by the benchmarks.
#pragma once

#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace benchsupport {

// A set-up step of a benchmark must work: a failure ends the run with its
// message instead of timing something else.
inline void require(const Status &s)
{
    if (!s.ok())
        qFatal("benchmark set-up failed: %s", qPrintable(s.error()));
}
template<typename T>
inline void require(const Result<T> &r)
{
    if (!r)
        qFatal("benchmark set-up failed: %s", qPrintable(r.error()));
}

// The big menu of the cleaning window, in a file of its own: 400 folders of
// 100 applications nobody can name, with a comment above every tenth.
struct CleaningMenuFile
{
    CleaningMenuFile()
    {
        QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\">\n"
                       "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\n";
        int uid = 0x20000000;
        for (int f = 0; f < 400; ++f) {
            t += "<menu:folder short_name=\"Folder " + QByteArray::number(f) + "\">\n";
            for (int i = 0; i < 100; ++i) {
                if (i % 10 == 0)
                    t += "  <!-- block " + QByteArray::number(i) + " -->\n";
                t += "  <menu:application uid=\"0x" + QByteArray::number(uid++, 16) + "\"/>\n";
            }
            t += "</menu:folder>\n";
        }
        t += "</menu:folder>\n</menu:data>\n";
        path = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(t) != t.size())
            qFatal("benchmark set-up failed: the cleaning menu was not written");
    }
    QTemporaryDir dir;
    QString path;
};

inline QByteArray pngOf(int seed)
{
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(QColor::fromHsv(seed % 360, 200, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A folder of 300 applications whose pictures are in an icons.zpk of 5,000.
// With nested, the 300 sit in a folder below the root, else in the root.
struct IconFolderFixture
{
    explicit IconFolderFixture(bool nested)
    {
        QByteArray t = "<menu:folder short_name=\"&qtn_fldr_root_level;\">\n";
        if (nested)
            t += "<menu:folder short_name=\"Big\">\n";
        QList<std::pair<QString, QByteArray>> entries;
        for (int i = 0; i < 5000; ++i)
            entries.append({QStringLiteral("0x%1.png").arg(0x20000000 + i, 8, 16, QLatin1Char('0')),
                            pngOf(i)});
        for (int i = 0; i < 300; ++i)
            t += "<menu:application uid=\"0x" + QByteArray::number(0x20000000 + 4700 + i, 16) +
                 "\"/>\n";
        if (nested)
            t += "</menu:folder>\n";
        t += "</menu:folder>\n";
        doc.loadText(MenuDocument::decodeMenuBytes(t), QStringLiteral("m.xml"));
        names.load(dir.path());
        require(IconArchive::addEntries(dir.filePath(QStringLiteral("icons.zpk")), entries));
    }
    QTemporaryDir dir;
    MenuDocument doc;
    AppNameDatabase names;
};

} // namespace benchsupport
