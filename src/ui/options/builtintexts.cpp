/*
 * Swaps an answer of the core for its pack translation; the first entry of known that fits, whole
 * or around its %1, decides.
 */
#include "ui/options/builtintexts.h"

namespace builtintexts {

QString shown(const LanguagePack &pack, const QString &text, std::initializer_list<Known> known)
{
    if (!pack.fromPack())
        return text;
    for (const Known &k : known) {
        const QString key = QString::fromLatin1(k.key);
        const qsizetype hole = k.builtIn.indexOf(QStringLiteral("%1"));
        if (hole < 0) {
            if (text == k.builtIn)
                return pack.extra(key);
            continue;
        }
        const QString before = k.builtIn.left(hole);
        const QString after = k.builtIn.mid(hole + 2);
        // "Pack %1 saved" fits "Pack red saved" and passes on "red"; the size test keeps before
        // and after from overlapping.
        if (text.size() >= before.size() + after.size() && text.startsWith(before) &&
            text.endsWith(after))
            return pack.extra(key).arg(
                text.mid(before.size(), text.size() - before.size() - after.size()));
    }
    return text;
}

} // namespace builtintexts
