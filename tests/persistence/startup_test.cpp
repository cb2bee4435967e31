// Tests of the editor's start in the data folder.
#include "document/appnamedatabase.h"
#include "persistence/startup.h"
#include "persistence/tempfolders.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::writeAll;

TEST(StartupDataFolder, WritableFolderStartsQuietly)
{
    QTemporaryDir data;
    InstanceTempFolder temp;
    AppNameDatabase names;
    const StartupReport report = prepareDataFolder(data.path(), temp, names);
    EXPECT_TRUE(report.writeProblems.isEmpty()) << report.writeProblems.join('\n').toStdString();
    EXPECT_TRUE(temp.isValid());
    EXPECT_TRUE(QFileInfo(temp.path()).isDir());
    EXPECT_TRUE(QFileInfo::exists(data.filePath("uids.txt")));
}

TEST(StartupDataFolder, UnwritableFolderStillStartsAndSaysWhatFailed)
{
    // A file where the data folder should be refuses every write, even root's.
    QTemporaryDir base;
    const QString data = base.filePath("data");
    writeAll(data, "not a folder");

    InstanceTempFolder temp;
    AppNameDatabase names;
    const StartupReport report = prepareDataFolder(data, temp, names);
    EXPECT_FALSE(temp.isValid());
    EXPECT_EQ(names.uidLines(), AppNameDatabase::defaultUidLines());
    EXPECT_EQ(names.systemUids(), AppNameDatabase::kDefaultSysUids);
    ASSERT_EQ(report.writeProblems.size(), 4) << report.writeProblems.join('\n').toStdString();
    const char *named[] = {"data", "temporary folder", "uids.txt", "sysuids.txt"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(report.writeProblems[i].contains(QLatin1String(named[i])))
            << report.writeProblems[i].toStdString();
        EXPECT_FALSE(report.writeProblems[i].contains(u'\n'));
    }
}

TEST(StartupDataFolder, AFullDiskLeavesTheDefaultsInMemory)
{
    QTemporaryDir data;
    InstanceTempFolder temp;
    AppNameDatabase names;
    StartupReport report;
    {
        testsupport::DiskFull full;
        report = prepareDataFolder(data.path(), temp, names);
    }
    EXPECT_FALSE(temp.isValid());
    EXPECT_EQ(names.uidLines(), AppNameDatabase::defaultUidLines());
    EXPECT_EQ(names.systemUids(), AppNameDatabase::kDefaultSysUids);
    ASSERT_EQ(report.writeProblems.size(), 3) << report.writeProblems.join('\n').toStdString();
    const char *named[] = {"temporary folder", "uids.txt", "sysuids.txt"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(report.writeProblems[i].contains(QLatin1String(named[i])))
            << report.writeProblems[i].toStdString();
}
