/*
 * Records the comments of a text in one pass as ordered, non-overlapping spans, then
 * binary-searches them for both ends of each cut and each receiving position, failing at the first
 * one inside a comment.
 */
#include "edits/commentguard.h"

#include <algorithm>

namespace commentguard {

Comments::Comments(QStringView text)
{
    const int n = int(text.size());
    for (int at = int(text.indexOf(QLatin1String("<!--"))); at >= 0;
         at = int(text.indexOf(QLatin1String("<!--"), at))) {
        // The search skips the opener, so its own dashes cannot serve as the close.
        const int close = int(text.indexOf(QLatin1String("-->"), at + 4));
        const int end = close < 0 ? n : close + 3;
        m_spans.append({at, end});
        at = end;
    }
}

bool Comments::inside(int position) const
{
    // The last comment that starts before position is the only candidate.
    const auto after = std::upper_bound(m_spans.cbegin(), m_spans.cend(), position,
                                        [](int p, const Span &s) { return p <= s.start; });
    if (after == m_spans.cbegin())
        return false;
    // For "a<!--b-->c" the span is 1 to 9, so 2 to 8 are inside, while 1 and 9 are not.
    return position < std::prev(after)->end;
}

Status checkEdit(QStringView text, const QList<Range> &taken, const QList<int> &receiving)
{
    const Comments comments(text);
    for (const Range &r : taken) {
        if (comments.cuts(r.from, r.from + r.length))
            return Status::failure(Message(msg::EditCommentCut));
    }
    for (const int p : receiving) {
        if (comments.inside(p))
            return Status::failure(Message(msg::EditCommentCut));
    }
    return Status::success();
}

} // namespace commentguard
