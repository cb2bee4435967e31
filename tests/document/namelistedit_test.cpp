// The settings window's copy of uids.txt applied as what the user changed
// in it: names learned meanwhile stay, taken-out lines go, added and
// changed lines land where the user put them.
#include "document/namelistedit.h"

#include <gtest/gtest.h>

namespace {

QStringList lines(const char *joined)
{
    return QString::fromUtf8(joined).split(u'|', Qt::SkipEmptyParts);
}

TEST(NameListEdit, WhatTheUserChangedLandsOnTheListAsItIsNow)
{
    const struct
    {
        const char *shown, *typed, *current, *applied;
    } cases[] = {
        // Nothing typed: the list as it is, names learned meanwhile included.
        {"0x1:a|0x2:b", "0x1:a|0x2:b", "0x1:a|0x2:b|0x3:c", "0x1:a|0x2:b|0x3:c"},
        // The list as shown: the copy as typed, its order included.
        {"0x1:a|0x2:b", "0x2:b|0x1:a", "0x1:a|0x2:b", "0x2:b|0x1:a"},
        // A name learned meanwhile stays beside a line the user took out.
        {"0x1:a|0x2:b", "0x1:a", "0x1:a|0x2:b|0x3:c", "0x1:a|0x3:c"},
        // A changed line stays in its place; the learned one stays too.
        {"0x1:a|0x2:b", "0x1:A|0x2:b", "0x1:a|0x2:b|0x3:c", "0x1:A|0x2:b|0x3:c"},
        // An added line after the one it follows in the copy; a leading
        // one at the top.
        {"0x1:a|0x2:b", "0x0:z|0x1:a|0x9:n|0x2:b", "0x3:c|0x1:a|0x2:b",
         "0x0:z|0x3:c|0x1:a|0x9:n|0x2:b"},
        // A line that left the list meanwhile is not put back by the copy.
        {"0x1:a|0x2:b", "0x1:a|0x2:b|0x4:d", "0x1:a", "0x1:a|0x4:d"},
        // Of a line listed twice the copy took one out.
        {"0x1:a|0x1:a|0x2:b", "0x1:a|0x2:b", "0x1:a|0x1:a|0x2:b|0x3:c", "0x1:a|0x2:b|0x3:c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namelistedit::applyEdit(lines(c.shown), lines(c.typed), lines(c.current)),
                  lines(c.applied))
            << c.shown << " / " << c.typed << " / " << c.current;
}

TEST(NameListEdit, BlankLinesOfTheCopyAreNoEdit)
{
    const QStringList shown = lines("0x1:a|0x2:b");
    const QStringList current = lines("0x1:a|0x2:b|0x3:c");
    EXPECT_EQ(namelistedit::applyEdit(shown, {"0x1:a", "", "0x2:b", " "}, current), current);
}

} // namespace
