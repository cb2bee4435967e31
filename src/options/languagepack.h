// The numbered interface strings (0..185): the built-in Russian text or a
// loaded .lng pack.
#pragma once

#include <QString>
#include <QStringList>

class LanguagePack
{
public:
    static constexpr int kCount = 186;

    // Loads strings 0..184 from the built-in resource; '/n' becomes CR LF.
    // String 185 keeps its value.
    void loadBuiltIn();
    // Interface string n (empty for a number out of range).
    QString str(int n) const;
    int size() const { return int(m_strings.size()); }

    // Every '/n' (in any letter case) becomes CR LF.
    static QString expandLineBreaks(const QString &s);

    // Texts of the program's own beside the numbered table, such as the
    // titles of the file dialogs. A pack holds them under its section
    // "Quillon", one key each (the names below); the built-in Russian pack
    // is a resource of the same form.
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
    QString own(Own id) const;
    // Takes the keys of the section "Quillon" of a pack's text; keys the
    // pack lacks keep their texts.
    void loadOwnStrings(const QString &packText);

private:
    QStringList m_strings = QStringList(kCount);
    QStringList m_own = QStringList(kOwnCount);
};
