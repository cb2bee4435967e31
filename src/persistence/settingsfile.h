// The program's options and their file set.ini in the data folder: reading
// with its defaults and fallbacks, the first-start values, writing with its
// order, spellings and deleted keys, and the daily synchronisation decision.
#pragma once

#include "base/result.h"
#include "base/setinitable.h"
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

// The options set.ini holds, as the rest of the program uses them; which key
// is which field, and how each is read and written, comes from the table of
// set.ini keys (base/setinitable.h). A default-constructed value holds what
// the settings window shows before anything is read; keys that a failed read
// never reached keep these values.
struct Settings
{
    int selectionSize = 14;
    int selectionColor = 65535;       // 0x00BBGGRR: yellow
    int selectionHeaderColor = 32896; // olive
    int scrollSpeed = 5;
    QString iconLabelFont = QStringLiteral("Times New Roman");
    int iconLabelFontSize = 8;
    bool saveInZip = false;
    bool autoCheckUpd = false; // a variable of the start; the first start turns it on
    bool structureDir = true;
    bool dtdTake = true;
    bool dtdLabel = false;
    bool border = false;
    QString defLngId = QStringLiteral("16"); // text: "01" stays "01"
    IconSizeChoice iconSizeChoice = IconSizeChoice::Custom;
    int iconSize = 72;
    bool ignoreDtdAsk = false; // stored only
    IconsPerRowChoice iconsPerRow = IconsPerRowChoice::Three;
    int customIconsPerRow = 5;
    bool autoSync = true;
    QString langFile; // "" = built-in Russian
    bool plainPane = false;
    bool phoneIcons = true;
    int mainWidth = 345;
    int mainHeight = 562;
    int mainTop = 0;
    int mainLeft = 0;
    int svgWidth = 523;
    int svgHeight = 486;
    bool compressSvg = false;
    bool uncompressSvg = true;
    // Keys whose readers live elsewhere ([Online], [MIF]) as a set-by-name
    // gave them: saveSettings writes them as they are. Nothing else fills
    // it, so the editor never writes back values it did not change.
    QList<std::pair<setini::Key, QString>> setByName;

    // Icons per row as set.ini's NumRow holds it: -1 automatic, else the count.
    int numRow() const;
    void setNumRow(int value);

    bool operator==(const Settings &) const = default;
};

namespace settingsfile {

inline const QString kFileName = QString::fromLatin1(setini::kFileName);
// The minimum width of the main window; wider means extended mode.
constexpr int kMainMinWidth = 345;

// Every number is clamped into the table's range when read, so no
// hand-edited file can reach the grid's arithmetic with an absurd count or
// size; the settings window's controls and `quillon-cli settings --set`
// take their limits from the same table.
constexpr int kMaxIconSize = setini::entry(setini::Key::IconSize).maximum;
constexpr int kMaxIconsPerRow = setini::entry(setini::Key::NumRow).maximum;
constexpr int kAutomaticPerRow = *setini::entry(setini::Key::NumRow).automatic;
// The first number of settings outside its range, nullopt when all lie in it.
std::optional<setini::Key> keyOutOfRange(const Settings &settings);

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

// Writes set.ini into dataFolder atomically in the table's order, keeping
// keys and sections the program does not own where they were.
Status saveSettings(const QString &dataFolder, const Settings &settings);

// True when the daily synchronisation is on and today is another day than the
// last run.
bool autoSyncDue(bool autoSync, const QDate &lastRun, const QDate &today);

// Every key of set.ini's table under its name, section by section in the
// table's order, for display: integers, booleans and strings. The options
// come from settings (NumRow as -1/3/4/count, IconSize as the tile size
// whichever choice is on); the keys other parts read ([Online], [MIF]) as
// dataFolder's set.ini holds them, numbers clamped and defaults for the
// missing ones (without dataFolder: the options only).
struct NamedValue
{
    QString section;
    QString key;
    QVariant value;
};
QList<NamedValue> namedValues(const Settings &settings, const QString &dataFolder = {});

// The settings the DTD name lookup follows (dtdtake, dtdlabel, deflngid).
DtdLookupOptions dtdLookupOptions(const Settings &settings);

// [MIF] ToolsDir and ToolLauncher of dataFolder's set.ini (empty when absent).
miftools::Tools mifTools(const QString &dataFolder);
// Sets one key of set.ini's table (letter case ignored) from its text: a
// number inside the key's range, a flag as set.ini writes it, or a text of
// the key's kind. An unknown key or a value out of range or of the wrong
// kind is refused and settings stay as they were.
Status setNamedValue(Settings &settings, const QString &section, const QString &key,
                     const QString &value);

} // namespace settingsfile
