/*
 * Runs the ls command of the command-line tool against the bundled example menu, real phone menus
 * and small menus written at test time, and checks its JSON rows, exit codes and error lines. Each
 * test makes its own temporary data folder, so no state passes between tests. Most listings go
 * through one helper that adds the JSON switch and parses the reply, while the error and
 * byte-for-byte tests call the tool directly because they need the raw output. Row numbers from
 * one listing serve as folder paths for the next, which is how nested folders are reached.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::runCli;

namespace {

const QString kExample = QStringLiteral(
    QUILLON_TEST_DATA "/../../examples/phone/Private/200113dd/content/matrixmenudata.xml");

// The checks in here are EXPECT, not ASSERT, because gtest's ASSERT macros return without a value
// and so can't be used in a function that returns one. After a parse error doc is null and array()
// gives an empty array, so callers must check the size before they index.
QJsonArray lsJson(const QStringList &args, const QString &dataDir)
{
    const auto run = runCli(
        QStringList{QStringLiteral("ls")} + args + QStringList{QStringLiteral("--json")}, dataDir);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return doc.array();
}

} // namespace

TEST(CliLs, JsonRowsCarryExactlyTheDocumentedKeys)
{
    QTemporaryDir data;
    const QJsonArray rows = lsJson({kExample}, data.path());
    // ASSERT ends the test here if the count is wrong, which keeps the fixed indexes up to rows[5]
    // below within range.
    ASSERT_EQ(rows.size(), 6);
    // QJsonObject::keys() returns the keys sorted, so this list must stay in alphabetical order.
    // Comparing whole lists makes an additional key fail as well as a missing one.
    const QStringList keys = {QStringLiteral("caption"), QStringLiteral("greyed"),
                              QStringLiteral("hint"),    QStringLiteral("iconKey"),
                              QStringLiteral("index"),   QStringLiteral("kind"),
                              QStringLiteral("picture"), QStringLiteral("position")};
    for (const auto &row : rows)
        EXPECT_EQ(row.toObject().keys(), keys);

    const QJsonObject contacts = rows[0].toObject();
    EXPECT_EQ(contacts[QStringLiteral("caption")].toString(), QStringLiteral("Контакты"));
    EXPECT_EQ(contacts[QStringLiteral("iconKey")].toString(), QStringLiteral("0x101F4CCE"));
    EXPECT_EQ(contacts[QStringLiteral("kind")].toInt(), 0);
    EXPECT_EQ(contacts[QStringLiteral("picture")].toString(), QStringLiteral("appimg"));
    EXPECT_FALSE(contacts[QStringLiteral("greyed")].toBool());

    // The position indexes the loaded text: CR LF line ends, no byte-order mark.
    const QString text = QString::fromUtf8(testsupport::readAll(kExample));
    // 34 is the length of the expected start tag text: 17 for the element name with its bracket, 1
    // space, 5 up to the opening quote, 10 for the UID and 1 closing quote. The position counts
    // QString characters, not bytes of the file, so it has to be applied to decoded text.
    EXPECT_EQ(text.mid(contacts[QStringLiteral("position")].toInt(), 34),
              QStringLiteral("<menu:application uid=\"0x101F4CCE\""));
    EXPECT_EQ(rows[2].toObject()[QStringLiteral("kind")].toInt(), 1);
    EXPECT_EQ(rows[3].toObject()[QStringLiteral("kind")].toInt(), 2);
    EXPECT_EQ(rows[5].toObject()[QStringLiteral("caption")].toString(),
              QStringLiteral("Java Midlet"));
}

TEST(CliLs, FolderPathAndScanSwitches)
{
    QTemporaryDir data;
    // The example's own 101F8847.txt hides 0x10005907 of the office folder.
    const QJsonArray office =
        lsJson({kExample, QStringLiteral("--folder"), QStringLiteral("2")}, data.path());
    ASSERT_EQ(office.size(), 2);
    // Row 1 is a folder (kind 1), which is what lets the next call open it as "2/1": tile 2 of the
    // root, then tile 1 inside it.
    EXPECT_EQ(office[1].toObject()[QStringLiteral("kind")].toInt(), 1);
    const QJsonArray tools =
        lsJson({kExample, QStringLiteral("--folder"), QStringLiteral("2/1")}, data.path());
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools[0].toObject()[QStringLiteral("iconKey")].toString(),
              QStringLiteral("0x10005903"));
    // An empty folder is a success with an empty array. A failed run would also come back empty
    // here, but the exit code and parse checks in lsJson would then report it.
    EXPECT_TRUE(
        lsJson({kExample, QStringLiteral("--folder"), QStringLiteral("4")}, data.path()).isEmpty());

    // The system and hidden items of the root show only when asked for.
    const QJsonArray all = lsJson(
        {kExample, QStringLiteral("--show-hidden"), QStringLiteral("--show-system")}, data.path());
    // The plain listing of the same menu has 6 rows, so the two switches bring in exactly one
    // more. It is looked up at index 5 and must be greyed.
    ASSERT_EQ(all.size(), 7);
    EXPECT_TRUE(all[5].toObject()[QStringLiteral("greyed")].toBool());
}

TEST(CliLs, ErrorsExitWithTwoAndOneLine)
{
    QTemporaryDir data;
    const QString noRoot = data.filePath(QStringLiteral("noroot.xml"));
    // A lone folder with neither the data element around it nor the root-level name, so the file
    // can be read but no root is found in it.
    testsupport::writeAll(noRoot, "<menu:folder short_name=\"x\"></menu:folder>");
    // A language too large to read: listing raw identifiers instead would be wrong.
    const QString bigDtdMenu = data.filePath(QStringLiteral("big/matrixmenudata.xml"));
    testsupport::writeAll(bigDtdMenu, testsupport::readAll(kExample));
    // 9 MiB of blanks: the content doesn't matter, only that the size is over what the tool agrees
    // to read. Lowering the number may make this case pass as a normal listing.
    testsupport::writeAll(data.filePath(QStringLiteral("big/dtd/01/matrixmenudata.dtd")),
                          QByteArray(9 * 1024 * 1024, ' '));
    // A file that cannot be read is one to look at (1); a wrong argument is 2.
    struct Case
    {
        // Used only in failure messages, to tell which row of the table broke.
        const char *name;
        QStringList args;
        int exitCode;
    } cases[] = {
        {"missing file", {QStringLiteral("/nonexistent/matrixmenudata.xml")}, 1},
        {"not a folder", {kExample, QStringLiteral("--folder"), QStringLiteral("0")}, 2},
        {"no such tile", {kExample, QStringLiteral("--folder"), QStringLiteral("2/9")}, 2},
        {"bad folder path", {kExample, QStringLiteral("--folder"), QStringLiteral("a/b")}, 2},
        {"unknown switch", {kExample, QStringLiteral("--bogus")}, 2},
        {"unreadable language", {bigDtdMenu}, 1},
    };
    for (const Case &c : cases) {
        const auto run = runCli(QStringList{QStringLiteral("ls")} + c.args, data.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        // trimmed() drops the final line end, so a one-line message counts 0 and a second line
        // would count 1.
        EXPECT_EQ(run.err.trimmed().count('\n'), 0) << c.name << ": " << run.err.toStdString();
    }
    // A damaged menu is a result to look at (1), with what was not found.
    const auto damaged = runCli({QStringLiteral("ls"), noRoot}, data.path());
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.out.isEmpty());
    EXPECT_EQ(damaged.err.trimmed().count('\n'), 0) << damaged.err.toStdString();
    // The message has to name the thing that was not found, so a general failure text is not
    // enough.
    EXPECT_TRUE(damaged.err.contains("root_level")) << damaged.err.toStdString();
}

TEST(CliLs, ListsEveryRealMenuAndEveryFolderInIt)
{
    QTemporaryDir data;
    const QDir dir(testsupport::phonePath(QStringLiteral("menu")));
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        // Breadth-first over folder paths, as a user would walk them.
        QStringList pending = {QString()};
        int folders = 0;
        // New folders go to the end and the next is taken from the front, so the list works as a
        // queue. The empty path stands for the root: if the root has a folder at index 2, "2" is
        // queued, and a folder at index 1 inside that one queues "2/1".
        while (!pending.isEmpty()) {
            const QString path = pending.takeFirst();
            QStringList args = {dir.filePath(name)};
            if (!path.isEmpty())
                args << QStringLiteral("--folder") << path;
            const QJsonArray rows = lsJson(args, data.path());
            for (const auto &row : rows) {
                const QJsonObject o = row.toObject();
                if (o[QStringLiteral("kind")].toInt() == 1) {
                    ++folders;
                    // The path is built from the row's own index field rather than its place in
                    // the array, so the walk doesn't depend on the rows being numbered without
                    // gaps.
                    const QString index = QString::number(o[QStringLiteral("index")].toInt());
                    pending << (path.isEmpty() ? index : path + QLatin1Char('/') + index);
                }
            }
        }
        // Without this a menu whose folders were all listed as something else would pass after a
        // single call for the root.
        EXPECT_GT(folders, 0);
    }
}

// The listing writes its JSON itself: it must be what Qt's own writer makes
// of the same rows, escapes and an empty folder included.
TEST(CliLs, JsonIsQtsIndentedFormByteForByte)
{
    QTemporaryDir dir;
    const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    QFile f(menu);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The application's name gathers what a JSON writer must treat with care: a backslash, quotes
    // (as XML entities), a control character and Cyrillic text in UTF-8. The folder after it has
    // no children and becomes tile 1, which the second argument list below opens to get an empty
    // array.
    f.write("<menu:data id=\"0\" xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\">\r\n"
            "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\r\n"
            "<menu:application uid=\"0x1\" short_name=\"back\\slash &quot;q&quot; \x01 "
            "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\"/>\r\n"
            "<menu:folder short_name=\"Empty\"/>\r\n"
            "</menu:folder>\r\n</menu:data>\r\n");
    // Closing flushes the buffered text, which must be on disk before the tool opens the file.
    f.close();
    for (const QStringList &args :
         {QStringList{menu}, QStringList{menu, QStringLiteral("--folder"), QStringLiteral("1")},
          QStringList{kExample}}) {
        const auto run =
            runCli(QStringList{QStringLiteral("ls")} + args + QStringList{QStringLiteral("--json")},
                   dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        // The output is parsed and written again by Qt, and the bytes must match. Key order,
        // indentation, escapes and the final line end therefore all count, not just the values.
        EXPECT_EQ(run.out, doc.toJson(QJsonDocument::Indented));
    }
}
