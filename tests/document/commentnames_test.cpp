// Tests of learning names from a menu's comments: the rule over the comment
// shapes of the real menus, and adding the names to the lists once.
#include "base/textops.h"
#include "document/appnamedatabase.h"
#include "document/commentnames.h"
#include "document/menudocument.h"
#include "document/tilebuilder.h"
#include "testsupport.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the name of the first proposal with this key. The marker for a missing key is a visible
// text and not an empty string, so that a proposal with an empty name cannot pass for no proposal
// at all.
QString found(const QList<NameProposal> &proposals, const QString &key)
{
    for (const NameProposal &p : proposals) {
        if (p.key == key)
            return p.name;
    }
    return QStringLiteral("<none>");
}

// Loads one revision of a real menu and returns its text. EXPECT_TRUE is used because the ASSERT
// macros return without a value and cannot stand in a function that returns one; after a failed
// load the caller goes on with whatever text the document holds, and the failure is already
// recorded.
QString realMenu(const char *revision)
{
    MenuDocument doc;
    const Status loaded = doc.loadFile(
        testsupport::phonePath(QStringLiteral("menu/sf.app.homescreen@%1__matrixmenudata.xml")
                                   .arg(QLatin1String(revision))));
    EXPECT_TRUE(loaded.ok()) << loaded.error().toStdString();
    return doc.text();
}

} // namespace

TEST(CommentNames, NameOfOneComment)
{
    // 64 characters is the longest name accepted. One more and the comment gives no name at all,
    // it is not shortened; surrounding spaces are taken off before counting, so 64 letters with a
    // space on each side still pass.
    const QString sixtyFour(64, u'x');
    // A last word "application" or "folder" is dropped in either case of letters, but "suite"
    // stays. Line breaks, quotes and markup make a comment unusable as a name, and an empty name
    // is how nameFromComment() says so.
    const struct
    {
        QString comment;
        QString name;
    } cases[] = {
        {"Calendar", "Calendar"},
        {" Music Player (MusicPlayer)", "Music Player (MusicPlayer)"},
        {"Contacts application", "Contacts"},
        {"Office folder", "Office"},
        {"Games/N-Gage APPLICATION", "Games/N-Gage"},
        {"Video & TV suite", "Video & TV suite"},
        {"  now using qgnmenugroupweb available in skin ", ""},
        {" <menu:application uid=\"0x20007B39\" /> ", ""},
        {" </menu:folder> ", ""},
        {"Calendar\r\n   second line", ""},
        {"a \"quoted\" name", ""},
        {"   ", ""},
        {sixtyFour, sixtyFour},
        {sixtyFour + u'x', ""},
        {QStringLiteral(" ") + sixtyFour + QStringLiteral(" "), sixtyFour},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameFromComment(c.comment), c.name) << c.comment.toStdString();
}

// Every distinct comment of the real menus, and what it proposes: a name the
// user is offered ticked, a name offered unticked, or nothing.
TEST(CommentNames, EveryRealCommentJudged)
{
    enum Verdict { None, Sure, Unsure };
    // The unsure names in this table start with a small letter, hold brackets, question marks or a
    // comma, or run to five words. They are still offered, unlike the comments that read as
    // remarks about an item. Spaces around a comment do not change the verdict, as both spellings
    // of "Podcasting" show.
    const struct
    {
        const char *comment;
        const char *name;
        Verdict verdict;
    } cases[] = {
        {"Voice recorder", "Voice recorder", Sure},
        {"Settings/Control Panel", "Settings/Control Panel", Sure},
        {"Search application", "Search", Sure},
        {"Podcasting", "Podcasting", Sure},
        {" Podcasting ", "Podcasting", Sure},
        {"Online Search", "Online Search", Sure},
        {"Office folder", "Office", Sure},
        {"Notepad", "Notepad", Sure},
        {"Messaging application", "Messaging", Sure},
        {"Maps application", "Maps", Sure},
        {"Internet folder", "Internet", Sure},
        {"Home media ?? Home Connect ??", "Home media ?? Home Connect ??", Unsure},
        {"Games/N-Gage application", "Games/N-Gage", Sure},
        {"Games folder", "Games", Sure},
        {"Download! application", "Download!", Sure},
        {"Converter", "Converter", Sure},
        {"Contacts application", "Contacts", Sure},
        {"Clock", "Clock", Sure},
        {"Calendar", "Calendar", Sure},
        {"Calculator", "Calculator", Sure},
        {"Browser", "Browser", Sure},
        {"Application folder", "Application", Sure},
        {"Adobe PDF", "Adobe PDF", Sure},
        {" Service configurator ", "Service configurator", Sure},
        {"  now using qgnmenugroupweb available in skin ", "", None},
        {" Music Player (MusicPlayer)", "Music Player (MusicPlayer)", Unsure},
        {"Video & TV suite", "Video & TV suite", Sure},
        {"Share Online", "Share Online", Sure},
        {"Photos suite", "Photos suite", Sure},
        {" Video Suite launcher ", "Video Suite launcher", Sure},
        {" Photos Suite launcher ", "Photos Suite launcher", Sure},
        {"VideoCenter", "VideoCenter", Sure},
        {"Photos", "Photos", Sure},
        {" application used in video suite should be hidden from menu ", "", None},
        {" application used in photos suite should be hidden from menu ", "", None},
        {" application used in music suite should be hidden from menu ", "", None},
        {" Radio ", "Radio", Sure},
        {" Music Store ", "Music Store", Sure},
        {" Menu Application Launcher ", "Menu Application Launcher", Sure},
        {"music suite", "music suite", Unsure},
        {"music folder", "music", Unsure},
        {"Video & TV", "Video & TV", Sure},
        {"Photos application", "Photos", Sure},
        {" Themes Application Launcher ", "Themes Application Launcher", Sure},
        {" Conversation application ", "Conversation", Sure},
        {" Test suites ", "Test suites", Sure},
        // Shapes users write that describe an item instead of naming it.
        {"kept for the phone, not shown in the menu", "", None},
        {"not shown", "", None},
        {"Hidden by operator", "", None},
        {"for the camera key", "", None},
        {"Opens the gallery. Do not move", "", None},
        {"Note: moved here", "", None},
        {"Nokia Maps, Navigation", "Nokia Maps, Navigation", Unsure},
        {"Nokia Ovi Store Client App", "Nokia Ovi Store Client App", Unsure},
    };
    for (const auto &c : cases) {
        const CommentName judged = judgeComment(QString::fromUtf8(c.comment));
        EXPECT_EQ(judged.name, QString::fromUtf8(c.name)) << c.comment;
        // Without a name there is nothing to tick, so sure is left unchecked for the rows that
        // propose none.
        if (c.verdict != None) {
            EXPECT_EQ(judged.sure, c.verdict == Sure) << c.comment;
        }
    }
    // The table holds every distinct comment the real menus have.
    QSet<QString> tabled;
    // Both sides are trimmed before they are compared, so one row stands for a comment with and
    // without spaces around it.
    for (const auto &c : cases)
        tabled.insert(text::trimmed(QString::fromUtf8(c.comment)));
    for (const char *revision :
         {"02961eb", "0b5c4bc", "0fa3d51", "5454607", "843ec0b", "c764ae4"}) {
        const QString menu = realMenu(revision);
        // Goes from one comment to the next in the raw text, 4 being the length of the opening
        // mark. For "<!--Web-->" i is 0 and end is 7, so mid(4, 3) gives "Web".
        for (int i = menu.indexOf(u"<!--"); i >= 0; i = menu.indexOf(u"<!--", i + 4)) {
            const int end = menu.indexOf(u"-->", i);
            // An unclosed comment makes indexOf() return -1, and the length computed from it would
            // be meaningless, so the test stops here.
            ASSERT_GT(end, i);
            const QString body = text::trimmed(menu.mid(i + 4, end - i - 4));
            // A body with "<" is an element that was commented out. The table lists only comments
            // written as text, so these are passed over.
            if (!body.contains(u'<')) {
                EXPECT_TRUE(tabled.contains(body)) << body.toStdString();
            }
        }
    }
}

// Shapes cut from the real menus; each line of the table is one shape.
TEST(CommentNames, RealCommentShapes)
{
    // A comment names the element that directly follows it, or the one before it when it ends that
    // element's line. Another tag in between, or a commented-out element to which the comment
    // belongs, breaks the link. Each row asks for one key only, so further proposals from the same
    // text do not matter.
    const struct
    {
        const char *shape;
        QString text;
        // An application is looked up by its uid as the menu spells it. A folder's key is the
        // entity of its short_name without the ending: "&qtn_apps_games_grid;" is found as
        // "&qtn_apps_games".
        QString key;
        QString name; // "<none>": no proposal for the key
    } cases[] = {
        {"comment before an element",
         "<!--Calendar-->\n            <menu:application uid=\"0x10005901\"/>", "0x10005901",
         "Calendar"},
        {"trailing word dropped",
         "        <!--Contacts application-->\n        <menu:application uid=\"0x101F4CCE\"/>",
         "0x101F4CCE", "Contacts"},
        {"commented-out element before another element",
         "<!--Office folder-->\n<!-- <menu:folder short_name=\"&qtn_apps_office_grid;\"\n"
         "   icon_id=\"16398\"> -->\n    <!--Calendar-->\n    <menu:application "
         "uid=\"0x10005901\"/>",
         "0x10005901", "Calendar"},
        {"commented-out closing tag between",
         "<!-- </menu:folder> -->\n<menu:application uid=\"0x101F4CCE\"/>", "0x101F4CCE", "<none>"},
        {"comment above a commented-out element names no later element",
         "<!--Games/N-Gage application-->\n<!-- <menu:application uid=\"0x20007B39\" /> -->\n"
         "<menu:application uid=\"0x20007B40\"/>",
         "0x20007B40", "<none>"},
        {"two comments in a row: the one calling itself a folder",
         "<!--Internet folder-->\n<!--  now using qgnmenugroupweb available in skin -->\n"
         "<menu:folder title_name=\"&qtn_apps_browserng_title;\"\n"
         "   short_name=\"&qtn_apps_internet_grid;\" applicationgroup_name=\"internet\" >",
         "&qtn_apps_internet", "Internet"},
        {"two comments in a row: else the nearest",
         "<!--Browser-->\n<!--Web-->\n<menu:application uid=\"0x10008D39\"/>", "0x10008D39", "Web"},
        {"comment separated by another element",
         "<!--Search application-->\n</menu:folder>\n<menu:folder flags=\"hidden\" "
         "long_name=\"mcsplugin_folder\">\n<menu:application uid=\"0x100058EC\" "
         "view=\"0x10207250\"/>",
         "0x100058EC", "<none>"},
        {"comment separated by a tag of another kind",
         "<!--Photos suite-->\n<menu:suite short_name=\"&qtn_apps_photos_grid;\"/>\n"
         "<menu:application uid=\"0x200009EE\"/>",
         "0x200009EE", "<none>"},
        {"folder comment",
         "<!--Games folder-->\n<menu:folder title_name=\"&qtn_apps_games_title;\"\n"
         "            long_name=\"&qtn_apps_games_list;\" \n"
         "            short_name=\"&qtn_apps_games_grid;\"\n"
         "            applicationgroup_name=\"Games\">",
         "&qtn_apps_games", "Games"},
        {"comment ending the line of the element before belongs to that element",
         "<menu:application uid=\"0x102072C3\"/> <!-- Music Player (MusicPlayer)-->\n"
         "<menu:application uid=\"0x10207A89\"/> <!-- Radio -->",
         "0x10207A89", "Radio"},
        {"... and names it",
         "<menu:application uid=\"0x102072C3\"/> <!-- Music Player (MusicPlayer)-->\n",
         "0x102072C3", "Music Player (MusicPlayer)"},
        {"URL item", "<!--Google-->\n<menu:url uid=\"0x99999993\" url=\"www.google.com\"/>",
         "0x99999993", "Google"},
        {"folder with a plain name needs none",
         "<!--Office folder-->\n<menu:folder short_name=\"Office\">", "Office", "<none>"},
        {"too long for a name",
         "<!-- application used in photos suite should be hidden from menu, always -->\n"
         "<menu:application uid=\"0x2000BB53\"/>",
         "0x2000BB53", "<none>"},
    };
    for (const auto &c : cases) {
        const auto proposals = proposeNamesFromComments(c.text, MenuDialect::Matrix);
        EXPECT_EQ(found(proposals, c.key), c.name) << c.shape;
    }
}

TEST(CommentNames, FolderProposalCarriesItsEntityAndAppshellUidsGetTheirPrefix)
{
    const auto folder = proposeNamesFromComments(
        "<!--Games folder-->\n<menu:folder short_name=\"&qtn_apps_games_grid;\">",
        MenuDialect::Matrix);
    // Checked before the first element is used, since indexing an empty list is undefined. The
    // same holds for the application below.
    ASSERT_EQ(folder.size(), 1);
    EXPECT_EQ(folder[0].kind, NamedElementKind::Folder);
    // The line keeps the whole entity with "_grid;", although the proposal's key is the shortened
    // one, and quotes the name, which is the form folderName() reads.
    EXPECT_EQ(folder[0].listLine(), QStringLiteral("&qtn_apps_games_grid; \"Games\""));

    // Made for this test (no real appshell menu is public): appshell UIDs
    // are written without "0x".
    const auto app = proposeNamesFromComments(
        "<!-- Clock -->\r\n<appshell:application uid=\"10005903\"/>", MenuDialect::Appshell);
    ASSERT_EQ(app.size(), 1);
    // The uid "10005903" gets its "0x" in the list line, so a name learned from an appshell menu
    // has the same form of key as one learned from a matrix menu.
    EXPECT_EQ(app[0].listLine(), QStringLiteral("0x10005903:Clock"));
}

TEST(CommentNames, EveryRealMenuGivesCleanNamesOnly)
{
    for (const char *revision :
         {"02961eb", "0b5c4bc", "0fa3d51", "5454607", "843ec0b", "c764ae4"}) {
        // The menus are too varied to list each result, so a few names known to be in every
        // revision are looked up first. The loop below then holds all proposals to general rules.
        const auto proposals = proposeNamesFromComments(realMenu(revision), MenuDialect::Matrix);
        EXPECT_EQ(found(proposals, "0x10005901"), QStringLiteral("Calendar")) << revision;
        EXPECT_EQ(found(proposals, "0x100058C5"), QStringLiteral("Messaging")) << revision;
        EXPECT_EQ(found(proposals, "&qtn_apps_games"), QStringLiteral("Games")) << revision;
        EXPECT_EQ(found(proposals, "&qtn_apps_internet"), QStringLiteral("Internet")) << revision;
        // Only inside a comment in every revision.
        EXPECT_EQ(found(proposals, "0x20007B39"), QStringLiteral("<none>")) << revision;
        // The names have to obey the limits that nameFromComment() sets for a single comment. A
        // "<" would mean that a commented-out element was taken for a name, and a remaining "
        // application" that the last word was not dropped.
        for (const NameProposal &p : proposals) {
            EXPECT_FALSE(p.name.isEmpty());
            EXPECT_LE(p.name.size(), 64);
            EXPECT_FALSE(p.name.contains(u'<')) << p.name.toStdString();
            EXPECT_FALSE(p.name.endsWith(QLatin1String(" application"))) << p.name.toStdString();
        }
    }
}

TEST(CommentNames, LearningAddsEachNewNameOnceAndKeepsExistingNames)
{
    QTemporaryDir data;
    // The list already has the user's own name for a UID that the menu's comment calls "Calendar".
    // It has to survive the learning unchanged.
    testsupport::writeAll(data.filePath("uids.txt"), "0x10005901:My calendar\r\n");
    AppNameDatabase names;
    names.load(data.path());

    const QString menu = realMenu("c764ae4");
    const auto proposals = proposeNamesFromComments(menu, MenuDialect::Matrix);
    // Leaves out the proposals whose key already has a name in the database. The flag selects the
    // matrix list for the folder names, as it does in folderName().
    const auto fresh = newNameProposals(proposals, names, true);
    EXPECT_EQ(found(fresh, "0x10005901"), QStringLiteral("<none>"));
    EXPECT_EQ(found(fresh, "0x101F4CCE"), QStringLiteral("Contacts"));

    // Each proposal is passed twice. The result lists what was really added, so its size equals
    // that of fresh only if the second copy is recognised as known within the same call.
    auto learned = learnNames(names, fresh + fresh, true);
    ASSERT_TRUE(learned.ok()) << learned.error().toStdString();
    EXPECT_EQ(learned.value().size(), fresh.size());

    // Reading the folder into a second database shows that the names reached the files and not
    // only the memory of the first one.
    AppNameDatabase reread;
    reread.load(data.path());
    EXPECT_EQ(reread.applicationName(u"0x10005901"), QStringLiteral("My calendar"));
    EXPECT_EQ(reread.applicationName(u"0x101f4cce"), QStringLiteral("Contacts"));
    // The new line keeps the menu's capital letters, while the lookup just above finds it by small
    // ones. The count guards against the second copy of the proposal being written as another
    // line.
    EXPECT_EQ(reread.uidLines().count(QStringLiteral("0x101F4CCE:Contacts")), 1);
    // Folder names go to the other list. The resolver is given the caption as the menu writes it,
    // with "_grid;", so the stored line has to be reachable from that form.
    const NameResolver resolver(reread, MenuDialect::Matrix);
    EXPECT_EQ(resolver.resolveCaption(QStringLiteral("&qtn_apps_internet_grid;")),
              QStringLiteral("Internet"));

    // A second learning of the same menu finds nothing new.
    EXPECT_TRUE(newNameProposals(proposals, reread, true).isEmpty());
    // The unfiltered proposals are given here on purpose: learnNames() has to pass over names that
    // exist by itself, without relying on newNameProposals() having been called. Finding nothing
    // to add is a success with an empty result.
    auto again = learnNames(reread, proposals, true);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value().isEmpty());
}

TEST(CommentNames, AFailedWriteLeavesTheListsAsTheyWere)
{
    QTemporaryDir base;
    const QString data = base.filePath("data");
    QDir().mkpath(data);
    AppNameDatabase names;
    names.load(data);
    // Taken after load(), which fills the list with its defaults, so the comparison at the end is
    // made with a list that is not empty.
    const QStringList before = names.uidLines();
    // The data folder is gone and a file stands in its place.
    QDir(data).removeRecursively();
    // A path below a file cannot be created by anybody, whereas a folder without write permission
    // would not stop a test run as root. The folder has to go first, because the file takes over
    // its name.
    testsupport::writeAll(data, "not a folder");

    const auto proposals = proposeNamesFromComments(
        "<!--Calendar-->\n<menu:application uid=\"0x10005901\"/>", MenuDialect::Matrix);
    const auto learned = learnNames(names, proposals, true);
    EXPECT_FALSE(learned.ok());
    EXPECT_FALSE(learned.error().isEmpty());
    // The list in memory must not be ahead of the disk after a failed write. If the name stayed, a
    // repeated attempt would take it as known and add nothing.
    EXPECT_EQ(names.uidLines(), before);
}
