// The MIF manager's model without a window: sequences of edits checked
// against a plain list of payloads, the tiles and the listing of the saved
// file; failed file operations; what a save keeps.
#include "messagesupport.h"
#include "mif/mifmodel.h"
#include "mif/mifpack.h"
#include "mifbytes.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mifbytes;
using testsupport::writeAll;

namespace {

const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");
// Marks a slot that refers to an .mbm and so has no payload of its own. It lets such slots stand
// in the same list as real payloads and be compared in the same way.
const QByteArray kMbm = "<mbm>";

class MifPackTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Gives a fresh, writable copy of the theme under one fixed name. QFile::copy refuses to
    // overwrite, so the copy from an earlier round is removed first. Permissions travel with a
    // copied file, so a read-only fixture would give a read-only theme.mif; the owner's write bit
    // is therefore set by hand.
    QString themeCopy()
    {
        const QString to = path(QStringLiteral("theme.mif"));
        QFile::remove(to);
        QFile::copy(testsupport::phonePath(kTheme), to);
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    // What each slot of the theme shows: its payload, or kMbm.
    static QList<QByteArray> slotsOf(const mif::MifModel &m)
    {
        QList<QByteArray> out;
        // iconRecord gives null for a slot without a record, which is how an .mbm reference is
        // recognised here.
        for (int k = 0; k < m.slotCount(); ++k)
            out << (m.iconRecord(k) ? m.iconRecord(k)->payload : kMbm);
        return out;
    }
    // Google Test builds a new fixture object for each test, so each starts with an empty folder,
    // and the folder goes when the object does.
    QTemporaryDir dir;
};

} // namespace

TEST_F(MifPackTest, UnchangedOpenAndSaveIsByteIdenticalWhateverTheConversion)
{
    const QDir fixtures(testsupport::phonePath(QStringLiteral("mif")));
    for (bool convert : {true, false}) {
        for (const QString &name : fixtures.entryList({QStringLiteral("*.mif")}, QDir::Files)) {
            mifwork::MifPack pack(path(QStringLiteral("work")));
            pack.setConvertSvgb(convert);
            ASSERT_TRUE(pack.open(fixtures.filePath(name)).ok());
            const QString out = path(QStringLiteral("out.mif"));
            // The second field asks for compression. Nothing was brought into this pack, so even
            // with compression on the records have to go out as they came in.
            const mifwork::PackReport r = pack.save({out, true, {}, {}});
            ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
            EXPECT_EQ(testsupport::readAll(out), testsupport::readAll(fixtures.filePath(name)))
                << name.toStdString() << " convert " << convert;
        }
    }
}

TEST_F(MifPackTest, SvgbIsShownAsSvgOnlyWhenAsked)
{
    for (bool convert : {true, false}) {
        mifwork::MifPack pack(path(QStringLiteral("work")));
        pack.setConvertSvgb(convert);
        ASSERT_TRUE(pack.open(testsupport::phonePath(QStringLiteral(
                                  "mif/sf.app.homescreen__desktop_20026f4f_icon.mif")))
                        .ok());
        // A tile has two sides: the file made for showing, which depends on the conversion switch,
        // and the payload from the pack, which does not.
        const mifwork::TileInfo t = pack.tile(0);
        EXPECT_EQ(QFileInfo(t.file).fileName(),
                  convert ? QStringLiteral("Entry0000.svg") : QStringLiteral("Entry0000.svgb"));
        EXPECT_EQ(testsupport::readAll(t.file).startsWith("<svg"), convert);
        // The payload must still be the binary form even when the shown file is text. Any of the
        // four first bytes CC to CF counts, each followed by 56 FA 03.
        EXPECT_TRUE(t.payload.startsWith(QByteArray::fromHex("CC56FA03")) ||
                    t.payload.startsWith(QByteArray::fromHex("CD56FA03")) ||
                    t.payload.startsWith(QByteArray::fromHex("CE56FA03")) ||
                    t.payload.startsWith(QByteArray::fromHex("CF56FA03")));
    }
}

// Every sequence is played on the pack and on a plain list of payloads; the
// tiles, the saved file's listing and its bytes must agree with the list.
TEST_F(MifPackTest, EditSequencesKeepTilesListingAndFileInStep)
{
    writeAll(path("a.svg"), svgText("<rect width=\"4\" height=\"4\"/>"));
    writeAll(path("b.nvg"), nvg());
    writeAll(path("c.svgb"), svgb());
    // The same JPEG bytes go under a .jpg and an .svg name, and a GIF head under a name with no
    // extension. Refusal thus has to come from the content, since the name alone would let
    // photo.svg through.
    writeAll(path("photo.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4) + "JFIF");
    writeAll(path("photo.svg"), QByteArray("\xFF\xD8\xFF\xE0", 4) + "JFIF");
    writeAll(path("noext"), "GIF89a");
    writeAll(path("p.bmp"), "BM" + QByteArray(60, '\0'));
    // The payload that clearSlot leaves behind. A cleared slot keeps its place, so later icons
    // keep their ids.
    const QByteArray placeholder = mif::placeholderPayload();
    enum Op { Replace, Clear, CloseGap, Add, Refused };
    // One edit. Add takes no notice of slot, and Clear and CloseGap take no notice of file, so the
    // table fills these with 0 and an empty string.
    struct Step
    {
        Op op;
        int slot;
        const char *file;
    };
    struct Case
    {
        const char *what;
        QList<Step> steps;
    };
    // Slot numbers mean the pack as the earlier steps left it. In the mixed case CloseGap 3 moves
    // later icons down by one, so Replace 10 hits the icon that began in slot 11. Slot 13 is an
    // .mbm reference: a.svg is accepted in slot 20 but refused there, so it is the slot that is
    // turned down, not the file.
    const QList<Case> cases = {
        {"replace", {{Replace, 20, "a.svg"}}},
        {"delete leaving a slot", {{Clear, 5, ""}}},
        {"close the gap", {{CloseGap, 5, ""}}},
        {"close the gap over an .mbm reference", {{CloseGap, 13, ""}}},
        {"add", {{Add, 0, "b.nvg"}, {Add, 0, "c.svgb"}}},
        {"replace with refused types",
         {{Refused, 20, "photo.jpg"},
          {Refused, 20, "photo.svg"},
          {Refused, 20, "noext"},
          {Refused, 20, "p.bmp"},
          {Refused, 13, "a.svg"}}},
        {"all mixed",
         {{Clear, 5, ""},
          {Add, 0, "b.nvg"},
          {CloseGap, 3, ""},
          {Replace, 10, "c.svgb"},
          {Refused, 11, "photo.jpg"},
          {Add, 0, "a.svg"},
          {CloseGap, 760, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an unedited copy, so no case depends on the one before it.
        const QString source = themeCopy();
        mifwork::MifPack pack(path(QStringLiteral("work")));
        ASSERT_TRUE(pack.open(source).ok());
        // The plain list starts from the model's own view of the file. From here on it is changed
        // by simple list operations alone, which makes it a check on the edits.
        QList<QByteArray> expected = slotsOf(pack.model());
        const mif::IconDepth depth{mif::Color16MU, mif::Gray256, false};
        for (const Step &s : c.steps) {
            const QString file = path(QString::fromLatin1(s.file));
            switch (s.op) {
            case Replace:
                ASSERT_TRUE(pack.replace(s.slot, file).ok());
                // The payload must equal the file byte for byte. A text SVG stays text at this
                // stage, because compression belongs to saving.
                expected[s.slot] = testsupport::readAll(file);
                break;
            case Clear:
                ASSERT_TRUE(pack.clearSlot(s.slot).ok());
                expected[s.slot] = placeholder;
                break;
            case CloseGap:
                ASSERT_TRUE(pack.closeGap(s.slot).ok());
                // All later entries move down one place, so their ids drop by 2.
                expected.removeAt(s.slot);
                break;
            case Add: {
                const Result<int> slot = pack.add(file, depth);
                ASSERT_TRUE(slot.ok());
                // An added icon goes to the end, so its slot equals the old count. This has to be
                // checked before the list grows.
                EXPECT_EQ(slot.value(), expected.size());
                expected << testsupport::readAll(file);
                break;
            }
            case Refused: {
                // The list is left alone after a refusal, so the comparisons below also show that
                // a refused file changed nothing.
                const Status st = pack.replace(s.slot, file);
                EXPECT_FALSE(st.ok()) << s.file;
                EXPECT_FALSE(st.error().isEmpty());
                break;
            }
            }
        }
        // The tiles.
        ASSERT_EQ(pack.tileCount(), expected.size());
        for (int k = 0; k < pack.tileCount(); ++k) {
            const mifwork::TileInfo t = pack.tile(k);
            // Ids follow from the slot number in steps of two: slot 0 is 16384 and slot 20 is
            // 16424. After a closed gap they must again run without a hole.
            EXPECT_EQ(t.iconId, 16384 + 2 * k);
            EXPECT_EQ(t.kind == mifwork::TileInfo::Kind::Mbm ? kMbm : t.payload, expected[k]) << k;
            // Checked in both directions: a placeholder payload must give a placeholder tile, and
            // no other payload may.
            EXPECT_EQ(t.kind == mifwork::TileInfo::Kind::Placeholder, expected[k] == placeholder);
        }
        // The saved file, as `mif list --json` and its bytes tell it.
        const QString saved = path(QStringLiteral("saved.mif"));
        // Saved without compression, since otherwise the added text SVGs would be rewritten and no
        // longer match the list.
        const mifwork::PackReport report = pack.save({saved, false, {}, {}});
        ASSERT_TRUE(report.status.ok()) << report.status.error().toStdString();
        const auto listed = testsupport::runCliInProcess({"mif", "list", saved, "--json"});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(listed.out).object()["slots"].toArray();
        const QByteArray bytes = testsupport::readAll(saved);
        ASSERT_EQ(rows.size(), expected.size());
        for (int k = 0; k < rows.size(); ++k) {
            const QJsonObject row = rows[k].toObject();
            EXPECT_EQ(row["id"].toInt(), pack.tile(k).iconId);
            // An .mbm row has no record in the file, so there are no bytes to compare and the loop
            // goes on.
            if (expected[k] == kMbm) {
                EXPECT_EQ(row["kind"].toString(), "mbm") << k;
                continue;
            }
            ASSERT_EQ(row["kind"].toString(), "record") << k;
            // The offset points at the record's 32-byte header, and the payload follows it. With
            // offset 6000 and size 500 the payload is bytes 6032 to 6531.
            EXPECT_EQ(bytes.mid(row["offset"].toInt() + 32, row["size"].toInt()), expected[k]) << k;
        }
        // When all edits were refused the pack counts as unedited, and the save must repeat the
        // source exactly. The case is picked by its text, so renaming it in the table above
        // silently drops this check.
        if (QLatin1String(c.what) == QLatin1String("replace with refused types")) {
            EXPECT_EQ(bytes, testsupport::readAll(source));
        }
    }
}

TEST_F(MifPackTest, EditsKeepTheDepthsOfExistingRecordsAndGiveAddedOnesTheChosenOnes)
{
    const QString source = themeCopy();
    mifwork::MifPack pack(path(QStringLiteral("work")));
    ASSERT_TRUE(pack.open(source).ok());
    writeAll(path("a.svg"), svgText());
    // The depths are copied out before the edit, because replace works on this very record.
    const quint32 depth = pack.model().iconRecord(3)->depth;
    const quint32 mask = pack.model().iconRecord(3)->maskDepth;
    ASSERT_TRUE(pack.replace(3, path("a.svg")).ok());
    EXPECT_EQ(pack.model().iconRecord(3)->depth, depth);
    EXPECT_EQ(pack.model().iconRecord(3)->maskDepth, mask);
    // Codes are turned into the stored depths: "c24" gives Color16M and "1" gives Gray2, as the
    // added record shows below.
    const Result<mif::IconDepth> chosen =
        mifwork::depthOf(QStringLiteral("c24"), QStringLiteral("1"));
    ASSERT_TRUE(chosen.ok());
    const Result<int> added = pack.add(path("a.svg"), chosen.value());
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(pack.model().iconRecord(added.value())->depth, quint32(mif::Color16M));
    EXPECT_EQ(pack.model().iconRecord(added.value())->maskDepth, quint32(mif::Gray2));
    // A pair that is not accepted gives an error, not some default depth.
    EXPECT_FALSE(mifwork::depthOf(QStringLiteral("c32"), QStringLiteral("5")).ok());
}

TEST_F(MifPackTest, CompressionTouchesOnlyWhatTheUserBroughtIn)
{
    // A pack whose own text SVG must stay text, and one text SVG added.
    writeAll(path("own.svg"), svgText("<rect width=\"2\" height=\"2\"/>"));
    mifwork::MifPack first(path(QStringLiteral("work")));
    ASSERT_TRUE(first.add(path("own.svg"), {}).ok());
    // Saved without compression, so text.mif really holds a text SVG. Opening it below makes that
    // icon the pack's own.
    ASSERT_TRUE(first.save({path("text.mif"), false, {}, {}}).status.ok());

    mifwork::MifPack pack(path(QStringLiteral("work")));
    ASSERT_TRUE(pack.open(path("text.mif")).ok());
    ASSERT_TRUE(pack.add(path("own.svg"), {}).ok());
    // Counts the progress calls. One icon is to be compressed, the added one; a count of 2 would
    // mean that the pack's own icon was taken too.
    int calls = 0;
    const mifwork::PackReport r =
        pack.save({path("out.mif"), true, {}, [&calls](int, int) { ++calls; }});
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.losses.isEmpty()) << testsupport::english(r.losses);
    auto out = mif::MifModel::read(path("out.mif"));
    ASSERT_TRUE(out.ok());
    // Both icons came from the same own.svg. Slot 0 still starts as XML text, and slot 1, added
    // after opening, does not.
    EXPECT_TRUE(out.value().iconRecord(0)->payload.startsWith("<?xml"));
    EXPECT_FALSE(out.value().iconRecord(1)->payload.startsWith("<?xml"));
}

TEST_F(MifPackTest, WhatCompressionLosesIsNamedWithTheIcon)
{
    writeAll(path("t.svg"),
             "<svg xmlns='http://www.w3.org/2000/svg'><text id='t' rotate='9'>A</text></svg>");
    mifwork::MifPack pack(path(QStringLiteral("work")));
    ASSERT_TRUE(pack.add(path("t.svg"), {}).ok());
    const mifwork::PackReport r = pack.save({path("lossy.mif"), true, {}, {}});
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    // Must stop the test when the list is empty, because the lines below read its first element.
    ASSERT_FALSE(r.losses.isEmpty());
    EXPECT_EQ(r.losses[0].key(), msg::MifNamedProblem) << testsupport::english(r.losses);
    // The loss is wrapped in a message whose first argument is the shown file's name, so the user
    // can tell which icon it concerns. The loss itself is looked for inside that message.
    EXPECT_EQ(r.losses[0].argText(0), "Entry0000.svg");
    EXPECT_TRUE(testsupport::mentions(r.losses[0], msg::SvgRotateLeftOut));
}

TEST_F(MifPackTest, AStoppedCompressionWritesNothingAndKeepsThePack)
{
    writeAll(path("a.svg"), svgText());
    mifwork::MifPack pack(path(QStringLiteral("work")));
    ASSERT_TRUE(pack.add(path("a.svg"), {}).ok());
    ASSERT_TRUE(pack.add(path("a.svg"), {}).ok());
    writeAll(path("old.mif"), "old");
    // A save has three steps: prepareSave takes a job from the pack, the static runSave works on
    // that job without the pack, and finishSave brings the outcome back to the pack.
    mifwork::MifPack::SaveJob job = pack.prepareSave(path("old"), true);
    int asked = 0;
    // The stop question is answered with yes the first time and no afterwards, so a single yes has
    // to be enough.
    const mifwork::PackReport r =
        mifwork::MifPack::runSave(job, [&asked] { return ++asked == 1; }, {});
    // Also called after a stop. It must not mark the pack as saved or put half-done compression
    // into the model.
    pack.finishSave(job, r);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(testsupport::readAll(path("old.mif")), "old");
    EXPECT_FALSE(pack.saved());
    EXPECT_TRUE(pack.model().iconRecord(0)->payload.startsWith("<?xml"));
}

TEST_F(MifPackTest, FailedFileOperationsAreReportedAndChangeNothing)
{
    const QString source = themeCopy();
    mifwork::MifPack pack(path(QStringLiteral("work")));
    ASSERT_TRUE(pack.open(source).ok());
    writeAll(path("b.nvg"), nvg());
    // The whole pack as bytes, so that a change to any record, table entry or order would show
    // after the failed edits.
    const QByteArray before = pack.model().toBytes();

    // The shown file of slot 0 cannot be removed: a folder stands in its way.
    const QString shown = pack.tile(0).file;
    ASSERT_TRUE(QFile::remove(shown));
    // The folder gets a child because an empty one could still be removed; with something inside,
    // a plain removal fails.
    ASSERT_TRUE(QDir().mkpath(shown + QStringLiteral("/inside")));
    const QString svg = path("a.svg");
    writeAll(svg, svgText());
    // Slot 0 holds NVG: replacing it with SVG changes the shown file's name.
    Status s = pack.replace(0, svg);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error().contains(QFileInfo(shown).fileName())) << s.error().toStdString();
    // Closing the gap at slot 0 has to get rid of the same shown file, so it meets the same
    // obstacle.
    s = pack.closeGap(0);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(pack.model().toBytes(), before);
    // The file under the new name must not stay behind, or the work folder would show an icon that
    // the model does not hold.
    EXPECT_FALSE(QFileInfo::exists(pack.workFolder() + QStringLiteral("/Entry0000.svg")));
    // A failed edit does not count as a change, so the pack still matches its file.
    EXPECT_TRUE(pack.saved());

    // A target that is a folder: the save fails and says so.
    ASSERT_TRUE(QDir().mkpath(path("folder.mif")));
    const mifwork::PackReport r = pack.save({path("folder.mif"), false, {}, {}});
    EXPECT_FALSE(r.status.ok());
    EXPECT_FALSE(r.status.error().isEmpty());
}

TEST_F(MifPackTest, AFileThatCannotBeReadWholeIsNeverReplaced)
{
    // The header promises far more table than the file holds.
    const QByteArray damaged =
        word(0x34232342) + word(2) + word(16) + word(100) + record(svgb()) + record(nvg());
    writeAll(path("damaged.mif"), damaged);
    mifwork::MifPack pack(path(QStringLiteral("work")));
    // Opening still succeeds: the two records are found in spite of the table, and recovered()
    // tells that this happened.
    ASSERT_TRUE(pack.open(path("damaged.mif")).ok());
    EXPECT_TRUE(pack.recovered());
    EXPECT_FALSE(pack.saved()) << "renumbered ids are not handed out before a save";
    EXPECT_EQ(pack.tileCount(), 2);
    // Saving over the damaged source is refused, because whatever could not be read from it would
    // be lost for good. The bytes are compared afterwards to show that it was left alone.
    const mifwork::PackReport r = pack.save({path("damaged.mif"), false, {}, {}});
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.status.message().key(), msg::MifNotReadWhole) << r.status.error().toStdString();
    EXPECT_TRUE(testsupport::mentions(r.status.message(), msg::MifDamaged));
    EXPECT_EQ(testsupport::readAll(path("damaged.mif")), damaged);
    // Another name is allowed. The name is given without an ending, and the file appears as
    // mended.mif.
    ASSERT_TRUE(pack.save({path("mended"), false, {}, {}}).status.ok());
    EXPECT_TRUE(mif::MifModel::read(path("mended.mif")).ok());
}

TEST_F(MifPackTest, AnEmptyPackIsNotSaved)
{
    mifwork::MifPack pack(path(QStringLiteral("work")));
    ASSERT_TRUE(pack.startNew().ok());
    EXPECT_FALSE(pack.saved()) << "a pack that is no file yet cannot be chosen from";
    const mifwork::PackReport r = pack.save({path("none.mif"), false, {}, {}});
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.status.error(), QStringLiteral("no icons to pack"));
    // The refusal must come before the target is created, so not even an empty file may be left.
    EXPECT_FALSE(QFileInfo::exists(path("none.mif")));
}
