// The phone's hidden-UID file 101F8847.txt: the whole central-repository text
// with its two comma-separated UID lists (keys 0x8 and 0xa), the built-in
// templates that stand in when no file is at hand, and the edits on the lists.
// The text is only ever changed inside the two list values, so everything else
// in the file (owner, metadata, other settings, line ends) survives byte for byte.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class HiddenUidList
{
public:
    // Menu kind: decides the template and which list a plain "hide" goes to.
    enum class Kind { Matrix, Appshell };
    // 0x8: hidden from the menu (appshell) or from everywhere (matrix);
    // 0xa: hidden from the menu on matrix phones.
    enum class ListKey { Key8, KeyA };
    // Loaded from a file, or a template stands in ("not load").
    enum class SourceState { NotLoad, Loaded };

    // The phone reads only this many characters of a list value.
    // The file's name on the phone (in Private\10202be9).
    static inline const QString kFileName = QStringLiteral("101F8847.txt");
    static constexpr int phoneListLimit = 255;
    // A real 101F8847.txt is a few kilobytes; anything far larger is not one.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    static const QString &matrixTemplate();
    static const QString &appshellTemplate();
    static const QString &templateText(Kind kind);
    // What the editor's path field shows while a template stands in.
    static const QString &templatePathText();
    // The message of a refused list edit.
    static Message noListMessage();

    // The file's byte form: FF FE, then one UTF-16 LE code unit per character.
    static QByteArray toByteForm(QStringView text);
    // Inverse of toByteForm; an odd last byte is ignored, a leading byte-order
    // mark is dropped, and a file without one is taken as UTF-16 LE all the same.
    static QString fromByteForm(const QByteArray &bytes);

    // The 8 hexadecimal digits of a UID written with or without "0x", in the
    // letter case given; nothing for anything else.
    static std::optional<QString> normaliseUid(QStringView uid);
    // A list as typed by the user: trimmed, one trailing and one leading comma dropped.
    static QString tidyList(QStringView typed);

    const QString &text() const { return m_text; }
    // Replaces the whole text (the editor's whole-text mode). Counts as an edit.
    void setText(const QString &text);

    // Reads the byte form from path. On failure the text, state and path stay
    // as they were and the result carries the message. (OpenUnicode)
    Status loadFile(const QString &path);
    // Takes the byte form from memory (an archive entry); label names its origin.
    Status loadByteForm(const QByteArray &bytes, const QString &label);
    // Refuses bytes that cannot be UTF-16 text (an odd count).
    static Status checkByteForm(const QByteArray &bytes, const QString &shownName);
    void loadTemplate(Kind kind);
    // Writes the byte form atomically, creating missing folders. A failed save
    // leaves any old file whole. (SaveToUnicode)
    Status saveFile(const QString &path);

    SourceState sourceState() const { return m_state; }
    // Where the text came from or was last saved to; empty for a template.
    const QString &path() const { return m_path; }

    // Tells saving to write the file; set and cleared by the callers only.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    // True when the text differs from what was last loaded or saved: the
    // changed flag is also set by mere refreshes, so it cannot tell this.
    bool hasUnsavedEdits() const { return m_text != m_baseline; }
    // The text was written elsewhere than to its own file (into an archive).
    void markSaved() { m_baseline = m_text; }

    bool matchesTemplate() const;
    // A 0xa key line is there, well-formed or not. (HasKeyA)
    bool hasKeyALine() const;

    // A key line "0x8 string "..." 16777216" is present with its end mark.
    bool hasList(ListKey key) const;
    // The raw value between the quotes; empty when the list is absent.
    QString listText(ListKey key) const;
    // The entries of a list as they stand, blanks around them trimmed.
    QStringList listEntries(ListKey key) const;
    Status replaceList(ListKey key, QStringView list);

    // Adds uid to one list: 0x8 for appshell documents or when everywhere is
    // set, else 0xa. Unchanged when it was listed there already.
    // (InsertToHidden)
    Result<Outcome> hideUid(QStringView uid, bool everywhere, Kind dialect);
    Result<Outcome> insertInto(ListKey key, QStringView uid);
    // Removes the first listed entry equal to uid, in text order over both
    // lists. Unchanged when no list held it. (DeleteFromHidden)
    Result<Outcome> unhideUid(QStringView uid);
    Result<Outcome> removeFrom(ListKey key, QStringView uid);

    // The scanner's and the tiles' test: the lower-cased digits occur anywhere
    // in the lower-cased text.
    bool containsUid(QStringView digits) const;
    // The list whose entries hold uid, the earlier in the text when both do.
    std::optional<ListKey> listOf(QStringView uid) const;

private:
    struct Span;
    Span findList(ListKey key) const;
    struct Target;
    // The list of key and the digits of uid, or why a change cannot start.
    Result<Target> targetOf(ListKey key, QStringView uid) const;
    Outcome removeFromSpan(const Span &span, const QString &uid);
    void replaceRange(qsizetype pos, qsizetype length, const QString &with);
    void setLoaded(const QString &text, SourceState state, const QString &path);

    QString m_text;
    QString m_lower; // m_text with A..Z lowered, for the per-tile UID test
    QString m_baseline;
    QString m_path;
    SourceState m_state = SourceState::NotLoad;
    bool m_changed = false;
};
