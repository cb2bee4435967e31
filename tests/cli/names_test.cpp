// Tests of quillon-cli names: the lists as the tiles resolve them, one name,
// and learning names from a real menu's comments.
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

const QString kMenu =
    testsupport::phonePath(QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml"));

testsupport::CliRun names(const QStringList &args, const QString &data)
{
    return runCli(QStringList{QStringLiteral("names")} + args, data);
}

// Gives an empty object when the output doesn't parse or isn't an object at the top level, so
// later lookups yield empty strings and fail their own checks rather than crash.
QJsonObject json(const testsupport::CliRun &run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return doc.object();
}

// Turns rows of key and name into a map, so tests can look up a name whatever the order of the
// rows. Lookups are case-sensitive, so a test must spell a key as the tool prints it. If a key
// came twice, the later row would win.
QMap<QString, QString> namesOf(const QJsonArray &rows)
{
    QMap<QString, QString> m;
    for (const auto &row : rows)
        m.insert(row.toObject()[QStringLiteral("key")].toString(),
                 row.toObject()[QStringLiteral("name")].toString());
    return m;
}

// A data folder the editor has started in: set.ini and the built-in lists.
void startedBefore(const QString &data)
{
    writeAll(QDir(data).filePath(QStringLiteral("set.ini")), "[Settings]\r\n");
    // Names only two applications and leaves out 0x10005901. The learning test depends on that
    // gap: the name must come from the menu's comment, because a list already in place isn't
    // topped up with starter names.
    writeAll(QDir(data).filePath(QStringLiteral("uids.txt")),
             ";Список имён приложений вида uid:имя | или кодпапки:имя\r\n0x101f4cce:Контакты\r\n"
             "0x100058C5:Сообщения\r\n");
}

} // namespace

TEST(CliNames, ArgumentErrorsAndHelp)
{
    QTemporaryDir data;
    const auto help = names({QStringLiteral("--help")}, data.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("names learn FILE")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());

    // Each entry is wrong in its own way: no subcommand, an unknown one, a missing operand, one
    // operand too many, a switch that belongs to another subcommand, an option that get refuses,
    // and an option without its value.
    const QList<QStringList> wrong = {
        {},
        {QStringLiteral("forget")},
        {QStringLiteral("get")},
        {QStringLiteral("learn")},
        {QStringLiteral("list"), QStringLiteral("extra")},
        {QStringLiteral("list"), QStringLiteral("--dry-run")},
        {QStringLiteral("get"), QStringLiteral("0x10005901"), QStringLiteral("--dialect"),
         QStringLiteral("s60")},
        {QStringLiteral("learn"), kMenu, QStringLiteral("--data")},
    };
    for (const QStringList &args : wrong) {
        const auto run = names(args, data.path());
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("quillon-cli: names")) << run.err.toStdString();
        // The message isn't trimmed here, so one line end means one complete line.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Runs after the help call and all the wrong calls, so a file left in the data folder by any
    // of them is caught.
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty()) << "nothing written";
}

TEST(CliNames, AFreshDataFolderShowsTheStarterNamesAndStaysUntouched)
{
    QTemporaryDir data;
    const auto list = names({QStringLiteral("list"), QStringLiteral("--json")}, data.path());
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    const auto listed = namesOf(json(list)[QStringLiteral("names")].toArray());
    EXPECT_EQ(listed.value(QStringLiteral("0x10005901")), QStringLiteral("Календарь"));
    EXPECT_EQ(listed.value(QStringLiteral("0x101f4cce")), QStringLiteral("Контакты"));
    EXPECT_EQ(listed.value(QStringLiteral("&qtn_apps_games")), QStringLiteral("Игры"));
    EXPECT_EQ(listed.value(QStringLiteral("&qtn_fldr_root_level")), QStringLiteral("Главное меню"));

    // The UID is typed with a capital X, while the listing shows the key with a small one; both
    // must find the same name.
    const auto get = names({QStringLiteral("get"), QStringLiteral("0X10005901")}, data.path());
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(get.out), QStringLiteral("Календарь\n"));
    // The key is given as the menu writes it, with the closing semicolon, although the listing
    // shows such keys without it.
    const auto folder = names(
        {QStringLiteral("get"), QStringLiteral("&qtn_apps_music_title;"), QStringLiteral("--json")},
        data.path());
    EXPECT_EQ(folder.exitCode, 0);
    EXPECT_EQ(json(folder)[QStringLiteral("name")].toString(), QStringLiteral("Музыка"));
    EXPECT_EQ(json(folder)[QStringLiteral("list")].toString(),
              QStringLiteral("matrix_folders.txt"));

    // Unknown: the caption a tile would show, and exit 1.
    const auto unknown = names({QStringLiteral("get"), QStringLiteral("0x2003ABCD")}, data.path());
    // The placeholder still goes to standard output while the exit code and the error text say
    // that no name was found. A script must look at the exit code, not at whether something was
    // printed.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(unknown.out), QStringLiteral("maybe its Java(?)\n"));
    EXPECT_FALSE(unknown.err.isEmpty());

    // The names above were found without a single file at the top of the data folder, so they
    // can't have come from lists on disk.
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty()) << "read-only commands";
}

TEST(CliNames, LearnAddsTheNamesOfARealMenusCommentsOnce)
{
    QTemporaryDir data;
    startedBefore(data.path());
    // Kept as raw bytes, so the later comparisons also notice a change of line ends or encoding.
    const QByteArray before = readAll(data.filePath("uids.txt"));

    const auto dry = names(
        {QStringLiteral("learn"), kMenu, QStringLiteral("--dry-run"), QStringLiteral("--json")},
        data.path());
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    const auto wouldLearn = namesOf(json(dry)[QStringLiteral("wouldLearn")].toArray());
    // The English name can only come from the menu's comments: this data folder has its own
    // uids.txt, and that doesn't name the UID.
    EXPECT_EQ(wouldLearn.value(QStringLiteral("0x10005901")), QStringLiteral("Calendar"));
    EXPECT_EQ(wouldLearn.value(QStringLiteral("&qtn_apps_internet")), QStringLiteral("Internet"));
    EXPECT_FALSE(wouldLearn.contains(QStringLiteral("0x101F4CCE"))) << "already named";
    EXPECT_EQ(readAll(data.filePath("uids.txt")), before) << "a dry run writes nothing";
    EXPECT_FALSE(QFileInfo::exists(data.filePath("matrix_folders.txt")));

    const auto learn = names({QStringLiteral("learn"), kMenu}, data.path());
    ASSERT_EQ(learn.exitCode, 0) << learn.err.toStdString();
    EXPECT_TRUE(learn.out.contains("uids.txt\t0x10005901\tCalendar\n")) << learn.out.toStdString();
    // Printing one line per learned name ties the real run to the dry run. If the dry run
    // announced 5 names, exactly 5 lines must come out here.
    EXPECT_EQ(learn.out.count('\n'), wouldLearn.size());
    // The earlier content must still be there byte for byte at the start of the file, so lists
    // edited by hand survive learning.
    EXPECT_TRUE(readAll(data.filePath("uids.txt")).startsWith(before)) << "names are appended";
    // Folder names go to a list of their own, in a different form: the entity with its semicolon,
    // then the name in quotes, then CR LF. The dry run must not have created this file, so it is
    // the real run that made it.
    EXPECT_TRUE(readAll(data.filePath("matrix_folders.txt"))
                    .contains("&qtn_apps_internet_grid; \"Internet\"\r\n"));

    const auto get = names({QStringLiteral("get"), QStringLiteral("0x10005901")}, data.path());
    EXPECT_EQ(QString::fromUtf8(get.out), QStringLiteral("Calendar\n"));
    // Uses the same data folder, which shows that a plain listing takes its captions from the
    // names just learned.
    const auto ls = runCli({QStringLiteral("ls"), kMenu}, data.path());
    EXPECT_TRUE(ls.out.contains("\tCalendar\t0x10005901\t")) << ls.out.toStdString();
    EXPECT_TRUE(ls.out.contains("\tInternet\t")) << ls.out.toStdString();

    const QByteArray learned = readAll(data.filePath("uids.txt"));
    // The second run finds every name known already. That is a success with no output, and the
    // file must not change by a byte, so learning can be repeated without piling up duplicates.
    const auto again = names({QStringLiteral("learn"), kMenu}, data.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
    EXPECT_EQ(readAll(data.filePath("uids.txt")), learned);
}

TEST(CliNames, LearnInAFreshDataFolderKeepsTheStarterListsAndUnreadableFilesFail)
{
    QTemporaryDir data;
    const auto learn = names({QStringLiteral("learn"), kMenu}, data.path());
    ASSERT_EQ(learn.exitCode, 0) << learn.err.toStdString();
    // The outcome is the reverse of the previous test, with the same menu. No list exists in this
    // folder, so the starter names count as known and the menu's comment can't replace the
    // Cyrillic name with "Calendar".
    EXPECT_FALSE(learn.out.contains("0x10005901")) << "the starter list names it already";
    const auto get = names({QStringLiteral("get"), QStringLiteral("0x10005901")}, data.path());
    EXPECT_EQ(QString::fromUtf8(get.out), QStringLiteral("Календарь\n"));
    // Learning, unlike the read-only commands, does leave lists behind in a new data folder.
    EXPECT_TRUE(QFileInfo::exists(data.filePath("matrix_folders.txt")));

    const auto missing =
        names({QStringLiteral("learn"), data.filePath("no-such-menu.xml")}, data.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.isEmpty());
}
