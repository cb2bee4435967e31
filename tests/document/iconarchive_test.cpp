/*
 * Builds small zip files in a temporary folder and checks how IconArchive finds, lists, adds,
 * replaces and deletes picture entries in them. Most tests write the archive with writeZip, which
 * goes straight to libzip, then open it and look pictures up through pictureInZip, which chains
 * findIcon and decodeArchivePicture. The editing calls are static and take a path, so they share
 * no state with the fixture's archive object; the tests run them while that object is closed and
 * open it afterwards to see what was written.
 */
#include "document/iconarchive.h"
#include "document/pictures/tilepictures.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// Width and height differ, so a test that compares the decoded size with QSize(6, 4) would also
// notice swapped sides.
QByteArray picture(QColor colour, const char *format)
{
    return testsupport::encodedPicture(colour, format, 6, 4);
}

QByteArray png(QColor colour = Qt::green)
{
    return picture(colour, "PNG");
}

QByteArray jpeg(QColor colour = Qt::red)
{
    return picture(colour, "JPEG");
}

// Writes entries exactly as named and in this order (backslashes, upper
// case), independent of the code under test. store = no compression, so
// that tests can find and damage an entry's bytes.
void writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries,
              bool store = false)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, data] : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it as late as
        // zip_close. The data must therefore outlive the loop, which it does because the binding
        // refers to the caller's list and not to a copy.
        zip_source_t *src = zip_source_buffer(z, data.constData(), data.size(), 0);
        ASSERT_NE(src, nullptr);
        // With flags 0 a name that is already in the archive makes this call return -1 instead of
        // replacing the entry, so the same name twice in entries fails the check below.
        const zip_int64_t idx = zip_file_add(z, name.constData(), src, 0);
        ASSERT_GE(idx, 0);
        if (store)
            zip_set_file_compression(z, idx, ZIP_CM_STORE, 0);
    }
    // The file is written here, not while entries are added. A failed ASSERT returns from this
    // helper alone; the calling test goes on.
    ASSERT_EQ(zip_close(z), 0);
}

// For the 6 by 4 test pictures this reads pixel (3, 2), away from the edges. The image must not be
// null.
QColor centre(const QImage &img)
{
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

// JPEG is lossy, so colours come back slightly changed. A difference below 40 in each channel
// absorbs that, while the pure colours used here differ by far more: red against green is 255
// apart in two channels.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 &&
           qAbs(a.blue() - b.blue()) < 40;
}

// The archive is declared after the folder and so destroyed before it: the file is let go before
// QTemporaryDir removes it.
class IconArchiveTest : public ::testing::Test
{
protected:
    // openInDataFolder is given just the folder, so the tests that call it depend on this file
    // name being the one it looks for.
    QString zipPath() const { return dir.filePath("icons.zpk"); }
    QTemporaryDir dir;
    IconArchive archive;
};

// Result of pictureInZip. The png flag comes from the archive entry, not from the decoded image.
struct Picture
{
    QImage image;
    bool png = false;
};

// The lookup as the grid makes it: the first matching entry read and
// decoded; an entry that does not decode is a failed lookup.
bool pictureInZip(IconArchive &archive, const QString &key, Picture *pic)
{
    IconArchive::Entry entry;
    if (!archive.findIcon(key, &entry))
        return false;
    QImage image = decodeArchivePicture(entry);
    if (image.isNull())
        return false;
    // Filled on success alone: after a failed lookup pic still holds what it held before, so a
    // fresh Picture keeps its null image.
    pic->image = image;
    pic->png = entry.png;
    return true;
}

} // namespace

// Name and extension are stored in upper case and the key is given in lower case, so both the
// search and the choice of the PNG decoder have to ignore case.
TEST_F(IconArchiveTest, UpperCaseEntryIsFoundAndDecodedAsPng)
{
    writeZip(zipPath(), {{"0X101F4CCE.PNG", png(Qt::green)}});
    ASSERT_TRUE(archive.openInDataFolder(dir.path()));
    EXPECT_TRUE(archive.isOpen());

    Picture pic;
    ASSERT_TRUE(pictureInZip(archive, "0x101f4cce", &pic));
    EXPECT_TRUE(pic.png);
    EXPECT_EQ(pic.image.size(), QSize(6, 4));
    EXPECT_TRUE(near(centre(pic.image), Qt::green));
    EXPECT_TRUE(archive.findIcon("0X101F4Cce")); // key case does not matter either
}

// The extension decides how the bytes are read; the content is not probed. That is why a valid
// JPEG under .png and a valid PNG under .bmp both fail, although either would decode under a
// fitting name.
TEST_F(IconArchiveTest, DecoderFollowsTheEntryExtension)
{
    struct Case
    {
        QByteArray name;
        QByteArray bytes;
        bool found; // with loading
        bool png;
    };
    const Case cases[] = {
        {"0x20000001.jpg", jpeg(Qt::red), true, false},
        {"0x20000002.jpeg", jpeg(Qt::red), true, false},
        {"0x20000003", jpeg(Qt::red), true, false},       // no extension: JPEG
        {"0x20000004.png", jpeg(Qt::red), false, false},  // JPEG bytes under .png
        {"0x20000005.bmp", png(Qt::green), false, false}, // not .png: read as JPEG
        {"0x20000006.png", QByteArray("not a picture"), false, false},
        {"0x20000007.png", QByteArray(), false, false},
        {"0x20000008.png", png().left(40), false, false}, // truncated picture
    };
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (const Case &c : cases)
        entries.append({c.name, c.bytes});
    writeZip(zipPath(), entries);
    ASSERT_TRUE(archive.openPath(zipPath()));

    for (const Case &c : cases) {
        // The names start with a ten-character key: "0x20000001.jpg" gives "0x20000001", and the
        // name without an extension is taken whole.
        const QString key = QString::fromLatin1(c.name.left(10));
        Picture pic;
        EXPECT_EQ(pictureInZip(archive, key, &pic), c.found) << c.name.constData();
        if (c.found) {
            EXPECT_EQ(pic.png, c.png) << c.name.constData();
            EXPECT_FALSE(pic.image.isNull());
        }
        EXPECT_TRUE(archive.findIcon(key)) << c.name.constData(); // present without loading
    }
}

TEST_F(IconArchiveTest, FirstMatchInArchiveOrderWins)
{
    // The key only has to occur in the name, so a prefixed entry that comes
    // first wins over the exact one.
    writeZip(zipPath(), {{"x_0x10000001.png", png(Qt::green)},
                         {"0x10000001.jpg", jpeg(Qt::red)},
                         {"0x10000001.png", png(Qt::blue)}});
    ASSERT_TRUE(archive.openPath(zipPath()));
    Picture pic;
    ASSERT_TRUE(pictureInZip(archive, "0x10000001", &pic));
    EXPECT_TRUE(pic.png);
    EXPECT_TRUE(near(centre(pic.image), Qt::green)); // substring match, first entry

    // Closed before the file under it is replaced. The new archive lacks the prefixed entry, so
    // the .jpg now comes first and wins over the .png behind it.
    archive.close();
    writeZip(zipPath(), {{"0x10000001.jpg", jpeg(Qt::red)}, {"0x10000001.png", png(Qt::blue)}});
    ASSERT_TRUE(archive.openPath(zipPath()));
    ASSERT_TRUE(pictureInZip(archive, "0x10000001", &pic));
    EXPECT_FALSE(pic.png);
    EXPECT_TRUE(near(centre(pic.image), Qt::red));
}

TEST_F(IconArchiveTest, EveryOccurrenceOfAKeyInANameCounts)
{
    // Keys hide after another "0x", inside longer hex runs and in any case;
    // other keys (short names) are found as substrings too.
    writeZip(zipPath(), {{"a0x0X1000000200.png", png(Qt::green)},
                         {"0x10000002.png", png(Qt::red)},
                         {"music.png", png(Qt::blue)}});
    ASSERT_TRUE(archive.openPath(zipPath()));
    Picture pic;
    // In "a0x0X1000000200.png" the first "0x" at index 1 leads nowhere; the key matches at index
    // 3, as the start of the longer run. A search that gave up after the first "0x" would return
    // the red picture instead of the green one.
    ASSERT_TRUE(pictureInZip(archive, "0x10000002", &pic));
    EXPECT_TRUE(near(centre(pic.image), Qt::green));
    ASSERT_TRUE(archive.findIcon("0X1000000200"));
    ASSERT_TRUE(pictureInZip(archive, "Music", &pic));
    EXPECT_TRUE(near(centre(pic.image), Qt::blue));
    EXPECT_FALSE(archive.findIcon("0x10000003"));
    EXPECT_TRUE(archive.findIcon("0x1000000")); // a shorter key is a plain substring
}

// The first matching name settles the lookup. There is no second try with the .jpg, even though it
// would decode.
TEST_F(IconArchiveTest, DamagedFirstMatchFailsEvenWhenALaterEntryIsGood)
{
    writeZip(zipPath(), {{"0x10000001.png", "garbage"}, {"0x10000001.jpg", jpeg()}});
    ASSERT_TRUE(archive.openPath(zipPath()));
    Picture pic;
    EXPECT_FALSE(pictureInZip(archive, "0x10000001", &pic));
    EXPECT_TRUE(pic.image.isNull());
}

// An empty string is a substring of any name, so a plain substring search would return the first
// entry. The empty key needs a rule of its own, while "0x" is short but still an ordinary key.
TEST_F(IconArchiveTest, EmptyKeyNeverMatches)
{
    writeZip(zipPath(), {{"0x10000001.png", png()}});
    ASSERT_TRUE(archive.openPath(zipPath()));
    Picture pic;
    EXPECT_FALSE(pictureInZip(archive, QString(), &pic));
    EXPECT_FALSE(archive.findIcon(QString()));
    EXPECT_TRUE(archive.findIcon("0x"));
}

TEST_F(IconArchiveTest, EntryNamesAreTheStoredNamesInArchiveOrder)
{
    // The second name holds a single backslash. The list must give it back with its separator and
    // its case unchanged, even though searching ignores case.
    writeZip(zipPath(), {{"0x10000001.png", png()}, {"Sub\\0X10000002.JPG", jpeg()}});
    ASSERT_TRUE(archive.openPath(zipPath()));
    EXPECT_TRUE(archive.isOpen());
    const QStringList stored{"0x10000001.png", "Sub\\0X10000002.JPG"};
    EXPECT_EQ(archive.entryNames(), stored);
    // A name is not a key: asking for it as one finds nothing.
    EXPECT_FALSE(archive.findIcon(QStringLiteral("edgebbgdzfe_tnun")));
    archive.close();
    EXPECT_TRUE(archive.entryNames().isEmpty());
}

TEST_F(IconArchiveTest, ClosedOrMissingArchiveFindsNothing)
{
    // No file has been written yet. A missing archive has its own message key, different from the
    // one for a file that exists but cannot be opened.
    const Status missing = archive.openInDataFolder(dir.path());
    EXPECT_EQ(missing.message().key(), msg::IconArchiveNotFound);
    EXPECT_EQ(missing.kind(), MessageKind::Unreadable);
    EXPECT_FALSE(archive.isOpen());
    EXPECT_FALSE(archive.findIcon("0x10000001"));
    EXPECT_TRUE(archive.entryNames().isEmpty());

    writeZip(zipPath(), {{"0x10000001.png", png()}});
    ASSERT_TRUE(archive.openInDataFolder(dir.path()));
    archive.close();
    EXPECT_FALSE(archive.isOpen());
    EXPECT_FALSE(archive.findIcon("0x10000001"));
}

TEST_F(IconArchiveTest, CorruptArchivesAreFailedLookups)
{
    writeZip(zipPath(), {{"0x10000001.png", png()}});
    const QByteArray good = readAll(zipPath());
    QByteArray noCentralDirectory = good;
    // The replacement has the same length, so offsets stay valid and just the signatures of the
    // central directory records are gone.
    noCentralDirectory.replace("PK\x01\x02", "XX\x01\x02");

    const std::pair<const char *, QByteArray> cases[] = {
        {"zero bytes", QByteArray()},
        {"garbage", QByteArray(5000, '\x5a')},
        {"first half", good.left(good.size() / 2)},
        {"last byte missing", good.left(good.size() - 1)},
        {"central directory damaged", noCentralDirectory},
        {"menu text", QByteArray("<?xml version=\"1.0\"?><menu:folder/>")},
    };
    for (const auto &[what, bytes] : cases) {
        writeAll(zipPath(), bytes);
        Picture pic;
        const Status opened = archive.openInDataFolder(dir.path());
        EXPECT_FALSE(pictureInZip(archive, "0x10000001", &pic)) << what;
        // Whether opening fails is left open for these inputs. What counts is that the lookup
        // fails either way and that isOpen agrees with the returned status.
        EXPECT_EQ(archive.isOpen(), opened.ok()) << what;
        if (!opened) {
            EXPECT_EQ(opened.message().key(), msg::IconArchiveCannotOpen) << what;
        }
        archive.close();
    }
}

TEST_F(IconArchiveTest, DamagedEntryDataIsAFailedLoadButStillListed)
{
    const QByteArray picture = png(Qt::green);
    writeZip(zipPath(), {{"0x10000001.png", picture}}, /*store=*/true);
    QByteArray bytes = readAll(zipPath());
    // The entry is stored uncompressed, so the picture's bytes appear unchanged in the file. The
    // match starts at byte 20 of the picture, which makes the changed byte its byte 24.
    const qsizetype at = bytes.indexOf(picture.mid(20, 16));
    // indexOf gives -1 when nothing is found, and the write below would then hit byte 3 of the
    // file.
    ASSERT_GT(at, 0);
    bytes[at + 4] = char(bytes[at + 4] ^ 0x55); // CRC no longer matches
    writeAll(zipPath(), bytes);

    ASSERT_TRUE(archive.openPath(zipPath()));
    EXPECT_TRUE(archive.findIcon("0x10000001"));
    Picture pic;
    EXPECT_FALSE(pictureInZip(archive, "0x10000001", &pic));
}

TEST_F(IconArchiveTest, AddReplaceAndDeleteRoundTrip)
{
    // The file does not exist yet, so this first call also has to create the archive.
    ASSERT_TRUE(IconArchive::addEntry(zipPath(), "0x10000001.png", png(Qt::green)).ok());
    ASSERT_TRUE(IconArchive::addEntry(zipPath(), "0x10000002.jpg", jpeg(Qt::red)).ok());
    ASSERT_TRUE(IconArchive::addEntry(zipPath(), "0x10000003.png", png(Qt::blue)).ok());
    // Replacing ignores case, keeps the entry's place and takes the new spelling.
    ASSERT_TRUE(IconArchive::addEntry(zipPath(), "0X10000001.PNG", png(Qt::yellow)).ok());

    ASSERT_TRUE(archive.openPath(zipPath()));
    EXPECT_EQ(archive.entryNames(),
              QStringList({"0X10000001.PNG", "0x10000002.jpg", "0x10000003.png"}));
    Picture pic;
    ASSERT_TRUE(pictureInZip(archive, "0x10000001", &pic));
    EXPECT_TRUE(near(centre(pic.image), Qt::yellow));
    ASSERT_TRUE(pictureInZip(archive, "0x10000002", &pic));
    EXPECT_FALSE(pic.png);
    archive.close();

    // The entry is stored as "0X10000001.PNG" by now, so deletion has to ignore case too. The
    // second call finds nothing left and reports the name it was asked for.
    ASSERT_TRUE(IconArchive::deleteEntry(zipPath(), "0x10000001.png").ok());
    const Status missing = IconArchive::deleteEntry(zipPath(), "0x10000001.png");
    EXPECT_EQ(missing.message().key(), msg::IconArchiveNoEntry);
    EXPECT_EQ(missing.message().argText(1), QStringLiteral("0x10000001.png"));

    ASSERT_TRUE(archive.openPath(zipPath()));
    EXPECT_FALSE(archive.findIcon("0x10000001"));
    EXPECT_TRUE(archive.findIcon("0x10000002"));
    EXPECT_TRUE(archive.findIcon("0x10000003"));
}

TEST_F(IconArchiveTest, BackslashNamesAreMatchedForDeletion)
{
    writeZip(zipPath(), {{"pics\\0x10000001.png", png()}, {"0x10000002.png", png()}});
    // The stored name has a backslash and lower case, the requested one a slash and upper case;
    // both differences must be ignored for the entry to go.
    ASSERT_TRUE(IconArchive::deleteEntry(zipPath(), "PICS/0x10000001.png").ok());
    ASSERT_TRUE(archive.openPath(zipPath()));
    EXPECT_EQ(archive.entryNames(), QStringList{"0x10000002.png"});
}

TEST_F(IconArchiveTest, BatchAddWritesEveryEntryInOrder)
{
    QList<std::pair<QString, QByteArray>> entries;
    // Names run in hexadecimal from 0x20000000 to 0x20000031, because 49 is 31 in base 16.
    for (int i = 0; i < 50; ++i)
        entries.append({QStringLiteral("0x%1.png").arg(0x20000000 + i, 8, 16), png()});
    entries.append({QStringLiteral("0x20000000.png"), png(Qt::blue)}); // later one replaces
    ASSERT_TRUE(IconArchive::addEntries(zipPath(), entries).ok());

    ASSERT_TRUE(archive.openPath(zipPath()));
    // 51 pairs give 50 entries: the repeated name replaces the data of the first entry, which
    // keeps its place at the front.
    ASSERT_EQ(archive.entryNames().size(), 50);
    EXPECT_EQ(archive.entryNames().first(), QStringLiteral("0x20000000.png"));
    EXPECT_EQ(archive.entryNames().last(), QStringLiteral("0x20000031.png"));
    Picture pic;
    ASSERT_TRUE(pictureInZip(archive, "0x20000000", &pic));
    EXPECT_TRUE(near(centre(pic.image), Qt::blue));
}

TEST_F(IconArchiveTest, WritesNeverDamageAFileThatIsNotAnArchive)
{
    const QByteArray text("this is not a zip archive");
    writeAll(zipPath(), text);
    EXPECT_FALSE(IconArchive::addEntry(zipPath(), "0x10000001.png", png()).ok());
    EXPECT_FALSE(IconArchive::deleteEntry(zipPath(), "0x10000001.png").ok());
    EXPECT_EQ(readAll(zipPath()), text);

    EXPECT_FALSE(IconArchive::addEntry(zipPath(), "", png()).ok());
    EXPECT_FALSE(IconArchive::deleteEntry(dir.filePath("absent.zpk"), "x.png").ok());
    // Unlike adding, deleting must not create a missing archive.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("absent.zpk")));
}
