// The program's options and their file set.ini in the data folder: reading
// with its defaults and fallbacks, the first-start values, writing with its
// order, spellings and deleted keys, and the daily synchronisation decision.
#pragma once

#include "base/result.h"
#include "mif/miftools.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

struct DtdLookupOptions;

enum class IconSizeChoice { Custom, Automatic };                 // RadioButton7, RadioButton6
enum class IconsPerRowChoice { Three, Four, Custom, Automatic }; // RadioButton1, 2, 5, 8

// Every value of set.ini. A default-constructed value holds what the settings
// window shows before anything is read; keys that a failed read never reached
// keep these values.
struct Settings
{
    // [Settings]
    int selectionSize = 14;           // SelectionSize, TForm2.Edit3
    int selectionColor = 65535;       // SelectionColor, 0x00BBGGRR, TForm2.Shape1 (yellow)
    int selectionHeaderColor = 32896; // SelectionHeaderColor, TForm2.Shape2 (olive)
    int scrollSpeed = 5;              // ScrollSpeed, TForm2.Edit2
    QString iconLabelFont = QStringLiteral("Times New Roman"); // IconLabelFont, edtfontname
    int iconLabelFontSize = 8;                                 // IconLabelFontSize, EdtFontSize
    bool saveInZip = false;                                    // SaveInZip, CheckBox3
    bool autoCheckUpd = false;               // AutoCheckUpd (a variable; first start turns it on)
    bool structureDir = true;                // structureDir, CheckBox4
    bool dtdTake = true;                     // dtdtake, CheckBox6
    bool dtdLabel = false;                   // dtdlabel, CheckBox7
    bool border = false;                     // border, CheckBox8
    QString defLngId = QStringLiteral("16"); // deflngid, Edit4 (text: "01" stays "01")
    IconSizeChoice iconSizeChoice = IconSizeChoice::Custom;   // IconAutoSize
    int iconSize = 72;                                        // IconSize, SpnImsize
    bool ignoreDtdAsk = false;                                // ignoredtdask: stored only
    IconsPerRowChoice iconsPerRow = IconsPerRowChoice::Three; // NumRow
    int customIconsPerRow = 5;                                // Edit5
    bool autoSync = true;                                     // autosync, CheckBox9
    QString langFile;                                         // Langfile ("" = built-in Russian)
    // PlainPane: the text pane without highlighting, the fallback where the
    // rich pane misbehaves (kept from the Wine mode, which Linux does not need).
    bool plainPane = false;
    // PhoneIcons: a tile whose element names an icon of a MIF the opened
    // firmware holds shows that icon, as the phone does.
    bool phoneIcons = true;
    // [MainForm]
    int mainWidth = 345;
    int mainHeight = 562;
    int mainTop = 0;
    int mainLeft = 0;
    // [SVGForm]
    int svgWidth = 523;
    int svgHeight = 486;
    bool compressSvg = false;  // compressvg, TSVGForm.CheckBox1
    bool uncompressSvg = true; // uncompressvg, TSVGForm.CheckBox2

    // Icons per row as set.ini's NumRow holds it: -1 automatic, else the count.
    int numRow() const;
    void setNumRow(int value);

    bool operator==(const Settings &) const = default;
};

namespace settingsfile {

inline const QString kFileName = QStringLiteral("set.ini");
// The minimum width of the main window; wider means extended mode.
constexpr int kMainMinWidth = 345;

// The range of every number set.ini holds: a value outside is clamped into
// it when read, so no hand-edited file can reach the grid's arithmetic with
// an absurd count or size. The settings window's controls and
// `quillon-cli settings --set` take their limits from the same table. NumRow
// also takes -1 (automatic) below its range.
struct IntRange
{
    QString section;
    QString key;
    int minimum = 0;
    int maximum = 0;
    bool contains(int v) const { return v >= minimum && v <= maximum; }
};
constexpr int kMaxIconSize = 512;
constexpr int kMaxIconsPerRow = 64;
constexpr int kAutomaticPerRow = -1;
const QList<IntRange> &rangeTable();
// The range of a key (letter case ignored); nullopt for keys that are no numbers.
std::optional<IntRange> rangeOf(const QString &section, const QString &key);
// value clamped into the key's range (NumRow keeps -1).
int clampToRange(const QString &section, const QString &key, int value);
// Empty when every number of settings lies in its range; else the first key outside.
QString rangeProblem(const Settings &settings);

// Whether a boolean text of set.ini is true: "0" false, any other integer
// true, true/false in any case; nullopt for anything else.
std::optional<bool> parseBool(const QString &text);

// Path of set.ini in dataFolder (an existing file in another letter case wins).
QString settingsPath(const QString &dataFolder);

// What the start needs to know about the machine; tests set it.
struct Machine
{
    int screenWidth = 1024;
    int screenHeight = 768;
    int workAreaHeight = 728;
    QLocale::Language systemLanguage = QLocale::Russian;
    QDateTime now = QDateTime::currentDateTime();
};

struct LoadOutcome
{
    Settings settings;
    bool firstStart = false;   // no set.ini: the first-start values were applied
    bool fellBack = false;     // a read error: the fallback values were applied
    QString errorKey;          // the key whose value stopped the reading
    QDateTime lastRun;         // set.ini's modification time, else Machine::now
    bool extendedMode = false; // the main window is wider than the minimum + 1
    bool autoSyncDue = false;  // the daily synchronisation should start now
};

// The interface language pack a first start chooses: "eng.lng" when the data
// folder holds it and the system language is neither Russian nor Ukrainian;
// else empty (the built-in Russian).
QString firstStartLanguageFile(const QString &dataFolder, QLocale::Language systemLanguage);

// The Langfile an existing set.ini of dataFolder names (empty: the built-in
// Russian); nothing when there is no readable set.ini or it names none.
std::optional<QString> namedLanguageFile(const QString &dataFolder);

// Reads set.ini from dataFolder; never fails (a missing, unreadable or
// garbled file gives the first-start or fallback values).
LoadOutcome loadSettings(const QString &dataFolder, const Machine &machine);

// Writes set.ini into dataFolder atomically, keeping keys the program does
// not own. On failure the message the user sees.
Status saveSettings(const QString &dataFolder, const Settings &settings);
inline const QString kSaveErrorMessage = QStringLiteral(
    "При сохранении настроек программы произошла ошибка записи в файл \"set.ini\"\r\n"
    "Настройки не были сохранены!");

// True when the daily synchronisation is on and today is another day than the
// last run.
bool autoSyncDue(bool autoSync, const QDate &lastRun, const QDate &today);

// The settings under their set.ini names in the reading order, for display:
// integers, booleans and strings, NumRow as -1/3/4/count, IconSize as the
// tile size whichever choice is on.
struct NamedValue
{
    QString section;
    QString key;
    QVariant value;
};
QList<NamedValue> namedValues(const Settings &settings);

// The settings the DTD name lookup follows (dtdtake, dtdlabel, deflngid).
DtdLookupOptions dtdLookupOptions(const Settings &settings);

// [MIF] ToolsDir and ToolLauncher of dataFolder's set.ini (empty when absent).
miftools::Tools mifTools(const QString &dataFolder);
// Sets one key of set.ini (as namedValues names it, letter case ignored)
// from its text: a number inside the key's range, a boolean as set.ini
// writes it, or a text. An unknown key or a value out of range or of the
// wrong kind is refused with a message and settings stay as they were.
Status setNamedValue(Settings &settings, const QString &section, const QString &key,
                     const QString &value);

} // namespace settingsfile
