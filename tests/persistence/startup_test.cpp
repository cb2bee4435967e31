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
    // No starter defaults are passed here, so the lists do not come from an installed folder.
    const StartupReport report = prepareDataFolder(data.path(), temp, names);
    EXPECT_TRUE(report.writeProblems.isEmpty())
        << messages::renderAll(report.writeProblems, QStringLiteral("\n")).toStdString();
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
    // With nothing written, the names in memory have to equal the built-in lists, so the editor
    // can work without its files.
    EXPECT_EQ(names.uidLines(), AppNameDatabase::defaultUidLines());
    EXPECT_EQ(names.systemUids(), AppNameDatabase::kDefaultSysUids);
    // Has to be an ASSERT, since the loop below reads the entries 0 to 3 and a shorter list would
    // be indexed past its end.
    ASSERT_EQ(report.writeProblems.size(), 4)
        << messages::renderAll(report.writeProblems, QStringLiteral("\n")).toStdString();
    // In the order in which the start reports them: the data folder, the temporary folder, then
    // the two lists. Changing the order of these steps breaks the comparison by index.
    const char *named[] = {"data", "temporary folder", "uids.txt", "sysuids.txt"};
    EXPECT_EQ(report.writeProblems[0].key(), msg::StartupCannotCreateDataFolder);
    for (int i = 0; i < 4; ++i) {
        // Each names the file or folder it could not write.
        const QString text = messages::render(report.writeProblems[i], MessageLanguage::English);
        EXPECT_EQ(report.writeProblems[i].kind(), MessageKind::WriteFailed) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(named[i]))) << text.toStdString();
        // Each problem has to fit on one line, because renderAll joins several with a line break.
        EXPECT_FALSE(text.contains(u'\n'));
    }
}

TEST(StartupDataFolder, AFullDiskLeavesTheDefaultsInMemory)
{
    QTemporaryDir data;
    InstanceTempFolder temp;
    AppNameDatabase names;
    StartupReport report;
    {
        // The full disk lasts as long as this object lives. The inner block ends it before the
        // checks, and the report is declared outside so that it outlives the block.
        testsupport::DiskFull full;
        report = prepareDataFolder(data.path(), temp, names);
    }
    EXPECT_FALSE(temp.isValid());
    EXPECT_EQ(names.uidLines(), AppNameDatabase::defaultUidLines());
    EXPECT_EQ(names.systemUids(), AppNameDatabase::kDefaultSysUids);
    // Three problems, not four as in the test before: the data folder already exists, so creating
    // it cannot fail.
    ASSERT_EQ(report.writeProblems.size(), 3)
        << messages::renderAll(report.writeProblems, QStringLiteral("\n")).toStdString();
    const char *named[] = {"temporary folder", "uids.txt", "sysuids.txt"};
    for (int i = 0; i < 3; ++i) {
        const QString text = messages::render(report.writeProblems[i], MessageLanguage::English);
        EXPECT_EQ(report.writeProblems[i].kind(), MessageKind::WriteFailed) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(named[i]))) << text.toStdString();
    }
}
