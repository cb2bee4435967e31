// The INI form of the program's own files (set.ini, .lng language packs):
// sections and keys matched without regard to letter case, ";" comment lines,
// the first of repeated keys wins. Unlike QSettings it leaves a user's file as
// it was except for the keys the program sets or deletes.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IniFile
{
public:
    // Text decoded as the program's own 8-bit files are (UTF-8 when valid,
    // else Windows-1251). Never fails: lines that are not sections, entries or
    // comments are kept as they are and otherwise ignored.
    static IniFile fromBytes(const QByteArray &bytes);
    static IniFile fromText(const QString &text);
    // A missing or unreadable file is a failure; the caller decides whether
    // that means "start empty".
    // set.ini and language packs are a few kilobytes; a bigger file is refused.
    static constexpr qint64 kMaxFileBytes = 4LL * 1024 * 1024;
    static Result<IniFile> load(const QString &path);

    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    bool contains(const QString &section, const QString &key) const;
    // Section names in file order, each once (first spelling).
    QStringList sections() const;
    // Keys of a section in file order, each once (first spelling).
    QStringList keys(const QString &section) const;

    // An existing key keeps its place and takes the given spelling and value
    // (its line stays as it was, blanks included, when both are unchanged);
    // a new key goes after the section's last entry, a new section at the end.
    // Line breaks in key or value would split the entry: they become blanks.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes every occurrence, so that a repeated key cannot come back.
    void removeKey(const QString &section, const QString &key);

    // UTF-8 without byte-order mark, CR LF after every line.
    QByteArray toBytes() const;
    Status save(const QString &path) const; // atomic

private:
    struct Line
    {
        enum Kind { Other, Section, Entry };
        Kind kind = Other;
        QString text; // Other: the line as read; Section: the name; Entry: the key
        QString value;
        QString raw; // a section or entry as read; null once the program changes it
    };
    // Index of the section header line, or -1 for the lines before the first
    // header (they belong to no section and are never looked up).
    struct Span
    {
        qsizetype header;
        qsizetype end; // one past the last line of the section
    };
    QList<Span> spansOf(const QString &section) const;
    qsizetype findEntry(const QString &section, const QString &key) const;

    QList<Line> m_lines;
};
