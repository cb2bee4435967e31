#include "platform/installation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Installation, OnlyFoldersUnderUsrOutsideUsrLocalComeFromThePackageManager)
{
    const struct
    {
        const char *folder;
        bool packaged;
    } cases[] = {
        {"/usr/bin", true},
        {"/usr/games", true},
        {"/usr/lib/quillon", true},
        {"/usr/local/bin", false}, // the administrator's own install
        {"/usr/local", false},
        {"/usr/bin/../local/bin", false}, // judged after the path is cleaned
        {"/usr-backup/bin", false},       // a prefix of the name is not the folder
        {"/opt/quillon/bin", false},
        {"/home/user/.local/bin", false},
        {"/usr/no-such-folder/bin", true}, // missing: judged as given
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(platform::installedByPackageManager(QString::fromLatin1(c.folder)), c.packaged);
    }
}

TEST(Installation, AFolderIsJudgedWhereItsLinksLead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(platform::installedByPackageManager(dir.path()));
    // The program reached through a link in a user's folder to /usr/bin is
    // still the packaged copy.
    const QString toUsr = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), toUsr));
    EXPECT_TRUE(platform::installedByPackageManager(toUsr));
    EXPECT_TRUE(platform::installedByPackageManager(toUsr + QStringLiteral("/")));
}
