/*
 * Runs the command line program with mif and svgb commands and checks the exit code, the two
 * output streams and the files left behind. Inputs are fixtures found through phonePath or bytes
 * built with the mifbytes helpers, and outputs go into a temporary folder owned by the test
 * object. Several tests chain commands, so that what pack or unpack wrote is read back by list,
 * render or a second unpack. Exit code 1 is expected for input that is absent or does not hold,
 * and 2 for a wrong command line or a pack with no icons.
 */
#include "mifbytes.h"
#include "testsupport.h"

#include <QDir>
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

// Holds one icon, so its table has two entries and its record starts at 16 + 2 * 8 = 32.
const QString kDesktop = QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif");
// Has 762 slots, of which 13 and 711 are .mbm references without a record of their own.
const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");
// Expected for an empty file, a file of another format and a bare header alike, so these cases
// share one text.
const QByteArray kCorrupted = "Hm! maybe this is corrupted mif file?! Operation was canceled";

// GoogleTest makes a new object for each test, so a test starts with an empty folder and may reuse
// file names from other tests. QTemporaryDir deletes the folder with its contents when the object
// goes away.
class MifCliTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Pins the listing of one known icon down to its set of keys, so adding or renaming a JSON key
// fails here.
TEST_F(MifCliTest, ListJsonNamesSlotsWithTheirIdsAndHeaders)
{
    const auto r = runCli({"mif", "list", testsupport::phonePath(kDesktop), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(doc["version"].toInt(), 2);
    const QJsonArray slotRows = doc["slots"].toArray();
    ASSERT_EQ(slotRows.size(), 1);
    const QJsonObject row = slotRows[0].toObject();
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order and not
    // in the order of writing.
    EXPECT_EQ(row.keys(), QStringList({"animated", "depth", "extension", "id", "kind", "maskDepth",
                                       "offset", "size", "type"}));
    EXPECT_EQ(row["id"].toInt(), 16384);
    EXPECT_EQ(row["kind"].toString(), "record");
    EXPECT_EQ(row["type"].toString(), "svg");
    EXPECT_EQ(row["depth"].toString(), "c8");
    EXPECT_EQ(row["maskDepth"].toString(), "8");
    EXPECT_EQ(row["animated"].toBool(), false);
    EXPECT_EQ(row["extension"].toString(), ".svgb");
    // The offset is that of the record header, while the size counts the payload without the 32
    // header bytes.
    EXPECT_EQ(row["offset"].toInt(), 32);
    EXPECT_EQ(row["size"].toInt(), 1008);
}

// The manifest and the payload files together must carry what is needed to rebuild a file exactly,
// including its table and the bytes between records.
TEST_F(MifCliTest, UnpackThenPackFromGivesEveryFixtureBackByteForByte)
{
    const QDir fixtures(testsupport::phonePath(QStringLiteral("mif")));
    const QStringList names = fixtures.entryList({QStringLiteral("*.mif")}, QDir::Files);
    // Guards against a missing or empty fixture folder, with which the loop would pass without
    // testing anything.
    ASSERT_GE(names.size(), 2);
    for (const QString &name : names) {
        const QString folder = path(name + ".d");
        const QString packed = path(name);
        auto r = runCli({"mif", "unpack", fixtures.filePath(name), folder});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // A warning would not change the exit code, so a clean unpack is checked by the silence on
        // standard error too.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        r = runCli({"mif", "pack", packed, "--from", folder});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readAll(packed), readAll(fixtures.filePath(name))) << name.toStdString();
        // The manifest and the listing say the same about every slot.
        const QJsonArray manifest =
            QJsonDocument::fromJson(readAll(folder + "/mif.json")).object()["slots"].toArray();
        r = runCli({"mif", "list", packed, "--json"});
        const QJsonArray listed = QJsonDocument::fromJson(r.out).object()["slots"].toArray();
        ASSERT_EQ(manifest.size(), listed.size());
        // The two descriptions differ in a few keys: a record has a payload file name in the
        // manifest, but an extension, an offset and a size in the listing. These are taken out
        // first, so that the rest can be compared as whole objects.
        for (qsizetype k = 0; k < manifest.size(); ++k) {
            QJsonObject m = manifest[k].toObject();
            QJsonObject l = listed[k].toObject();
            if (m["kind"] == "record") {
                // take() reads a key and removes it in one step, which also prepares both objects
                // for the comparison below. suffix() gives "svgb" without the dot, hence mid(1) on
                // ".svgb".
                EXPECT_EQ(QFileInfo(m.take("payload").toString()).suffix(),
                          l.take("extension").toString().mid(1));
            }
            // Removing a key that is not there does nothing, so this needs no test of the slot
            // kind.
            l.remove("offset");
            l.remove("size");
            EXPECT_EQ(m, l) << k;
        }
    }
}

// An .mbm reference uses up a slot number and an id but yields no payload file.
TEST_F(MifCliTest, ThemeManifestNamesTheMbmReferences)
{
    const auto r = runCli({"mif", "unpack", testsupport::phonePath(kTheme), path("t")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(readAll(path("t/mif.json"))).object();
    const QJsonArray slotRows = doc["slots"].toArray();
    ASSERT_EQ(slotRows.size(), 762);
    // Ids follow the slot number: 16384 + 2 * 13 = 16410, and 16384 + 2 * 711 = 17806 for the
    // second reference.
    EXPECT_EQ(slotRows[13].toObject(),
              QJsonObject({{"id", 16410}, {"kind", "mbm"}, {"bitmap", 0}}));
    EXPECT_EQ(slotRows[711].toObject(),
              QJsonObject({{"id", 17806}, {"kind", "mbm"}, {"bitmap", 2}}));
    // Payload files are numbered by slot and not by record, so slot 14 gives Entry0014 although it
    // is the fourteenth record, and the number 13 is left out.
    EXPECT_EQ(slotRows[14].toObject()["payload"].toString(), "Entry0014.nvg");
    EXPECT_FALSE(QFileInfo::exists(path("t/Entry0013.nvg")));
}

// Feeds pack a series of manifests that must be refused, and checks that an existing output file
// survives each refusal.
TEST_F(MifCliTest, PackFromRefusesAManifestThatMovesIds)
{
    // The unpack puts a real Entry0000.svgb into the folder, so the manifests below that name it
    // are not refused for a missing payload.
    ASSERT_EQ(runCli({"mif", "unpack", testsupport::phonePath(kDesktop), path("d")}).exitCode, 0);
    struct Case
    {
        const char *what;
        QByteArray manifest;
        const char *err;
        // Cases that give no fourth value keep this 1.
        int exit = 1; // a description that does not hold is a damaged input file
    };
    const QList<Case> cases = {
        {"an id out of its place",
         R"({"version":2,"slots":[{"id":16386,"kind":"record","type":"svg","depth":"c8",)"
         R"("maskDepth":"8","payload":"Entry0000.svgb"}]})",
         "its place gives 16384"},
        {"a payload outside the folder",
         R"({"version":2,"slots":[{"kind":"record","type":"svg","depth":"c8","maskDepth":"8",)"
         R"("payload":"../x.svgb"}]})",
         "file name in the folder"},
        {"an unknown depth",
         R"({"version":2,"slots":[{"kind":"record","type":"svg","depth":"c99","maskDepth":"8",)"
         R"("payload":"Entry0000.svgb"}]})",
         "depths"},
        {"no slots", R"({"version":2,"slots":[]})", "no icons to pack", 2}, // nothing to do
        {"not JSON", "[", "not a JSON object"},
    };
    // The output already exists, so a pack that opened or emptied it before checking the manifest
    // would be noticed.
    writeAll(path("keep.mif"), "old");
    for (const Case &c : cases) {
        // Replaces the manifest from the unpack, or from the case before, and leaves the payload
        // file in place.
        writeAll(path("d/mif.json"), c.manifest);
        const auto r = runCli({"mif", "pack", path("keep.mif"), "--from", path("d")});
        EXPECT_EQ(r.exitCode, c.exit) << c.what;
        EXPECT_TRUE(r.err.contains(c.err)) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(readAll(path("keep.mif")), "old") << c.what;
    }
}

// A list file with nothing but a line end counts as a list of no icons, not as an icon with an
// empty name.
TEST_F(MifCliTest, APackWithoutIconsIsRefusedAndWritesNothing)
{
    writeAll(path("empty.lst"), "\r\n");
    const auto r = runCli({"mif", "pack", path("none.mif"), "--list", path("empty.lst")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("no icons to pack")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Save complete"));
    EXPECT_FALSE(QFileInfo::exists(path("none.mif")));
}

// A table that cannot be used is not fatal for list: the records are still found by their
// signatures, but they get no ids, since ids come from table places.
TEST_F(MifCliTest, ListOfALyingTableLeavesIdsEmptyAndSaysSo)
{
    // The header claims 100 table entries in a file far too short for them.
    writeAll(path("lie.mif"),
             word(0x34232342) + word(2) + word(16) + word(100) + record(svgb()) + record(nvg()));
    const auto r = runCli({"mif", "list", path("lie.mif"), "--json"});
    ASSERT_EQ(r.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object()["slots"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject()["extension"].toString(), ".nvg");
    // The key is left out altogether, so a reader of the JSON cannot mistake a default number for
    // an id.
    EXPECT_FALSE(rows[0].toObject().contains("id"));
    EXPECT_FALSE(rows[1].toObject().contains("id"));
    // Only our own lines count: Qt may add its own warnings on some systems.
    QList<QByteArray> ours;
    for (const QByteArray &line : r.err.split('\n'))
        if (line.startsWith("quillon-cli:"))
            ours.append(line);
    // One bad table gives one warning, not one for each record.
    ASSERT_EQ(ours.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(ours[0].contains("offset table")) << r.err.toStdString();
}

// Separates bad input, which exits with 1, from bad usage, which exits with 2, and checks that a
// refused unpack does not leave an empty folder behind.
TEST_F(MifCliTest, InputProblemsGiveTheirExitCodes)
{
    writeAll(path("empty.mif"), {});
    // A header without a single table entry (what older packs of an empty list wrote).
    writeAll(path("headeronly.mif"), word(0x34232342) + word(2) + word(16) + word(0));
    // Large enough to hold a header and a record, so the refusal must come from the content and
    // not from the size.
    writeAll(path("picture.mif"), png(2000));
    const struct
    {
        QStringList args;
        int exit;
        // The unpack cases use folders o1 to o4, one each, so that the check after the loop can
        // tell which of them was created.
        QByteArray err;
    } cases[] = {
        {{"mif", "list", path("absent.mif")}, 1, "No such file"},
        {{"mif", "unpack", path("absent.mif"), path("o1")}, 1, "No such file"},
        {{"mif", "list", path("picture.mif")}, 1, kCorrupted},
        {{"mif", "unpack", path("picture.mif"), path("o2")}, 1, kCorrupted},
        {{"mif", "list", path("empty.mif")}, 1, kCorrupted},
        {{"mif", "unpack", path("empty.mif"), path("o3")}, 1, kCorrupted},
        {{"mif", "list", path("headeronly.mif")}, 1, kCorrupted},
        {{"mif", "unpack", path("headeronly.mif"), path("o4")}, 1, kCorrupted},
        {{"mif", "pack", path("x.mif")}, 2, "FILE... is missing"},
        {{"mif", "pack", path("x.mif"), "--depth", "c99", path("empty.mif")}, 2, "c99"},
        {{"mif", "frobnicate"}, 2, "no action \"frobnicate\""},
    };
    for (const auto &c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Save complete"));
    }
    for (const char *folder : {"o1", "o2", "o3", "o4"})
        EXPECT_FALSE(QFileInfo::exists(path(folder))) << folder << " was made for nothing";
}

// Follows the list file route: unpack, add a picture, pack from a list with depths, then unpack
// the result and compare the payloads.
TEST_F(MifCliTest, UnpackThenPackFromAListGivesTheSameIcons)
{
    const auto unpack =
        runCli({"mif", "unpack", testsupport::phonePath(kDesktop), path("tmp/work")});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    // Becomes the second icon, which gives the new file two slots where the fixture has one.
    writeAll(path("tmp/work/Entry0001.png"), png());
    // The list uses Windows habits, backslashes and CRLF line ends, with a depth option in front
    // of each name. A pair such as /c8,8 gives the icon and the mask depth.
    writeAll(path("svgs.lst"),
             " /c8,8 tmp\\work\\Entry0000.svgb\r\n /c32 tmp\\work\\Entry0001.png\r\n");
    // The folder "out" does not exist yet, so pack has to create it.
    const auto pack = runCli({"mif", "pack", path("out/new.mif"), "--list", path("svgs.lst")});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    EXPECT_TRUE(pack.out.contains("Save complete"));
    // The first icon is packed with the depths the platform gave it.
    const QByteArray original = readAll(testsupport::phonePath(kDesktop));
    const QByteArray packed = readAll(path("out/new.mif"));
    // The same record sits at different places: two icons need four table entries, 16 + 4 * 8 =
    // 48, and the fixture's single icon two, 16 + 2 * 8 = 32. The range covers the 32 header bytes
    // as well as the 1008 payload bytes, so the depths are compared too.
    EXPECT_EQ(packed.mid(48, 32 + 1008), original.mid(32, 32 + 1008));

    const auto again = runCli({"mif", "unpack", path("out/new.mif"), path("again")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(fileNames(path("again")),
              QStringList({"Entry0000.svgb", "Entry0001.png", "mif.json"}));
    EXPECT_EQ(readAll(path("again/Entry0000.svgb")), readAll(path("tmp/work/Entry0000.svgb")));
    EXPECT_EQ(readAll(path("again/Entry0001.png")), png());
}

// The first input is good and the second is absent, so the failure comes after an icon that could
// already have been written. The old output must still be whole.
TEST_F(MifCliTest, FailedPackReportsAndKeepsTheOldFile)
{
    writeAll(path("old.mif"), "old bytes");
    writeAll(path("a.svg"), svgText());
    const auto r = runCli({"mif", "pack", path("old.mif"), path("a.svg"), path("gone.svgb")});
    EXPECT_EQ(r.exitCode, 1); // a missing input file
    EXPECT_TRUE(r.err.contains("gone.svgb")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Save complete"));
    EXPECT_EQ(readAll(path("old.mif")), QByteArray("old bytes"));
}

} // namespace

// Checks the signature of the encoded file and the start of the decoded text. The text is not
// compared with the source, as the way back need not give the same spelling.
TEST_F(MifCliTest, SvgbDecodeAndEncodeRoundTrip)
{
    const QString svg = testsupport::phonePath(
        QStringLiteral("svg/sf.mw.uiresources__Symbian_qgn_menu_folder_apps.svg"));
    auto r = testsupport::runCliInProcess({"svgb", "encode", svg, path("icon.svgb")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // These are the same four bytes that svgb() in mifbytes puts in front of its payloads.
    EXPECT_TRUE(readAll(path("icon.svgb")).startsWith(QByteArray::fromHex("CE56FA03")));
    r = testsupport::runCliInProcess({"svgb", "decode", path("icon.svgb"), path("back.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("back.svg")).startsWith("<svg xmlns="));

    // Refused input keeps the output untouched and says why.
    writeAll(path("keep.svg"), "old");
    // Text SVG is the wrong input for decode, and keep.svg shows that the output is not touched
    // before the input is accepted.
    r = testsupport::runCliInProcess({"svgb", "decode", svg, path("keep.svg")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not an SVGB file")) << r.err.toStdString();
    EXPECT_EQ(readAll(path("keep.svg")), "old");
    // Leaving out the output name is a usage error, hence 2 and not 1.
    EXPECT_EQ(testsupport::runCliInProcess({"svgb", "decode", svg}).exitCode, 2);
}

// Packs one picture that can be drawn and one that cannot, to show that render goes on past the
// second and still succeeds.
TEST_F(MifCliTest, PackCompressesSvgAndRenderDrawsEveryKind)
{
    const QString svg = testsupport::phonePath(
        QStringLiteral("svg/sf.mw.uiresources__Symbian_qgn_menu_folder_apps.svg"));
    writeAll(path("n.nvg"), nvg());
    auto r = testsupport::runCliInProcess(
        {"mif", "pack", path("icons.mif"), "--compress-svg", svg, path("n.nvg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = testsupport::runCliInProcess({"mif", "list", path("icons.mif"), "--json"});
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object()["slots"].toArray();
    ASSERT_EQ(rows.size(), 2);
    // The input was a .svg file, so this extension shows that --compress-svg converted the
    // payload.
    EXPECT_EQ(rows[0].toObject()["extension"].toString(), ".svgb");

    r = testsupport::runCliInProcess(
        {"mif", "render", path("icons.mif"), path("png"), "--size", "32"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Entry0000  svgb   drawn")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Entry0001  nvg    not drawn: NVG not sup")) << r.out.toStdString();
    // The NVG icon is reported in the output but leaves no picture file, not even an empty one.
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
    // Through pack, the warning names the output file first and then the input icon, since one
    // pack can have many inputs. encodeName turns the path into the bytes expected on standard
    // error.
    EXPECT_TRUE(r.err.contains(QFile::encodeName(path("l.mif")) +
                               ": warning: lossy.svg: <path id=\"p\"> (line 1): stroke"))
        << r.err.toStdString();
    r = testsupport::runCliInProcess({"mif", "list", path("l.mif"), "--json"});
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object()["slots"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["extension"].toString(), ".svgb");
}

// Without --compress-svg the payloads stay text, so render has to draw SVG that was never turned
// into SVGB.
TEST_F(MifCliTest, RenderDrawsTextSvgPayloads)
{
    const QString svg = testsupport::phonePath(
        QStringLiteral("svg/sf.mw.uiresources__Symbian_qgn_menu_folder_apps.svg"));
    writeAll(path("b.svg"), svgText("<rect width=\"10\" height=\"10\" fill=\"red\"/>"));
    auto r = testsupport::runCliInProcess({"mif", "pack", path("text.mif"), svg, path("b.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = testsupport::runCliInProcess({"mif", "render", path("text.mif"), path("png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Entry0000  svg    drawn")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("2 of 2 icons drawn")) << r.out.toStdString();
    EXPECT_EQ(fileNames(path("png")), QStringList({"Entry0000.png", "Entry0001.png"}));
}
