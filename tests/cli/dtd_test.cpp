// quillon-cli dtd on the languages beside a menu file: the real English DTD
// as language 01 and small languages of our own (Russian, Chinese, Greek,
// Thai, Arabic), all in a scratch copy.
#include "phonetree.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

// Runs the dtd actions list, get, set and add-lang through the command line and checks the exit
// code, both output streams and the bytes left on disk. Each test starts from a fresh Tree, whose
// constructor lays out a menu with two language files. Its run() puts the action and the menu path
// in front of the arguments, while tests that need another source call runCli directly with the
// same data folder. The exit codes expected here are 0 for success, 1 for something looked up and
// not found, and 2 for a refused argument.
const QString kExampleMenu = QStringLiteral(
    QUILLON_TEST_DATA "/../../examples/phone/Private/200113dd/content/matrixmenudata.xml");
// Starts with a three-byte mark and ends its lines with LF. SetWritesOnlyThatLanguageInPlace
// depends on both when it works out the bytes expected after a set.
const QString kEnglish =
    testsupport::phonePath(QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"));

// The comment line names the same identifier before the declaration does, so a lookup that stopped
// at the first mention would answer "comment" instead of "Игры". It has CR LF and no mark, so a
// set on it should change nothing but the entity lines.
const QByteArray kRussian = QStringLiteral("<!-- qtn_apps_games_grid \"comment\" -->\r\n"
                                           "<!ENTITY qtn_apps_games_grid \"Игры\">\r\n")
                                .toUtf8();

// A menu folder: the example menu, dtd/01 (real English), dtd/16 (ours).
struct Tree
{
    // Holds the menu and its dtd folder. Like data below, it is deleted from disk when the Tree
    // goes out of scope.
    QTemporaryDir dir;
    // Passed to each run as the data folder, which is where set.ini is read from. It is separate
    // from dir, so settings and temporary files do not land beside the menu.
    QTemporaryDir data;
    QString menu;

    // Makes no folders itself, so it counts on writeAll to create dtd/01 and dtd/16 on the way.
    Tree()
    {
        menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        writeAll(menu, readAll(kExampleMenu));
        writeAll(path(QStringLiteral("01")), readAll(kEnglish));
        writeAll(path(QStringLiteral("16")), kRussian);
    }
    // Puts the code in as given, without padding: "16" gives dtd/16/matrixmenudata.dtd, and
    // language 7 has to be asked for as "07".
    QString path(const QString &code) const
    {
        return dir.filePath(QStringLiteral("dtd/%1/matrixmenudata.dtd").arg(code));
    }
    // With empty args the command line is just "dtd" and the menu, which is how the "no action"
    // error case is made.
    testsupport::CliRun run(const QStringList &args) const
    {
        return runCli(QStringList{QStringLiteral("dtd"), menu} + args, data.path());
    }
    // Writes the whole of set.ini each time, so a later call replaces the earlier choice. It is
    // const because it changes a file and no member.
    void setDefaultLanguage(const char *code) const
    {
        writeAll(QDir(data.path()).filePath(QStringLiteral("set.ini")),
                 QByteArray("[Settings]\r\ndeflngid=") + code + "\r\n");
    }
};

QString out(const testsupport::CliRun &r)
{
    return QString::fromUtf8(r.out);
}

} // namespace

// The rows come in the text order of the folder names, not by number: 01, 101, 16, because '0'
// sorts before '6' in the second place.
TEST(CliDtd, ListsTheLanguagesInFolderOrder)
{
    Tree t;
    // 101 is a language without a known name, so its row shows the bare "(101)" where the others
    // carry a name after the number.
    writeAll(t.path(QStringLiteral("101")), "<!ENTITY qtn_x \"x\">\r\n");
    const auto r = t.run({QStringLiteral("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each row ends with a newline, so a plain split would give one empty string more at the end
    // and spoil the count.
    const QStringList rows = out(r).split(u'\n', Qt::SkipEmptyParts);
    // An ASSERT, because the checks below index rows[0] to rows[2] and must not run on a shorter
    // list.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("01\t(01)English\t"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("101\t(101)\t"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("16\t(16)Русский\t"))) << rows[2].toStdString();
    // Takes everything after the second tab, which is the path of the language file, and checks
    // that it leads to a real file.
    EXPECT_TRUE(QFileInfo(rows[2].section(u'\t', 2)).isFile());

    const auto j = t.run({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(j.exitCode, 0);
    const QJsonArray array = QJsonDocument::fromJson(j.out).array();
    ASSERT_EQ(array.size(), 3);
    // The JSON name is the same text as the second column of the plain listing, number included.
    EXPECT_EQ(array[2].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("(16)Русский"));
    EXPECT_EQ(array[0].toObject()[QStringLiteral("code")].toString(), QStringLiteral("01"));
}

TEST(CliDtd, GetFollowsTheLanguageOrTheDefaultLanguageSetting)
{
    Tree t;
    struct Case
    {
        const char *defLngId;
        QStringList args;
        QString text;
    };
    const QString games = QStringLiteral("qtn_apps_games_grid");
    // The cases show the order of choice: --lang wins over deflngid, deflngid wins over the first
    // language, and a deflngid without a folder falls back to the first one. With 93 set and only
    // 01 and 16 present, the answer comes from 01. An identifier may also be given in its
    // reference form, with & and ; around it.
    const QList<Case> cases = {
        {"01", {games}, QStringLiteral("Games")},
        {"16", {games}, QStringLiteral("Игры")},
        {"93", {games}, QStringLiteral("Games")}, // not there: the first language
        {"16", {games, QStringLiteral("--lang"), QStringLiteral("01")}, QStringLiteral("Games")},
        {"01",
         {QStringLiteral("&qtn_apps_games_grid;"), QStringLiteral("--lang"), QStringLiteral("16")},
         QStringLiteral("Игры")},
        // The real file's comment names the identifier first: the declaration wins.
        {"01", {QStringLiteral("qtn_apps_internet_grid")}, QStringLiteral("Internet")},
    };
    for (const Case &c : cases) {
        // Has to come before the run, since the cases share one Tree and would otherwise see the
        // setting of the case before.
        t.setDefaultLanguage(c.defLngId);
        const auto r = t.run(QStringList{QStringLiteral("get")} + c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(out(r), c.text + u'\n') << c.args.join(u' ').toStdString();
    }
    // qtn_apps_games is only the beginning of qtn_apps_games_grid, which does exist, so this also
    // proves that identifiers are compared whole.
    const auto absent = t.run({QStringLiteral("get"), QStringLiteral("qtn_apps_games"),
                               QStringLiteral("--lang"), QStringLiteral("01")});
    EXPECT_EQ(absent.exitCode, 1);
    // A script reading the output must not take an error for a text, so the message goes to the
    // error stream alone.
    EXPECT_TRUE(absent.out.isEmpty());
    EXPECT_EQ(absent.err.count('\n'), 1) << absent.err.toStdString();
}

TEST(CliDtd, SetWritesOnlyThatLanguageInPlace)
{
    Tree t;
    // Read from the source file and not from the scratch copy, so it stays a reference that no set
    // can alter.
    const QByteArray english = readAll(kEnglish);
    // The first case replaces a declaration that exists, the second adds one that does not. The
    // first text mixes four scripts to prove UTF-8 all the way through, and the second has a bare
    // & that must come back as typed, not as an escape.
    const struct
    {
        const char *lang;
        QString id;
        QString text;
    } cases[] = {
        {"16", QStringLiteral("qtn_apps_games_grid"), QStringLiteral("游戏 Παιχνίδια เกม ألعاب")},
        {"16", QStringLiteral("qtn_apps_new_short"), QStringLiteral("TV&Video")},
    };
    for (const auto &c : cases) {
        const auto r = t.run(
            {QStringLiteral("set"), c.id, c.text, QStringLiteral("--lang"), QLatin1String(c.lang)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Reads the text back through the command as well, so that get and set are shown to agree
        // before the raw bytes are compared.
        const auto back =
            t.run({QStringLiteral("get"), c.id, QStringLiteral("--lang"), QLatin1String(c.lang)});
        EXPECT_EQ(out(back), c.text + u'\n');
    }
    // The comment and the position of the old declaration are kept, and the new identifier goes
    // after the last line.
    EXPECT_EQ(readAll(t.path(QStringLiteral("16"))),
              QStringLiteral("<!-- qtn_apps_games_grid \"comment\" -->\r\n"
                             "<!ENTITY qtn_apps_games_grid \"游戏 Παιχνίδια เกม ألعاب\">\r\n"
                             "<!ENTITY qtn_apps_new_short \"TV&Video\">\r\n")
                  .toUtf8());
    // Language 01 was not touched: still with its mark and LF.
    EXPECT_EQ(readAll(t.path(QStringLiteral("01"))), english);

    // Setting the real file writes it back without mark, with CR LF.
    const auto r = t.run({QStringLiteral("set"), QStringLiteral("qtn_apps_games_grid"),
                          QStringLiteral("Play"), QStringLiteral("--lang"), QStringLiteral("01")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Drops the three bytes of the mark. The next replace works only because the source has bare
    // LF: on CR LF it would double the CR.
    QByteArray expected = english.mid(3);
    expected.replace("\n", "\r\n");
    // Matches the whole declaration with its text, so other mentions of the identifier stay as
    // they are. If nothing matched, expected would still say "Games" and the comparison would
    // fail.
    expected.replace("<!ENTITY qtn_apps_games_grid \"Games\">",
                     "<!ENTITY qtn_apps_games_grid \"Play\">");
    EXPECT_EQ(readAll(t.path(QStringLiteral("01"))), expected);
}

// One digit is padded to two, so "7" makes dtd/07 and the new language is listed as "(07)".
TEST(CliDtd, AddLangCreatesTheFileWhereOpeningFindsIt)
{
    Tree t;
    const auto r = t.run({QStringLiteral("add-lang"), QStringLiteral("7")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray made = readAll(t.path(QStringLiteral("07")));
    EXPECT_TRUE(made.startsWith("<!--\r\nDTD file generated by Quillon\r\n")) << made.toStdString();
    // The new file is a single comment and declares nothing yet. The set further down has to add
    // its line after this closing mark.
    EXPECT_TRUE(made.endsWith(" \r\n-->\r\n")) << made.toStdString();
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("07\t(07)\t")));

    const auto list = t.run({QStringLiteral("list")});
    // The three lines are 01, 07 and 16: the new language is found by an ordinary listing.
    EXPECT_EQ(out(list).count(u'\n'), 3);
    ASSERT_EQ(t.run({QStringLiteral("set"), QStringLiteral("qtn_a"), QStringLiteral("α"),
                     QStringLiteral("--lang"), QStringLiteral("07")})
                  .exitCode,
              0);
    EXPECT_TRUE(readAll(t.path(QStringLiteral("07")))
                    .endsWith(QStringLiteral("-->\r\n<!ENTITY qtn_a \"α\">\r\n").toUtf8()));

    // A menu without any language folder gets dtd/<code> beside it.
    QTemporaryDir bare;
    const QString menu = bare.filePath(QStringLiteral("matrixmenudata.xml"));
    writeAll(menu, readAll(kExampleMenu));
    // Calls runCli directly because Tree::run would put in its own menu, which already has
    // languages.
    const auto first =
        runCli({QStringLiteral("dtd"), menu, QStringLiteral("add-lang"), QStringLiteral("16")},
               t.data.path());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(QFileInfo(bare.filePath(QStringLiteral("dtd/16/matrixmenudata.dtd"))).isFile());
}

TEST(CliDtd, ErrorsExitWithTwoAndOneLine)
{
    Tree t;
    // Taken before the first case. The cases share the Tree without a reset, so one comparison
    // after the loop covers them all.
    const QByteArray before16 = readAll(t.path(QStringLiteral("16")));
    struct Case
    {
        // Printed when a check fails, to tell which case it was.
        const char *name;
        QStringList args;
    };
    const QString id = QStringLiteral("qtn_apps_games_grid");
    // Each case is wrong in one way. "1" is refused because it pads to 01, which exists, and " "
    // because nothing is left of it as a number. "../16" and "../../17" would leave the dtd folder
    // if they were joined to the path unchecked.
    const QList<Case> cases = {
        {"no action", {}},
        {"unknown action", {QStringLiteral("drop")}},
        {"unknown option", {QStringLiteral("list"), QStringLiteral("--fast")}},
        {"get without an identifier", {QStringLiteral("get")}},
        {"set without --lang", {QStringLiteral("set"), id, QStringLiteral("x")}},
        {"set without a text",
         {QStringLiteral("set"), id, QStringLiteral("--lang"), QStringLiteral("16")}},
        {"a language that is not there",
         {QStringLiteral("get"), id, QStringLiteral("--lang"), QStringLiteral("93")}},
        {"a language number that leaves its folder",
         {QStringLiteral("set"), id, QStringLiteral("x"), QStringLiteral("--lang"),
          QStringLiteral("../16")}},
        {"a double quote in the text",
         {QStringLiteral("set"), id, QStringLiteral("say \"hi\""), QStringLiteral("--lang"),
          QStringLiteral("16")}},
        {"an identifier that is no XML name",
         {QStringLiteral("set"), QStringLiteral("qtn x"), QStringLiteral("x"),
          QStringLiteral("--lang"), QStringLiteral("16")}},
        {"an existing language", {QStringLiteral("add-lang"), QStringLiteral("16")}},
        {"an existing language typed short", {QStringLiteral("add-lang"), QStringLiteral("1")}},
        {"a path as language number", {QStringLiteral("add-lang"), QStringLiteral("../../17")}},
        {"four digits", {QStringLiteral("add-lang"), QStringLiteral("1234")}},
        {"an empty language number", {QStringLiteral("add-lang"), QStringLiteral(" ")}},
    };
    for (const Case &c : cases) {
        const auto r = t.run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.name;
        // Exactly one line, so neither a usage text nor a second message may follow the error.
        EXPECT_EQ(r.err.count('\n'), 1) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("quillon-cli: ")) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(readAll(t.path(QStringLiteral("16"))), before16);
    // QDir sorts names by default, so the result can be compared with an ordered list. A half-made
    // language folder would show up here.
    EXPECT_EQ(
        QDir(t.dir.filePath(QStringLiteral("dtd"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList{"01", "16"}));
    EXPECT_FALSE(QFileInfo::exists(t.dir.filePath(QStringLiteral("17"))));

    const auto missing = runCli(
        {QStringLiteral("dtd"), t.dir.filePath(QStringLiteral("none.xml")), QStringLiteral("list")},
        t.data.path());
    EXPECT_EQ(missing.exitCode, 1); // a missing file: to look at, not a wrong argument
    EXPECT_EQ(missing.err.count('\n'), 1) << missing.err.toStdString();
}

// A folder or a zip is read as ls reads it: the folder's menu with the
// languages beside it, the zip's languages from inside. A zip's languages
// cannot be changed in place, and nothing read is never a success.
TEST(CliDtd, FoldersAndZipsAreReadAsLsReadsThem)
{
    Tree t;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("phone"));
    const QString content = QStringLiteral("Private/200113dd/content/");
    phonetree::copyInto(root, content + QStringLiteral("matrixmenudata.xml"), t.menu);
    // Here the language folder lies directly beside the menu, without the dtd level that Tree
    // uses, so the other layout is covered too.
    phonetree::copyInto(root, content + QStringLiteral("16/matrixmenudata.dtd"), t.path("16"));
    const QString zip = dir.filePath(QStringLiteral("phone.zip"));
    ASSERT_TRUE(phonetree::writeZip(
        zip, {{content + QStringLiteral("matrixmenudata.xml"), readAll(t.menu)},
              {content + QStringLiteral("01/matrixmenudata.dtd"), readAll(t.path("01"))},
              {content + QStringLiteral("16/matrixmenudata.dtd"), kRussian}}));
    // Leaves the source to the caller, where Tree::run would fix it to the scratch menu. It still
    // uses the Tree's data folder, which the check for leftover temp_ entries looks into.
    auto dtd = [&](const QStringList &args) {
        return runCli(QStringList{QStringLiteral("dtd")} + args, t.data.path());
    };

    const auto folder = dtd({root, QStringLiteral("list")});
    ASSERT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    EXPECT_TRUE(out(folder).startsWith(QStringLiteral("16\t(16)Русский\t")))
        << out(folder).toStdString();
    EXPECT_EQ(out(folder).count(u'\n'), 1);

    const auto listed = dtd({zip, QStringLiteral("list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList rows = out(listed).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2) << out(listed).toStdString();
    // A language inside a zip has no path of its own on disk, so the last column names the zip.
    EXPECT_EQ(rows[0], QStringLiteral("01\t(01)English\t") + zip);
    EXPECT_EQ(rows[1], QStringLiteral("16\t(16)Русский\t") + zip);
    const auto got = dtd({zip, QStringLiteral("get"), QStringLiteral("qtn_apps_games_grid"),
                          QStringLiteral("--lang"), QStringLiteral("16")});
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_EQ(out(got), QStringLiteral("Игры\n"));

    const QByteArray zipBefore = readAll(zip);
    const auto set = dtd({zip, QStringLiteral("set"), QStringLiteral("qtn_apps_games_grid"),
                          QStringLiteral("x"), QStringLiteral("--lang"), QStringLiteral("16")});
    EXPECT_EQ(set.exitCode, 2);
    // The refusal has to name the option that leads on, not just say no.
    EXPECT_TRUE(set.err.contains("--form folder")) << set.err.toStdString();
    EXPECT_EQ(readAll(zip), zipBefore);

    // Nothing to read: a refusal, never an empty success.
    const QString junk = phonetree::put(dir.path(), QStringLiteral("junk.zip"), "PK\x03\x04 junk");
    const QString noMenu = dir.filePath(QStringLiteral("nomenu.zip"));
    ASSERT_TRUE(phonetree::writeZip(noMenu, {{QStringLiteral("readme.txt"), "x"}}));
    const QString hiddenFile = phonetree::put(dir.path(), QStringLiteral("101F8847.txt"), "x");
    // The length is given because the data begins with a zero byte: taken as a C string it would
    // be empty. A good language file is put beside it, so it is the unreadable menu that must
    // cause the refusal.
    const QString binary = phonetree::put(dir.path(), QStringLiteral("bin/matrixmenudata.xml"),
                                          QByteArray("\x00\x01\xff", 3));
    phonetree::copyInto(dir.path(), QStringLiteral("bin/16/matrixmenudata.dtd"), t.path("16"));
    for (const QString &file :
         {junk, noMenu, hiddenFile, binary, dir.filePath(QStringLiteral("empty"))}) {
        // Makes the last source of the list, a folder with nothing in it. Repeating it on each
        // pass does no harm, as mkpath succeeds on a folder that exists.
        QDir().mkpath(dir.filePath(QStringLiteral("empty")));
        const auto r = dtd({file, QStringLiteral("list")});
        // Any code but 0 will do, as the sources fail for different reasons.
        EXPECT_NE(r.exitCode, 0) << file.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << file.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // The zip's scratch folder goes with the command.
    EXPECT_TRUE(QDir(t.data.path())
                    .entryList({QStringLiteral("temp_*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}
