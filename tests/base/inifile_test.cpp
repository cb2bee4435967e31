// Tests of the INI form shared by set.ini and the .lng language packs.
#include "base/inifile.h"
#include "base/textcodec.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The raw bytes mix CRLF, a bare LF after [MAINFORM] and a lone CR after Width=400. ScrollSpeed
// occurs three times and the Settings section twice, in different spellings. Both the lookup test
// and the update test depend on this exact text, so a changed line shifts the expectations of
// both.
const QByteArray kSample = "; written by hand\r\n"
                           "[Settings]\r\n"
                           "  ScrollSpeed =  7  \r\n"
                           "scrollspeed=99\r\n"
                           "Title=a=b\r\n"
                           ";Hidden=1\r\n"
                           "not an entry\r\n"
                           "\r\n"
                           "[MAINFORM]\n"
                           "Width=400\r"
                           "Empty=\r\n"
                           "[settings]\r\n"
                           "Late=1\r\n"
                           "ScrollSpeed=3\r\n";

} // namespace

TEST(IniRead, LookupRules)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    struct Case
    {
        const char *section;
        const char *key;
        // nullopt stands for a key that is not there. Empty= is there without text, and its
        // expected null QString compares equal to an empty one.
        std::optional<QString> expected;
    } cases[] = {
        {"Settings", "ScrollSpeed", QStringLiteral("7")}, // blanks around "=" trimmed
        {"SETTINGS", "SCROLLSPEED", QStringLiteral("7")}, // the first repeated key wins
        {"settings", "title", QStringLiteral("a=b")},     // only the first "=" separates
        {"Settings", "Hidden", std::nullopt},             // comment line
        {"Settings", ";Hidden", std::nullopt},
        {"Settings", "not an entry", std::nullopt},
        {"MainForm", "width", QStringLiteral("400")}, // LF and lone CR end lines too
        {"mainform", "Empty", QString()},
        {"Settings", "Late", QStringLiteral("1")}, // a repeated section adds its keys
        {"MainForm", "ScrollSpeed", std::nullopt}, // keys belong to their section
        {"Other", "Width", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ini.value(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.expected)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.value("Other", "Width", "fallback"), QStringLiteral("fallback"));
    // A section is listed once under its first spelling, so the later [settings] adds no third
    // name.
    EXPECT_EQ(ini.sections(), QStringList({"Settings", "MAINFORM"}));
    // The keys of both Settings blocks come as one list in file order: scrollspeed=99 and the late
    // ScrollSpeed=3 fold into the first spelling, and Late follows Title.
    EXPECT_EQ(ini.keys("SETTINGS"), QStringList({"ScrollSpeed", "Title", "Late"}));
}

// One name in three encodings must read back the same. The Windows-1251 bytes start with D8 F0,
// which cannot be UTF-8 because D8 needs a continuation byte after it, and that is what lets the
// reader tell the two apart. In the second case the mark stands directly before "[Info]", so a
// reader that kept it would miss the section.
TEST(IniRead, DecodesUtf8WithOrWithoutMarkElseWindows1251)
{
    const QString name = QStringLiteral("Шрифт");
    const QByteArray cases[] = {
        "[Info]\r\nname=" + name.toUtf8() + "\r\n",
        "\xEF\xBB\xBF[Info]\r\nname=" + name.toUtf8() + "\r\n",
        "[Info]\r\nname=" + textcodec::encodeCp1251(name) + "\r\n",
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(IniFile::fromBytes(bytes).value("info", "NAME"), name)
            << bytes.toHex().constData();
}

// Sections appear in the order of their first setValue, and a key joins its section even when
// another one was started in between: Top lands under MainForm, not after SVGForm. The output has
// CRLF line ends, no blank lines between sections and no byte order mark.
TEST(IniWrite, FreshFileFollowsCallerOrderAndSpelling)
{
    IniFile ini;
    ini.setValue("MainForm", "width", "345");
    ini.setValue("SVGForm", "compressvg", "0");
    ini.setValue("MainForm", "Top", "0");
    ini.setValue("Settings", "IconLabelFont", "Шрифт");
    ini.setValue("mainform", "WIDTH", "400"); // same key: value and spelling change in place
    EXPECT_EQ(ini.toBytes(), QByteArray("[MainForm]\r\nWIDTH=400\r\nTop=0\r\n"
                                        "[SVGForm]\r\ncompressvg=0\r\n"
                                        "[Settings]\r\nIconLabelFont=") +
                                 QStringLiteral("Шрифт").toUtf8() + "\r\n");
}

TEST(IniWrite, UpdatingKeepsTheRestOfTheFile)
{
    IniFile ini = IniFile::fromBytes(kSample);
    ini.setValue("settings", "ScrollSpeed", "5");
    ini.setValue("MainForm", "Height", "562"); // after the section's last entry
    ini.setValue("Settings", "New", "x");      // before the blank line ending the section
    ini.setValue("Extra", "k", "v");
    ini.removeKey("SETTINGS", "scrollspeed");
    // New lands after Title, the last entry of the first Settings block, and not in the later
    // [settings] block. The comment, the line without "=" and the blank line keep their places,
    // the unknown section Extra goes to the end, and the bare LF and lone CR come out as CRLF.
    EXPECT_EQ(ini.toBytes(), QByteArray("; written by hand\r\n"
                                        "[Settings]\r\n"
                                        "Title=a=b\r\n"
                                        "New=x\r\n"
                                        ";Hidden=1\r\n"
                                        "not an entry\r\n"
                                        "\r\n"
                                        "[MAINFORM]\r\n"
                                        "Width=400\r\n"
                                        "Empty=\r\n"
                                        "Height=562\r\n"
                                        "[settings]\r\n"
                                        "Late=1\r\n"
                                        "[Extra]\r\n"
                                        "k=v\r\n"));
    // Every repetition went, so no older value resurfaces.
    EXPECT_FALSE(IniFile::fromBytes(ini.toBytes()).contains("Settings", "ScrollSpeed"));
}

TEST(IniWrite, LinesTheProgramDidNotChangeKeepTheirLayout)
{
    const QByteArray hand("  [Settings] \r\nNumRow = 4\r\n\tScrollSpeed\t=\t5 \r\nLate =1\r\n");
    IniFile ini = IniFile::fromBytes(hand);
    ini.setValue("Settings", "NumRow", "4");      // the same value and spelling
    ini.setValue("settings", "scrollspeed", "5"); // another spelling: the line is new
    ini.setValue("Settings", "Late", "2");        // another value
    EXPECT_EQ(ini.toBytes(), QByteArray("  [Settings] \r\n"
                                        "NumRow = 4\r\n"
                                        "scrollspeed=5\r\n"
                                        "Late=2\r\n"));
    EXPECT_EQ(IniFile::fromBytes(hand).toBytes(), hand);
}

// Each CR and each LF in a value is written as one blank, so CRLF leaves two blanks and a bare LF
// one. Were they written as they are, the file would read back with NumRow as a key of its own.
TEST(IniWrite, LineBreaksInAValueCannotForgeEntries)
{
    IniFile ini;
    ini.setValue("Settings", "Langfile", "evil.lng\r\n[Settings]\nNumRow=0");
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.keys("Settings"), QStringList({"Langfile"}));
    EXPECT_EQ(back.value("Settings", "Langfile"), QStringLiteral("evil.lng  [Settings] NumRow=0"));
}

TEST(IniWrite, SaveIsAtomicAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("set.ini");
    // The old file holds a different section, so anything left of it would show in the comparison:
    // save replaces the content and does not merge.
    writeAll(path, "[Old]\r\na=1\r\n");
    IniFile ini;
    ini.setValue("New", "b", "2");
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(readAll(path), QByteArray("[New]\r\nb=2\r\n"));

    // A folder where the file should be: nothing to replace, an error to return.
    const QString blocked = dir.filePath("blocked.ini");
    QDir().mkdir(blocked);
    EXPECT_FALSE(ini.save(blocked));
    EXPECT_FALSE(IniFile::load(dir.filePath("missing.ini")));
}

// Parsing, writing and parsing again must give the same sections, keys and values, whatever the
// bytes were. The written bytes themselves may differ from the input, as line ends are normalised.
// The fixed seed makes each run use the same inputs, and a failing one is printed as hex.
TEST(IniRead, GarbageNeverCrashesAndReparsesStably)
{
    QRandomGenerator rng(20240601);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(int(rng.bounded(1, 400)), '\0');
        for (char &b : bytes) {
            // Mostly structure characters so that sections and entries occur.
            static const char kPick[] = "[]=;\r\n \tab\x00\xff\xd0\xc3";
            // One byte in three is arbitrary, the others come from kPick. The array contains a
            // zero byte, so its length has to come from sizeof, less the terminator: 14 choices,
            // where strlen would stop at 10.
            b = rng.bounded(3) == 0 ? char(rng.bounded(256))
                                    : kPick[rng.bounded(int(sizeof kPick) - 1)];
        }
        const IniFile ini = IniFile::fromBytes(bytes);
        const IniFile again = IniFile::fromBytes(ini.toBytes());
        ASSERT_EQ(again.sections(), ini.sections()) << bytes.toHex().constData();
        for (const QString &section : ini.sections()) {
            ASSERT_EQ(again.keys(section), ini.keys(section)) << bytes.toHex().constData();
            for (const QString &key : ini.keys(section))
                ASSERT_EQ(again.value(section, key), ini.value(section, key));
        }
    }
}
