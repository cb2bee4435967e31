/*
 * Finds the attribute in a tag, cuts out its value and compares it word by word; nothing is
 * copied, so the views hold only while the caller's text does.
 */
#include "document/menuflags.h"

#include "base/textops.h"

namespace menuflags {

QStringView valueAt(QStringView text, qsizetype at)
{
    const qsizetype start = at + 7; // after flags="
    // A start past the end gives an empty value.
    if (start > text.size())
        return {};
    qsizetype end = text.indexOf(u'"', start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

bool hasWord(QStringView value, QStringView word)
{
    for (QStringView part : value.tokenize(u' ', Qt::SkipEmptyParts)) {
        if (text::trimmed(part) == word)
            return true;
    }
    return false;
}

bool tagHasFlag(QStringView tag, QStringView word)
{
    const int at = text::find(tag, u"flags=\"");
    return at >= 0 && hasWord(valueAt(tag, at), word);
}

} // namespace menuflags
