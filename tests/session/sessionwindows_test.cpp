// What the session tells the editor's windows: the last scan of the shown
// folder (whatever step made it), the way up with the tile to select, and
// the hidden-UID file written where the user chose after a save.
#include "session/phonecopy.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

int firstFolder(const Session &s)
{
    const auto &tiles = s.scanner().tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i].kind == ElementKind::Folder && tiles[i].folderEnd >= 0)
            return i;
    }
    return -1;
}

} // namespace

TEST(SessionForWindows, LastScanAndTheWayUpFollowEveryStep)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session session;
    ASSERT_EQ(phone.open(session), QString());
    EXPECT_GT(session.lastScan().steps, 0);
    EXPECT_FALSE(session.canGoUp());

    const int folder = firstFolder(session);
    ASSERT_GE(folder, 0);
    const auto entered = session.openFolder(folder);
    ASSERT_TRUE(entered) << entered.error().toStdString();
    EXPECT_EQ(session.lastScan().steps, entered.value().steps);
    EXPECT_TRUE(session.canGoUp());

    // An edit's own re-scan becomes the last scan too.
    const int before = session.lastScan().steps;
    ASSERT_TRUE(session.deleteTiles(0));
    EXPECT_LT(session.lastScan().steps, before);

    int select = -1;
    const auto up = session.goUp(&select);
    ASSERT_TRUE(up);
    EXPECT_EQ(select, folder);
    EXPECT_FALSE(session.canGoUp());
    EXPECT_EQ(session.lastScan().steps, up.value().steps);

    ASSERT_TRUE(session.close());
    EXPECT_EQ(session.lastScan().steps, 0);
}

TEST(SessionForWindows, HiddenUidFileIsWrittenWhereChosenOrTheFailureTold)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session session;
    ASSERT_EQ(phone.open(session), QString());
    ASSERT_TRUE(session.hideUid(QStringLiteral("0x12345678"), false, HiddenUidList::Kind::Matrix));

    const QString blocked = phone.dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/101F8847.txt")));
    const Status refused = session.saveHiddenUidFile(blocked + QStringLiteral("/101F8847.txt"));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_TRUE(session.hidden().isChanged());

    const QString target = phone.dir.filePath(QStringLiteral("101F8847.txt"));
    ASSERT_TRUE(session.saveHiddenUidFile(target));
    EXPECT_EQ(testsupport::readAll(target), HiddenUidList::toByteForm(session.hidden().text()));
    EXPECT_FALSE(session.hidden().isChanged());
}
