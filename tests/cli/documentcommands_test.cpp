// quillon-cli new, convert, info, clean and dtd remove-lang / add-file: what
// each writes (and never overwrites), their exit codes, and that a failed
// new leaves the output folder as it was.
#include "document/hiddenuidlist.h"
#include "localisation/dtdcatalog.h"
#include "testsupport.h"
#include "wholedocument/newfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::runCli;

namespace {

const QString kFixture = QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");

// The copy gets the plain name matrixmenudata.xml, which the dtd tests rely on: their language
// files lie beside it as dtd/NN/matrixmenudata.dtd. Commands that rewrite the menu work on this
// copy, so the fixture stays as it is.
QString copyMenu(const QTemporaryDir &dir)
{
    const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    testsupport::writeAll(menu, readAll(testsupport::phonePath(kFixture)));
    return menu;
}

// Lists files and folders by path relative to the folder given, so a stray empty folder shows up
// as well. Two listings can be compared directly because entryList sorts by name by default. Only
// names are compared: changed contents need a readAll check of their own.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    QDir root(folder);
    for (const QString &f : root.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        out << f;
        // Recursing into a plain file ends there, as a QDir on it lists nothing. A folder Private
        // holding 200113dd gives "Private" and then "Private/200113dd".
        for (const QString &inner : filesUnder(root.filePath(f)))
            out << f + u'/' + inner;
    }
    return out;
}

// One tree is used for three runs in order: a fresh matrix tree, a refused repeat, then an
// appshell menu added to it. The later steps depend on what the first one wrote.
TEST(CliDocument, NewWritesTheTreeTheFirstSaveWouldAndNeverOverwrites)
{
    QTemporaryDir data, out;
    const QString tree = out.filePath(QStringLiteral("phone"));
    auto r = runCli(
        {"new", tree, "--dialect", "matrix", "--lang", "1", "--lang", "16", "--with-hidden-list"},
        data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString content = tree + QStringLiteral("/Private/200113dd/content/");
    EXPECT_EQ(readAll(content + QStringLiteral("matrixmenudata.xml")),
              newfile::menuTemplate(MenuDialect::Matrix).toUtf8());
    const QByteArray dtd16 = readAll(content + QStringLiteral("16/matrixmenudata.dtd"));
    EXPECT_TRUE(dtd16.startsWith("<!--\r\nDTD file created  with Quillon\r\n")) << dtd16.data();
    // The code was given as 1 but the folder is 01: language codes are padded to two digits.
    EXPECT_TRUE(QFile::exists(content + QStringLiteral("01/matrixmenudata.dtd")));
    EXPECT_EQ(readAll(tree + QStringLiteral("/Private/10202be9/101F8847.txt")),
              HiddenUidList::toByteForm(HiddenUidList::matrixTemplate()));

    const QByteArray before = readAll(content + QStringLiteral("matrixmenudata.xml"));
    r = runCli({"new", tree, "--dialect", "matrix"}, data.path());
    // Exit code 2 stands for a request refused as it was put, here because the menu file is
    // already there. A failure during the work gives 1, as in the next test.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("already exists")) << r.err.toStdString();
    EXPECT_EQ(readAll(content + QStringLiteral("matrixmenudata.xml")), before);

    // Appshell beside it, without a hidden-UID file.
    r = runCli({"new", tree, "--dialect", "appshell"}, data.path());
    // The same tree is accepted for the other dialect because its menu goes to another folder,
    // 101f4cd2 instead of 200113dd, so nothing is in the way.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(tree + QStringLiteral("/Private/101f4cd2/content/appshelldata.xml")));
    r = runCli(
        {"info", tree + QStringLiteral("/Private/101f4cd2/content/appshelldata.xml"), "--json"},
        data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(info.value("filetype").toString(), QStringLiteral("appshellmenudata"));
    EXPECT_EQ(info.value("folders").toInt(), 0);
    // The count reported is two more than the UTF-8 length of the template. The size is taken from
    // the template, so an edit to its text needs no change here.
    EXPECT_EQ(info.value("bytes").toInt(),
              newfile::menuTemplate(MenuDialect::Appshell).toUtf8().size() + 2);
}

TEST(CliDocument, NewRefusesBadArgumentsAndRemovesAHalfMadeTree)
{
    QTemporaryDir data, out;
    // In order: no dialect, an unknown dialect, a language code that is not a number, and the same
    // language twice.
    const QList<QStringList> refused = {
        {"new", out.path()},
        {"new", out.path(), "--dialect", "s60"},
        {"new", out.path(), "--dialect", "matrix", "--lang", "5a"},
        {"new", out.path(), "--dialect", "matrix", "--lang", "16", "--lang", "16"}};
    for (const QStringList &args : refused) {
        const auto r = runCli(args, data.path());
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
    }
    // Checked once after all four runs. Folders are listed too, so a refused call may not even
    // leave an empty Private behind.
    EXPECT_TRUE(filesUnder(out.path()).isEmpty());

    // The language folder cannot be made: the menu file written before it goes again.
    testsupport::writeAll(out.filePath(QStringLiteral("Private/200113dd/content/16")), "a file");
    // Taken after the blocking file is in place, so the folders made for that file count as the
    // user's and must survive. Only what new itself added may go.
    const QStringList before = filesUnder(out.path());
    const auto r = runCli({"new", out.path(), "--dialect", "matrix", "--lang", "16"}, data.path());
    // The arguments are good and the work fails partway, hence 1 and not 2.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(filesUnder(out.path()), before);
}

TEST(CliDocument, ConvertWritesBesideAndNeverOverTheSource)
{
    QTemporaryDir data, dir;
    const QString menu = copyMenu(dir);
    const QByteArray original = readAll(menu);
    auto r = runCli({"convert", menu, "--to", "appshell"}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString appshell = dir.filePath(QStringLiteral("appshelldata.xml"));
    // Standard output carries only the path written. Without --out it is appshelldata.xml in the
    // folder of the source.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), appshell);
    EXPECT_EQ(readAll(menu), original);
    EXPECT_TRUE(readAll(appshell).contains("<appshell:data xmlns:appshell="));
    // The source has no hidden-UID file near it, and convert must not make one up.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("101F8847.txt"))));

    const QString back = dir.filePath(QStringLiteral("back.xml"));
    r = runCli({"convert", appshell, "--to", "matrix", "--out", back}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The way there and back is judged by the listing of folder 0, not by bytes. Hidden and system
    // tiles are included, since a hidden flag dropped on the way through appshell could otherwise
    // make the two listings differ.
    const QStringList ls = {"--show-hidden", "--show-system", "--json", "--folder", "0"};
    EXPECT_EQ(runCli(QStringList{"ls", back} + ls, data.path()).out,
              runCli(QStringList{"ls", menu} + ls, data.path()).out);

    // In order: the dialect the menu already has, the source itself as output, a default output
    // that the first run has made, and no target dialect.
    const struct
    {
        QStringList args;
        int code;
    } refused[] = {{{"convert", menu, "--to", "matrix"}, 2},
                   {{"convert", menu, "--to", "appshell", "--out", menu}, 2},
                   {{"convert", menu, "--to", "appshell"}, 2}, // appshelldata.xml exists
                   {{"convert", menu}, 2}};
    for (const auto &c : refused)
        EXPECT_EQ(runCli(c.args, data.path()).exitCode, c.code) << c.args.join(u' ').toStdString();
    EXPECT_EQ(readAll(menu), original);

    // A lone folder element without the data element around it. The arguments are valid, so this
    // ends with 1 when the content is read, and no output file may remain.
    const QString rootless = dir.filePath(QStringLiteral("rootless.xml"));
    testsupport::writeAll(rootless, "<menu:folder short_name=\"x\"></menu:folder>\r\n");
    r = runCli({"convert", rootless, "--to", "appshell", "--out", dir.filePath("x.xml")},
               data.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("There is no file to process")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.xml"))));
}

// The dry run comes first, on the untouched tree, and the real run follows on the same files. The
// last call needs the kept list which that real run leaves behind.
TEST(CliDocument, ConvertSaysWhatGoesAndADryRunWritesNothing)
{
    QTemporaryDir data, dir;
    // A phone tree: the menu in its content folder, a hidden-UID file of the user's.
    const QString content = dir.filePath(QStringLiteral("Private/200113dd/content"));
    // The same layout that new writes. The hidden-UID list is not named on the command line, so
    // convert has to find it from the menu's place in the tree.
    QDir().mkpath(content);
    const QString menu = content + QStringLiteral("/matrixmenudata.xml");
    testsupport::writeAll(menu, readAll(testsupport::phonePath(kFixture)));
    HiddenUidList own;
    own.loadTemplate(HiddenUidList::Kind::Matrix);
    // One UID is added on top of the template, so the file holds an entry of the user's own.
    ASSERT_TRUE(own.hideUid(u"0x10005901", false, HiddenUidList::Kind::Matrix).ok());
    const QString hidden = dir.filePath(QStringLiteral("Private/10202be9/101F8847.txt"));
    testsupport::writeAll(hidden, HiddenUidList::toByteForm(own.text()));
    // Counted in the file itself, so the number expected in the report follows the fixture.
    const int hiddenFlags = int(readAll(menu).count("flags=\"hidden\""));
    // With no such flag the check of the report below would prove nothing.
    ASSERT_GT(hiddenFlags, 0);
    const QStringList before = filesUnder(dir.path());

    auto r = runCli({"convert", menu, "--to", "appshell", "--dry-run"}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // No file is written, so there is no path to print. The report of what would go is on standard
    // error.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("would remove: %1 flags=\"hidden\"").arg(hiddenFlags).toUtf8()))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("skin ids that lose their 0x")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the hidden-UID list (")) << r.err.toStdString();
    EXPECT_EQ(filesUnder(dir.path()), before);

    r = runCli({"convert", menu, "--to", "appshell", "--keep-hidden"}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(": removes: ")) << r.err.toStdString();
    // --keep-hidden puts a copy under the .old.txt name, byte for byte the same as the list.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Private/10202be9/101F8847.old.txt"))),
              readAll(hidden));
    EXPECT_TRUE(QFile::exists(content + QStringLiteral("/appshelldata.xml")));
    // A second kept list would replace the first: refused.
    r = runCli({"convert", menu, "--to", "appshell", "--keep-hidden", "--out",
                dir.filePath(QStringLiteral("Private/200113dd/content/b.xml"))},
               data.path());
    // The output name b.xml is new, so the refusal can only come from the kept list and not from
    // appshelldata.xml of the run before.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Private/200113dd/content/b.xml"))));
}

TEST(CliDocument, CleanListsNumberedEntriesAndDeletesTheChosenOnes)
{
    QTemporaryDir data, dir;
    const QString menu = copyMenu(dir);
    auto r = runCli({"clean", menu, "--list", "--json"}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(r.out).array();
    ASSERT_GT(entries.size(), 10);
    int comments = 0;
    for (int k = 0; k < entries.size(); ++k) {
        const QJsonObject e = entries[k].toObject();
        // The number is the position in the whole listing, counted from 0, and it is what --entry
        // takes below.
        EXPECT_EQ(e.value("entry").toInt(), k);
        // The tags are as the working text has them: lines end in CR LF.
        EXPECT_TRUE(readAll(menu).replace('\r', "").contains(
            e.value("tag").toString().remove(u'\r').toUtf8()));
        // Category 4 holds the comments, which the cleaning below removes as a group.
        comments += e.value("category").toInt() == 4 ? 1 : 0;
    }
    ASSERT_GT(comments, 0);

    const QByteArray original = readAll(menu);
    // In order: nothing chosen, neither --list nor --apply, a category that is not accepted, and
    // an entry number past the end of the list. None of them may touch the file.
    const QList<QStringList> refused = {{"clean", menu, "--apply"},
                                        {"clean", menu},
                                        {"clean", menu, "--apply", "--category", "5"},
                                        {"clean", menu, "--apply", "--entry", "100000"}};
    for (const QStringList &args : refused)
        EXPECT_EQ(runCli(args, data.path()).exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_EQ(readAll(menu), original);

    // A category and a single entry can be chosen in one call. The numbers belong to the listing
    // made before the call, so they have to be read again after a cleaning.
    r = runCli({"clean", menu, "--apply", "--category", "4", "--entry", "0"}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray cleaned = readAll(menu);
    EXPECT_LT(cleaned.size(), original.size());
    // Only the save's own modified-by comment is left.
    r = runCli({"clean", menu, "--list", "--json"}, data.path());
    // A failed listing would leave this empty and so fail the comparison below, which expects
    // exactly one comment.
    QStringList commentsLeft;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array()) {
        if (v.toObject().value("category").toInt() == 4)
            commentsLeft << v.toObject().value("tag").toString();
    }
    EXPECT_EQ(commentsLeft, QStringList{"<!--This file modified by Quillon-->\r\n"});
}

TEST(CliDocument, DtdRemovesALanguageWithItsFileAndAddsAFile)
{
    QTemporaryDir data, dir;
    const QString menu = copyMenu(dir);
    const QString dtd16 = dir.filePath(QStringLiteral("dtd/16/matrixmenudata.dtd"));
    testsupport::writeAll(dir.filePath(QStringLiteral("dtd/01/matrixmenudata.dtd")),
                          "<!ENTITY a \"1\">\r\n");
    testsupport::writeAll(dtd16, "<!ENTITY a \"16\">\r\n");

    // Removing a language would delete its file, so without --delete-file the command refuses with
    // 2 and the file stays.
    EXPECT_EQ(runCli({"dtd", menu, "remove-lang", "16"}, data.path()).exitCode, 2);
    EXPECT_TRUE(QFile::exists(dtd16));
    auto r = runCli({"dtd", menu, "remove-lang", "16", "--delete-file"}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dtd16));
    // The language is gone by now, so the same call is refused the second time.
    EXPECT_EQ(runCli({"dtd", menu, "remove-lang", "16", "--delete-file"}, data.path()).exitCode, 2);

    const QString picked = dir.filePath(QStringLiteral("picked.dtd"));
    testsupport::writeAll(picked, "<!ENTITY a \"5\">\r\n");
    r = runCli({"dtd", menu, "add-file", "5", picked}, data.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Code 5 becomes folder 05, and the picked file is copied unchanged under the name of the
    // menu.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("dtd/05/matrixmenudata.dtd"))), readAll(picked));
    // Language 01 already has a file, and add-file does not replace it.
    EXPECT_EQ(runCli({"dtd", menu, "add-file", "01", picked}, data.path()).exitCode, 2);
    r = runCli({"dtd", menu, "list", "--json"}, data.path());
    QStringList codes;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
        codes << v.toObject().value("code").toString();
    // The listing reflects both changes: 16 is gone and 05 is new, in order of code.
    EXPECT_EQ(codes, QStringList({"01", "05"}));
}

// Fault 14: a relative menu path names the menu's own language folder, so
// --delete-file takes its file; and the tests run the program's own
// dispatch (cli::run), so remove-lang and add-file are reached in process
// exactly as by quillon-cli, --data with hidden included.
TEST(CliDocument, TheInProcessRunnerIsTheProgramsAndRelativePathsFindTheLanguageFolder)
{
    QTemporaryDir data, dir;
    const QString menu = copyMenu(dir);
    const QString dtd16 = dir.filePath(QStringLiteral("dtd/16/matrixmenudata.dtd"));
    testsupport::writeAll(dtd16, "<!ENTITY a \"16\">\r\n");
    // The current folder belongs to the whole process, and this test runs the command inside it,
    // so the old value is kept for restoring.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Only the bare file name is passed, so dtd/16 can be found only by resolving it against the
    // current folder.
    const auto removed = testsupport::runCliInProcess(
        {"dtd", QFileInfo(menu).fileName(), "remove-lang", "16", "--delete-file"}, data.path());
    // Restored before the assertion, which leaves the test on failure. Otherwise later tests would
    // run in a scratch folder that is deleted when this test ends.
    QDir::setCurrent(before);
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFile::exists(dtd16));

    const QString picked = dir.filePath(QStringLiteral("picked.dtd"));
    testsupport::writeAll(picked, "<!ENTITY a \"7\">\r\n");
    const auto added =
        testsupport::runCliInProcess({"dtd", menu, "add-file", "7", picked}, data.path());
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("dtd/07/matrixmenudata.dtd"))), readAll(picked));

    const QString hidden = dir.filePath(QStringLiteral("101F8847.txt"));
    // Here --data stands among the arguments, not in the runner's second parameter, so the
    // program's own parsing of it is exercised.
    EXPECT_EQ(testsupport::runCliInProcess(
                  {"hidden", hidden, "new", "--template", "matrix", "--data", data.path()})
                  .exitCode,
              0);
    EXPECT_TRUE(QFile::exists(hidden));
    EXPECT_EQ(testsupport::runCliInProcess({"--help"}).exitCode, 0);
    // An unknown command counts as a refused request, like bad arguments, while --help succeeds
    // with 0.
    EXPECT_EQ(testsupport::runCliInProcess({"no-such-command"}).exitCode, 2);
}

} // namespace
