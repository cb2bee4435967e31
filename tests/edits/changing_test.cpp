/*
 * Checks the edits of a menu's text: deleting, renaming, moving and reordering elements, and the
 * layout of lines they leave. Most tests load a small menu into Menu, run one edit on its document
 * and state, and compare the text, the tile order and the reported selection. expectFresh then
 * walks from the root again and compares the positions the edit kept with scanned ones. Deletes
 * and moves need a rescan before that, while renames and reorders must keep the state right in
 * place. The last test repeats edits on the real menus.
 */
#include "document/appnamedatabase.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "edits/changing.h"
#include "edits/commentguard.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace changing;
using gridlayout::NavKey;

namespace {

// Tiles of the root: 0 One, 1 folder A (holds A1), 2 Empty (self-closing),
// 3 Site, 4 Five (names on their own line); a hidden item follows A.
const QString kMenu = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\" version=\"5.0\">\r\n"
    "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
    "  <menu:application uid=\"0x10000001\" short_name=\"&qtn_one;\"/>\r\n"
    "  <menu:folder short_name=\"A\" long_name=\"&qtn_a_list;\">\r\n"
    "    <menu:application uid=\"0x10000002\"/>\r\n"
    "    <!-- </menu:folder> -->\r\n"
    "    <menu:folder short_name=\"A1\">\r\n"
    "      <menu:application uid=\"0x10000003\"/>\r\n"
    "    </menu:folder>\r\n"
    "  </menu:folder>\r\n"
    "  <menu:application uid=\"0x10000004\" flags=\"hidden\"/>\r\n"
    "  <menu:folder short_name=\"Empty\"/>\r\n"
    "  <menu:url short_name=\"Site\" url=\"http://x\"/>\r\n"
    "  <menu:application uid=\"0x10000005\"\r\n"
    "      short_name=\"Five\"/>\r\n"
    "</menu:folder>\r\n"
    "</menu:data>\r\n");

// A loaded menu with its scanner and the state of the shown folder. The edits get doc and state;
// the scanner is used for entering folders and rescanning, so its own tiles may lag behind after
// an edit.
struct Menu
{
    MenuDocument doc;
    MenuScanner scanner;
    FolderState state;
    // Tile indexes entered since the root, which expectFresh follows again. An edit that shifts
    // the tiles of a folder already passed would make them lead elsewhere.
    QList<int> path;

    explicit Menu(const QString &text = kMenu)
    {
        doc.loadText(text, QStringLiteral("mem.xml"));
        FolderNavigation nav(scanner);
        nav.showRoot(doc);
        state = FolderState::of(scanner);
    }
    void enter(int index)
    {
        FolderNavigation nav(scanner);
        // The scanner's own tiles are those of its last scan; after edits in
        // place the folder is scanned again (the fresh-scan checks show that
        // this changes nothing).
        rescan();
        // A failed ASSERT leaves only this method, before path and state change; the calling test
        // goes on with the folder it had.
        ASSERT_TRUE(nav.enterFolder(doc, index).ok());
        path << index;
        state = FolderState::of(scanner);
    }
    void rescan() { rescanFolder(doc, scanner, state); }
    // Cuts the start tag out of the text at the kept position. A position that has gone stale
    // gives a wrong string, so comparisons of tags also test the positions.
    QString tag(int i) const
    {
        const int p = state.tiles[i].position;
        return doc.text().mid(p, doc.text().indexOf(u'>', p) + 1 - p);
    }
    QStringList tags() const
    {
        QStringList l;
        for (int i = 0; i < state.tiles.size(); ++i)
            l << tag(i);
        return l;
    }
    // A fresh walk from the root along the same path gives the same state.
    void expectFresh(bool compareLastFolderEnd = true) const
    {
        // Uses a scanner of its own, so that nothing held by the menu's scanner can hide a stale
        // state.
        MenuScanner fresh;
        FolderNavigation nav(fresh);
        nav.showRoot(doc);
        for (int i : path)
            ASSERT_TRUE(nav.enterFolder(doc, i).ok());
        EXPECT_EQ(fresh.currentRange(), state.currentRange);
        EXPECT_EQ(fresh.folderStack(), state.folderStack);
        EXPECT_EQ(fresh.tiles(), state.tiles);
        const bool hasFolder =
            std::any_of(state.tiles.begin(), state.tiles.end(),
                        [](const TileRecord &t) { return t.kind == ElementKind::Folder; });
        // LastFolderEnd is compared only with a folder among the tiles, and a caller can leave it
        // out by passing false.
        if (compareLastFolderEnd && hasFolder) {
            EXPECT_EQ(fresh.lastFolderEnd(), state.lastFolderEnd);
        }
    }
};

QString shortOf(const QString &tag)
{
    // Takes what follows the first short_name=" up to the next quote, so short_name="Five"/> gives
    // Five. A tag without the attribute gives an empty string.
    return tag.section(QStringLiteral("short_name=\""), 1).section(u'"', 0, 0);
}

QStringList shortNames(const Menu &m)
{
    QStringList l;
    for (const QString &t : m.tags())
        l << shortOf(t);
    return l;
}

// The entry holds a position and a length in the present text, so entries for one edit must all be
// made before it.
SelectionEntry entryOf(const Menu &m, int i)
{
    const ElementText e = elementExtent(m.doc, m.state, i);
    return {e.position, int(e.text.size())};
}

} // namespace

// ---- Ranges --------------------------------------------------------------------

TEST(ChangingRanges, ShiftFollowsThePositionRule)
{
    // x is a stored position; the edit replaces len characters at pos with newLen others, and
    // isStart tells that x begins a range. A position behind the edit moves by newLen - len: 20
    // after a removal of 3 becomes 17, and 10 after 2 characters became 5 is 13. A position inside
    // removed text falls back to pos.
    struct Case
    {
        int x, pos, len, newLen;
        bool isStart;
        int want;
    };
    const Case cases[] = {
        {5, 10, 3, 0, false, 5},   // before the edit
        {20, 10, 3, 0, false, 17}, // after a removal
        {13, 10, 3, 0, false, 10}, // at the removal's end
        {11, 10, 3, 0, false, 10}, // inside removed text
        {10, 10, 0, 4, false, 14}, // insertion at a position goes before it
        {10, 10, 0, 4, true, 10},  // ... unless it starts a range
        {10, 8, 2, 5, false, 13},  // replacement ending at it
        {-1, 0, 0, 5, false, -1},  // nothing stored
    };
    for (const Case &c : cases)
        EXPECT_EQ(RangeTracker::shifted(c.x, c.pos, c.len, c.newLen, c.isStart), c.want)
            << c.x << " " << c.pos << " " << c.len << " " << c.newLen;
}

// The extent can be had from the kept state or from the scanner, and both must cut the same text.
// Selections are built from the first, so a difference would make an edit take the wrong
// characters.
TEST(ChangingRanges, ElementExtentMatchesTheScanner)
{
    Menu m;
    for (int i = 0; i < m.state.tiles.size(); ++i) {
        const ElementText mine = elementExtent(m.doc, m.state, i);
        const ElementText theirs = m.scanner.elementExtent(m.doc, i);
        EXPECT_EQ(mine.text, theirs.text) << i;
        EXPECT_EQ(mine.isFolder, theirs.isFolder) << i;
    }
}

// ---- Deleting ------------------------------------------------------------------

TEST(Deleting, FolderGoesWithoutTheHiddenItemAfterIt)
{
    // The hidden item is no tile, yet it stands between A and the next tile. A delete that ran up
    // to the next tile's position would take it along.
    Menu m;
    ASSERT_EQ(shortNames(m), (QStringList{"&qtn_one;", "A", "Empty", "Site", "Five"}));
    auto r = deleteElements(m.doc, m.state, 1);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // Tells the caller that the tile list no longer fits the text and must be scanned again before
    // the next edit by index.
    EXPECT_TRUE(r.value().rescan);
    EXPECT_TRUE(m.doc.modified());
    EXPECT_FALSE(m.doc.text().contains(QLatin1String("A1")));
    EXPECT_TRUE(m.doc.text().contains(QLatin1String("uid=\"0x10000004\" flags=\"hidden\"")));
    // The folder's lines go whole: no blank line is left where it stood.
    EXPECT_TRUE(m.doc.text().contains(
        QLatin1String("short_name=\"&qtn_one;\"/>\r\n  <menu:application uid=\"0x10000004\"")));
    m.rescan();
    // Five tiles less A; the hidden item is still in the text but not counted.
    EXPECT_EQ(m.state.tiles.size(), 4);
    m.expectFresh();
}

TEST(Deleting, MultiSelectionRemovesFromTheEndFirst)
{
    Menu m;
    m.enter(1); // inside A: the comment must survive
    Menu root;
    // The entries are neither in text order nor reversed. Removing the one at the front first
    // would leave the other two positions pointing too far on, so the order of removal must not
    // follow the order of choice.
    const QVector<SelectionEntry> chosen = {entryOf(root, 0), entryOf(root, 4), entryOf(root, 2)};
    // Index 3 is Site, which is not among the chosen and survives: with a selection given, the
    // selection decides what goes.
    auto r = deleteElements(root.doc, root.state, 3, chosen);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r.value().select, 0);
    root.rescan();
    EXPECT_EQ(shortNames(root), (QStringList{"A", "Site"}));
    EXPECT_TRUE(root.doc.text().contains(QLatin1String("<!-- </menu:folder> -->")));
    root.expectFresh();
}

// Inside a folder the edit also moves the ends of the folders around it, which the state holds in
// folderStack. A walk from the root shows whether they moved by the right amount.
TEST(Deleting, InsideAFolderKeepsTheStackTrue)
{
    Menu m;
    m.enter(1);
    // An application and A1. The closing tag in the comment between them must not end the folder,
    // or A1 would be missing here.
    ASSERT_EQ(m.state.tiles.size(), 2);
    ASSERT_TRUE(deleteElements(m.doc, m.state, 1).ok()); // A1 with its child
    m.rescan();
    EXPECT_EQ(m.state.tiles.size(), 1);
    m.expectFresh(false);
}

TEST(Deleting, RefusesWhileTheScanOverflowed)
{
    Menu m;
    // Set by hand, since the small menu does not overflow a scan. With the flag set the tiles
    // cannot be relied on, so an edit has to refuse before it touches the text.
    m.state.overflowed = true;
    const QString before = m.doc.text();
    auto r = deleteElements(m.doc, m.state, 0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), MenuScanner::overflowMessage());
    EXPECT_EQ(m.doc.text(), before);
    EXPECT_FALSE(moveElements(m.doc, m.state, 0, 0).ok());
    // Tile 1 could move left, and be dragged to 0 below, in a state without the flag, so these
    // refusals come from the flag.
    EXPECT_FALSE(reorderByKey(m.doc, m.state, 1, NavKey::Left, 3).ok());
    EXPECT_FALSE(dragReorder(m.doc, m.state, 1, 0).ok());
    EXPECT_EQ(m.doc.text(), before);
}

TEST(Deleting, EntityIdentifiersOnlyFromEntityValues)
{
    // A value counts only when it is one entity reference as a whole: "Tom&Jerry;x" holds an
    // ampersand and a semicolon but gives nothing. A repeated identifier is listed once, in the
    // order of first appearance.
    struct Case
    {
        QString tag;
        QStringList ids;
    };
    const Case cases[] = {
        {"<menu:folder short_name=\"Mail\" long_name=\"&qtn_mail_list;\">", {"qtn_mail_list"}},
        {"<menu:folder short_name=\"&a;\" long_name=\"&b;\" title_name=\"&a;\"/>", {"a", "b"}},
        {"<menu:application uid=\"0x1\" short_name=\"Tom&Jerry;x\"/>", {}},
        {"<menu:application uid=\"0x1\"/>", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(entityIdentifiers(c.tag), c.ids) << c.tag.toStdString();
}

namespace {
// Writes one file for each language into a folder named by its key and loads them all. QMap runs
// through its keys in order, so "01" becomes language 0 and "16" language 1, the indexes the tests
// use.
DtdCatalog catalogWith(const QTemporaryDir &dir, const QMap<QString, QStringList> &languages)
{
    QList<DtdSource> sources;
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        QDir().mkpath(dir.filePath(it.key()));
        const QString path = dir.filePath(it.key() + QStringLiteral("/matrixmenudata.dtd"));
        testsupport::writeAll(path, DtdCatalog::fileBytes(it.value()));
        sources.append({it.key(), path});
    }
    DtdCatalog c;
    // EXPECT because the function returns a value; a failed load is reported and the catalog is
    // returned as it is.
    EXPECT_TRUE(c.loadLanguages(sources).ok());
    return c;
}
} // namespace

TEST(Deleting, EntityLinesGoOnlyWhenNothingRefersToThem)
{
    // qtn_one loses its one reference and goes. qtn_a_list is still used by another folder and
    // stays. qtn_one_more begins with a deleted identifier and must not be matched by it.
    QTemporaryDir dir;
    const QStringList lines = {"<!ENTITY qtn_one \"One\">", "<!ENTITY qtn_a_list \"A list\">",
                               "<!ENTITY qtn_one_more \"kept\">"};
    DtdCatalog catalog = catalogWith(dir, {{"01", lines}, {"16", lines}});
    QString text = kMenu;
    // A second reference to qtn_a_list stays after the folder goes.
    text.replace(QLatin1String("short_name=\"Empty\""),
                 QLatin1String("short_name=\"&qtn_a_list;\""));
    Menu m(text);
    ASSERT_TRUE(deleteElements(m.doc, m.state, 0, {}, &catalog).ok());
    // The next delete takes index 0 to mean folder A, which holds only after the tiles are scanned
    // again.
    m.rescan();
    ASSERT_TRUE(deleteElements(m.doc, m.state, 0, {}, &catalog).ok()); // folder A
    // The references are counted in the menu, but the line must go from the file of each language.
    for (const DtdLanguage &l : catalog.languages()) {
        EXPECT_EQ(l.lines(), (QStringList{"<!ENTITY qtn_a_list \"A list\">",
                                          "<!ENTITY qtn_one_more \"kept\">"}));
        EXPECT_TRUE(l.modified);
    }
}

// ---- Renaming ------------------------------------------------------------------

TEST(Renaming, StartTagCases)
{
    // The request lists short name, long name, title and the flag that removes all names. Old name
    // attributes are dropped and the new ones added at the end of the tag as long, short, title.
    // An application gets no title: {"Foo", "Long", "T"} leaves out T. A name that is empty or
    // only spaces adds nothing, so its old attribute simply disappears.
    struct Case
    {
        QString tag;
        RenameRequest request;
        bool app;
        QString want;
    };
    const Case cases[] = {
        {"<menu:application uid=\"0x1\"/>",
         {"Foo", "Long", "T"},
         true,
         "<menu:application uid=\"0x1\" long_name=\"Long\" short_name=\"Foo\"/>"},
        {"<menu:application uid=\"0x1\"/>",
         {"Foo", "", ""},
         true,
         "<menu:application uid=\"0x1\" short_name=\"Foo\"/>"},
        {"<menu:folder short_name=\"a\" title_name=\"t\">",
         {"B", "", "T"},
         false,
         "<menu:folder short_name=\"B\" title_name=\"T\">"},
        // A name on its own line is replaced, never left beside the new one.
        {"<menu:application uid=\"0x1\"\r\n      short_name=\"Five\"/>",
         {"Six", "", ""},
         true,
         "<menu:application uid=\"0x1\" short_name=\"Six\"/>"},
        {"<menu:folder\tlong_name=\"l\" applicationgroup_name=\"G\" short_name=\"s\" "
         "title_name=\"t\" id=\"3\">",
         {"", "", "", true},
         false,
         "<menu:folder id=\"3\">"},
        // A longer attribute that ends with a name is not a name.
        {"<menu:folder xshort_name=\"k\"/>",
         {"N", "", ""},
         false,
         "<menu:folder xshort_name=\"k\" short_name=\"N\"/>"},
        {"<menu:folder short_name=\"a\" >", {"   ", "", ""}, false, "<menu:folder >"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renamedStartTag(c.tag, c.request, c.app), c.want) << c.tag.toStdString();
}

TEST(Renaming, ValidateNameRefusesTheNineCharacters)
{
    // Goes through the same constant that the check uses, while the message is compared with the
    // characters written out, so a change of the set shows here.
    for (QChar c : kForbiddenNameChars) {
        const Status s = checkName(QStringLiteral("ab") + c);
        EXPECT_FALSE(s.ok()) << QString(c).toStdString();
        EXPECT_EQ(s.message(), Message(msg::EditNameCharsRefused, QStringLiteral("<>\\/\"|:*?")));
    }
    // Empty and blank names pass, since they mean no name, and so do a bare ampersand and a whole
    // entity reference.
    for (const char *ok : {"", "   ", "Игры", "&qtn_apps_1_short;", "TV&Video"})
        EXPECT_TRUE(checkName(QString::fromUtf8(ok)).ok()) << ok;
}

TEST(Renaming, InPlaceKeepsEveryPositionTrue)
{
    Menu m;
    const QString before = m.doc.text();
    // The start tag grows from 53 to 82 characters, so everything behind it must move by 29: the
    // later tiles, the folder's own end and the end of the root. The check below follows without a
    // rescan.
    auto r = renameElement(m.doc, m.state, 1, {"Games and more", "Game list", "Title"});
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(
        r.value().newStartTag,
        "<menu:folder long_name=\"Game list\" short_name=\"Games and more\" title_name=\"Title\">");
    // The returned text is that of the whole element after the rename, read with its shifted end;
    // a stale end would cut the closing tag.
    EXPECT_TRUE(r.value().elementText.startsWith(r.value().newStartTag));
    EXPECT_TRUE(r.value().elementText.endsWith(QLatin1String("</menu:folder>")));
    EXPECT_EQ(r.value().caption, QStringLiteral("Games and more"));
    m.expectFresh();
    // Entering the renamed folder still shows its children.
    m.enter(1);
    EXPECT_EQ(m.state.tiles.size(), 2);
    m.expectFresh();
}

TEST(Renaming, InsideAFolderShiftsTheStack)
{
    // The longer first child pushes A1, the end of A and the end of the root further on. The
    // second rename then shortens A1's tag, so the positions must follow in both directions.
    Menu m;
    m.enter(1);
    ASSERT_TRUE(renameElement(m.doc, m.state, 0, {"Longer name here", "", ""}).ok());
    m.expectFresh(false);
    ASSERT_TRUE(renameElement(m.doc, m.state, 1, {"", "", "", true}).ok());
    EXPECT_EQ(m.tag(1), QStringLiteral("<menu:folder>"));
    m.expectFresh();
}

TEST(Renaming, RefusesForbiddenCharactersAndLeavesTheText)
{
    Menu m;
    const QString before = m.doc.text();
    // A quote would end the attribute's value early and spoil the tag, so the name is refused
    // before the text or the modified flag changes.
    auto r = renameElement(m.doc, m.state, 0, {"a\"b", "", ""});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(m.doc.text(), before);
    EXPECT_FALSE(m.doc.modified());
}

TEST(Renaming, SetupOfTheWindow)
{
    Menu m;
    // The window gets the raw attribute values. The identifiers are given only for values that are
    // entity references: the long name yields qtn_a_list, the plain short name A yields none.
    RenameSetup a = prepareRename(m.doc, m.state, 1, QStringLiteral("A"));
    EXPECT_EQ(a.windowTitle, QStringLiteral("Renaming Folder"));
    EXPECT_TRUE(a.isFolder);
    EXPECT_TRUE(a.showRemoveTags);
    EXPECT_EQ(a.shortName, QStringLiteral("A"));
    EXPECT_EQ(a.longName, QStringLiteral("&qtn_a_list;"));
    EXPECT_EQ(a.longId, QStringLiteral("qtn_a_list"));
    EXPECT_TRUE(a.shortId.isEmpty());

    QString text = kMenu;
    text.replace(QLatin1String("uid=\"0x10000001\" short_name=\"&qtn_one;\""),
                 QLatin1String("uid=\"0x10000001\""));
    Menu j(text);
    // For an application without names, the caption passed in gives way to its uid, which is also
    // offered as the short name.
    RenameSetup b = prepareRename(j.doc, j.state, 0, QStringLiteral("maybe its Java(?)"));
    EXPECT_EQ(b.caption, QStringLiteral("0x10000001"));
    EXPECT_EQ(b.shortName, QStringLiteral("0x10000001")); // no names: the caption
    EXPECT_FALSE(b.showRemoveTags);
    EXPECT_EQ(b.windowTitle, QStringLiteral("Renaming Application"));
}

TEST(Renaming, LearnsAUidNameOnce)
{
    AppNameDatabase names;
    names.setUidLines({"0x10000009:Other"});
    // The application loses its name, so that its caption is its uid; only such a caption teaches
    // the database a name.
    QString text = kMenu;
    text.replace(QLatin1String("uid=\"0x10000001\" short_name=\"&qtn_one;\""),
                 QLatin1String("uid=\"0x10000001\""));
    Menu m(text);
    auto r = renameElement(m.doc, m.state, 0, {"Notes", "", ""}, QStringLiteral("0x10000001"),
                           nullptr, &names);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().learnedUid);
    EXPECT_EQ(names.uidLines(), (QStringList{"0x10000009:Other", "0x10000001:Notes"}));
    // The uid is known by now, so its line stays "Notes" even though the tile is renamed again.
    auto again = renameElement(m.doc, m.state, 0, {"Notes 2", "", ""}, QStringLiteral("0x10000001"),
                               nullptr, &names);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value().learnedUid);
    EXPECT_EQ(names.uidLines().size(), 2);
    // An entity short name teaches the resolved caption; a non-UID caption nothing.
    EXPECT_TRUE(learnUidName(names, "0x2000AAAA", "&qtn_x;", "Resolved"));
    EXPECT_EQ(names.uidLines().last(), QStringLiteral("0x2000AAAA:Resolved"));
    EXPECT_FALSE(learnUidName(names, "Clock", "Clock", "Clock"));
    EXPECT_FALSE(learnUidName(names, "0x2000BBBB", "  ", "x"));
}

TEST(Renaming, EntityFaceForOneLanguage)
{
    QTemporaryDir dir;
    DtdCatalog catalog = catalogWith(dir, {{"01", {"<!ENTITY qtn_a_list \"A list\">"}},
                                           {"16", {"<!ENTITY qtn_a_list \"Список\">"}}});
    Menu m;
    // Three identifiers, then their three texts, then the index of the language that gets the
    // texts; here 1, the language "16".
    EntityRename er{"qtn_a_short", "qtn_a_list2", "qtn_a_title", "Short", "List", "Title", 1};
    auto r = renameWithEntities(m.doc, m.state, 1, er, catalog);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(m.tag(1), QStringLiteral(
                            "<menu:folder long_name=\"&qtn_a_list2;\" short_name=\"&qtn_a_short;\" "
                            "title_name=\"&qtn_a_title;\">"));
    // The old list identifier is renamed in every language, then set in 16.
    EXPECT_EQ(catalog.findEntityValue("qtn_a_list2", 0), QStringLiteral("A list"));
    // The texts go into the chosen language only. Language 0 therefore still has the old list text
    // under the new identifier, while qtn_a_short, which is new, has no value there.
    EXPECT_EQ(catalog.findEntityValue("qtn_a_list2", 1), QStringLiteral("List"));
    EXPECT_EQ(catalog.findEntityValue("qtn_a_short", 1), QStringLiteral("Short"));
    EXPECT_TRUE(catalog.findEntityValue("qtn_a_short", 0).isEmpty());
    m.expectFresh();

    // Each row breaks one rule: a blank identifier, a folder without a title identifier, a quote
    // in a text, an identifier that starts with a digit, and a language index beyond the two
    // loaded. All must be refused before the menu text changes.
    struct Bad
    {
        EntityRename er;
        Message message;
    };
    const Bad bads[] = {
        {{" ", "l", "t", "a", "b", "c", 0}, Message(msg::EditIdentifiersIncomplete)},
        // folders need a title id
        {{"s", "l", "", "a", "b", "c", 0}, Message(msg::EditIdentifiersIncomplete)},
        {{"s", "l", "t", "a\"", "b", "c", 0}, Message(msg::DtdQuoteInText)},
        {{"1s", "l", "t", "a", "b", "c", 0}, Message(msg::DtdBadIdentifier, "1s")},
        {{"s", "l", "t", "a", "b", "c", 7}, Message(msg::EditNoLanguages)},
    };
    const QString before = m.doc.text();
    for (const Bad &b : bads) {
        auto bad = renameWithEntities(m.doc, m.state, 1, b.er, catalog);
        ASSERT_FALSE(bad.ok());
        EXPECT_EQ(bad.message(), b.message);
    }
    EXPECT_EQ(m.doc.text(), before);
}

// ---- Moving --------------------------------------------------------------------

TEST(Moving, TargetsAndTheirDisabling)
{
    Menu m;
    // The targets are computed for a given selection, because a folder cannot be moved into itself
    // or into a folder it holds.
    const QVector<SelectionEntry> movingA = {entryOf(m, 1)};
    QVector<MoveTarget> t = moveTargets(m.doc, m.state, movingA);
    ASSERT_EQ(t.size(), 2); // A (with submenu) and Empty; no root entry at the root
    EXPECT_EQ(t[0].name, QStringLiteral("A"));
    // A folder with subfolders becomes a submenu, and its first entry, marked with //, stands for
    // the folder itself.
    ASSERT_EQ(t[0].children.size(), 2);
    EXPECT_EQ(t[0].children[0].name, QStringLiteral("//A"));
    EXPECT_EQ(t[0].children[1].name, QStringLiteral("A1"));
    EXPECT_EQ(t[1].name, QStringLiteral("Empty"));
    // Moving A: A and its subfolder are no targets.
    EXPECT_FALSE(t[0].enabled);
    EXPECT_FALSE(t[0].children[0].enabled);
    EXPECT_FALSE(t[0].children[1].enabled);
    EXPECT_TRUE(t[1].enabled);
    // A target's position is the end of its folder: just past "/>" for a self-closing one,
    // otherwise just past "</menu:folder>", which has 14 characters. moveElements recognises a
    // target by the text before that position.
    EXPECT_EQ(m.doc.text().mid(t[1].position - 2, 2), QStringLiteral("/>"));
    EXPECT_EQ(m.doc.text().mid(t[0].children[1].position - 14, 14),
              QStringLiteral("</menu:folder>"));

    const QVector<MoveTarget> item = moveTargets(m.doc, m.state, {entryOf(m, 0)});
    EXPECT_TRUE(item[0].enabled);
    EXPECT_TRUE(item[0].children[0].enabled);
    EXPECT_TRUE(item[0].children[1].enabled);

    // Inside A: the root entry leads, A itself (shown) is off, A1 is on.
    m.enter(1);
    t = moveTargets(m.doc, m.state, {entryOf(m, 0)});
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].name, kRootTargetName);
    EXPECT_TRUE(t[0].enabled);
    // The end kept in the stack is where the root's closing tag begins, so its 14 characters are
    // added to get a target position.
    EXPECT_EQ(t[0].position, m.state.folderStack.first().end + 14);
    // The submenu stays open although its first entry is off, since A1 inside it can still receive
    // the element.
    EXPECT_TRUE(t[1].enabled); // the submenu entry
    EXPECT_FALSE(t[1].children[0].enabled);
    EXPECT_TRUE(t[1].children[1].enabled);
    // Moving A1 from inside A: A1 is off.
    t = moveTargets(m.doc, m.state, {entryOf(m, 1)});
    EXPECT_FALSE(t[1].children[1].enabled);
}

TEST(Moving, UnnamedTargets)
{
    // Without a short or long name a folder is listed by its applicationgroup_name, and without
    // that by the fixed text for unnamed folders.
    QString text = kMenu;
    text.replace(QLatin1String("<menu:folder short_name=\"Empty\"/>"),
                 QLatin1String("<menu:folder applicationgroup_name=\"Grp\"/><menu:folder/>"));
    Menu m(text);
    const QVector<MoveTarget> t = moveTargets(m.doc, m.state, {});
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[1].name, QStringLiteral("Grp"));
    EXPECT_EQ(t[2].name, kUnnamedFolder);
}

TEST(Moving, IntoASelfClosingFolderOpensIt)
{
    Menu m;
    const QString item = m.tag(3);
    const int target = moveTargets(m.doc, m.state, {})[1].position;
    // The slash goes and a closing tag is added behind the moved element. The folder was on one
    // line and stays so: no line breaks are put in.
    auto r = moveElements(m.doc, m.state, 3, target);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_TRUE(m.doc.text().contains(QLatin1String("<menu:folder short_name=\"Empty\">") + item +
                                      QLatin1String("</menu:folder>")));
    m.rescan();
    EXPECT_EQ(shortNames(m), (QStringList{"&qtn_one;", "A", "Empty", "Five"}));
    m.expectFresh();
    // Site stood behind Empty, so taking it away leaves the index of Empty at 2.
    m.enter(2);
    ASSERT_EQ(m.state.tiles.size(), 1);
    EXPECT_EQ(m.tag(0), item);
}

TEST(Moving, MultiSelectionInTheOrderChosen)
{
    Menu m;
    // The tags are copied as text now, because the tiles no longer point at them after the move.
    const QString site = m.tag(3), one = m.tag(0);
    const int target = moveTargets(m.doc, m.state, {})[0].children[1].position; // A1
    // Site is chosen before One although it stands later in the text; the result must follow the
    // choice, not the text.
    ASSERT_TRUE(moveElements(m.doc, m.state, 0, target, {entryOf(m, 3), entryOf(m, 0)}).ok());
    // In the order chosen, each on a line of its own indented as A1's child.
    EXPECT_TRUE(m.doc.text().contains(QStringLiteral("      ") + site +
                                      QStringLiteral("\r\n      ") + one +
                                      QStringLiteral("\r\n    </menu:folder>")));
    m.rescan();
    m.expectFresh();
    // One has left the root, so A has moved from index 1 to 0.
    m.enter(0); // A
    m.enter(1); // A1
    EXPECT_EQ(m.tags(), (QStringList{"<menu:application uid=\"0x10000003\"/>", site, one}));
    m.expectFresh(false);
}

TEST(Moving, OutOfANestedFolderIntoTheRoot)
{
    // Two levels down, the element leaves the shown folder and both folders around it grow or
    // shrink with it: A1 and A lose the line, while the root gains it at its end.
    Menu m;
    m.enter(1);
    m.enter(1); // A1
    const QVector<MoveTarget> t = moveTargets(m.doc, m.state, {entryOf(m, 0)});
    EXPECT_FALSE(t[1].children[1].enabled); // A1 is shown
    ASSERT_TRUE(moveElements(m.doc, m.state, 0, t[0].position).ok());
    m.rescan();
    EXPECT_TRUE(m.state.tiles.isEmpty());
    m.expectFresh();
    // Its line goes along, indented as the root's children; A1 keeps no
    // blank line.
    EXPECT_TRUE(m.doc.text().contains(QLatin1String(
        "short_name=\"Five\"/>\r\n  <menu:application uid=\"0x10000003\"/>\r\n</menu:folder>")));
    EXPECT_TRUE(m.doc.text().contains(
        QLatin1String("<menu:folder short_name=\"A1\">\r\n    </menu:folder>")));
}

TEST(Moving, RefusesUnsafeTargets)
{
    Menu m;
    const QString before = m.doc.text();
    // Real targets, from which the cases below derive positions that are close to right but must
    // be refused.
    const QVector<MoveTarget> t = moveTargets(m.doc, m.state, {});
    struct Case
    {
        int index;
        int target;
        msg::Key message;
    };
    // One position before a folder's end is inside its closing tag, a position in a start tag ends
    // no folder, and 1 << 20 lies beyond the text. The end of the shown folder is a true target,
    // but the element is already there, which has a message of its own.
    const Case cases[] = {
        {1, t[0].position, msg::EditTargetInside},             // A into itself
        {1, t[0].children[1].position, msg::EditTargetInside}, // A into A1
        {0, t[0].position - 1, msg::EditTargetNotFolder},
        {0, m.state.tiles[0].position + 10, msg::EditTargetNotFolder},
        {0, m.state.currentRange.end + 14, msg::EditAlreadyThere},
        {0, 1 << 20, msg::EditTargetNotFolder},
    };
    // One menu serves all the cases: as each refusal leaves the text alone, the positions stay
    // right for the next.
    for (const Case &c : cases) {
        auto r = moveElements(m.doc, m.state, c.index, c.target);
        ASSERT_FALSE(r.ok()) << c.target;
        EXPECT_EQ(r.message().key(), c.message);
        EXPECT_EQ(r.kind(), MessageKind::Refused);
    }
    EXPECT_EQ(m.doc.text(), before);
    EXPECT_FALSE(m.doc.modified());
}

// A menu whose comments hold markup: a closing tag kept for reference, a
// commented-out folder, and a folder with a comment of its own.
const QString kCommentedMenu = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\" version=\"5.0\">\r\n"
    "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
    "  <menu:application uid=\"0x10000001\"/>\r\n"
    "  <menu:folder short_name=\"A\">\r\n"
    "    <!-- inner -->\r\n"
    "    <menu:application uid=\"0x10000002\"/>\r\n"
    "  </menu:folder>\r\n"
    "  <!-- kept for reference: </menu:folder> -->\r\n"
    "  <!-- <menu:folder short_name=\"Old\"/> -->\r\n"
    "  <menu:application uid=\"0x10000003\"/>\r\n"
    "  <!-- note -->\r\n"
    "  <menu:application uid=\"0x10000004\"/>\r\n"
    "</menu:folder>\r\n"
    "</menu:data>\r\n");

// A closing tag inside a comment reads like a folder's end, and a range may stop halfway through a
// comment. Either edit would put an element where no reader sees it or leave half a comment, so
// both are refused with the text unchanged.
TEST(CommentGuard, EditsThatWouldCutOrEnterACommentAreRefused)
{
    // Used only to find positions. Every case loads the same text anew, so they hold there too.
    Menu probe(kCommentedMenu);
    ASSERT_EQ(probe.state.tiles.size(), 4);
    const QString &t = probe.doc.text();
    // Gives the position just behind the text looked for, which for a closing tag is the form a
    // move target has.
    const auto after = [&t](const char *s) {
        return int(t.indexOf(QLatin1String(s)) + qstrlen(s));
    };
    const int inReference = after("kept for reference: </menu:folder>");
    const int inOld = after("<!-- <menu:folder short_name=\"Old\"/>");
    const int oldTag = int(t.indexOf(QLatin1String("<menu:folder short_name=\"Old\"")));
    const int third = probe.state.tiles[2].position;
    // In the middle of the comment "note", so a range that ends here would leave "te -->" behind.
    const int intoNote = after("<!-- no");
    struct Case
    {
        const char *name;
        std::function<Status(Menu &)> edit;
    };
    const Case cases[] = {
        {"move an item before a commented closing tag",
         [&](Menu &m) { return moveElements(m.doc, m.state, 0, inReference).status(); }},
        {"move a folder holding a comment there",
         [&](Menu &m) { return moveElements(m.doc, m.state, 1, inReference).status(); }},
        {"move into a commented-out self-closing folder",
         [&](Menu &m) { return moveElements(m.doc, m.state, 0, inOld).status(); }},
        {"move a selection into a commented closing tag",
         [&](Menu &m) {
             // The selection joins the first and last tiles, so the target must also be checked
             // when several elements move at once.
             const ElementText a = elementExtent(m.doc, m.state, 0);
             const ElementText b = elementExtent(m.doc, m.state, 3);
             return moveElements(
                        m.doc, m.state, 0, inReference,
                        {{a.position, int(a.text.size())}, {b.position, int(b.text.size())}})
                 .status();
         }},
        {"delete a range ending inside a comment",
         [&](Menu &m) {
             return deleteElements(m.doc, m.state, 2, {{third, intoNote - third}}).status();
         }},
        {"delete a tag inside a comment",
         [&](Menu &m) {
             return deleteElements(m.doc, m.state, 2, {{oldTag, inOld - oldTag}}).status();
         }},
    };
    for (const Case &c : cases) {
        Menu m(kCommentedMenu);
        const QString before = m.doc.text();
        EXPECT_FALSE(c.edit(m).ok()) << c.name;
        EXPECT_EQ(m.doc.text(), before) << c.name;
    }
    // Moved by whole lines, an element takes the comment line above it, but
    // not when that line is the end of a comment that starts above it: then
    // the element moves with its own line alone and the comment stays whole.
    {
        // A comment runs to the first "-->", so <!--Of> opens one that ends only on the line
        // below. That second line looks like a whole comment of its own, and taking it along would
        // leave the first half without an end.
        const QString nested = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\">\r\n"
            "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
            "  <menu:folder short_name=\"A\">\r\n"
            "    <menu:application uid=\"0x10000002\"/>\r\n"
            "  </menu:folder>\r\n"
            "  <!--Of>\r\n"
            "  <!--Video suite-->\r\n"
            "  <menu:application uid=\"0x10000003\"/>\r\n"
            "</menu:folder>\r\n"
            "</menu:data>\r\n");
        const QString comment = QStringLiteral("  <!--Of>\r\n  <!--Video suite-->\r\n");
        for (int kind = 0; kind < 2; ++kind) {
            Menu m(nested);
            ASSERT_EQ(m.state.tiles.size(), 2);
            // The first round moves the application into A, the second drags it before A; both
            // pick up whole lines and meet the same comment.
            ASSERT_TRUE(kind == 0 ? moveElements(m.doc, m.state, 1, m.state.tiles[0].folderEnd).ok()
                                  : dragReorder(m.doc, m.state, 1, 0).ok());
            EXPECT_TRUE(m.doc.text().contains(comment)) << kind;
            // Inside A the line is indented by four spaces where it had two, which makes the two
            // extra characters. The drag stays among the root's children and keeps the length.
            EXPECT_EQ(m.doc.text().size(), nested.size() + (kind == 0 ? 2 : 0)) << kind;
            EXPECT_FALSE(m.doc.text().contains(comment + QStringLiteral("  <menu:application")))
                << kind;
        }
    }
    // The messages name the reason.
    {
        Menu m(kCommentedMenu);
        const auto r = moveElements(m.doc, m.state, 0, inReference);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.message().key(), msg::EditCommentCut);
        const auto d = deleteElements(m.doc, m.state, 2, {{third, intoNote - third}});
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.message().key(), msg::EditCommentCut);
    }
    // Whole comments travel with what is taken; a folder's real end receives.
    {
        Menu m(kCommentedMenu);
        const int noteEnd = after("<!-- note -->");
        // The range runs from the third tile to the end of the comment behind it. As it holds the
        // comment whole, nothing is cut and the delete is allowed.
        ASSERT_TRUE(deleteElements(m.doc, m.state, 2, {{third, noteEnd - third}}).ok());
        EXPECT_FALSE(m.doc.text().contains(QLatin1String("note")));
        Menu n(kCommentedMenu);
        const int aEnd = n.state.tiles[1].folderEnd;
        // The same kind of closing tag as in the refused cases, but outside a comment, where it
        // does end a folder.
        ASSERT_TRUE(moveElements(n.doc, n.state, 0, aEnd).ok());
        EXPECT_TRUE(n.doc.text().contains(QLatin1String("kept for reference: </menu:folder> -->")));
    }
}

// ---- Reordering ----------------------------------------------------------------

TEST(Reordering, LeftSwapsNeighboursInTextAndTiles)
{
    Menu m;
    auto r = reorderByKey(m.doc, m.state, 1, NavKey::Left, 3);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().moved);
    // The selection follows the moved tile to its new index.
    EXPECT_EQ(r.value().select, 0);
    EXPECT_EQ(shortNames(m), (QStringList{"A", "&qtn_one;", "Empty", "Site", "Five"}));
    // The hidden item travels with A's block.
    EXPECT_LT(m.doc.text().indexOf(QLatin1String("0x10000004")),
              m.doc.text().indexOf(QLatin1String("0x10000001")));
    // No rescan comes before this: the reorder itself must have put the tiles in their new order
    // with their new positions.
    m.expectFresh();
}

TEST(Reordering, RightOnTheLastTileDoesNothing)
{
    Menu m;
    const QString before = m.doc.text();
    // A key that leads nowhere is no error: the call succeeds, reports that nothing moved, and
    // must not mark the menu as modified.
    auto r = reorderByKey(m.doc, m.state, 4, NavKey::Right, 3);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value().moved);
    EXPECT_EQ(r.value().select, 4);
    EXPECT_EQ(m.doc.text(), before);
    EXPECT_FALSE(m.doc.modified());
}

TEST(Reordering, KeysTable)
{
    // Left and right step by one, up and down by perRow. The tile is taken out and put in at the
    // new index, not swapped: Five at 4 with Up and rows of 3 goes to 1, and A, Empty and Site
    // each move on by one.
    struct Case
    {
        int index;
        NavKey key;
        int perRow;
        int select;
        QStringList order;
    };
    const Case cases[] = {
        {3, NavKey::Right, 3, 4, {"&qtn_one;", "A", "Empty", "Five", "Site"}},
        {4, NavKey::Left, 3, 3, {"&qtn_one;", "A", "Empty", "Five", "Site"}},
        {0, NavKey::Right, 3, 1, {"A", "&qtn_one;", "Empty", "Site", "Five"}},
        {2, NavKey::Up, 2, 0, {"Empty", "&qtn_one;", "A", "Site", "Five"}},
        {4, NavKey::Up, 3, 1, {"&qtn_one;", "Five", "A", "Empty", "Site"}},
        {0, NavKey::Down, 2, 2, {"A", "Empty", "&qtn_one;", "Site", "Five"}},
        {1, NavKey::Down, 3, 4, {"&qtn_one;", "Empty", "Site", "Five", "A"}},
        {3, NavKey::Up, 4, 3, {"&qtn_one;", "A", "Empty", "Site", "Five"}}, // 3 - 4 does not exist
    };
    for (const Case &c : cases) {
        // A fresh menu for each row, since the expected orders all start from the same one.
        Menu m;
        auto r = reorderByKey(m.doc, m.state, c.index, c.key, c.perRow);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value().select, c.select) << c.index << " " << int(c.key);
        EXPECT_EQ(shortNames(m), c.order) << c.index << " " << int(c.key);
        m.expectFresh();
    }
}

TEST(Reordering, DragBothWays)
{
    // The dragged tile ends at index to, in both directions, and the tiles between move by one to
    // fill its place. From 1 to 3, A goes behind Site, while Empty and Site move down to 1 and 2.
    struct Case
    {
        int from, to;
        QStringList order;
    };
    const Case cases[] = {
        {4, 0, {"Five", "&qtn_one;", "A", "Empty", "Site"}},
        {0, 4, {"A", "Empty", "Site", "Five", "&qtn_one;"}},
        {1, 3, {"&qtn_one;", "Empty", "Site", "A", "Five"}},
        {3, 1, {"&qtn_one;", "Site", "A", "Empty", "Five"}},
        {1, 4, {"&qtn_one;", "Empty", "Site", "Five", "A"}},
    };
    for (const Case &c : cases) {
        Menu m;
        auto r = dragReorder(m.doc, m.state, c.from, c.to);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value().select, c.to);
        EXPECT_EQ(shortNames(m), c.order) << c.from << "->" << c.to;
        // first and last span the tiles whose place changed, whichever way the drag went, so tiles
        // outside them keep their index.
        EXPECT_EQ(r.value().first, std::min(c.from, c.to));
        EXPECT_EQ(r.value().last, std::max(c.from, c.to));
        m.expectFresh();
    }
}

TEST(Reordering, FirstChildAtTheRangeStartMovedAway)
{
    // B's first child follows its start tag without a line break, so the folder's range and that
    // child begin at the same position. When the child moves away, the start of the range must
    // stay behind and not travel with it.
    QString text = kMenu;
    text.replace(QLatin1String("<menu:folder short_name=\"Empty\"/>"),
                 QLatin1String("<menu:folder short_name=\"B\"><menu:application uid=\"0x1\"/>\r\n"
                               "  <!--c--><menu:application uid=\"0x2\"/></menu:folder>"));
    Menu m(text);
    m.enter(2);
    // Makes sure that the text above does give the case this test is about.
    ASSERT_EQ(m.state.currentRange.start, m.state.tiles[0].position);
    ASSERT_TRUE(dragReorder(m.doc, m.state, 0, 1).ok());
    m.expectFresh();
    // Removes the new first child, so the same shared position is now met by a delete.
    ASSERT_TRUE(deleteElements(m.doc, m.state, 0).ok());
    m.rescan();
    m.expectFresh();
}

// ---- Layout of the text after edits ----------------------------------------------

namespace {

int blankLines(const QString &text)
{
    // Lines are split at the line feed and trimmed, so a lone carriage return counts as blank. The
    // empty piece behind a final line break counts too: "a\r\n\r\n" gives 2. The number is
    // therefore only good for comparing a text before and after an edit.
    int n = 0;
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty())
            ++n;
    }
    return n;
}

// Each application has a comment line above it that names it. The root's children are Calendar at
// 0, Clock at 1 and Tools at 2.
const QString kCommented = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                          "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
                                          "  <!--Calendar-->\r\n"
                                          "  <menu:application uid=\"0x10005901\"/>\r\n"
                                          "  <!--Clock-->\r\n"
                                          "  <menu:application uid=\"0x10005903\"/>\r\n"
                                          "  <menu:folder short_name=\"Tools\">\r\n"
                                          "    <menu:application uid=\"0x10005904\"/>\r\n"
                                          "  </menu:folder>\r\n"
                                          "</menu:folder>\r\n");

} // namespace

// Each edit and the lines it leaves: an element moves with its line and the
// comment that names it, lands on a line of its own indented as its new
// neighbours, and leaves no empty line behind.
TEST(EditLayout, LinesBeforeAndAfterEachEdit)
{
    // The full list of lines is compared, so order, indentation and stray blank lines are all
    // covered. Deleting Clock leaves its comment in place, while moving or dragging an element
    // takes the comment along.
    const struct
    {
        const char *what;
        std::function<bool(Menu &)> edit;
        QStringList lines; // the root's children afterwards
    } cases[] = {
        {"delete Clock",
         [](Menu &m) { return deleteElements(m.doc, m.state, 1).ok(); },
         {"  <!--Calendar-->", "  <menu:application uid=\"0x10005901\"/>", "  <!--Clock-->",
          "  <menu:folder short_name=\"Tools\">", "    <menu:application uid=\"0x10005904\"/>",
          "  </menu:folder>"}},
        {"drag Clock before Calendar",
         [](Menu &m) { return dragReorder(m.doc, m.state, 1, 0).ok(); },
         {"  <!--Clock-->", "  <menu:application uid=\"0x10005903\"/>", "  <!--Calendar-->",
          "  <menu:application uid=\"0x10005901\"/>", "  <menu:folder short_name=\"Tools\">",
          "    <menu:application uid=\"0x10005904\"/>", "  </menu:folder>"}},
        {"key right on Calendar",
         [](Menu &m) { return reorderByKey(m.doc, m.state, 0, NavKey::Right, 3).ok(); },
         {"  <!--Clock-->", "  <menu:application uid=\"0x10005903\"/>", "  <!--Calendar-->",
          "  <menu:application uid=\"0x10005901\"/>", "  <menu:folder short_name=\"Tools\">",
          "    <menu:application uid=\"0x10005904\"/>", "  </menu:folder>"}},
        {"key down on Calendar past the folder",
         [](Menu &m) { return reorderByKey(m.doc, m.state, 0, NavKey::Down, 2).ok(); },
         {"  <!--Clock-->", "  <menu:application uid=\"0x10005903\"/>",
          "  <menu:folder short_name=\"Tools\">", "    <menu:application uid=\"0x10005904\"/>",
          "  </menu:folder>", "  <!--Calendar-->", "  <menu:application uid=\"0x10005901\"/>"}},
        {"move Calendar into Tools",
         [](Menu &m) { return moveElements(m.doc, m.state, 0, m.state.tiles[2].folderEnd).ok(); },
         {"  <!--Clock-->", "  <menu:application uid=\"0x10005903\"/>",
          "  <menu:folder short_name=\"Tools\">", "    <menu:application uid=\"0x10005904\"/>",
          "    <!--Calendar-->", "    <menu:application uid=\"0x10005901\"/>", "  </menu:folder>"}},
    };
    for (const auto &c : cases) {
        Menu m(kCommented);
        ASSERT_EQ(m.state.tiles.size(), 3);
        ASSERT_TRUE(c.edit(m)) << c.what;
        QStringList lines = m.doc.text().split(QStringLiteral("\r\n"));
        // Between the root's start tag and its closing tag.
        lines = lines.mid(2, lines.size() - 4);
        EXPECT_EQ(lines, c.lines) << c.what;
        m.rescan();
        m.expectFresh();
    }
}

// A moved folder is indented anew line by line, except when it holds a
// comment written over several lines: that comment's text stays as it was.
TEST(EditLayout, MovedFolderKeepsItsCommentsText)
{
    for (bool multiLine : {false, true}) {
        // Both forms start with four spaces, the depth of a child of Inner, so the same search can
        // tell whether the indentation was changed.
        const QString comment = multiLine ? QStringLiteral("    <!-- two\r\n         lines -->\r\n")
                                          : QStringLiteral("    <!-- one line -->\r\n");
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                            "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
                                            "  <menu:folder short_name=\"Inner\">\r\n") +
                             comment +
                             QStringLiteral("    <menu:application uid=\"0x10005901\"/>\r\n"
                                            "  </menu:folder>\r\n"
                                            "  <menu:folder short_name=\"Tools\">\r\n"
                                            "    <menu:application uid=\"0x10005904\"/>\r\n"
                                            "  </menu:folder>\r\n"
                                            "</menu:folder>\r\n");
        Menu m(text);
        ASSERT_EQ(m.state.tiles.size(), 2);
        // Inner goes one level deeper, so each of its lines would get two more spaces.
        ASSERT_TRUE(moveElements(m.doc, m.state, 0, m.state.tiles[1].folderEnd).ok());
        const QString moved = m.doc.text();
        EXPECT_TRUE(moved.contains(QStringLiteral("\r\n    <menu:folder short_name=\"Inner\">")))
            << multiLine;
        // Found unchanged only for the comment over two lines. The one on a single line now has
        // six spaces, which the check further down looks for.
        EXPECT_EQ(moved.contains(u'\n' + comment), multiLine) << "the comment's own indentation";
        EXPECT_TRUE(moved.contains(comment.trimmed())) << "the comment's own text";
        EXPECT_EQ(moved.contains(QStringLiteral("      <!-- one line -->\r\n")), !multiLine);
        m.rescan();
        m.expectFresh();
    }
}

// On the real menus: deleting, dragging and moving any root tile leaves no
// new empty line, and what stood on a line of its own still does.
TEST(EditLayout, RealMenusGetNoEmptyLines)
{
    const QStringList files = QDir(testsupport::phonePath(QStringLiteral("menu")))
                                  .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        const QString text =
            QString::fromUtf8(testsupport::readAll(testsupport::phonePath("menu/" + file)));
        // Gives the number of tiles; every edit below runs on a menu loaded anew, so that one edit
        // does not affect the next.
        const Menu root(text);
        const int n = int(root.state.tiles.size());
        // With at least three tiles, half of n lies between 1 and n - 1, so the drag below goes to
        // another index than its own.
        ASSERT_GT(n, 2) << file.toStdString();
        const int blanks = blankLines(text);
        for (int k = 0; k < n; ++k) {
            for (int kind = 0; kind < 3; ++kind) {
                Menu m(text);
                bool done = false;
                if (kind == 0) {
                    done = deleteElements(m.doc, m.state, k).ok();
                } else if (kind == 1) {
                    // Drags half the row further on and wraps around: with 5 tiles, tile 4 goes to
                    // (4 + 2) % 5 = 1. Both directions of dragging are met that way.
                    done = dragReorder(m.doc, m.state, k, (k + n / 2) % n).ok();
                } else {
                    // The targets are asked for without a selection, so those inside the tile
                    // itself are not switched off. Its own end is skipped below, and a refused
                    // move leaves done false, so the next target is tried.
                    const QVector<MoveTarget> targets = moveTargets(m.doc, m.state, {});
                    for (const MoveTarget &t : targets) {
                        for (const MoveTarget &child : t.children) {
                            if (!done && child.enabled &&
                                child.position != m.state.tiles[k].folderEnd)
                                done = moveElements(m.doc, m.state, k, child.position).ok();
                        }
                    }
                }
                const std::string what = file.toStdString() + " tile " + std::to_string(k) +
                                         " edit " + std::to_string(kind);
                // A tile for which no move was possible has no result to check.
                if (!done)
                    continue;
                // The count may fall but not rise, since a real menu can have blank lines of its
                // own that an edit takes along.
                EXPECT_LE(blankLines(m.doc.text()), blanks) << what;
                m.rescan();
                for (int i = 0; i < m.state.tiles.size(); ++i) {
                    // Only white space may stand between the start of the line and the tile. An
                    // edit that joined two lines would leave another element's text there.
                    const int p = m.state.tiles[i].position;
                    const int lineStart = int(m.doc.text().lastIndexOf(u'\n', p - 1)) + 1;
                    EXPECT_TRUE(m.doc.text().mid(lineStart, p - lineStart).trimmed().isEmpty())
                        << what << " tile " << i;
                }
            }
        }
    }
}
