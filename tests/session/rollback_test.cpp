// An edit of several steps that fails after its first steps changed the
// texts: the session takes those steps back, so a failed edit leaves
// neither half of itself nor an entry in the history.
#include "session/phonecopy.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

properties::Facts factsOf(const Session &s, int index)
{
    return properties::readFacts(changing::elementExtent(s.document(), s.shownFolder(), index).text,
                                 s.document().dialect());
}

} // namespace

TEST(SessionRollback, AHidingClickThatFailsHalfwayLeavesTheListsAsTheyWere)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    int item = -1;
    for (int i = 0; i < s.scanner().tiles().size() && item < 0; ++i) {
        if (!factsOf(s, i).isFolder && !factsOf(s, i).uidDigits().isEmpty())
            item = i;
    }
    ASSERT_GE(item, 0);
    const properties::Facts f = factsOf(s, item);

    // The application is hidden everywhere (list 0x8), and the file has no
    // list 0xa: "hidden from the menu only" takes it out of 0x8 first, then
    // finds no 0xa to put it into.
    ASSERT_TRUE(s.loadHiddenTemplate(HiddenUidList::Kind::Matrix).ok());
    QStringList lines = s.hidden().text().split(QStringLiteral("\r\n"));
    lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("0xa string")); });
    for (QString &l : lines) {
        if (l.startsWith(QLatin1String("0x8 string \"")))
            l.insert(12, f.uidDigits() + u',');
    }
    ASSERT_TRUE(s.setHiddenText(lines.join(QStringLiteral("\r\n"))).ok());
    ASSERT_EQ(s.hidden().listOf(f.uidDigits()), HiddenUidList::ListKey::Key8);
    const Texts before = textsOf(s, phone);
    const int history = s.history().count();
    const bool modified = s.document().modified();

    const auto clicked = s.clickHidingBox(f, f.startTag, Session::HidingBox::Hidden, true, false);
    ASSERT_FALSE(clicked.ok());
    EXPECT_FALSE(clicked.error().isEmpty());
    EXPECT_EQ(difference(textsOf(s, phone), before), QString());
    EXPECT_EQ(s.hidden().listOf(f.uidDigits()), HiddenUidList::ListKey::Key8);
    EXPECT_EQ(s.history().count(), history);
    EXPECT_EQ(s.document().modified(), modified);
}
