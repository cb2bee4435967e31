/*
 * Carries the options between a Settings value, the set.ini file and texts given by key name, with
 * the table in setini deciding type, range and order. kFields links a table key to a getter and a
 * setter, so loading, saving, listing and setting by name all go from entry to field to QVariant.
 * A key without a field takes another path: setNamedValue parks its text in setByName, and
 * saveSettings writes that out after the table loop. Loading starts from a default Settings, lays
 * the file, fallback or first-start values over it, and derives extended mode and the sync
 * decision last.
 */
#include "persistence/settingsfile.h"

#include "base/inifile.h"
#include "base/textops.h"
#include "localisation/dtdcatalog.h"
#include "online/onlinesettings.h"
#include "online/release.h"
#include "options/languagepack.h"
#include "platform/datafolder.h"

#include <QFileInfo>
#include <algorithm>
#include <type_traits>

// The fixed choices answer by themselves; customIconsPerRow counts only under Custom, so it may
// hold an old number the rest of the time.
int Settings::numRow() const
{
    switch (iconsPerRow) {
    case IconsPerRowChoice::Automatic:
        return -1;
    case IconsPerRowChoice::Three:
        return 3;
    case IconsPerRowChoice::Four:
        return 4;
    case IconsPerRowChoice::Custom:
        break;
    }
    return customIconsPerRow;
}

// Reverse of numRow. A custom count of 3 or 4 turns into the fixed choice, so it does not come
// back as Custom after a save and a load. Other numbers are stored unchecked, so the range has to
// be tested before the call, as parsedValue does.
void Settings::setNumRow(int value)
{
    if (value == -1) {
        iconsPerRow = IconsPerRowChoice::Automatic;
    } else if (value == 3) {
        iconsPerRow = IconsPerRowChoice::Three;
    } else if (value == 4) {
        iconsPerRow = IconsPerRowChoice::Four;
    } else {
        iconsPerRow = IconsPerRowChoice::Custom;
        customIconsPerRow = value;
    }
}

namespace settingsfile {

namespace {

using setini::Entry;
using setini::Key;
using setini::Type;
using setini::Written;

// Where a key of the options lives in Settings, as the table's kind of
// value: int for numbers, bool for flags, QString for texts. Keys without a
// field here ([Online], [MIF]) are read by their own owners.
struct Field
{
    Key key;
    QVariant (*get)(const Settings &);
    void (*set)(Settings &, const QVariant &);
};

// Member is a template argument, so the lambdas capture nothing and convert to the plain function
// pointers of Field. The setter asks the QVariant for the member's own type; a variant that cannot
// convert gives 0, false or an empty text without any error, so the member must suit the type the
// table gives its key.
template<auto Member>
constexpr Field field(Key key)
{
    using T = std::remove_cvref_t<decltype(std::declval<Settings &>().*Member)>;
    return {key, [](const Settings &s) { return QVariant::fromValue(s.*Member); },
            [](Settings &s, const QVariant &v) { s.*Member = v.value<T>(); }};
}

// The order here matters to keyOutOfRange alone, which reports the first hit; reading and writing
// follow setini::kTable. A key left out of this list is skipped by load and save, and
// setNamedValue puts it into setByName instead.
constexpr Field kFields[] = {
    field<&Settings::selectionSize>(Key::SelectionSize),
    field<&Settings::selectionColor>(Key::SelectionColor),
    field<&Settings::selectionHeaderColor>(Key::SelectionHeaderColor),
    field<&Settings::scrollSpeed>(Key::ScrollSpeed),
    field<&Settings::iconLabelFont>(Key::IconLabelFont),
    field<&Settings::iconLabelFontSize>(Key::IconLabelFontSize),
    field<&Settings::saveInZip>(Key::SaveInZip),
    field<&Settings::autoCheckUpd>(Key::AutoCheckUpd),
    field<&Settings::structureDir>(Key::StructureDir),
    field<&Settings::dtdTake>(Key::DtdTake),
    field<&Settings::dtdLabel>(Key::DtdLabel),
    field<&Settings::border>(Key::Border),
    field<&Settings::defLngId>(Key::DefLngId),
    // A stored size is a chosen one: it selects the custom size choice.
    {Key::IconSize, [](const Settings &s) { return QVariant(s.iconSize); },
     [](Settings &s, const QVariant &v) {
         s.iconSize = v.toInt();
         s.iconSizeChoice = IconSizeChoice::Custom;
     }},
    field<&Settings::ignoreDtdAsk>(Key::IgnoreDtdAsk),
    {Key::NumRow, [](const Settings &s) { return QVariant(s.numRow()); },
     [](Settings &s, const QVariant &v) { s.setNumRow(v.toInt()); }},
    {Key::IconAutoSize,
     [](const Settings &s) { return QVariant(s.iconSizeChoice == IconSizeChoice::Automatic); },
     [](Settings &s, const QVariant &v) {
         // The IconSize setter writes iconSizeChoice too, so the key applied last decides:
         // IconSize and then IconAutoSize on gives Automatic, the other way round gives Custom.
         s.iconSizeChoice = v.toBool() ? IconSizeChoice::Automatic : IconSizeChoice::Custom;
     }},
    field<&Settings::autoSync>(Key::AutoSync),
    field<&Settings::mainWidth>(Key::MainWidth),
    field<&Settings::mainHeight>(Key::MainHeight),
    field<&Settings::mainTop>(Key::MainTop),
    field<&Settings::mainLeft>(Key::MainLeft),
    field<&Settings::langFile>(Key::LangFile),
    field<&Settings::svgWidth>(Key::SvgWidth),
    field<&Settings::svgHeight>(Key::SvgHeight),
    field<&Settings::compressSvg>(Key::CompressSvg),
    field<&Settings::uncompressSvg>(Key::UncompressSvg),
    field<&Settings::plainPane>(Key::PlainPane),
    field<&Settings::phoneIcons>(Key::PhoneIcons),
};

// A null result is an ordinary answer: it marks a key that Settings has no member for.
const Field *fieldOf(Key key)
{
    for (const Field &f : kFields) {
        if (f.key == key)
            return &f;
    }
    return nullptr;
}

const QString kTimesNewRoman = QString::fromLatin1(setini::entry(Key::IconLabelFont).defaultText);

// The text a value is written as.
QString textOf(const Entry &e, const QVariant &v)
{
    switch (e.type) {
    case Type::Number:
        return QString::number(v.toInt());
    case Type::Flag:
        return setini::flagText(v.toBool());
    default:
        // Text kinds keep their spelling, so a language number "01" is not shortened to "1".
        return v.toString();
    }
}

// Numbers and flags are compared by value, not by spelling. A flag default that parseFlag cannot
// read counts as off.
bool atDefault(const Entry &e, const QVariant &v)
{
    const QString def = QString::fromLatin1(e.defaultText);
    switch (e.type) {
    case Type::Number:
        return v.toInt() == def.toInt();
    case Type::Flag:
        return v.toBool() == setini::parseFlag(def).value_or(false);
    default:
        return v.toString() == def;
    }
}

// Reads the options in the table's order until a number is no number; the
// failing key is returned and every later key is left unread.
QString readInTableOrder(const IniFile &ini, Settings &s)
{
    for (const Entry &e : setini::kTable) {
        const Field *f = fieldOf(e.key);
        // Skipped before its value is looked at, so a bad number under a key without a field
        // cannot stop the reading.
        if (!f)
            continue;
        QVariant v;
        if (e.type == Type::Number) {
            // No value means the text is not a number. Fields set in earlier rounds keep what was
            // read.
            const std::optional<int> n = setini::number(ini, e.key);
            if (!n)
                return e.keyName();
            v = *n;
        } else if (e.type == Type::Flag) {
            v = setini::flag(ini, e.key);
        } else {
            v = setini::text(ini, e.key);
        }
        f->set(s, v);
    }
    // An empty name tells loadSettings that the whole table was read.
    return {};
}

// Overwrites these six fields even when the file gave good values for them: a selection size of 20
// read before a later bad number still ends as 12. Other fields keep what was read, or their
// defaults.
void applyFallbacks(Settings &s)
{
    s.scrollSpeed = 10;
    s.selectionSize = 12;
    s.selectionColor = 65535;
    s.iconLabelFont = kTimesNewRoman;
    s.iconLabelFontSize = 8;
    s.iconSize = 72;
}

// An English interface shows the English names of the DTD files first.
constexpr const char16_t *kEnglishDtdLanguage = u"01";

void applyFirstStart(Settings &s, const QString &dataFolder, const Machine &m)
{
    s.langFile = firstStartLanguageFile(dataFolder, m.systemLanguage);
    // Without a pack the default language number of Settings stays.
    if (!s.langFile.isEmpty())
        s.defLngId = QString::fromUtf16(kEnglishDtdLanguage);
    s.iconSize = 72;
    s.autoCheckUpd = true;
    // Centres the window, rounding each half on its own: a screen of 1024 gives 512, the window's
    // 172.5 rounds to the even 172, and the left edge is 340.
    s.mainLeft =
        int(text::roundHalfEven(m.screenWidth / 2.0) - text::roundHalfEven(kMainMinWidth / 2.0));
    // A low screen sizes the window from the work area: a work area of 560 gives a height of 520.
    // At a screen height of 768 the other branch has 768 - 150 = 618, which is capped at 600.
    if (m.screenHeight < 768) {
        s.mainTop = 30;
        s.mainHeight = m.workAreaHeight - 40;
    } else {
        s.mainTop = 100;
        s.mainHeight = std::min(m.screenHeight - 150, 600);
    }
    s.mainWidth = kMainMinWidth;
}

Status refused(msg::Key key, const Entry &e, const QString &value)
{
    return Status::failure(Message(key, e.path(), value));
}

// value as the key's kind of value, or why it is refused.
Result<QVariant> parsedValue(const Entry &e, const QString &value)
{
    // Plain texts, language numbers and pack names use the untrimmed value below. Refusals that
    // quote the value show it as it was given.
    const QString trimmed = text::trimmed(value);
    switch (e.type) {
    case Type::Number: {
        bool ok = false;
        // Parsed in 64 bits and narrowed to int only after accepts has agreed.
        const qint64 n = trimmed.toLongLong(&ok);
        if (ok && e.accepts(n))
            return QVariant(int(n));
        // A key with an automatic value, such as -1 for NumRow, names it in the refusal beside the
        // range.
        if (e.automatic)
            return Result<QVariant>::failure(Message(msg::SettingNeedsCountOrAutomatic, e.path(),
                                                     e.minimum, e.maximum, *e.automatic, value));
        return Result<QVariant>::failure(
            Message(msg::SettingNeedsNumber, e.path(), e.minimum, e.maximum, value));
    }
    case Type::Flag:
        if (const std::optional<bool> on = setini::parseFlag(trimmed))
            return QVariant(*on);
        return Result<QVariant>::failure(refused(msg::SettingNeedsFlag, e, value));
    case Type::Text:
        return QVariant(value);
    case Type::FontName:
        if (trimmed.isEmpty())
            return Result<QVariant>::failure(Message(msg::SettingNeedsFontName, e.path()));
        return QVariant(trimmed);
    case Type::LanguageNumber: {
        bool ok = false;
        const int n = value.toInt(&ok);
        // The length test limits leading zeros: with a maximum of two digits "01" passes, but
        // "001" is refused although it is also 1. The text itself is returned, zeros included.
        if (!ok || !e.accepts(n) || value.size() > QString::number(e.maximum).size())
            return Result<QVariant>::failure(
                Message(msg::SettingNeedsLanguageNumber, e.path(), e.minimum, e.maximum, value));
        return QVariant(value);
    }
    case Type::PackName:
        // Empty is allowed, since it selects the built-in language.
        if (!value.isEmpty() && !languagepacks::isAcceptablePackName(value))
            return Result<QVariant>::failure(refused(msg::SettingNeedsPackName, e, value));
        return QVariant(value);
    case Type::ServerAddress: {
        if (trimmed.isEmpty())
            return QVariant(QString());
        // What is kept is the text checkedBase returns, not the one typed; a web page below is
        // only checked and keeps its trimmed text.
        const Result<QString> base = OnlineSettings::checkedBase(trimmed);
        if (!base)
            return Result<QVariant>::failure(base.status());
        return QVariant(base.value());
    }
    case Type::WebPage:
        if (!trimmed.isEmpty() && !OnlineSettings::checkedPage(trimmed).isValid())
            return Result<QVariant>::failure(refused(msg::SettingNeedsWebPage, e, value));
        return QVariant(trimmed);
    case Type::PublicKey: {
        if (trimmed.isEmpty())
            return QVariant(QString());
        // Strict decoding makes a stray character an error instead of skipping it. The size test
        // counts decoded bytes, not characters, and the text is what gets stored.
        const auto decoded = QByteArray::fromBase64Encoding(
            trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != release::kPublicKeyBytes)
            return Result<QVariant>::failure(
                Message(msg::SettingNeedsPublicKey, e.path(), release::kPublicKeyBytes, value));
        return QVariant(trimmed);
    }
    }
    return QVariant(value);
}

} // namespace

// The pack must already lie in the data folder, which is why prepareDataFolder copies the missing
// defaults before it asks.
QString firstStartLanguageFile(const QString &dataFolder, QLocale::Language systemLanguage)
{
    if (messages::languageFor(systemLanguage) == MessageLanguage::English &&
        QFileInfo(platform::dataFile(dataFolder, languagepacks::kEnglishPack)).isFile())
        return languagepacks::kEnglishPack;
    return {};
}

std::optional<QString> namedLanguageFile(const QString &dataFolder)
{
    const QString path = settingsPath(dataFolder);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const Result<IniFile> ini = IniFile::load(path);
    // The key's presence is tested apart from its text, because callers treat an empty name
    // (built-in Russian) differently from no name (go by the system language).
    if (!ini || !setini::contains(ini.value(), Key::LangFile))
        return std::nullopt;
    return setini::text(ini.value(), Key::LangFile);
}

// Values are tested as the getters give them, so NumRow is judged as -1, 3, 4 or the custom count,
// and the icon size is judged even while the automatic size is on.
std::optional<setini::Key> keyOutOfRange(const Settings &s)
{
    for (const Field &f : kFields) {
        const Entry &e = setini::entry(f.key);
        if (e.type == Type::Number && !e.accepts(f.get(s).toInt()))
            return f.key;
    }
    return std::nullopt;
}

QString settingsPath(const QString &dataFolder)
{
    return platform::dataFile(dataFolder, kFileName);
}

LoadOutcome loadSettings(const QString &dataFolder, const Machine &machine)
{
    LoadOutcome out;
    // On a first start last run and today are then the same day, so no synchronisation is due.
    out.lastRun = machine.now;
    const QString path = settingsPath(dataFolder);
    const QFileInfo info(path);
    if (info.exists()) {
        // The file's modification time stands for the last run, so each successful save moves that
        // day forward.
        out.lastRun = info.lastModified();
        const Result<IniFile> ini = IniFile::load(path);
        if (ini) {
            out.errorKey = readInTableOrder(ini.value(), out.settings);
            // A set.ini written by hand before the first start may name the
            // pack alone: the DTD language follows it as on a first start.
            if (!out.settings.langFile.isEmpty() && !setini::contains(ini.value(), Key::DefLngId))
                out.settings.defLngId = QString::fromUtf16(kEnglishDtdLanguage);
            out.fellBack = !out.errorKey.isEmpty();
        } else {
            out.fellBack = true;
        }
        if (out.fellBack)
            applyFallbacks(out.settings);
        // Fits sizes stored on a larger screen to this one: a width of 1920 becomes 1024 on a
        // screen 1024 wide. It comes after the fallbacks and is not applied on a first start.
        out.settings.svgWidth = std::min(out.settings.svgWidth, machine.screenWidth);
        out.settings.svgHeight = std::min(out.settings.svgHeight, machine.workAreaHeight);
    } else {
        out.firstStart = true;
        applyFirstStart(out.settings, dataFolder, machine);
    }
    // One pixel of slack: 346 is still the normal window, 347 is extended.
    out.extendedMode = out.settings.mainWidth > kMainMinWidth + 1;
    out.autoSyncDue = autoSyncDue(out.settings.autoSync, out.lastRun.date(), machine.now.date());
    return out;
}

Status saveSettings(const QString &dataFolder, const Settings &s)
{
    const QString path = settingsPath(dataFolder);
    IniFile ini;
    // Keys the program does not own (and the user's layout) survive a save.
    if (QFileInfo(path).isFile()) {
        if (Result<IniFile> existing = IniFile::load(path))
            ini = existing.take();
    }
    // IconAutoSize has an entry in kFields, so the pointer needs no null test; removing that entry
    // would break this line.
    const bool automaticSize = fieldOf(Key::IconAutoSize)->get(s).toBool();
    for (const Entry &e : setini::kTable) {
        const Field *f = fieldOf(e.key);
        if (!f)
            continue;
        const QVariant v = f->get(s);
        switch (e.written) {
        case Written::Always:
            setini::write(ini, e.key, textOf(e, v));
            break;
        case Written::DeletedAtDefault:
            // Removing the key also clears an older value that the file may still hold.
            if (atDefault(e, v))
                setini::remove(ini, e.key);
            else
                setini::write(ini, e.key, textOf(e, v));
            break;
        case Written::NeverDeleted:
            // At the default the file is left alone: no line is added, and one already there stays
            // as it is.
            if (!atDefault(e, v))
                setini::write(ini, e.key, textOf(e, v));
            break;
        case Written::DeletedWhenAutomatic:
            // The size choice decides here, not whether the value equals its default.
            if (automaticSize)
                setini::remove(ini, e.key);
            else
                setini::write(ini, e.key, textOf(e, v));
            break;
        }
    }
    // The loop above skipped these keys because they have no field. Their texts were already
    // checked and spelled by setNamedValue.
    for (const auto &[key, text] : s.setByName)
        setini::write(ini, key, text);

    if (!ini.save(path))
        return Status::failure(Message(msg::SaveSettingsFailed));
    return Status::success();
}

// Compares calendar days, not hours: a last run at 23:50 makes a start at 00:10 due. A last run
// dated after today counts as another day too.
bool autoSyncDue(bool autoSync, const QDate &lastRun, const QDate &today)
{
    return autoSync && lastRun != today;
}

QList<NamedValue> namedValues(const Settings &s, const QString &dataFolder)
{
    IniFile file;
    if (!dataFolder.isEmpty()) {
        if (Result<IniFile> ini = IniFile::load(settingsPath(dataFolder)))
            file = ini.take();
    }
    const auto valueOf = [&](const Entry &e) -> std::optional<QVariant> {
        // Options come from the Settings passed in, so changes not yet saved are listed.
        if (const Field *f = fieldOf(e.key))
            return f->get(s);
        if (dataFolder.isEmpty())
            return std::nullopt;
        // A value that is no number shows the key's default here, while in loadSettings it ends
        // the reading.
        if (e.type == Type::Number)
            return QVariant(setini::number(file, e.key).value_or(setini::defaultNumber(e.key)));
        if (e.type == Type::Flag)
            return QVariant(setini::flag(file, e.key));
        return QVariant(setini::text(file, e.key));
    };
    // Sections are listed by first appearance and then filled one at a time, so table entries in
    // sections A, B, A come out as A, A, B.
    QStringList sections;
    for (const Entry &e : setini::kTable) {
        if (!sections.contains(e.sectionName()))
            sections.append(e.sectionName());
    }
    QList<NamedValue> named;
    for (const QString &section : sections) {
        for (const Entry &e : setini::kTable) {
            if (e.sectionName() != section)
                continue;
            if (const std::optional<QVariant> v = valueOf(e))
                named.append({section, e.keyName(), *v});
        }
    }
    return named;
}

DtdLookupOptions dtdLookupOptions(const Settings &settings)
{
    // Filled by position: the first two are both bool, so swapping them would still compile.
    return {settings.dtdTake, settings.dtdLabel, settings.defLngId};
}

// Reads the file itself, so a value waiting in setByName is not seen until it has been saved.
miftools::Tools mifTools(const QString &dataFolder)
{
    miftools::Tools tools;
    const Result<IniFile> ini = IniFile::load(settingsPath(dataFolder));
    if (!ini)
        return tools;
    tools.folder = setini::text(ini.value(), Key::ToolsDir);
    tools.launcher = setini::text(ini.value(), Key::ToolLauncher);
    return tools;
}

Status setNamedValue(Settings &s, const QString &section, const QString &key, const QString &value)
{
    const std::optional<Key> found = setini::find(section, key);
    if (!found)
        return Status::failure(Message(msg::SettingUnknown, section + QLatin1Char('/') + key));
    const Entry &e = setini::entry(*found);
    // Parsing comes before any change to s, which is what leaves the settings untouched on a
    // refusal.
    const Result<QVariant> parsed = parsedValue(e, value);
    if (!parsed)
        return parsed.status();
    if (const Field *f = fieldOf(e.key)) {
        // The setter's side effects apply as well: setting IconSize by name also selects the
        // custom size.
        f->set(s, parsed.value());
        return Status::success();
    }
    const QString text = textOf(e, parsed.value());
    // Keeps one entry per key: setting the same key twice replaces the first text in its place.
    const auto same = [&e](const auto &set) { return set.first == e.key; };
    if (auto it = std::find_if(s.setByName.begin(), s.setByName.end(), same);
        it != s.setByName.end())
        it->second = text;
    else
        s.setByName.append({e.key, text});
    return Status::success();
}

} // namespace settingsfile
