/*
 * Reads menu text to work out which characters an insertion, deletion or move should cover, so
 * that lines and indentation stay intact. The input text is never changed: the results are ranges,
 * slots or new strings. elementLines widens the range from wholeLineOf, and lineSlotBeforeClosing
 * corrects the slot from lineSlotBefore. When other text shares the line, the answer falls back to
 * the bare element or to no slot.
 */
#include "edits/textlayout.h"

#include "document/commentnames.h"

#include <QStringList>
#include <algorithm>

namespace textlayout {

namespace {

bool blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int lineStartOf(const QString &text, int pos)
{
    // lastIndexOf takes a start of -1 as the last character, so without the guard position 0 would
    // search the whole text. Starting at pos - 1 makes a line break belong to the line it ends.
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
    // In an empty folder the walk back ends on the start tag itself, in front of childrenStart,
    // and the fallback below applies.
    if (last >= std::max(childrenStart, 0)) {
        // The line where the last piece of markup starts: a tag written over
        // several lines is indented by its first.
        const int lt = int(text.lastIndexOf(u'<', last));
        // A "<" found before childrenStart lies outside the children, so the line of the last
        // character counts instead.
        const int neighbour = lineStartOf(text, lt >= std::max(childrenStart, 0) ? lt : last);
        return LineSlot{lineStart, leadingBlanks(text, neighbour, last + 1)};
    }
    const QString step =
        closingIndent.contains(u'\t') ? QStringLiteral("\t") : QStringLiteral("  ");
    return LineSlot{lineStart, closingIndent + step};
}

Span wholeLineOf(const QString &text, int position, int length)
{
    const Span element{position, length};
    if (position < 0 || length <= 0 || position + length > text.size())
        return element;
    const int lineStart = lineStartOf(text, position);
    for (int i = lineStart; i < position; ++i) {
        if (!blank(text.at(i)))
            return element;
    }
    int end = position + length;
    while (end < text.size() && blank(text.at(end)))
        ++end;
    if (end < text.size() && text.at(end) == u'\r')
        ++end;
    // Text that ends without a line break gives the bare element. For two blanks, a four-character
    // element at position 2 and CR LF, end goes from 6 to 7 and the span is position 0, length 8.
    if (end >= text.size() || text.at(end) != u'\n')
        return element;
    return Span{lineStart, end + 1 - lineStart};
}

Span elementLines(const QString &text, int position, int length)
{
    const Span line = wholeLineOf(text, position, length);
    if (line.position == position)
        return line;
    if (line.position < 2)
        return line;
    // The line above: a comment alone on it that names the element.
    const int aboveStart = lineStartOf(text, line.position - 1);
    const QString above = text.mid(aboveStart, line.position - aboveStart).trimmed();
    // One complete comment must fill the line: seven characters is the least at which its two
    // delimiters do not overlap, and the first closing delimiter must also be the last.
    if (!above.startsWith(QLatin1String("<!--")) || !above.endsWith(QLatin1String("-->")) ||
        above.size() < 7 || above.indexOf(QLatin1String("-->")) != above.size() - 3)
        return line;
    const CommentName named = judgeComment(QStringView(above).mid(4, above.size() - 7));
    if (named.name.isEmpty())
        return line;
    return Span{aboveStart, line.position + line.length - aboveStart};
}

std::optional<LineSlot> lineSlotBeforeClosing(const QString &text, int closeAt,
                                              const QString &folderOpen)
{
    std::optional<LineSlot> slot = lineSlotBefore(text, closeAt, 0);
    if (!slot || slot->lineStart < 2)
        return slot;
    const int aboveStart = lineStartOf(text, slot->lineStart - 1);
    const QString above = text.mid(aboveStart, slot->lineStart - aboveStart).trimmed();
    // With childrenStart 0 the slot may have copied the indentation of the folder's own start tag,
    // which would put the first child level with its parent.
    if (above.startsWith(folderOpen) && above.endsWith(u'>') &&
        !above.endsWith(QLatin1String("/>"))) {
        const QString closingIndent = text.mid(slot->lineStart, closeAt - slot->lineStart);
        const QString step =
            closingIndent.contains(u'\t') ? QStringLiteral("\t") : QStringLiteral("  ");
        slot->indent = closingIndent + step;
    }
    return slot;
}

QString reindented(const QString &lines, const QString &indent)
{
    int i = 0;
    while (i < lines.size() && blank(lines.at(i)))
        ++i;
    const QString old = lines.left(i);
    if (old == indent)
        return lines;
    // A comment written over several lines keeps its text: then only the
    // first line moves in or out.
    bool multiLineComment = false;
    for (qsizetype at = lines.indexOf(QLatin1String("<!--")); at >= 0 && !multiLineComment;
         at = lines.indexOf(QLatin1String("<!--"), at + 4)) {
        const qsizetype end = lines.indexOf(QLatin1String("-->"), at + 4);
        multiLineComment = lines.mid(at, (end < 0 ? lines.size() : end) - at).contains(u'\n');
    }
    if (multiLineComment)
        return indent + lines.mid(old.size());
    QStringList parts = lines.split(u'\n');
    for (QString &part : parts) {
        // An empty old indentation matches every line, so empty lines are excluded here; under CR
        // LF they are a lone CR after the split. Going from two blanks to four, a child at four
        // moves to six.
        if (part.startsWith(old) && !part.isEmpty() && part != QLatin1String("\r"))
            part = indent + part.mid(old.size());
    }
    return parts.join(u'\n');
}

QString lineBreakOf(const QString &text)
{
    // The first LF decides for the whole text; without one the answer is CR LF.
    const qsizetype lf = text.indexOf(u'\n');
    if (lf > 0 && text.at(lf - 1) != u'\r')
        return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

} // namespace textlayout
