#include "online/onlinesettings.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(OnlineSettings, ServerAddresses)
{
    const struct
    {
        QString text;
        QString accepted; // empty: refused
    } cases[] = {
        {"http://127.0.0.1:8765", "http://127.0.0.1:8765"},
        {" https://example.org/ ", "https://example.org"},
        {"ftp://example.org", ""},
        {"192.168.1.10:8765", ""},
        {"http://user:secret@example.org", ""},
        {"http://example.org/?q=1", ""},
        {"http://example.org/#x", ""},
        {"http://", ""},
    };
    for (const auto &c : cases) {
        const Result<QString> base = OnlineSettings::checkedBase(c.text);
        EXPECT_EQ(base.ok() ? base.value() : QString(), c.accepted) << c.text.toStdString();
    }
}

// set.ini's [Online] keys, the environment over them, and a refused
// address told as such rather than as "no server".
TEST(OnlineSettings, LoadedFromSetIniAndEnvironment)
{
    QTemporaryDir data;
    testsupport::writeAll(data.filePath("set.ini"), "[Online]\r\nServerBase=192.168.1.10:8765\r\n"
                                                    "TimeoutMs=1234\r\nReleaseKey=AAEC\r\n");
    qputenv("QUILLON_SERVER_BASE", "");
    qunsetenv("QUILLON_SERVER_BASE");
    qunsetenv("QUILLON_NET_TIMEOUT_MS");
    OnlineSettings s = OnlineSettings::load(data.path());
    EXPECT_FALSE(s.hasServer());
    EXPECT_TRUE(s.noServerText().contains("refused")) << s.noServerText().toStdString();
    EXPECT_EQ(s.timeoutMs, 1234);
    EXPECT_EQ(s.releaseKey, QByteArray("\x00\x01\x02", 3));

    qputenv("QUILLON_SERVER_BASE", "http://127.0.0.1:9");
    qputenv("QUILLON_NET_TIMEOUT_MS", "500");
    s = OnlineSettings::load(data.path());
    qunsetenv("QUILLON_SERVER_BASE");
    qunsetenv("QUILLON_NET_TIMEOUT_MS");
    EXPECT_EQ(s.serverBase, "http://127.0.0.1:9");
    EXPECT_EQ(s.timeoutMs, 500);
    EXPECT_EQ(s.url("/downloads/files/quillon/uids.txt").toString(),
              "http://127.0.0.1:9/downloads/files/quillon/uids.txt");

    // The run's caps and the deadline: defaults, set values, clamping.
    EXPECT_EQ(s.syncByteCapMb, 64);
    EXPECT_EQ(s.syncPictureCap, 2000);
    EXPECT_EQ(s.effectiveDeadlineMs(), 4 * 500);
    testsupport::writeAll(data.filePath("set.ini"),
                          "[Online]\r\nTimeoutMs=1234\r\nDeadlineMs=9000\r\n"
                          "SyncByteCapMB=200\r\nSyncPictureCap=0\r\n");
    s = OnlineSettings::load(data.path());
    EXPECT_EQ(s.effectiveDeadlineMs(), 9000);
    EXPECT_EQ(s.syncByteCap(), 200LL * 1024 * 1024);
    EXPECT_EQ(s.syncPictureCap, 1);

    ASSERT_TRUE(OnlineSettings::saveAutosyncAsked(data.path(), true).ok());
    EXPECT_TRUE(OnlineSettings::load(data.path()).autosyncAsked);
    EXPECT_TRUE(testsupport::readAll(data.filePath("set.ini")).contains("TimeoutMs=1234"));
}

} // namespace

// "Скачать иконки" opens IconPage only when it is a web page: never a local
// file, a program or a script address.
TEST(OnlineSettings, IconPageIsAWebPageOrNothing)
{
    const struct
    {
        const char *value;
        const char *expected;
    } cases[] = {
        {"https://example.org/icons", "https://example.org/icons"},
        {"  http://example.org/packs?lang=en  ", "http://example.org/packs?lang=en"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"https://", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        QTemporaryDir data;
        testsupport::writeAll(data.filePath("set.ini"),
                              QByteArray("[Online]\r\nIconPage=") + c.value + "\r\n");
        EXPECT_EQ(OnlineSettings::load(data.path()).iconPage.toString().toStdString(), c.expected)
            << c.value;
    }
}
