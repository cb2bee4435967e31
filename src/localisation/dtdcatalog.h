// The localisation languages of the open menu file: one DTD file per phone
// language (folders 01, 16, 93 ...), held as lines so that every comment and
// blank line of the user's file survives. Resolves `&qtn_...;` names for the
// tiles, edits the one-line entity declarations and writes the files back.
// This is the single place that knows the DTD file format.
#pragma once

#include "base/result.h"
#include "document/menudialect.h"
#include "document/tilebuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// One language: its number and the lines of its file.
struct DtdLanguage
{
    // The language number as text ("01", "16", "101"); compared as text.
    // It is held here rather than as a first line so that no save can ever
    // write it into the file.
    QString number;
    // Where saveLanguage writes this language: the file it was read from, or
    // a scratch file for languages from a zip or created since opening.
    QString path;
    // Changed in memory since it was read or last written.
    bool modified = false;
    // The file as read while it is exactly what writing the lines gives
    // (UTF-8, CR LF after every line) and the lines have not changed since:
    // saved as it is. Empty otherwise.
    QByteArray readBytes;

    // The file's lines in file order, without their line ends. A file read
    // in its written form is split into lines only when they are first
    // asked for: saving and most listings never need them.
    const QStringList &lines() const;
    // The lines to change in place; call markEdited() after a change.
    QStringList &editableLines();
    void setLines(const QStringList &lines);
    // Compares the read bytes when both still hold them, so that unchanged
    // languages are not split into lines to be compared.
    bool hasSameLines(const DtdLanguage &other) const;
    // Lines that come from readBytes when first asked for.
    void setLinesFromReadBytes() { m_linesPending = true; }

    // The written form: readBytes, else the lines encoded.
    QByteArray fileBytes() const;
    // The lines were changed.
    void markEdited()
    {
        lines();
        modified = true;
        readBytes.clear();
    }

private:
    mutable QStringList m_lines;
    mutable bool m_linesPending = false;
};

// What the name lookup for tiles follows (the settings dtdtake, dtdlabel,
// deflngid).
struct DtdLookupOptions
{
    bool dtdTake = true;
    bool dtdLabel = false;
    QString defLngId = QStringLiteral("16");
};

// An extracted DTD file with the language code it belongs to (the zip
// import stages them as <temp>/<code>/loc_tmp.dtd).
struct DtdSource
{
    QString code;
    QString path;
};

class DtdCatalog : public EntityResolver
{
public:
    // Larger files are not language files; reading one fails.
    static constexpr qint64 kMaxFileBytes = 8LL * 1024 * 1024;
    static inline const QString kScratchName = QStringLiteral("loc_tmp.dtd");
    static inline const QString kDtdSuffix = QStringLiteral(" <dtd>");

    // "matrixmenudata.dtd" or "appshelldata.dtd".
    static QString dtdFileName(MenuDialect dialect);
    // (01)English, (16)Русский, (05) for numbers not in the table.
    static QString languageDisplayName(const QString &number);
    // The numbers that have a name of their own, ascending.
    static QList<int> namedLanguageNumbers();
    // Two or three ASCII digits: the only names that are languages. A code
    // is used to build paths, so nothing else may pass.
    static bool isLanguageCode(const QString &code);
    // The folder whose subfolders hold the languages of a menu file:
    // My_Menu_files/dtd, else dtd, else the menu file's own folder (names
    // matched without regard to letter case).
    static QString dtdSearchFolder(const QString &menuPath);
    // The language files that belong to a menu file, in folder-name order.
    static QList<DtdSource> findDtdFiles(const QString &menuPath, MenuDialect dialect);

    // The comment header of a language file this program creates, stamped
    // with when in the locale's names and long time format.
    enum class HeaderStyle { Generated, Wizard };
    static QStringList newLanguageHeader(HeaderStyle style, const QDateTime &when,
                                         const QLocale &locale = QLocale());
    // The written form: UTF-8 without byte-order mark, CR LF after every line.
    static QByteArray fileBytes(const QStringList &lines);

    // Entity declarations: valid identifiers and texts.
    static Status checkEntityIdentifier(const QString &identifier);
    static Status checkEntityText(const QString &text);

    // Replaces the catalogue with the languages of a menu file. A file that
    // cannot be read stops the loading: the languages read before it stay.
    // (LoadDtdCatalog)
    Status loadLanguages(const QString &menuPath, MenuDialect dialect);
    // Replaces the catalogue with extracted files; entries whose code is not
    // a language code, or repeats one already read, are passed over.
    Status loadLanguages(const QList<DtdSource> &files);
    // Closing the menu file: no languages, currentLanguage back to 0.
    void clear();

    bool isEmpty() const { return m_languages.isEmpty(); }
    int size() const { return int(m_languages.size()); }
    const QList<DtdLanguage> &languages() const { return m_languages; }
    const DtdLanguage &language(int index) const { return m_languages.at(index); }
    // Index of the language with this number, -1 when none.
    int indexOf(const QString &number) const;

    // The language the rename window shows and edits; -1 for none.
    int currentLanguage() const { return m_currentLanguage; }
    void setCurrentLanguage(int index);

    void setLookupOptions(const DtdLookupOptions &options) { m_options = options; }
    const DtdLookupOptions &lookupOptions() const { return m_options; }

    // Where new and added languages get their scratch files (the editor's
    // temporary folder).
    void setScratchFolder(const QString &folder) { m_scratchFolder = folder; }
    const QString &scratchFolder() const { return m_scratchFolder; }

    // The first language whose number equals defLngId, else 0; -1 only for
    // an empty catalogue. Changes nothing.
    int defaultLanguageIndex() const;
    // The same index (0 for an empty catalogue); a matching language also
    // becomes currentLanguage.
    int selectDefaultLanguage();

    // "&id;" -> the text of the declaration of id in the default language
    // (plus " <dtd>" with dtdLabel), when dtdTake is on.
    std::optional<QString> resolveEntity(const QString &label) const override;
    // The text of the first one-line declaration of identifier (exact case),
    // or nothing.
    std::optional<QString> findEntity(int language, const QString &identifier) const;
    // The same, empty when absent.
    QString findEntityValue(const QString &identifier, int language) const;

    // Replaces the first declaration of the identifier (letter case ignored)
    // by a new one, else appends it. A blank identifier changes nothing.
    Status setEntity(int language, const QString &identifier, const QString &text);
    // In every language: renames the declaration of oldId (exact case),
    // keeping its text; a language without oldId in any case gets newId with
    // the placeholder text "qtn_"; one that has it only in another case is
    // left alone.
    Status renameEntity(const QString &oldId, const QString &newId);
    // Appends a declaration without looking for an existing one.
    Status appendEntity(int language, const QString &identifier, const QString &text);
    // In every language deletes the declarations of these identifiers (exact
    // case; comments and longer identifiers stay). (RemoveEntityLines)
    void removeEntities(const QStringList &identifiers);

    // The number the rename and creation windows put into new identifiers:
    // the smallest positive number no "qtn" line of the current language and
    // no "qtn" caption uses; 0 with no current language.
    int nextEntityNumber(const QStringList &tileCaptions = {}) const;

    // A typed language number: trimmed; empty means "none given" (an ok
    // result holding an empty string); one digit gets a leading 0; anything
    // but ASCII digits is refused with notDigits, a length other than two or
    // three digits with DtdNumberLength.
    static Result<QString> typedLanguageNumber(const QString &answer, const Message &notDigits);
    // Checks a typed language number: trimmed; empty means "create nothing"
    // (an ok result holding an empty string); one digit gets a leading 0; it
    // must be two or three ASCII digits and not yet in the catalogue.
    Result<QString> checkNewLanguageNumber(const QString &answer) const;

    // A new language with the generated header, written at once to
    // <scratch>/<number>/loc_tmp.dtd. (AddNewLanguage)
    Status createLanguage(const QString &number,
                          const QDateTime &when = QDateTime::currentDateTime(),
                          const QLocale &locale = QLocale());
    // The same, written to filePath (a language created in place beside a
    // menu file).
    Status createLanguageAt(const QString &number, const QString &filePath,
                            const QDateTime &when = QDateTime::currentDateTime(),
                            const QLocale &locale = QLocale());
    // A new language with the generated header that will live at filePath;
    // nothing is written (the next save writes it). (AddNewLanguage)
    Status addLanguageInMemory(const QString &number, const QString &filePath,
                               const QDateTime &when = QDateTime::currentDateTime(),
                               const QLocale &locale = QLocale());
    // The language read from file (read as loading reads one), to live at
    // filePath; nothing is written. (AddLanguageFile)
    Status addLanguageRead(const QString &number, const QString &file, const QString &filePath);
    // Copies file to <scratch>/<number>/loc_tmp.dtd and adds the language
    // read from the copy. (AddLanguageFile)
    Status addLanguageCopy(const QString &number, const QString &file);

    // Reads a language from path in place (the file stays its path).
    Status addLanguageFromFile(const QString &number, const QString &path);
    // The whole catalogue replaced (a new file's languages, an undo).
    void replaceLanguages(const QList<DtdLanguage> &languages);
    // Every language counts as changed: the next save in place writes each
    // (after an undo that put back languages whose files changed since).
    void markAllModified();
    // The language list's Remove: the last language takes the freed place.
    void moveLastInto(int language);

    // A language's lines replaced as a whole (hand edits of its text).
    void replaceLines(int language, const QStringList &lines);
    // Drops a language; the others keep their order.
    void removeLanguage(int language);

    // Writes a language to its path in the written form, creating missing
    // folders; a failed write leaves the old file whole. (SaveOnecDTD)
    Status saveLanguage(int language);

    // Every language in catalogue order as (number, file bytes), for saving
    // with the menu file; each is written as <number>/dtdFileName(dialect).
    QList<std::pair<QString, QByteArray>> filesForSaving() const;

private:
    Status appendLanguage(DtdLanguage language);
    // A generated language of number at filePath, checked against the
    // catalogue (a code, not there yet); not added.
    Result<DtdLanguage> newLanguage(const QString &number, const QString &filePath,
                                    const QDateTime &when, const QLocale &locale) const;
    Status readLanguage(const QString &number, const QString &path);
    bool validIndex(int index) const { return index >= 0 && index < m_languages.size(); }

    QList<DtdLanguage> m_languages;
    int m_currentLanguage = 0;
    DtdLookupOptions m_options;
    QString m_scratchFolder;
};
