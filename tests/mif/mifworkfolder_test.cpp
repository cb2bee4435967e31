// The MIF manager's operations over a real work folder: the theme pack
// unpacked, converted, edited, packed with and without compression, and an
// icon handed to a menu item.
#include "messagesupport.h"
#include "mif/mifkinds.h"
#include "mif/mifunpacker.h"
#include "mif/mifworkfolder.h"
#include "mif/svgbformat.h"
#include "persistence/tempfolders.h"
#include "session/phonecopy.h"
#include "session/session.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The counts expected below belong to this pack: it yields 49 converted SVGB icons, so another
// pack here needs new numbers.
const QString kTheme = QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");
const QString kFolderSvg =
    QStringLiteral("svg/sf.mw.uiresources__Symbian_qgn_menu_folder_apps.svg");

// Each test gets its own root, deleted with the fixture. The work folder is a child of root while
// the packs are written to root itself, which keeps them out of the folder being packed.
class MifWorkFolderTest : public ::testing::Test
{
protected:
    // The theme pack unpacked and converted as the manager's open does.
    QString openTheme()
    {
        const Result<QString> work = mifwork::createUniqueWorkFolder(root.path(), "theme");
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion needs a function that
        // returns void; a failed step is recorded and the helper runs on.
        EXPECT_TRUE(work.ok());
        MifUnpacker unpacker;
        EXPECT_TRUE(unpacker.unpack(testsupport::phonePath(kTheme), work.value()));
        // The listing has to follow the unpacking, since it names the files to convert. The
        // outcome stays in the fixture so that a test can check it beside the returned path.
        conversion = mifwork::convertSvgbToSvg(work.value(), mifwork::listIcons(work.value()));
        return work.value();
    }
    QTemporaryDir root;
    mifwork::Conversion conversion;
};

} // namespace

TEST(MifWorkNames, TransliterationGivesAsciiFolderNames)
{
    // A Cyrillic letter may become several Latin ones, and the hard sign becomes an apostrophe.
    // Spaces, separators and other non-ASCII letters each turn into one underscore. A name of ".."
    // would point at the parent folder, so the default name replaces it.
    const std::pair<QString, QString> cases[] = {
        {"Мои иконки", "Moi_ikonki"},
        {"Щука Ёж ЮЯ", "Shchuka_Yozh_YuYa"},
        {"объём", "ob'yom"},
        {"naïve/x:y", "na_ve_x_y"},
        {"..", "NewMif"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(mifwork::transliterate(in), out);
    // The base name ends at the first dot, so ".icons" goes along with ".mif", and the Cyrillic is
    // kept: transliteration is a separate step.
    EXPECT_EQ(mifwork::baseNameOfMif("/a/b/Мои.icons.mif"), "Мои");
}

TEST_F(MifWorkFolderTest, WorkFoldersAreUniqueAndListingIgnoresLetterCase)
{
    const auto first = mifwork::createUniqueWorkFolder(root.path(), "Мои иконки");
    // The same name again must not reuse the first folder; the second one gets the suffix 2.
    const auto second = mifwork::createUniqueWorkFolder(root.path(), "Мои иконки");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_TRUE(first.value().endsWith("/Moi_ikonki"));
    EXPECT_TRUE(second.value().endsWith("/Moi_ikonki2"));

    for (const char *name : {"b.SVG", "A.png", "c.txt", "a0.nvg", "Entry0001.svgb"})
        testsupport::writeAll(QDir(first.value()).filePath(name), "x");
    // The text file is left out and the upper-case suffix of b.SVG still counts. A case-sensitive
    // sort would put Entry0001.svgb before a0.nvg; here "a0" comes first, and A.png precedes it
    // because a dot sorts before a digit.
    EXPECT_EQ(mifwork::listIcons(first.value()),
              QStringList({"A.png", "a0.nvg", "b.SVG", "Entry0001.svgb"}));
}

TEST_F(MifWorkFolderTest, ThemePackConvertsEditsAndPacksBothWays)
{
    const QString work = openTheme();
    EXPECT_EQ(conversion.converted.size(), 49);
    EXPECT_TRUE(conversion.failed.isEmpty()) << testsupport::english(conversion.failed);
    QStringList icons = mifwork::listIcons(work);
    // Taken after conversion and before the edits. One deletion and one addition cancel out and a
    // replacement changes nothing, so this number must hold for the folder and both packs.
    const qsizetype count = icons.size();
    EXPECT_TRUE(icons.filter(".svgb").isEmpty());

    // Delete the second icon, replace the first by an SVG, add an SVGB.
    ASSERT_TRUE(QFile::remove(QDir(work).filePath(icons[1])));
    const auto replaced =
        mifwork::replaceIcon(QDir(work).filePath(icons[0]), testsupport::phonePath(kFolderSvg));
    ASSERT_TRUE(replaced.ok()) << replaced.error().toStdString();
    // The replaced icon keeps its entry number, and with it its place in the pack, whatever the
    // new file was called.
    EXPECT_TRUE(replaced.value().endsWith("Entry0000.svg"));
    const auto added = mifwork::addIcon(
        work,
        testsupport::phonePath(
            "svgb/EXTRACTED_sf.mw.uiresources@1466438__themepackage_idx1038_qgn_indi_submenu.svgb"),
        true);
    ASSERT_TRUE(added.ok()) << added.error().toStdString();
    EXPECT_TRUE(added.value().endsWith(".svg"));
    // The count after the deletion names a file that still exists: a free
    // number is taken instead of overwriting it.
    EXPECT_FALSE(icons.contains(added.value()));
    icons = mifwork::listIcons(work);
    // Had the added icon overwritten an existing one, the folder would now be one file short.
    EXPECT_EQ(icons.size(), count);

    const QString plain = root.filePath("plain.mif");
    const auto packed = mifwork::packFolder({work, plain, "c32", false, {}, {}});
    ASSERT_TRUE(packed.status.ok()) << packed.status.error().toStdString();
    const QStringList plainKinds = mifkinds::of(plain);
    EXPECT_EQ(plainKinds.size(), count);
    // Conversion left no SVGB in the folder, so any found here would mean that the pack compressed
    // icons without being asked.
    EXPECT_EQ(plainKinds.count(".svgb"), 0);

    int lastProgress = 0;
    // The target is given without a suffix; the pack is then looked for as small.mif.
    const auto compressed =
        mifwork::packFolder({work, root.filePath("small"), "c32", true, {}, [&](int done, int) {
                                 lastProgress = done;
                             }});
    ASSERT_TRUE(compressed.status.ok()) << compressed.status.error().toStdString();
    EXPECT_TRUE(compressed.uncompressed.isEmpty());
    const QStringList smallKinds = mifkinds::of(root.filePath("small.mif"));
    EXPECT_EQ(smallKinds.size(), count);
    // Compression touches the SVG icons alone: each comes out as SVGB, and the last progress value
    // equals their number, not that of all icons.
    EXPECT_EQ(smallKinds.count(".svgb"), plainKinds.count(".svg"));
    EXPECT_EQ(lastProgress, plainKinds.count(".svg"));
    EXPECT_LT(QFileInfo(root.filePath("small.mif")).size(), QFileInfo(plain).size());
}

TEST_F(MifWorkFolderTest, StoppedOrFailedPackLeavesTheTargetAlone)
{
    const QString work = openTheme();
    const QString target = root.filePath("old.mif");
    testsupport::writeAll(target, "old pack");
    int asked = 0;
    // The callback answers true on its third call alone, so the pack is already under way and has
    // to act on that single answer. A stop shows both in its own flag and as a status that is not
    // ok.
    const auto stopped =
        mifwork::packFolder({work, target, "c32", true, [&] { return ++asked == 3; }, {}});
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.status.ok());
    EXPECT_EQ(testsupport::readAll(target), "old pack");

    // An SVG the encoder refuses is packed as text and reported.
    const QString broken = QDir(work).filePath("Entry9999.svg");
    // The path's "M" has one coordinate where it needs two. The number 9999 sorts the file behind
    // the theme's icons, which is why the last kind in the pack is this icon's.
    testsupport::writeAll(broken, "<svg xmlns='http://www.w3.org/2000/svg'><path d='M 0'/></svg>");
    const auto partly = mifwork::packFolder({work, target, "0", true, {}, {}});
    ASSERT_TRUE(partly.status.ok());
    EXPECT_EQ(partly.uncompressed, QStringList{"Entry9999.svg"});
    EXPECT_EQ(mifkinds::of(target).last(), ".svg");

    // What a compressed icon loses is reported with its file and element; it is packed all the
    // same.
    QFile::remove(broken);
    testsupport::writeAll(
        QDir(work).filePath("Entry9998.svg"),
        "<svg xmlns='http://www.w3.org/2000/svg'><text id='t' rotate='9'>A</text></svg>");
    const auto lossy = mifwork::packFolder({work, target, "0", true, {}, {}});
    ASSERT_TRUE(lossy.status.ok());
    EXPECT_TRUE(lossy.uncompressed.isEmpty());
    // Fatal, because the next check indexes the list.
    ASSERT_EQ(lossy.losses.size(), 1) << testsupport::english(lossy.losses);
    EXPECT_EQ(lossy.losses[0],
              Message(msg::MifNamedProblem, "Entry9998.svg",
                      Message(msg::SvgLoss, Message(msg::SvgElementAt, "text", " id=\"t\"", 1),
                              Message(msg::SvgRotateLeftOut))));
    EXPECT_EQ(mifkinds::of(target).last(), ".svgb");

    // An unknown depth fails the pack even with compression off.
    const auto badDepth = mifwork::packFolder({work, target, "c7", false, {}, {}});
    EXPECT_FALSE(badDepth.status.ok());
}

TEST_F(MifWorkFolderTest, ChosenIconIsStagedWhereTheMenuSaveLooks)
{
    const QString mif = root.filePath("x.mif");
    testsupport::writeAll(mif, "pack");
    struct Case
    {
        // The icon path the menu item has now. A trailing .mif name is replaced by the new pack's
        // name, while a last part without that suffix, as in "\private\icons", counts as a folder.
        QString target;
        // When set, the icon path is written in full with its drive; otherwise the drive is
        // dropped, and in the default folder only the file name remains.
        bool appshell;
        QString iconFile;
        QString listEntry;
    };
    const Case cases[] = {
        {"C:\\Resource\\Apps\\", false, "x.mif", "Resource\\apps\\x.mif"},
        {"C:\\Resource\\Apps\\", true, "C:\\Resource\\Apps\\x.mif", "Resource\\Apps\\x.mif"},
        {"", false, "x.mif", "Resource\\apps\\x.mif"},
        {"e:/resource/icons/old.mif", true, "e:\\resource\\icons\\x.mif", "resource\\icons\\x.mif"},
        {"\\private\\icons", false, "private\\icons\\x.mif", "private\\icons\\x.mif"},
        // Paths that would leave the staging folder fall back to the default.
        {"..\\..\\etc\\", false, "x.mif", "Resource\\apps\\x.mif"},
        {"C:\\a\\\\b\\", true, "C:\\Resource\\apps\\x.mif", "Resource\\apps\\x.mif"},
        {"a\\b:c\\", false, "x.mif", "Resource\\apps\\x.mif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // A fresh folder for each case, so a pack staged by an earlier one cannot satisfy the read
        // below.
        QTemporaryDir staging;
        const auto chosen = mifwork::chooseIcon({mif, 16388, c.target, c.appshell, staging.path()});
        ASSERT_TRUE(chosen.ok()) << chosen.error().toStdString();
        EXPECT_EQ(chosen.value().iconId, 16388);
        // The mask takes the id right after its icon's: 16388 gives 16389.
        EXPECT_EQ(chosen.value().maskId, 16389);
        EXPECT_EQ(chosen.value().iconFile, c.iconFile);
        EXPECT_EQ(chosen.value().mifListEntry, c.listEntry);
        // The staging folder mirrors the list entry as a tree. The entry is copied first because
        // replace() changes the string in place.
        const QString staged =
            QDir(staging.path()).filePath(QString(c.listEntry).replace('\\', '/'));
        EXPECT_EQ(chosen.value().stagedPath, staged);
        EXPECT_EQ(testsupport::readAll(staged), "pack");
    }
    QTemporaryDir staging;
    EXPECT_FALSE(
        mifwork::chooseIcon({root.filePath("none.mif"), 16384, "", false, staging.path()}).ok());
}

// A chosen icon's pack is written by the menu's folder-form save into the
// Resource\apps folder the phone dump already has, in its letter case.
TEST(MifChoice, TheSessionSavesTheStagedPackWithTheMenu)
{
    sessiontest::PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    InstanceTempFolder temp;
    ASSERT_TRUE(temp.create(phone.dir.path()).ok());
    s.setTempFolder(&temp);

    const QString mif = phone.dir.filePath("x.mif");
    testsupport::writeAll(mif, "pack");
    // The icon is staged in the very folder handed to the session, which is how the save below
    // comes to find the pack.
    const auto chosen = mifwork::chooseIcon({mif, 16384, "", false, temp.path()});
    ASSERT_TRUE(chosen.ok()) << chosen.error().toStdString();
    s.addMifListEntry(chosen.value().mifListEntry, "x.mif");
    s.addMifListEntry("Resource\\apps\\x.mif", "x.mif"); // named once only
    EXPECT_EQ(s.mifList(), QStringList{"Resource\\apps\\x.mif"});

    const QString dump = phone.dir.filePath("dump");
    // The folders differ from the list entry only in letter case. Where the file system tells case
    // apart, a save that made its own Resource/apps would leave nothing at the path read at the
    // end.
    ASSERT_TRUE(QDir().mkpath(dump + "/RESOURCE/Apps"));
    const saving::SaveReport report = s.save(saving::SaveForm::FolderStructure, dump);
    ASSERT_TRUE(report.status.ok()) << report.status.error().toStdString();
    EXPECT_TRUE(report.failures.isEmpty())
        << messages::renderAll(report.failures, QStringLiteral(";")).toStdString();
    EXPECT_EQ(testsupport::readAll(dump + "/RESOURCE/Apps/x.mif"), "pack");
}
