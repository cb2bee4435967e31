// The cleaning scan and deletion on one small menu that holds every kind of
// entry: what each category lists (only self-closing start tags, flags as
// words, a folder never as hidden, comments with their CR LF only), and that
// deletion removes exactly the chosen ranges, from the end, once each.
#include "document/appnamedatabase.h"
#include "document/tilebuilder.h"
#include "wholedocument/cleaning.h"

#include <gtest/gtest.h>

namespace {

// Each line sets one rule. The suite and the folder f carry flags but are not application tags,
// and uid 0x20000003 is an application that is not self-closing, so none of the three may appear
// in a result. The first and last application tags are equal on purpose, which forces the tests to
// tell entries apart by position and not by text.
const QString kMenu =
    QStringLiteral("<menu:data>\r\n"
                   "<menu:folder short_name=\"root\">\r\n"
                   "<menu:application uid=\"0x10000001\" flags=\"missing\"/>\r\n"
                   "<menu:application uid=\"0x10000002\" flags=\"unhidden hidden\"/>\r\n"
                   "<menu:folder short_name=\"f\" flags=\"hidden\"/>\r\n"
                   "<menu:suite flags=\"missing\"><menu:application uid=\"0x20000003\" flags=\"x\">"
                   "</menu:application></menu:suite>\r\n"
                   "<menu:application uid=\"0x10000004\"/>\r\n"
                   "<!--c1-->\r\n"
                   "<!--c2--><menu:application uid=\"0x10000001\" flags=\"missing\"/>\r\n"
                   "</menu:folder></menu:data><!--end-->");

const QString kApp1 = QStringLiteral("<menu:application uid=\"0x10000001\" flags=\"missing\"/>");
const QString kApp2 =
    QStringLiteral("<menu:application uid=\"0x10000002\" flags=\"unhidden hidden\"/>");
const QString kApp4 = QStringLiteral("<menu:application uid=\"0x10000004\"/>");

// Runs one scan and keeps its result, so a test needs a single line to get entries. The defaults
// describe kMenu; a test that passes its own text must not compare positions with kMenu.
struct Scanned
{
    AppNameDatabase names;
    QList<cleaning::Entry> entries;

    explicit Scanned(MenuDialect dialect = MenuDialect::Matrix, const QString &text = kMenu)
    {
        // Uid 0x10000004 is the one uid with a name, which is why its tag is missing from the
        // Unnamed rows while the tags of 0x10000001 and 0x10000002 are there.
        names.setUidLines({QStringLiteral("0x10000004:Known")});
        // The resolver is a local whose address goes into the scan input, so that pointer is good
        // only until this constructor returns.
        const NameResolver resolver(names, dialect);
        cleaning::ScanInput in;
        in.text = text;
        in.dialect = dialect;
        // The same uid stands in the system list with 0x and in the hidden text without it. Both
        // must match the tag, which gives two Listed entries for one element.
        in.systemUids = QStringLiteral("0x10000004");
        in.hiddenText = QStringLiteral("0x8 string \"10000004\"");
        in.resolver = &resolver;
        entries = cleaning::scan(in);
    }
};

// Entries come grouped by category and, inside a category, in text order. One element may appear
// in several groups: the first missing tag is entry 0 and, having no name, also entry 5. The other
// tests pick entries by these indexes, so a change to kMenu or to the order here changes what they
// delete.
TEST(Cleaning, EachCategoryListsItsEntries)
{
    const Scanned s;
    const struct
    {
        int category;
        QString text;
        Message detail;
        // Missing tags and comments come ticked; hidden, listed and unnamed entries are left for
        // the user to tick.
        bool checked;
    } expected[] = {
        {cleaning::Missing, kApp1, Message(msg::CleanName, "0x10000001"), true},
        {cleaning::Missing, kApp1, Message(msg::CleanName, "0x10000001"), true},
        {cleaning::Hidden, kApp2, Message(msg::CleanName, "0x10000002"), false},
        {cleaning::Listed, kApp4, Message(msg::CleanSystemMark, "Known"), false},
        {cleaning::Listed, kApp4, Message(msg::CleanHiddenMark, "Known"), false},
        {cleaning::Unnamed, kApp1, Message(msg::CleanName, "0x10000001"), false},
        {cleaning::Unnamed, kApp2, Message(msg::CleanName, "0x10000002"), false},
        {cleaning::Unnamed, kApp1, Message(msg::CleanName, "0x10000001"), false},
        {cleaning::Comments, QStringLiteral("<!--c1-->\r\n"), Message(), true},
        {cleaning::Comments, QStringLiteral("<!--c2-->"), Message(), true},
        {cleaning::Comments, QStringLiteral("<!--end-->"), Message(), true},
    };
    // A fatal check, because the loop below indexes expected by the number of scanned entries and
    // would run past its end if the scan found more.
    ASSERT_EQ(s.entries.size(), std::size(expected));
    for (int i = 0; i < s.entries.size(); ++i) {
        const cleaning::Entry &e = s.entries[i];
        EXPECT_EQ(e.category, expected[i].category) << i;
        EXPECT_EQ(e.text, expected[i].text) << i;
        EXPECT_EQ(e.detail, expected[i].detail) << i;
        EXPECT_EQ(e.checkedByDefault, expected[i].checked) << i;
        // Ties position and text together: the text must stand in the menu exactly at the stored
        // place, which deletion relies on.
        EXPECT_EQ(kMenu.mid(e.position, e.text.size()), e.text) << i;
    }
    // The two equal missing tags are two entries at their own places.
    EXPECT_LT(s.entries[0].position, s.entries[1].position);
}

TEST(Cleaning, AppshellScansOnlyListsNamesAndComments)
{
    // The tag is flagged missing, yet no Missing entry is expected in this dialect. Its uid has no
    // 0x and still matches both lists and the name, so it gives two Listed entries and no Unnamed
    // one.
    const QString text =
        QStringLiteral("<appshell:folder><appshell:application uid=\"10000004\" flags=\"missing\"/>"
                       "<!--x--></appshell:folder>");
    const Scanned s(MenuDialect::Appshell, text);
    QList<int> categories;
    for (const cleaning::Entry &e : s.entries)
        categories << e.category;
    EXPECT_EQ(categories, QList<int>({cleaning::Listed, cleaning::Listed, cleaning::Comments}));
    EXPECT_FALSE(cleaning::categoryApplies(cleaning::Hidden, MenuDialect::Appshell));
}

TEST(Cleaning, DeletionRemovesTheChosenRangesOnceEach)
{
    const Scanned s;
    // Copies the entries with the given indexes, in the order of the rows in
    // EachCategoryListsItsEntries.
    auto pick = [&](std::initializer_list<int> indexes) {
        QList<cleaning::Entry> chosen;
        for (int i : indexes)
            chosen << s.entries[i];
        return chosen;
    };
    const struct
    {
        const char *label;
        QList<cleaning::Entry> chosen;
        int count;
        QString
            removedOnly; // the text must equal kMenu without these (first occurrence after from)
        // Where the search for removedOnly starts. With 0 the second row would cut the first of
        // the two equal tags from the expected text, and the comparison would fail although the
        // right tag was deleted.
        int from;
    } cases[] = {
        {"system and hidden entry of one element", pick({3, 4}), 1, kApp4, 0},
        {"the second of two equal tags", pick({1}), 1, kApp1, s.entries[1].position},
        {"a comment followed by a tag keeps the tag's <", pick({9}), 1, QStringLiteral("<!--c2-->"),
         0},
        {"missing and unnamed entry of one element", pick({0, 5}), 1, kApp1, 0},
    };
    for (const auto &c : cases) {
        const auto r = cleaning::deleteEntries(kMenu, c.chosen);
        ASSERT_TRUE(r) << c.label;
        // The expected text is built by cutting one piece out of kMenu, so anything else that
        // deletion changed would show up as a difference.
        QString expected = kMenu;
        expected.remove(expected.indexOf(c.removedOnly, c.from), c.removedOnly.size());
        EXPECT_EQ(r.value().text, expected) << c.label;
        EXPECT_EQ(r.value().count, c.count) << c.label;
    }

    // Eleven entries cover seven ranges: 0 with 5, 1 with 7, 2 with 6 and 3 with 4 are the same
    // tags, and three comments stand alone. The count is of ranges removed, not of entries chosen.
    const auto all = cleaning::deleteEntries(kMenu, s.entries);
    ASSERT_TRUE(all);
    EXPECT_EQ(all.value().count, 7);
    // A deleted tag leaves its line end behind, while the comment c1 takes its own with it. So
    // after the suite's line two empty lines remain, one from uid 0x10000004 and one from the line
    // that held c2 and a tag.
    EXPECT_EQ(all.value().text,
              QStringLiteral("<menu:data>\r\n<menu:folder short_name=\"root\">\r\n\r\n\r\n"
                             "<menu:folder short_name=\"f\" flags=\"hidden\"/>\r\n"
                             "<menu:suite flags=\"missing\"><menu:application uid=\"0x20000003\" "
                             "flags=\"x\"></menu:application></menu:suite>\r\n\r\n\r\n"
                             "</menu:folder></menu:data>"));

    // An entry that no longer stands at its place refuses the whole deletion.
    cleaning::Entry moved = s.entries[0];
    // One character off is enough for the text at that place to differ. The comment chosen with it
    // is still valid and stands later in the menu, so the refusal must cover an entry that could
    // have been deleted by itself.
    moved.position += 1;
    const auto refused = cleaning::deleteEntries(kMenu, {s.entries[9], moved});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message().key(), msg::CleanChangedSinceScan);
}

TEST(Cleaning, UnterminatedCommentsAreNotListed)
{
    // The second comment has no closing mark and would otherwise run to the end of the text,
    // taking the folder tag with it. The first is followed directly by a tag, so its entry has no
    // line end.
    const Scanned s(MenuDialect::Matrix, QStringLiteral("<!--a--><!-- open <menu:folder>"));
    ASSERT_EQ(s.entries.size(), 1);
    EXPECT_EQ(s.entries[0].text, QStringLiteral("<!--a-->"));
}

} // namespace
