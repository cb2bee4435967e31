// What a MIF holds, record by record: the unpacker's view of the file joined
// with the icon ids its offset table gives each record, for listings and for
// choosing an icon id without unpacking.
#pragma once

#include "mif/mifunpacker.h"

#include <QList>
#include <QString>

struct MifRecordInfo
{
    MifEntry entry;
    QList<int> ids; // empty when the offset table was not used
};

struct [[nodiscard]] MifListing
{
    QList<MifRecordInfo> records;
    // False when the header or the offset table does not agree with the
    // records found; tableProblem then says what is wrong.
    bool tableUsed = false;
    Message tableProblem;
    // The scan: a failure still lists the records found before it, and
    // failure says which kind it is.
    Status status;
    MifUnpacker::Failure failure = MifUnpacker::Failure::None;
};

MifListing listMif(const QString &mifPath);
