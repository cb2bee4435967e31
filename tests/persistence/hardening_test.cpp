// Hostile values and files from outside: settings far out of range, special
// files in place of the program's files, MIFs that would unpack into a
// flood of files, and a hidden-UID file cut in the middle of a character.
#include "base/cappedfile.h"
#include "base/inifile.h"
#include "base/textcodec.h"
#include "document/appnamedatabase.h"
#include "document/hiddenuidlist.h"
#include "document/menudocument.h"
#include "grid/gridlayout.h"
#include "localisation/dtdcatalog.h"
#include "mif/mifunpacker.h"
#include "persistence/settingsfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

// Runs the real reader on a set.ini with the given bytes. The folder is deleted on return, so a
// test can look only at the outcome.
settingsfile::LoadOutcome loadIni(const QByteArray &ini)
{
    QTemporaryDir data;
    writeAll(data.filePath(QStringLiteral("set.ini")), ini);
    return settingsfile::loadSettings(data.path(), settingsfile::Machine());
}

} // namespace

TEST(Hardening, SettingsNumbersAreClampedIntoTheirRangesWhenRead)
{
    // The pointer to member names the field a line should fill, so one loop can check different
    // settings.
    struct Case
    {
        const char *line;
        int Settings::*field;
        int expected;
    };
    // A value past a bound becomes that bound: 73 gives 72, 0 gives 1. NumRow=-7 is clamped to 1
    // although -1 has a meaning of its own, checked below the loop.
    const Case cases[] = {
        {"IconSize=2147483647", &Settings::iconSize, settingsfile::kMaxIconSize},
        {"IconSize=-5", &Settings::iconSize, 10},
        {"NumRow=2147483647", &Settings::customIconsPerRow, settingsfile::kMaxIconsPerRow},
        {"NumRow=0", &Settings::customIconsPerRow, 1},
        {"NumRow=-7", &Settings::customIconsPerRow, 1},
        {"ScrollSpeed=-2147483648", &Settings::scrollSpeed, 1},
        {"SelectionSize=99999999", &Settings::selectionSize, 64},
        {"IconLabelFontSize=73", &Settings::iconLabelFontSize, 72},
        {"IconLabelFontSize=0", &Settings::iconLabelFontSize, 1},
        // Colours are bit patterns and pass as they are.
        {"SelectionColor=-16777201", &Settings::selectionColor, -16777201},
    };
    for (const Case &c : cases) {
        const auto out = loadIni(QByteArray("[Settings]\r\n") + c.line + "\r\n");
        // Clamping is not a failed load: fellBack stays false, and keyOutOfRange() must agree that
        // the clamped value lies in range.
        EXPECT_FALSE(out.fellBack) << c.line;
        EXPECT_EQ(out.settings.*c.field, c.expected) << c.line;
        EXPECT_EQ(settingsfile::keyOutOfRange(out.settings), std::nullopt) << c.line;
    }
    const auto automatic = loadIni("[Settings]\r\nNumRow=-1\r\n");
    EXPECT_EQ(automatic.settings.iconsPerRow, IconsPerRowChoice::Automatic);
    // Window edges clamp to plus and minus 32767, so a position may stay negative while the ends
    // of int do not get through.
    const auto window = loadIni("[MainForm]\r\nWidth=2147483647\r\nTop=-2147483648\r\n");
    EXPECT_EQ(window.settings.mainWidth, 32767);
    EXPECT_EQ(window.settings.mainTop, -32767);
}

TEST(Hardening, GridArithmeticCannotOverflowForAnyCount)
{
    // Down from tile 5 of 10 with a huge row: nothing below, no wrapped index.
    const auto down = gridlayout::navigate(gridlayout::NavKey::Down, 5, 10, INT_MAX, true);
    // 5 + INT_MAX would overflow an int; the tile has to stay at 5 with no move reported. The
    // plain case further down is 1 + 3 = 4.
    EXPECT_EQ(down.index, 5);
    EXPECT_FALSE(down.move);
    const auto up = gridlayout::navigate(gridlayout::NavKey::Up, 5, 10, INT_MAX, true);
    EXPECT_EQ(up.index, 5);
    EXPECT_EQ(gridlayout::navigate(gridlayout::NavKey::Down, 1, 10, 3, false).index, 4);
    GridGeometry g;
    g.perRow = INT_MAX;
    g.iconSize = INT_MAX;
    // INT_MAX times INT_MAX does not fit, so the width stops at INT_MAX. With the largest settings
    // allowed it has to exceed 64 * 512 = 32768.
    EXPECT_EQ(gridlayout::widthNeeded(g, 800), INT_MAX);
    g.perRow = settingsfile::kMaxIconsPerRow;
    g.iconSize = settingsfile::kMaxIconSize;
    EXPECT_GT(gridlayout::widthNeeded(g, 800), 64 * 512);
}

TEST(Hardening, CliRefusesAnOutOfRangeRowAndSurvivesOneFromSetIni)
{
    QTemporaryDir dir, data;
    const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    const QByteArray text = "<menu:data>\n<menu:folder short_name=\"&qtn_fldr_root_level;\">\n"
                            "  <menu:application uid=\"0x10000001\" short_name=\"One\"/>\n"
                            "  <menu:application uid=\"0x10000002\" short_name=\"Two\"/>\n"
                            "</menu:folder>\n</menu:data>\n";
    writeAll(menu, text);
    // On the command line an out-of-range row is an error with exit code 2, not a value to clamp;
    // even -1, which set.ini takes as automatic, is refused.
    for (const char *perRow : {"2147483647", "101", "0", "-1"}) {
        const auto r = runCli(
            {"reorder", menu, "--tile", "0", "--key", "down", "--per-row", perRow}, data.path());
        EXPECT_EQ(r.exitCode, 2) << perRow;
        EXPECT_TRUE(r.err.contains("--per-row")) << perRow;
    }
    writeAll(data.filePath(QStringLiteral("set.ini")), "[Settings]\r\nNumRow=2147483647\r\n");
    // The huge row from set.ini is clamped, not refused. Both tiles then stand in one row, nothing
    // lies below tile 0, and the file has to keep its bytes.
    const auto r = runCli({"reorder", menu, "--tile", "0", "--key", "down"}, data.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(menu), text);
}

TEST(Hardening, SpecialFilesAreRefusedWithoutBlockingOrEndlessReading)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading blocks until a writer turns up, so the check of the file type has
    // to come before a plain open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // The link to /dev/zero shows that the target's type counts, not the link's. Each reader below
    // gets the same three paths, since one that skipped the check would hang or read without end.
    for (const QString &path : {fifo, zero, QStringLiteral("/dev/zero")}) {
        const std::string shown = path.toStdString();
        const cappedfile::CappedRead read = cappedfile::readFile(path, 1024);
        EXPECT_EQ(read.problem, cappedfile::Problem::NotARegularFile) << shown;
        EXPECT_EQ(read.message.key(), msg::NotARegularFile) << shown;

        MenuDocument menu;
        EXPECT_FALSE(menu.loadFile(path).ok()) << shown;
        HiddenUidList hidden;
        EXPECT_FALSE(hidden.loadFile(path).ok()) << shown;
        EXPECT_FALSE(IniFile::load(path).ok()) << shown;
        EXPECT_FALSE(textcodec::readTextLines(path).ok()) << shown;
        DtdCatalog dtd;
        EXPECT_FALSE(dtd.loadLanguages(QList<DtdSource>{{QStringLiteral("01"), path}}).ok())
            << shown;
    }
    // set.ini and the name lists as FIFOs: the start goes on with defaults.
    QTemporaryDir data;
    for (const char *name : {"set.ini", "uids.txt", "sysuids.txt", "hstr.txt"})
        ASSERT_EQ(
            ::mkfifo(QFile::encodeName(data.filePath(QString::fromLatin1(name))).constData(), 0600),
            0);
    // Here the fallback is the wanted outcome: the start must go on, so the settings report
    // fellBack and the system UIDs are the built-in ones.
    const auto settings = settingsfile::loadSettings(data.path(), settingsfile::Machine());
    EXPECT_TRUE(settings.fellBack);
    AppNameDatabase names;
    names.load(data.path());
    EXPECT_EQ(names.systemUids(), AppNameDatabase::kDefaultSysUids);
}

TEST(Hardening, CappedReadsStopAtTheCapWhileReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    writeAll(path, QByteArray(1025, 'x'));
    // 1025 bytes against a cap of 1024 is one too many; a size equal to the cap is still allowed,
    // as the next line shows.
    EXPECT_EQ(cappedfile::readFile(path, 1024).problem, cappedfile::Problem::TooLarge);
    EXPECT_EQ(cappedfile::readFile(path, 1025).bytes.size(), 1025);
    // A stream that never ends (as /dev/zero or a lying zip entry) stops one
    // chunk past the cap.
    qint64 served = 0;
    const auto endless = [&](char *buffer, qint64 size) {
        std::memset(buffer, 0, size_t(size));
        served += size;
        return size;
    };
    const cappedfile::CappedRead r = cappedfile::readStream(endless, 100000);
    EXPECT_EQ(r.problem, cappedfile::Problem::TooLarge);
    // At most the cap plus one byte is asked for: that extra byte is enough to prove that there is
    // more.
    EXPECT_LE(served, 100001);
    // An expected size that is wrong (a file that grew or shrank since it was
    // measured) changes neither the bytes nor the cap.
    const QByteArray content = QByteArray(70000, 'a') + QByteArray(30000, 'b');
    for (const qint64 expected : {0, 1, 99990, 100000, 100010, 10000000}) {
        SCOPED_TRACE(expected);
        // The content is 100000 bytes: the first cap fits it exactly and returns it whole, the
        // second is one byte short and must end in TooLarge.
        for (const qint64 cap : {100000, 99999}) {
            qint64 at = 0;
            const auto fromContent = [&](char *buffer, qint64 size) {
                const qint64 n = std::min<qint64>(size, content.size() - at);
                std::memcpy(buffer, content.constData() + at, size_t(n));
                at += n;
                return n;
            };
            const cappedfile::CappedRead read =
                cappedfile::readStream(fromContent, cap, {}, expected);
            if (cap >= content.size()) {
                EXPECT_EQ(read.problem, cappedfile::Problem::None);
                EXPECT_EQ(read.bytes, content);
            } else {
                EXPECT_EQ(read.problem, cappedfile::Problem::TooLarge);
                EXPECT_LE(at, cap + 1);
            }
        }
    }
}

TEST(Hardening, MifOfTinyRecordsStopsAtTheEntryCapWithWholeEntriesOnly)
{
    // 20,001 back-to-back records of 8 payload bytes each.
    QByteArray record(40, '\0');
    const QByteArray signature = QByteArray::fromHex("4323233401");
    // Signature at 0, payload at 32; both replace as many bytes as they bring, so the record stays
    // 40 bytes long.
    record.replace(0, signature.size(), signature);
    record.replace(32, 8, "PAYLOAD!");
    QByteArray mif(16, '\0');
    // The <= adds one record more than the cap, which makes the file 16 + 20001 * 40 = 800056
    // bytes.
    for (int i = 0; i <= MifUnpacker::kMaxEntries; ++i)
        mif += record;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.mif"));
    writeAll(path, mif);
    const QString out = dir.filePath(QStringLiteral("out"));
    const auto r = runCli({"mif", "unpack", path, out});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("20000")) << r.err.toStdString();
    const QFileInfoList files = QDir(out).entryInfoList(QDir::Files);
    // The entries before the cap stay on disk, whole, though the command fails.
    EXPECT_EQ(files.size(), MifUnpacker::kMaxEntries);
    for (const QFileInfo &f : files) {
        ASSERT_EQ(f.size(), 8) << f.fileName().toStdString();
    }
}

TEST(Hardening, HiddenUidFileWithAnOddByteCountIsRefusedUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(HiddenUidList::kFileName);
    // The byte form takes two bytes a character, so the single X makes the count odd.
    QByteArray bytes = HiddenUidList::toByteForm(HiddenUidList::matrixTemplate());
    bytes += 'X';
    writeAll(path, bytes);
    HiddenUidList list;
    const Status s = list.loadFile(path);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error().contains(QStringLiteral("UTF-16"))) << s.error().toStdString();
    // The add command has to refuse as well: writing the list back would lose the damaged file's
    // contents, so its bytes are compared afterwards.
    const auto r = runCli({"hidden", path, "add", "0x20001234"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("UTF-16")) << r.err.toStdString();
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_FALSE(list.loadByteForm(bytes, path).ok());
}
