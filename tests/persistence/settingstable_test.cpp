// Tests of the table of set.ini keys, row by row: each key's value reaches
// the file and comes back, a number outside its range comes back inside it,
// and a set by name takes every key and refuses what the key cannot hold.
#include "base/inifile.h"
#include "base/setinitable.h"
#include "online/onlinesettings.h"
#include "persistence/settingsfile.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using setini::Entry;
using setini::Key;
using setini::Type;
using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

// A screen larger than any window the table allows, so that nothing but the
// table's range limits a size.
settingsfile::Machine hugeScreen()
{
    settingsfile::Machine m;
    m.screenWidth = m.screenHeight = m.workAreaHeight = 1000000;
    return m;
}

// Base64 of 32 equal bytes, 44 characters with the padding. The online test compares the decoded
// key with the same 32 bytes, so the two have to change together.
const QString kReleaseKey = QString::fromLatin1(QByteArray(32, '\x07').toBase64());

// Texts each key accepts, the default among them; numbers at both ends of
// their range.
QStringList acceptedTexts(const Entry &e)
{
    // The order of each list matters: the command-line test takes first() of it, so a text that
    // differs from the default stands ahead of the default wherever the type offers one, and a
    // number leads with its minimum.
    const QString def = QString::fromLatin1(e.defaultText);
    switch (e.type) {
    case Type::Number: {
        QStringList texts{QString::number(e.minimum), QString::number(e.maximum), def};
        // The automatic value lies below the minimum, so neither end of the range covers it and it
        // needs a text of its own.
        if (e.automatic)
            texts << QString::number(*e.automatic);
        return texts;
    }
    case Type::Flag:
        // The round trip compares texts exactly, so these two have to be the spellings that come
        // back. The word true is accepted as well, as the online test shows, but is not listed
        // here.
        return {QStringLiteral("-1"), QStringLiteral("0")};
    case Type::Text:
        return {QStringLiteral("/opt/mif tools"), def};
    case Type::FontName:
        // Cyrillic letters and a space show that a name outside Latin-1 survives being written and
        // read.
        return {QStringLiteral("Шрифт Sans"), def};
    case Type::LanguageNumber:
        // The leading zero has to come back too: a reader that turned this text into a number and
        // back would give 1, and the comparison of texts would fail.
        return {QStringLiteral("01"), QString::number(e.maximum), def};
    case Type::PackName:
        return {QStringLiteral("eng.lng"), def};
    case Type::ServerAddress:
        return {QStringLiteral("https://example.org"), def};
    case Type::WebPage:
        return {QStringLiteral("https://example.org/icons"), def};
    case Type::PublicKey:
        return {kReleaseKey, def};
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when Type grows. A type without a case would get an empty list: its round trip would check
    // nothing, and first() in the command-line test would have no element to take.
    return {};
}

// Texts each key refuses.
QStringList refusedTexts(const Entry &e)
{
    switch (e.type) {
    case Type::Number: {
        QStringList texts{QStringLiteral("many"), QStringLiteral("1.5")};
        // The neighbour just outside the range exists only if the range stops short of the end of
        // int. It is computed in qint64; with a maximum of 100 the refused text is 101.
        if (e.minimum > std::numeric_limits<int>::min())
            texts << QString::number(qint64(e.minimum) - 1);
        if (e.maximum < std::numeric_limits<int>::max())
            texts << QString::number(qint64(e.maximum) + 1);
        // One below the automatic value shows that it is a single permitted point and does not
        // widen the range downwards. Since minimum - 1 is refused above, an automatic value has to
        // lie at least two below the minimum, or the same number would be in both lists.
        if (e.automatic)
            texts << QString::number(*e.automatic - 1);
        return texts;
    }
    case Type::Flag:
        return {QStringLiteral("maybe"), QString()};
    case Type::Text:
        // A plain text key has no refused text, so the refusal loop makes no pass for it.
        return {};
    case Type::FontName:
        return {QStringLiteral("  ")};
    case Type::LanguageNumber:
        // Zero is refused although 01 is accepted. The sum is done in int, so the maximum of such
        // a key has to stay below the largest int.
        return {QStringLiteral("0"), QStringLiteral("en"), QString::number(e.maximum + 1)};
    case Type::PackName:
        // The first has the right ending but climbs out of its folder, the second is a plain name
        // with the wrong ending.
        return {QStringLiteral("../x.lng"), QStringLiteral("x.txt")};
    case Type::ServerAddress:
        return {QStringLiteral("ftp://example.org"), QStringLiteral("http://u:p@example.org")};
    case Type::WebPage:
        return {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)")};
    case Type::PublicKey:
        // The first is well-formed Base64 but its four characters carry only three bytes, against
        // 32 in kReleaseKey; the second holds characters outside the Base64 alphabet.
        return {QStringLiteral("AAEC"), QStringLiteral("not base64!")};
    }
    return {};
}

// The value a key holds in settings, when settings hold it.
std::optional<QVariant> namedValue(const Settings &s, const Entry &e)
{
    // Section and key are compared exactly, letter case included, which works because both sides
    // use the spelling of the table.
    for (const settingsfile::NamedValue &nv : settingsfile::namedValues(s)) {
        if (nv.section == e.sectionName() && nv.key == e.keyName())
            return nv.value;
    }
    // Reached for a key that namedValues does not list. Callers take this as a sign to look at the
    // file's text instead, or to skip the check.
    return std::nullopt;
}

// Turns a value back into the text the file uses. Flags need their own branch because QVariant
// would spell a bool as true or false, not as flagText does.
QString shown(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return setini::flagText(v.toBool());
    return v.toString();
}

} // namespace

TEST(SettingsTable, EachKeyOnceWithADefaultItAccepts)
{
    QSet<QString> paths;
    for (const Entry &e : setini::kTable) {
        const std::string name = e.path().toStdString();
        // Paths are compared in lower case, so two rows that differ only in letter case count as
        // the same key.
        EXPECT_FALSE(paths.contains(e.path().toLower())) << name << " twice";
        paths.insert(e.path().toLower());
        // The section goes in as capitals and the key in small letters, so find has to ignore case
        // in both and still return this very row.
        EXPECT_EQ(setini::find(e.sectionName().toUpper(), e.keyName().toLower()), e.key) << name;
        if (e.type == Type::Number) {
            EXPECT_LE(e.minimum, e.maximum) << name;
            EXPECT_TRUE(e.accepts(setini::defaultNumber(e.key))) << name;
            // An automatic value inside the range could not be told apart from an ordinary number,
            // so it has to lie strictly below the minimum.
            EXPECT_TRUE(!e.automatic || *e.automatic < e.minimum) << name;
        } else if (e.type == Type::Flag) {
            EXPECT_TRUE(setini::parseFlag(QString::fromLatin1(e.defaultText))) << name;
        }
    }
    EXPECT_EQ(setini::find(QStringLiteral("Settings"), QStringLiteral("Width")), std::nullopt);
}

// Every accepted value of every key, set by name, saved and read again:
// the options through loadSettings, the other sections as the file holds them.
TEST(SettingsTable, EveryKeyRoundTripsThroughTheFile)
{
    for (const Entry &e : setini::kTable) {
        for (const QString &text : acceptedTexts(e)) {
            const std::string what = (e.path() + QLatin1Char('=') + text).toStdString();
            // A new folder and new Settings for each text keep the values apart: one left by the
            // previous pass could otherwise hide a key that was not written.
            QTemporaryDir data;
            Settings s;
            ASSERT_TRUE(settingsfile::setNamedValue(s, e.sectionName(), e.keyName(), text)) << what;
            ASSERT_TRUE(settingsfile::saveSettings(data.path(), s)) << what;
            const settingsfile::LoadOutcome back =
                settingsfile::loadSettings(data.path(), hugeScreen());
            EXPECT_FALSE(back.fellBack) << what;
            const Result<IniFile> ini = IniFile::load(data.filePath("set.ini"));
            ASSERT_TRUE(ini) << what;
            // A key that Settings lists is compared as loadSettings returned it. One it does not
            // list is compared through the file's own text, which is why the file is also loaded
            // as an IniFile.
            if (const std::optional<QVariant> v = namedValue(back.settings, e)) {
                EXPECT_EQ(shown(*v), text) << what;
                // Comparing the whole object also shows that storing one key left the other
                // options as they were.
                EXPECT_EQ(back.settings, s) << what;
            } else {
                EXPECT_EQ(setini::text(ini.value(), e.key), text) << what;
            }
        }
    }
}

TEST(SettingsTable, NumbersOutsideTheRangeAreClampedWhenRead)
{
    for (const Entry &e : setini::kTable) {
        if (e.type != Type::Number)
            continue;
        const struct
        {
            // Wider than int because the last two rows do not fit one: 99999999999 is above
            // 2147483647. A reader that parsed into int would wrap or fail there instead of giving
            // the nearer end of the range.
            qint64 stored;
            int read;
        } cases[] = {
            {qint64(e.maximum) + 1, e.maximum},
            {qint64(e.minimum) - 1, e.minimum},
            {99999999999LL, e.maximum},
            {-99999999999LL, e.minimum},
        };
        for (const auto &c : cases) {
            const QByteArray file = "[" + QByteArray(e.section) + "]\r\n" + e.name + "=" +
                                    QByteArray::number(c.stored) + "\r\n";
            const std::string what = file.toStdString();
            // The same bytes are read twice, first by the table's own reader and then through
            // loadSettings, so both paths have to clamp alike. With a maximum of 100, a stored 101
            // reads as 100 in both.
            EXPECT_EQ(setini::number(IniFile::fromBytes(file), e.key), c.read) << what;
            QTemporaryDir data;
            writeAll(data.filePath("set.ini"), file);
            const settingsfile::LoadOutcome out =
                settingsfile::loadSettings(data.path(), hugeScreen());
            EXPECT_FALSE(out.fellBack) << what;
            EXPECT_EQ(settingsfile::keyOutOfRange(out.settings), std::nullopt) << what;
            if (const std::optional<QVariant> v = namedValue(out.settings, e)) {
                EXPECT_EQ(v->toInt(), c.read) << what;
            }
        }
    }
    // The online services read their numbers clamped too.
    const struct
    {
        Key key;
        // A pointer to member lets one loop check four different fields: each row ties a key to
        // the field its value has to reach, and the load below picks it with the .* operator.
        int OnlineSettings::*field;
    } online[] = {
        {Key::TimeoutMs, &OnlineSettings::timeoutMs},
        {Key::DeadlineMs, &OnlineSettings::deadlineMs},
        {Key::SyncByteCapMb, &OnlineSettings::syncByteCapMb},
        {Key::SyncPictureCap, &OnlineSettings::syncPictureCap},
    };
    // Cleared so that a value in the environment of the test run cannot influence the timeout
    // checked here.
    qunsetenv("QUILLON_NET_TIMEOUT_MS");
    for (const auto &o : online) {
        const Entry &e = setini::entry(o.key);
        // One above the maximum, far below the minimum, and the maximum itself, which has to pass
        // unchanged. Each pair has to be qint64 with int, as a braced list of mixed types would
        // not compile in this loop.
        for (const auto &[stored, read] :
             {std::pair{qint64(e.maximum) + 1, e.maximum}, std::pair{-99999999999LL, e.minimum},
              std::pair{qint64(e.maximum), e.maximum}}) {
            QTemporaryDir data;
            writeAll(data.filePath("set.ini"), "[" + QByteArray(e.section) + "]\r\n" + e.name +
                                                   "=" + QByteArray::number(stored) + "\r\n");
            EXPECT_EQ(OnlineSettings::load(data.path()).*o.field, read) << e.name << " " << stored;
        }
    }
}

TEST(SettingsTable, SetByNameRefusesWhatAKeyCannotHold)
{
    for (const Entry &e : setini::kTable) {
        for (const QString &text : refusedTexts(e)) {
            const std::string what = (e.path() + QLatin1Char('=') + text).toStdString();
            Settings s;
            // A refusal has three signs: a failed status, the kind Refused, and settings still
            // equal to fresh ones. The last shows that no half-applied value stays behind.
            const Status set = settingsfile::setNamedValue(s, e.sectionName(), e.keyName(), text);
            EXPECT_FALSE(set) << what;
            EXPECT_EQ(set.kind(), MessageKind::Refused) << what;
            EXPECT_EQ(s, Settings()) << what;
        }
    }
    Settings s;
    // A made-up key, a key under a section that does not have it, and a key with no section at
    // all. The message has to be SettingUnknown, which tells a wrong name from a wrong value.
    for (const auto &[section, key] : {std::pair{"Settings", "NoSuchKey"},
                                       std::pair{"Online", "Width"}, std::pair{"", "NumRow"}}) {
        const Status set = settingsfile::setNamedValue(s, section, key, QStringLiteral("1"));
        EXPECT_EQ(set.message().key(), msg::SettingUnknown) << section << "/" << key;
    }
}

// The online keys a set by name wrote are the ones the online services read.
TEST(SettingsTable, OnlineKeysSetByNameReachTheOnlineServices)
{
    qunsetenv("QUILLON_SERVER_BASE");
    qunsetenv("QUILLON_NET_TIMEOUT_MS");
    QTemporaryDir data;
    // The file starts with foreign content and an older TimeoutMs, so the save has to merge into
    // it: 5000 becomes 7000 where it stands, and the rest is kept.
    writeAll(data.filePath("set.ini"),
             "; mine\r\n[Online]\r\nTimeoutMs=5000\r\nMine=1\r\n[Own]\r\nx=1\r\n");
    Settings s;
    for (const auto &[key, text] :
         {std::pair{Key::ServerBase, QStringLiteral("https://example.org/")},
          std::pair{Key::ReleaseKey, kReleaseKey},
          std::pair{Key::TimeoutMs, QStringLiteral("7000")},
          std::pair{Key::DeadlineMs, QStringLiteral("9000")},
          std::pair{Key::SyncByteCapMb, QStringLiteral("12")},
          std::pair{Key::SyncPictureCap, QStringLiteral("34")},
          std::pair{Key::IconPage, QStringLiteral("https://example.org/icons")},
          std::pair{Key::AutosyncAsked, QStringLiteral("true")},
          std::pair{Key::ToolsDir, QStringLiteral("/opt/tools")}}) {
        const Entry &e = setini::entry(key);
        ASSERT_TRUE(settingsfile::setNamedValue(s, e.sectionName(), e.keyName(), text)) << e.name;
    }
    ASSERT_TRUE(settingsfile::saveSettings(data.path(), s));
    const OnlineSettings online = OnlineSettings::load(data.path());
    // The address was set with a slash at its end and is read without it, so callers can append a
    // path that begins with one.
    EXPECT_EQ(online.serverBase, QStringLiteral("https://example.org"));
    // The text was Base64, but the loaded key holds the 32 raw bytes.
    EXPECT_EQ(online.releaseKey, QByteArray(32, '\x07'));
    EXPECT_EQ(online.timeoutMs, 7000);
    EXPECT_EQ(online.deadlineMs, 9000);
    EXPECT_EQ(online.syncByteCapMb, 12);
    EXPECT_EQ(online.syncPictureCap, 34);
    EXPECT_EQ(online.iconPage, QUrl(QStringLiteral("https://example.org/icons")));
    EXPECT_TRUE(online.autosyncAsked);
    // The tools folder is set by name like the others but read through mifTools, not through
    // OnlineSettings.
    EXPECT_EQ(settingsfile::mifTools(data.path()).folder, QStringLiteral("/opt/tools"));
    // The user's comment, own key and section, and the key's place stay.
    const QByteArray written = readAll(data.filePath("set.ini"));
    EXPECT_TRUE(written.startsWith("; mine\r\n[Online]\r\nTimeoutMs=7000\r\n")) << written.data();
    EXPECT_TRUE(written.contains("\r\n[Own]\r\nx=1\r\n")) << written.data();
    const IniFile ini = IniFile::fromBytes(written);
    // Only the first two keys are compared: those already in the section keep their order, and
    // keys added by the save have to come after them.
    EXPECT_EQ(ini.keys(QStringLiteral("Online")).mid(0, 2),
              QStringList({QStringLiteral("TimeoutMs"), QStringLiteral("Mine")}));
    // Saving the editor's own settings leaves the online section alone.
    ASSERT_TRUE(settingsfile::saveSettings(data.path(), Settings()));
    // These fresh Settings were never given a timeout, so the save must neither put back a default
    // nor remove the 7000 written before.
    EXPECT_EQ(OnlineSettings::load(data.path()).timeoutMs, 7000);
}

// `quillon-cli settings --set` takes every key of the table in one run,
// shows each, and refuses an unknown one with exit code 2, writing nothing.
TEST(SettingsTable, CliSetsEveryKeyOfTheTable)
{
    QTemporaryDir data;
    QStringList args{QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                     QStringLiteral("--write")};
    for (const Entry &e : setini::kTable)
        args << QStringLiteral("--set") << e.path() + QLatin1Char('=') + acceptedTexts(e).first();
    const auto run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const IniFile ini = IniFile::fromBytes(readAll(data.filePath("set.ini")));
    for (const Entry &e : setini::kTable) {
        if (e.key == Key::IconSize)
            continue; // the automatic size choice set after it deletes it
        EXPECT_EQ(setini::text(ini, e.key), acceptedTexts(e).first()) << e.name;
    }

    // `quillon-cli settings --json` shows every key of the table as written.
    const auto shownRun = runCli({QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                                  QStringLiteral("--json")});
    ASSERT_EQ(shownRun.exitCode, 0) << shownRun.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(shownRun.out).object();
    for (const Entry &e : setini::kTable) {
        // An absent section or key gives an undefined value here rather than an error. The checks
        // below then see a fallback, such as -1 for a number or an empty string for a text.
        const QJsonValue v = json[e.sectionName()].toObject()[e.keyName()];
        const QString text = acceptedTexts(e).first();
        // The key is gone from the file, yet a number still has to be shown for it. Only the kind
        // of the value is checked, because acceptedTexts no longer tells which number it is.
        if (e.key == Key::IconSize)
            EXPECT_TRUE(v.isDouble());
        else if (e.type == Type::Number)
            EXPECT_EQ(v.toInteger(-1), text.toInt()) << e.name;
        else if (e.type == Type::Flag)
            EXPECT_EQ(v.toBool(), *setini::parseFlag(text)) << e.name;
        else
            EXPECT_EQ(v.toString(), text) << e.name;
    }

    const QByteArray before = readAll(data.filePath("set.ini"));
    for (const char *unknown : {"Settings/NoSuchKey=1", "Online/NumRow=4", "MIF/Width=1"}) {
        const auto refused = runCli({QStringLiteral("settings"), QStringLiteral("--data"),
                                     data.path(), QStringLiteral("--write"),
                                     QStringLiteral("--set"), QString::fromUtf8(unknown)});
        EXPECT_EQ(refused.exitCode, 2) << unknown;
        // The whole file is compared byte for byte, so a rewrite that kept the values but changed
        // the layout would also fail.
        EXPECT_EQ(readAll(data.filePath("set.ini")), before) << unknown;
    }
}
