// Small builders and readers of MIF bytes for the MIF tests, written against
// the format facts independently of the code under test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace mifbytes {

inline QByteArray word(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline quint32 wordAt(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A record header as real packers write it: signature, version 1, then 24
// bytes the scanner must skip (payload offset and length, type, depths).
inline QByteArray record(const QByteArray &payload, quint32 type = 1)
{
    return word(0x34232343) + word(1) + word(32) + word(quint32(payload.size())) + word(type) +
           word(11) + word(0) + word(0) + payload;
}

// Some file header bytes in front of the records; the scanner ignores them.
inline QByteArray fileHead()
{
    return word(0x34232342) + word(2) + word(16) + word(0);
}

inline QByteArray svgText(const QByteArray &body = "<rect/>")
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

inline QByteArray svgb(int n = 40)
{
    QByteArray b("\xCE\x56\xFA\x03", 4);
    for (int i = 0; i < n; ++i)
        b.append(char(i * 7 + 1));
    return b;
}

inline QByteArray png(int n = 40)
{
    QByteArray b("\x89PNG\r\n\x1A\n", 8);
    for (int i = 0; i < n; ++i)
        b.append(char(0x80 + i % 50));
    return b;
}

inline QByteArray nvg(int n = 40)
{
    QByteArray b("nvg\x02", 4);
    for (int i = 0; i < n; ++i)
        b.append(char(0x10 + i % 30));
    return b;
}

inline QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace mifbytes
