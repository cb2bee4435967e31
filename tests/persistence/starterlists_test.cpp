// Tests of a data folder's first start with the installed starter name
// lists: the language it takes, never replacing a file, and the real menus
// showing names at their root.
#include "base/textcodec.h"
#include "document/appnamedatabase.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "edits/creationform.h"
#include "persistence/startup.h"
#include "persistence/tempfolders.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The folder comes from the build as a macro and has to expand to a string literal, which
// QStringLiteral requires.
const QString kDefaults = QStringLiteral(QUILLON_DEFAULTS_DIR);

StarterDefaults installed(QLocale::Language language)
{
    return StarterDefaults{kDefaults, language};
}

QStringList linesOf(const QString &path)
{
    // A file that cannot be read is recorded as a failure, but the caller goes on with an empty
    // list. Callers that index into the result therefore have to check its size first.
    const auto lines = textcodec::readTextLines(path);
    EXPECT_TRUE(lines.ok()) << path.toStdString();
    return lines ? lines.value() : QStringList();
}

// A copy of the installed defaults, to which a test adds files.
QString copyDefaults(const QString &to)
{
    // Only the two language folders are copied, not the files beside them. An eng.lng is therefore
    // missing from the copy until a test writes one, which lets each test decide whether the
    // English pack is installed.
    for (const QString &language : {QStringLiteral("eng"), QStringLiteral("rus")}) {
        // The folder has to exist before the copying, because QFile::copy does not create missing
        // parents.
        QDir().mkpath(to + u'/' + language);
        const QDir from(kDefaults + u'/' + language);
        for (const QString &name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), to + u'/' + language + u'/' + name);
    }
    return to;
}

} // namespace

TEST(StarterLists, ShippedListsKeepTheirLineForms)
{
    for (const QString &language : {QStringLiteral("eng"), QStringLiteral("rus")}) {
        const QStringList uids = linesOf(kDefaults + u'/' + language + QStringLiteral("/uids.txt"));
        // Stops the test before first() below would be called on an empty list, as when the file
        // could not be read.
        ASSERT_GT(uids.size(), 20) << language.toStdString();
        EXPECT_TRUE(uids.first().startsWith(u';'));
        QStringList keys;
        // Skips the header line checked above. In 0x10005901:Name the prefix takes two places and
        // the digits eight, so the colon stands at index 10.
        for (const QString &line : uids.mid(1)) {
            // One line per UID: "0x" + 8 hexadecimal digits, ":", a name.
            EXPECT_EQ(line.indexOf(u':'), 10) << line.toStdString();
            EXPECT_TRUE(line.startsWith(QLatin1String("0x"))) << line.toStdString();
            // The first ten characters are the UID. Lower case makes two spellings of one
            // hexadecimal number count as a duplicate.
            EXPECT_FALSE(keys.contains(line.left(10).toLower())) << line.toStdString();
            keys << line.left(10).toLower();
            EXPECT_FALSE(AppNameDatabase::nameOfLine(line).trimmed().isEmpty());
        }
        for (const char *file : {"matrix_folders.txt", "appshell_folders.txt"}) {
            for (const QString &line :
                 linesOf(kDefaults + u'/' + language + u'/' + QLatin1String(file))) {
                // A line with # and no & is an ordinary remark. One that has both is an entry that
                // is switched off, and it still has to keep the form of an entry.
                if (line.startsWith(u'#') && !line.contains(u'&'))
                    continue;
                // Two quotation marks mean exactly one quoted part in the line.
                EXPECT_EQ(line.count(u'"'), 2) << line.toStdString();
                // The # of a switched-off entry is skipped before the comparison, so #&qtn_x is
                // tested from its second character and &qtn_x from its first.
                EXPECT_TRUE(
                    QStringView(line).mid(line.startsWith(u'#') ? 1 : 0).startsWith(u"&qtn_"))
                    << line.toStdString();
            }
        }
    }
    // The built-in three lines stay, first, in the Russian list.
    const QStringList rus = linesOf(kDefaults + QStringLiteral("/rus/uids.txt"));
    // The header counts as one of these three lines, so the built-in list itself begins with it.
    EXPECT_EQ(rus.mid(0, 3), AppNameDatabase::defaultUidLines());
}

TEST(StarterLists, FirstStartTakesTheListsOfItsInterfaceLanguage)
{
    QTemporaryDir base;
    const QString defaults = copyDefaults(base.filePath("defaults"));
    // The English lists need both an English system and an installed eng.lng. With either missing
    // the Russian ones are taken, as the second and fourth rows show.
    const struct
    {
        const char *what;
        bool englishPack;
        QLocale::Language system;
        const char *language;
    } cases[] = {
        {"Russian system", false, QLocale::Russian, "rus"},
        {"English system without eng.lng", false, QLocale::English, "rus"},
        {"English system with eng.lng installed", true, QLocale::English, "eng"},
        {"Ukrainian system with eng.lng installed", true, QLocale::Ukrainian, "rus"},
    };
    for (const auto &c : cases) {
        // The cases share one defaults folder, so each has to put the pack in place or take it
        // away. Removing a file that is not there merely returns false, which is ignored.
        if (c.englishPack)
            writeAll(defaults + QStringLiteral("/eng.lng"), "[Language]\r\n");
        else
            QFile::remove(defaults + QStringLiteral("/eng.lng"));
        QTemporaryDir data;
        InstanceTempFolder temp;
        AppNameDatabase names;
        const StartupReport report =
            prepareDataFolder(data.path(), temp, names, StarterDefaults{defaults, c.system});
        EXPECT_TRUE(report.writeProblems.isEmpty()) << c.what;
        const QString starter = defaults + u'/' + QLatin1String(c.language);
        for (const char *file : {"uids.txt", "matrix_folders.txt", "appshell_folders.txt"})
            EXPECT_EQ(readAll(data.filePath(file)), readAll(starter + u'/' + QLatin1String(file)))
                << c.what << " " << file;
        // The pack is copied whenever it is installed, not only when English is chosen: in the
        // Ukrainian case the data folder gets eng.lng along with the Russian lists.
        EXPECT_EQ(QFileInfo::exists(data.filePath("eng.lng")), c.englishPack) << c.what;
        // The copied files are not enough: the names in memory have to come from the same list
        // already during this first start.
        EXPECT_EQ(names.uidLines(), linesOf(starter + QStringLiteral("/uids.txt"))) << c.what;
    }
}

TEST(StarterLists, NothingIsReplacedAndALaterStartCopiesNothing)
{
    QTemporaryDir data;
    // The name is in capitals on purpose: the existing list has to be recognised whatever its
    // letter case.
    writeAll(data.filePath("UIDS.TXT"), "0x10005901:Mine\r\n");
    InstanceTempFolder temp;
    AppNameDatabase names;
    prepareDataFolder(data.path(), temp, names, installed(QLocale::Russian));
    EXPECT_EQ(readAll(data.filePath("UIDS.TXT")), QByteArray("0x10005901:Mine\r\n"));
    // A second list beside the first would mean the capitals were not recognised. The check relies
    // on a file system that tells letter case apart; elsewhere both names would be the same file.
    EXPECT_FALSE(QFileInfo::exists(data.filePath("uids.txt")));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("matrix_folders.txt")));

    // The name list marks a data folder that has started before.
    QTemporaryDir used;
    writeAll(used.filePath("set.ini"), "[Settings]\r\n");
    writeAll(used.filePath("uids.txt"), "0x10005901:Mine\r\n");
    InstanceTempFolder temp2;
    AppNameDatabase names2;
    prepareDataFolder(used.path(), temp2, names2, installed(QLocale::Russian));
    EXPECT_EQ(names2.uidLines(), QStringList{QStringLiteral("0x10005901:Mine")});
    // Here set.ini and the name list are both present, and the missing folder list is not added. A
    // name list alone, as above, or a set.ini alone, as in the next test, still lets the folder be
    // seeded.
    EXPECT_FALSE(QFileInfo::exists(used.filePath("matrix_folders.txt")));
}

// A set.ini written before the first start chooses the interface language:
// the folder is seeded around it in that language, and set.ini stays.
TEST(StarterLists, ASetIniWrittenBeforeTheFirstStartIsHonoured)
{
    QTemporaryDir base;
    const QString defaults = copyDefaults(base.filePath("defaults"));
    writeAll(defaults + QStringLiteral("/eng.lng"), "[Language]\r\n");
    // Three answers to who chooses the language. A named pack wins over a Russian system, an empty
    // Langfile means Russian even on an English system, and a set.ini without the key leaves the
    // choice to the system.
    const struct
    {
        const char *setIni;
        QLocale::Language system;
        const char *language;
    } cases[] = {
        {"[Settings]\r\nLangfile=eng.lng\r\n", QLocale::Russian, "eng"},
        {"[Settings]\r\nLangfile=\r\n", QLocale::English, "rus"},
        {"[Settings]\r\nNumRow=4\r\n", QLocale::English, "eng"},
    };
    for (const auto &c : cases) {
        QTemporaryDir data;
        writeAll(data.filePath("set.ini"), c.setIni);
        InstanceTempFolder temp;
        AppNameDatabase names;
        const StartupReport report =
            prepareDataFolder(data.path(), temp, names, StarterDefaults{defaults, c.system});
        EXPECT_TRUE(report.writeProblems.isEmpty()) << c.setIni;
        // Compared byte for byte, so that filling in missing keys during the start would also
        // count as a change.
        EXPECT_EQ(readAll(data.filePath("set.ini")), QByteArray(c.setIni));
        EXPECT_TRUE(QFileInfo::exists(data.filePath("eng.lng"))) << c.setIni;
        const QString starter = defaults + u'/' + QLatin1String(c.language);
        EXPECT_EQ(readAll(data.filePath("uids.txt")),
                  readAll(starter + QStringLiteral("/uids.txt")))
            << c.setIni;
    }
}

TEST(StarterLists, ReadOnlyLoadTakesTheStarterListsWithoutWriting)
{
    QTemporaryDir data;
    AppNameDatabase names;
    // The last argument turns writing off. The lists are read straight from the starter folder,
    // and the check below that the data folder has no files depends on it.
    names.load(data.path(), starterListsFolder(data.path(), installed(QLocale::Russian)), false);
    EXPECT_EQ(names.applicationName(u"0x10005901"), QStringLiteral("Календарь"));
    EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());
}

// The real menus' roots on a first start: every application and folder
// the platform ships shows a name, not its UID or entity identifier.
TEST(StarterLists, RealMenuRootsShowNamesFromTheFirstStart)
{
    const QStringList menus = QDir(testsupport::phonePath(QStringLiteral("menu")))
                                  .entryList({QStringLiteral("*.xml")}, QDir::Files);
    // The exact number guards the loops below: with a wrong path the list would be empty, and the
    // test would pass without looking at a menu.
    ASSERT_EQ(menus.size(), 7);
    for (const QLocale::Language language : {QLocale::Russian, QLocale::English}) {
        QTemporaryDir base;
        const QString defaults = copyDefaults(base.filePath("defaults"));
        // Without the pack an English system would get the Russian lists, and the English names
        // expected below would not be found.
        if (language == QLocale::English)
            writeAll(defaults + QStringLiteral("/eng.lng"), "[Language]\r\n");
        QTemporaryDir data;
        InstanceTempFolder temp;
        AppNameDatabase names;
        prepareDataFolder(data.path(), temp, names, StarterDefaults{defaults, language});

        for (const QString &menu : menus) {
            MenuDocument doc;
            ASSERT_TRUE(doc.loadFile(testsupport::phonePath(QStringLiteral("menu/") + menu)).ok());
            MenuScanner scanner;
            // Hidden and system entries are shown as well, so that their names are checked too and
            // not silently left out.
            scanner.options.hideHidden = false;
            scanner.options.hideSystem = false;
            scanner.setSystemUids(names.systemUids());
            scanner.scanRoot(doc);
            const auto tiles = TileBuilder(doc, names, scanner).buildAll();
            ASSERT_GT(tiles.size(), 5) << menu.toStdString();
            for (const TileView &tile : tiles) {
                const std::string where = menu.toStdString() + " " + tile.rawLabel.toStdString();
                // A caption that starts with 0x is a UID nobody named, and one that starts with &
                // is an unresolved entity. The guess about Java in the third check does not count
                // as a name either.
                EXPECT_FALSE(tile.caption.startsWith(QLatin1String("0x"))) << where;
                EXPECT_FALSE(tile.caption.startsWith(u'&')) << where;
                EXPECT_NE(tile.caption, QStringLiteral("maybe its Java(?)")) << where;
            }
            const NameResolver resolver(names, MenuDialect::Matrix);
            EXPECT_EQ(resolver.resolveCaption(QStringLiteral("&qtn_fldr_root_level;")),
                      language == QLocale::English ? QStringLiteral("Root level")
                                                   : QStringLiteral("Главное меню"));
        }
        const NameResolver resolver(names, MenuDialect::Matrix);
        EXPECT_EQ(resolver.resolveCaption(QStringLiteral("0x10005901")),
                  language == QLocale::English ? QStringLiteral("Calendar")
                                               : QStringLiteral("Календарь"));
    }
}

// The creation window lists the standard folders of the shipped list and
// takes a chosen line's entity, name and icon.
TEST(StarterLists, CreationWindowListsTheStandardFolders)
{
    QTemporaryDir data;
    AppNameDatabase names;
    names.load(data.path(), starterListsFolder(data.path(), installed(QLocale::Russian)));
    // The flag selects the menu kind: true gives the folders of the matrix menu, false those of
    // the appshell menu, which are expected to be empty below.
    const QStringList folders =
        creation::standardListLines(names, true, creation::CreationMode::Folder);
    QStringList shown;
    for (const QString &line : folders)
        shown << creation::standardDisplayName(line);
    // The order is part of the check, because the lines are picked by position further down: 4 is
    // the games folder, 5 the applications and 7 the office.
    EXPECT_EQ(shown, (QStringList{"Интернет", "Музыка", "Фото", "Видео и ТВ", "Игры", "Приложения",
                                  "Контакты", "Офис"}));
    EXPECT_TRUE(creation::standardListLines(names, false, creation::CreationMode::Folder).isEmpty())
        << "no appshell folder is known";

    // The shown name is Russian, but the group name taken from the same line is the English one.
    // The key keeps its & and its semicolon.
    const auto games = creation::folderLineFields(folders.at(4), true, false);
    EXPECT_EQ(games.key, QStringLiteral("&qtn_apps_games_grid;"));
    EXPECT_EQ(games.groupName, QStringLiteral("Games"));
    EXPECT_EQ(games.iconFile, QStringLiteral("z:\\resource\\apps\\matrixmenudata.mif"));
    EXPECT_EQ(games.iconId, QStringLiteral("16396"));
    EXPECT_EQ(games.maskId, QStringLiteral("16397"));
    EXPECT_EQ(games.skinMinor, QStringLiteral("2184"));
    const auto apps = creation::folderLineFields(folders.at(5), true, false);
    EXPECT_EQ(apps.groupName, QStringLiteral("Applications"));
    // This line has no icon of its own. Its fields have to come back empty instead of taking over
    // values from another line.
    const auto office = creation::folderLineFields(folders.at(7), true, false);
    EXPECT_TRUE(office.iconFile.isEmpty());
    EXPECT_TRUE(office.skinMinor.isEmpty());

    const QStringList apps2 =
        creation::standardListLines(names, true, creation::CreationMode::Application);
    // The header is a line of the list but not an application, so a list of 25 lines offers 24
    // choices.
    EXPECT_EQ(apps2.size(), names.uidLines().size() - 1) << "every application line but the header";
}
