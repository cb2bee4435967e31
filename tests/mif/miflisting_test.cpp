/*
 * Builds MIF files in memory, writes them to a temporary folder and checks what listMif reads
 * back. The point of interest is how records found in the file are joined to table entries, since
 * a record's ids come from its places in the table. Tables that agree with the records must be
 * used, and for the others the records must still be listed, but without ids and with a stated
 * problem.
 */
#include "messagesupport.h"
#include "mif/miflisting.h"
#include "mifbytes.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mifbytes;

namespace {

// A version-2 MIF with a header and table that agree with its records.
QByteArray consistentMif(const QList<QByteArray> &payloads, quint32 version = 2)
{
    // Version 2 has an icon entry and a mask entry for each icon, version 1 a single entry.
    const int perIcon = version == 1 ? 1 : 2;
    QByteArray table;
    // The records start right after the header and the table: three icons in version 2 give 16 + 8
    // * 2 * 3 = 64.
    qsizetype offset = 16 + 8 * perIcon * payloads.size();
    for (const QByteArray &p : payloads) {
        // Both entries of an icon point at the same record, and the length includes the 32 header
        // bytes.
        for (int i = 0; i < perIcon; ++i)
            table += word(quint32(offset)) + word(quint32(32 + p.size()));
        offset += 32 + p.size();
    }
    // The last header word counts table entries, not icons.
    QByteArray out = word(0x34232342) + word(version) + word(16) +
                     word(quint32(perIcon * payloads.size())) + table;
    for (const QByteArray &p : payloads)
        out += record(p);
    return out;
}

class MifListingTest : public ::testing::Test
{
protected:
    MifListing list(const QByteArray &bytes)
    {
        const QString path = dir.filePath("x.mif");
        testsupport::writeAll(path, bytes);
        return listMif(path);
    }
    QTemporaryDir dir;
};

TEST_F(MifListingTest, GivesEachRecordTheIdsOfItsTableEntries)
{
    const MifListing l = list(consistentMif({svgb(), nvg(), png()}));
    ASSERT_TRUE(l.tableUsed) << testsupport::english(l.tableProblem);
    ASSERT_EQ(l.records.size(), 3);
    // Six entries of 8 bytes follow the 16 byte header.
    EXPECT_EQ(l.records[0].entry.headerOffset, 16 + 48);
    EXPECT_EQ(l.records[2].entry.extension, ".png");
    EXPECT_EQ(l.records[2].entry.length, png().size());
    EXPECT_EQ(l.records[0].ids, QList<int>({16384, 16385}));
    EXPECT_EQ(l.records[2].ids, QList<int>({16388, 16389}));

    // Version 1 holds one table entry per icon; the loader halves the id.
    const MifListing v1 = list(consistentMif({svgb(), nvg()}, 1));
    ASSERT_TRUE(v1.tableUsed) << testsupport::english(v1.tableProblem);
    // The second icon gets the same ids as it would in version 2, although it has just one entry.
    EXPECT_EQ(v1.records[1].ids, QList<int>({16386, 16387}));
}

// Spoils one field at a time in a good file of 200 bytes. The records themselves stay intact, so
// both must still be found.
TEST_F(MifListingTest, IgnoresTablesThatDisagreeWithTheRecords)
{
    const QByteArray good = consistentMif({svgb(), nvg()});
    QByteArray wrongOffset = good;
    // Moves the first entry from 48 to 51, where no record header begins.
    wrongOffset.replace(16, 4, word(wordAt(good, 16) + 3));
    QByteArray pastEnd = good;
    pastEnd.replace(12, 4, word(1000));
    QByteArray version3 = good;
    version3.replace(4, 4, word(3));
    QByteArray notMif = good;
    notMif.replace(0, 4, "RIFF");
    QByteArray longLength = good;
    // Byte 28 is the length in the second entry, the mask of the first icon. The damage is thus
    // not in the entry that a quick check would look at first.
    longLength.replace(28, 4, word(5000));
    for (const QByteArray &bytes : {wrongOffset, pastEnd, version3, notMif, longLength}) {
        const MifListing l = list(bytes);
        EXPECT_FALSE(l.tableUsed);
        EXPECT_FALSE(l.tableProblem.isEmpty());
        ASSERT_EQ(l.records.size(), 2);
        EXPECT_TRUE(l.records[0].ids.isEmpty());
        EXPECT_TRUE(l.records[1].ids.isEmpty());
    }
}

TEST_F(MifListingTest, MbmEntriesTakeIdsButNoRecord)
{
    QByteArray bytes = consistentMif({svgb(), nvg()});
    // Insert an MBM icon (offset 0, length 0, twice) in front of the second
    // icon: the table grows by 16 bytes, so every record moves by 16.
    QByteArray table;
    for (int k = 0; k < 4; ++k) {
        // Entries 0 and 1 belong to the first icon, so the reference goes in before entry 2, with
        // offsets 0 and -1 and no length.
        if (k == 2)
            table += word(0) + word(0) + word(quint32(-1)) + word(0);
        // The old offsets 48, 48, 124, 124 become 64, 64, 140, 140.
        table += word(wordAt(bytes, 16 + 8 * k) + 16) + word(wordAt(bytes, 20 + 8 * k));
    }
    bytes = word(0x34232342) + word(2) + word(16) + word(6) + table + bytes.mid(16 + 32);
    const MifListing l = list(bytes);
    ASSERT_TRUE(l.tableUsed) << testsupport::english(l.tableProblem);
    EXPECT_EQ(l.records[0].ids, QList<int>({16384, 16385}));
    // The reference takes 16386 and 16387, so the second record moves on to the next pair.
    EXPECT_EQ(l.records[1].ids, QList<int>({16388, 16389}));
}

} // namespace
