// quillon-cli new-folder, new-app and new-url on scratch copies of the real
// phone menus and of a small appshell menu of our own (no real appshelldata.xml
// is public): the file written back in place, the hidden-UID companion, the
// listing printed afterwards and the refusals.
#include "document/hiddenuidlist.h"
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

const QString kRealMenu =
    testsupport::phonePath(QStringLiteral("menu/sf.app.homescreen@843ec0b__matrixmenudata.xml"));

// One menu copy with its own data folder, both removed when the object goes out of scope. The two
// are separate temporary folders, so a companion file written next to the menu isn't mixed up with
// the tool's own files.
struct Scratch
{
    QTemporaryDir dir;
    QTemporaryDir data;
    QString menu;

    explicit Scratch(const QByteArray &bytes,
                     const QString &name = QStringLiteral("matrixmenudata.xml"))
    {
        menu = dir.filePath(name);
        writeAll(menu, bytes);
    }
    // Puts the menu path straight after the command name, so tests pass only the options. Runs on
    // one Scratch build on each other, because each starts from the file as the last one left it.
    testsupport::CliRun run(const QString &command, const QStringList &args) const
    {
        return runCli(QStringList{command, menu} + args, data.path());
    }
    // Reads the file again at each call, so it shows the state after the latest command.
    QString text() const { return QString::fromUtf8(readAll(menu)); }
};

// Skipping empty parts drops the piece after the last line end, which would otherwise count as an
// additional row.
QStringList rows(const testsupport::CliRun &r)
{
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(CliNew, FolderInRealMenuIsWrittenInPlaceAndListed)
{
    Scratch s(readAll(kRealMenu));
    // Taken before the edit, because its row count is what the new listing is measured against.
    const auto before = s.run(QStringLiteral("ls"), {});
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();

    const auto r = s.run(
        QStringLiteral("new-folder"),
        {QStringLiteral("--short"), QStringLiteral("游戏"), QStringLiteral("--long"),
         QStringLiteral("Ελληνικά"), QStringLiteral("--group"), QStringLiteral("Games"),
         QStringLiteral("--icon-file"), QStringLiteral("menu.mif"), QStringLiteral("--icon-id"),
         QStringLiteral("16384"), QStringLiteral("--mask-id"), QStringLiteral("16385")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bytes = readAll(s.menu);
    // Compares raw bytes, since text() decodes the file first and so says less about what is on
    // disk.
    EXPECT_TRUE(bytes.contains("<menu:folder short_name=\"\xE6\xB8\xB8\xE6\x88\x8F\" long_name=\""))
        << "UTF-8 on disk";
    EXPECT_TRUE(s.text().contains(QStringLiteral(
        "<menu:folder short_name=\"游戏\" long_name=\"Ελληνικά\" applicationgroup_name=\"Games\""
        " mask_id=\"16385\" icon_id=\"16384\" icon_file=\"menu.mif\"/>\r\n")));
    // On a line of its own, indented as the root's other children.
    const QString text = s.text();
    const qsizetype at = text.indexOf(QStringLiteral("<menu:folder short_name=\"游戏\""));
    // Finds the start of the line that holds the new element. If there were no line end before it,
    // lastIndexOf would give -1 and the sum would be 0, the start of the text.
    const qsizetype lineStart = text.lastIndexOf(u'\n', at) + 1;
    EXPECT_TRUE(text.mid(lineStart, at - lineStart).trimmed().isEmpty());
    // At least one character has to stand between the line start and the element. The check above
    // makes sure it is only white space, and the two together prove the indentation.
    EXPECT_GT(at, lineStart);
    EXPECT_TRUE(s.text().contains(QStringLiteral("<!--This file modified by Quillon-->\r\n")));
    // Every CR LF contains one LF, so equal counts mean that no LF stands alone. With 10 CR LF and
    // 11 LF, one line would have the wrong end.
    EXPECT_FALSE(bytes.contains("\n") && bytes.count("\r\n") != bytes.count("\n")) << "CR LF only";

    const QStringList listed = rows(r);
    // Exactly one row more than before, and the new folder must be the last of them.
    ASSERT_EQ(listed.size(), rows(before).size() + 1);
    EXPECT_TRUE(listed.last().contains(QStringLiteral("\tfolder\t")))
        << listed.last().toStdString();
    EXPECT_TRUE(listed.last().contains(QStringLiteral("游戏")));
    const auto after = s.run(QStringLiteral("ls"), {});
    EXPECT_EQ(after.out, r.out) << "the printed listing is what ls reads back";
    EXPECT_FALSE(QFileInfo::exists(QDir(s.dir.path()).filePath(QStringLiteral("101F8847.txt"))))
        << "an unchanged hidden-UID template is not written";
}

TEST(CliNew, AppInAFolderLeavesTheHiddenCompanion)
{
    Scratch s(readAll(kRealMenu));
    const QString companion = QDir(s.dir.path()).filePath(QStringLiteral("101F8847.txt"));
    // Puts a companion on disk before the command runs, so that there is a file from which the UID
    // can be removed.
    writeAll(companion, HiddenUidList::toByteForm(HiddenUidList::matrixTemplate()));
    // Guards the point of the test: if the template didn't list this UID, its absence at the end
    // would prove nothing.
    ASSERT_TRUE(HiddenUidList::matrixTemplate().contains(QStringLiteral("2001A94C")));

    // The first folder tile of the root.
    const auto ls = s.run(QStringLiteral("ls"), {QStringLiteral("--json")});
    const QJsonArray tiles = QJsonDocument::fromJson(ls.out).array();
    // Stays -1 if the root has no folder, and the assertion after the loop then stops the test
    // before a meaningless index reaches the command line.
    int folder = -1;
    for (const QJsonValue &t : tiles) {
        if (t[QStringLiteral("kind")].toInt() == 1) {
            folder = t[QStringLiteral("index")].toInt();
            break;
        }
    }
    ASSERT_GE(folder, 0);
    const auto r =
        s.run(QStringLiteral("new-app"),
              {QStringLiteral("--folder"), QString::number(folder), QStringLiteral("--uid"),
               QStringLiteral("2001a94c"), QStringLiteral("--short"), QStringLiteral("ภาษาไทย"),
               QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The UID was typed in small letters without a prefix, as 2001a94c, and is stored as
    // 0x2001A94C: a matrix menu gets the prefix and capital letters.
    EXPECT_TRUE(s.text().contains(
        QStringLiteral("<menu:application  short_name=\"ภาษาไทย\" uid=\"0x2001A94C\"/>")));
    // Adding the application must also take its UID off the hidden list, or the new tile would not
    // be seen.
    const QString hidden = HiddenUidList::fromByteForm(readAll(companion));
    EXPECT_FALSE(hidden.contains(QStringLiteral("2001A94C"), Qt::CaseInsensitive));
    const QJsonArray listed = QJsonDocument::fromJson(r.out).array();
    ASSERT_FALSE(listed.isEmpty());
    // With --folder the listing printed is that of the folder changed, so the new tile is its last
    // row.
    EXPECT_EQ(listed.last()[QStringLiteral("caption")].toString(), QStringLiteral("ภาษาไทย"));
}

TEST(CliNew, UrlAndRefusals)
{
    Scratch s(readAll(kRealMenu));
    // The doubled escapes stand for two backslashes in the typed address. They come out as forward
    // slashes in the file, while the & is written as it is, not as an entity.
    const auto url =
        s.run(QStringLiteral("new-url"),
              {QStringLiteral("--url"), QStringLiteral("http:\\\\example.org/?a=1&b=2"),
               QStringLiteral("--short"), QStringLiteral("عربي")});
    ASSERT_EQ(url.exitCode, 0) << url.err.toStdString();
    EXPECT_TRUE(s.text().contains(
        QStringLiteral("<menu:url  short_name=\"عربي\"  url=\"http://example.org/?a=1&b=2\"/>")));
    EXPECT_TRUE(rows(url).last().contains(QStringLiteral("\turl\t")));

    // Taken after the successful new-url, so the refusals are compared with the edited menu and
    // not with the original one.
    const QByteArray unchanged = readAll(s.menu);
    struct Case
    {
        const char *what;
        QString command;
        QStringList args;
    };
    // Each row breaks one rule and is otherwise complete. "12345" is too short for a UID, and path
    // "0" leads to an existing tile that isn't a folder. The last row has a valid UID, so it is
    // the title that gets it refused.
    const Case cases[] = {
        {"bad UID", QStringLiteral("new-app"), {QStringLiteral("--uid"), QStringLiteral("12345")}},
        {"no UID", QStringLiteral("new-app"), {}},
        {"forbidden grid name",
         QStringLiteral("new-folder"),
         {QStringLiteral("--short"), QStringLiteral("a:b")}},
        {"quote in list name",
         QStringLiteral("new-folder"),
         {QStringLiteral("--long"), QStringLiteral("a\"b")}},
        {"address without scheme",
         QStringLiteral("new-url"),
         {QStringLiteral("--url"), QStringLiteral("example.org")}},
        {"folder path to an item",
         QStringLiteral("new-folder"),
         {QStringLiteral("--folder"), QStringLiteral("0")}},
        {"folder path not numbers",
         QStringLiteral("new-folder"),
         {QStringLiteral("--folder"), QStringLiteral("a/b")}},
        {"title for a shortcut",
         QStringLiteral("new-app"),
         {QStringLiteral("--uid"), QStringLiteral("12345678"), QStringLiteral("--title"),
          QStringLiteral("x")}},
    };
    for (const Case &c : cases) {
        const auto r = s.run(c.command, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_FALSE(r.err.isEmpty()) << c.what;
        // A refusal must come before anything is written: even a rewrite with the same meaning but
        // other bytes would fail here.
        EXPECT_EQ(readAll(s.menu), unchanged) << c.what;
    }
    const auto bad =
        s.run(QStringLiteral("new-app"), {QStringLiteral("--uid"), QStringLiteral("12345")});
    EXPECT_TRUE(QString::fromUtf8(bad.err).contains(
        messages::builtInText(msg::EditBadUid, MessageLanguage::English).section(u'\n', 1)));
}

TEST(CliNew, AppshellUidHasNoPrefixAndFolderOpens)
{
    // The inner folder closes itself and is tile 0 of the root. Adding to it forces the writer to
    // open the element into a start and an end tag.
    const QByteArray menu =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<appshell:data xmlns:appshell=\"http:://www.s60.com/xml/applicationshell/1\" "
        "version=\"3.1\">\r\n"
        "<appshell:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
        "  <appshell:folder short_name=\"S\"/>\r\n"
        "</appshell:folder>\r\n</appshell:data>\r\n";
    Scratch s(menu, QStringLiteral("appshelldata.xml"));
    // This menu kind refuses a typed 0x prefix as a wrong argument, whereas a matrix menu gets the
    // prefix written for it.
    EXPECT_EQ(
        s.run(QStringLiteral("new-app"), {QStringLiteral("--uid"), QStringLiteral("0x1234abcd")})
            .exitCode,
        2);
    EXPECT_EQ(s.run(QStringLiteral("new-folder"), {QStringLiteral("--hidden")}).exitCode, 2);
    const auto r =
        s.run(QStringLiteral("new-app"), {QStringLiteral("--folder"), QStringLiteral("0"),
                                          QStringLiteral("--uid"), QStringLiteral("1234ABCD")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The UID is stored in small letters and without a prefix, the reverse of the matrix form:
    // 1234ABCD becomes 1234abcd.
    EXPECT_TRUE(
        s.text().contains(QStringLiteral("<appshell:folder short_name=\"S\"><appshell:application  "
                                         "uid=\"1234abcd\"/></appshell:folder>")));
    // The folder started out empty, so the listing of folder 0 has the new tile alone.
    EXPECT_EQ(rows(r).size(), 1);
}
