/*
 * Both string functions use the same per-character test, so what withoutControls returns has
 * nothing left for hasControls to find.
 */
#include "base/servertext.h"

namespace servertext {

bool isRefusedControl(QChar c)
{
    const char16_t u = c.unicode();
    // CR and LF are refused too, so "a\r\nb" is stripped to "ab".
    return (u < 0x20 && u != u'\t') || (u >= 0x7f && u <= 0x9f);
}

bool hasControls(QStringView s)
{
    for (const QChar c : s) {
        if (isRefusedControl(c))
            return true;
    }
    return false;
}

QString withoutControls(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (!isRefusedControl(c))
            out.append(c);
    }
    return out;
}

} // namespace servertext
