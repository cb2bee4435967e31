// Creating folders, shortcuts and URL items: the element texts of both
// dialects, OK's checks, the insertion into root, open, empty and
// self-closing folders of small menus and of the real phone menus, the
// default folder, the hidden-UID lists and the entity names in small
// languages of our own (Chinese, Greek, Thai, Arabic). After every creation
// a fresh scan of the new text must give what the in-place update holds.
#include "document/hiddenuidlist.h"
#include "document/scanner.h"
#include "edits/creation.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace creation;

namespace {

// Head and tail belong together: the head leaves the root folder open and the tail closes it, so
// head + tail alone is a menu with an empty root. Both end in a CRLF, which puts the closing tag
// at the start of its own line when nothing stands between them.
const QString kMatrixHead = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\" version=\"5.0\">\r\n"
    "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n");
const QString kMatrixTail = QStringLiteral("</menu:folder>\r\n</menu:data>\r\n");

// Root: an app, an open folder with one app, an empty open folder, a
// self-closing folder, a comment, the default folder holding a self-closing
// folder.
const QString kSmallMenu = kMatrixHead +
                           QStringLiteral("  <menu:application uid=\"0x10005901\"/>\r\n"
                                          "  <menu:folder short_name=\"A\">\r\n"
                                          "    <menu:application uid=\"0x101F4CCE\"/>\r\n"
                                          "  </menu:folder>\r\n"
                                          "  <menu:folder short_name=\"Empty\"></menu:folder>\r\n"
                                          "  <menu:folder short_name=\"Closed\" />\r\n"
                                          "  <!-- <menu:folder default=\"1\"> -->\r\n"
                                          "  <menu:folder short_name=\"Inst\"\r\n"
                                          "      default=\"1\" long_name=\"L\">\r\n"
                                          "    <menu:folder short_name=\"Deep\"/>\r\n"
                                          "  </menu:folder>\r\n") +
                           kMatrixTail;

// The UIDs here have no 0x, as the appshell dialect refuses the prefix when one is typed. Tile 0
// of the root is the application and tile 1 the self-closing folder S, so the path {1} leads into
// S.
const QString kAppshellMenu =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                   "<appshell:data xmlns:appshell=\"http:://www.s60.com/xml/applicationshell/1\" "
                   "version=\"3.1\">\r\n"
                   "<appshell:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
                   "  <appshell:application uid=\"10005901\"/>\r\n"
                   "  <appshell:folder short_name=\"S\"/>\r\n"
                   "</appshell:folder>\r\n</appshell:data>\r\n");

const QString kRealMenu = QStringLiteral("menu/sf.app.homescreen@843ec0b__matrixmenudata.xml");

// A document shown in a folder, with the program-wide objects creation uses.
struct Menu
{
    MenuDocument doc;
    MenuScanner scanner;
    // Built from the scanner, so scanner has to stay declared above it: members are initialised in
    // the order of declaration.
    FolderNavigation nav{scanner};
    HiddenUidList hidden;
    DtdCatalog catalog;
    // The copy a creation updates in place. It is taken from the scanner by enter() and later
    // compared both with that scanner and with a fresh one.
    FolderState state;
    // Tile indexes from the root down, kept so that expectFreshScanAgrees can walk the same way
    // again. The walk stays valid after a creation because a new item goes behind the children
    // already there and shifts no index on the path.
    QList<int> path;

    explicit Menu(const QString &text, QList<int> folderPath = {},
                  HiddenUidList::Kind kind = HiddenUidList::Kind::Matrix)
    {
        doc.loadText(text, QStringLiteral("menu.xml"));
        // The lists are loaded and handed to the scanner before enter(), so the first scan already
        // works with the hidden UIDs of the chosen dialect. With the order turned round, state
        // would hold tiles found without them.
        hidden.loadTemplate(kind);
        scanner.setHiddenText(hidden.text());
        enter(folderPath);
    }
    // Starts again from the root on the current text, so it can also be called after a creation to
    // step into the folder just made. Each number is an index among all tiles of the folder,
    // applications included: in kSmallMenu {1} is folder A, {2} Empty, {3} Closed, {4} Inst and
    // {4, 0} Deep.
    void enter(const QList<int> &folderPath)
    {
        path = folderPath;
        nav.showRoot(doc);
        for (int i : folderPath) {
            auto r = nav.enterFolder(doc, i);
            EXPECT_TRUE(r.ok()) << r.error().toStdString();
        }
        // Taken last, since showRoot and every enterFolder change what the scanner holds; a copy
        // taken earlier would describe a parent folder.
        state = FolderState::of(scanner);
    }
    // Runs a creation against the members of this Menu, so its effects can be read from doc,
    // state, scanner, hidden and catalog afterwards. The context is built anew for each call; what
    // carries over from one creation to the next is only what those members hold.
    Result<CreatedItem> folder(const NewItemFields &f)
    {
        CreationContext c{doc, state, scanner, hidden, &catalog};
        return createFolder(c, f);
    }
    Result<CreatedItem> app(const NewItemFields &f)
    {
        CreationContext c{doc, state, scanner, hidden, &catalog};
        return createApplication(c, f);
    }

    // A fresh scanner walks the same folder path on the new text.
    void expectFreshScanAgrees() const
    {
        MenuScanner fresh;
        // Options, system UIDs and hidden lists go over to the fresh scanner because the tiles
        // depend on them as well as on the text. The hidden text is the one after the creation, so
        // a UID that has just left the lists is judged by its new state.
        fresh.options = scanner.options;
        fresh.setSystemUids(scanner.systemUidsLower());
        fresh.setHiddenText(hidden.text());
        FolderNavigation freshNav(fresh);
        freshNav.showRoot(doc);
        // An ASSERT returns only from this helper: a failed step skips the comparisons below,
        // while the calling test runs on.
        for (int i : path)
            ASSERT_TRUE(freshNav.enterFolder(doc, i).ok());
        EXPECT_EQ(fresh.currentRange(), state.currentRange);
        EXPECT_EQ(fresh.folderStack(), state.folderStack);
        EXPECT_EQ(fresh.tiles(), state.tiles);
        // The scanner the creation worked with must follow too, not just the state copy; otherwise
        // the next navigation step would start from old positions.
        EXPECT_EQ(scanner.tiles(), state.tiles);
        EXPECT_EQ(scanner.currentRange(), state.currentRange);
        // lastFolderEnd is compared only when a folder tile is shown, because without one there is
        // no folder whose end it could give.
        const bool hasFolderTile =
            std::any_of(fresh.tiles().begin(), fresh.tiles().end(),
                        [](const TileRecord &t) { return t.kind == ElementKind::Folder; });
        if (hasFolderTile) {
            EXPECT_EQ(fresh.lastFolderEnd(), state.lastFolderEnd);
        }
    }
};

NewItemFields folderNamed(const QString &shortName)
{
    NewItemFields f;
    f.mode = CreationMode::Folder;
    f.shortName = shortName;
    return f;
}

NewItemFields appWithUid(const QString &uid, const QString &shortName = {})
{
    NewItemFields f;
    f.mode = CreationMode::Application;
    f.uidOrUrl = uid;
    f.shortName = shortName;
    return f;
}

// Reads as many characters as the element has, starting at the recorded tile position. The result
// equals the element only if that position points exactly at its "<", so a position that is off by
// one shows up at once.
QString elementAt(const MenuDocument &doc, const CreatedItem &item)
{
    return doc.text().mid(item.tile.position, item.element.size());
}

} // namespace

// ---- element texts ----------------------------------------------------------

TEST(CreationElements, ExactTextsOfBothDialects)
{
    // The composers only build text and need no document or scanner. The tags come from the
    // dialect, and the bool beside them is true for matrix, which decides about the flags
    // attribute and the 0x of the skin ids.
    const DialectTags &m = DialectTags::of(MenuDialect::Matrix);
    const DialectTags &a = DialectTags::of(MenuDialect::Appshell);
    NewItemFields iconFields;
    iconFields.iconFile = QStringLiteral("menu.mif");
    iconFields.iconId = QStringLiteral("16384");
    iconFields.maskId = QStringLiteral("16385");
    // Both skin ids stand here without a prefix, so the matrix texts below show it being added
    // (0x1234) and the appshell texts show the digits left as they are (1234).
    iconFields.skinMinor = QStringLiteral("1234");
    iconFields.skinMajor = QStringLiteral("101F86E3");

    struct Case
    {
        const char *what;
        QString actual;
        QString expected;
    };
    NewItemFields plain = folderNamed(QStringLiteral("X"));
    NewItemFields full = iconFields;
    full.shortName = QStringLiteral("S");
    full.longName = QStringLiteral("L");
    full.titleName = QStringLiteral("T");
    // The blanks round the name are trimmed: the element gets applicationgroup_name="Games".
    full.groupName = QStringLiteral(" Games ");
    full.makeDefault = true;
    full.hidden = true;
    NewItemFields app;
    app.mode = CreationMode::Application;
    app.shortName = QStringLiteral("S");
    NewItemFields appLong = app;
    appLong.longName = QStringLiteral("L");
    NewItemFields appIcon = iconFields;
    appIcon.mode = CreationMode::Application;
    NewItemFields nameless;
    nameless.mode = CreationMode::Application;
    // The blanks are part of the expected text. A folder without icon data ends in " />", one with
    // icon data in "/>". A shortcut writes icon data first, then long_name before short_name, the
    // reverse of a folder. A URL item has one blank more before url than a shortcut has before
    // uid: two against one when a grid name is given. The address goes in as typed, so the & in
    // x=1&y=2 is not turned into an entity.
    const Case cases[] = {
        {"folder, grid name only", composeFolderElement(plain, m, true),
         QStringLiteral("<menu:folder short_name=\"X\" />")},
        {"appshell folder", composeFolderElement(plain, a, false),
         QStringLiteral("<appshell:folder short_name=\"X\" />")},
        {"folder, everything", composeFolderElement(full, m, true),
         QStringLiteral("<menu:folder short_name=\"S\" long_name=\"L\" title_name=\"T\""
                        " applicationgroup_name=\"Games\" default=\"1\" flags=\"hidden\""
                        " icon_skin_minor_id=\"0x1234\" icon_skin_major_id=\"0x101F86E3\""
                        " mask_id=\"16385\" icon_id=\"16384\" icon_file=\"menu.mif\"/>")},
        {"appshell folder: no flags, skin ids without 0x", composeFolderElement(full, a, false),
         QStringLiteral("<appshell:folder short_name=\"S\" long_name=\"L\" title_name=\"T\""
                        " applicationgroup_name=\"Games\" default=\"1\""
                        " icon_skin_minor_id=\"1234\" icon_skin_major_id=\"101F86E3\""
                        " mask_id=\"16385\" icon_id=\"16384\" icon_file=\"menu.mif\"/>")},
        {"shortcut, grid name: two blanks",
         composeAppElement(app, m, true, QStringLiteral("0x1234ABCD"), {}),
         QStringLiteral("<menu:application  short_name=\"S\" uid=\"0x1234ABCD\"/>")},
        {"shortcut with list name",
         composeAppElement(appLong, a, false, QStringLiteral("1234abcd"), {}),
         QStringLiteral(
             "<appshell:application  long_name=\"L\" short_name=\"S\" uid=\"1234abcd\"/>")},
        {"shortcut with icon",
         composeAppElement(appIcon, m, true, QStringLiteral("0x1234ABCD"), {}),
         QStringLiteral(
             "<menu:application icon_skin_minor_id=\"0x1234\" icon_skin_major_id=\"0x101F86E3\""
             " mask_id=\"16385\" icon_id=\"16384\" icon_file=\"menu.mif\"  uid=\"0x1234ABCD\"/>")},
        {"URL without names: three blanks",
         composeAppElement(nameless, m, true, {}, QStringLiteral("http://a.b/?x=1&y=2")),
         QStringLiteral("<menu:url   url=\"http://a.b/?x=1&y=2\"/>")},
        {"URL with grid name", composeAppElement(app, a, false, {}, QStringLiteral("http://a.b")),
         QStringLiteral("<appshell:url  short_name=\"S\"  url=\"http://a.b\"/>")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// A typed prefix, 0x or 0X, comes out as a single 0x, and the digits keep their case: 0X101F86E3
// gives 0x101F86E3 and 0x1ead stays as it is. The skin ids may also stand alone, without an icon
// file, icon id or mask id.
TEST(CreationElements, TypedSkinPrefixIsNotDoubled)
{
    NewItemFields f = folderNamed(QStringLiteral("X"));
    f.skinMinor = QStringLiteral("0x1ead");
    f.skinMajor = QStringLiteral("0X101F86E3");
    EXPECT_EQ(composeFolderElement(f, DialectTags::of(MenuDialect::Matrix), true),
              QStringLiteral("<menu:folder short_name=\"X\" icon_skin_minor_id=\"0x1ead\""
                             " icon_skin_major_id=\"0x101F86E3\"/>"));
}

TEST(CreationElements, IconFieldsGoTogether)
{
    struct Case
    {
        QString file, id, mask, minor, major, line;
        IconFields expected;
    };
    // Two sets are judged separately after trimming. File, icon id and mask id count only when all
    // three are filled, so a.mif with 16384 but no mask gives nothing, and a selected list line
    // that names the file does not make up for missing ids. The skin ids count only as a pair: in
    // the last case minor 1 has no major and is dropped, while a.mif, 1 and 2 stay.
    const Case cases[] = {
        {" a.mif ", " 16384 ", "16385 ", " 1 ", " 2 ", {}, {"a.mif", "16384", "16385", "1", "2"}},
        {"a.mif", {}, {}, {}, {}, "x icon=a.mif", {}},
        {"a.mif", "16384", {}, {}, {}, {}, {}},
        {"a.mif", {}, "16385", {}, {}, {}, {}},
        {{}, "16384", "16385", {}, "2", {}, {}},
        {"a.mif", "1", "2", "1", {}, {}, {"a.mif", "1", "2", {}, {}}},
    };
    for (const Case &c : cases) {
        NewItemFields f;
        f.iconFile = c.file;
        f.iconId = c.id;
        f.maskId = c.mask;
        f.skinMinor = c.minor;
        f.skinMajor = c.major;
        f.selectedListLine = c.line;
        const IconFields i = consistentIconFields(f);
        EXPECT_EQ(i.iconFile, c.expected.iconFile)
            << c.file.toStdString() << "/" << c.id.toStdString();
        EXPECT_EQ(i.iconId, c.expected.iconId);
        EXPECT_EQ(i.maskId, c.expected.maskId);
        EXPECT_EQ(i.skinMinor, c.expected.skinMinor);
        EXPECT_EQ(i.skinMajor, c.expected.skinMajor);
    }
}

// ---- OK's checks ---------------------------------------------------------------

TEST(CreationChecks, UidNormalisation)
{
    struct Case
    {
        const char *typed;
        bool matrix;
        const char *expected; // nullptr: refused
    };
    // Blanks at the ends go, and exactly eight hex digits must remain. Matrix takes them with or
    // without 0x and returns them with it, so 1234abcd and 0x1234ABCD both give 0x1234abcd;
    // appshell refuses the prefix. The result is in lower case in both dialects, although a matrix
    // element is written with upper-case digits.
    const Case cases[] = {
        {"1234abcd", true, "0x1234abcd"},   {"0x1234ABCD", true, "0x1234abcd"},
        {" 1234ABCD ", true, "0x1234abcd"}, {"1234abcd", false, "1234abcd"},
        {"0x1234abcd", false, nullptr},     {"1234abc", true, nullptr},
        {"x1234abcd", true, nullptr},       {"0x1234abcx", true, nullptr},
        {"12345678g", true, nullptr},       {"", true, nullptr},
        {"0x123456789", true, nullptr},     {"1234 abc", false, nullptr},
    };
    for (const Case &c : cases) {
        const auto r = normaliseTypedUid(QString::fromUtf8(c.typed), c.matrix);
        if (c.expected) {
            ASSERT_TRUE(r.ok()) << c.typed;
            EXPECT_EQ(r.value(), QString::fromUtf8(c.expected)) << c.typed;
        } else {
            ASSERT_FALSE(r.ok()) << c.typed;
            EXPECT_EQ(r.message(), Message(msg::EditBadUid));
        }
    }
}

TEST(CreationChecks, RefusedCharactersAndTheirMessages)
{
    struct Case
    {
        const char *what;
        NewItemFields fields;
        Message message; // empty: accepted
    };
    // The wide set holds for the grid name, the icon id and the skin ids. The narrow one below
    // holds for the other names, the icon file and the address, which need characters the wide set
    // refuses: z:\a.mif has a colon and a backslash, an address has slashes and often a question
    // mark.
    const Message kForbiddenCharsMessage(msg::EditCharsRefused, QStringLiteral("<>\\/\"|:*?"));
    const Message kAttributeCharsMessage(msg::EditCharsRefused, QStringLiteral("<>\""));
    // The message names the field that holds the refused character.
    auto in = [](const Message &message, const char *field) {
        return Message(msg::EditRefusedField, message, field);
    };
    // Each folder case starts from a valid folder named ok and changes only what the case is
    // about, so a refusal can come from nothing else. The icon cases fill file, icon id and mask
    // id, and the skin case both skin ids, which makes their sets complete by the rule
    // consistentIconFields keeps.
    auto folderWith = [](auto set) {
        NewItemFields f = folderNamed(QStringLiteral("ok"));
        set(f);
        return f;
    };
    const Case cases[] = {
        {"colon in grid name", folderWith([](auto &f) { f.shortName = "a:b"; }),
         in(kForbiddenCharsMessage, "short_name")},
        {"slash in icon id", folderWith([](auto &f) {
             f.iconFile = "a.mif";
             f.iconId = "1/";
             f.maskId = "2";
         }),
         in(kForbiddenCharsMessage, "icon_id")},
        {"question mark in skin id", folderWith([](auto &f) {
             f.skinMinor = "?";
             f.skinMajor = "1";
         }),
         in(kForbiddenCharsMessage, "minor")},
        {"quote in list name", folderWith([](auto &f) { f.longName = "a\"b"; }),
         in(kAttributeCharsMessage, "long_name")},
        {"less-than in title", folderWith([](auto &f) { f.titleName = "a<b"; }),
         in(kAttributeCharsMessage, "title_name")},
        {"greater-than in group", folderWith([](auto &f) { f.groupName = "a>b"; }),
         in(kAttributeCharsMessage, "applicationgroup_name")},
        {"quote in icon file", folderWith([](auto &f) {
             f.iconFile = "a\".mif";
             f.iconId = "1";
             f.maskId = "2";
         }),
         in(kAttributeCharsMessage, "icon_file")},
        {"ampersand and backslash stay allowed",
         folderWith([](auto &f) {
             f.longName = "TV&Video";
             f.iconFile = "z:\\a.mif";
             f.iconId = "1";
             f.maskId = "2";
         }),
         {}},
        {"quote in URL", appWithUid("http://a\"b"), in(kAttributeCharsMessage, "url")},
        {"bad UID", appWithUid("hello"), Message(msg::EditBadUid)},
        {"grid name of a shortcut", appWithUid("1234abcd", "a|b"),
         in(kForbiddenCharsMessage, "short_name")},
    };
    for (const Case &c : cases) {
        // The fields here are those of plain typed names, with dtdFace left alone, so the check
        // needs no catalog and gets a null pointer in its place.
        const Status s = checkFields(c.fields, true, nullptr);
        if (c.message.isEmpty())
            EXPECT_TRUE(s.ok()) << c.what << ": " << s.error().toStdString();
        else
            EXPECT_EQ(s.message(), c.message) << c.what;
    }
}

// The folder is created without any name attribute, and the notice travels in the result next to
// it. A caller that looks only at ok() would therefore miss the message.
TEST(CreationChecks, EmptyFolderNameIsANoticeNotARefusal)
{
    Menu m(kSmallMenu);
    const auto r = m.folder(NewItemFields{});
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r.value().notices, QList<Message>{Message(msg::EditEmptyFolderName)});
    EXPECT_EQ(messages::kindOf(msg::EditEmptyFolderName), MessageKind::Notice);
    EXPECT_EQ(r.value().element, QStringLiteral("<menu:folder />"));
    m.expectFreshScanAgrees();
}

TEST(CreationChecks, RefusalChangesNothing)
{
    Menu m(kSmallMenu);
    const QString before = m.doc.text();
    const FolderState stateBefore = m.state;
    const QString hiddenBefore = m.hidden.text();
    // The UID is fine and stands in the hidden lists of the matrix template, but the name holds a
    // refused *. A creation that took the UID off the lists before checking the name would be
    // caught by the comparison of the hidden text below.
    const auto r = m.app(appWithUid(QStringLiteral("2001A94C"), QStringLiteral("a*b")));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(m.doc.text(), before);
    EXPECT_EQ(m.state, stateBefore);
    EXPECT_EQ(m.hidden.text(), hiddenBefore);
    EXPECT_FALSE(m.doc.modified());
}

// ---- insertion ----------------------------------------------------------------

TEST(CreationInsert, FolderInEmptyRootLandsBeforeTheClosingTag)
{
    Menu m(kMatrixHead + kMatrixTail);
    ASSERT_TRUE(m.state.tiles.isEmpty());
    // The end of the root's range is the "<" of its closing tag, the point where the new line goes
    // in. The two added blanks put the tile at closeAt + 2; the element is 30 characters long, so
    // its folderEnd is closeAt + 32, just behind "/>".
    const int closeAt = m.state.currentRange.end;
    const auto r = m.folder(folderNamed(QStringLiteral("N")));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // Its own line, one step in from the root's closing tag.
    EXPECT_EQ(r.value().tile, (TileRecord{closeAt + 2, ElementKind::Folder,
                                          closeAt + 2 + int(r.value().element.size())}));
    EXPECT_EQ(m.doc.text(),
              kMatrixHead + QStringLiteral("  <menu:folder short_name=\"N\" />\r\n") + kMatrixTail);
    EXPECT_TRUE(m.doc.modified());
    EXPECT_EQ(r.value().tileIndex, 0);
    m.expectFreshScanAgrees();
}

TEST(CreationInsert, ShortcutInEmptyOpenFolder)
{
    // Tile 2 is <menu:folder short_name="Empty"></menu:folder>. An open folder with nothing in it
    // has a range whose start equals its end. The closing tag shares its line with the start tag,
    // so the shortcut goes between the two without a line break or indent.
    Menu m(kSmallMenu, {2});
    ASSERT_EQ(m.state.currentRange.start, m.state.currentRange.end);
    const auto r = m.app(appWithUid(QStringLiteral("0x2000abcd"), QStringLiteral("Ω")));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_TRUE(m.doc.text().contains(
        QStringLiteral("  <menu:folder short_name=\"Empty\"><menu:application  short_name=\"Ω\" "
                       "uid=\"0x2000ABCD\"/>"
                       "</menu:folder>\r\n  <menu:folder short_name=\"Closed\" />")));
    EXPECT_EQ(r.value().tileIndex, 0);
    EXPECT_FALSE(r.value().openedSelfClosing);
    m.expectFreshScanAgrees();
}

TEST(CreationInsert, ShortcutInSelfClosingFolderOpensIt)
{
    // The first path is a folder right under the root; the second is nested one level deeper, so
    // the correction of the enclosing ranges is tried at two depths.
    for (QList<int> path : {QList<int>{3}, QList<int>{4, 0}}) {
        Menu m(kSmallMenu, path);
        // A self-closing folder has no inside, and its range says so by a start behind its end.
        // That is what sets it apart from the empty open folder, where both are equal.
        ASSERT_GT(m.state.currentRange.start, m.state.currentRange.end);
        const QString before = m.doc.text();
        const QVector<FolderRange> parents = m.state.folderStack;
        const auto r = m.app(appWithUid(QStringLiteral("1234abcd")));
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        const CreatedItem &item = r.value();
        EXPECT_TRUE(item.openedSelfClosing);
        // Opening the folder drops the slash of "/>" and adds the element and a closing tag, hence
        // the - 1. Here the element <menu:application  uid="0x1234ABCD"/> has 37 characters and
        // the closing tag 14, so the text grows by 37 + 14 - 1 = 50.
        EXPECT_EQ(item.growth, item.element.size() + QStringLiteral("</menu:folder>").size() - 1);
        EXPECT_EQ(m.doc.text().size(), before.size() + item.growth);
        // The start-behind-end range has to become a real one that spans just the new element. If
        // it stayed as it was, the next creation would take the folder for self-closing again.
        EXPECT_EQ(
            m.state.currentRange,
            FolderRange::of(item.tile.position, item.tile.position + int(item.element.size())));
        // 15 is one character for the ">" in front of the element plus 14 for </menu:folder>; the
        // closing tag must follow at once, with no white space between.
        EXPECT_EQ(m.doc.text().mid(item.tile.position - 1, item.element.size() + 15),
                  QStringLiteral(">") + item.element + QStringLiteral("</menu:folder>"));
        ASSERT_EQ(m.state.folderStack.size(), parents.size());
        // Every enclosing folder begins before the insertion and ends after it, so its start stays
        // and its end moves by the whole growth.
        for (int i = 0; i < parents.size(); ++i) {
            EXPECT_EQ(m.state.folderStack[i].start, parents[i].start);
            EXPECT_EQ(m.state.folderStack[i].end, parents[i].end + item.growth);
        }
        m.expectFreshScanAgrees();
        // A second item goes into the now open folder, after the first.
        const auto second = m.app(appWithUid(QStringLiteral("http:\\\\x.org")));
        // The range left by the first creation is used here without a new scan. The typed
        // backslashes come out as slashes, and the http: start makes the item a URL element rather
        // than a shortcut.
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second.value().element, QStringLiteral("<menu:url   url=\"http://x.org\"/>"));
        EXPECT_EQ(second.value().tile.kind, ElementKind::Url);
        EXPECT_EQ(second.value().tileIndex, 1);
        m.expectFreshScanAgrees();
    }
}

TEST(CreationInsert, FolderInOpenFolderThenIntoTheNewFolder)
{
    Menu m(kSmallMenu, {1});
    const auto r = m.folder(folderNamed(QStringLiteral("新")));
    ASSERT_TRUE(r.ok());
    // The new folder stands last in A, so the end of the last folder must be the end of the new
    // element; A held one application before, which gives the new tile index 1.
    EXPECT_EQ(m.state.lastFolderEnd, r.value().tile.folderEnd);
    EXPECT_EQ(r.value().tileIndex, 1);
    m.expectFreshScanAgrees();
    // The path now ends in the folder just made, which was written self-closing, so the shortcut
    // below has to open it. enter() scans the changed text again and replaces state before that
    // happens.
    m.enter({1, 1});
    const auto inner = m.app(appWithUid(QStringLiteral("10005901"), QStringLiteral("ภาษาไทย")));
    ASSERT_TRUE(inner.ok());
    m.expectFreshScanAgrees();
}

TEST(CreationInsert, RealMenusEveryFolder)
{
    const QStringList files = QDir(testsupport::phonePath(QStringLiteral("menu")))
                                  .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // Without this, an empty or misplaced test folder would let the loop run zero times and the
    // test pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        const QString text =
            QString::fromUtf8(testsupport::readAll(testsupport::phonePath("menu/" + file)));
        Menu root(text);
        ASSERT_TRUE(root.state.currentRange.valid) << file.toStdString();
        // The empty path stands for the root itself; then come the folders directly under it.
        // Folders deeper down are not visited here.
        QList<QList<int>> paths{{}};
        for (int i = 0; i < root.state.tiles.size(); ++i) {
            if (root.state.tiles[i].kind == ElementKind::Folder)
                paths.append(QList<int>{i});
        }
        for (const QList<int> &path : paths) {
            // Each path gets a Menu of its own from the original text, so the insertions of one
            // round do not shift the positions of the next.
            Menu m(text, path);
            const QString before = m.doc.text();
            const auto f = m.folder(folderNamed(QStringLiteral("Ελληνικά")));
            ASSERT_TRUE(f.ok()) << file.toStdString();
            m.expectFreshScanAgrees();
            // Goes into the same folder as the item before it, so a wrong range or position left
            // by the first creation would show in the second. By now the folder is open in any
            // case, even if it was self-closing at the start.
            const auto a = m.app(appWithUid(QStringLiteral("e0001234"), QStringLiteral("عربي")));
            ASSERT_TRUE(a.ok());
            m.expectFreshScanAgrees();
            // Outside the two insertions the user's text is untouched.
            QString rebuilt = m.doc.text();
            // Undone in reverse order, because the second insertion point was measured in a text
            // that already held the first item. With a folder inserted at 100 that grew the text
            // by 40, the shortcut might stand at 140; taking the folder out first would leave that
            // 140 pointing too far on.
            rebuilt.remove(a.value().insertedAt, a.value().growth);
            rebuilt.remove(f.value().insertedAt, f.value().growth);
            // Where the folder was opened, the slash of its "/>" is gone from the text, and growth
            // is only the net difference. Cutting out growth characters cannot bring the old text
            // back, so the comparison is made only for folders that were open before.
            if (!f.value().openedSelfClosing) {
                EXPECT_EQ(rebuilt, before) << file.toStdString();
            }
            EXPECT_EQ(elementAt(m.doc, a.value()), a.value().element);
        }
    }
}

// A new element gets a line of its own, indented as the folder's children
// (or one step in from the closing tag in an empty folder); a closing tag
// that shares its line with other text keeps the element in front of it.
TEST(CreationInsert, NewElementsGetTheirOwnIndentedLine)
{
    const QString app = QStringLiteral("<menu:application  uid=\"0x2000ABCD\"/>");
    const struct
    {
        const char *what;
        QString body; // the root's children, between its start and closing tags
        // The white space in front of the root's closing tag. It is kept apart from body because
        // it must still stand there, unchanged, after the new line has gone in before it.
        QString closing;
        QString expectedBody;
    } cases[] = {
        {"blanks", "    <menu:application uid=\"0x1\"/>\r\n", "  ",
         "    <menu:application uid=\"0x1\"/>\r\n    " + app + "\r\n"},
        {"tabs", "\t\t<menu:application uid=\"0x1\"/>\r\n", "\t",
         "\t\t<menu:application uid=\"0x1\"/>\r\n\t\t" + app + "\r\n"},
        {"children deeper than one step",
         "      <menu:application uid=\"0x1\"\r\n"
         "          short_name=\"Two lines\"/>\r\n",
         "",
         "      <menu:application uid=\"0x1\"\r\n          short_name=\"Two lines\"/>\r\n      " +
             app + "\r\n"},
        {"after a comment", "  <menu:application uid=\"0x1\"/>\r\n  <!-- the end -->\r\n", "",
         "  <menu:application uid=\"0x1\"/>\r\n  <!-- the end -->\r\n  " + app + "\r\n"},
        {"empty folder, tabs", "", "\t", "\t\t" + app + "\r\n"},
        {"closing tag behind a child", "  <menu:application uid=\"0x1\"/>", "",
         "  <menu:application uid=\"0x1\"/>" + app},
    };
    for (const auto &c : cases) {
        const QString &head = kMatrixHead;
        const QString &tail = kMatrixTail;
        Menu m(head + c.body + c.closing + tail);
        const auto r = m.app(appWithUid(QStringLiteral("0x2000abcd")));
        ASSERT_TRUE(r.ok()) << c.what << r.error().toStdString();
        EXPECT_EQ(m.doc.text(), head + c.expectedBody + c.closing + tail) << c.what;
        EXPECT_EQ(elementAt(m.doc, r.value()), app) << c.what;
        m.expectFreshScanAgrees();
    }
}

TEST(CreationInsert, SecondDefaultFolderTakesOverAndPositionsFollow)
{
    // Shown: folder A; the old default folder lies after it in the text.
    Menu m(kSmallMenu, {1});
    const auto r = m.folder([] {
        NewItemFields f = folderNamed(QStringLiteral("D"));
        f.makeDefault = true;
        return f;
    }());
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().removedDefault);
    // The tiles shown are those of A, which all lie before the old default folder, so removing the
    // attribute there moves none of them.
    EXPECT_FALSE(r.value().otherTilesChanged);
    // The real attribute went with its white space; the commented one stays.
    EXPECT_TRUE(
        m.doc.text().contains(QStringLiteral("<menu:folder short_name=\"Inst\" long_name=\"L\">")));
    EXPECT_TRUE(m.doc.text().contains(QStringLiteral("<!-- <menu:folder default=\"1\"> -->")));
    // One of the two is the attribute of the new folder, the other the one inside the comment; a
    // third would mean that the old default was still in place.
    EXPECT_EQ(m.doc.text().count(QStringLiteral("default=\"1\"")), 2);
    m.expectFreshScanAgrees();

    // Shown: the root, whose tiles after the old default move back.
    Menu root(kSmallMenu);
    const auto r2 = root.folder([] {
        NewItemFields f = folderNamed(QStringLiteral("D"));
        f.makeDefault = true;
        return f;
    }());
    ASSERT_TRUE(r2.ok());
    // The old default folder's "<" stays, but the end of its element moves.
    EXPECT_TRUE(r2.value().otherTilesChanged);
    // The new folder goes in behind Inst, so its own position depends on the removal as well: the
    // line break, six blanks and default="1" are 2 + 6 + 11 = 19 characters, and whatever lies
    // behind them stands 19 characters earlier.
    root.expectFreshScanAgrees();

    // Shown: the folder holding the old default attribute in its own tag.
    Menu inner(kSmallMenu, {4});
    const auto r3 = inner.folder([] {
        NewItemFields f = folderNamed(QStringLiteral("D"));
        f.makeDefault = true;
        return f;
    }());
    ASSERT_TRUE(r3.ok());
    // The attribute stood in the start tag of the shown folder itself, so here the start of the
    // current range and the tile of Deep move back, not just what follows the folder.
    EXPECT_TRUE(r3.value().otherTilesChanged);
    inner.expectFreshScanAgrees();
}

TEST(CreationInsert, HiddenUidLeavesTheListsAndMarksThemChanged)
{
    Menu m(kSmallMenu);
    // The matrix template lists 2001A94C in the 0xa list.
    ASSERT_TRUE(m.hidden.containsUid(u"2001a94c"));
    ASSERT_FALSE(m.hidden.isChanged());
    const auto r = m.app(appWithUid(QStringLiteral("2001a94c"), QStringLiteral("中文")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().element,
              QStringLiteral("<menu:application  short_name=\"中文\" uid=\"0x2001A94C\"/>"));
    EXPECT_TRUE(r.value().hiddenUidRemoved);
    EXPECT_FALSE(m.hidden.containsUid(u"2001a94c"));
    EXPECT_TRUE(m.hidden.isChanged());
    // The UID has to be off the lists before the item is judged as a tile, or the new shortcut
    // would count as hidden and get no index.
    EXPECT_GE(r.value().tileIndex, 0);
    m.expectFreshScanAgrees();

    // A UID not listed leaves the text and the flag alone.
    Menu other(kSmallMenu);
    const QString hiddenBefore = other.hidden.text();
    ASSERT_TRUE(other.app(appWithUid(QStringLiteral("0x1234ABCD"))).ok());
    EXPECT_EQ(other.hidden.text(), hiddenBefore);
    EXPECT_FALSE(other.hidden.isChanged());
}

TEST(CreationInsert, SystemUidIsWrittenButNotATile)
{
    Menu m(kSmallMenu);
    // Set after the Menu has scanned the text, which leaves state valid because no application in
    // kSmallMenu has this UID. The later creation and the fresh scan both see the setting.
    m.scanner.setSystemUids(QStringLiteral("0x1234ABCD"));
    const int tilesBefore = int(m.state.tiles.size());
    const auto r = m.app(appWithUid(QStringLiteral("1234abcd")));
    ASSERT_TRUE(r.ok());
    // -1 stands for an element that is in the text but not shown. Callers must test for it before
    // using the index to look up or select a tile.
    EXPECT_EQ(r.value().tileIndex, -1);
    EXPECT_EQ(m.state.tiles.size(), tilesBefore);
    EXPECT_TRUE(m.doc.text().contains(r.value().element));
    m.expectFreshScanAgrees();
}

// The reverse of the matrix rule: digits typed in upper case are written in lower case and get no
// prefix, so 1234ABCD becomes uid="1234abcd". The folder is opened with the closing tag of its own
// dialect.
TEST(CreationInsert, AppshellKeepsLowerCaseDigitsAndOpensSelfClosingFolder)
{
    Menu m(kAppshellMenu, {1}, HiddenUidList::Kind::Appshell);
    ASSERT_FALSE(m.doc.isMatrix());
    const auto r = m.app(appWithUid(QStringLiteral("1234ABCD"), QStringLiteral("x")));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_TRUE(m.doc.text().contains(
        QStringLiteral("<appshell:folder short_name=\"S\"><appshell:application  short_name=\"x\" "
                       "uid=\"1234abcd\"/>"
                       "</appshell:folder>")));
    m.expectFreshScanAgrees();
    EXPECT_FALSE(m.app(appWithUid(QStringLiteral("0x1234abcd"))).ok());
}

// ---- entity names ---------------------------------------------------------------

namespace {

// Languages of our own: 01 Chinese texts, 16 Greek, 31 Thai, 37 Arabic.
struct Languages
{
    // Removes the files when this object goes, so a test keeps it as a local variable for as long
    // as it works with the catalog.
    QTemporaryDir dir;
    // The order of the list gives the indexes the tests use for the catalog's languages: 0 is code
    // 01, 1 is 16, 2 is 31 and 3 is 37.
    explicit Languages(DtdCatalog &catalog)
    {
        const QList<std::pair<QString, QString>> files = {
            {QStringLiteral("01"), QStringLiteral("<!ENTITY qtn_apps_1_short \"应用\">\n"
                                                  "<!ENTITY qtn_apps_2_short \"游戏\">\n")},
            {QStringLiteral("16"), QStringLiteral("<!-- qtn_apps_9_short \"comment\" -->\n"
                                                  "<!ENTITY qtn_apps_4_short \"Παιχνίδια\">\n")},
            {QStringLiteral("31"), QStringLiteral("<!ENTITY qtn_apps_1_short \"เกม\">\n")},
            {QStringLiteral("37"), QStringLiteral("<!ENTITY qtn_apps_1_short \"ألعاب\">\n")},
        };
        QList<DtdSource> sources;
        for (const auto &[code, text] : files) {
            const QString path = dir.filePath(code + QStringLiteral("/loc_tmp.dtd"));
            testsupport::writeAll(path, text.toUtf8());
            sources.append({code, path});
        }
        EXPECT_TRUE(catalog.loadLanguages(sources).ok());
        catalog.setCurrentLanguage(0);
    }
};

} // namespace

TEST(CreationEntities, IdentifiersFromTheNextNumber)
{
    DtdCatalog catalog;
    Languages langs(catalog);
    const int n = catalog.nextEntityNumber();
    // Language 01, the current one, uses the numbers 1 and 2, so 3 comes next. Neither the 4 in
    // language 16 nor the 9 that stands only in a comment there pushes it higher.
    EXPECT_EQ(n, 3);
    const EntityIdentifiers folderIds = newEntityIdentifiers(n, CreationMode::Folder);
    EXPECT_EQ(folderIds.shortId, QStringLiteral("qtn_folder_3_short"));
    EXPECT_EQ(folderIds.listId, QStringLiteral("qtn_folder_3_list"));
    EXPECT_EQ(folderIds.titleId, QStringLiteral("qtn_folder_3_title"));
    const EntityIdentifiers appIds = newEntityIdentifiers(12, CreationMode::Application);
    EXPECT_EQ(appIds.shortId, QStringLiteral("qtn_apps_12_short"));
    EXPECT_EQ(appIds.listId, QStringLiteral("qtn_apps_12_list"));

    // A number above 0 wins over the typed name, so x is ignored here. With 0 the typed name is
    // put into the identifier, as with Games below, unless it is empty, already an entity or not
    // in Latin letters; then the placeholder NAME takes its place.
    const SimpleNames numbered = quickEntityNames(7, QStringLiteral("x"));
    EXPECT_EQ(numbered.shortName, QStringLiteral("&qtn_fldr_7_short;"));
    EXPECT_EQ(numbered.longName, QStringLiteral("&qtn_fldr_7_list;"));
    EXPECT_EQ(numbered.titleName, QStringLiteral("&qtn_fldr_7_title;"));
    for (const char *typed : {"", "&qtn_x;", "Новая папка"})
        EXPECT_EQ(quickEntityNames(0, QString::fromUtf8(typed)).shortName,
                  QStringLiteral("&qtn_fldr_NAME_short;"));
    EXPECT_EQ(quickEntityNames(0, QStringLiteral("Games")).titleName,
              QStringLiteral("&qtn_fldr_Games_title;"));
}

TEST(CreationEntities, FolderWithNamesInFourLanguages)
{
    Menu m(kSmallMenu, {1});
    Languages langs(m.catalog);
    NewItemFields f;
    // With dtdFace set, the element carries references made from the identifiers, and the texts in
    // groups go into the catalog instead. The mode is left at its default, which makes a folder.
    f.dtdFace = true;
    const EntityIdentifiers ids =
        newEntityIdentifiers(m.catalog.nextEntityNumber(), CreationMode::Folder);
    f.shortId = ids.shortId;
    f.listId = ids.listId;
    f.titleId = ids.titleId;
    // Each group holds the language index, the grid name, the list name and the title. The second
    // has no title: that is no reason to ask or refuse, and language 1 simply gets no title
    // entity. Language 3 has no group and must stay unmodified.
    f.groups = {{0, QStringLiteral("文件夹"), QStringLiteral("文件夹列表"), QStringLiteral("标题")},
                {1, QStringLiteral("Φάκελος"), QStringLiteral("Λίστα"), {}},
                {2, QStringLiteral("โฟลเดอร์"), QStringLiteral("รายการ"), QStringLiteral("หัวข้อ")}};
    const auto r = m.folder(f);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(
        r.value().element,
        QStringLiteral(
            "<menu:folder short_name=\"&qtn_folder_3_short;\" long_name=\"&qtn_folder_3_list;\""
            " title_name=\"&qtn_folder_3_title;\" />"));
    EXPECT_EQ(r.value().changedLanguages, (QList<int>{0, 1, 2}));
    EXPECT_EQ(m.catalog.findEntityValue(QStringLiteral("qtn_folder_3_short"), 0),
              QStringLiteral("文件夹"));
    EXPECT_EQ(m.catalog.findEntityValue(QStringLiteral("qtn_folder_3_title"), 0),
              QStringLiteral("标题"));
    EXPECT_EQ(m.catalog.findEntityValue(QStringLiteral("qtn_folder_3_list"), 1),
              QStringLiteral("Λίστα"));
    EXPECT_FALSE(m.catalog.findEntity(1, QStringLiteral("qtn_folder_3_title")).has_value());
    EXPECT_EQ(m.catalog.findEntityValue(QStringLiteral("qtn_folder_3_title"), 2),
              QStringLiteral("หัวข้อ"));
    EXPECT_FALSE(m.catalog.language(3).modified);
    EXPECT_TRUE(m.catalog.language(0).modified);
    m.expectFreshScanAgrees();
}

// A group with only one of the two names typed names the item in both;
// only a group with neither typed is asked about, and is left out.
TEST(CreationEntities, MissingNamesAskThenGoOn)
{
    Menu m(kSmallMenu);
    Languages langs(m.catalog);
    NewItemFields f;
    f.mode = CreationMode::Application;
    f.uidOrUrl = QStringLiteral("1234abcd");
    f.dtdFace = true;
    f.shortId = QStringLiteral("qtn_apps_5_short");
    f.listId = QStringLiteral("qtn_apps_5_list");
    f.groups = {
        {0, QStringLiteral("应用"), {}, {}}, {1, {}, {}, {}}, {3, {}, QStringLiteral("قائمة"), {}}};
    const QList<Message> questions = missingNameQuestions(f, m.catalog);
    // Only the group of language 1 has neither name, so it alone raises a question. Language 2 has
    // no group at all and is not asked about. The label is formed from the code 16, not from the
    // Greek texts in that file.
    ASSERT_EQ(questions,
              QList<Message>{Message(msg::EditMissingName, QStringLiteral("(16)Русский"))});
    EXPECT_EQ(questions.first().kind(), MessageKind::Notice);
    const QString before = m.doc.text();
    // Unconfirmed, the question is a refusal of the same language.
    const auto refused = m.app(f);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(),
              Message(msg::EditMissingNameRefused, QStringLiteral("(16)Русский")));
    EXPECT_EQ(refused.kind(), MessageKind::Refused);
    EXPECT_EQ(m.doc.text(), before);
    EXPECT_FALSE(m.catalog.language(3).modified);

    // The same fields are sent again with only this flag added, which turns the refusal into
    // consent: languages 0 and 3 are written and language 1 is passed over.
    f.confirmedMissingNames = true;
    const auto r = m.app(f);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(
        r.value().element,
        QStringLiteral(
            "<menu:application  long_name=\"&qtn_apps_5_list;\" short_name=\"&qtn_apps_5_short;\""
            " uid=\"0x1234ABCD\"/>"));
    EXPECT_EQ(r.value().changedLanguages, (QList<int>{0, 3}));
    // The single typed name serves for both identifiers, whichever of the two it was: language 0
    // had only the grid name, language 3 only the list name.
    const struct
    {
        const char *id;
        int language;
        const char *text;
    } declared[] = {
        {"qtn_apps_5_short", 0, "应用"},
        {"qtn_apps_5_list", 0, "应用"},
        {"qtn_apps_5_short", 3, "قائمة"},
        {"qtn_apps_5_list", 3, "قائمة"},
    };
    for (const auto &d : declared)
        EXPECT_EQ(m.catalog.findEntityValue(QString::fromLatin1(d.id), d.language),
                  QString::fromUtf8(d.text))
            << d.id << " " << d.language;
    EXPECT_FALSE(m.catalog.findEntity(1, QStringLiteral("qtn_apps_5_short")).has_value());
    m.expectFreshScanAgrees();
}

// One set of fields is carried through three refusals, each step mending the fault before it:
// first no list identifier, then one with a blank in it, then a quote in a text. The quote would
// end the entity's value early. No step may leave a trace in the catalog or the document.
TEST(CreationEntities, RefusalsOfTheDtdFace)
{
    Menu m(kSmallMenu);
    Languages langs(m.catalog);
    NewItemFields f;
    f.dtdFace = true;
    f.shortId = QStringLiteral("qtn_x_short");
    EXPECT_EQ(m.folder(f).message(), Message(msg::EditMissingIdentifiers));
    f.listId = QStringLiteral("bad id");
    f.groups = {{0, QStringLiteral("a"), QStringLiteral("b"), {}}};
    EXPECT_FALSE(m.folder(f).ok());
    f.listId = QStringLiteral("qtn_x_list");
    f.groups = {{0, QStringLiteral("a\"b"), QStringLiteral("b"), {}}};
    EXPECT_EQ(m.folder(f).message(), Message(msg::DtdQuoteInText));
    EXPECT_FALSE(m.catalog.language(0).modified);
    EXPECT_FALSE(m.doc.modified());
}

// Both identifiers are the same and already declared in language 01. Its line has to be replaced
// rather than a new one added, and the second identifier must not add one either, so exactly one
// line with that name remains.
TEST(CreationEntities, ExistingIdentifierGetsTheNewTextOnce)
{
    Menu m(kSmallMenu);
    Languages langs(m.catalog);
    NewItemFields f;
    f.dtdFace = true;
    f.shortId = QStringLiteral("qtn_apps_1_short");
    f.listId = QStringLiteral("qtn_apps_1_short");
    f.groups = {{0, QStringLiteral("新的"), QStringLiteral("新的"), {}}};
    ASSERT_TRUE(m.folder(f).ok());
    const QStringList &lines = m.catalog.language(0).lines();
    EXPECT_EQ(lines.filter(QStringLiteral("qtn_apps_1_short")).size(), 1);
    EXPECT_EQ(m.catalog.findEntityValue(QStringLiteral("qtn_apps_1_short"), 0),
              QStringLiteral("新的"));
}

// Application mode of the DTD face: an identifier given alone is still
// checked, and without identifiers the name fields name the item (a URL
// item keeps the address tail the URL field wrote into its grid name).
TEST(CreationEntities, ApplicationNamesWithoutIdentifiers)
{
    Menu m(kSmallMenu);
    Languages langs(m.catalog);
    NewItemFields url;
    url.mode = CreationMode::Application;
    url.dtdFace = true;
    url.uidOrUrl = QStringLiteral("http://example.com/");
    url.shortName = QStringLiteral("example.com");
    const auto r = m.app(url);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(
        r.value().element,
        QStringLiteral("<menu:url  short_name=\"example.com\"  url=\"http://example.com/\"/>"));
    EXPECT_TRUE(r.value().changedLanguages.isEmpty());

    // Names typed for the languages without identifiers to carry them are
    // refused with a message, not dropped.
    NewItemFields named = url;
    // Still no identifiers, but now there are texts that would need them. The creation stops
    // before the document or the catalog is touched.
    named.groups = {{0, QStringLiteral("Nokia"), QStringLiteral("Nokia site"), {}}};
    const QString unnamed = m.doc.text();
    EXPECT_EQ(m.app(named).message(), Message(msg::EditNamesWithoutIdentifiers));
    EXPECT_EQ(m.doc.text(), unnamed);
    EXPECT_FALSE(m.catalog.language(0).modified);

    NewItemFields app = appWithUid(QStringLiteral("1234abcd"));
    app.dtdFace = true;
    // The blank makes the identifier invalid, and it is refused although the shortcut could do
    // without identifiers altogether.
    app.shortId = QStringLiteral("a b");
    const QString before = m.doc.text();
    EXPECT_FALSE(m.app(app).ok());
    EXPECT_EQ(m.doc.text(), before);
}

// Appshell documents keep their hidden-UID lists when a shortcut is made.
TEST(CreationInsert, AppshellShortcutLeavesTheHiddenListAlone)
{
    Menu m(kAppshellMenu, {}, HiddenUidList::Kind::Appshell);
    ASSERT_TRUE(m.hidden.hideUid(u"1234abcd", false, HiddenUidList::Kind::Appshell).ok());
    // Hiding the UID is part of the setup and changes the lists, so the flag is cleared here; what
    // isChanged() says at the end then concerns the creation alone.
    m.hidden.setChanged(false);
    const QString hiddenBefore = m.hidden.text();
    ASSERT_TRUE(m.app(appWithUid(QStringLiteral("1234abcd"))).ok());
    EXPECT_EQ(m.hidden.text(), hiddenBefore);
    EXPECT_FALSE(m.hidden.isChanged());
}
