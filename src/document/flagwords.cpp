/*
 * Finds the flags attribute in a tag's text and tests its value for whole words; hasFlag works on
 * the range that findFlags returns.
 */
#include "document/flagwords.h"

namespace flagwords {

FlagsValue findFlags(QStringView tag)
{
    static constexpr QStringView kOpen = u"flags=\"";
    for (qsizetype at = tag.indexOf(kOpen); at >= 0; at = tag.indexOf(kOpen, at + 1)) {
        if (at == 0 || tag[at - 1].unicode() > 32)
            continue;
        const qsizetype start = at + kOpen.size();
        const qsizetype close = tag.indexOf(u'"', start);
        if (close < 0)
            return {};
        return {int(start), int(close - start)};
    }
    return {};
}

bool hasFlag(QStringView tag, QStringView word)
{
    const FlagsValue v = findFlags(tag);
    if (v.start < 0 || word.isEmpty())
        return false;
    const QStringView value = tag.mid(v.start, v.length);
    // Compares whole words, case-sensitively: in "hidden missing" the words span 0-6 and 7-14, so
    // "hid" matches neither.
    for (qsizetype from = 0; from <= value.size();) {
        qsizetype end = value.indexOf(u' ', from);
        if (end < 0)
            end = value.size();
        if (value.mid(from, end - from) == word)
            return true;
        from = end + 1;
    }
    return false;
}

} // namespace flagwords
