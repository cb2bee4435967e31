/*
 * Turns written selectors into Selector values and finds the tiles they mean. A selector is a
 * "uid:" or "name:" prefix with its text, or a bare decimal index; parseSelectors splits a list
 * and passes each part to parseSelector. UIDs from selectors and from tiles both go through
 * normalUid, so matchingTiles can compare them as plain strings. Malformed selectors give nullopt,
 * while a selector that fits no tile gives an empty list.
 */
#include "grid/itemselector.h"

namespace itemselect {

namespace {

// "0x" and eight hex digits, lower case; empty when text is not a UID.
QString normalUid(QStringView text)
{
    // Lower-casing first lets "0X" pass as a prefix too. "1A2B" becomes "0x00001a2b".
    QString digits = text.toString().toLower();
    if (digits.startsWith(QLatin1String("0x")))
        digits.remove(0, 2);
    if (digits.isEmpty() || digits.size() > 8)
        return {};
    for (const QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return {};
    }
    return QStringLiteral("0x") + digits.rightJustified(8, u'0');
}

} // namespace

std::optional<Selector> parseSelector(QStringView text)
{
    Selector s;
    if (text.startsWith(u"uid:")) {
        s.by = Selector::By::Uid;
        s.text = normalUid(text.mid(4));
        return s.text.isEmpty() ? std::nullopt : std::optional<Selector>(s);
    }
    if (text.startsWith(u"name:")) {
        s.by = Selector::By::Name;
        s.text = text.mid(5).toString();
        return s.text.isEmpty() ? std::nullopt : std::optional<Selector>(s);
    }
    if (text.isEmpty())
        return std::nullopt;
    // toInt alone would accept a sign; this loop leaves it only the overflow to catch, as with
    // 99999999999.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    s.index = text.toInt(&ok);
    return ok ? std::optional<Selector>(s) : std::nullopt;
}

std::optional<QList<Selector>> parseSelectors(QStringView text, QChar separator)
{
    QList<Selector> out;
    if (text.isEmpty())
        return out;
    QStringList parts(1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash escapes only the separator or another backslash and is otherwise kept. With
        // a comma as separator, name:a\,b,3 gives the name "a,b" and the index 3.
        if (c == u'\\' && i + 1 < text.size() &&
            (text.at(i + 1) == separator || text.at(i + 1) == u'\\')) {
            parts.last() += text.at(++i);
        } else if (c == separator) {
            parts.append(QString());
        } else {
            parts.last() += c;
        }
    }
    // One bad part rejects the whole list, and so does an empty one, for instance after a trailing
    // separator.
    for (const QString &part : parts) {
        const auto s = parseSelector(part);
        if (!s)
            return std::nullopt;
        out.append(*s);
    }
    return out;
}

QString tileUid(const TileView &tile, MenuDialect dialect)
{
    if (tile.kind == ElementKind::Folder)
        return {};
    const QString digits = uidDigits(tile.startTag, dialect);
    // Tiles without a full UID give an empty string, which no parsed selector equals.
    return digits.size() == 8 ? normalUid(digits) : QString();
}

QList<int> matchingTiles(const QVector<TileView> &tiles, const Selector &selector,
                         MenuDialect dialect)
{
    QList<int> exact;
    QList<int> folded;
    for (int i = 0; i < tiles.size(); ++i) {
        const TileView &t = tiles.at(i);
        switch (selector.by) {
        case Selector::By::Index:
            // Compares the tile's own index field, but the list returned holds positions in tiles.
            if (t.index == selector.index)
                exact << i;
            break;
        case Selector::By::Uid:
            if (tileUid(t, dialect) == selector.text)
                exact << i;
            break;
        case Selector::By::Name:
            if (t.caption == selector.text)
                exact << i;
            else if (t.caption.compare(selector.text, Qt::CaseInsensitive) == 0)
                folded << i;
            break;
        }
    }
    // Names that differ only in case count only when no exact match exists. Duplicates are all
    // returned, so the caller must handle several.
    return exact.isEmpty() ? folded : exact;
}

} // namespace itemselect
