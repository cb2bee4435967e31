// The comments of a menu text, for the edits that cut ranges out of it and
// paste them elsewhere: a cut whose end lies inside a comment takes half of
// it away, and text pasted inside one is commented out, or, when it holds a
// comment of its own, closes the outer one early and leaves the rest of it
// as stray markup. Such edits are refused before anything changes.
#pragma once

#include "base/result.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace commentguard {

class Comments
{
public:
    // Every "<!--" up to the "-->" after it (an unclosed one to the end).
    explicit Comments(QStringView text);

    // True when position lies strictly inside a comment: text put there
    // would be part of it.
    bool inside(int position) const;
    // Whether taking out [from, to) would leave part of a comment behind
    // (its ends inside one), or takes part of one with it.
    bool cuts(int from, int to) const { return inside(from) || inside(to); }

private:
    struct Span
    {
        int start; // at "<"
        int end;   // after ">"
    };
    QList<Span> m_spans;
};

// Refuses with EditCommentCut when one of the ranges [from, from + length)
// would cut a comment or one of the positions receiving text lies inside one.
struct Range
{
    int from = 0;
    int length = 0;
};
Status checkEdit(QStringView text, const QList<Range> &taken, const QList<int> &receiving = {});

} // namespace commentguard
