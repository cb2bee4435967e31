// The one atomic writer on a full disk: the write fails, says why, and
// leaves the old file whole with no temporary file beside it; and the
// commands that write through it do the same.
#include "base/textcodec.h"
#include "mif/mifmanifest.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(AtomicWrite, AFullDiskKeepsTheOldFile)
{
    // 100 bytes sit in QSaveFile's buffer until the flush; 1 MiB goes
    // straight to the file and comes back short.
    using textcodec::Durability;
    for (const Durability durability : {Durability::Synced, Durability::Unsynced}) {
        for (const qsizetype size : {qsizetype(100), qsizetype(1 << 20)}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(int(durability));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("f.bin"));
            writeAll(path, "old");
            Status written;
            {
                testsupport::DiskFull full(10);
                written = textcodec::writeBytesAtomically(path, QByteArray(size, 'x'), durability);
            }
            EXPECT_FALSE(written.ok());
            EXPECT_FALSE(written.error().isEmpty());
            EXPECT_EQ(readAll(path), QByteArray("old"));
            EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("f.bin")});
            // Without the limit the same write replaces the file whole.
            ASSERT_TRUE(
                textcodec::writeBytesAtomically(path, QByteArray(size, 'y'), durability).ok());
            EXPECT_EQ(readAll(path), QByteArray(size, 'y'));
            EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("f.bin")});
        }
        QTemporaryDir dir;
        EXPECT_FALSE(textcodec::writeBytesAtomically(dir.filePath(QStringLiteral("no/such")), "x",
                                                     durability)
                         .ok());
        // A folder in the file's place stays a folder.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d")));
        EXPECT_FALSE(
            textcodec::writeBytesAtomically(dir.filePath(QStringLiteral("d")), "x", durability)
                .ok());
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("d"))).isDir());
        EXPECT_EQ(namesIn(dir.path()), QStringList());
    }
    QTemporaryDir dir;
    EXPECT_FALSE(textcodec::writeFileAtomically(dir.filePath(QStringLiteral("no/such")), "x").ok());
}

// A writer that streams (a MIF, a PNG) checks each write itself; what only
// the flush shows is the buffered rest, which commit() alone lets through.
TEST(AtomicWrite, TheCommitOfAStreamFlushesFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    writeAll(path, "old");
    Status committed;
    {
        testsupport::DiskFull full(10);
        QSaveFile streamed(path);
        ASSERT_TRUE(streamed.open(QIODevice::WriteOnly));
        ASSERT_EQ(streamed.write(QByteArray(100, 'y')), 100); // buffered
        committed = textcodec::commitFlushed(streamed);
    }
    EXPECT_FALSE(committed.ok());
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("f.bin")});
}

TEST(AtomicWrite, CommandsThatWriteAFileKeepTheOldOneOnAFullDisk)
{
    QTemporaryDir dir;
    const QString svgb = testsupport::phonePath(
        QStringLiteral("svgb/EXTRACTED_sf.app.homescreen__profile_2001cb7c_icon_entry0.svgb"));
    const QString out = dir.filePath(QStringLiteral("icon.svg"));
    writeAll(out, "old");
    testsupport::CliRun r;
    {
        testsupport::DiskFull full(10);
        r = testsupport::runCliInProcess(
            {QStringLiteral("svgb"), QStringLiteral("decode"), svgb, out});
    }
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("icon.svg")) << r.err.constData();
    EXPECT_EQ(readAll(out), QByteArray("old"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("icon.svg")});
    // The same command writes when there is room.
    r = testsupport::runCliInProcess({QStringLiteral("svgb"), QStringLiteral("decode"), svgb, out});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(readAll(out).contains("<svg"));
}

// The icons of an unpacked or work folder: a new one is written plainly (and
// removed when cut short), one already there is replaced atomically.
TEST(AtomicWrite, AnIconReplacedOnAFullDiskStaysAsItWas)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("Entry0001.svg"));
    const QString fresh = dir.filePath(QStringLiteral("Entry0002.svg"));
    writeAll(kept, "old icon");
    Status replaced;
    Status made;
    {
        testsupport::DiskFull full(4);
        replaced = mif::writeIconFile(kept, QByteArray(1000, 'n'));
        made = mif::writeIconFile(fresh, QByteArray(1000, 'n'));
    }
    EXPECT_FALSE(replaced.ok());
    EXPECT_FALSE(made.ok());
    EXPECT_EQ(readAll(kept), QByteArray("old icon"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Entry0001.svg")});
    ASSERT_TRUE(mif::writeIconFile(kept, "new icon").ok());
    EXPECT_EQ(readAll(kept), QByteArray("new icon"));
}

TEST(AtomicWrite, ACopyThatFailsKeepsTheTarget)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from.svg"));
    const QString to = dir.filePath(QStringLiteral("to.svg"));
    writeAll(to, "old");
    const Status missing = textcodec::copyFileAtomically(from, to, 100);
    EXPECT_EQ(missing.message().key(), msg::FileNotFound);
    writeAll(from, QByteArray(200, 'x'));
    EXPECT_EQ(textcodec::copyFileAtomically(from, to, 100).message().key(), msg::FileTooLarge);
    {
        testsupport::DiskFull full(10);
        EXPECT_FALSE(textcodec::copyFileAtomically(from, to, 1000).ok());
    }
    EXPECT_EQ(readAll(to), QByteArray("old"));
    ASSERT_TRUE(textcodec::copyFileAtomically(from, to, 1000).ok());
    EXPECT_EQ(readAll(to), QByteArray(200, 'x'));
    EXPECT_EQ(namesIn(dir.path()),
              QStringList({QStringLiteral("from.svg"), QStringLiteral("to.svg")}));
}
