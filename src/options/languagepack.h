// The interface texts: the 186 numbered strings, the main menu's captions,
// the translator's fields and the program's own texts beside the numbered
// table, from the built-in Russian text or from a .lng pack of the data folder.
#pragma once

#include "base/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class LanguagePack
{
public:
    static constexpr int kCount = 186;

    // Loads strings 0..184 from the built-in resource; '/n' becomes CR LF.
    // String 185 keeps its value. Menu captions, translator fields and the
    // program's own texts become the built-in ones too.
    void loadBuiltIn();
    // Reads a pack's text: its "Menu", "Translation", "Info" and "Extra"
    // sections. A missing menu key reads "null", a missing string N "str_N",
    // a missing own text keeps the built-in one.
    void loadPackText(const QString &text);
    // The pack file at path (UTF-8 when valid, else Windows-1251).
    Status loadPackFile(const QString &path);
    // What the interface shows after a choice of pack: the pack named
    // langFile in dataFolder when the name is acceptable and the file reads,
    // else the built-in text. True when a pack was loaded.
    bool choose(const QString &dataFolder, const QString &langFile);
    bool fromPack() const { return m_fromPack; }

    // Interface string n (empty for a number out of range).
    QString str(int n) const;
    int size() const { return int(m_strings.size()); }
    // Caption of a main-menu item (by its object name); empty when the
    // current text sets none.
    QString menuCaption(const QString &item) const { return m_menu.value(item); }
    QString translator() const { return m_translator; }
    QString translatorContact() const { return m_contact; }
    // A text of the program's own by its key ("TForm2.CheckBox3"); empty for
    // an unknown key.
    QString extra(const QString &key) const { return m_extra.value(key); }
    // A message of the core in the interface's language: the pack's
    // "Core.<key>" text, else the built-in text (Russian for the built-in
    // interface, English under a pack).
    QString text(const Message &message) const;
    QString text(const Status &status) const { return text(status.message()); }

    // Every '/n' (in any letter case) becomes CR LF.
    static QString expandLineBreaks(const QString &s);

    // The keys a complete pack holds, section by section.
    static const QStringList &menuKeys();
    static const QStringList &infoKeys();
    // The own texts' keys, in the built-in text's order.
    static QStringList extraKeys();

    // Titles of the file dialogs, kept as named entries of the own texts.
    enum class Own {
        OpenFileDialog,      // the open window's file chooser
        OpenFolderDialog,    // the open window's ROFS folder chooser
        SaveFolderDialog,    // saving as the phone's folder structure
        SaveZipDialog,       // saving as a zip archive
        SaveXmlDialog,       // saving as a plain menu file
        SaveHiddenUidDialog, // saving the hidden-UID file after a plain save
    };
    static constexpr int kOwnCount = 6;
    static QString ownKey(Own id);
    QString own(Own id) const { return extra(ownKey(id)); }
    // Takes the keys of the section "Extra" of a pack's text; keys the pack
    // lacks keep their texts.
    void loadOwnStrings(const QString &packText);

private:
    QStringList m_strings = QStringList(kCount);
    QHash<QString, QString> m_menu;
    QHash<QString, QString> m_extra;
    QString m_translator;
    QString m_contact;
    bool m_fromPack = false;
};

namespace languagepacks {

// The list entry of the built-in text and of eng.lng.
inline const QString kBuiltInEntry = QStringLiteral("Русский");
inline const QString kEnglishEntry = QStringLiteral("English");
inline const QString kEnglishPack = QStringLiteral("eng.lng");

// A Langfile value the program follows: a bare file name ending in ".lng"
// (no folder part, no "..", nothing hidden), so that set.ini cannot point
// the program at a file outside its data folder.
bool isAcceptablePackName(const QString &name);
// The pack files of a data folder, sorted by name without regard to case.
QStringList packFiles(const QString &dataFolder);
// The settings window's list: the built-in entry, "English" when eng.lng
// exists, then every other pack file.
QStringList listEntries(const QString &dataFolder);
// The Langfile value of a list entry (empty for the built-in text).
QString packForEntry(int index, const QString &entryText);
// The list entry that shows langFile (0 when none does).
int entryForPack(const QStringList &entries, const QString &langFile);

// Whether the translator's name shows as a link: the contact holds "HTTP",
// ".RU", ".COM" (any case) or an at sign.
bool contactLooksLikeLink(const QString &contact);
// The address a click on the translator's name opens: a bare ".ru"/".com"
// domain gets "http://", a mail address "MAILTO:"; empty when the result is
// neither a web nor a mail address (nothing is opened then).
QString contactAddress(const QString &contact);

// What `lang check` reports of a pack file.
struct PackCheck
{
    QString encoding;        // "UTF-8" or "Windows-1251"
    QStringList missingKeys; // "Section/Key"
    QStringList unknownKeys; // "Section/Key"
    QStringList unknownSections;
    bool complete() const { return missingKeys.isEmpty() && unknownKeys.isEmpty(); }
};
Result<PackCheck> checkPack(const QString &path);

} // namespace languagepacks
