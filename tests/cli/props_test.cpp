// quillon-cli props and icon on a copy of a real menu: the dialog's view of
// a tile, its edits written to the menu and the hidden-UID file, the refusals
// with their exit codes, and tile pictures in the data folder's archive.
#include "document/hiddenuidlist.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::runCliInProcess;

namespace {

// A fresh copy of the menu for each test, so edits never reach the shared test data. The data
// folder is a path inside the same temporary folder and isn't created here.
struct Copy
{
    QTemporaryDir dir;
    QString menu;
    QString data;
    Copy()
    {
        menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        data = dir.filePath(QStringLiteral("data"));
        testsupport::writeAll(menu, readAll(testsupport::phonePath(QStringLiteral(
                                        "menu/sf.app.homescreen@c764ae4__matrixmenudata.xml"))));
    }
    // Takes the list by value because it adds to it. The menu is put in front first and the
    // command name second, which gives the order props, menu, options.
    testsupport::CliRun run(QStringList args) const
    {
        args.prepend(menu);
        args.prepend(QStringLiteral("props"));
        return runCliInProcess(args, data);
    }
};

TEST(CliProps, ShowsAppliesAndRefusesAsTheDialog)
{
    Copy c;
    const QByteArray before = readAll(c.menu);
    const auto shown = c.run({QStringLiteral("--tile"), QStringLiteral("0")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The first lines are checked with startsWith, so their order and their tab-separated form are
    // fixed, not just their presence.
    EXPECT_TRUE(shown.out.startsWith("missing\toff\nlock_delete\toff\nhidden\toff\n"));
    EXPECT_TRUE(shown.out.contains("default\t-\n"));
    // Showing the properties must not write the menu back, not even unchanged in meaning.
    EXPECT_EQ(readAll(c.menu), before);

    const auto applied =
        c.run({QStringLiteral("--tile"), QStringLiteral("0"), QStringLiteral("--flag"),
               QStringLiteral("+everywhere"), QStringLiteral("--flag"), QStringLiteral("+missing"),
               QStringLiteral("--icon-id"), QStringLiteral("16384"), QStringLiteral("--mask-id"),
               QStringLiteral("16385")});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    // Two switches end up in one flags attribute: "missing" comes from the switch of that name,
    // "hidden" from +everywhere. The latter has a second effect, checked next, in the hidden-UID
    // file.
    EXPECT_TRUE(readAll(c.menu).contains("<menu:application uid=\"0x10005901\" flags=\"hidden "
                                         "missing\" mask_id=\"16385\" icon_id=\"16384\"/>"));
    HiddenUidList hidden;
    // The file is looked for beside the menu, not in the data folder. The list is asked for the
    // UID without the 0x that the menu attribute carries.
    ASSERT_TRUE(hidden.loadFile(c.dir.filePath(HiddenUidList::kFileName)).ok());
    EXPECT_EQ(hidden.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::Key8);

    const QByteArray edited = readAll(c.menu);
    // Taken in order: an icon number that isn't a number, a default setting for a tile that showed
    // "-" for it above, an unknown flag name, and a tile number the root doesn't have.
    const std::pair<QStringList, int> refused[] = {
        {{QStringLiteral("--tile"), QStringLiteral("0"), QStringLiteral("--icon-id"),
          QStringLiteral("x1")},
         2},
        {{QStringLiteral("--tile"), QStringLiteral("0"), QStringLiteral("--default"),
          QStringLiteral("on")},
         2},
        {{QStringLiteral("--tile"), QStringLiteral("0"), QStringLiteral("--flag"),
          QStringLiteral("+gone")},
         2},
        {{QStringLiteral("--tile"), QStringLiteral("99"), QStringLiteral("--flag"),
          QStringLiteral("+missing")},
         2},
    };
    for (const auto &[args, code] : refused) {
        EXPECT_EQ(c.run(args).exitCode, code) << args.join(u' ').toStdString();
        // Checked after each refusal against the edited menu, so a command that wrote first and
        // failed later would be noticed.
        EXPECT_EQ(readAll(c.menu), edited);
    }
}

TEST(CliIcon, SetGetRemoveAndRefusedKeys)
{
    Copy c;
    const QString picked = c.dir.filePath(QStringLiteral("p.jpg"));
    const QString out = c.dir.filePath(QStringLiteral("out.jpg"));
    testsupport::writeAll(picked, testsupport::encodedPicture(Qt::red, "JPEG"));
    // Builds the arguments in the same order as Copy::run, with icon in place of props. It refers
    // to c, so it must not outlive it.
    auto icon = [&](QStringList args) {
        args.prepend(c.menu);
        args.prepend(QStringLiteral("icon"));
        return runCliInProcess(args, c.data);
    };
    const auto set = icon({QStringLiteral("set"), QStringLiteral("0x101F4CCE"), picked});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    // The key was given with capitals and the stored name is in small letters, which is why the
    // get below, spelled the other way, finds the same picture.
    EXPECT_EQ(set.out, "0x101f4cce.jpg\n");
    ASSERT_EQ(icon({QStringLiteral("get"), QStringLiteral("0x101f4cce"), out}).exitCode, 0);
    // Byte equality means that the JPEG is stored as it came. Encoding it again would change the
    // bytes even if the picture looked the same.
    EXPECT_EQ(readAll(out), readAll(picked));
    EXPECT_EQ(icon({QStringLiteral("remove"), QStringLiteral("0x101F4CCE")}).exitCode, 0);
    // A picture that is no longer there is a result to look at (1), while the malformed key on the
    // next line is a wrong argument (2).
    EXPECT_EQ(icon({QStringLiteral("get"), QStringLiteral("0x101f4cce"), out}).exitCode, 1);
    EXPECT_EQ(icon({QStringLiteral("set"), QStringLiteral("../uids"), picked}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(QDir(c.data).filePath(QStringLiteral("uids"))));
}

} // namespace
