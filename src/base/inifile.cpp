/*
 * Keeps an INI file as a flat list of lines and answers lookups by scanning it, with no index to
 * keep in step. Parsing classifies each line and stores a section or entry together with its
 * original text; an edit replaces the line with one that lacks that text. Writing emits the
 * original where there is one and builds the line from its parts otherwise, which is how untouched
 * lines survive a load and save. Lookups and edits share the same span search, so a section that
 * appears several times is treated as one.
 */
#include "base/inifile.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "base/textops.h"

#include <QFile>
#include <algorithm>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A CR LF pair becomes two blanks, since each character is replaced by itself.
QString oneLine(QString s)
{
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    return fromText(textcodec::decodeUtf8OrCp1251(bytes));
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto addLine = [&](QStringView raw) {
        Line line;
        // The trimmed copy serves only to recognise the line; the untrimmed text is what gets
        // stored for writing back.
        const QString t = text::trimmed(raw);
        if (t.startsWith(u'[')) {
            // Text after the bracket does not affect the name but stays in raw: "[ab] x" is
            // section "ab". Without a closing bracket the line goes on to the entry test, so
            // "[a=b" is an entry with key "[a".
            const qsizetype close = t.indexOf(u']');
            if (close > 0) {
                line.kind = Line::Section;
                line.text = text::trimmed(QStringView(t).mid(1, close - 1));
                line.raw = raw.toString();
                ini.m_lines << line;
                return;
            }
        }
        // Only the first equals sign splits the line: "a=b=c" gives key "a" and value "b=c". A
        // line starting with the sign has no key and is kept as Other.
        const qsizetype eq = t.indexOf(u'=');
        if (!t.startsWith(u';') && eq > 0) {
            const QString key = text::trimmed(QStringView(t).left(eq));
            if (!key.isEmpty()) {
                line.kind = Line::Entry;
                line.text = key;
                line.value = text::trimmed(QStringView(t).mid(eq + 1));
                line.raw = raw.toString();
                ini.m_lines << line;
                return;
            }
        }
        line.text = raw.toString();
        ini.m_lines << line;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            addLine(QStringView(text).mid(start, i - start));
            // CR LF counts as one line break; skipping the LF prevents an extra empty line. A lone
            // CR or LF ends a line as well.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Takes a last line that has no break. Text that ends in a break adds no empty line here.
    if (start < n)
        addLine(QStringView(text).mid(start));
    return ini;
}

Result<IniFile> IniFile::load(const QString &path)
{
    const cappedfile::CappedRead read = cappedfile::readFile(path, kMaxFileBytes);
    if (!read)
        return Result<IniFile>::failure(read.message);
    return fromBytes(read.bytes);
}

// For the lines [A], x=1, [B], y=2, [a], asking for "A" gives the spans {0, 2} and {4, 5}. An
// unknown section gives an empty list.
QList<IniFile::Span> IniFile::spansOf(const QString &section) const
{
    QList<Span> spans;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::Section || !sameName(m_lines[i].text, section))
            continue;
        qsizetype end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Line::Section)
            ++end;
        spans << Span{i, end};
        // The loop's increment then lands on the next header, or on the end of the list.
        i = end - 1;
    }
    return spans;
}

// Returns an index into m_lines, or -1. Inserting or removing a line makes an earlier index stale,
// so look it up again after such a change.
qsizetype IniFile::findEntry(const QString &section, const QString &key) const
{
    for (const Span &span : spansOf(section)) {
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            if (m_lines[i].kind == Line::Entry && sameName(m_lines[i].text, key))
                return i;
        }
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype at = findEntry(section, key);
    if (at < 0)
        return std::nullopt;
    return m_lines[at].value;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    // The fallback stands in for a missing key only; an entry "k=" yields its empty value.
    return value(section, key).value_or(fallback);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind != Line::Section)
            continue;
        if (std::none_of(names.cbegin(), names.cend(),
                         [&](const QString &n) { return sameName(n, line.text); }))
            names << line.text;
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    for (const Span &span : spansOf(section)) {
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            const Line &line = m_lines[i];
            if (line.kind != Line::Entry)
                continue;
            if (std::none_of(names.cbegin(), names.cend(),
                             [&](const QString &n) { return sameName(n, line.text); }))
                names << line.text;
        }
    }
    return names;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // raw stays null here, which makes toBytes() write the line from text and value.
    Line entry;
    entry.kind = Line::Entry;
    entry.text = oneLine(key);
    entry.value = oneLine(value);

    if (const qsizetype at = findEntry(section, key); at >= 0) {
        const Line &old = m_lines[at];
        // This comparison is exact, unlike the lookup: changing only the letter case of a key
        // rewrites its line.
        if (old.text != entry.text || old.value != entry.value)
            m_lines[at] = entry;
        return;
    }
    const QList<Span> spans = spansOf(section);
    if (spans.isEmpty()) {
        Line header;
        header.kind = Line::Section;
        header.text = oneLine(section);
        m_lines << header << entry;
        return;
    }
    // After the last entry, so that blank lines separating the section from
    // the next one stay where they are.
    const Span &span = spans.constFirst();
    // A section without entries gets the key directly below its header. When the section is
    // repeated, the first occurrence receives it.
    qsizetype insertAt = span.header + 1;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (m_lines[i].kind == Line::Entry)
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, entry);
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    // Searches again after each removal because the following lines move up. The section header
    // stays even when its last key goes.
    for (qsizetype at = findEntry(section, key); at >= 0; at = findEntry(section, key))
        m_lines.removeAt(at);
}

QByteArray IniFile::toBytes() const
{
    QString out;
    for (const Line &line : m_lines) {
        // Null marks a line that was changed, added or of kind Other. The file's original line
        // breaks are not kept in raw, so CR LF is added in either case.
        if (!line.raw.isNull()) {
            out += line.raw + QStringLiteral("\r\n");
            continue;
        }
        switch (line.kind) {
        case Line::Section:
            out += u'[' + line.text + u']';
            break;
        case Line::Entry:
            out += line.text + u'=' + line.value;
            break;
        case Line::Other:
            out += line.text;
            break;
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

Status IniFile::save(const QString &path) const
{
    return textcodec::writeFileAtomically(path, toBytes());
}
