/*
 * Turns depth switches into display modes and reads the header and offset table of a MIF file into
 * a MifHeader. readHeader checks the uid, the version and the table's bounds in that order, and
 * only then reads the entries. idsOfTableEntry needs the version found there to turn a table
 * position into icon ids.
 */
#include "mif/mifformat.h"

#include <QFile>
#include <QtEndian>

namespace mif {

Result<IconDepth> parseDepthSwitch(const QString &text)
{
    QString s = text.trimmed().toLower();
    const bool isSwitch = s.startsWith(QLatin1Char('/')) || s.startsWith(QLatin1Char('-'));
    if (isSwitch)
        s.remove(0, 1);
    IconDepth depth;
    // Empty text and "0" mean no depth, the zero with or without a prefix; a lone "/" goes on and
    // fails as an unknown depth.
    if ((s.isEmpty() && !isSwitch) || s == QLatin1String("0")) {
        // The default colour is Color16MU, so having no depth must be set explicitly.
        depth.colour = DisplayNone;
        return depth;
    }
    QString colour = s;
    QString mask;
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        colour = s.left(comma);
        mask = s.mid(comma + 1);
    }
    struct Name
    {
        const char *name;
        quint32 mode;
    };
    // c12 and c16 are not in numeric order among the display modes: 4K was
    // added to the platform after 64K and 16M.
    static const Name colours[] = {
        {"1", Gray2},      {"2", Gray4},       {"4", Gray16},    {"8", Gray256},
        {"c4", Color16},   {"c8", Color256},   {"c12", Color4K}, {"c16", Color64K},
        {"c24", Color16M}, {"c32", Color16MU},
    };
    bool known = false;
    for (const Name &n : colours) {
        if (colour == QLatin1String(n.name)) {
            depth.colour = n.mode;
            known = true;
        }
    }
    if (!known)
        return Result<IconDepth>::failure(Message(msg::MifUnknownDepth, text.trimmed()));
    // Tests for the comma, not the mask text, so "c16," is refused while "c16,8" gives Color64K
    // with Gray256.
    if (comma >= 0) {
        if (mask == QLatin1String("1"))
            depth.mask = Gray2;
        else if (mask == QLatin1String("8"))
            depth.mask = Gray256;
        else
            return Result<IconDepth>::failure(Message(msg::MifUnknownMaskDepth, mask));
    }
    return depth;
}

Result<MifHeader> readHeader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Result<MifHeader>::failure(Message(msg::CannotReadFile, path, f.errorString()));
    const QByteArray head = f.read(kFileHeaderSize);
    if (head.size() < kFileHeaderSize)
        return Result<MifHeader>::failure(Message(msg::MifShorterThanHeader));
    // Does no bounds check of its own; both buffers are checked for their full size before it is
    // used on them.
    const auto word = [](const QByteArray &b, int i) {
        return qFromLittleEndian<quint32>(b.constData() + 4 * i);
    };
    MifHeader h;
    h.uid = word(head, 0);
    h.version = word(head, 1);
    h.tableOffset = word(head, 2);
    h.tableCount = word(head, 3);
    if (h.uid != kFileUid)
        return Result<MifHeader>::failure(Message(msg::MifNotMifHeader));
    if (h.version < 1 || h.version > 3)
        return Result<MifHeader>::failure(Message(msg::MifUnknownVersion, h.version));
    if (h.version == 3)
        return Result<MifHeader>::failure(Message(msg::MifVersion3));
    const qint64 size = f.size();
    // Widened to 64 bits because 8 times the count can overflow: 0x20000000 entries would wrap to
    // 0 in 32 bits and pass. The bound also keeps the read and the reserve below in proportion to
    // the file's size.
    if (h.tableOffset < quint32(kFileHeaderSize) ||
        qint64(h.tableOffset) + 8 * qint64(h.tableCount) > size)
        return Result<MifHeader>::failure(Message(msg::MifTableOutside));
    if (!f.seek(h.tableOffset))
        return Result<MifHeader>::failure(Message(msg::CannotReadFile, path, f.errorString()));
    const QByteArray table = f.read(8 * qint64(h.tableCount));
    if (table.size() != 8 * qint64(h.tableCount))
        return Result<MifHeader>::failure(Message(msg::MifTableUnreadable));
    h.table.reserve(h.tableCount);
    for (quint32 k = 0; k < h.tableCount; ++k) {
        TableEntry e;
        e.offset = qint32(word(table, 2 * k));
        e.length = qint32(word(table, 2 * k + 1));
        h.table.append(e);
    }
    return h;
}

QList<int> idsOfTableEntry(const MifHeader &header, int k)
{
    // Position 3 gives 16390 and 16391 in version 1, but 16387 in version 2.
    if (header.version == 1)
        return {kFirstIconId + 2 * k, kFirstIconId + 2 * k + 1};
    return {kFirstIconId + k};
}

} // namespace mif
