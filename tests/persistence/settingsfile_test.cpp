// Tests of set.ini: read defaults, fallbacks, first-start values, the written
// form and the daily synchronisation decision.
#include "base/inifile.h"
#include "base/textcodec.h"
#include "persistence/pictures/settingscolours.h"
#include "persistence/settingsfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace settingsfile;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The machine handed to the loader unless a test needs other values. Both screen size and clock
// are fixed, so placement and date results never depend on the computer running the tests. Tests
// that need a smaller screen, another language or another day copy it and overwrite single fields.
Machine bigScreen()
{
    Machine m;
    m.screenWidth = 1920;
    m.screenHeight = 1080;
    m.workAreaHeight = 1040;
    m.now = QDateTime(QDate(2024, 3, 10), QTime(12, 0));
    return m;
}

// Writes the bytes as set.ini in a fresh directory and loads from there. The file is written even
// for an empty array, so this helper tests reading and never the first start; the first-start
// tests call loadSettings on a directory without the file. The directory is removed on return, so
// the outcome has to stand on its own values.
LoadOutcome loadFrom(const QByteArray &setIni, const Machine &m = bigScreen())
{
    QTemporaryDir dir;
    writeAll(dir.filePath("set.ini"), setIni);
    return loadSettings(dir.path(), m);
}

// Saves into a fresh directory and returns the resulting file as raw bytes, so callers can check
// either the exact text or the parsed keys.
QByteArray saveBytes(const Settings &s, const QByteArray &existing = {})
{
    QTemporaryDir dir;
    // Null and empty differ here: the default argument is null and leaves the directory without a
    // set.ini, while an empty but non-null array would put an empty file there before the save.
    if (!existing.isNull())
        writeAll(dir.filePath("set.ini"), existing);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so compile
    // only in void functions.
    EXPECT_TRUE(saveSettings(dir.path(), s));
    return readAll(dir.filePath("set.ini"));
}

// Settings that differ from the read defaults in nearly every field, so a key that is dropped,
// misspelt or swapped with another shows up in the comparison. The font name has Cyrillic letters
// to exercise the encoding, and the window position lies partly outside a 1920 wide screen to show
// that it is stored as given.
Settings unusual()
{
    Settings s;
    s.selectionSize = 20;
    s.selectionColor = 255;
    s.selectionHeaderColor = 16711680;
    s.scrollSpeed = 9;
    s.iconLabelFont = QStringLiteral("Шрифт Sans");
    s.iconLabelFontSize = 11;
    s.saveInZip = true;
    s.autoCheckUpd = false;
    s.structureDir = false;
    s.dtdTake = false;
    s.dtdLabel = true;
    s.border = true;
    s.defLngId = QStringLiteral("01");
    s.iconSize = 48;
    s.ignoreDtdAsk = true;
    // setNumRow maps the stored number to a choice: -1 is Automatic, 3 is Three, 4 is Four, and
    // another count such as 7 becomes Custom with that count in customIconsPerRow.
    s.setNumRow(7);
    s.autoSync = false;
    s.langFile = QStringLiteral("eng.lng");
    s.mainWidth = 800;
    s.mainHeight = 700;
    s.mainTop = -8;
    s.mainLeft = 1930;
    s.svgWidth = 600;
    s.svgHeight = 500;
    s.compressSvg = true;
    s.uncompressSvg = false;
    s.phoneIcons = false;
    return s;
}

} // namespace

// Saves and reloads four variants chosen for their different key sets: the starting values, the
// unusual ones, both automatic choices, and the fixed choice of four icons. What is not stored
// must come back from a read default, so each variant may hold only values the file can reproduce.
TEST(SettingsRoundTrip, SavedValuesReadBackEqual)
{
    Settings automatic = unusual();
    automatic.iconSizeChoice = IconSizeChoice::Automatic;
    // unusual() left 48 here, which would be lost on saving; 72 is what a load yields when
    // IconSize is missing.
    automatic.iconSize = 72; // not stored with the automatic choice
    automatic.setNumRow(-1);
    // The file holds just NumRow=-1, so the 7 left by unusual() could not come back either.
    automatic.customIconsPerRow = 5;
    Settings four = Settings{};
    four.setNumRow(4);

    for (const Settings &s : {Settings{}, unusual(), automatic, four}) {
        QTemporaryDir dir;
        ASSERT_TRUE(saveSettings(dir.path(), s));
        const LoadOutcome back = loadSettings(dir.path(), bigScreen());
        EXPECT_FALSE(back.firstStart);
        EXPECT_FALSE(back.fellBack) << back.errorKey.toStdString();
        // On a mismatch the whole written file is printed, which shows whether the writer or the
        // reader went wrong.
        EXPECT_EQ(back.settings, s) << readAll(dir.filePath("set.ini")).toStdString();
    }
}

// Pins the file byte for byte: CRLF line ends, -1 and 0 for booleans, the font name in UTF-8, and
// the mixed spelling of the keys. autosync and IconAutoSize do not appear, because both are off in
// unusual() and such keys are left out instead of being written as 0.
TEST(SettingsWrite, ExactBytesOfAKnownValue)
{
    // A new file in the table's order: a key of a section already written
    // joins that section.
    EXPECT_EQ(saveBytes(unusual()),
              QByteArray("[Settings]\r\n"
                         "SelectionSize=20\r\n"
                         "SelectionColor=255\r\n"
                         "SelectionHeaderColor=16711680\r\n"
                         "ScrollSpeed=9\r\n"
                         "IconLabelFont=\xD0\xA8\xD1\x80\xD0\xB8\xD1\x84\xD1\x82 Sans\r\n"
                         "IconLabelFontSize=11\r\n"
                         "SaveInZip=-1\r\n"
                         "AutoCheckUpd=0\r\n"
                         "structuredir=0\r\n"
                         "dtdtake=0\r\n"
                         "dtdlabel=-1\r\n"
                         "border=-1\r\n"
                         "deflngid=01\r\n"
                         "IconSize=48\r\n"
                         "ignoredtdask=-1\r\n"
                         "NumRow=7\r\n"
                         "Langfile=eng.lng\r\n"
                         "PhoneIcons=0\r\n"
                         "[MainForm]\r\n"
                         "Width=800\r\n"
                         "Height=700\r\n"
                         "Top=-8\r\n"
                         "Left=1930\r\n"
                         "[SVGForm]\r\n"
                         "Width=600\r\n"
                         "Height=500\r\n"
                         "compressvg=-1\r\n"
                         "uncompressvg=0\r\n"));
}

// Saving edits the existing file instead of replacing it. Which keys vanish differs by key: some
// are removed at their default or when off, others such as IconSize and structuredir are written
// even at their default, and keys the program does not know are left alone.
TEST(SettingsWrite, KeysAtTheirDefaultOrOffAreDeleted)
{
    const QByteArray before = "[Settings]\r\n"
                              "IconLabelFont=Arial\r\n"
                              "IconAutoSize=-1\r\n"
                              "IconSize=40\r\n"
                              "NumRow=7\r\n"
                              "border=-1\r\n"
                              "autosync=-1\r\n"
                              "Langfile=eng.lng\r\n"
                              "ignoredtdask=-1\r\n"
                              "STRUCTUREDIR=0\r\n"
                              "MyOwnKey=kept\r\n";
    Settings s; // Times New Roman, custom size, 3 rows, no border ...
    // A new Settings has autoSync on, which would keep the key in the file; it must be off for the
    // deletion to be tested.
    s.autoSync = false;
    const IniFile written = IniFile::fromBytes(saveBytes(s, before));
    for (const char *gone :
         {"IconLabelFont", "IconAutoSize", "NumRow", "border", "autosync", "Langfile"})
        EXPECT_FALSE(written.contains("Settings", gone)) << gone;
    // The 40 in the file is replaced by the default 72. A custom size is written even when it
    // equals the read default.
    EXPECT_EQ(written.value("Settings", "IconSize"), QStringLiteral("72"));
    // ignoredtdask is written when true and never deleted, so a stored true stays.
    EXPECT_EQ(written.value("Settings", "ignoredtdask"), QStringLiteral("-1"));
    EXPECT_EQ(written.value("Settings", "MyOwnKey"), QStringLiteral("kept"));
    // Updated in place (before the user's own key) with the program's spelling.
    EXPECT_EQ(written.keys("Settings").mid(0, 4),
              QStringList({"IconSize", "ignoredtdask", "structuredir", "MyOwnKey"}));
    // The lookup ignores case, so the old spelling still finds the key, now holding -1 because
    // structureDir is on by default.
    EXPECT_EQ(written.value("Settings", "STRUCTUREDIR"), QStringLiteral("-1"));

    Settings automatic;
    automatic.iconSizeChoice = IconSizeChoice::Automatic;
    // With the automatic choice the size has no key of its own, so the old IconSize=40 has to go.
    EXPECT_FALSE(IniFile::fromBytes(saveBytes(automatic, before)).contains("Settings", "IconSize"));
}

// Checks the written NumRow and the choice it reads back as. Three has no stored form: the key is
// removed and its absence means three. A custom count of 3 or 4 is therefore indistinguishable
// from the fixed choices after a reload, as the last two cases show.
TEST(SettingsWrite, NumRowForms)
{
    struct Case
    {
        IconsPerRowChoice choice;
        // Counts only with the Custom choice; the 5 in the first three cases must not reach the
        // file.
        int custom;
        // nullopt means the key must be absent after the save.
        std::optional<QString> written;
        IconsPerRowChoice readBack;
    } cases[] = {
        {IconsPerRowChoice::Automatic, 5, QStringLiteral("-1"), IconsPerRowChoice::Automatic},
        {IconsPerRowChoice::Three, 5, std::nullopt, IconsPerRowChoice::Three},
        {IconsPerRowChoice::Four, 5, QStringLiteral("4"), IconsPerRowChoice::Four},
        {IconsPerRowChoice::Custom, 7, QStringLiteral("7"), IconsPerRowChoice::Custom},
        {IconsPerRowChoice::Custom, 3, std::nullopt, IconsPerRowChoice::Three},
        {IconsPerRowChoice::Custom, 4, QStringLiteral("4"), IconsPerRowChoice::Four},
    };
    for (const Case &c : cases) {
        Settings s;
        s.iconsPerRow = c.choice;
        s.customIconsPerRow = c.custom;
        // The file starts with NumRow=9, so an absent key proves a deletion and a present one
        // proves that the old value was replaced.
        const QByteArray bytes = saveBytes(s, "[Settings]\r\nNumRow=9\r\n");
        EXPECT_EQ(IniFile::fromBytes(bytes).value("Settings", "NumRow"), c.written)
            << int(c.choice);
        EXPECT_EQ(loadFrom(bytes).settings.iconsPerRow, c.readBack) << int(c.choice);
    }
}

// A file that exists but is empty is neither a first start nor an error. The values here are a set
// of their own: scrollSpeed is 5 for a missing key but 10 in the fallbacks after a read error, and
// selectionSize is 14 against 12. The two sets must not be merged.
TEST(SettingsRead, MissingKeysTakeTheReadDefaults)
{
    const LoadOutcome out = loadFrom("");
    EXPECT_FALSE(out.firstStart);
    EXPECT_FALSE(out.fellBack);
    const Settings &s = out.settings;
    EXPECT_EQ(s.selectionSize, 14);
    EXPECT_EQ(s.selectionColor, 65535);
    EXPECT_EQ(s.selectionHeaderColor, 32896);
    EXPECT_EQ(s.scrollSpeed, 5);
    EXPECT_EQ(s.iconLabelFont, QStringLiteral("Times New Roman"));
    EXPECT_EQ(s.iconLabelFontSize, 10); // the read default, not the window's 8
    EXPECT_TRUE(s.autoCheckUpd);
    EXPECT_TRUE(s.structureDir);
    EXPECT_TRUE(s.dtdTake);
    EXPECT_FALSE(s.autoSync); // the window starts with it on; a file without the key means off
    EXPECT_EQ(s.iconSizeChoice, IconSizeChoice::Custom);
    EXPECT_EQ(s.iconSize, 72);
    EXPECT_EQ(s.iconsPerRow, IconsPerRowChoice::Three);
    EXPECT_EQ(s.defLngId, QStringLiteral("16"));
    EXPECT_EQ(s.mainWidth, 345);
    EXPECT_EQ(s.mainHeight, 562);
    EXPECT_EQ(s.svgWidth, 523);
    EXPECT_EQ(s.svgHeight, 486);
    EXPECT_FALSE(s.compressSvg);
    EXPECT_TRUE(s.uncompressSvg);
    // Follows from the default width of 345, which is below the limit for the extended mode.
    EXPECT_FALSE(out.extendedMode);
}

// Section names and keys match whatever their case, and stored texts such as my.lng come back
// unchanged.
TEST(SettingsRead, KeysAndSectionsInAnyCase)
{
    const LoadOutcome out = loadFrom("[SETTINGS]\r\n"
                                     "numrow=7\r\n"
                                     "STRUCTUREDIR=0\r\n"
                                     "iconlabelfont=Arial\r\n"
                                     "LANGFILE=my.lng\r\n"
                                     "[mainform]\r\n"
                                     "WIDTH=600\r\n"
                                     "[svgform]\r\n"
                                     "COMPRESSVG=true\r\n");
    EXPECT_FALSE(out.fellBack);
    EXPECT_EQ(out.settings.iconsPerRow, IconsPerRowChoice::Custom);
    EXPECT_EQ(out.settings.customIconsPerRow, 7);
    // numRow() is the inverse of setNumRow: the Custom choice gives back its count.
    EXPECT_EQ(out.settings.numRow(), 7);
    EXPECT_FALSE(out.settings.structureDir);
    EXPECT_EQ(out.settings.iconLabelFont, QStringLiteral("Arial"));
    EXPECT_EQ(out.settings.langFile, QStringLiteral("my.lng"));
    EXPECT_EQ(out.settings.mainWidth, 600);
    EXPECT_TRUE(out.settings.compressSvg);
    // The width of 600 alone switches this on; no key stores the mode.
    EXPECT_TRUE(out.extendedMode);
}

// An integer is true unless it is zero, and the words true and false count in any case. Anything
// else, such as yes, an empty text or 0.0, yields nullopt, which leaves the decision to the
// caller.
TEST(SettingsRead, BooleanForms)
{
    const struct
    {
        const char *text;
        std::optional<bool> value;
    } cases[] = {{"-1", true},          {"0", false},       {"1", true},
                 {"255", true},         {"TRUE", true},     {"False", false},
                 {"yes", std::nullopt}, {"", std::nullopt}, {"0.0", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(setini::parseFlag(QString::fromLatin1(c.text)), c.value) << c.text;

    // A text that is no boolean takes the key's read default, without a fallback.
    const LoadOutcome out =
        loadFrom("[Settings]\r\ndtdtake=yes\r\ndtdlabel=yes\r\nSaveInZip=TRUE\r\n");
    EXPECT_FALSE(out.fellBack);
    // The same text "yes" gives true here and false for dtdlabel below, since each key falls back
    // to its own default and not to a common one.
    EXPECT_TRUE(out.settings.dtdTake);
    EXPECT_FALSE(out.settings.dtdLabel);
    EXPECT_TRUE(out.settings.saveInZip);
}

// A bad number, unlike a bad boolean, ends the reading at that key. A fixed group of settings then
// takes the fallback values, even those already read correctly: SelectionSize=20 comes before the
// error and still ends as 12.
TEST(SettingsRead, AColourThatIsNoNumberGivesTheFallbacks)
{
    const LoadOutcome out = loadFrom("[Settings]\r\n"
                                     "SelectionSize=20\r\n"
                                     "SelectionColor=yellow\r\n"
                                     "ScrollSpeed=3\r\n"
                                     "IconLabelFont=Arial\r\n"
                                     "IconLabelFontSize=11\r\n"
                                     "IconSize=40\r\n"
                                     "NumRow=4\r\n"
                                     "autosync=0\r\n");
    EXPECT_TRUE(out.fellBack);
    EXPECT_EQ(out.errorKey, QStringLiteral("SelectionColor"));
    // Neither the 3 in the file nor the read default of 5, which tells the fallback apart from
    // both.
    EXPECT_EQ(out.settings.scrollSpeed, 10);
    EXPECT_EQ(out.settings.selectionSize, 12);
    EXPECT_EQ(out.settings.selectionColor, 65535);
    EXPECT_EQ(out.settings.iconLabelFont, QStringLiteral("Times New Roman"));
    EXPECT_EQ(out.settings.iconLabelFontSize, 8);
    EXPECT_EQ(out.settings.iconSize, 72);
    // Keys after the error were never read: the window's own values stay.
    EXPECT_EQ(out.settings.iconsPerRow, IconsPerRowChoice::Three);
    // The file says 0 and a missing key would mean off as well, so true shows that the key was not
    // looked at.
    EXPECT_TRUE(out.settings.autoSync);
}

// The reading order is set by the program, not by the file. Height stands above Width here but is
// read after it, so its 700 is lost, while NumRow and border are read earlier and survive. Moving
// a key in the reading order changes what remains after an error.
TEST(SettingsRead, KeysBeforeTheErrorKeepTheirValues)
{
    const LoadOutcome out = loadFrom("[Settings]\r\n"
                                     "SelectionHeaderColor=255\r\n"
                                     "ScrollSpeed=3\r\n"
                                     "IconLabelFontSize=11\r\n"
                                     "border=-1\r\n"
                                     "NumRow=4\r\n"
                                     "Langfile=eng.lng\r\n"
                                     "[MainForm]\r\n"
                                     "Height=700\r\n"
                                     "Width=wide\r\n"
                                     "[SVGForm]\r\n"
                                     "compressvg=-1\r\n");
    EXPECT_TRUE(out.fellBack);
    EXPECT_EQ(out.errorKey, QStringLiteral("Width"));
    // Not part of the fallback group, so the value read before the error stays, unlike scrollSpeed
    // below.
    EXPECT_EQ(out.settings.selectionHeaderColor, 255);
    EXPECT_TRUE(out.settings.border);
    EXPECT_EQ(out.settings.iconsPerRow, IconsPerRowChoice::Four);
    EXPECT_EQ(out.settings.scrollSpeed, 10);      // fallback wins over the value read
    EXPECT_EQ(out.settings.iconLabelFontSize, 8); // likewise
    EXPECT_EQ(out.settings.mainHeight, 562);      // after Width: never read
    EXPECT_TRUE(out.settings.langFile.isEmpty()); // read after the MainForm keys
    EXPECT_FALSE(out.settings.compressSvg);
}

TEST(SettingsRead, UnreadableOrGarbledFileNeverCrashes)
{
    // A folder named set.ini cannot be read: fallbacks, not a first start.
    QTemporaryDir dir;
    // A directory of that name exists but cannot be opened as a file, which gives a read failure
    // on any platform without touching permissions.
    QDir().mkdir(dir.filePath("set.ini"));
    const LoadOutcome blocked = loadSettings(dir.path(), bigScreen());
    EXPECT_FALSE(blocked.firstStart);
    EXPECT_TRUE(blocked.fellBack);
    EXPECT_EQ(blocked.settings.scrollSpeed, 10);
    // The same directory also blocks the save, which must report the failure in its Status with
    // both the message key and the kind.
    const Status saved = saveSettings(dir.path(), blocked.settings);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.message().key(), msg::SaveSettingsFailed);
    EXPECT_EQ(saved.kind(), MessageKind::WriteFailed);

    // The fixed seed makes all 200 rounds the same in each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = "[Settings]\r\n";
        // The upper bound is exclusive: 0 to 299 random bytes follow the section header.
        const int n = int(rng.bounded(0, 300));
        for (int i = 0; i < n; ++i)
            bytes += char(rng.bounded(256));
        const LoadOutcome out = loadFrom(bytes);
        EXPECT_FALSE(out.firstStart);
        // Whether the bytes parse, are ignored or cause a fallback is left open; the field
        // minimums have to hold in each case.
        EXPECT_GE(out.settings.customIconsPerRow, 1);
        EXPECT_GE(out.settings.iconSize, 10);
    }
}

// A number that is too low is still a number, so it is raised to the minimum without a fallback.
// NumRow=0 becomes the custom count 1: only -1 selects the automatic choice, so zero must not be
// treated like it.
TEST(SettingsRead, ValuesBelowTheFieldMinimumsAreRaised)
{
    const LoadOutcome out = loadFrom("[Settings]\r\n"
                                     "SelectionSize=0\r\n"
                                     "ScrollSpeed=-4\r\n"
                                     "IconLabelFontSize=0\r\n"
                                     "IconSize=2\r\n"
                                     "NumRow=0\r\n");
    EXPECT_FALSE(out.fellBack);
    EXPECT_EQ(out.settings.selectionSize, 1);
    EXPECT_EQ(out.settings.scrollSpeed, 1);
    EXPECT_EQ(out.settings.iconLabelFontSize, 1);
    EXPECT_EQ(out.settings.iconSize, 10);
    EXPECT_EQ(out.settings.iconsPerRow, IconsPerRowChoice::Custom);
    EXPECT_EQ(out.settings.customIconsPerRow, 1);
}

// IconAutoSize alone decides the choice, and IconSize is read independently of it. In the fourth
// case the 40 is kept beside the automatic choice, although a save would drop it.
TEST(SettingsRead, IconSizeChoices)
{
    const struct
    {
        QByteArray lines;
        IconSizeChoice choice;
        int size;
    } cases[] = {
        {"", IconSizeChoice::Custom, 72},
        {"IconSize=40\r\n", IconSizeChoice::Custom, 40},
        {"IconSize=\r\n", IconSizeChoice::Custom, 72}, // an empty field gets 72
        {"IconSize=40\r\nIconAutoSize=-1\r\n", IconSizeChoice::Automatic, 40},
        {"IconAutoSize=-1\r\n", IconSizeChoice::Automatic, 72},
    };
    for (const auto &c : cases) {
        const LoadOutcome out = loadFrom("[Settings]\r\n" + c.lines);
        EXPECT_EQ(out.settings.iconSizeChoice, c.choice) << c.lines.constData();
        EXPECT_EQ(out.settings.iconSize, c.size) << c.lines.constData();
    }
}

// Each stored dimension is capped separately. The height is limited by the work area, not by the
// screen height, which is still 1080 here and would let 900 through.
TEST(SettingsRead, MifManagerFitsTheScreen)
{
    Machine small = bigScreen();
    small.screenWidth = 500;
    small.workAreaHeight = 400;
    const LoadOutcome out = loadFrom("[SVGForm]\r\nWidth=900\r\nHeight=900\r\n", small);
    EXPECT_EQ(out.settings.svgWidth, 500);
    EXPECT_EQ(out.settings.svgHeight, 400);
}

// The limit lies just above the default width: 346 is one more than 345 and still normal, 347 is
// extended.
TEST(SettingsRead, ExtendedModeFromTheWindowWidth)
{
    EXPECT_FALSE(loadFrom("[MainForm]\r\nWidth=346\r\n").extendedMode);
    EXPECT_TRUE(loadFrom("[MainForm]\r\nWidth=347\r\n").extendedMode);
}

// With no set.ini the window is centred horizontally. For a width of 1024 the left edge is 512 -
// 172 = 340. A screen height of 768 or more gives top 100 and height 600; at 767 the top is 30 and
// the height is the work area less 40, so 727 gives 687.
TEST(SettingsFirstStart, WindowPlacedForTheScreen)
{
    const struct
    {
        int width, height, workArea;
        int left, top, mainHeight;
    } cases[] = {
        // half of 345 is 172.5, which rounds to 172; the screen half rounds to even too
        {1024, 768, 728, 340, 100, 600},  {1366, 768, 728, 511, 100, 600},
        {1365, 1024, 984, 510, 100, 600}, // 682.5 -> 682
        {1367, 1024, 984, 512, 100, 600}, // 683.5 -> 684
        {800, 600, 560, 228, 30, 520},    // low screen: work area - 40
        {1280, 767, 727, 468, 30, 687},
    };
    // The widths 1365 and 1367 separate rounding to even from rounding up: 682.5 becomes 682 and
    // gives 510, where rounding up would give 511.
    for (const auto &c : cases) {
        QTemporaryDir dir;
        Machine m = bigScreen();
        m.screenWidth = c.width;
        m.screenHeight = c.height;
        m.workAreaHeight = c.workArea;
        const LoadOutcome out = loadSettings(dir.path(), m);
        EXPECT_TRUE(out.firstStart);
        EXPECT_EQ(out.settings.mainLeft, c.left) << c.width;
        EXPECT_EQ(out.settings.mainTop, c.top) << c.height;
        EXPECT_EQ(out.settings.mainHeight, c.mainHeight) << c.height;
        EXPECT_EQ(out.settings.mainWidth, 345);
        EXPECT_TRUE(out.settings.autoCheckUpd);
        EXPECT_EQ(out.settings.iconSize, 72);
        EXPECT_FALSE(out.extendedMode);
        // Without a file there is no earlier run to report, so the current time stands in. Its
        // date equals today's, for which autoSyncDue answers no.
        EXPECT_EQ(out.lastRun, m.now);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("set.ini"))); // nothing written before exit
    }
}

// On a first start the English pack is chosen if eng.lng lies in the directory and the system
// language is neither Russian nor Ukrainian. Otherwise langFile stays empty, and deflngid follows
// that choice.
TEST(SettingsFirstStart, EnglishPackForOtherLanguages)
{
    const struct
    {
        bool packPresent;
        QLocale::Language language;
        const char *expected;
    } cases[] = {
        {true, QLocale::English, "eng.lng"}, {true, QLocale::German, "eng.lng"},
        {true, QLocale::Russian, ""},        {true, QLocale::Ukrainian, ""},
        {false, QLocale::English, ""},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        if (c.packPresent)
            writeAll(dir.filePath("eng.lng"), "[Menu]\r\n");
        Machine m = bigScreen();
        m.systemLanguage = c.language;
        const Settings first = loadSettings(dir.path(), m).settings;
        EXPECT_EQ(first.langFile, QString::fromLatin1(c.expected))
            << c.packPresent << " " << int(c.language);
        // The names of the DTD files show in the interface's language.
        EXPECT_EQ(first.defLngId,
                  first.langFile.isEmpty() ? QStringLiteral("16") : QStringLiteral("01"));
    }
    // A set.ini naming the pack alone takes the English DTD language too; one
    // that names its language keeps it.
    for (const auto &[ini, expected] :
         {std::pair{"[Settings]\r\nLangfile=eng.lng\r\n", "01"},
          std::pair{"[Settings]\r\nLangfile=eng.lng\r\ndeflngid=16\r\n", "16"},
          std::pair{"[Settings]\r\nNumRow=4\r\n", "16"}}) {
        // No eng.lng is created here, so the 01 of the first case comes from the Langfile entry
        // alone and does not depend on the pack being present.
        QTemporaryDir dir;
        writeAll(dir.filePath("set.ini"), ini);
        EXPECT_EQ(loadSettings(dir.path(), bigScreen()).settings.defLngId,
                  QString::fromLatin1(expected))
            << ini;
    }
}

// The decision compares calendar dates, not elapsed hours, and the setting must be on.
TEST(SettingsAutoSync, OncePerDay)
{
    const QDate today(2024, 3, 10);
    EXPECT_FALSE(autoSyncDue(true, today, today));
    EXPECT_TRUE(autoSyncDue(true, today.addDays(-1), today));
    EXPECT_FALSE(autoSyncDue(false, today.addDays(-1), today));

    // The last run is the time set.ini was last written.
    for (int daysAgo : {0, 1}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("set.ini");
        // The key has to be present, since a set.ini without it means off and nothing would ever
        // be due.
        writeAll(path, "[Settings]\r\nautosync=-1\r\n");
        Machine m = bigScreen();
        QFile f(path);
        // setFileTime needs an open file. ReadWrite keeps the contents, whereas WriteOnly alone
        // would truncate them and remove the autosync key.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One hour before noon is 11:00 on the same date, so the subtraction never crosses
        // midnight. With daysAgo 1 the file is 25 hours old and dated the day before, which makes
        // the synchronisation due.
        ASSERT_TRUE(f.setFileTime(m.now.addDays(-daysAgo).addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        f.close();
        const LoadOutcome out = loadSettings(dir.path(), m);
        EXPECT_EQ(out.lastRun.date(), m.now.date().addDays(-daysAgo));
        EXPECT_EQ(out.autoSyncDue, daysAgo == 1);
    }
}

// Red sits in the lowest byte and blue in the third. 65535 is 0x00FFFF, so red and green are full
// and the colour is yellow. 0x123456 has three different bytes and would expose any swapped pair.
// Both directions are checked, so loading and saving a colour leaves the number unchanged.
TEST(SettingsColours, StoredAsBgr)
{
    const struct
    {
        int stored;
        QColor colour;
    } cases[] = {{65535, QColor(255, 255, 0)},
                 {32896, QColor(128, 128, 0)},
                 {255, QColor(255, 0, 0)},
                 {16711680, QColor(0, 0, 255)},
                 {0x123456, QColor(0x56, 0x34, 0x12)}};
    for (const auto &c : cases) {
        EXPECT_EQ(colorFromIni(c.stored), c.colour) << c.stored;
        EXPECT_EQ(colorToIni(c.colour), c.stored) << c.stored;
    }
    // As 32 bits this is 0xFF00000F. Using just the low three bytes would give a very dark red; a
    // negative number must yield an invalid QColor instead.
    EXPECT_FALSE(colorFromIni(-16777201).isValid()); // a system colour of the old platform
}
