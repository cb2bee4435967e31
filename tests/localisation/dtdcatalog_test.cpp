// The DTD catalogue: finding the language folders of a menu file, reading
// and writing the files, resolving names and editing declarations. The real
// English matrixmenudata.dtd (byte-order mark, LF, a structured comment
// before every entity) is the main fixture; the small languages below are
// made for these tests, since no public non-English menu DTD exists.
#include "document/appnamedatabase.h"
#include "document/tilebuilder.h"
#include "localisation/dtdcatalog.h"
#include "persistence/settingsfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// These paths are built during static initialisation, so phonePath must not rely on something that
// main or another source file's globals set up first.
const QString kEnglish =
    testsupport::phonePath(QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"));
const QString kFinnish = testsupport::phonePath(
    QStringLiteral("dtd/sf.mw.homescreensrv__hsps_finnish_widget_9_locale.dtd"));

// Languages of our own: the same two entities in Russian, Chinese, Greek,
// Thai and Arabic, with a comment that names an identifier first, as real
// files do.
struct OwnLanguage
{
    const char *code;
    QString games;
    QString office;
};
// Some tests walk this list and the catalogue made from it with one index, and one takes entry 0
// as Russian, so the order here matters.
const QList<OwnLanguage> kOwnLanguages = {
    {"16", QStringLiteral("Игры"), QStringLiteral("Офис")},
    {"31", QStringLiteral("游戏"), QStringLiteral("办公室")},
    {"54", QStringLiteral("Παιχνίδια"), QStringLiteral("Γραφείο")},
    {"33", QStringLiteral("เกม"), QStringLiteral("สำนักงาน")},
    {"37", QStringLiteral("ألعاب"), QStringLiteral("المكتب")},
};

QByteArray ownLanguageBytes(const OwnLanguage &l)
{
    // The two-argument form of arg fills both places in one pass, so a text that held %2 itself
    // would not be replaced again. The comment block names qtn_apps_games_grid ahead of its
    // declaration: a search for the bare identifier would stop there and return the quoted cell
    // name instead of the text.
    const QString text =
        QStringLiteral("<!--\r\nqtn_apps_games_grid.layout \"cell_app_pane_1\"\r\n-->\r\n"
                       "<!ENTITY qtn_apps_games_grid \"%1\">\r\n"
                       "<!ENTITY qtn_apps_office_grid \"%2\">\r\n")
            .arg(l.games, l.office);
    return text.toUtf8();
}

QString menuIn(const QTemporaryDir &dir)
{
    // The search for languages starts in the folder of this file, so the tests place their
    // language folders beside it. The menu keeps the Matrix name even where a case loads the
    // Appshell dialect.
    const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    writeAll(menu, "<menu:folder name=\"root_level\"></menu:folder>\r\n");
    return menu;
}

QStringList codesOf(const DtdCatalog &c)
{
    QStringList codes;
    // The numbers are text and are compared as text, so 01 keeps its zero and the order of the
    // catalogue is checked along with the content.
    for (const DtdLanguage &l : c.languages())
        codes << l.number;
    return codes;
}

// A catalogue of the given files, read through the zip import's route.
DtdCatalog catalogOf(const QTemporaryDir &dir, const QList<std::pair<QString, QByteArray>> &files)
{
    QList<DtdSource> sources;
    for (const auto &[code, bytes] : files) {
        // The path depends on the folder and the code alone. A second catalogue made in the same
        // folder with the same code overwrites the file of the first, and saving either one writes
        // to that place.
        const QString path = dir.filePath(code + QStringLiteral("/loc_tmp.dtd"));
        writeAll(path, bytes);
        sources.append({code, path});
    }
    DtdCatalog c;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
    // returns a catalogue cannot do.
    EXPECT_TRUE(c.loadLanguages(sources).ok());
    return c;
}

QByteArray lines(std::initializer_list<const char *> ls)
{
    // CR LF follows the last line too, which is the form the catalogue writes. An empty list gives
    // an empty file.
    QByteArray b;
    for (const char *l : ls)
        b += QByteArray(l) + "\r\n";
    return b;
}

} // namespace

// ---------------------------------------------------------------- finding

TEST(DtdFinding, SearchFolderOrderAndLanguageFolderNames)
{
    struct Case
    {
        const char *name;
        QStringList files; // relative to the menu's folder; "/" at the end: a folder
        MenuDialect dialect;
        QStringList codes;
    };
    const QString m = QStringLiteral("/matrixmenudata.dtd");
    // The search takes the first folder that exists, in the order My_Menu_files/dtd, dtd, the
    // menu's own folder, and does not merge them. A folder that exists but holds no language
    // therefore ends the search with nothing. Inside the chosen folder a language is a subfolder
    // with two or three ASCII digits as its name and a regular file with the dialect's name in it.
    // The order is that of text, not of numbers: 101 comes between 01 and 16.
    const QList<Case> cases = {
        {"My_Menu_files/dtd wins over dtd and the base folder",
         {"My_Menu_files/dtd/93" + m, "dtd/01" + m, "16" + m},
         MenuDialect::Matrix,
         {"93"}},
        {"dtd wins over the base folder",
         {"dtd/16" + m, "dtd/01" + m, "93" + m},
         MenuDialect::Matrix,
         {"01", "16"}},
        {"the base folder's own subfolders", {"01" + m}, MenuDialect::Matrix, {"01"}},
        {"an existing but empty dtd folder hides the base folder",
         {"dtd/", "01" + m},
         MenuDialect::Matrix,
         {}},
        {"names matched without regard to letter case",
         {"my_menu_FILES/Dtd/16/MatrixMenuData.DTD", "dtd/01" + m},
         MenuDialect::Matrix,
         {"16"}},
        {"appshell files beside a matrix menu are skipped",
         {"dtd/01/appshelldata.dtd", "dtd/16" + m},
         MenuDialect::Matrix,
         {"16"}},
        {"the appshell dialect takes appshelldata.dtd",
         {"dtd/01/appshelldata.dtd", "dtd/16" + m},
         MenuDialect::Appshell,
         {"01"}},
        {"only two or three ASCII digits are languages",
         {"dtd/1" + m, "dtd/0101" + m, "dtd/en" + m, QStringLiteral("dtd/١٦") + m, "dtd/1a" + m,
          "dtd/101" + m, "dtd/07" + m},
         MenuDialect::Matrix,
         {"07", "101"}},
        {"a folder named like the file is no file",
         {"dtd/16/matrixmenudata.dtd/", "dtd/17" + m},
         MenuDialect::Matrix,
         {"17"}},
        {"sorted by folder name",
         {"dtd/93" + m, "dtd/16" + m, "dtd/101" + m, "dtd/01" + m},
         MenuDialect::Matrix,
         {"01", "101", "16", "93"}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString menu = menuIn(dir);
        for (const QString &f : c.files) {
            // A trailing slash asks for a bare folder. That is how the empty dtd folder and the
            // folder named like the file come about.
            if (f.endsWith(u'/'))
                QDir().mkpath(dir.filePath(f));
            else
                writeAll(dir.filePath(f), "<!ENTITY qtn_x \"x\">\r\n");
        }
        DtdCatalog catalog;
        EXPECT_TRUE(catalog.loadLanguages(menu, c.dialect).ok()) << c.name;
        EXPECT_EQ(codesOf(catalog), c.codes) << c.name;
        // The path has to carry the spelling found on disk. One put together from the expected
        // names would miss Dtd/16/MatrixMenuData.DTD on a file system that minds letter case.
        for (const DtdLanguage &l : catalog.languages())
            EXPECT_TRUE(QFileInfo(l.path).isFile()) << c.name << " " << l.path.toStdString();
    }
}

TEST(DtdFinding, NoLanguagesIsAnEmptyCatalogueNotAnError)
{
    QTemporaryDir dir;
    DtdCatalog catalog;
    EXPECT_TRUE(catalog.loadLanguages(menuIn(dir), MenuDialect::Matrix).ok());
    EXPECT_TRUE(catalog.isEmpty());
    EXPECT_EQ(catalog.resolveEntity(QStringLiteral("&qtn_x;")), std::nullopt);
    // Without a language there is no number to offer, and 0 says so. A language that exists but is
    // empty gives 1.
    EXPECT_EQ(catalog.nextEntityNumber(), 0);
}

TEST(DtdFinding, ExtractedFilesKeepTheirOrderAndOnlyValidCodes)
{
    QTemporaryDir dir;
    const QByteArray x = lines({"<!ENTITY qtn_x \"x\">"});
    QList<DtdSource> sources;
    // Valid here are the two 93s and 01. The others fail by a path part, by length or by being
    // empty.
    for (const char *code : {"93", "../01", "7", "01", "93", "1234", ""}) {
        // The files are named by position and not by code, since a code such as ../01 would place
        // its file outside the folder.
        const QString path = dir.filePath(QStringLiteral("f%1.dtd").arg(sources.size()));
        writeAll(path, x);
        sources.append({QString::fromUtf8(code), path});
    }
    DtdCatalog c;
    ASSERT_TRUE(c.loadLanguages(sources).ok());
    // The second 93 is a repeat and is passed over, as are codes that could
    // make a path leave its folder.
    EXPECT_EQ(codesOf(c), (QStringList{"93", "01"}));
    // The paths tell which 93 was kept: position 0 and not 4. The order is that of the sources,
    // with no sorting, unlike a search through folders.
    EXPECT_EQ(c.language(0).path, sources[0].path);
    EXPECT_EQ(c.language(1).path, sources[3].path);
}

// ---------------------------------------------------------------- reading

TEST(DtdReading, RealEnglishFileLoadsWithoutItsByteOrderMark)
{
    QTemporaryDir dir;
    const QString menu = menuIn(dir);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("dtd/01"))));
    ASSERT_TRUE(QFile::copy(kEnglish, dir.filePath(QStringLiteral("dtd/01/matrixmenudata.dtd"))));
    DtdCatalog c;
    ASSERT_TRUE(c.loadLanguages(menu, MenuDialect::Matrix).ok());
    ASSERT_EQ(c.size(), 1);
    const DtdLanguage &l = c.language(0);
    EXPECT_EQ(l.number, QStringLiteral("01"));
    EXPECT_FALSE(l.modified);
    // The size is asserted first because the lines below are read by fixed index; a shorter file
    // would be read past its end. These numbers belong to this fixture and change with it.
    ASSERT_EQ(l.lines().size(), 300);
    // A byte-order mark left in place would stand before the <?xml and make this comparison fail.
    EXPECT_EQ(l.lines().first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(l.lines()[31], QStringLiteral("<!ENTITY qtn_fldr_root_level \"Root level\">"));
    // "Copyright ©": UTF-8 read as UTF-8.
    EXPECT_TRUE(l.lines()[10].contains(QStringLiteral("Copyright ©")))
        << l.lines()[10].toStdString();
}

TEST(DtdReading, LineEndsByteOrderMarkAndCodePage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    // The bytes of the mark are a literal of their own because a hex escape runs on as long as hex
    // digits follow, and the a after it is one. C8 E3 F0 FB is no valid UTF-8, since C8 needs a
    // continuation byte and E3 is none, so the whole file is read as Windows-1251. ED A0 80 has
    // the shape of UTF-8 but encodes the surrogate D800, which UTF-8 forbids; read as Windows-1251
    // it is three characters.
    const QList<Case> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"mixed, no end after the last line", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"blank lines kept", "\r\n\r\na\r\n", {"", "", "a"}},
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "a\r\n",
         {"a"}},
        {"Windows-1251 when not UTF-8",
         "<!ENTITY qtn_x \"\xC8\xE3\xF0\xFB\">\r\n",
         {QStringLiteral("<!ENTITY qtn_x \"Игры\">")}},
        {"encoded surrogate read as Windows-1251",
         "\xED\xA0\x80\r\n",
         {QStringLiteral("\u043D\u00A0\u0402")}},
        {"empty file", "", {}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        DtdCatalog catalog = catalogOf(dir, {{QStringLiteral("01"), c.bytes}});
        ASSERT_EQ(catalog.size(), 1) << c.name;
        EXPECT_EQ(catalog.language(0).lines(), c.lines) << c.name;
        // A file kept as read for saving must still write as its lines do,
        // and stop being kept once edited.
        EXPECT_EQ(catalog.language(0).fileBytes(), DtdCatalog::fileBytes(c.lines)) << c.name;
        // The name is in none of the files, so this adds a line at the end and makes the bytes
        // kept from reading out of date.
        ASSERT_TRUE(catalog.setEntity(0, QStringLiteral("qtn_new"), QStringLiteral("n")).ok());
        EXPECT_EQ(catalog.language(0).fileBytes(),
                  DtdCatalog::fileBytes(catalog.language(0).lines()))
            << c.name;
        // The lines are split from the read bytes only when first asked for:
        // an edit before that must still start from every line of the file.
        DtdCatalog untouched = catalogOf(dir, {{QStringLiteral("01"), c.bytes}});
        ASSERT_TRUE(untouched.setEntity(0, QStringLiteral("qtn_new"), QStringLiteral("n")).ok());
        EXPECT_EQ(untouched.language(0).lines(), catalog.language(0).lines()) << c.name;
        DtdCatalog removed = catalogOf(dir, {{QStringLiteral("01"), c.bytes}});
        // Removing a name that does not occur must also split the read bytes correctly first and
        // then leave the lines as they were.
        removed.removeEntities({QStringLiteral("qtn_none")});
        EXPECT_EQ(removed.language(0).lines(), c.lines) << c.name;
    }
}

TEST(DtdReading, AFileThatCannotBeReadEndsTheLoadingKeepingWhatCameBefore)
{
    QTemporaryDir dir;
    const QString menu = menuIn(dir);
    writeAll(dir.filePath(QStringLiteral("dtd/01/matrixmenudata.dtd")),
             lines({"<!ENTITY qtn_x \"x\">"}));
    // Too large to be a language file (a sparse file: no time spent writing).
    QFile big(dir.filePath(QStringLiteral("dtd/16/matrixmenudata.dtd")));
    // The folder has to exist before open, which creates the file but not its folders.
    // Constructing the QFile earlier does no harm, as it just holds the name.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("dtd/16"))));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is enough for the file to be refused.
    ASSERT_TRUE(big.resize(DtdCatalog::kMaxFileBytes + 1));
    big.close();
    writeAll(dir.filePath(QStringLiteral("dtd/93/matrixmenudata.dtd")),
             lines({"<!ENTITY qtn_x \"y\">"}));

    DtdCatalog c;
    const Status s = c.loadLanguages(menu, MenuDialect::Matrix);
    // Languages load in folder order: 01 is read, 16 fails and 93 is not reached, although it is
    // good. The caller gets an error and a catalogue that is usable but short, so an error does
    // not mean that it is empty.
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error().contains(QStringLiteral("dtd/16"))) << s.error().toStdString();
    EXPECT_EQ(codesOf(c), QStringList{"01"});
}

TEST(DtdReading, LoadingReplacesEverythingAndClearEmpties)
{
    QTemporaryDir dir;
    DtdCatalog c =
        catalogOf(dir, {{"01", lines({"a"})}, {"16", lines({"b"})}, {"93", lines({"c"})}});
    // Index 2 is valid for the three languages here and past the end after the next load, which
    // leaves one.
    c.setCurrentLanguage(2);
    QTemporaryDir other;
    writeAll(other.filePath(QStringLiteral("16/loc_tmp.dtd")), lines({"z"}));
    ASSERT_TRUE(
        c.loadLanguages(QList<DtdSource>{{"16", other.filePath(QStringLiteral("16/loc_tmp.dtd"))}})
            .ok());
    EXPECT_EQ(codesOf(c), QStringList{"16"});
    EXPECT_EQ(c.language(0).lines(), QStringList{"z"});
    // The old current language no longer exists.
    EXPECT_EQ(c.currentLanguage(), 0);
    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.currentLanguage(), 0);
}

// ---------------------------------------------------------------- writing

TEST(DtdWriting, RealFileIsWrittenBackWithoutMarkAndWithCrLf)
{
    // The catalogue works on a copy in the temporary folder, so saving does not touch the fixture.
    QTemporaryDir dir;
    const QByteArray original = readAll(kEnglish);
    ASSERT_TRUE(original.startsWith("\xEF\xBB\xBF"));
    DtdCatalog c = catalogOf(dir, {{"01", original}});
    ASSERT_TRUE(c.saveLanguage(0).ok());
    // The mark is three bytes long. Replacing each LF works because the fixture has no CR; a file
    // with CR LF would come out with CR CR LF. The fixture's last line ends with an LF, as the
    // writer ends its own.
    QByteArray expected = original.mid(3);
    expected.replace("\n", "\r\n");
    EXPECT_EQ(readAll(c.language(0).path), expected);
    // Read again and written again: the same bytes.
    DtdCatalog again = catalogOf(dir, {{"01", readAll(c.language(0).path)}});
    EXPECT_EQ(again.language(0).lines(), c.language(0).lines());
    EXPECT_EQ(DtdCatalog::fileBytes(again.language(0).lines()), expected);
}

TEST(DtdWriting, EveryScriptSurvivesEditSaveAndReload)
{
    QTemporaryDir dir;
    QList<std::pair<QString, QByteArray>> files;
    // The files go in by list order and the catalogue keeps it, so kOwnLanguages[i] and language i
    // belong together in both loops.
    for (const OwnLanguage &l : kOwnLanguages)
        files.append({QString::fromLatin1(l.code), ownLanguageBytes(l)});
    DtdCatalog c = catalogOf(dir, files);
    ASSERT_EQ(c.size(), kOwnLanguages.size());
    for (int i = 0; i < c.size(); ++i) {
        const OwnLanguage &l = kOwnLanguages[i];
        EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_apps_games_grid"), i), l.games);
        // A new entity in this language's own script, then to disk and back.
        ASSERT_TRUE(c.setEntity(i, QStringLiteral("qtn_apps_new_short"), l.office + l.games).ok());
        ASSERT_TRUE(c.saveLanguage(i).ok());
        EXPECT_FALSE(c.language(i).modified);
        // The bytes on disk are compared as well. A wrong encoding used for both writing and
        // reading would cancel out in the reload below, but not here.
        EXPECT_TRUE(readAll(c.language(i).path).contains((l.office + l.games).toUtf8()));
    }
    QList<DtdSource> sources;
    for (const DtdLanguage &l : c.languages())
        sources.append({l.number, l.path});
    // A fresh catalogue has to read the files, so nothing held in memory by the first one can make
    // the comparison succeed.
    DtdCatalog reread;
    ASSERT_TRUE(reread.loadLanguages(sources).ok());
    for (int i = 0; i < reread.size(); ++i) {
        const OwnLanguage &l = kOwnLanguages[i];
        EXPECT_EQ(reread.findEntityValue(QStringLiteral("qtn_apps_new_short"), i),
                  l.office + l.games);
        EXPECT_EQ(reread.findEntityValue(QStringLiteral("qtn_apps_office_grid"), i), l.office);
        EXPECT_EQ(reread.language(i).lines(), c.language(i).lines());
    }
}

TEST(DtdWriting, SaveMakesMissingFoldersAndReportsAFailedWrite)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(
        dir, {{"01", lines({"<!ENTITY qtn_x \"x\">"})}, {"16", lines({"<!ENTITY qtn_y \"y\">"})}});
    // The scratch folders went away (a cleaned temporary folder): saving
    // makes them again.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("01"))).removeRecursively());
    ASSERT_TRUE(c.setEntity(0, QStringLiteral("qtn_x"), QStringLiteral("χ")).ok());
    ASSERT_TRUE(c.saveLanguage(0).ok());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("01/loc_tmp.dtd"))),
              QByteArray("<!ENTITY qtn_x \"χ\">\r\n"));

    // The file's place is taken by a folder: the write fails, is reported,
    // the folder and what it holds stay, and the language stays modified.
    const QString path16 = c.language(1).path;
    ASSERT_TRUE(QFile::remove(path16));
    ASSERT_TRUE(QDir().mkpath(path16));
    // With a file inside, a save that cleared the folder away to make room would be noticed. The
    // edit before the save sets the modified mark, whose state after the failure is what counts:
    // it still shows that the change is not on disk.
    writeAll(path16 + QStringLiteral("/keep.txt"), "keep");
    ASSERT_TRUE(c.setEntity(1, QStringLiteral("qtn_y"), QStringLiteral("ψ")).ok());
    const Status s = c.saveLanguage(1);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.error().isEmpty());
    EXPECT_TRUE(c.language(1).modified);
    EXPECT_EQ(readAll(path16 + QStringLiteral("/keep.txt")), QByteArray("keep"));

    // A regular file where a folder of the path should be.
    writeAll(dir.filePath(QStringLiteral("plain")), "x");
    DtdCatalog d;
    // The folder for the new language cannot be made under a regular file. The language must then
    // not enter the catalogue, or it would have a path that does not exist.
    d.setScratchFolder(dir.filePath(QStringLiteral("plain")));
    EXPECT_FALSE(d.createLanguage(QStringLiteral("01")).ok());
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
    // The catalogue holds two languages; an index past the end is reported as an error.
    EXPECT_FALSE(c.saveLanguage(5).ok());
}

TEST(DtdWriting, FilesForSavingInCatalogueOrderWithoutTheNumber)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(
        dir, {{"93", "\xEF\xBB\xBF<!ENTITY qtn_x \"x\">\n"}, {"01", lines({"<!-- c -->"})}});
    // The result holds pairs of language number and bytes in catalogue order, 93 before 01, not
    // sorted. The first file went in with a mark and a bare LF and comes out without the mark and
    // with CR LF, though nothing was edited.
    const auto files = c.filesForSaving();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].first, QStringLiteral("93"));
    EXPECT_EQ(files[0].second, QByteArray("<!ENTITY qtn_x \"x\">\r\n"));
    EXPECT_EQ(files[1].first, QStringLiteral("01"));
    EXPECT_EQ(files[1].second, QByteArray("<!-- c -->\r\n"));
    EXPECT_EQ(DtdCatalog::dtdFileName(MenuDialect::Matrix), QStringLiteral("matrixmenudata.dtd"));
    EXPECT_EQ(DtdCatalog::dtdFileName(MenuDialect::Appshell), QStringLiteral("appshelldata.dtd"));
}

// ---------------------------------------------------------------- resolving

TEST(DtdResolve, RealFileResolvesDeclarationsNotComments)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {{"01", readAll(kEnglish)}});
    // The options are dtdTake, dtdLabel and defLngId, in this order: whether names are looked up,
    // whether a found name is marked, and the language to look in.
    c.setLookupOptions({true, false, QStringLiteral("01")});
    struct Case
    {
        const char *label;
        std::optional<QString> name;
    };
    // A label must be a complete reference, with & in front and ; behind, and the name between
    // them must equal a declared identifier in full and in letter case. This is stricter than
    // setEntity, which finds a declaration in another letter case too.
    const QList<Case> cases = {
        // Its comment names the identifier first and holds "cell_app_pane_1".
        {"&qtn_apps_internet_grid;", QStringLiteral("Internet")},
        {"&qtn_fldr_root_level;", QStringLiteral("Root level")},
        {"&qtn_apps_videotv_grid;", QStringLiteral("Video & TV")},
        {"&qtn_apps_phonebook_title;", QStringLiteral("Contacts")},
        {"&qtn_apps_internet;", std::nullopt},             // only the start of identifiers
        {"&qtn_apps_internet_grid.layout;", std::nullopt}, // only in a comment
        {"&QTN_APPS_INTERNET_GRID;", std::nullopt},        // identifiers keep their case
        {"qtn_apps_internet_grid", std::nullopt},          // not an entity reference
        {"&", std::nullopt},
        {"&;", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &k : cases)
        EXPECT_EQ(c.resolveEntity(QString::fromUtf8(k.label)), k.name) << k.label;
}

TEST(DtdResolve, SettingsDecideWhetherAndHow)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {{"01", readAll(kEnglish)}});
    const QString label = QStringLiteral("&qtn_apps_games_grid;");
    // There is no language 16 in this catalogue, so the first one answers. The mark <dtd> is added
    // to the name because dtdLabel is set.
    c.setLookupOptions({true, true, QStringLiteral("16")});
    EXPECT_EQ(c.resolveEntity(label), QStringLiteral("Games <dtd>"));
    c.setLookupOptions({false, true, QStringLiteral("16")});
    EXPECT_EQ(c.resolveEntity(label), std::nullopt);

    Settings s;
    // The two flags get different values so that a mix-up between them would show.
    s.dtdTake = true;
    s.dtdLabel = false;
    s.defLngId = QStringLiteral("01");
    const DtdLookupOptions o = settingsfile::dtdLookupOptions(s);
    EXPECT_TRUE(o.dtdTake);
    EXPECT_FALSE(o.dtdLabel);
    EXPECT_EQ(o.defLngId, QStringLiteral("01"));
}

TEST(DtdResolve, DefaultLanguageChoice)
{
    QTemporaryDir dir;
    QList<std::pair<QString, QByteArray>> files{{"01", readAll(kEnglish)}};
    for (const OwnLanguage &l : kOwnLanguages)
        files.append({QString::fromLatin1(l.code), ownLanguageBytes(l)});
    DtdCatalog c = catalogOf(dir, files); // 01 16 31 54 33 37
    const QString label = QStringLiteral("&qtn_apps_games_grid;");
    struct Case
    {
        const char *defLngId;
        QString name;
    };
    // A number without a language of its own falls back to index 0, which is 01 because that file
    // was put first in the list.
    const QList<Case> cases = {
        {"16", QStringLiteral("Игры")},
        {"31", QStringLiteral("游戏")},
        {"54", QStringLiteral("Παιχνίδια")},
        {"33", QStringLiteral("เกม")},
        {"37", QStringLiteral("ألعاب")},
        {"01", QStringLiteral("Games")},
        // No such language: the first one. The comparison is on text, so 1
        // is not 01 (the main window pads it before it gets here).
        {"93", QStringLiteral("Games")},
        {"1", QStringLiteral("Games")},
        {"016", QStringLiteral("Games")},
    };
    for (const Case &k : cases) {
        c.setLookupOptions({true, false, QString::fromLatin1(k.defLngId)});
        EXPECT_EQ(c.resolveEntity(label), k.name) << k.defLngId;
    }
}

TEST(DtdResolve, SelectDefaultLanguageSetsTheCurrentLanguageOnlyOnAMatch)
{
    QTemporaryDir dir;
    DtdCatalog empty;
    // The two calls answer an empty catalogue differently: defaultLanguageIndex says -1 for no
    // language, while selectDefaultLanguage returns 0, an index that must not be used before
    // checking that there is a language.
    EXPECT_EQ(empty.selectDefaultLanguage(), 0);
    EXPECT_EQ(empty.defaultLanguageIndex(), -1);

    DtdCatalog c =
        catalogOf(dir, {{"01", lines({"a"})}, {"93", lines({"b"})}, {"16", lines({"c"})}});
    c.setCurrentLanguage(1);
    c.setLookupOptions({true, false, QStringLiteral("77")});
    // The returned 0 is the fallback and not a match: the current language stays at 1. A caller
    // that wants to know the current one has to ask for it.
    EXPECT_EQ(c.selectDefaultLanguage(), 0);
    EXPECT_EQ(c.currentLanguage(), 1);
    c.setLookupOptions({true, false, QStringLiteral("16")});
    EXPECT_EQ(c.selectDefaultLanguage(), 2);
    EXPECT_EQ(c.currentLanguage(), 2);
    // Resolving itself changes nothing.
    c.setCurrentLanguage(0);
    // The default language is 16, at index 2, while 0 is current. Lookup uses the default without
    // making it current, so drawing a label does not change which language is being edited.
    c.resolveEntity(QStringLiteral("&qtn_x;"));
    EXPECT_EQ(c.currentLanguage(), 0);
}

TEST(DtdResolve, ALongerIdentifierDeclaredEarlierDoesNotCapture)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(
        dir, {{"16", lines({"<!ENTITY qtn_apps_grid_x \"A\">", "<!ENTITY qtn_apps_grid \"B\">",
                            "  <!ENTITY\tqtn_tab   \"C\">", "<!ENTITY qtn_sys SYSTEM \"file.dtd\">",
                            "<!ENTITY qtn_open \"no end", "<!ENTITY qtn_empty \"\">"})}});
    // The longer qtn_apps_grid_x comes first in the file and begins with the same letters, so a
    // comparison of beginnings alone would return A. The name has to end where the identifier
    // ends.
    EXPECT_EQ(c.resolveEntity(QStringLiteral("&qtn_apps_grid;")), QStringLiteral("B"));
    EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_apps_grid"), 0), QStringLiteral("B"));
    // Blanks around the name are dropped, and in the file a declaration may be indented and use
    // tabs or several blanks between its parts.
    EXPECT_EQ(c.findEntityValue(QStringLiteral(" qtn_apps_grid "), 0), QStringLiteral("B"));
    EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_tab"), 0), QStringLiteral("C"));
    // An external entity or a text running on has no one-line text.
    EXPECT_EQ(c.findEntity(0, QStringLiteral("qtn_sys")), std::nullopt);
    EXPECT_EQ(c.findEntity(0, QStringLiteral("qtn_open")), std::nullopt);
    // Declared empty is not the same as absent.
    EXPECT_EQ(c.findEntity(0, QStringLiteral("qtn_empty")), QString());
    EXPECT_EQ(c.findEntity(0, QStringLiteral("qtn_none")), std::nullopt);
    // findEntityValue turns absent, and an index past the end, into an empty text. Where absent
    // and declared empty have to be told apart, findEntity is the one to use.
    EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_none"), 0), QString());
    EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_apps_grid"), 3), QString());
}

TEST(DtdResolve, TileNamesComeFromTheCatalogue)
{
    QTemporaryDir dir;
    DtdCatalog c =
        catalogOf(dir, {{"01", readAll(kEnglish)}, {"16", ownLanguageBytes(kOwnLanguages[0])}});
    c.setLookupOptions({true, true, QStringLiteral("16")});
    AppNameDatabase names;
    // The resolver gets the address of the catalogue, and the lookup options were set on that
    // catalogue beforehand. The name database stays empty, so the Russian caption can come from
    // nowhere else.
    const NameResolver resolver(names, MenuDialect::Matrix, &c);
    EXPECT_EQ(resolver.resolveCaption(QStringLiteral("&qtn_apps_games_grid;")),
              QStringLiteral("Игры <dtd>"));
    // Not in language 16 (only in 01): the folder-list fallback strips the
    // suffix and the semicolon.
    EXPECT_EQ(resolver.resolveCaption(QStringLiteral("&qtn_apps_music_grid;")),
              QStringLiteral("&qtn_apps_music"));
}

// ---------------------------------------------------------------- editing

TEST(DtdEdits, SetEntityReplacesTheDeclarationIgnoringCaseOrAppends)
{
    QTemporaryDir dir;
    // The text holds three near matches: a comment that names the identifier, a longer identifier
    // that starts the same and the right one in capitals. Only the last is a declaration of qtn_a
    // when letter case is ignored.
    const QByteArray text = lines({"<!-- qtn_a \"comment\" -->", "<!ENTITY qtn_a_x \"long\">",
                                   "<!ENTITY QTN_A \"old\">", "<!-- End of File-->"});
    DtdCatalog c = catalogOf(dir, {{"16", text}});
    ASSERT_TRUE(c.setEntity(0, QStringLiteral(" qtn_a "), QStringLiteral("новое")).ok());
    // The declaration is written anew in the spelling that was asked for and stays at its place in
    // the file, so comments around it keep their meaning.
    EXPECT_EQ(c.language(0).lines(),
              (QStringList{"<!-- qtn_a \"comment\" -->", "<!ENTITY qtn_a_x \"long\">",
                           QStringLiteral("<!ENTITY qtn_a \"новое\">"), "<!-- End of File-->"}));
    EXPECT_TRUE(c.language(0).modified);

    ASSERT_TRUE(c.setEntity(0, QStringLiteral("qtn_b"), QStringLiteral("b & c")).ok());
    // A name that is not found goes behind the last line, even when that line is the closing
    // comment.
    EXPECT_EQ(c.language(0).lines().last(), QStringLiteral("<!ENTITY qtn_b \"b & c\">"));
    EXPECT_EQ(c.language(0).lines().size(), 5);

    // A blank identifier does nothing.
    ASSERT_TRUE(c.setEntity(0, QStringLiteral("  "), QStringLiteral("x")).ok());
    EXPECT_EQ(c.language(0).lines().size(), 5);
    EXPECT_FALSE(c.setEntity(4, QStringLiteral("qtn_c"), QStringLiteral("x")).ok());
}

TEST(DtdEdits, BadIdentifiersAndTextsAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char *name;
        QString identifier;
        QString text;
        Message message;
    };
    // The message carries the identifier as it was given, so a comparison of messages also covers
    // the text shown to the user.
    const auto badId = [](const char *id) { return Message(msg::DtdBadIdentifier, id); };
    // A declaration is one line with its text between double quotes. A quote in the text would end
    // it early and a line break would spread it over two lines, which the line-based lookup does
    // not read. The identifiers break the rules for names by their first character, or by a
    // character that also has a meaning in markup.
    const QList<Case> cases = {
        {"double quote in the text", "qtn_a", "say \"hi\"", Message(msg::DtdQuoteInText)},
        {"line feed in the text", "qtn_a", "a\nb", Message(msg::DtdLineBreakInText)},
        {"carriage return in the text", "qtn_a", "a\rb", Message(msg::DtdLineBreakInText)},
        {"identifier starting with a digit", "1qtn", "x", badId("1qtn")},
        {"identifier with a blank", "qtn a", "x", badId("qtn a")},
        {"identifier with a quote", "qtn\"a", "x", badId("qtn\"a")},
        {"identifier with a colon", "qtn:a", "x", badId("qtn:a")},
        {"identifier with >", "qtn>", "x", badId("qtn>")},
        {"identifier with ;", "qtn;", "x", badId("qtn;")},
        {"identifier with &", "&qtn", "x", badId("&qtn")},
    };
    for (const Case &k : cases) {
        QTemporaryDir dir;
        DtdCatalog c = catalogOf(dir, {{"16", lines({"<!ENTITY qtn_a \"a\">"})}});
        // The lines before the calls are kept to show that a refusal comes ahead of the change,
        // for both ways of adding an entity. The mark for modified must stay off as well, or an
        // unchanged file would count as edited.
        const QStringList before = c.language(0).lines();
        const Status set = c.setEntity(0, k.identifier, k.text);
        const Status appended = c.appendEntity(0, k.identifier, k.text);
        EXPECT_FALSE(set.ok()) << k.name;
        EXPECT_EQ(set.message(), k.message) << k.name;
        EXPECT_FALSE(appended.ok()) << k.name;
        EXPECT_EQ(c.language(0).lines(), before) << k.name;
        EXPECT_FALSE(c.language(0).modified) << k.name;
    }
    // Names outside ASCII are XML names too; a bare & in a text is allowed.
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {{"16", {}}});
    EXPECT_TRUE(c.setEntity(0, QStringLiteral("qtn_игры_1.x-y"), QStringLiteral("TV&Video")).ok());
    // The new name in a rename is checked by the same rule, and the declaration keeps the old one.
    EXPECT_FALSE(c.renameEntity(QStringLiteral("qtn_игры_1.x-y"), QStringLiteral("bad name")).ok());
    EXPECT_EQ(c.language(0).lines(),
              QStringList{QStringLiteral("<!ENTITY qtn_игры_1.x-y \"TV&Video\">")});
}

TEST(DtdEdits, RenameEntityPerLanguage)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(
        dir, {
                 {"01", lines({"<!-- qtn_a.layout \"x\" -->", "<!ENTITY qtn_a_x \"long\">",
                               "<!ENTITY  qtn_a   \"Games\">"})},
                 {"16", lines({"<!ENTITY QTN_A \"Игры\">"})},
                 {"31", lines({"<!ENTITY qtn_other \"游戏\">"})},
             });
    // One call covers the whole catalogue, and the three languages show three outcomes: the
    // declaration is renamed, left alone or added. It reports success for the mixture, so the
    // modified marks are what tells which files have to be saved.
    ASSERT_TRUE(c.renameEntity(QStringLiteral("qtn_a"), QStringLiteral("qtn_b")).ok());
    // The text and the layout of the line stay; the comment and the longer
    // identifier are untouched.
    EXPECT_EQ(c.language(0).lines(),
              (QStringList{"<!-- qtn_a.layout \"x\" -->", "<!ENTITY qtn_a_x \"long\">",
                           "<!ENTITY  qtn_b   \"Games\">"}));
    EXPECT_TRUE(c.language(0).modified);
    // Only another letter case: left alone.
    EXPECT_EQ(c.language(1).lines(), QStringList{QStringLiteral("<!ENTITY QTN_A \"Игры\">")});
    EXPECT_FALSE(c.language(1).modified);
    // Absent: the placeholder entity.
    EXPECT_EQ(c.language(2).lines(), (QStringList{QStringLiteral("<!ENTITY qtn_other \"游戏\">"),
                                                  "<!ENTITY qtn_b \"qtn_\">"}));
    EXPECT_TRUE(c.language(2).modified);
}

TEST(DtdEdits, RemoveEntityLinesDeletesExactlyTheDeclarations)
{
    QTemporaryDir dir;
    // The name to remove occurs in a comment, as the start of a longer identifier and in two
    // declarations. Both declarations go, the second one too, and with the folder title that
    // leaves five of the eight lines.
    const QByteArray text = lines(
        {"<!--", "qtn_apps_1_short.layout \"cell\"", "-->", "<!ENTITY qtn_apps_1_short_x \"X\">",
         "<!ENTITY qtn_apps_1_short \"A\">", "<!ENTITY qtn_apps_1_list \"B\">",
         "<!ENTITY qtn_folder_1_title \"C\">", "<!ENTITY qtn_apps_1_short \"again\">"});
    DtdCatalog c =
        catalogOf(dir, {{"01", text}, {"16", text}, {"93", lines({"<!ENTITY qtn_z \"z\">"})}});
    // The names are trimmed, and an empty one is passed over. If it were matched as the start of a
    // name, it would take out other declarations.
    c.removeEntities(
        {QStringLiteral("qtn_apps_1_short"), QString(), QStringLiteral(" qtn_folder_1_title ")});
    const QStringList expected = {"<!--", "qtn_apps_1_short.layout \"cell\"", "-->",
                                  "<!ENTITY qtn_apps_1_short_x \"X\">",
                                  "<!ENTITY qtn_apps_1_list \"B\">"};
    EXPECT_EQ(c.language(0).lines(), expected);
    EXPECT_EQ(c.language(1).lines(), expected);
    EXPECT_TRUE(c.language(0).modified);
    // A language in which nothing was found is not marked, so it need not be written again.
    EXPECT_FALSE(c.language(2).modified);
    EXPECT_EQ(c.language(2).lines().size(), 1);
}

TEST(DtdEdits, AppendEntityDoesNotLookForAnExistingLine)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(dir, {{"54", lines({"<!ENTITY qtn_a \"α\">"})}});
    // The result holds the name twice. A caller that wants one declaration has to use setEntity or
    // make sure beforehand that the name is free.
    ASSERT_TRUE(c.appendEntity(0, QStringLiteral("qtn_a"), QStringLiteral("β")).ok());
    EXPECT_EQ(c.language(0).lines(), (QStringList{QStringLiteral("<!ENTITY qtn_a \"α\">"),
                                                  QStringLiteral("<!ENTITY qtn_a \"β\">")}));
    EXPECT_FALSE(c.appendEntity(-1, QStringLiteral("qtn_a"), QStringLiteral("x")).ok());
}

// ---------------------------------------------------------------- numbers

TEST(DtdNumbers, LanguageDisplayNames)
{
    // The number is brought to two digits before the name is looked up, so 1 and 016 show as 01
    // and 16. A number without a known name shows just the number in brackets, with no error.
    const QList<std::pair<QString, QString>> cases = {
        {"01", "(01)English"},     {"1", "(01)English"},     {"02", "(02)French"},
        {"03", "(03)Deutsch"},     {"16", "(16)Русский"},    {"17", "(17)Hungarian"},
        {"42", "(42)Bulgarian"},   {"49", "(49)Estonian"},   {"63", "(63)Kazakh"},
        {"67", "(67)Latvian"},     {"68", "(68)Lithuanian"}, {"78", "(78)Romanian"},
        {"93", "(93)Український"}, {"05", "(05)"},           {"07", "(07)"},
        {"101", "(101)"},          {"016", "(16)Русский"},
    };
    for (const auto &[number, name] : cases)
        EXPECT_EQ(DtdCatalog::languageDisplayName(number), name) << number.toStdString();
}

TEST(DtdNumbers, LanguageCodes)
{
    // A code becomes a folder name, so the check is strict and does not trim or pad: 1 and a blank
    // before 16 are refused here, although the display name and the question for a new number
    // accept such input. Arabic and full-width digits count as digits in Unicode but not as ASCII,
    // and .. or /1 would change the path.
    const QList<std::pair<QString, bool>> cases = {
        {"01", true},
        {"16", true},
        {"101", true},
        {"999", true},
        {"1", false},
        {"0101", false},
        {"", false},
        {"1a", false},
        {"..", false},
        {"/1", false},
        {QStringLiteral("١٦"), false},
        {QStringLiteral("１６"), false},
        {" 16", false},
    };
    for (const auto &[code, valid] : cases)
        EXPECT_EQ(DtdCatalog::isLanguageCode(code), valid) << code.toStdString();
}

TEST(DtdNumbers, CheckingANewLanguageNumber)
{
    QTemporaryDir dir;
    const DtdCatalog c = catalogOf(dir, {{"07", lines({"a"})}, {"16", lines({"b"})}});
    struct Case
    {
        QString answer;
        bool ok;
        // An empty number with ok set stands for a blank answer, so a caller must look at the
        // value as well before making a language from it.
        QString result;                   // the number
        // The default is a filler for the accepted cases; the key is compared just for refused
        // ones.
        msg::Key refusal = msg::KeyCount; // the message
    };
    // The answer is trimmed and padded to two digits, and the padded form is compared with the
    // languages present: 7 becomes 07, which exists. Three digits stay as they are, so 000 is a
    // number of its own.
    const QList<Case> cases = {
        {"", true, ""},
        {"   ", true, ""},
        {"5", true, "05"},
        {" 93 ", true, "93"},
        {"101", true, "101"},
        {"000", true, "000"},
        {"7", false, {}, msg::DtdDuplicate},
        {"07", false, {}, msg::DtdDuplicate},
        {"16", false, {}, msg::DtdDuplicate},
        {"1a", false, {}, msg::DtdDigitsOnly},
        {"-1", false, {}, msg::DtdDigitsOnly},
        {"../01", false, {}, msg::DtdDigitsOnly},
        {"1 6", false, {}, msg::DtdDigitsOnly},
        {QStringLiteral("١٦"), false, {}, msg::DtdDigitsOnly},
        {"1234", false, {}, msg::DtdNumberLength},
    };
    for (const Case &k : cases) {
        const Result<QString> r = c.checkNewLanguageNumber(k.answer);
        // Fatal on purpose: the value is read from a success and the message from a refusal, so
        // going on with the wrong kind would read the one that is not there.
        ASSERT_EQ(r.ok(), k.ok) << k.answer.toStdString();
        if (k.ok) {
            EXPECT_EQ(r.value(), k.result) << k.answer.toStdString();
        } else {
            EXPECT_EQ(r.message().key(), k.refusal) << k.answer.toStdString();
            EXPECT_EQ(r.kind(), MessageKind::Refused) << k.answer.toStdString();
        }
    }
}

TEST(DtdNumbers, NextEntityNumber)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QStringList captions;
        int next;
    };
    // The answer is the smallest number from 1 up that is not used. In the file a line counts if
    // it holds qtn, and then with its first run of digits before the quote: 1 and 2 are used with
    // "Item 5" and "Item 7" as texts, so 3 is next. Captions of tiles count too, which keeps a
    // number from being given out again while its declaration is missing. A run of twenty digits
    // does not fit a number and is skipped, while 0002 counts as 2.
    const QList<Case> cases = {
        {"1, 2 and 4 used",
         lines({"<!ENTITY qtn_apps_1_short \"a\">", "<!ENTITY qtn_apps_2_short \"b\">",
                "<!ENTITY qtn_apps_4_short \"c\">"}),
         {},
         3},
        {"none used", lines({"<!-- no entities -->"}), {}, 1},
        {"empty language", {}, {}, 1},
        {"digits after the quote do not count",
         lines({"<!ENTITY qtn_apps_1_short \"Item 5\">", "<!ENTITY qtn_apps_2_list \"Item 7\">"}),
         {},
         3},
        {"lines without qtn do not count",
         lines({"<!ENTITY app_3 \"c\">", "<!ENTITY qtn_apps_1_short \"a\">"}),
         {},
         2},
        {"captions fill the gaps",
         lines({"<!ENTITY qtn_apps_1_short \"a\">"}),
         {"&qtn_apps_2;", "Games", "qtn_apps_3_short"},
         4},
        {"only the first run of digits", lines({"<!ENTITY qtn_apps_1_2_short \"a\">"}), {}, 2},
        {"repeats",
         lines({"<!ENTITY qtn_a1 \"a\">", "<!ENTITY qtn_a1b \"a\">", "<!ENTITY qtn_a3 \"a\">"}),
         {},
         2},
        {"runs too long for a number are passed over",
         lines({"<!ENTITY qtn_apps_1_short \"a\">", "<!ENTITY qtn_12345678901234567890 \"x\">"}),
         {},
         2},
        {"leading zeros",
         lines({"<!ENTITY qtn_apps_001_short \"a\">", "<!ENTITY qtn_apps_0002 \"a\">"}),
         {},
         3},
    };
    for (const Case &k : cases) {
        QTemporaryDir dir;
        DtdCatalog c = catalogOf(dir, {{"16", k.text}});
        EXPECT_EQ(c.nextEntityNumber(k.captions), k.next) << k.name;
    }
    QTemporaryDir dir;
    DtdCatalog real = catalogOf(
        dir, {{"01", readAll(kEnglish)}, {"02", lines({"<!ENTITY qtn_apps_1_short \"a\">"})}});
    // The number comes from the current language alone. The real file at index 0 uses no 1, so 1
    // is free there; the second language declares one and gives 2.
    EXPECT_EQ(real.nextEntityNumber(), 1);
    real.setCurrentLanguage(1);
    EXPECT_EQ(real.nextEntityNumber(), 2);
    real.setCurrentLanguage(-1);
    EXPECT_EQ(real.nextEntityNumber(), 0);
    // An index past the end is stored as -1 and not kept, so it cannot become valid by itself when
    // a language is added later.
    real.setCurrentLanguage(7); // no such language: none
    EXPECT_EQ(real.currentLanguage(), -1);
}

// ---------------------------------------------------------------- new languages

TEST(DtdNewLanguage, AddNewLanguageWritesTheHeaderToItsScratchFile)
{
    QTemporaryDir scratch;
    DtdCatalog c;
    // Starting from no current language shows that the first language made becomes the current
    // one.
    c.setCurrentLanguage(-1);
    c.setScratchFolder(scratch.path());
    // Date, time and locale are passed in so that the header can be compared byte by byte,
    // whatever the clock and the system language are. 14 December 2026 is a Monday.
    const QDateTime when(QDate(2026, 12, 14), QTime(15, 8, 1));
    ASSERT_TRUE(c.createLanguage(QStringLiteral("07"), when,
                                 QLocale(QLocale::English, QLocale::UnitedKingdom))
                    .ok());
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c.currentLanguage(), 0);
    const DtdLanguage &l = c.language(0);
    EXPECT_EQ(l.number, QStringLiteral("07"));
    EXPECT_EQ(DtdCatalog::languageDisplayName(l.number), QStringLiteral("(07)"));
    // Both sides go through canonicalFilePath because the temporary folder may be reached through
    // a symbolic link, in which case equal places have different spellings.
    EXPECT_EQ(QFileInfo(l.path).canonicalFilePath(),
              QFileInfo(scratch.filePath(QStringLiteral("07/loc_tmp.dtd"))).canonicalFilePath());
    // The date line holds weekday, month, time and year but not the day of the month: 15 is the
    // hour. The blank before its line end is part of the format.
    EXPECT_EQ(
        readAll(l.path),
        QByteArray("<!--\r\nDTD file generated by Quillon\r\nMon Dec 15:08:01 2026 \r\n-->\r\n"));
    // Creating the language also wrote it to disk, so there is nothing left to save.
    EXPECT_FALSE(l.modified);

    // A second one leaves the current language alone.
    c.setCurrentLanguage(0);
    ASSERT_TRUE(
        c.createLanguage(QStringLiteral("16"), when, QLocale(QLocale::Russian, QLocale::Russia))
            .ok());
    EXPECT_EQ(c.currentLanguage(), 0);
    const QStringList ru = c.language(1).lines();
    ASSERT_EQ(ru.size(), 4);
    EXPECT_TRUE(ru[2].endsWith(QStringLiteral(" 15:08:01 2026 "))) << ru[2].toStdString();
    // The weekday is compared with what QLocale gives and not with a fixed text, since the short
    // names come from Qt's locale data and can differ between its versions. The month is left out
    // of the comparison.
    EXPECT_EQ(ru[2].left(ru[2].indexOf(u' ')),
              QLocale(QLocale::Russian).dayName(1, QLocale::ShortFormat));
}

TEST(DtdNewLanguage, NumbersThatAreNoLanguageCodesCreateNothing)
{
    QTemporaryDir scratch;
    DtdCatalog c;
    // The scratch folder lies one level below the temporary one, and does not exist yet. So there
    // is a place beside it where ../16 would land, and the listing below can show that nothing
    // did.
    c.setScratchFolder(scratch.filePath(QStringLiteral("temp")));
    ASSERT_TRUE(c.createLanguage(QStringLiteral("16")).ok());
    for (const QString &number :
         {QStringLiteral("../16"), QStringLiteral("7"), QStringLiteral("1234"),
          QStringLiteral(".."), QStringLiteral(""), QStringLiteral("16")}) {
        EXPECT_FALSE(c.createLanguage(number).ok()) << number.toStdString();
        EXPECT_FALSE(c.addLanguageCopy(number, kFinnish).ok()) << number.toStdString();
    }
    EXPECT_EQ(c.size(), 1);
    // Nothing was made beside the scratch folder.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"temp"});
    EXPECT_EQ(QDir(scratch.filePath(QStringLiteral("temp")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"16"});

    // Without a scratch folder there is no place for the file, and the call fails before a
    // language is added.
    DtdCatalog noScratch;
    EXPECT_FALSE(noScratch.createLanguage(QStringLiteral("01")).ok());
    EXPECT_TRUE(noScratch.isEmpty());
}

TEST(DtdNewLanguage, AddLanguageFileCopiesIntoTheScratchFolder)
{
    QTemporaryDir scratch;
    DtdCatalog c;
    c.setScratchFolder(scratch.path());
    ASSERT_TRUE(c.addLanguageCopy(QStringLiteral("09"), kFinnish).ok());
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c.currentLanguage(), 0);
    const QString copy = scratch.filePath(QStringLiteral("09/loc_tmp.dtd"));
    // The copy is compared as bytes: adding a file does not bring it to the catalogue's own line
    // ends or encoding, which happens when it is saved.
    EXPECT_EQ(readAll(copy), readAll(kFinnish));
    EXPECT_EQ(QFileInfo(c.language(0).path).canonicalFilePath(),
              QFileInfo(copy).canonicalFilePath());
    EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_2000B132_configuration_name"), 0),
              QStringLiteral("Suomi - Widget"));

    // A file that cannot be read: the copy message, nothing added.
    const Status missing =
        c.addLanguageCopy(QStringLiteral("10"), scratch.filePath(QStringLiteral("none.dtd")));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), Message(msg::DtdCopyFailed));
    EXPECT_EQ(c.size(), 1);

    // Picking the scratch copy itself keeps its content.
    c.removeLanguage(0);
    ASSERT_TRUE(c.addLanguageCopy(QStringLiteral("09"), copy).ok());
    EXPECT_EQ(readAll(copy), readAll(kFinnish));

    // A real file with its byte-order mark is read without it; the copy is exact.
    ASSERT_TRUE(c.addLanguageCopy(QStringLiteral("01"), kEnglish).ok());
    EXPECT_EQ(readAll(scratch.filePath(QStringLiteral("01/loc_tmp.dtd"))), readAll(kEnglish));
    // Index 1 is the language just added, as 09 was put back at 0.
    EXPECT_FALSE(c.language(1).lines().first().startsWith(QChar(0xFEFF)));
}

TEST(DtdNewLanguage, WizardHeader)
{
    // This style has three lines where the other has four: the date line closes the comment
    // itself. The double blanks are part of the expected text.
    const QStringList h = DtdCatalog::newLanguageHeader(
        DtdCatalog::HeaderStyle::Wizard, QDateTime(QDate(2026, 12, 14), QTime(15, 8, 1)),
        QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(
        h, (QStringList{"<!--", "DTD file created  with Quillon", "Mon Dec 15:08:01 2026  -->"}));
}

TEST(DtdNewLanguage, RemovingAndReplacingLanguages)
{
    QTemporaryDir dir;
    DtdCatalog c = catalogOf(
        dir,
        {{"01", lines({"a"})}, {"16", lines({"b"})}, {"93", lines({"c"})}, {"31", lines({"d"})}});
    // The last language is made current so that a removal in front of it shifts its index.
    c.setCurrentLanguage(3);
    c.removeLanguage(1);
    EXPECT_EQ(codesOf(c), (QStringList{"01", "93", "31"}));
    EXPECT_EQ(c.currentLanguage(), 2); // still language 31
    // Index 2 is the current language itself. With it gone there is none to follow, and the first
    // one becomes current.
    c.removeLanguage(2);
    EXPECT_EQ(c.currentLanguage(), 0);
    // The whole content is replaced in memory and marked as modified; lookups see the new lines at
    // once, without a save.
    c.replaceLines(1, {QStringLiteral("<!ENTITY qtn_x \"ξ\">")});
    EXPECT_TRUE(c.language(1).modified);
    EXPECT_EQ(c.findEntityValue(QStringLiteral("qtn_x"), 1), QStringLiteral("ξ"));
    c.removeLanguage(0);
    // The languages close up after a removal, so removing index 0 twice takes away both that are
    // left.
    c.removeLanguage(0);
    EXPECT_TRUE(c.isEmpty());
}
