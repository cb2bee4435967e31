// quillon-cli save: every form from a menu file, a phone folder and a zip,
// on trees built at test time from the real phone fixtures.
//
// No real 101F8847.txt is public; a real central-repository file of the same
// format (tests/data/phone/cenrep/) stands in for one.

#include "document/hiddenuidlist.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using testsupport::phonePath;
using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

const QString kRealMenu = QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");
const QString kRealCenrep = QStringLiteral("cenrep/sf.app.homescreen__20012474.txt");
const QByteArray kComment = "<!--This file modified by Quillon-->\r\n";

// Folds CR LF to LF before widening every LF, so text that already has CR LF stays as it is.
// Without the first step "a\r\n" would become "a\r\r\n". Files with mixed line ends come out
// uniform too.
QByteArray crlf(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

// The real menu as the editor writes it: CR LF, the comment after the declaration.
QByteArray expectedMenuBytes()
{
    // The line ends are converted before the search below, so a fixture stored with plain LF still
    // has a CR LF to find.
    QByteArray text = crlf(readAll(phonePath(kRealMenu)));
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // The position just after the first line end: a first line of 38 characters has its CR LF at
    // 38 and 39, so the comment goes in at 40 and becomes line two. It is taken after the
    // byte-order mark is removed, since that shifts every offset by three. The fixture must have a
    // line end, as indexOf would otherwise give -1.
    const qsizetype eol = text.indexOf("\r\n") + 2;
    return text.insert(eol, kComment);
}

// Lists files by their path relative to root, with forward slashes, so a test can compare a whole
// tree with a fixed list and notice an extra file as well as a missing one. Folders without files
// do not show, and a root that does not exist gives an empty list.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order. The sort is case-sensitive by character code, so digits come
    // before letters and "101F8847.txt" stands before "matrixmenudata.xml" in the expected lists.
    files.sort();
    return files;
}

// A phone dump: the real menu and a hidden-UID file in their phone places.
QString makeDump(const QString &root)
{
    // Both files are copied byte for byte, so the menu still lacks the modified-by line and the
    // tests can tell a saved menu from its source.
    writeAll(root + "/Private/200113dd/content/matrixmenudata.xml", readAll(phonePath(kRealMenu)));
    writeAll(root + "/Private/10202be9/101F8847.txt", readAll(phonePath(kRealCenrep)));
    return root;
}

// Builds an archive at path from name and content pairs, replacing a file already there. The path
// comes back so that the call can be used directly as a save source.
QString makeZip(const QString &path, const QList<std::pair<const char *, QByteArray>> &entries)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto &[name, data] : entries) {
        // The last argument 0 means libzip neither copies nor frees the buffer. It reads the bytes
        // only in zip_close, so the entries must stay alive until then; the reference parameter
        // ensures that.
        zip_source_t *s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written here and not by the calls above, so this one check also reports a
    // source that could not be read or a target that could not be created.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Reads every entry into a map by name. The keys are therefore sorted, and comparing two maps
// ignores the order of entries in the archives. Two entries with the same name would collapse into
// the later one.
QMap<QString, QByteArray> readZip(const QString &path)
{
    QMap<QString, QByteArray> entries;
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        // The fatal ASSERT macros work only in functions that return void, so the failure is
        // recorded here and an empty map is returned to the caller.
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // st.size is the uncompressed size, so the buffer holds the whole entry and one read fills
        // it.
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        entries.insert(QString::fromUtf8(st.name), bytes);
    }
    // Closes the archive without writing anything back, which is enough after reading.
    zip_discard(z);
    return entries;
}

// Runs the program's save command with the data folder given as the second argument of runCli. The
// tests pass a fresh empty folder there, so no set.ini from elsewhere affects the result, and
// leftovers can be looked for afterwards.
testsupport::CliRun save(const QString &source, const char *form, const QString &to,
                         const QString &data)
{
    return runCli({QStringLiteral("save"), source, QStringLiteral("--form"),
                   QString::fromLatin1(form), QStringLiteral("--to"), to},
                  data);
}

} // namespace

TEST(CliSave, MenuFileInEveryForm)
{
    QTemporaryDir work, data;
    // The menu file beside nothing: the template stands in, unchanged, so no
    // form writes a hidden-UID file.
    const QString menu = work.filePath("in/matrixmenudata.xml");
    writeAll(menu, readAll(phonePath(kRealMenu)));

    // The target folder does not exist yet: the folder form creates it together with the phone
    // path below it.
    auto run = save(menu, "folder", work.filePath("folder"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString saved = work.filePath("folder/Private/200113dd/content/matrixmenudata.xml");
    // Standard output holds just the path of what was saved: the menu inside the tree for the
    // folder form, the archive itself for the zip form.
    EXPECT_EQ(QString::fromUtf8(run.out).trimmed(), saved);
    EXPECT_EQ(filesUnder(work.filePath("folder")),
              QStringList{"Private/200113dd/content/matrixmenudata.xml"});
    EXPECT_EQ(readAll(saved), expectedMenuBytes());

    // The name is given without an extension, and the form adds it: "m" becomes "m.zip". The plain
    // form below does the same, turning "x/menu" into "x/menu.xml".
    run = save(menu, "zip", work.filePath("m"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out).trimmed(), work.filePath("m.zip"));
    const auto entries = readZip(work.filePath("m.zip"));
    EXPECT_EQ(entries.keys(), QStringList{"Private/200113dd/content/matrixmenudata.xml"});
    EXPECT_EQ(entries.first(), expectedMenuBytes());

    // Unlike the folder form, the plain form does not create the folder it saves into. The same
    // command is repeated once the folder exists, which shows that the missing folder was the only
    // reason for the failure.
    run = save(menu, "xml", work.filePath("x/menu"), data.path());
    EXPECT_NE(run.exitCode, 0) << "the folder x does not exist";
    QDir().mkpath(work.filePath("x"));
    run = save(menu, "xml", work.filePath("x/menu"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(filesUnder(work.filePath("x")), QStringList{"menu.xml"});
    EXPECT_EQ(readAll(work.filePath("x/menu.xml")), expectedMenuBytes());
    // The source is left as it was.
    EXPECT_EQ(readAll(menu), readAll(phonePath(kRealMenu)));
}

TEST(CliSave, PhoneFolderKeepsItsHiddenUidFileInTheZip)
{
    QTemporaryDir work, data;
    const QString dump = makeDump(work.filePath("dump"));
    const auto run = save(dump, "zip", work.filePath("out.zip"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto entries = readZip(work.filePath("out.zip"));
    // The keys come sorted from the map, so the hidden-UID file is first whatever its place in the
    // archive.
    EXPECT_EQ(entries.keys(), QStringList({"Private/10202be9/101F8847.txt",
                                           "Private/200113dd/content/matrixmenudata.xml"}));
    // Loaded from a file that is no template: it goes in byte for byte.
    EXPECT_EQ(entries.value("Private/10202be9/101F8847.txt"), readAll(phonePath(kRealCenrep)));
    EXPECT_EQ(entries.value("Private/200113dd/content/matrixmenudata.xml"), expectedMenuBytes());
}

TEST(CliSave, ZipRoundTripsThroughEveryForm)
{
    QTemporaryDir work, data;
    // The template with one more line, so the content differs from the template. The Chinese,
    // Greek and Thai text shows that characters from several scripts survive. The same bytes serve
    // as the input and as the expected output of every form below.
    const QByteArray hidden = HiddenUidList::toByteForm(HiddenUidList::matrixTemplate() +
                                                        QStringLiteral("# 中文 Ελληνικά ไทย\r\n"));
    const QString zip =
        makeZip(work.filePath("in.zip"),
                {{"Private/200113dd/content/matrixmenudata.xml", readAll(phonePath(kRealMenu))},
                 {"Private/10202be9/101F8847.txt", hidden}});

    // The zip import sets the hidden-UID changed flag: every form writes it.
    auto run = save(zip, "zip", work.filePath("out.zip"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto entries = readZip(work.filePath("out.zip"));
    EXPECT_EQ(entries.keys(), QStringList({"Private/10202be9/101F8847.txt",
                                           "Private/200113dd/content/matrixmenudata.xml"}));
    // The list has to come through reading and writing without a changed byte, including the line
    // that the template does not have.
    EXPECT_EQ(entries.value("Private/10202be9/101F8847.txt"), hidden);
    EXPECT_EQ(entries.value("Private/200113dd/content/matrixmenudata.xml"), expectedMenuBytes());

    run = save(zip, "folder", work.filePath("f"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(filesUnder(work.filePath("f")),
              QStringList({"Private/10202be9/101F8847.txt",
                           "Private/200113dd/content/matrixmenudata.xml"}));
    EXPECT_EQ(readAll(work.filePath("f/Private/10202be9/101F8847.txt")), hidden);
    EXPECT_EQ(readAll(work.filePath("f/Private/200113dd/content/matrixmenudata.xml")),
              expectedMenuBytes());

    QDir().mkpath(work.filePath("x"));
    run = save(zip, "xml", work.filePath("x/matrixmenudata.xml"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The plain form has no Private tree: the hidden-UID file lies directly beside the menu.
    EXPECT_EQ(filesUnder(work.filePath("x")), QStringList({"101F8847.txt", "matrixmenudata.xml"}));
    EXPECT_EQ(readAll(work.filePath("x/101F8847.txt")), hidden);

    // The saved archive opens and saves again to the same bytes.
    run = save(work.filePath("out.zip"), "zip", work.filePath("again.zip"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The menu in out.zip already carries the modified-by line. Equal maps show that a second save
    // does not add it again, and that the hidden-UID file stays the same as well.
    EXPECT_EQ(readZip(work.filePath("again.zip")), entries);
    // Nothing stays in the data folder's temporary folders.
    EXPECT_TRUE(filesUnder(data.path()).isEmpty())
        << filesUnder(data.path()).join(' ').toStdString();
}

TEST(CliSave, ZipLanguagesCarryOverToEveryForm)
{
    QTemporaryDir work, data;
    const QByteArray dtd01 = QStringLiteral("<!ENTITY qtn_a \"Меню 中文\">\r\n").toUtf8();
    // A comment and an empty line stand before the entity. Comparing whole files shows that a save
    // keeps such lines too and does not write the entities alone. The three-digit language number
    // checks that folder names are not limited to two digits.
    const QByteArray dtd101 =
        QStringLiteral("<!-- x -->\r\n\r\n<!ENTITY qtn_a \"Ελληνικά\">\r\n").toUtf8();
    const QString zip =
        makeZip(work.filePath("in.zip"),
                {{"Private/200113dd/content/matrixmenudata.xml", readAll(phonePath(kRealMenu))},
                 {"Private/200113dd/content/01/matrixmenudata.dtd", dtd01},
                 {"Private/200113dd/content/101/matrixmenudata.dtd", dtd101}});

    auto run = save(zip, "zip", work.filePath("out.zip"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto entries = readZip(work.filePath("out.zip"));
    // The languages came from content/01 and content/101, without a dtd folder between, and the
    // zip and folder forms write them to the same places.
    EXPECT_EQ(entries.value("Private/200113dd/content/01/matrixmenudata.dtd"), dtd01);
    EXPECT_EQ(entries.value("Private/200113dd/content/101/matrixmenudata.dtd"), dtd101);

    run = save(zip, "folder", work.filePath("f"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readAll(work.filePath("f/Private/200113dd/content/101/matrixmenudata.dtd")), dtd101);

    QDir().mkpath(work.filePath("x"));
    run = save(zip, "xml", work.filePath("x/m.xml"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // In the plain form the languages move to a dtd folder beside the menu. "dtd/01" sorts before
    // "dtd/101" because the first differing characters are 0 and 1.
    EXPECT_EQ(filesUnder(work.filePath("x")),
              QStringList({"dtd/01/matrixmenudata.dtd", "dtd/101/matrixmenudata.dtd", "m.xml"}));
    EXPECT_EQ(readAll(work.filePath("x/dtd/01/matrixmenudata.dtd")), dtd01);
}

TEST(CliSave, ZipOverTheOpenedArchiveKeepsWhatItDoesNotWrite)
{
    QTemporaryDir work, data;
    const QList<std::pair<const char *, QByteArray>> given = {
        {"Private/200113dd/content/matrixmenudata.xml", readAll(phonePath(kRealMenu))},
        {"Private/200113dd/content/dtd/01/matrixmenudata.dtd", "<!ENTITY qtn_a \"A\">\r\n"},
        {"Private/200113dd/content/dtd/16/matrixmenudata.dtd", "<!ENTITY qtn_a \"Б\">\r\n"},
        {"Private/10202be9/101F8847.txt", readAll(phonePath(kRealCenrep))},
        {"Resource/apps/menu_icons.mif", QByteArray(900, 'm')},
        {"Private/10003a3f/settings.dat", QByteArray(40, 's')},
    };
    // The archive is both source and target of the next command, so the save must have read what
    // it needs before the old file is replaced.
    const QString zip = makeZip(work.filePath("backup.zip"), given);
    const auto run = save(zip, "zip", zip, data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Six entries are given. The menu, its two languages and the hidden-UID file belong to the
    // save, which leaves the .mif and the .dat file: 6 - 4 = 2.
    EXPECT_TRUE(run.err.contains("kept 2 other entries")) << run.err.toStdString();
    const auto entries = readZip(zip);
    // With the count equal and each given name found below, nothing was added. In particular the
    // languages stay in content/dtd/01 and content/dtd/16 and do not appear a second time in
    // content/01 and content/16.
    ASSERT_EQ(entries.size(), int(given.size()));
    for (const auto &[name, bytes] : given) {
        const QString key = QString::fromUtf8(name);
        // value() returns an empty array for a missing key, so presence is checked first to get a
        // clear message.
        ASSERT_TRUE(entries.contains(key)) << name;
        // The menu gains its modified-by line; every other entry is as it was.
        if (!key.endsWith(QLatin1String(".xml"))) {
            EXPECT_EQ(entries.value(key), bytes) << name;
        }
    }
    EXPECT_EQ(entries.value("Private/200113dd/content/matrixmenudata.xml"), expectedMenuBytes());
}

// One failing command line: args holds what follows the word save, and name is printed when an
// expectation fails. The exit code is 2 for wrong arguments and 1 when the arguments are right but
// the work cannot be done.
struct CliErrorCase
{
    const char *name;
    QStringList args;
    int exitCode;
};

TEST(CliSave, ErrorsAndExitCodes)
{
    QTemporaryDir work, data;
    const QString menu = work.filePath("matrixmenudata.xml");
    writeAll(menu, readAll(phonePath(kRealMenu)));
    const QString empty = work.filePath("empty/matrixmenudata.xml");
    // A menu file that exists but holds only white space: it can be read, yet there is nothing in
    // it to save.
    writeAll(empty, " \r\n");
    // A plain file used as the target folder and as the parent of a zip. No folder or file can be
    // created there whatever the user's rights, so these cases also fail when the tests run as an
    // administrator.
    writeAll(work.filePath("blocker"), "a file");
    QDir().mkpath(work.filePath("nothing"));
    const QList<CliErrorCase> cases = {
        {"no arguments", {}, 2},
        {"no --to", {menu, "--form", "zip"}, 2},
        {"no --form", {menu, "--to", work.filePath("a.zip")}, 2},
        {"unknown form", {menu, "--form", "rar", "--to", work.filePath("a.zip")}, 2},
        {"unknown option", {menu, "--form", "zip", "--to", work.filePath("a.zip"), "--quiet"}, 2},
        // Sources that cannot be read are results to look at, not wrong arguments.
        {"missing source",
         {work.filePath("gone.xml"), "--form", "zip", "--to", work.filePath("a.zip")},
         1},
        {"folder without menu",
         {work.filePath("nothing"), "--form", "zip", "--to", work.filePath("a.zip")},
         1},
        {"nothing to save", {empty, "--form", "zip", "--to", work.filePath("a.zip")}, 1},
        {"a file where a folder should be",
         {menu, "--form", "folder", "--to", work.filePath("blocker")},
         1},
        {"unwritable zip target",
         {menu, "--form", "zip", "--to", work.filePath("blocker/a.zip")},
         1},
    };
    for (const CliErrorCase &c : cases) {
        const auto run = runCli(QStringList{QStringLiteral("save")} + c.args, data.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err.toStdString();
        // A failure explains itself on standard error and leaves standard output empty, so a
        // script that reads the saved path from there never gets a wrong one.
        EXPECT_FALSE(run.err.isEmpty()) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
    }
    // Several cases name a.zip as their target, so one check after the loop shows that none of
    // them left a file behind.
    EXPECT_FALSE(QFileInfo::exists(work.filePath("a.zip")));
    EXPECT_EQ(readAll(work.filePath("blocker")), QByteArray("a file"));
    // The loop only checks that there is some message. This repeats one case to check its wording.
    const auto run = save(empty, "zip", work.filePath("a.zip"), data.path());
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("Nothing to save")));
}

TEST(CliSave, LanguagesBesideAMenuFileAreSavedInEveryForm)
{
    QTemporaryDir work, data;
    const QString menu = work.filePath("in/matrixmenudata.xml");
    writeAll(menu, readAll(phonePath(kRealMenu)));
    // The real English DTD: byte-order mark and LF ends, written back without
    // the mark and with CR LF.
    const QByteArray real =
        readAll(phonePath(QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd")));
    writeAll(work.filePath("in/dtd/01/matrixmenudata.dtd"), real);
    QByteArray expected = crlf(real);
    // Makes sure the fixture really begins with the mark. Otherwise the next line would cut three
    // bytes of content, and the test would not show that the mark is dropped.
    ASSERT_TRUE(expected.startsWith("\xEF\xBB\xBF"));
    expected.remove(0, 3);

    auto run = save(menu, "folder", work.filePath("f"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The source has its language in dtd/01 beside the menu, but the phone tree gets it in
    // content/01. The zip form below uses the same place.
    EXPECT_EQ(readAll(work.filePath("f/Private/200113dd/content/01/matrixmenudata.dtd")), expected);

    run = save(menu, "zip", work.filePath("m.zip"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        readZip(work.filePath("m.zip")).value("Private/200113dd/content/01/matrixmenudata.dtd"),
        expected);

    QDir().mkpath(work.filePath("x"));
    run = save(menu, "xml", work.filePath("x/m.xml"), data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(filesUnder(work.filePath("x")), QStringList({"dtd/01/matrixmenudata.dtd", "m.xml"}));
    EXPECT_EQ(readAll(work.filePath("x/dtd/01/matrixmenudata.dtd")), expected);
    // The plain form saved into the source's own folder gives the same set back.
    run = save(menu, "xml", menu, data.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Source and target are the same files here, so the DTD in place is now the converted one,
    // without the mark and with CR LF.
    EXPECT_EQ(readAll(work.filePath("in/dtd/01/matrixmenudata.dtd")), expected);
    EXPECT_EQ(readAll(menu), expectedMenuBytes());
}
