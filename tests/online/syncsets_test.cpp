/*
 * Checks how the lines and pictures of a user and a server are compared to decide what is added,
 * sent or fetched. Two tables drive the line functions, the second one through linesToSend and
 * then withoutConsidered. Lines are compared trimmed and without regard to case, yet a resulting
 * line keeps its own spelling, while picture names come out lower-cased. A last table lists
 * picture names to accept or refuse.
 */
#include "online/syncsets.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase
{
    const char *what;
    QStringList user;
    QStringList server;
    QStringList expected;
};

// Key and name together identify a line: with 0x1:a held, 0x1:A2 is still new. Of two equal server
// lines the first spelling is kept, so 0x4:d followed by 0X4:D gives 0x4:d.
TEST(SyncSets, NewLinesForUser)
{
    const LinesCase cases[] = {
        {"case and blanks differ only", {"0x101f4cce:Контакты"}, {"  0X101F4CCE:контакты \t"}, {}},
        {"comments and blanks never added",
         {"0x1:a"},
         {"//==marker==//", ";note", "", "   ", "0x2:b"},
         {"0x2:b"}},
        {"server order kept, user lacks both", {}, {"0x3:c", "0x2:b"}, {"0x3:c", "0x2:b"}},
        {"same key other name is a new line", {"0x1:a"}, {"0x1:A2"}, {"0x1:A2"}},
        {"a line the server lists twice is added once", {}, {"0x4:d", " 0X4:D"}, {"0x4:d"}},
        {"lines holding escape sequences are refused",
         {},
         {"0x5:\x1b]0;title\x07e", "0x6:\x1b[2Jf", "0x7:g\x7f", "0x8:tab\tok"},
         {"0x8:tab\tok"}},
    };
    for (const LinesCase &c : cases)
        EXPECT_EQ(syncsets::newLinesForUser(c.user, c.server), c.expected) << c.what;
}

TEST(SyncSets, LinesToSendFilters)
{
    struct Case
    {
        const char *what;
        QStringList user;
        QString ignore;
        QStringList server;
        QStringList considered;
        QStringList expected;
    } const cases[] = {
        {"ignore matches a substring of its text, case folded",
         {"0xaaaa0001:x", "0xbbbb0002:y"},
         "junk 0XAAAA0001:X junk",
         {},
         {},
         {"0xbbbb0002:y"}},
        {"server lines compared trimmed and folded", {" 0x1:A "}, "", {"0x1:a"}, {}, {}},
        {"considered lines compared as whole trimmed lines",
         {"0x1:a", "0x2:b"},
         "",
         {},
         {"0X1:A  ", "0x2:bb"},
         {"0x2:b"}},
        {"comments and blanks never sent", {";c", "//d", "", "0x9:z"}, "", {}, {}, {"0x9:z"}},
    };
    for (const Case &c : cases) {
        // The ignore text is searched for each line, while considered lines must match whole:
        // 0x2:bb does not hold back 0x2:b.
        const QStringList afterServer = syncsets::linesToSend(c.user, c.ignore, c.server);
        EXPECT_EQ(syncsets::withoutConsidered(afterServer, c.considered), c.expected) << c.what;
    }
}

TEST(SyncSets, Pictures)
{
    // A name the server lists twice is still fetched once when the user has
    // it once; names compare lower-cased.
    // Listed twice (in two spellings) and held by the archive: not fetched;
    // listed twice and not held: fetched once.
    EXPECT_EQ(syncsets::picturesToFetch({"a.png", "B.png", "a.png", "c.png", "b.PNG"}, {"A.PNG"}),
              QStringList({"b.png", "c.png"}));
    // X.png is missing on the server and is sent as x.png. The server has both others, but the
    // third argument names Z.PNG, so z.png is sent all the same and y.png is not.
    EXPECT_EQ(syncsets::picturesToSend({"X.png", "y.png", "z.png"}, {"y.png", "z.png"}, "Z.PNG"),
              QStringList({"x.png", "z.png"}));
    EXPECT_EQ(syncsets::picturesToSend({"y.png"}, {"y.png"}, ""), QStringList());
    EXPECT_EQ(syncsets::picturesToSend({"q.png", "Q.png"}, {}, ""), QStringList({"q.png"}));
}

TEST(SyncSets, PictureNames)
{
    // The longest accepted name has 128 characters; 129 are refused. One forbidden feature is
    // enough to refuse a name that is otherwise plain, be it a separator, a leading or double dot,
    // or a control character.
    const struct
    {
        QString name;
        bool safe;
    } cases[] = {
        {"0x101f4cce.png", true},
        {"", false},
        {QString(129, 'a'), false},
        {QString(128, 'a'), true},
        {".hidden.png", false},
        {"../x.png", false},
        {"a..b.png", false},
        {"sub/x.png", false},
        {"sub\\x.png", false},
        {"c:x.png", false},
        {"x.png?y=1", false},
        {"x#y.png", false},
        {"%2e%2e.png", false},
        {QStringLiteral("a\nb.png"), false},
        {QStringLiteral("a\x7f.png"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(syncsets::isSafePictureName(c.name), c.safe) << c.name.toStdString();
}

} // namespace
