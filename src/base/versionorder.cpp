/*
 * Each version text is parsed into a list of numbers and a lower-cased letter suffix, and the two
 * parsed forms are compared number by number, then by suffix. A text that does not parse makes
 * compare() return nullopt, which isNewer() turns into false, so a malformed version never counts
 * as newer.
 */
#include "base/versionorder.h"

#include <QList>

namespace versionorder {

namespace {
struct Parsed
{
    QList<qint64> numbers;
    QString suffix;
};

std::optional<Parsed> parse(QStringView v)
{
    Parsed p;
    qsizetype i = 0;
    const qsizetype n = v.size();
    while (true) {
        const qsizetype start = i;
        qint64 value = 0;
        while (i < n && v.at(i).unicode() >= u'0' && v.at(i).unicode() <= u'9') {
            // Tested before the multiplication, so value never exceeds 1000000009 and cannot
            // overflow a qint64.
            if (value > 100000000)
                return std::nullopt;
            value = value * 10 + (v.at(i).unicode() - u'0');
            ++i;
        }
        // A number must stand here: "", "b1", "1." and "1..2" all end at this line.
        if (i == start)
            return std::nullopt;
        p.numbers.append(value);
        if (i < n && v.at(i) == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    for (; i < n; ++i) {
        const char16_t c = v.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            p.suffix.append(QChar(c + 32));
        else if (c >= u'a' && c <= u'z')
            p.suffix.append(QChar(c));
        else
            return std::nullopt;
    }
    // "1.2.0" and "1.2" both become {1, 2}, and "0" becomes an empty list.
    while (!p.numbers.isEmpty() && p.numbers.last() == 0)
        p.numbers.removeLast();
    return p;
}
} // namespace

std::optional<int> compare(QStringView a, QStringView b)
{
    const std::optional<Parsed> x = parse(a);
    const std::optional<Parsed> y = parse(b);
    if (!x || !y)
        return std::nullopt;
    const qsizetype count = std::max(x->numbers.size(), y->numbers.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 l = i < x->numbers.size() ? x->numbers.at(i) : 0;
        const qint64 r = i < y->numbers.size() ? y->numbers.at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    // "" < "a" < "b" < ... < "z" < "aa": shorter first, then by letters.
    if (x->suffix.size() != y->suffix.size())
        return x->suffix.size() < y->suffix.size() ? -1 : 1;
    // Equal lengths and parse()'s lower-casing make this plain alphabetical order: "1.2B" equals
    // "1.2b".
    const int c = x->suffix.compare(y->suffix);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool isNewer(QStringView candidate, QStringView current)
{
    const std::optional<int> c = compare(candidate, current);
    return c && *c > 0;
}

} // namespace versionorder
