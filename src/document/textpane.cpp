/*
 * Works on plain strings and keeps no state: a search that wraps round, the web query for a
 * selection, and the text and dialect that applying hand edits would give.
 */
#include "document/textpane.h"

#include "base/textcodec.h"
#include "base/textops.h"

#include <QUrlQuery>

namespace textpane {

int findNext(const QString &text, const QString &needle, int from)
{
    const int at = text::findCi(text, needle, from);
    if (at >= 0)
        return at;
    // Starting again at 0 covers the whole text, so a match that begins before from is found.
    return text::findCi(text, needle, 0);
}

QString webSearchText(const QString &selection)
{
    QString q = selection;
    if (q.size() == 8 || q.contains(QLatin1String("0x"), Qt::CaseInsensitive))
        q.prepend(QStringLiteral("UID+"));
    q.replace(QLatin1Char('&'), QLatin1Char('_'));
    q.replace(QLatin1Char('?'), QLatin1Char('_'));
    return q;
}

QUrl webSearchUrl(const QString &selection)
{
    QUrl url(QStringLiteral("https://www.google.com/search"));
    QUrlQuery query;
    // toPercentEncoding leaves the characters of its second argument alone, so the plus of "UID+"
    // goes out bare.
    query.addQueryItem(QStringLiteral("q"),
                       QString::fromLatin1(QUrl::toPercentEncoding(webSearchText(selection), "+")));
    url.setQuery(query);
    return url;
}

std::optional<Applied> applyText(const QString &workingText, bool dialectFixedByHand)
{
    if (text::trimmed(workingText).isEmpty())
        return std::nullopt;
    Applied a;
    a.text = textcodec::withoutLeadingMark(workingText);
    if (!dialectFixedByHand)
        a.dialect =
            text::has(a.text, u"<menu:folder") ? MenuDialect::Matrix : MenuDialect::Appshell;
    return a;
}

} // namespace textpane
