#include "base/textops.h"

#include <algorithm>
#include <cmath>

namespace text {

namespace {
int search(QStringView hay, QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    if (needle.isEmpty())
        return -1;
    if (from < 0)
        from = 0;
    if (from >= hay.size())
        return -1;
    if (cs == Qt::CaseInsensitive) {
        // Whole texts are searched for a mark on every save: the general
        // case-insensitive search folds every character of them. When no
        // character but the two ASCII cases folds to the needle's first
        // letter (not so for i, k and s: dotted capital I, Kelvin sign, long
        // s), only those are tried, each compared the general way.
        const char16_t lower = needle.front().unicode() | 0x20;
        if (needle.front().unicode() < 0x80 && lower >= u'a' && lower <= u'z' && lower != u'i' &&
            lower != u'k' && lower != u's') {
            const char16_t upper = lower - 0x20;
            const qsizetype m = needle.size();
            const char16_t *h = hay.utf16();
            for (qsizetype i = from; i <= hay.size() - m; ++i) {
                if ((h[i] == lower || h[i] == upper) &&
                    hay.mid(i, m).compare(needle, Qt::CaseInsensitive) == 0)
                    return int(i);
            }
            return -1;
        }
        return int(hay.indexOf(needle, from, cs));
    }
    // The scans look for short tags and attribute names in start tags, a
    // hundred thousand times per menu: the general search's set-up costs
    // more than the search. The first character is found by the vectorised
    // character scan, the rest compared in place.
    const qsizetype m = needle.size();
    if (m == 1)
        return int(hay.indexOf(needle.front(), from));
    const qsizetype last = hay.size() - m; // the last start that fits
    const QChar first = needle.front();
    const QStringView rest = needle.mid(1);
    if (last - from < 256) {
        // A start tag: a plain walk costs less than the calls of a scan.
        const char16_t *h = hay.utf16();
        const char16_t *r = rest.utf16();
        for (qsizetype i = from; i <= last; ++i) {
            if (h[i] == first && std::equal(r, r + m - 1, h + i + 1))
                return int(i);
        }
        return -1;
    }
    for (qsizetype i = from; i <= last;) {
        const qsizetype at = hay.mid(i, last - i + 1).indexOf(first);
        if (at < 0)
            return -1;
        i += at;
        if (hay.mid(i + 1, m - 1) == rest)
            return int(i);
        ++i;
    }
    return -1;
}
} // namespace

int find(QStringView hay, QStringView needle, qsizetype from)
{
    return search(hay, needle, from, Qt::CaseSensitive);
}

int findCi(QStringView hay, QStringView needle, qsizetype from)
{
    return search(hay, needle, from, Qt::CaseInsensitive);
}

bool has(QStringView hay, QStringView needle)
{
    return find(hay, needle) >= 0;
}

bool hasCi(QStringView hay, QStringView needle)
{
    return findCi(hay, needle) >= 0;
}

QString copy(QStringView s, qsizetype index, qsizetype count)
{
    if (index < 0) {
        count += index;
        index = 0;
    }
    if (count <= 0 || index >= s.size())
        return {};
    return s.mid(index, qMin(count, s.size() - index)).toString();
}

QString rest(QStringView s, qsizetype index)
{
    if (index < 0)
        index = 0;
    if (index >= s.size())
        return {};
    return s.mid(index).toString();
}

QString trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b).toString();
}

QString lowerAscii(QStringView s)
{
    QString out = s.toString();
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString upperAscii(QStringView s)
{
    QString out = s.toString();
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

QString attributeValue(QStringView tag, QStringView name)
{
    if (name.isEmpty())
        return {};
    const QString key = name.toString() + QStringLiteral("=\"");
    const int at = find(tag, key);
    if (at < 0)
        return {};
    const int start = at + int(key.size());
    const int end = find(tag, u"\"", start);
    if (end < 0)
        return rest(tag, start);
    return copy(tag, start, end - start);
}

bool hasAttributeValue(QStringView tag, QStringView name)
{
    return has(tag, name.toString() + QStringLiteral("=\""));
}

long long roundHalfEven(double v)
{
    return static_cast<long long>(std::nearbyint(v));
}

qsizetype countChar(QStringView s, QChar c)
{
    // A plain count the compiler vectorises: a search per occurrence costs a
    // call each time, and a menu has tens of thousands of tags.
    return std::count(s.begin(), s.end(), c);
}

QString joinCrLfKeeping(QString s)
{
    // Every LF follows its own CR, and as many CRs as LFs leaves no CR
    // alone. The vectorised character scan runs from line to line.
    const QStringView v(s);
    bool onlyCrLf = v.endsWith(u"\r\n");
    qsizetype lineFeeds = 0;
    for (qsizetype i = v.indexOf(u'\n'); onlyCrLf && i >= 0; i = v.indexOf(u'\n', i + 1)) {
        onlyCrLf = i > 0 && v[i - 1] == u'\r';
        ++lineFeeds;
    }
    if (onlyCrLf && countChar(v, u'\r') == lineFeeds)
        return s;
    return joinCrLf(v);
}

QString joinCrLf(QStringView s)
{
    QString out;
    out.reserve(s.size() + s.size() / 16 + 2);
    qsizetype i = 0;
    const qsizetype n = s.size();
    qsizetype lineStart = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\r' || c == u'\n') {
            out += s.mid(lineStart, i - lineStart);
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                ++i;
            ++i;
            lineStart = i;
        } else {
            ++i;
        }
    }
    if (lineStart < n) {
        out += s.mid(lineStart);
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString literalCaption(QStringView s)
{
    QString out = s.toString();
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace text
