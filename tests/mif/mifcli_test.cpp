#include "mifbytes.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mifbytes;
using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

const QString kDesktop = QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif");
const QByteArray kCorrupted = "Hm! maybe this is corrupted mif file?! Operation was canceled";

class MifCliTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(MifCliTest, ListJsonNamesRecordsWithTheirIds)
{
    const auto r = runCli({"mif", "list", testsupport::phonePath(kDesktop), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.keys(), QStringList({"extension", "ids", "index", "offset", "size"}));
    EXPECT_EQ(row["index"].toInt(), 0);
    EXPECT_EQ(row["extension"].toString(), ".svgb");
    EXPECT_EQ(row["offset"].toInt(), 32);
    EXPECT_EQ(row["size"].toInt(), 1008);
    EXPECT_EQ(row["ids"].toArray(), QJsonArray({16384, 16385}));
}

TEST_F(MifCliTest, ListOfALyingTableLeavesIdsEmptyAndSaysSo)
{
    // The header claims 100 table entries in a file far too short for them.
    writeAll(path("lie.mif"),
             word(0x34232342) + word(2) + word(16) + word(100) + record(svgb()) + record(nvg()));
    const auto r = runCli({"mif", "list", path("lie.mif"), "--json"});
    ASSERT_EQ(r.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject()["extension"].toString(), ".nvg");
    EXPECT_TRUE(rows[0].toObject()["ids"].toArray().isEmpty());
    EXPECT_TRUE(rows[1].toObject()["ids"].toArray().isEmpty());
    // Only our own lines count: Qt may add its own warnings on some systems.
    QList<QByteArray> ours;
    for (const QByteArray &line : r.err.split('\n'))
        if (line.startsWith("mif:"))
            ours.append(line);
    ASSERT_EQ(ours.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(ours[0].contains("offset table")) << r.err.toStdString();
}

TEST_F(MifCliTest, InputProblemsGiveTheirExitCodes)
{
    writeAll(path("empty.mif"), {});
    writeAll(path("picture.mif"), png(2000));
    const struct
    {
        QStringList args;
        int exit;
        QByteArray err;
    } cases[] = {
        {{"mif", "list", path("absent.mif")}, 2, "no such file"},
        {{"mif", "unpack", path("absent.mif"), path("o1")}, 2, "no such file"},
        {{"mif", "list", path("picture.mif")}, 1, kCorrupted},
        {{"mif", "unpack", path("picture.mif"), path("o2")}, 1, kCorrupted},
        {{"mif", "list", path("empty.mif")}, 1, kCorrupted},
        {{"mif", "unpack", path("empty.mif"), path("o3")}, 1, kCorrupted},
        {{"mif", "pack", path("x.mif")}, 2, "usage"},
        {{"mif", "pack", path("x.mif"), "--depth", "c99", path("empty.mif")}, 2, "c99"},
        {{"mif", "frobnicate"}, 2, "usage"},
    };
    for (const auto &c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Save complete"));
    }
    for (const char *folder : {"o1", "o2", "o3"})
        EXPECT_FALSE(QFileInfo::exists(path(folder))) << folder << " was made for nothing";
}

TEST_F(MifCliTest, UnpackThenPackFromAListGivesTheSameIcons)
{
    const auto unpack =
        runCli({"mif", "unpack", testsupport::phonePath(kDesktop), path("tmp/work")});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    writeAll(path("tmp/work/Entry0001.png"), png());
    writeAll(path("svgs.lst"),
             " /c8,8 tmp\\work\\Entry0000.svgb\r\n /c32 tmp\\work\\Entry0001.png\r\n");
    const auto pack = runCli({"mif", "pack", path("out/new.mif"), "--list", path("svgs.lst")});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    EXPECT_TRUE(pack.out.contains("Save complete"));
    // The first icon is packed with the depths the platform gave it.
    const QByteArray original = readAll(testsupport::phonePath(kDesktop));
    const QByteArray packed = readAll(path("out/new.mif"));
    EXPECT_EQ(packed.mid(48, 32 + 1008), original.mid(32, 32 + 1008));

    const auto again = runCli({"mif", "unpack", path("out/new.mif"), path("again")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(fileNames(path("again")), QStringList({"Entry0000.svgb", "Entry0001.png"}));
    EXPECT_EQ(readAll(path("again/Entry0000.svgb")), readAll(path("tmp/work/Entry0000.svgb")));
    EXPECT_EQ(readAll(path("again/Entry0001.png")), png());
}

TEST_F(MifCliTest, FailedPackReportsAndKeepsTheOldFile)
{
    writeAll(path("old.mif"), "old bytes");
    writeAll(path("a.svg"), svgText());
    const auto r = runCli({"mif", "pack", path("old.mif"), path("a.svg"), path("gone.svgb")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("gone.svgb")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Save complete"));
    EXPECT_EQ(readAll(path("old.mif")), QByteArray("old bytes"));
}

} // namespace

TEST_F(MifCliTest, SvgbDecodeAndEncodeRoundTrip)
{
    const QString svg = testsupport::phonePath(
        QStringLiteral("svg/sf.mw.uiresources__Symbian_qgn_menu_folder_apps.svg"));
    auto r = testsupport::runCliInProcess({"svgb", "encode", svg, path("icon.svgb")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("icon.svgb")).startsWith(QByteArray::fromHex("CE56FA03")));
    r = testsupport::runCliInProcess({"svgb", "decode", path("icon.svgb"), path("back.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("back.svg")).startsWith("<svg xmlns="));

    // Refused input keeps the output untouched and says why.
    writeAll(path("keep.svg"), "old");
    r = testsupport::runCliInProcess({"svgb", "decode", svg, path("keep.svg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not an SVGB file")) << r.err.toStdString();
    EXPECT_EQ(readAll(path("keep.svg")), "old");
    EXPECT_EQ(testsupport::runCliInProcess({"svgb", "decode", svg}).exitCode, 2);
}

TEST_F(MifCliTest, PackCompressesSvgAndRenderDrawsEveryKind)
{
    const QString svg = testsupport::phonePath(
        QStringLiteral("svg/sf.mw.uiresources__Symbian_qgn_menu_folder_apps.svg"));
    writeAll(path("n.nvg"), nvg());
    auto r = testsupport::runCliInProcess(
        {"mif", "pack", path("icons.mif"), "--compress-svg", svg, path("n.nvg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = testsupport::runCliInProcess({"mif", "list", path("icons.mif"), "--json"});
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["extension"].toString(), ".svgb");

    r = testsupport::runCliInProcess(
        {"mif", "render", path("icons.mif"), path("png"), "--size", "32"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Entry0000  svgb   drawn")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Entry0001  nvg    not drawn: NVG not sup")) << r.out.toStdString();
    EXPECT_EQ(fileNames(path("png")), QStringList{"Entry0000.png"});
    EXPECT_EQ(QImage(path("png/Entry0000.png")).size(), QSize(32, 32));
}

// What the format cannot hold is a warning on standard error: the output is
// written and the exit code stays 0.
TEST_F(MifCliTest, EncodingLossesAreWarningsNotFailures)
{
    writeAll(path("lossy.svg"),
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
             "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/></linearGradient>"
             "<path id=\"p\" d=\"M0 0L10 10\" stroke=\"url(#g)\"/>"
             "<rect width=\"5\" height=\"5\"><animate attributeName=\"x\" to=\"1\"/></rect></svg>");
    auto r = testsupport::runCliInProcess({"svgb", "encode", path("lossy.svg"), path("l.svgb")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("l.svgb")).startsWith(QByteArray::fromHex("CE56FA03")));
    EXPECT_TRUE(r.err.contains("warning: <path id=\"p\"> (line 1): stroke url(#g)"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("<animate> (line 1): left out")) << r.err.toStdString();

    r = testsupport::runCliInProcess(
        {"mif", "pack", path("l.mif"), "--compress-svg", path("lossy.svg")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Save complete"));
    EXPECT_TRUE(r.err.contains("mif: warning: lossy.svg: <path id=\"p\"> (line 1): stroke"))
        << r.err.toStdString();
    r = testsupport::runCliInProcess({"mif", "list", path("l.mif"), "--json"});
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["extension"].toString(), ".svgb");
}
