/*
 * Splits a relative path at either kind of slash and puts each non-empty piece through the
 * single-name check, so one bad piece rejects the whole path.
 */
#include "base/safename.h"

namespace safename {

bool isSafeFileName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == u'/' || u == u'\\' ||
            u == u':')
            return false;
    }
    return true;
}

std::optional<QStringList> relativePieces(QStringView path)
{
    if (path.startsWith(u'/') || path.startsWith(u'\\') || (path.size() >= 2 && path[1] == u':'))
        return std::nullopt;
    QStringList pieces;
    qsizetype from = 0;
    // Runs one step past the end to cut off the last piece: "a/b" yields "a" at i = 1 and "b" at i
    // = 3.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/' && path[i] != u'\\')
            continue;
        const QStringView piece = path.mid(from, i - from);
        from = i + 1;
        if (piece.isEmpty())
            continue;
        if (!isSafeFileName(piece))
            return std::nullopt;
        pieces << piece.toString();
    }
    return pieces;
}

} // namespace safename
