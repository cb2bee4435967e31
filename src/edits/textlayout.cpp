#include "edits/textlayout.h"

#include <algorithm>

namespace textlayout {

namespace {

bool blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int lineStartOf(const QString &text, int pos)
{
    const int nl = pos > 0 ? int(text.lastIndexOf(u'\n', pos - 1)) : -1;
    return nl + 1;
}

QString leadingBlanks(const QString &text, int lineStart, int limit)
{
    int i = lineStart;
    while (i < limit && blank(text.at(i)))
        ++i;
    return text.mid(lineStart, i - lineStart);
}

} // namespace

std::optional<LineSlot> lineSlotBefore(const QString &text, int at, int childrenStart)
{
    if (at <= 0 || at > text.size())
        return std::nullopt;
    const int lineStart = lineStartOf(text, at);
    if (lineStart == 0)
        return std::nullopt;
    for (int i = lineStart; i < at; ++i) {
        if (!blank(text.at(i)))
            return std::nullopt;
    }
    const QString closingIndent = text.mid(lineStart, at - lineStart);
    // The last character with text before the closing tag's line.
    int last = lineStart - 1;
    while (last >= 0 && (blank(text.at(last)) || text.at(last) == u'\r' || text.at(last) == u'\n'))
        --last;
    if (last >= std::max(childrenStart, 0)) {
        const int neighbour = lineStartOf(text, last);
        if (neighbour >= childrenStart)
            return LineSlot{lineStart, leadingBlanks(text, neighbour, last + 1)};
    }
    const QString step =
        closingIndent.contains(u'\t') ? QStringLiteral("\t") : QStringLiteral("  ");
    return LineSlot{lineStart, closingIndent + step};
}

QString lineBreakOf(const QString &text)
{
    const qsizetype lf = text.indexOf(u'\n');
    if (lf > 0 && text.at(lf - 1) != u'\r')
        return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

} // namespace textlayout
