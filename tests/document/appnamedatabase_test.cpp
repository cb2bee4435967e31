/*
 * Pins how the lists of application and folder names are read from a data folder, searched, and
 * written back. The usual path is to put list files into a temporary folder, load() a database
 * from it, and compare its answers and sometimes the bytes left on disk. Where only the search
 * matters, setUidLines() fills the list in memory without load(), but saving needs the folder that
 * load() was given. Searches build on one rule: the key is the text before the first colon,
 * compared without regard to case, and nameOfLine() cuts the name out of the rest.
 */
#include "base/textcodec.h"
#include "document/appnamedatabase.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

QString path(const QTemporaryDir &dir, const QString &name)
{
    return dir.filePath(name);
}

} // namespace

TEST(AppNameDatabaseStartup, EmptyFolderGetsExactlyTheDefaultFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppNameDatabase db;
    db.load(dir.path());

    // Comparing raw bytes settles three things at once: the Russian text is written as UTF-8, no
    // byte order mark precedes it, and lines end in CR LF.
    EXPECT_EQ(readAll(path(dir, "uids.txt")),
              QByteArray(";Список имён приложений вида uid:имя | или кодпапки:имя\r\n"
                         "0x101f4cce:Контакты\r\n"
                         "0x100058C5:Сообщения\r\n"));
    EXPECT_EQ(readAll(path(dir, "sysuids.txt")), QByteArray("10207a28,0xe48a4509,0x2001ae70\r\n"));
    EXPECT_EQ(db.uidLines(), AppNameDatabase::defaultUidLines());
    EXPECT_EQ(db.uidLines().size(), 3); // few enough that opening a menu offers the sync
    EXPECT_EQ(db.systemUids(), AppNameDatabase::kDefaultSysUids);

    // Folder lists have no defaults and are never written.
    EXPECT_FALSE(QFileInfo::exists(path(dir, "matrix_folders.txt")));
    EXPECT_FALSE(QFileInfo::exists(path(dir, "appshell_folders.txt")));
    // The flag chooses the dialect: true is the list of matrix_folders.txt, false that of
    // appshell_folders.txt. One call of each covers both missing files.
    EXPECT_TRUE(db.folderListText(true).isEmpty());
    EXPECT_TRUE(db.folderListLines(false).isEmpty());
    // Exactly two files also means that writing the defaults leaves no temporary or backup file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(AppNameDatabaseStartup, ExistingFilesAreReadAndLeftAlone)
{
    QTemporaryDir dir;
    // The line ends are a bare LF on purpose. A load that rewrote the list in its own CR LF form
    // would show up in the byte comparison at the end.
    const QByteArray uids("0x10005901:Калькулятор\n0x101f4cce:Contacts\n");
    // Only the first line counts, and it is lowered in memory: "0X10207A28" is returned as
    // "0x10207a28" while the file keeps its capitals.
    const QByteArray sys("0X10207A28,0xABCDEF01\r\nsecond line is ignored\r\n");
    writeAll(path(dir, "uids.txt"), uids);
    writeAll(path(dir, "sysuids.txt"), sys);

    AppNameDatabase db;
    db.load(dir.path());

    EXPECT_EQ(db.uidLines(),
              QStringList({QStringLiteral("0x10005901:Калькулятор"), "0x101f4cce:Contacts"}));
    EXPECT_EQ(db.systemUids(), QStringLiteral("0x10207a28,0xabcdef01"));
    EXPECT_EQ(readAll(path(dir, "uids.txt")), uids);
    EXPECT_EQ(readAll(path(dir, "sysuids.txt")), sys);
}

TEST(AppNameDatabaseStartup, UnreadableFilesFallBackToTheirDefaults)
{
    QTemporaryDir dir;
    // A folder where the file should be cannot be read as text.
    ASSERT_TRUE(QDir(dir.path()).mkdir("uids.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sysuids.txt"));
    AppNameDatabase db;
    db.load(dir.path());
    // The default for an unreadable list is this single line, not the three lines that an empty
    // folder gets. Code that offers something by the number of lines sees 1 here and 3 there.
    EXPECT_EQ(db.uidLines(), QStringList{QStringLiteral("0x101f4cce:Контакты")});
    EXPECT_EQ(db.systemUids(), AppNameDatabase::kDefaultSysUids);
}

TEST(AppNameDatabaseStartup, EmptySysUidsFileUsesTheDefault)
{
    QTemporaryDir dir;
    // The file exists and reads without an error, so this is a different path from the missing and
    // the unreadable file. Zero bytes are still not taken as a wish to have no system
    // applications.
    writeAll(path(dir, "sysuids.txt"), QByteArray());
    AppNameDatabase db;
    db.load(dir.path());
    EXPECT_EQ(db.systemUids(), AppNameDatabase::kDefaultSysUids);
}

TEST(AppNameDatabaseStartup, ListFilesSpelledInAnotherCaseAreFound)
{
    QTemporaryDir dir;
    // On a file system that tells case apart, opening "uids.txt" would miss this file and the
    // defaults would be written next to it. The folder's entries have to be matched without regard
    // to case.
    writeAll(path(dir, "UIDS.TXT"), "0x12345678:Upper\r\n");
    AppNameDatabase db;
    db.load(dir.path());
    EXPECT_EQ(db.applicationName(u"0x12345678"), QStringLiteral("Upper"));
    EXPECT_FALSE(QFileInfo::exists(path(dir, "uids.txt"))); // no second list beside it
}

TEST(AppNameDatabaseStartup, Windows1251ListLoads)
{
    QTemporaryDir dir;
    // The file carries Windows-1251 bytes under the usual name, and load() is told nothing about
    // the encoding, so it has to be recognised from the content.
    ASSERT_TRUE(QFile::copy(testsupport::dataPath("names/uids_cp1251.txt"), path(dir, "uids.txt")));
    AppNameDatabase db;
    db.load(dir.path());
    // An assertion, because first() on an empty list is undefined. The comment line is one of the
    // three: uidLines() keeps lines that no lookup can match.
    ASSERT_EQ(db.uidLines().size(), 3);
    EXPECT_EQ(db.uidLines().first(),
              QStringLiteral(";Список имён приложений вида uid:имя | или кодпапки:имя"));
    EXPECT_EQ(db.applicationName(u"0x101F4CCE"), QStringLiteral("Контакты"));
    EXPECT_EQ(db.applicationName(u"0x10005901"), QStringLiteral("Калькулятор"));
}

TEST(AppNameDatabaseStartup, ByteOrderMarkDoesNotSpoilTheFirstKey)
{
    QTemporaryDir dir;
    // The literal is split after the mark because a hex escape takes as many hex digits as follow
    // it: joined, "\xBF" would swallow the "0" of "0x101f4cce". If the mark were kept on loading
    // it would become part of the first key, which could then not be found.
    writeAll(path(dir, "uids.txt"), "\xEF\xBB\xBF"
                                    "0x101f4cce:Контакты\r\n");
    AppNameDatabase db;
    db.load(dir.path());
    EXPECT_EQ(db.applicationName(u"0x101f4cce"), QStringLiteral("Контакты"));
}

TEST(AppNameDatabaseSave, UidListRoundTripsAsUtf8WithCrLf)
{
    QTemporaryDir dir;
    AppNameDatabase db;
    db.load(dir.path());
    // setUidLines() changes the list in memory; the file follows only with saveUidLines().
    // Windows-1251 has no Ω, so this name would be lost if the list were saved in the encoding
    // older lists may have.
    db.setUidLines({QStringLiteral("//2024-01-01"), QStringLiteral("0x2001f0a3:Ωmega Ж")});
    ASSERT_TRUE(db.saveUidLines().ok());
    EXPECT_EQ(readAll(path(dir, "uids.txt")), QByteArray("//2024-01-01\r\n0x2001f0a3:Ωmega Ж\r\n"));

    // A second database has only the file to go by, so the name must really have been stored.
    AppNameDatabase again;
    again.load(dir.path());
    EXPECT_EQ(again.applicationName(u"0x2001F0A3"), QStringLiteral("Ωmega Ж"));
}

TEST(AppNameDatabaseSave, WithoutDataFolderTheSaveFailsWithAMessage)
{
    // Without load() there is no folder to write to. The save has to report that through its
    // Status, with a text that can be shown.
    AppNameDatabase db;
    db.setUidLines({QStringLiteral("0x1:a")});
    const Status s = db.saveUidLines();
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.error().isEmpty());
}

TEST(AppNameDatabaseLookup, DefaultKeyMatchesIgnoringCase)
{
    QTemporaryDir dir;
    AppNameDatabase db;
    db.load(dir.path());
    EXPECT_EQ(db.applicationName(u"0x101F4CCE"), QStringLiteral("Контакты"));
    EXPECT_EQ(db.applicationName(u"0X101f4cce"), QStringLiteral("Контакты"));
    EXPECT_EQ(db.applicationName(u"0x100058c5"), QStringLiteral("Сообщения"));
    EXPECT_EQ(db.applicationName(u"0x101f4cc"), std::nullopt); // whole key, not a prefix
    EXPECT_EQ(db.applicationName(u"0x101f4cce0"), std::nullopt);
    EXPECT_EQ(db.applicationName(u""), std::nullopt);
}

TEST(AppNameDatabaseLookup, CommentLinesNeverMatchAndFirstLineWins)
{
    AppNameDatabase db;
    // The queries below repeat the comment lines' text up to the colon, mark included. They would
    // match if these lines were treated as ordinary entries, so the refusal comes from the mark
    // and not from a different key. The last line shows that a key need not be a number.
    db.setUidLines({QStringLiteral(";0x11111111:semicolon comment"),
                    QStringLiteral("//0x22222222:sync date"), QStringLiteral("no colon here"),
                    QStringLiteral(":empty key"), QStringLiteral("0x33333333:First"),
                    QStringLiteral("0x33333333:Second"), QStringLiteral("&qtn_code:Folder code")});
    EXPECT_EQ(db.applicationName(u";0x11111111"), std::nullopt);
    EXPECT_EQ(db.applicationName(u"//0x22222222"), std::nullopt);
    EXPECT_EQ(db.applicationName(u"0x11111111"), std::nullopt);
    EXPECT_EQ(db.applicationName(u"0x22222222"), std::nullopt);
    EXPECT_EQ(db.applicationName(u"no colon here"), std::nullopt);
    EXPECT_EQ(db.applicationName(u"0x33333333"), QStringLiteral("First"));
    EXPECT_EQ(db.applicationName(u"&QTN_CODE"), QStringLiteral("Folder code"));
}

TEST(AppNameDatabaseLookup, NameOfLineAppliesTheSemicolonRule)
{
    struct Case
    {
        const char16_t *line;
        QString name;
    };
    const QString longName(300, u'x');
    // With two or more semicolons in the text after the first colon, the name is its first n
    // characters, where n is the second semicolon's position minus the first's minus 2. In
    // "abcdef;gh;ij" they stand at 6 and 9, which leaves "a". Zero or a negative n gives an empty
    // name, and a third semicolon changes nothing.
    const Case cases[] = {
        {u"0x1:Name", QStringLiteral("Name")},
        {u"0x1:", QString()},
        {u"0x1:a:b", QStringLiteral("a:b")},         // only the first ":" separates
        {u"0x1:Na;me", QStringLiteral("Na;me")},     // one ";" keeps the whole text
        {u"0x1:abcdef;gh;ij", QStringLiteral("a")},  // 9 - 6 - 2 = 1 character
        {u"0x1:a;bcdefg;", QStringLiteral("a;bcd")}, // 8 - 1 - 2 = 5
        {u"0x1:ab;c;d;e", QString()},                // 4 - 2 - 2 = 0
        {u"0x1:Contacts;;", QString()},              // adjacent: negative count
        {u"k;e;y:Name", QStringLiteral("Name")},     // semicolons of the key do not count
        {u"0x1:;abc;", QStringLiteral(";a")},        // 4 - 0 - 2 = 2
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppNameDatabase::nameOfLine(QStringView(c.line)), c.name)
            << QString::fromUtf16(c.line).toStdString();

    EXPECT_EQ(AppNameDatabase::nameOfLine(QString("0x1:" + longName)), longName.left(255));
    // The limit of 255 applies after the semicolon rule. The semicolons stand at 0 and 301, so the
    // rule alone would give 299 characters; what remains is the leading ";" and 254 letters.
    EXPECT_EQ(AppNameDatabase::nameOfLine(QString("0x1:;" + longName + ";")),
              QString(";" + longName).left(255));
}

TEST(AppNameDatabaseLookup, LookupUsesTheSemicolonRule)
{
    AppNameDatabase db;
    // In "Opera;x86;arm" the semicolons stand at 5 and 9, and 9 - 5 - 2 = 2 leaves "Op". Lookups
    // return the cut name, not the whole text after the colon.
    db.setUidLines({QStringLiteral("0x20000001:Opera;x86;arm")});
    EXPECT_EQ(db.applicationName(u"0x20000001"), QStringLiteral("Op"));
}

TEST(AppNameDatabaseSystemUids, DigitsInAnyCaseOccurringInTheListAreSystem)
{
    QTemporaryDir dir;
    // The first entry has no "0x" while the others do, and both forms must match, because the
    // question is put with the digits alone.
    writeAll(path(dir, "sysuids.txt"), "10207A28,0xE48A4509,0x2001ae70\r\n");
    AppNameDatabase db;
    db.load(dir.path());

    struct Case
    {
        const char16_t *digits;
        bool system;
    };
    // Empty digits need their own answer: an empty text occurs in every text, so a plain search in
    // the list would call an application without a UID a system one.
    const Case cases[] = {
        {u"10207a28", true},  {u"10207A28", true}, {u"e48a4509", true},
        {u"E48A4509", true},  {u"2001AE70", true}, {u"2001Ae70", true},
        {u"101f4cce", false}, {u"", false},        {u"2001ae71", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db.isSystemUid(QStringView(c.digits)), c.system)
            << QString::fromUtf16(c.digits).toStdString();

    // The new list replaces the old one, so a UID known a moment ago is no longer a system one.
    db.setSystemUids(QStringLiteral("0X101F4CCE"));
    EXPECT_TRUE(db.isSystemUid(u"101F4CCE"));
    EXPECT_FALSE(db.isSystemUid(u"10207a28"));
}

TEST(AppNameDatabaseFolders, FolderNameIsTheQuotedTextAfterTheKey)
{
    QTemporaryDir dir;
    // The name is what stands between the first two quotes on the key's own line; further quoted
    // text is ignored. The lines without a complete pair are followed by a line or by the end of
    // the file, which shows that the search for a quote stops at the line end.
    writeAll(path(dir, "matrix_folders.txt"),
             "# standard folders\r\n"
             "&qtn_apps_folder \"Приложения\" extra \"ignored\"\r\n"
             "&qtn_no_quotes\r\n"
             "&qtn_other \"Другое\"\r\n"
             "&qtn_open_quote \"never closed\r\n");
    writeAll(path(dir, "appshell_folders.txt"), "&qtn_office \"Офис\"\n");
    AppNameDatabase db;
    db.load(dir.path());

    EXPECT_EQ(db.folderName(u"&QTN_APPS_FOLDER", true), QStringLiteral("Приложения"));
    EXPECT_EQ(db.folderName(u"&qtn_other", true), QStringLiteral("Другое"));
    EXPECT_EQ(db.folderName(u"&qtn_office", true), std::nullopt); // other dialect's list
    EXPECT_EQ(db.folderName(u"&qtn_office", false), QStringLiteral("Офис"));
    EXPECT_EQ(db.folderName(u"&qtn_missing", true), std::nullopt);
    EXPECT_EQ(db.folderName(u"", true), std::nullopt);
    // Quotes of the next line belong to another folder.
    EXPECT_EQ(db.folderName(u"&qtn_no_quotes", true), std::nullopt);
    EXPECT_EQ(db.folderName(u"&qtn_open_quote", true), std::nullopt);

    // The list returns its lines as they are, including the comment and the two lines that give no
    // name, so all five are counted.
    const QStringList lines = db.folderListLines(true);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.first(), QStringLiteral("# standard folders"));
    EXPECT_EQ(db.folderListLines(false), QStringList{QStringLiteral("&qtn_office \"Офис\"")});
}
