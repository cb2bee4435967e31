// Packing through the platform's tools, played here by small scripts that
// keep the tools' contract (command lines, svgs.lst, output texts) and do the
// work with quillon-cli.
#include "mif/mifkinds.h"
#include "mif/miftools.h"
#include "persistence/settingsfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSvgFolder = QStringLiteral("svg");

// Writes a shell script and sets its permissions outright, with no write bit. Each script
// therefore needs a path of its own. Without the executable bit it can be run only through a
// launcher.
void writeScript(const QString &path, const QString &body, bool executable = true)
{
    testsupport::writeAll(path, ("#!/bin/sh\n" + body).toUtf8());
    QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser |
                                                 QFile::ExeUser
                                           : QFile::ReadOwner | QFile::ReadUser);
}

class MifToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString cli = QStringLiteral(QUILLON_CLI_PATH);
        // The packer checks its switches, then packs the list it was given.
        packer = QStringLiteral("[ \"$2\" = /X ] && [ \"$3\" = '/S.\\' ] && "
                                "[ \"$4\" = /fsvgs.lst ] || { echo bad switches; exit 3; }\n"
                                "exec '%1' mif pack \"$1\" --list svgs.lst\n")
                     .arg(cli);
        // The compressor refuses every second icon the way the real one fails.
        compressor =
            QStringLiteral("f=$(printf '%s' \"$1\" | tr '\\\\' /)\n"
                           "case \"$f\" in *Entry0001*) printf 'crash error!'; exit 0;; esac\n"
                           "exec '%1' svgb encode \"$f\" \"${f}b\"\n")
                .arg(cli);
        tools.folder = dir.filePath("tools");
        QDir().mkpath(tools.folder);
        writeScript(tools.filePath(miftools::kPacker), packer);
        writeScript(tools.filePath(miftools::kCompressor), compressor);
        // The tools folder may be read-only: nothing is written there.
        QFile::setPermissions(tools.folder, QFile::ReadOwner | QFile::ExeOwner);

        work = dir.filePath("work/Moi_ikonki");
        QDir().mkpath(work);
        const QStringList svgs =
            QDir(testsupport::phonePath(kSvgFolder)).entryList({"*.svg"}, QDir::Files);
        // Takes the second to fourth SVG of the fixture folder, so at least four must be there.
        // They are renamed Entry0000.svg to Entry0002.svg.
        for (int i = 0; i < 3; ++i)
            QFile::copy(
                testsupport::phonePath(kSvgFolder + '/' + svgs[i + 1]),
                QDir(work).filePath(QStringLiteral("Entry%1.svg").arg(i, 4, 10, QChar('0'))));
    }
    void TearDown() override
    {
        // Gives the write bit back, since files in a read-only folder cannot be deleted and the
        // temporary folder could not be cleaned up.
        QFile::setPermissions(tools.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Adds a path helper for the tests and nothing else, so it can be passed wherever Tools is
    // expected.
    struct ToolsFolder : miftools::Tools
    {
        QString filePath(const QString &name) const { return QDir(folder).filePath(name); }
    };

    QTemporaryDir dir;
    ToolsFolder tools;
    QString work;
    // The script bodies are kept as members so that a test can write the same tool again in
    // another folder.
    QString packer;
    QString compressor;
};

} // namespace

TEST_F(MifToolsTest, ToolsPackWithAndWithoutCompression)
{
    const QString plain = dir.filePath("plain.mif");
    // The fields used here are the icon folder, the target, the depth code, whether to compress
    // and the question whether to stop.
    auto report = miftools::packWithTools(tools, {work, plain, "c32", false, {}, {}});
    ASSERT_TRUE(report.status.ok()) << report.status.error().toStdString();
    EXPECT_EQ(mifkinds::of(plain), QStringList({".svg", ".svg", ".svg"}));

    const QString small = dir.filePath("small.mif");
    report = miftools::packWithTools(tools, {work, small, "0", true, {}, {}});
    ASSERT_TRUE(report.status.ok()) << report.status.error().toStdString();
    // An icon that the compressor fails on does not fail the pack. It goes in as text SVG and is
    // named in the report.
    EXPECT_EQ(report.uncompressed, QStringList{"Entry0001.svg"});
    EXPECT_EQ(mifkinds::of(small), QStringList({".svgb", ".svg", ".svgb"}));
    EXPECT_FALSE(QFile::exists(small + ".part"));

    // Through a launcher the tools need no executable bit.
    miftools::Tools launched{dir.filePath("plain-tools"), "sh"};
    QDir().mkpath(launched.folder);
    writeScript(QDir(launched.folder).filePath(miftools::kPacker), packer, false);
    report =
        miftools::packWithTools(launched, {work, dir.filePath("launched"), "c32", false, {}, {}});
    ASSERT_TRUE(report.status.ok()) << report.status.error().toStdString();
    EXPECT_EQ(mifkinds::of(dir.filePath("launched.mif")).size(), 3);
}

TEST_F(MifToolsTest, FailedOrStoppedToolPackLeavesTheTargetAlone)
{
    const QString target = dir.filePath("old.mif");
    testsupport::writeAll(target, "old pack");
    // The stop comes at the second question, so the run has already got past one check when it
    // ends.
    int asked = 0;
    auto report = miftools::packWithTools(
        tools, {work, target, "c32", true, [&] { return ++asked == 2; }, {}});
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(testsupport::readAll(target), "old pack");

    miftools::Tools broken{dir.filePath("broken"), {}};
    QDir().mkpath(broken.folder);
    // This packer writes half a file to the path it is given and then fails. The old pack survives
    // only if that path is not the target itself. The tool's printed text must reach the user in
    // the error.
    writeScript(QDir(broken.folder).filePath(miftools::kPacker),
                "printf half > \"$1\"; echo disk full; exit 1\n");
    report = miftools::packWithTools(broken, {work, target, "c32", false, {}, {}});
    EXPECT_FALSE(report.status.ok());
    EXPECT_TRUE(report.status.error().contains("disk full")) << report.status.error().toStdString();
    EXPECT_EQ(testsupport::readAll(target), "old pack");
    EXPECT_FALSE(QFile::exists(target + ".part"));

    const miftools::Tools none{dir.filePath("nowhere"), {}};
    EXPECT_FALSE(none.canPack());
    EXPECT_FALSE(miftools::packWithTools(none, {work, target, "c32", false, {}, {}}).status.ok());
}

TEST_F(MifToolsTest, HangingToolIsKilledAndOutputIsCapped)
{
    miftools::Tools odd{dir.filePath("odd"), {}};
    QDir().mkpath(odd.folder);
    writeScript(QDir(odd.folder).filePath("hang.exe"), "sleep 30\n");
    writeScript(QDir(odd.folder).filePath("chatty.exe"), "yes 0123456789 | head -c 3000000\n");
    // The tool would sleep for 30 seconds but is given 300 milliseconds, so it counts as started
    // and as timed out.
    const auto hung = miftools::runTool(odd, "hang.exe", {}, dir.path(), 300);
    EXPECT_TRUE(hung.started);
    EXPECT_TRUE(hung.timedOut);
    const auto chatty = miftools::runTool(odd, "chatty.exe", {}, dir.path());
    EXPECT_EQ(chatty.exitCode, 0);
    // The script prints 3000000 bytes and exactly kMaxOutput of them are kept. It must still end
    // with code 0, so the limit may cut the stored text but not the tool's run.
    EXPECT_EQ(chatty.output.size(), miftools::kMaxOutput);
    const auto missing = miftools::runTool(odd, "none.exe", {}, dir.path());
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.output, "Could not execute");
}

TEST(MifToolsSettings, ToolsFolderAndLauncherComeFromSetIni)
{
    QTemporaryDir data;
    // The lines end in CR LF, and neither character may end up in the values.
    testsupport::writeAll(data.filePath("set.ini"),
                          "[Settings]\r\nScrollSpeed=5\r\n[MIF]\r\nToolsDir=/opt/s60\r\n"
                          "ToolLauncher=wine\r\n");
    const miftools::Tools tools = settingsfile::mifTools(data.path());
    EXPECT_EQ(tools.folder, "/opt/s60");
    EXPECT_EQ(tools.launcher, "wine");
    // Without a settings file the folder is empty, not an error.
    EXPECT_TRUE(settingsfile::mifTools(data.filePath("none")).folder.isEmpty());
}
