// Binary layout of Symbian MIF icon packs as the phone's icon loader reads it:
// the numbers shared by the unpacker, the writer and the offset-table reader.
#pragma once

#include "base/result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace mif {

constexpr quint32 kFileUid = 0x34232342;   // "B##4"
constexpr quint32 kRecordUid = 0x34232343; // "C##4"
constexpr quint32 kFileVersion = 2;        // what the packer writes
constexpr quint32 kRecordVersion = 1;
constexpr int kFileHeaderSize = 16;
constexpr int kRecordHeaderSize = 32;
constexpr int kFirstIconId = 16384;

// Record type field.
enum class IconType : quint32 { Bitmap = 0, Svg = 1, Nvg = 2, Nga = 3 };

// Symbian display-mode numbers as they stand in a record's colour and mask
// depth fields (0 = none).
enum DisplayMode : quint32 {
    DisplayNone = 0,
    Gray2 = 1,
    Gray4 = 2,
    Gray16 = 3,
    Gray256 = 4,
    Color16 = 5,
    Color256 = 6,
    Color64K = 7,
    Color16M = 8,
    Color4K = 10,
    Color16MU = 11,
};

// The depth part of one packer source: "/c32", "-c16,8", "c8", "0" ...
struct IconDepth
{
    quint32 colour = Color16MU;
    quint32 mask = DisplayNone;
    bool animated = false;
};

// Parses a depth switch the way the platform packer does: an optional "/" or
// "-", the depth (1 2 4 8 c4 c8 c12 c16 c24 c32, any case) and optionally ","
// and a mask depth (1 or 8). "0" and the empty text mean no depth.
Result<IconDepth> parseDepthSwitch(const QString &text);

// One entry of the offset table: an icon or its mask.
struct TableEntry
{
    qint32 offset = 0;
    qint32 length = 0;
    // Entries with no offset and no length name a bitmap of a companion .mbm.
    bool inMbm() const { return offset <= 0 && length == 0; }
};

struct MifHeader
{
    quint32 uid = 0;
    quint32 version = 0;
    quint32 tableOffset = 0;
    quint32 tableCount = 0;
    QList<TableEntry> table;
};

// Reads the file header and offset table; fails with a reason when the header
// is not a MIF header, the version cannot be read alone (3 keeps its table in
// a separate library) or the table runs past the end of the file.
Result<MifHeader> readHeader(const QString &path);

// The icon id of offset-table position k: the loader halves ids for version 1
// files, which hold one entry per icon instead of one per icon and mask.
QList<int> idsOfTableEntry(const MifHeader &header, int k);

} // namespace mif
