// quillon-cli hidden on 101F8847.txt files made from both built-in templates
// (no real one is public) and on real central-repository files without the
// lists, which must be refused untouched.
#include "document/hiddenuidlist.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::runCli;

namespace {

// Runs the hidden actions list, add, remove and new on scratch files and compares the result byte
// by byte. The built-in templates serve both as starting files and, edited by replaced(), as the
// expected result, with HiddenUidList::toByteForm turning text into the form on disk. The matrix
// template has a 0x8 list and a 0xa list, the appshell template only 0x8, and many cases turn on
// which list a change lands in. Refused values and wrong usage exit with 2, while a file that is
// missing or lacks the needed list exits with 1.
const QString &matrixT()
{
    return HiddenUidList::matrixTemplate();
}

// The case tables keep references to this text, so it has to outlive them.
const QString &appshellT()
{
    return HiddenUidList::appshellTemplate();
}

// Fails the test if from is not there, since an expectation left unedited could pass for a change
// that never happened. It replaces each occurrence, so from must be specific: the closing quote in
// 2000bb53" ties it to the end of a list. The text comes by value, and the template itself stays
// as it is.
QString replaced(QString text, const char *from, const char *to)
{
    EXPECT_TRUE(text.contains(QString::fromUtf8(from))) << from;
    return text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
}

testsupport::CliRun hidden(const QString &file, const QStringList &args, const QString &data)
{
    return runCli(QStringList{QStringLiteral("hidden"), file} + args, data);
}

} // namespace

// The 0x8 rows come first, then the 0xa rows, each in file order and with the digits in the case
// the file has.
TEST(CliHidden, ListPrintsOneLinePerUidWithItsKey)
{
    QTemporaryDir dir;
    const struct
    {
        const QString &text;
        // Rows expected per list: 3 + 10 = 13 for matrix and 3 + 0 = 3 for appshell. linesA also
        // tells the two templates apart below.
        int lines8, linesA;
    } cases[] = {{matrixT(), 3, 10}, {appshellT(), 3, 0}};
    for (const auto &c : cases) {
        const QString file = dir.filePath(QStringLiteral("101F8847.txt"));
        testsupport::writeAll(file, HiddenUidList::toByteForm(c.text));
        const auto run = hidden(file, {QStringLiteral("list")}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Trimmed first, as the newline after the last row would otherwise add an empty entry.
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        ASSERT_EQ(lines.size(), c.lines8 + c.linesA);
        EXPECT_EQ(lines.first(),
                  c.linesA ? QByteArray("0x8\t10008D5E") : QByteArray("0x8\t1000590B"));
        // Gives 10207a28 for matrix and 10008D5E for appshell, the second UID of each 0x8 list.
        EXPECT_EQ(lines.at(1), QByteArray("0x8\t10") + (c.linesA ? "207a28" : "008D5E"));
        if (c.linesA) {
            // Index 3 is the first row after the three of 0x8, so this is where the 0xa list
            // begins.
            EXPECT_EQ(lines.at(3), QByteArray("0xa\t10201af2"));
            EXPECT_EQ(lines.last(), QByteArray("0xa\t2001A94C"));
        }
    }
}

TEST(CliHidden, AddAndRemoveEditTheFileInPlace)
{
    // Adds a comment line with Greek and Chinese text, which an edit elsewhere in the file has to
    // carry through unchanged.
    const QString greek = replaced(matrixT(), "[Main]", "[Main]\r\n# Ελληνικά 中文");
    // In a matrix file a plain add goes to the end of 0xa, the list ending in 2001A94C. With
    // --everywhere or the appshell dialect it goes to the end of 0x8, the one ending in 2000bb53.
    // A new UID loses its prefix but keeps its case, so 0X1234ABCD is written as 1234ABCD, while
    // looking one up ignores case. Removing takes the neighbouring comma along, whether the UID is
    // first, in the middle or last.
    const struct
    {
        const char *name;
        const QString &start;
        QStringList args;
        QString expected;
    } cases[] = {
        {"matrix: hide from the menu",
         matrixT(),
         {"add", "0x12345678"},
         replaced(matrixT(), "2001A94C\"", "2001A94C,12345678\"")},
        {"matrix: hide everywhere",
         matrixT(),
         {"add", "12345678", "--everywhere"},
         replaced(matrixT(), "2000bb53\"", "2000bb53,12345678\"")},
        {"matrix file, appshell dialect",
         matrixT(),
         {"add", "abcdef01", "--dialect", "appshell"},
         replaced(matrixT(), "2000bb53\"", "2000bb53,abcdef01\"")},
        {"appshell: 0X prefix",
         appshellT(),
         {"add", "0X1234ABCD"},
         replaced(appshellT(), "20007256\"", "20007256,1234ABCD\"")},
        {"matrix: remove first of 0x8, any case",
         matrixT(),
         {"remove", "10008d5e"},
         replaced(matrixT(), "\"10008D5E,10207a28", "\"10207a28")},
        {"matrix: remove last of 0xa",
         matrixT(),
         {"remove", "0x2001A94C"},
         replaced(matrixT(), ",2001A94C\"", "\"")},
        {"appshell: remove middle",
         appshellT(),
         {"remove", "10008D5E"},
         replaced(appshellT(), "1000590B,10008D5E,", "1000590B,")},
        {"other scripts survive",
         greek,
         {"add", "12345678"},
         replaced(greek, "2001A94C\"", "2001A94C,12345678\"")},
        // The owner line holds 200113dd but no list does: nothing to remove.
        {"owner is not a listed UID", matrixT(), {"remove", "200113dd"}, matrixT()},
        {"already listed", matrixT(), {"add", "10008d5e", "--everywhere"}, matrixT()},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("101F8847.txt"));
        testsupport::writeAll(file, HiddenUidList::toByteForm(c.start));
        const auto run = hidden(file, c.args, dir.path());
        // The two cases that change nothing exit with 0 as well: a UID already listed, or one not
        // there to remove, is no error.
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(readAll(file), HiddenUidList::toByteForm(c.expected)) << c.name;
    }
}

TEST(CliHidden, RefusedChangesExitOneAndLeaveTheBytes)
{
    QStringList realFiles;
    for (const QString &name :
         QDir(testsupport::phonePath(QStringLiteral("cenrep"))).entryList(QDir::Files))
        realFiles << testsupport::phonePath(QStringLiteral("cenrep/") + name);
    // entryList gives an empty list for a folder that is missing, and the test would then pass
    // without trying these files.
    ASSERT_EQ(realFiles.size(), 3);
    // A 0x8 list that carries another metadata value has no end mark.
    realFiles << testsupport::dataPath(QStringLiteral("cenrep/othermeta_101F8847.txt"));

    struct Case
    {
        QString source; // copied before the run
        QStringList args;
    };
    QList<Case> cases;
    for (const QString &real : realFiles) {
        // othermeta's 0xa list is whole: only its damaged 0x8 list refuses.
        if (!real.contains(QStringLiteral("othermeta")))
            cases.append({real, {QStringLiteral("add"), QStringLiteral("12345678")}});
        // --everywhere aims at the 0x8 list, which none of these files has whole, so this one
        // applies to othermeta too.
        cases.append(
            {real,
             {QStringLiteral("add"), QStringLiteral("12345678"), QStringLiteral("--everywhere")}});
        cases.append({real, {QStringLiteral("remove"), QStringLiteral("12345678")}});
        cases.append({real, {QStringLiteral("list")}});
    }
    // Has to live until the loop over the cases is done, as they hold paths into it and not the
    // contents.
    QTemporaryDir templates;
    const QString matrixFile = templates.filePath(QStringLiteral("m.txt"));
    const QString appshellFile = templates.filePath(QStringLiteral("a.txt"));
    testsupport::writeAll(matrixFile, HiddenUidList::toByteForm(matrixT()));
    testsupport::writeAll(appshellFile, HiddenUidList::toByteForm(appshellT()));
    // A UID is eight hex digits with at most one 0x before them. These have seven or nine digits,
    // a G, nothing after the prefix, a space behind, or an x without its 0. "0x0x123456" has eight
    // characters left after the first prefix, but one of them is an x.
    for (const char *uid :
         {"1234567", "123456789", "0x1234567G", "0x", "12345678 ", "x12345678", "0x0x123456"}) {
        cases.append({matrixFile, {QStringLiteral("add"), QString::fromLatin1(uid)}});
        cases.append({matrixFile, {QStringLiteral("remove"), QString::fromLatin1(uid)}});
    }
    // An appshell file has no 0xa list to hide "from the menu only" in.
    cases.append({appshellFile,
                  {QStringLiteral("add"), QStringLiteral("12345678"), QStringLiteral("--dialect"),
                   QStringLiteral("matrix")}});

    // Each case works on its own copy, so the sources keep their bytes for the cases that follow.
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("101F8847.txt"));
        const QByteArray before = readAll(c.source);
        // An empty source would make the comparison at the end of the loop meaningless.
        ASSERT_FALSE(before.isEmpty());
        testsupport::writeAll(file, before);
        const auto run = hidden(file, c.args, dir.path());
        const std::string what =
            c.source.section(u'/', -1).toStdString() + " " + c.args.join(u' ').toStdString();
        // A UID that is no UID is a refused value; a file without the list is
        // one to look at.
        EXPECT_EQ(run.exitCode,
                  c.args.size() > 1 && c.args.at(1) != QLatin1String("12345678") ? 2 : 1)
            << what << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.trimmed().isEmpty()) << what;
        // Even a refused change must not rewrite the file.
        EXPECT_EQ(readAll(file), before) << what;
    }
}

TEST(CliHidden, NewWritesATemplateButNeverOverAFile)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        const QString &text;
        // Length of the template in characters. On disk each takes two bytes after two leading
        // ones, so 906 gives 1814 bytes and 618 gives 1238.
        int chars;
    } cases[] = {{"matrix", matrixT(), 906}, {"appshell", appshellT(), 618}};
    for (const auto &c : cases) {
        // Neither new/ nor the folder below it exists yet, so the command has to create them.
        const QString file = dir.filePath(QStringLiteral("new/") + QString::fromLatin1(c.name) +
                                          QStringLiteral("/101F8847.txt"));
        const auto run = hidden(
            file,
            {QStringLiteral("new"), QStringLiteral("--template"), QString::fromLatin1(c.name)},
            dir.path());
        EXPECT_EQ(run.exitCode, 0) << c.name << run.err.toStdString();
        const QByteArray bytes = readAll(file);
        EXPECT_EQ(bytes, HiddenUidList::toByteForm(c.text)) << c.name;
        EXPECT_EQ(bytes.size(), 2 + 2 * c.chars) << c.name;

        // Asks for matrix both times. Over the appshell file a wrongful write would change the
        // bytes, but over the matrix file it would leave the same ones, and only the exit code
        // would tell.
        const auto again = hidden(
            file, {QStringLiteral("new"), QStringLiteral("--template"), QStringLiteral("matrix")},
            dir.path());
        EXPECT_EQ(again.exitCode, 2) << c.name; // refused: the file is there
        EXPECT_EQ(readAll(file), bytes) << c.name;
    }
}

TEST(CliHidden, UsageErrorsExitTwo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("101F8847.txt"));
    // A good file, so that the cases naming it can fail only because of their arguments.
    testsupport::writeAll(file, HiddenUidList::toByteForm(matrixT()));
    const QString missing = dir.filePath(QStringLiteral("absent.txt"));
    // Options belong to their action: remove takes no --everywhere and list no --json. In the case
    // of add with --everywhere alone, the option must not be taken for the UID.
    const QList<QStringList> cases = {
        {QStringLiteral("hidden")},
        {QStringLiteral("hidden"), file},
        {QStringLiteral("hidden"), file, QStringLiteral("bogus")},
        {QStringLiteral("hidden"), file, QStringLiteral("add")},
        {QStringLiteral("hidden"), file, QStringLiteral("add"), QStringLiteral("--everywhere")},
        {QStringLiteral("hidden"), file, QStringLiteral("add"), QStringLiteral("12345678"),
         QStringLiteral("--dialect"), QStringLiteral("symbian")},
        {QStringLiteral("hidden"), file, QStringLiteral("remove"), QStringLiteral("12345678"),
         QStringLiteral("--everywhere")},
        {QStringLiteral("hidden"), file, QStringLiteral("list"), QStringLiteral("--json")},
        {QStringLiteral("hidden"), file, QStringLiteral("new")},
        // A missing file is a file to look at, not a wrong argument.
        {QStringLiteral("hidden"), missing, QStringLiteral("list")},
        {QStringLiteral("hidden"), missing, QStringLiteral("add"), QStringLiteral("12345678")},
    };
    for (const QStringList &args : cases) {
        const auto run = runCli(args, dir.path());
        // The path of the missing file among the arguments decides which code is due.
        EXPECT_EQ(run.exitCode, args.contains(missing) ? 1 : 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(u' ').toStdString();
        EXPECT_EQ(readAll(file), HiddenUidList::toByteForm(matrixT()));
    }
    // The add on the missing file must not have created it.
    EXPECT_FALSE(QFile::exists(missing));
}
