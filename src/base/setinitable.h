// The one table of set.ini's keys: section, spelling, kind of value, range,
// read default, how the program writes the key and where the settings window
// shows it. The options, the online services' section, the MIF tools and
// `quillon-cli settings` read, clamp and write set.ini through it, so each
// key is spelled here and nowhere else.
#pragma once

#include <QString>
#include <array>
#include <limits>
#include <optional>

class IniFile;

namespace setini {

inline constexpr char kFileName[] = "set.ini";

// In the table's order, which is the reading order: the reading of the
// options stops at the first number that is no number, so the keys before
// it keep what the file says and the later ones are never read.
enum class Key : quint8 {
    SelectionSize,
    SelectionColor,
    SelectionHeaderColor,
    ScrollSpeed,
    IconLabelFont,
    IconLabelFontSize,
    SaveInZip,
    AutoCheckUpd,
    StructureDir,
    DtdTake,
    DtdLabel,
    Border,
    DefLngId,
    IconSize,
    IgnoreDtdAsk,
    NumRow,
    IconAutoSize,
    AutoSync,
    MainWidth,
    MainHeight,
    MainTop,
    MainLeft,
    LangFile,
    SvgWidth,
    SvgHeight,
    CompressSvg,
    UncompressSvg,
    PlainPane,
    PhoneIcons,
    ServerBase,
    ReleaseKey,
    TimeoutMs,
    DeadlineMs,
    SyncByteCapMb,
    SyncPictureCap,
    IconPage,
    AutosyncAsked,
    ToolsDir,
    ToolLauncher,
    Count
};

enum class Type : quint8 {
    Number,         // decimal; clamped into the range when read
    Flag,           // written "-1" or "0"; read "0" false, other integers and "true" true
    Text,           // any text
    FontName,       // a font family, not blank
    LanguageNumber, // a DTD language number, kept as written ("01" stays "01")
    PackName,       // a language pack's file name in the data folder
    ServerAddress,  // http:// or https:// with a host
    WebPage,        // an http:// or https:// page
    PublicKey,      // base64 of the release key's bytes
};

enum class Written : quint8 {
    Always,
    DeletedAtDefault, // deleted while the value is the read default
    NeverDeleted,     // written when not the read default; a stored value stays
    // The tile size counts only for the custom size choice: deleted while
    // the automatic one (IconAutoSize) is on.
    DeletedWhenAutomatic,
};

struct Entry
{
    Key key;
    const char *section;
    const char *name; // the spelling, written as it stands
    Type type;
    int minimum; // Number only
    int maximum;
    const char *defaultText; // the read default, used when the key is missing
    Written written;
    // objectName of the settings window's control, or nullptr: file only.
    const char *shownIn;
    // A value below the range that means "automatic" and is kept (NumRow -1).
    std::optional<int> automatic = std::nullopt;

    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(name); }
    // "Section/Key", as `quillon-cli settings --set` names a key.
    QString path() const { return sectionName() + QLatin1Char('/') + keyName(); }
    constexpr bool accepts(qint64 v) const
    {
        return (v >= minimum && v <= maximum) || (automatic && v == *automatic);
    }
};

constexpr int kAnyInt = std::numeric_limits<int>::max();
// Beyond any desktop, yet safe to add and double.
constexpr int kScreen = 32767;

// clang-format off
inline constexpr std::array<Entry, std::size_t(Key::Count)> kTable = {{
    // key                  section     name                    type                  min  max         default            written                        shown in
    {Key::SelectionSize,       "Settings", "SelectionSize",       Type::Number,         1,  64,         "14",              Written::Always,               "Edit3"},
    // Colours are 0x00BBGGRR bit patterns (a high byte: a system colour), never arithmetic.
    {Key::SelectionColor,      "Settings", "SelectionColor",      Type::Number, -kAnyInt - 1, kAnyInt,  "65535",           Written::Always,               "Shape1"},
    {Key::SelectionHeaderColor,"Settings", "SelectionHeaderColor",Type::Number, -kAnyInt - 1, kAnyInt,  "32896",           Written::Always,               "Shape2"},
    {Key::ScrollSpeed,         "Settings", "ScrollSpeed",         Type::Number,         1,  1000,       "5",               Written::Always,               "Edit2"},
    {Key::IconLabelFont,       "Settings", "IconLabelFont",       Type::FontName,       0,  0,          "Times New Roman", Written::DeletedAtDefault,     "edtfontname"},
    {Key::IconLabelFontSize,   "Settings", "IconLabelFontSize",   Type::Number,         1,  72,         "10",              Written::Always,               "EdtFontSize"},
    {Key::SaveInZip,           "Settings", "SaveInZip",           Type::Flag,           0,  0,          "0",               Written::Always,               "CheckBox3"},
    {Key::AutoCheckUpd,        "Settings", "AutoCheckUpd",        Type::Flag,           0,  0,          "-1",              Written::Always,               nullptr},
    {Key::StructureDir,        "Settings", "structuredir",        Type::Flag,           0,  0,          "1",               Written::Always,               "CheckBox4"},
    {Key::DtdTake,             "Settings", "dtdtake",             Type::Flag,           0,  0,          "1",               Written::Always,               "CheckBox6"},
    {Key::DtdLabel,            "Settings", "dtdlabel",            Type::Flag,           0,  0,          "0",               Written::Always,               "CheckBox7"},
    {Key::Border,              "Settings", "border",              Type::Flag,           0,  0,          "0",               Written::DeletedAtDefault,     "CheckBox8"},
    {Key::DefLngId,            "Settings", "deflngid",            Type::LanguageNumber, 1,  9999,       "16",              Written::Always,               "Edit4"},
    {Key::IconSize,            "Settings", "IconSize",            Type::Number,        10,  512,        "72",              Written::DeletedWhenAutomatic, "SpnImsize"},
    {Key::IgnoreDtdAsk,        "Settings", "ignoredtdask",        Type::Flag,           0,  0,          "0",               Written::NeverDeleted,         nullptr},
    {Key::NumRow,              "Settings", "NumRow",              Type::Number,         1,  64,         "3",               Written::DeletedAtDefault,     "Edit5", -1},
    {Key::IconAutoSize,        "Settings", "IconAutoSize",        Type::Flag,           0,  0,          "0",               Written::DeletedAtDefault,     "RadioButton6"},
    {Key::AutoSync,            "Settings", "autosync",            Type::Flag,           0,  0,          "0",               Written::DeletedAtDefault,     "CheckBox9"},
    {Key::MainWidth,           "MainForm", "Width",               Type::Number,         0,  kScreen,    "345",             Written::Always,               nullptr},
    {Key::MainHeight,          "MainForm", "Height",              Type::Number,         0,  kScreen,    "562",             Written::Always,               nullptr},
    {Key::MainTop,             "MainForm", "Top",                 Type::Number,  -kScreen,  kScreen,    "0",               Written::Always,               nullptr},
    {Key::MainLeft,            "MainForm", "Left",                Type::Number,  -kScreen,  kScreen,    "0",               Written::Always,               nullptr},
    // Read after the main window's keys, as the old program did.
    {Key::LangFile,            "Settings", "Langfile",            Type::PackName,       0,  0,          "",                Written::DeletedAtDefault,     "ComboBox1"},
    {Key::SvgWidth,            "SVGForm",  "Width",               Type::Number,         0,  kScreen,    "523",             Written::Always,               nullptr},
    {Key::SvgHeight,           "SVGForm",  "Height",              Type::Number,         0,  kScreen,    "486",             Written::Always,               nullptr},
    {Key::CompressSvg,         "SVGForm",  "compressvg",          Type::Flag,           0,  0,          "0",               Written::Always,               nullptr},
    {Key::UncompressSvg,       "SVGForm",  "uncompressvg",        Type::Flag,           0,  0,          "-1",              Written::Always,               nullptr},
    // The text pane without highlighting, where the rich pane misbehaves.
    {Key::PlainPane,           "Settings", "PlainPane",           Type::Flag,           0,  0,          "0",               Written::DeletedAtDefault,     "CheckBox11"},
    // A tile whose element names an icon of the firmware's MIFs shows it.
    {Key::PhoneIcons,          "Settings", "PhoneIcons",          Type::Flag,           0,  0,          "-1",              Written::Always,               "CheckBox10"},
    // Empty: no server, nothing is sent.
    {Key::ServerBase,          "Online",   "ServerBase",          Type::ServerAddress,  0,  0,          "",                Written::Always,               "EditServerBase"},
    // Empty: the built-in key (none yet), so no update can be verified.
    {Key::ReleaseKey,          "Online",   "ReleaseKey",          Type::PublicKey,      0,  0,          "",                Written::Always,               nullptr},
    // The longest wait for the next byte of a reply.
    {Key::TimeoutMs,           "Online",   "TimeoutMs",           Type::Number,      1000,  600000,     "30000",           Written::Always,               "EditTimeoutMs"},
    // The longest a whole request may take; 0: four times TimeoutMs.
    {Key::DeadlineMs,          "Online",   "DeadlineMs",          Type::Number,         0,  86400000,   "0",               Written::Always,               nullptr},
    // What one synchronisation may download in pictures.
    {Key::SyncByteCapMb,       "Online",   "SyncByteCapMB",       Type::Number,         1,  4096,       "64",              Written::Always,               nullptr},
    {Key::SyncPictureCap,      "Online",   "SyncPictureCap",      Type::Number,         1,  20000,      "2000",            Written::Always,               nullptr},
    // The web page of icon packs.
    {Key::IconPage,            "Online",   "IconPage",            Type::WebPage,        0,  0,          "",                Written::Always,               nullptr},
    // Whether the user was asked once about the daily synchronisation.
    {Key::AutosyncAsked,       "Online",   "AutosyncAsked",       Type::Flag,           0,  0,          "0",               Written::Always,               nullptr},
    // The folder of the MIF tools and the program that runs them (Wine).
    {Key::ToolsDir,            "MIF",      "ToolsDir",            Type::Text,           0,  0,          "",                Written::Always,               nullptr},
    {Key::ToolLauncher,        "MIF",      "ToolLauncher",        Type::Text,           0,  0,          "",                Written::Always,               nullptr},
}};
// clang-format on

constexpr const Entry &entry(Key key)
{
    return kTable[std::size_t(key)];
}

constexpr bool tableInKeyOrder()
{
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (std::size_t(kTable[i].key) != i)
            return false;
    }
    return true;
}
static_assert(tableInKeyOrder(), "each row of the table sits at its key's index");

// The key of a section and name, letter case ignored.
std::optional<Key> find(const QString &section, const QString &name);

// The read default of a number.
int defaultNumber(Key key);

// value clamped into the key's range (an automatic value is kept).
int clamp(Key key, qint64 value);

// A flag's text: "0" false, any other integer true, true/false in any
// case; nullopt for anything else.
std::optional<bool> parseFlag(const QString &text);
QString flagText(bool on); // "-1" or "0"

// The values of a key in ini: the file's text, else the read default. A
// number left empty takes the default; one that is no number gives nullopt.
QString text(const IniFile &ini, Key key);
std::optional<int> number(const IniFile &ini, Key key);
// A text that is no flag takes the default, as with the usual INI readers.
bool flag(const IniFile &ini, Key key);
bool contains(const IniFile &ini, Key key);

void write(IniFile &ini, Key key, const QString &text);
void remove(IniFile &ini, Key key);

} // namespace setini
