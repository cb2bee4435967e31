#include "document/namelistedit.h"

#include "base/textops.h"

#include <QHash>

namespace namelistedit {

namespace {

QStringList withoutBlankLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines) {
        if (!text::trimmed(l).isEmpty())
            out << l;
    }
    return out;
}

// How often each line occurs: a line listed twice and typed once lost one.
QHash<QString, int> counts(const QStringList &lines)
{
    QHash<QString, int> c;
    for (const QString &l : lines)
        ++c[l];
    return c;
}

} // namespace

QStringList applyEdit(const QStringList &shownLines, const QStringList &typedLines,
                      const QStringList &current)
{
    const QStringList shown = withoutBlankLines(shownLines);
    const QStringList typed = withoutBlankLines(typedLines);
    if (typed == shown)
        return current;
    if (withoutBlankLines(current) == shown)
        return typedLines;

    QHash<QString, int> removed = counts(shown);
    const QHash<QString, int> kept = counts(typed);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        removed[it.key()] -= it.value();
    QStringList out;
    for (const QString &line : current) {
        int &r = removed[line];
        if (r > 0) {
            --r;
            continue;
        }
        out << line;
    }

    // The added lines, in the copy's order, each after the line before it.
    QHash<QString, int> available = counts(shown);
    int anchor = -1; // index in out after which the next added line goes
    for (const QString &line : typed) {
        int &a = available[line];
        if (a > 0) {
            --a;
            const int at = int(out.indexOf(line));
            if (at >= 0)
                anchor = at;
            continue;
        }
        out.insert(anchor + 1, line);
        ++anchor;
    }
    return out;
}

} // namespace namelistedit
