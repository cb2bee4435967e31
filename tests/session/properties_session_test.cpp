// The properties dialog's closing write-back and its Cancel, and the
// hidden-UID editor's list commands, through the session on real menus:
// positions stay true after the default mark moves, a blank tag deletes a
// folder with its content, Cancel takes back every hiding click.
#include "base/textops.h"
#include "document/hiddenuideditor.h"
#include "session/phonecopy.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

constexpr const char *kWithDefault = "sf.app.homescreen@02961eb__matrixmenudata.xml";

properties::Facts factsOf(const Session &s, int index)
{
    return properties::readFacts(changing::elementExtent(s.document(), s.shownFolder(), index).text,
                                 s.document().dialect());
}

// A folder tile of the shown folder that satisfies want; -1 when none.
int folderWhere(const Session &s, const std::function<bool(const properties::Facts &)> &want)
{
    const auto &tiles = s.scanner().tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i].kind == ElementKind::Folder && want(factsOf(s, i)))
            return i;
    }
    return -1;
}

TEST(SessionProperties, ADefaultFolderTakesTheMarkAndEveryPositionFollows)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(QString::fromLatin1(kWithDefault)), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const HiddenUidList emptyHidden;
    // The mark stands on a folder after the one we make default, so the
    // positions between them move and those after the old mark do not.
    const int old = folderWhere(s, [&](const properties::Facts &f) {
        return properties::readBoxes(f, emptyHidden).defaultFolder;
    });
    ASSERT_GE(old, 1);
    const int folder = folderWhere(s, [&](const properties::Facts &f) {
        return !properties::readBoxes(f, emptyHidden).defaultFolder;
    });
    ASSERT_GE(folder, 0);
    const QString before = s.document().text();
    const properties::Facts f = factsOf(s, folder);
    const QString tag = properties::setDefaultFolder(f.startTag, true);
    auto done =
        s.writeBackProperties({s.shownFolder().tiles[folder].position, f.startTag, tag, true});
    ASSERT_TRUE(done) << done.error().toStdString();

    EXPECT_EQ(s.document().text().count(QLatin1String("default=\"1\"")), 1);
    EXPECT_EQ(factsOf(s, folder).startTag, tag);
    EXPECT_FALSE(factsOf(s, old).startTag.contains(QLatin1String("default")));
    const FolderState kept = s.shownFolder();
    EXPECT_EQ(s.refresh().overflow, false);
    EXPECT_EQ(s.shownFolder(), kept);

    ASSERT_TRUE(s.undo().ok());
    EXPECT_EQ(s.document().text(), before);
}

TEST(SessionProperties, BlankTagsAndStaleTags)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const int folder = folderWhere(s, [](const properties::Facts &) { return true; });
    ASSERT_GE(folder, 0);
    const ElementText whole = changing::elementExtent(s.document(), s.shownFolder(), folder);
    const properties::Facts f = factsOf(s, folder);
    ASSERT_GT(whole.text.size(), f.startTag.size());
    EXPECT_TRUE(properties::blankTagDeletesContent(s.document(), s.shownFolder(), folder,
                                                   QStringLiteral(" ")));

    // A tag that is not the one the dialog opened with is refused untouched.
    const QString before = s.document().text();
    auto stale = s.writeBackProperties(
        {s.shownFolder().tiles[folder].position, f.startTag + u' ', QStringLiteral("<x>"), false});
    EXPECT_FALSE(stale);
    EXPECT_EQ(s.document().text(), before);

    const int tiles = s.scanner().tiles().size();
    auto deleted = s.writeBackProperties(
        {s.shownFolder().tiles[folder].position, f.startTag, QStringLiteral(" "), false});
    ASSERT_TRUE(deleted) << deleted.error().toStdString();
    EXPECT_FALSE(s.document().text().contains(whole.text));
    EXPECT_EQ(s.scanner().tiles().size(), tiles - 1);
}

TEST(SessionProperties, CancelTakesBackEveryHidingClickAndForgetsThem)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const QString hidden = s.hidden().text();
    int item = -1;
    for (int i = 0; i < s.scanner().tiles().size() && item < 0; ++i) {
        if (!factsOf(s, i).isFolder && !factsOf(s, i).itemUid.isEmpty())
            item = i;
    }
    ASSERT_GE(item, 0);
    const properties::Facts f = factsOf(s, item);
    const int opened = s.history().index();
    auto one = s.clickHidingBox(f, f.startTag, Session::HidingBox::Hidden, true, false);
    ASSERT_TRUE(one);
    EXPECT_TRUE(s.hidden().containsUid(f.uidDigits()));
    auto two = s.clickHidingBox(f, one.value().tag, Session::HidingBox::Everywhere, true, false);
    ASSERT_TRUE(two);
    EXPECT_EQ(s.hidden().listOf(f.uidDigits()), HiddenUidList::ListKey::Key8);
    // Hiding greys the tile at once (the menu text is still untouched).
    EXPECT_EQ(s.document().text().contains(two.value().tag), false);

    ASSERT_TRUE(s.undoBackTo(opened).ok());
    EXPECT_EQ(s.hidden().text(), hidden);
    EXPECT_EQ(s.history().count(), opened);
    EXPECT_FALSE(s.document().modified());
}

TEST(SessionHiddenEditor, AddMovesRemoveTakesBothAndNothingIsRecordedForNoChange)
{
    Session s;
    ASSERT_TRUE(s.loadHiddenTemplate(HiddenUidList::Kind::Matrix).ok());
    using Key = HiddenUidList::ListKey;
    // Listed in 0x8: adding to 0xa moves it to the end of 0xa.
    auto moved = s.addHiddenUid(QStringLiteral("10008D5E"), Key::KeyA);
    ASSERT_TRUE(moved);
    EXPECT_EQ(s.hidden().listText(Key::Key8), QStringLiteral("10207a28,2000bb53"));
    EXPECT_TRUE(s.hidden().listText(Key::KeyA).endsWith(QLatin1String("2001A94C,10008D5E")));

    // In both lists (typed by hand): removing leaves neither.
    ASSERT_TRUE(s.applyHiddenLists(QStringLiteral("10207a28,2000bb53,10008D5E"),
                                   s.hidden().listText(Key::KeyA))
                    .ok());
    auto removed = s.removeHiddenUid(QStringLiteral("0x10008d5e"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed.value(), Outcome::Changed);
    EXPECT_FALSE(s.hidden().containsUid(u"10008d5e"));

    // In both lists, added to the later one: taking it from the earlier list
    // is a change, though the later one held it already.
    ASSERT_TRUE(s.applyHiddenLists(QStringLiteral("10207a28,10008D5E"),
                                   s.hidden().listText(Key::KeyA) + QStringLiteral(",10008D5E"))
                    .ok());
    auto both = s.addHiddenUid(QStringLiteral("10008d5e"), Key::KeyA);
    ASSERT_TRUE(both);
    EXPECT_EQ(both.value(), Outcome::Changed);
    EXPECT_EQ(s.hidden().listText(Key::Key8), QStringLiteral("10207a28"));
    auto again = s.addHiddenUid(QStringLiteral("10008d5e"), Key::KeyA);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), Outcome::Unchanged);

    const int count = s.history().count();
    ASSERT_TRUE(
        s.applyHiddenLists(s.hidden().listText(Key::Key8) + u',', s.hidden().listText(Key::KeyA))
            .ok());
    EXPECT_EQ(s.history().count(), count);
    EXPECT_TRUE(s.hidden().isChanged());

    // A text without the lists refuses and stays.
    ASSERT_TRUE(s.setHiddenText(hiddenedit::kNoFileNotice).ok());
    EXPECT_FALSE(s.addHiddenUid(QStringLiteral("12345678"), Key::Key8));
    EXPECT_EQ(s.hidden().text(), hiddenedit::kNoFileNotice);
}

} // namespace
