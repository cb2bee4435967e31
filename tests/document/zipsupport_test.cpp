// The one zip-entry reader: the caps, the ratio limit, entries that inflate
// to another size than they declare, and failed CRC checks; and every
// reader of archives (menu archives, icons.zpk, shared pictures, update
// archives) refusing such an entry through it.
#include "document/iconarchive.h"
#include "document/zipsupport.h"
#include "online/memoryzip.h"
#include "online/sharedfiles.h"
#include "persistence/opening.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;
using zipsupport::EntryProblem;

namespace {

// A zip of one deflated entry with text, then changed by patch (offsets
// of the local header and of the central directory entry).
QByteArray oneEntryZip(const QString &name, const QByteArray &text,
                       const std::function<void(QByteArray &, int local, int central)> &patch = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_source_t *src = zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0);
    const zip_int64_t at = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, 9);
    if (zip_close(z) != 0)
        return {};
    QByteArray bytes = readAll(path);
    if (patch)
        patch(bytes, int(bytes.indexOf("PK\x03\x04")), int(bytes.indexOf("PK\x01\x02")));
    return bytes;
}

void putLe32(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The entry declares fewer bytes than it inflates to: bytes trail the
// declared end (the CRC is that of all of them, so only the size shows it).
void declareTen(QByteArray &bytes, int local, int central)
{
    putLe32(bytes, local + 22, 10);
    putLe32(bytes, central + 24, 10);
}

void breakCrc(QByteArray &bytes, int local, int central)
{
    putLe32(bytes, local + 14, 0x12345678);
    putLe32(bytes, central + 16, 0x12345678);
}

QByteArray text(int size)
{
    QByteArray t;
    for (int i = 0; t.size() < size; ++i)
        t += QByteArray::number(i * 7919 % 10007) + ' ';
    return t.left(size);
}

struct ReadCase
{
    const char *what;
    QByteArray zip;
    zipsupport::EntryLimits limits;
    EntryProblem expected;
};

zipsupport::EntryRead readFirst(const QByteArray &zip, const zipsupport::EntryLimits &limits)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    const zipsupport::ReadArchive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return {QByteArray(), EntryProblem::Unreadable, -1, QStringLiteral("not a zip")};
    }
    return zipsupport::readEntry(archive.get(), 0, limits);
}

} // namespace

TEST(ZipEntryReader, CapsRatiosSizesAndChecksums)
{
    const QByteArray body = text(4000);
    const QByteArray zeros(100000, '\0');
    const ReadCase cases[] = {
        {"a plain entry", oneEntryZip("a.txt", body), {4000}, EntryProblem::None},
        {"declared above the cap",
         oneEntryZip("a.txt", body),
         {3999},
         EntryProblem::DeclaredTooBig},
        {"packed like a bomb", oneEntryZip("z", zeros), {200000}, EntryProblem::TooCompressed},
        {"packed tightly, no ratio limit",
         oneEntryZip("z", zeros),
         {200000, 0},
         EntryProblem::None},
        {"trailing bytes past the declared size",
         oneEntryZip("a.txt", body, declareTen),
         {100000},
         EntryProblem::WrongSize},
        {"a lie about the size stops at the cap",
         oneEntryZip("a.txt", body, declareTen),
         {1000},
         EntryProblem::InflatesTooBig},
        {"a wrong checksum",
         oneEntryZip("a.txt", body, breakCrc),
         {100000},
         EntryProblem::Unreadable},
    };
    for (const ReadCase &c : cases) {
        ASSERT_FALSE(c.zip.isEmpty()) << c.what;
        const zipsupport::EntryRead read = readFirst(c.zip, c.limits);
        EXPECT_EQ(read.problem, c.expected) << c.what << ": " << read.reason.toStdString();
        if (c.expected == EntryProblem::None)
            EXPECT_EQ(read.bytes.size(), c.what[0] == 'p' ? zeros.size() : body.size()) << c.what;
        else
            EXPECT_TRUE(read.bytes.isEmpty()) << c.what;
    }
}

// Each reader of archives refuses an entry with trailing bytes, and reads
// the same archive unchanged.
TEST(ZipEntryReader, EveryArchiveReaderRefusesAnEntryOfAnotherSize)
{
    const QByteArray body = text(4000);
    for (const bool lying : {false, true}) {
        SCOPED_TRACE(lying ? "trailing bytes" : "a sound entry");
        QTemporaryDir dir;
        const auto patch = lying ? std::function(declareTen) : nullptr;

        // A menu archive.
        const QString menuZip = dir.filePath(QStringLiteral("menu.zip"));
        writeAll(menuZip, oneEntryZip(QStringLiteral("matrixmenudata.xml"), body, patch));
        const auto menu = opening::readZipArchive(menuZip, dir.path(), {});
        EXPECT_EQ(menu.ok(), !lying);
        if (lying) {
            EXPECT_TRUE(menu.error().contains(QStringLiteral("matrixmenudata.xml")))
                << menu.error().toStdString();
        }

        // The tile pictures' icons.zpk.
        const QString zpk = dir.filePath(QStringLiteral("icons.zpk"));
        writeAll(zpk, oneEntryZip(QStringLiteral("0x10005901.png"), body, patch));
        IconArchive icons;
        ASSERT_TRUE(icons.openPath(zpk));
        IconArchive::Entry entry;
        EXPECT_EQ(icons.findIcon(QStringLiteral("0x10005901"), &entry), !lying);
        icons.close();

        // Shared pictures read for a synchronisation.
        SharedFiles shared;
        const auto pictures = shared.readPictures(zpk, {QStringLiteral("0x10005901.png")});
        EXPECT_EQ(pictures.ok(), !lying);

        // An update archive in memory.
        const auto update =
            memoryzip::read(oneEntryZip(QStringLiteral("quillon"), body, patch), 10, 1 << 20);
        EXPECT_EQ(update.ok(), !lying);
    }
}

// Each reader keeps its own cap through the reader: an entry one byte
// over it is refused (packed small, so only the declared size tells).
TEST(ZipEntryReader, EveryArchiveReaderKeepsItsCap)
{
    QTemporaryDir dir;
    auto zipOfZeros = [&](const QString &file, const QString &entry, qsizetype size) {
        const QString path = dir.filePath(file);
        writeAll(path, oneEntryZip(entry, QByteArray(size, '\0')));
        return path;
    };
    constexpr qsizetype kSharedCap = 16 * 1024 * 1024;
    constexpr qsizetype kTileCap = 32 * 1024 * 1024;
    for (const qsizetype over : {0, 1}) {
        SCOPED_TRACE(over ? "one byte over" : "at the cap");
        const QString shared =
            zipOfZeros(QStringLiteral("s.zpk"), QStringLiteral("a.png"), kSharedCap + over);
        SharedFiles files;
        EXPECT_EQ(files.readPictures(shared, {QStringLiteral("a.png")}).ok(), over == 0);

        const QString zpk = zipOfZeros(QStringLiteral("icons.zpk"),
                                       QStringLiteral("0x10005901.png"), kTileCap + over);
        IconArchive icons;
        ASSERT_TRUE(icons.openPath(zpk));
        IconArchive::Entry entry;
        EXPECT_EQ(icons.findIcon(QStringLiteral("0x10005901"), &entry), over == 0);
        icons.close();

        opening::ZipLimits limits;
        limits.menuBytes = 5000;
        limits.maxRatio = 0; // zeros pack far tighter than any menu
        const QString menu =
            zipOfZeros(QStringLiteral("m.zip"), QStringLiteral("matrixmenudata.xml"), 5000 + over);
        EXPECT_EQ(opening::readZipArchive(menu, dir.path(), limits).ok(), over == 0);

        const QByteArray update = oneEntryZip(QStringLiteral("quillon"), text(5000 + int(over)));
        EXPECT_EQ(memoryzip::read(update, 10, 5000).ok(), over == 0);
    }
}
