#include "persistence/settingsfile.h"

#include "base/inifile.h"
#include "base/textops.h"
#include "localisation/dtdcatalog.h"
#include "options/languagepack.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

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

const QString kSettings = QStringLiteral("Settings");
const QString kMainForm = QStringLiteral("MainForm");
const QString kSvgForm = QStringLiteral("SVGForm");
const QString kTimesNewRoman = QStringLiteral("Times New Roman");
const QString kEnglishPack = QStringLiteral("eng.lng");

// Data folders copied from Windows may spell a file in another letter case.
QString locate(const QString &folder, const QString &name)
{
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return exact;
}

// Reads keys in order until one holds a value that is not a number; the
// failing key is remembered and every later read is skipped.
class Reader
{
public:
    explicit Reader(const IniFile &ini)
        : m_ini(ini)
    {
    }

    bool failed() const { return !m_errorKey.isEmpty(); }
    const QString &errorKey() const { return m_errorKey; }

    QString text(const QString &section, const QString &key, const QString &def)
    {
        return m_ini.value(section, key, def);
    }

    void integer(const QString &section, const QString &key, const QString &def, int &out)
    {
        if (failed())
            return;
        bool ok = false;
        const int v = text(section, key, def).toInt(&ok, 10);
        if (ok)
            out = clampToRange(section, key, v);
        else
            m_errorKey = key;
    }

    void boolean(const QString &section, const QString &key, bool def, bool &out)
    {
        if (failed())
            return;
        // Text that is neither a number nor true/false is no error, as with
        // the usual INI readers: the key's default applies.
        out = parseBool(text(section, key, {})).value_or(def);
    }

    void string(const QString &section, const QString &key, const QString &def, QString &out)
    {
        if (!failed())
            out = text(section, key, def);
    }

    void iconSize(Settings &s)
    {
        if (failed())
            return;
        const QString t = text(kSettings, QStringLiteral("IconSize"), QStringLiteral("72"));
        if (t.isEmpty()) {
            s.iconSize = 72;
            return;
        }
        s.iconSizeChoice = IconSizeChoice::Custom;
        integer(kSettings, QStringLiteral("IconSize"), QStringLiteral("72"), s.iconSize);
    }

    void numRow(Settings &s)
    {
        int n = 3;
        integer(kSettings, QStringLiteral("NumRow"), QStringLiteral("3"), n);
        if (!failed())
            s.setNumRow(n);
    }

    void iconAutoSize(Settings &s)
    {
        bool on = false;
        boolean(kSettings, QStringLiteral("IconAutoSize"), false, on);
        if (!failed() && on)
            s.iconSizeChoice = IconSizeChoice::Automatic;
    }

private:
    const IniFile &m_ini;
    QString m_errorKey;
};

void readInTableOrder(Reader &r, Settings &s)
{
    r.integer(kSettings, QStringLiteral("SelectionSize"), QStringLiteral("14"), s.selectionSize);
    r.integer(kSettings, QStringLiteral("SelectionColor"), QStringLiteral("65535"),
              s.selectionColor);
    r.integer(kSettings, QStringLiteral("SelectionHeaderColor"), QStringLiteral("32896"),
              s.selectionHeaderColor);
    r.integer(kSettings, QStringLiteral("ScrollSpeed"), QStringLiteral("5"), s.scrollSpeed);
    r.string(kSettings, QStringLiteral("IconLabelFont"), kTimesNewRoman, s.iconLabelFont);
    r.integer(kSettings, QStringLiteral("IconLabelFontSize"), QStringLiteral("10"),
              s.iconLabelFontSize);
    r.boolean(kSettings, QStringLiteral("SaveInZip"), false, s.saveInZip);
    r.boolean(kSettings, QStringLiteral("AutoCheckUpd"), true, s.autoCheckUpd);
    r.boolean(kSettings, QStringLiteral("structuredir"), true, s.structureDir);
    r.boolean(kSettings, QStringLiteral("dtdtake"), true, s.dtdTake);
    r.boolean(kSettings, QStringLiteral("dtdlabel"), false, s.dtdLabel);
    r.boolean(kSettings, QStringLiteral("border"), false, s.border);
    r.string(kSettings, QStringLiteral("deflngid"), QStringLiteral("16"), s.defLngId);
    r.iconSize(s);
    r.boolean(kSettings, QStringLiteral("ignoredtdask"), false, s.ignoreDtdAsk);
    r.numRow(s);
    r.iconAutoSize(s);
    r.boolean(kSettings, QStringLiteral("autosync"), false, s.autoSync);
    r.integer(kMainForm, QStringLiteral("Width"), QStringLiteral("345"), s.mainWidth);
    r.integer(kMainForm, QStringLiteral("Height"), QStringLiteral("562"), s.mainHeight);
    r.integer(kMainForm, QStringLiteral("Top"), QStringLiteral("0"), s.mainTop);
    r.integer(kMainForm, QStringLiteral("Left"), QStringLiteral("0"), s.mainLeft);
    r.string(kSettings, QStringLiteral("Langfile"), QString(), s.langFile);
    r.integer(kSvgForm, QStringLiteral("Width"), QStringLiteral("523"), s.svgWidth);
    r.integer(kSvgForm, QStringLiteral("Height"), QStringLiteral("486"), s.svgHeight);
    r.boolean(kSvgForm, QStringLiteral("compressvg"), false, s.compressSvg);
    r.boolean(kSvgForm, QStringLiteral("uncompressvg"), true, s.uncompressSvg);
    r.boolean(kSettings, QStringLiteral("PlainPane"), false, s.plainPane);
    r.boolean(kSettings, QStringLiteral("PhoneIcons"), true, s.phoneIcons);
}

void applyFallbacks(Settings &s)
{
    s.scrollSpeed = 10;
    s.selectionSize = 12;
    s.selectionColor = 65535;
    s.iconLabelFont = kTimesNewRoman;
    s.iconLabelFontSize = 8;
    s.iconSize = 72;
}

// The settings window's fields cannot hold less than these; a hand-edited
// file with 0 icons per row would otherwise reach the grid's arithmetic.
void applyFieldMinimums(Settings &s)
{
    s.selectionSize = std::max(s.selectionSize, 1);
    s.scrollSpeed = std::max(s.scrollSpeed, 1);
    s.iconLabelFontSize = std::max(s.iconLabelFontSize, 1);
    s.iconSize = std::max(s.iconSize, 10);
    s.customIconsPerRow = std::max(s.customIconsPerRow, 1);
}

} // namespace

QString firstStartLanguageFile(const QString &dataFolder, QLocale::Language systemLanguage)
{
    if (messages::languageFor(systemLanguage) == MessageLanguage::English &&
        QFileInfo(locate(dataFolder, kEnglishPack)).isFile())
        return kEnglishPack;
    return {};
}

std::optional<QString> namedLanguageFile(const QString &dataFolder)
{
    const QString path = locate(dataFolder, kFileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const Result<IniFile> ini = IniFile::load(path);
    if (!ini || !ini.value().contains(kSettings, QStringLiteral("Langfile")))
        return std::nullopt;
    return ini.value().value(kSettings, QStringLiteral("Langfile"), QString());
}

namespace {

// An English interface shows the English names of the DTD files first.
constexpr const char16_t *kEnglishDtdLanguage = u"01";

void applyFirstStart(Settings &s, const QString &dataFolder, const Machine &m)
{
    s.langFile = firstStartLanguageFile(dataFolder, m.systemLanguage);
    if (!s.langFile.isEmpty())
        s.defLngId = QString::fromUtf16(kEnglishDtdLanguage);
    s.iconSize = 72;
    s.autoCheckUpd = true;
    s.mainLeft =
        int(text::roundHalfEven(m.screenWidth / 2.0) - text::roundHalfEven(kMainMinWidth / 2.0));
    if (m.screenHeight < 768) {
        s.mainTop = 30;
        s.mainHeight = m.workAreaHeight - 40;
    } else {
        s.mainTop = 100;
        s.mainHeight = std::min(m.screenHeight - 150, 600);
    }
    s.mainWidth = kMainMinWidth;
}

QString boolText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

void setOrRemove(IniFile &ini, const QString &key, bool keep, const QString &value)
{
    if (keep)
        ini.setValue(kSettings, key, value);
    else
        ini.removeKey(kSettings, key);
}

} // namespace

const QList<IntRange> &rangeTable()
{
    constexpr int kAnyInt = std::numeric_limits<int>::max();
    constexpr int kScreen = 32767; // beyond any desktop, still safe to add and double
    static const QList<IntRange> table = {
        {kSettings, QStringLiteral("SelectionSize"), 1, 64},
        // Colours are bit patterns (high byte: a system colour), never arithmetic.
        {kSettings, QStringLiteral("SelectionColor"), -kAnyInt - 1, kAnyInt},
        {kSettings, QStringLiteral("SelectionHeaderColor"), -kAnyInt - 1, kAnyInt},
        {kSettings, QStringLiteral("ScrollSpeed"), 1, 1000},
        {kSettings, QStringLiteral("IconLabelFontSize"), 1, 72},
        {kSettings, QStringLiteral("IconSize"), 10, kMaxIconSize},
        {kSettings, QStringLiteral("NumRow"), 1, kMaxIconsPerRow},
        {kMainForm, QStringLiteral("Width"), 0, kScreen},
        {kMainForm, QStringLiteral("Height"), 0, kScreen},
        {kMainForm, QStringLiteral("Top"), -kScreen, kScreen},
        {kMainForm, QStringLiteral("Left"), -kScreen, kScreen},
        {kSvgForm, QStringLiteral("Width"), 0, kScreen},
        {kSvgForm, QStringLiteral("Height"), 0, kScreen},
    };
    return table;
}

std::optional<IntRange> rangeOf(const QString &section, const QString &key)
{
    for (const IntRange &r : rangeTable()) {
        if (r.section.compare(section, Qt::CaseInsensitive) == 0 &&
            r.key.compare(key, Qt::CaseInsensitive) == 0)
            return r;
    }
    return std::nullopt;
}

int clampToRange(const QString &section, const QString &key, int value)
{
    const std::optional<IntRange> r = rangeOf(section, key);
    if (!r)
        return value;
    if (value == kAutomaticPerRow && r->key == QLatin1String("NumRow"))
        return value;
    return std::clamp(value, r->minimum, r->maximum);
}

QString rangeProblem(const Settings &s)
{
    const struct
    {
        const QString &section;
        const char *key;
        int value;
    } values[] = {
        {kSettings, "SelectionSize", s.selectionSize},
        {kSettings, "ScrollSpeed", s.scrollSpeed},
        {kSettings, "IconLabelFontSize", s.iconLabelFontSize},
        {kSettings, "IconSize", s.iconSize},
        {kSettings, "NumRow", s.customIconsPerRow},
        {kMainForm, "Width", s.mainWidth},
        {kMainForm, "Height", s.mainHeight},
        {kMainForm, "Top", s.mainTop},
        {kMainForm, "Left", s.mainLeft},
        {kSvgForm, "Width", s.svgWidth},
        {kSvgForm, "Height", s.svgHeight},
    };
    for (const auto &v : values) {
        const QString key = QString::fromLatin1(v.key);
        if (!rangeOf(v.section, key)->contains(v.value))
            return QStringLiteral("%1/%2 = %3 is outside its range")
                .arg(v.section, key)
                .arg(v.value);
    }
    if (s.numRow() != kAutomaticPerRow &&
        !rangeOf(kSettings, QStringLiteral("NumRow"))->contains(s.numRow()))
        return QStringLiteral("NumRow = %1 is outside its range").arg(s.numRow());
    return {};
}

std::optional<bool> parseBool(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        return v != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString settingsPath(const QString &dataFolder)
{
    return locate(dataFolder, kFileName);
}

LoadOutcome loadSettings(const QString &dataFolder, const Machine &machine)
{
    LoadOutcome out;
    out.lastRun = machine.now;
    const QString path = settingsPath(dataFolder);
    const QFileInfo info(path);
    if (info.exists()) {
        out.lastRun = info.lastModified();
        const Result<IniFile> ini = IniFile::load(path);
        if (ini) {
            Reader reader(ini.value());
            readInTableOrder(reader, out.settings);
            // A set.ini written by hand before the first start may name the
            // pack alone: the DTD language follows it as on a first start.
            if (!out.settings.langFile.isEmpty() &&
                !ini.value().contains(kSettings, QStringLiteral("deflngid")))
                out.settings.defLngId = QString::fromUtf16(kEnglishDtdLanguage);
            out.fellBack = reader.failed();
            out.errorKey = reader.errorKey();
        } else {
            out.fellBack = true;
        }
        if (out.fellBack)
            applyFallbacks(out.settings);
        out.settings.svgWidth = std::min(out.settings.svgWidth, machine.screenWidth);
        out.settings.svgHeight = std::min(out.settings.svgHeight, machine.workAreaHeight);
    } else {
        out.firstStart = true;
        applyFirstStart(out.settings, dataFolder, machine);
    }
    applyFieldMinimums(out.settings);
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
    const auto num = [](int v) { return QString::number(v); };

    ini.setValue(kMainForm, QStringLiteral("width"), num(s.mainWidth));
    ini.setValue(kMainForm, QStringLiteral("height"), num(s.mainHeight));
    ini.setValue(kMainForm, QStringLiteral("Top"), num(s.mainTop));
    ini.setValue(kMainForm, QStringLiteral("Left"), num(s.mainLeft));

    ini.setValue(kSvgForm, QStringLiteral("width"), num(s.svgWidth));
    ini.setValue(kSvgForm, QStringLiteral("height"), num(s.svgHeight));
    ini.setValue(kSvgForm, QStringLiteral("compressvg"), boolText(s.compressSvg));
    ini.setValue(kSvgForm, QStringLiteral("uncompressvg"), boolText(s.uncompressSvg));

    ini.setValue(kSettings, QStringLiteral("SelectionSize"), num(s.selectionSize));
    ini.setValue(kSettings, QStringLiteral("SelectionColor"), num(s.selectionColor));
    ini.setValue(kSettings, QStringLiteral("SelectionHeaderColor"), num(s.selectionHeaderColor));
    ini.setValue(kSettings, QStringLiteral("ScrollSpeed"), num(s.scrollSpeed));
    setOrRemove(ini, QStringLiteral("IconLabelFont"), s.iconLabelFont != kTimesNewRoman,
                s.iconLabelFont);
    setOrRemove(ini, QStringLiteral("IconAutoSize"), s.iconSizeChoice == IconSizeChoice::Automatic,
                boolText(true));
    ini.setValue(kSettings, QStringLiteral("IconLabelFontSize"), num(s.iconLabelFontSize));
    ini.setValue(kSettings, QStringLiteral("SaveInZip"), boolText(s.saveInZip));
    ini.setValue(kSettings, QStringLiteral("AutoCheckUpd"), boolText(s.autoCheckUpd));
    ini.setValue(kSettings, QStringLiteral("structureDir"), boolText(s.structureDir));
    ini.setValue(kSettings, QStringLiteral("dtdtake"), boolText(s.dtdTake));
    ini.setValue(kSettings, QStringLiteral("dtdlabel"), boolText(s.dtdLabel));
    ini.setValue(kSettings, QStringLiteral("deflngid"), s.defLngId);
    // Written when true and never deleted, so a stored true outlives a false.
    if (s.ignoreDtdAsk)
        ini.setValue(kSettings, QStringLiteral("ignoredtdask"), boolText(true));
    setOrRemove(ini, QStringLiteral("IconSize"), s.iconSizeChoice == IconSizeChoice::Custom,
                num(s.iconSize));
    setOrRemove(ini, QStringLiteral("NumRow"), s.numRow() != 3, num(s.numRow()));
    setOrRemove(ini, QStringLiteral("border"), s.border, boolText(true));
    setOrRemove(ini, QStringLiteral("autosync"), s.autoSync, boolText(true));
    setOrRemove(ini, QStringLiteral("PlainPane"), s.plainPane, boolText(true));
    setOrRemove(ini, QStringLiteral("Langfile"), !s.langFile.isEmpty(), s.langFile);
    ini.setValue(kSettings, QStringLiteral("PhoneIcons"),
                 s.phoneIcons ? QStringLiteral("1") : QStringLiteral("0"));

    if (!ini.save(path))
        return Status::failure(kSaveErrorMessage);
    return Status::success();
}

bool autoSyncDue(bool autoSync, const QDate &lastRun, const QDate &today)
{
    return autoSync && lastRun != today;
}

QList<NamedValue> namedValues(const Settings &s)
{
    return {
        {kSettings, QStringLiteral("SelectionSize"), s.selectionSize},
        {kSettings, QStringLiteral("SelectionColor"), s.selectionColor},
        {kSettings, QStringLiteral("SelectionHeaderColor"), s.selectionHeaderColor},
        {kSettings, QStringLiteral("ScrollSpeed"), s.scrollSpeed},
        {kSettings, QStringLiteral("IconLabelFont"), s.iconLabelFont},
        {kSettings, QStringLiteral("IconLabelFontSize"), s.iconLabelFontSize},
        {kSettings, QStringLiteral("SaveInZip"), s.saveInZip},
        {kSettings, QStringLiteral("AutoCheckUpd"), s.autoCheckUpd},
        {kSettings, QStringLiteral("structuredir"), s.structureDir},
        {kSettings, QStringLiteral("dtdtake"), s.dtdTake},
        {kSettings, QStringLiteral("dtdlabel"), s.dtdLabel},
        {kSettings, QStringLiteral("border"), s.border},
        {kSettings, QStringLiteral("deflngid"), s.defLngId},
        {kSettings, QStringLiteral("IconSize"), s.iconSize},
        {kSettings, QStringLiteral("ignoredtdask"), s.ignoreDtdAsk},
        {kSettings, QStringLiteral("NumRow"), s.numRow()},
        {kSettings, QStringLiteral("IconAutoSize"), s.iconSizeChoice == IconSizeChoice::Automatic},
        {kSettings, QStringLiteral("autosync"), s.autoSync},
        {kSettings, QStringLiteral("Langfile"), s.langFile},
        {kSettings, QStringLiteral("PlainPane"), s.plainPane},
        {kSettings, QStringLiteral("PhoneIcons"), s.phoneIcons},
        {kMainForm, QStringLiteral("Width"), s.mainWidth},
        {kMainForm, QStringLiteral("Height"), s.mainHeight},
        {kMainForm, QStringLiteral("Top"), s.mainTop},
        {kMainForm, QStringLiteral("Left"), s.mainLeft},
        {kSvgForm, QStringLiteral("Width"), s.svgWidth},
        {kSvgForm, QStringLiteral("Height"), s.svgHeight},
        {kSvgForm, QStringLiteral("compressvg"), s.compressSvg},
        {kSvgForm, QStringLiteral("uncompressvg"), s.uncompressSvg},
    };
}

DtdLookupOptions dtdLookupOptions(const Settings &settings)
{
    return {settings.dtdTake, settings.dtdLabel, settings.defLngId};
}

miftools::Tools mifTools(const QString &dataFolder)
{
    miftools::Tools tools;
    const Result<IniFile> ini = IniFile::load(settingsPath(dataFolder));
    if (!ini)
        return tools;
    tools.folder = ini.value().value(QStringLiteral("MIF"), QStringLiteral("ToolsDir"), QString());
    tools.launcher =
        ini.value().value(QStringLiteral("MIF"), QStringLiteral("ToolLauncher"), QString());
    return tools;
}

Status setNamedValue(Settings &s, const QString &section, const QString &key, const QString &value)
{
    const QList<NamedValue> named = namedValues(s);
    const auto it = std::find_if(named.cbegin(), named.cend(), [&](const NamedValue &nv) {
        return nv.section.compare(section, Qt::CaseInsensitive) == 0 &&
               nv.key.compare(key, Qt::CaseInsensitive) == 0;
    });
    if (it == named.cend())
        return Status::failure(QStringLiteral("unknown setting %1/%2").arg(section, key));
    const QString name = it->section + QLatin1Char('/') + it->key;

    if (it->value.typeId() == QMetaType::Bool) {
        const std::optional<bool> on = parseBool(value);
        if (!on)
            return Status::failure(
                QStringLiteral("%1 takes true or false, not \"%2\"").arg(name, value));
        const std::pair<const char *, bool Settings::*> flags[] = {
            {"SaveInZip", &Settings::saveInZip},       {"AutoCheckUpd", &Settings::autoCheckUpd},
            {"structuredir", &Settings::structureDir}, {"dtdtake", &Settings::dtdTake},
            {"dtdlabel", &Settings::dtdLabel},         {"border", &Settings::border},
            {"ignoredtdask", &Settings::ignoreDtdAsk}, {"autosync", &Settings::autoSync},
            {"compressvg", &Settings::compressSvg},    {"uncompressvg", &Settings::uncompressSvg},
            {"PlainPane", &Settings::plainPane},       {"PhoneIcons", &Settings::phoneIcons},
        };
        if (it->key == QLatin1String("IconAutoSize")) {
            s.iconSizeChoice = *on ? IconSizeChoice::Automatic : IconSizeChoice::Custom;
            return Status::success();
        }
        for (const auto &[k, member] : flags) {
            if (it->key == QLatin1String(k))
                s.*member = *on;
        }
        return Status::success();
    }
    if (it->value.typeId() == QMetaType::Int) {
        bool ok = false;
        const int v = text::trimmed(value).toInt(&ok);
        const std::optional<IntRange> range = rangeOf(it->section, it->key);
        const bool automatic = it->key == QLatin1String("NumRow") && v == kAutomaticPerRow;
        if (!ok || (range && !range->contains(v) && !automatic))
            return Status::failure(
                range ? QStringLiteral("%1 takes a whole number from %2 to %3%4, not \"%5\"")
                            .arg(name)
                            .arg(range->minimum)
                            .arg(range->maximum)
                            .arg(it->key == QLatin1String("NumRow") ? QStringLiteral(" or -1")
                                                                    : QString(),
                                 value)
                      : QStringLiteral("%1 takes a whole number, not \"%2\"").arg(name, value));
        const std::pair<QString, int Settings::*> numbers[] = {
            {kSettings + QStringLiteral("/SelectionSize"), &Settings::selectionSize},
            {kSettings + QStringLiteral("/SelectionColor"), &Settings::selectionColor},
            {kSettings + QStringLiteral("/SelectionHeaderColor"), &Settings::selectionHeaderColor},
            {kSettings + QStringLiteral("/ScrollSpeed"), &Settings::scrollSpeed},
            {kSettings + QStringLiteral("/IconLabelFontSize"), &Settings::iconLabelFontSize},
            {kMainForm + QStringLiteral("/Width"), &Settings::mainWidth},
            {kMainForm + QStringLiteral("/Height"), &Settings::mainHeight},
            {kMainForm + QStringLiteral("/Top"), &Settings::mainTop},
            {kMainForm + QStringLiteral("/Left"), &Settings::mainLeft},
            {kSvgForm + QStringLiteral("/Width"), &Settings::svgWidth},
            {kSvgForm + QStringLiteral("/Height"), &Settings::svgHeight},
        };
        if (it->key == QLatin1String("NumRow")) {
            s.setNumRow(v);
        } else if (it->key == QLatin1String("IconSize")) {
            s.iconSize = v;
            s.iconSizeChoice = IconSizeChoice::Custom; // a stored size is a chosen one
        }
        for (const auto &[k, member] : numbers) {
            if (name == k)
                s.*member = v;
        }
        return Status::success();
    }
    if (it->key == QLatin1String("IconLabelFont")) {
        if (text::trimmed(value).isEmpty())
            return Status::failure(QStringLiteral("%1 needs a font name").arg(name));
        s.iconLabelFont = text::trimmed(value);
    } else if (it->key == QLatin1String("deflngid")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 1 || value.size() > 4)
            return Status::failure(
                QStringLiteral("%1 takes a language number, not \"%2\"").arg(name, value));
        s.defLngId = value;
    } else if (it->key == QLatin1String("Langfile")) {
        if (!value.isEmpty() && !languagepacks::isAcceptablePackName(value))
            return Status::failure(
                QStringLiteral("%1 takes a file name ending in .lng in the data folder, not \"%2\"")
                    .arg(name, value));
        s.langFile = value;
    }
    return Status::success();
}

} // namespace settingsfile
