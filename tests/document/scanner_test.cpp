/*
 * Checks how menu text is loaded, recognised and split into tiles, and how folders are entered and
 * left. MenuDocument turns bytes into text with uniform line ends; MenuScanner scans that text and
 * keeps the resulting tiles and the current range, whose positions are offsets into doc.text().
 * FolderNavigation works on a scanner passed to it, so each successful step into or out of a
 * folder replaces the tiles that the next check reads, and tile indexes hold just for the folder
 * shown at that moment. The input ranges from short strings to sample files and whole phone menus.
 */
#include "document/menudocument.h"
#include "document/scanner.h"
#include "grid/foldernavigation.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::dataPath;

namespace {

// The bytes need not be UTF-8: decodeMenuBytes settles the encoding, and tests also pass
// Windows-1251 text and binary data through here. No file is read; "mem.xml" merely serves as the
// document's path.
MenuDocument docFromUtf8(const QByteArray &bytes)
{
    MenuDocument doc;
    doc.loadText(MenuDocument::decodeMenuBytes(bytes), QStringLiteral("mem.xml"));
    return doc;
}

// Uses EXPECT because an ASSERT cannot be used in a function that returns a value. After a failed
// load the calling test goes on with the document as loadFile left it.
MenuDocument loadOrFail(const QString &path)
{
    MenuDocument doc;
    const Status s = doc.loadFile(path);
    EXPECT_TRUE(s.ok()) << s.error().toStdString();
    return doc;
}

// Returns the start tag of each tile in tile order, so that tests can compare a scan with readable
// text instead of offsets.
QStringList tileTags(const MenuDocument &doc, const MenuScanner &scanner)
{
    QStringList tags;
    for (const TileRecord &t : scanner.tiles()) {
        // A tile's position is that of its "<", and the first ">" from there ends the tag, so
        // attribute values in the samples must not contain ">". With "<" at 10 and ">" at 13 the
        // length is 13 + 1 - 10 = 4.
        const int gt = int(doc.text().indexOf(QLatin1Char('>'), t.position));
        tags << doc.text().mid(t.position, gt + 1 - t.position);
    }
    return tags;
}

} // namespace

TEST(MenuDocumentLoad, LineEndsBecomeCrLfAndByteOrderMarkIsDropped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xml"));
    // Holds the three kinds of line end and a last line without one. Each becomes CR LF, and the
    // last line gains one as well.
    testsupport::writeAll(path, QByteArray("\xEF\xBB\xBF<a>\n<b>\r<c>\r\n<d>"));
    MenuDocument doc = loadOrFail(path);
    EXPECT_EQ(doc.text(), QStringLiteral("<a>\r\n<b>\r\n<c>\r\n<d>\r\n"));
    // Changing the line ends while loading does not count as an edit.
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.path(), path);
}

TEST(MenuDocumentLoad, OneLeadingMarkGoesWhetherRealOrConverted)
{
    // A "?" first is what an 8-bit conversion made of a byte-order mark.
    EXPECT_EQ(docFromUtf8("?<a/>").text(), QStringLiteral("<a/>\r\n"));
    // Just one mark is taken off: the real byte-order mark goes, and the "?" after it is then
    // ordinary text.
    EXPECT_EQ(docFromUtf8("\xEF\xBB\xBF?<a/>").text(), QStringLiteral("?<a/>\r\n"));
    // The byte FF cannot occur in UTF-8, so the text is read as Windows-1251, where it is a
    // letter. The "?" is no longer first and stays.
    EXPECT_EQ(docFromUtf8("\xFF?<a/>").text(), QStringLiteral("\u044F?<a/>\r\n"))
        << "a Windows-1251 text keeps its first letter";
}

TEST(MenuDocumentLoad, NonUtf8FileIsReadAsWindows1251)
{
    // C8 would open a two-byte UTF-8 sequence, but E3 is not a continuation byte. The text is
    // therefore invalid as UTF-8 and falls back to Windows-1251, which gives the four Cyrillic
    // letters.
    const MenuDocument doc =
        docFromUtf8(QByteArray("<menu:folder short_name=\"\xC8\xE3\xF0\xFB\"/>"));
    EXPECT_TRUE(doc.text().contains(QStringLiteral("Игры")));
}

TEST(MenuDocumentLoad, KeepsCharactersOutsideCyrillic)
{
    // Valid UTF-8 must not pass through an 8-bit code page on its way in, since Windows-1251 has
    // no place for Chinese, Greek, Thai or Arabic letters.
    const MenuDocument doc =
        docFromUtf8(QStringLiteral("<x short_name=\"游戏 Παιχνίδια เกม ألعاب\"/>").toUtf8());
    EXPECT_TRUE(doc.text().contains(QStringLiteral("游戏 Παιχνίδια เกม ألعاب")));
}

TEST(MenuDocumentLoad, RefusesMissingAndOversizedFiles)
{
    MenuDocument doc;
    // Content loaded beforehand makes it visible at the end that neither refused load replaced it.
    doc.loadText(QStringLiteral("<kept/>"), QStringLiteral("kept.xml"));
    EXPECT_FALSE(doc.loadFile(QStringLiteral("/nonexistent/matrixmenudata.xml")).ok());

    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.xml"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing gives the file its 50 MiB without the test having to write that much data.
    ASSERT_TRUE(f.resize(50LL * 1024 * 1024));
    f.close();
    const Status s = doc.loadFile(big);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.error().contains(QStringLiteral("32")));
    EXPECT_EQ(doc.text(), QStringLiteral("<kept/>"))
        << "a refused file must leave the document alone";
}

// The word "matrixmenudata" alone does not decide: it goes with Matrix in a DOCTYPE, but inside an
// icon path of an appshell tag the text stays Appshell. Empty text also counts as Appshell.
TEST(MenuDialectDetection, FollowsTheText)
{
    struct Case
    {
        const char *text;
        MenuDialect expected;
    } cases[] = {
        {"<menu:folder>", MenuDialect::Matrix},
        {"<menu:application uid=\"0x1\"/>", MenuDialect::Matrix},
        {"<!DOCTYPE xcfwml SYSTEM \"matrixmenudata.dtd\">", MenuDialect::Matrix},
        {"<appshell:folder>", MenuDialect::Appshell},
        {"<appshell:folder icon_file=\"z:\\matrixmenudata.mif\"/>", MenuDialect::Appshell},
        {"", MenuDialect::Appshell},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detectDialect(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MenuDialect, UidDigitsFollowTheNotation)
{
    // Matrix writes the uid with a 0x prefix and Appshell without one; the result is the bare
    // digits in both cases, so uids from either dialect can be compared.
    EXPECT_EQ(uidDigits(u"<menu:application uid=\"0x101F4CCE\"/>", MenuDialect::Matrix),
              QStringLiteral("101F4CCE"));
    EXPECT_EQ(uidDigits(u"<appshell:application uid=\"101F4CCE\"/>", MenuDialect::Appshell),
              QStringLiteral("101F4CCE"));
    // A tag without a uid gives an empty string, which callers must expect for folders.
    EXPECT_EQ(uidDigits(u"<menu:folder short_name=\"x\">", MenuDialect::Matrix), QString());
    EXPECT_EQ(uidDigits(u"uid=\"0x12", MenuDialect::Matrix), QStringLiteral("12"))
        << "near the end: shorter";
}

// Gives each test a freshly loaded sample and a scanner with its default options, which filter out
// hidden and system items. The tile indexes used in the tests refer to the order that the root
// scan below lists.
class ScanBasics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = loadOrFail(dataPath(QStringLiteral("menu/scan_basics.xml")));
        // The uids are separated by commas and may come with or without the 0x prefix.
        scanner.setSystemUids(QStringLiteral("10207a28,0xe48a4509,0x2001ae70"));
    }
    MenuDocument doc;
    MenuScanner scanner;
};

// A flag is a word of the flags value: combined values hide by their words,
// and words that merely contain a flag's name hide nothing.
TEST(ScanFlags, FlagsAreWordsOfTheFlagsValue)
{
    MenuScanner scanner;
    // The second value tells whether the tag is shown. The words "hidden" and "missing" hide an
    // item and "lock_delete" does not; "xflags" and "long_name" are other attributes, so their
    // values have no say.
    const std::pair<const char *, bool> tags[] = {
        {"<menu:application uid=\"0x1\" flags=\"hidden\"/>", false},
        {"<menu:application uid=\"0x1\" flags=\"hidden lock_delete\"/>", false},
        {"<menu:application uid=\"0x1\" flags=\"lock_delete missing\"/>", false},
        {"<menu:application uid=\"0x1\" flags=\"lock_delete\"/>", true},
        {"<menu:application uid=\"0x1\" flags=\"unhidden\"/>", true},
        {"<menu:application uid=\"0x1\" xflags=\"hidden\"/>", true},
        {"<menu:application uid=\"0x1\" long_name=\"hidden\"/>", true},
    };
    for (const auto &[tag, shown] : tags)
        EXPECT_EQ(scanner.isShownByFlags(QString::fromLatin1(tag)), shown) << tag;
}

TEST_F(ScanBasics, RootListsDirectChildrenInTextOrder)
{
    const ScanOutcome outcome = scanner.scanRoot(doc);
    EXPECT_FALSE(outcome.overflow);
    // Nested elements such as Inner are absent, because a scan lists one level. The last entry
    // shows that the hidden flag removes items but not folders.
    const QStringList expected = {
        QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>"),
        QStringLiteral("<menu:folder short_name=\"Games\">"),
        QStringLiteral("<menu:folder short_name=\"Empty\"/>"),
        QStringLiteral("<menu:application uid=\"0x44444444\" flags=\"lock_delete\"/>"),
        QStringLiteral("<menu:url short_name=\"Site\" url=\"http://example.com/x\"/>"),
        QStringLiteral("<menu:suite short_name=\"Music\"/>"),
        QStringLiteral("<menu:folder flags=\"hidden\" short_name=\"Hid\">"),
    };
    EXPECT_EQ(tileTags(doc, scanner), expected);
    QVector<ElementKind> kinds;
    for (const TileRecord &t : scanner.tiles())
        kinds << t.kind;
    // An application and a suite are both of kind Item, while a URL has a kind of its own.
    EXPECT_EQ(kinds, (QVector<ElementKind>{ElementKind::Item, ElementKind::Folder,
                                           ElementKind::Folder, ElementKind::Item, ElementKind::Url,
                                           ElementKind::Item, ElementKind::Folder}));
    // The range covers what lies between the root's tags. The searched text is 13 characters long,
    // so adding 13 gives the first position after the start tag; the end is the "<" of the last
    // closing tag.
    const int rootStart = int(doc.text().indexOf(QStringLiteral("root_level;\">"))) + 13;
    const int rootEnd = int(doc.text().lastIndexOf(QStringLiteral("</menu:folder>")));
    EXPECT_EQ(scanner.currentRange(), FolderRange::of(rootStart, rootEnd));
}

TEST_F(ScanBasics, OptionsOffShowHiddenMissingAndSystemItems)
{
    // The options are set before the scan because they act while tiles are collected. The three
    // filtered items then join the seven of the default scan.
    scanner.options.hideHidden = false;
    scanner.options.hideSystem = false;
    scanner.scanRoot(doc);
    EXPECT_EQ(scanner.tiles().size(), 10);
}

TEST_F(ScanBasics, HiddenUidTextFiltersItems)
{
    // The uids stand in a quoted, comma-separated list without the 0x prefix. Both belong to items
    // shown by default, so seven tiles become five.
    scanner.setHiddenText(QStringLiteral("[Main]\r\n0x1 string \"101F4CCE,44444444\"\r\n"));
    scanner.scanRoot(doc);
    EXPECT_FALSE(tileTags(doc, scanner).join(QString()).contains(QStringLiteral("0x101F4CCE")));
    EXPECT_EQ(scanner.tiles().size(), 5);
}

TEST_F(ScanBasics, FolderExtentsEndAtTheirOwnClosingTag)
{
    scanner.scanRoot(doc);
    // Tile 1 is Games. Its nested Inner folder closes itself and so must not use up the closing
    // tag that belongs to Games.
    const ElementText games = scanner.elementExtent(doc, 1);
    EXPECT_TRUE(games.isFolder);
    EXPECT_TRUE(games.text.startsWith(QStringLiteral("<menu:folder short_name=\"Games\">")));
    EXPECT_TRUE(games.text.endsWith(
        QStringLiteral("<menu:folder short_name=\"Inner\"/>\r\n  </menu:folder>")));

    // A self-closing folder ends with its own tag; looking for a closing tag would run on into the
    // elements after it.
    const ElementText empty = scanner.elementExtent(doc, 2);
    EXPECT_EQ(empty.text, QStringLiteral("<menu:folder short_name=\"Empty\"/>"));

    // The last tile: up to its closing tag, the filtered item after it left out.
    const ElementText last = scanner.elementExtent(doc, 6);
    EXPECT_TRUE(last.text.endsWith(QStringLiteral("0x66666666\"/>\r\n  </menu:folder>")));
    EXPECT_FALSE(last.text.contains(QStringLiteral("55555555")));

    const ElementText item = scanner.elementExtent(doc, 0);
    EXPECT_FALSE(item.isFolder);
    EXPECT_EQ(item.text, QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>"));
}

TEST_F(ScanBasics, EnteringAndLeavingFolders)
{
    FolderNavigation nav(scanner);
    nav.showRoot(doc);
    const FolderRange root = scanner.currentRange();

    ASSERT_TRUE(nav.enterFolder(doc, 1).ok());
    // The stack holds the ranges of the folders above the current one, so one step down from the
    // root leaves just the root's range on it.
    EXPECT_EQ(scanner.folderStack(), QVector<FolderRange>{root});
    EXPECT_EQ(tileTags(doc, scanner),
              (QStringList{QStringLiteral("<menu:application uid=\"0x22222222\"/>"),
                           QStringLiteral("<menu:folder short_name=\"Inner\"/>")}));

    // A self-closing folder holds nothing: its range is inverted.
    ASSERT_TRUE(nav.enterFolder(doc, 1).ok());
    EXPECT_TRUE(scanner.tiles().isEmpty());
    EXPECT_GT(scanner.currentRange().start, scanner.currentRange().end);

    // Starts at -1 so that the check proves goUp wrote it. It receives the index of the folder
    // just left, here Inner as tile 1 of Games, which lets the caller select it again.
    int select = -1;
    ASSERT_TRUE(nav.goUp(doc, &select).ok());
    EXPECT_EQ(select, 1);
    EXPECT_EQ(scanner.tiles().size(), 2);
    EXPECT_TRUE(nav.canGoUp());
    EXPECT_TRUE(FolderNavigation::parentStartTag(doc, scanner.currentRange())
                    .contains(QStringLiteral("Games")));

    // Returns to the root whatever the depth: the stack is emptied and the root's range and seven
    // tiles are back.
    nav.toRoot(doc);
    EXPECT_FALSE(nav.canGoUp());
    EXPECT_EQ(scanner.currentRange(), root);
    EXPECT_EQ(scanner.tiles().size(), 7);

    // Tile 0 is an application and 99 is beyond the list. Both are refused without touching the
    // stack, so there is still nothing to go up to.
    EXPECT_FALSE(nav.enterFolder(doc, 0).ok()) << "an application is not a folder";
    EXPECT_FALSE(nav.enterFolder(doc, 99).ok());
    EXPECT_FALSE(nav.canGoUp());
}

TEST_F(ScanBasics, MenuModeReportsFolderBoundaries)
{
    scanner.scanRoot(doc);
    // Saved to show at the end that menuScan merely reports: it must not disturb the tiles or the
    // last folder end of the scan before it.
    const int lastFolderEnd = scanner.lastFolderEnd();
    const auto tilesBefore = scanner.tiles();
    const QVector<FolderReport> reports = scanner.menuScan(doc, scanner.currentRange());
    QVector<FolderReport::Kind> kinds;
    for (const FolderReport &r : reports)
        kinds << r.kind;
    // Games opens, its nested Inner opens and closes, and Games closes; then come Empty and Hid,
    // each as a start and an end. A self-closing folder thus gives the same pair of reports as any
    // other.
    EXPECT_EQ(kinds, (QVector<FolderReport::Kind>{FolderReport::TopStart, FolderReport::NestedStart,
                                                  FolderReport::NestedEnd, FolderReport::TopEnd,
                                                  FolderReport::TopStart, FolderReport::TopEnd,
                                                  FolderReport::TopStart, FolderReport::TopEnd}));
    EXPECT_TRUE(reports[1].tag.contains(QStringLiteral("Inner")));
    // The position of an end report lies just past the folder, so the text before it is the
    // closing piece: two characters for "/>", 14 for "</menu:folder>".
    EXPECT_EQ(doc.text().mid(reports[2].position - 2, 2), QStringLiteral("/>"));
    EXPECT_EQ(doc.text().mid(reports[3].position - 14, 14), QStringLiteral("</menu:folder>"));
    EXPECT_EQ(scanner.lastFolderEnd(), lastFolderEnd);
    EXPECT_EQ(scanner.tiles(), tilesBefore);
}

// Every text without a readable root shows no tiles, and the diagnosis says
// what was not found and on which line (lines count from 1).
TEST(ScanRoot, TextsWithoutAReadableRootSayWhy)
{
    using P = RootDiagnosis::Problem;
    // A folder is the root when its start tag ends with this marker. In the second case below an
    // id follows the marker, and no root is found.
    const QByteArray root = "<menu:folder short_name=\"&qtn_fldr_root_level;\">";
    struct Case
    {
        const char *name;
        // A QByteArray because two of the texts contain zero bytes, which would end a plain C
        // string; those are built with an explicit length.
        QByteArray text;
        P problem;
        int line;
    } cases[] = {
        {"no marker", "<menu:folder short_name=\"x\"><menu:application uid=\"0x1\"/></menu:folder>",
         P::NoRoot, 0},
        {"marker not ending the tag",
         "<menu:folder short_name=\"&qtn_fldr_root_level;\" id=\"1\"><menu:application "
         "uid=\"0x1\"/></menu:folder>",
         P::NoRoot, 0},
        {"unclosed root", "<?xml?>\n<menu:data>\n" + root + "\n<menu:application uid=\"0x1\"/>\n",
         P::UnclosedRoot, 3},
        {"unterminated comment inside the root",
         "<menu:data>\n" + root +
             "\n<menu:application uid=\"0x1\"/>\n\n<!-- <menu:application/>\n"
             "</menu:folder>\n</menu:data>\n",
         P::UnclosedComment, 5},
        {"unterminated comment without any \">\"", root + "\n<!-- cut", P::UnclosedComment, 2},
        {"tag cut in the middle", root + "\r\n<menu:application uid=\"0x1\"/>\r\n<menu:appl",
         P::UnclosedTag, 3},
        {"nested folder never closed",
         root +
             "\n<menu:folder short_name=\"a\">\n<menu:application uid=\"0x1\"/>\n</menu:folder>\n",
         P::UnclosedRoot, 1},
        {"empty", "", P::EmptyText, 0},
        {"blanks only", " \r\n\t\r\n", P::EmptyText, 0},
        {"binary", QByteArray("\x00\xff<\x01>\xfe<<>>root_level;\">\x80<", 25), P::UnclosedTag, 1},
        {"random bytes", QByteArray("\x9c\x12\xe4\x7f\x00\x01\xd8\x8e\x41\xc3\x28\xa0\xa1", 13),
         P::NoRoot, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MenuDocument doc = docFromUtf8(c.text);
        MenuScanner scanner;
        scanner.scanRoot(doc);
        EXPECT_FALSE(scanner.currentRange().valid);
        EXPECT_TRUE(scanner.tiles().isEmpty());
        // The diagnosis is static and works from the document alone, so it can be asked without a
        // scan.
        const RootDiagnosis d = MenuScanner::diagnoseRoot(doc);
        EXPECT_EQ(d.problem, c.problem);
        EXPECT_EQ(d.line, c.line);
        EXPECT_FALSE(d.ok());
        EXPECT_FALSE(d.title().isEmpty());
        // The reason says what is missing and where (a damaged file for the
        // command line); the editor's message adds that the pane can mend it.
        const Message reason = d.reason();
        EXPECT_EQ(reason.kind(), MessageKind::Damaged);
        EXPECT_EQ(d.message().key(), msg::ScanProblemInPane);
        // The pane's message carries the whole reason as its first argument, already rendered as
        // text.
        EXPECT_EQ(d.message().argText(0), messages::render(reason, MessageLanguage::English));
        if (c.line > 0) {
            EXPECT_EQ(reason.argText(0), QString::number(c.line));
        }
        // For an unclosed root the second argument names the closing tag that was looked for.
        if (c.problem == P::UnclosedRoot) {
            EXPECT_EQ(reason.argText(1), QStringLiteral("</menu:folder>"));
        }
    }
}

TEST(ScanRoot, TruncatedFileFailsWithoutHangingAndRealMenusPass)
{
    const QString real = testsupport::phonePath(
        QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml"));
    QByteArray bytes = testsupport::readAll(real);
    // Stops here when the file could not be read; half of nothing would fail to scan as well and
    // prove nothing.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(MenuScanner::diagnoseRoot(docFromUtf8(bytes)).ok());
    // The root's closing tag stands near the end of the file, so the first half has an opened root
    // that is not closed.
    bytes.truncate(bytes.size() / 2);
    const MenuDocument doc = docFromUtf8(bytes);
    MenuScanner scanner;
    scanner.scanRoot(doc);
    EXPECT_FALSE(scanner.currentRange().valid);
    EXPECT_FALSE(MenuScanner::diagnoseRoot(doc).ok());
    for (const QString &name :
         QDir(testsupport::phonePath(QStringLiteral("menu"))).entryList(QDir::Files)) {
        const MenuDocument menu =
            loadOrFail(testsupport::phonePath(QStringLiteral("menu/") + name));
        EXPECT_TRUE(MenuScanner::diagnoseRoot(menu).ok()) << name.toStdString();
    }
}

TEST(ScanExtent, CommentedClosingTagAfterAFolderStaysWhole)
{
    // The sample has a closing folder tag inside a comment after the first folder. The extent must
    // end at the real closing tag and take in nothing of the comment.
    const MenuDocument doc = loadOrFail(dataPath(QStringLiteral("menu/commented_close.xml")));
    MenuScanner scanner;
    FolderNavigation nav(scanner);
    nav.showRoot(doc);
    ASSERT_EQ(scanner.tiles().size(), 2);
    const ElementText folder = scanner.elementExtent(doc, 0);
    EXPECT_TRUE(folder.text.endsWith(QStringLiteral("0x10005901\"/>\r\n  </menu:folder>")));
    EXPECT_FALSE(folder.text.contains(QStringLiteral("<!--")));

    auto entered = nav.enterFolder(doc, 0);
    ASSERT_TRUE(entered.ok());
    EXPECT_FALSE(entered.value().overflow);
    ASSERT_EQ(scanner.tiles().size(), 1);
    // The comparison covers 17 characters, the length of "<menu:application", and so shows that
    // the position points at the "<" itself.
    EXPECT_EQ(doc.text().mid(scanner.tiles()[0].position, 17), QStringLiteral("<menu:application"));
}

TEST(ScanLimits, LargeMenuIsNotReportedAsHung)
{
    QByteArray text = "<menu:folder short_name=\"&qtn_fldr_root_level;\">\n";
    // Forty folders with a comment and 100 applications each, then 1200 applications in the root:
    // 5200 applications in the text, but 1240 tiles at root level, since a folder counts as one.
    for (int f = 0; f < 40; ++f) {
        text += "<menu:folder short_name=\"F" + QByteArray::number(f) + "\">\n<!-- c -->\n";
        // Adding to 1000000 keeps the number at seven digits, so the uids have eight digits and
        // stay distinct: the last one in the folders is 0x21003999.
        for (int i = 0; i < 100; ++i)
            text += "<menu:application uid=\"0x2" + QByteArray::number(1000000 + f * 100 + i) +
                    "\"/>\n";
        text += "</menu:folder>\n";
    }
    for (int i = 0; i < 1200; ++i)
        text += "<menu:application uid=\"0x3" + QByteArray::number(1000000 + i) + "\"/>\n";
    text += "</menu:folder>\n";
    const MenuDocument doc = docFromUtf8(text);
    MenuScanner scanner;
    FolderNavigation nav(scanner);
    const ScanOutcome outcome = nav.showRoot(doc);
    EXPECT_FALSE(outcome.overflow);
    EXPECT_EQ(scanner.tiles().size(), 1240);
    // The folders come first in the text, so tile 39 is the last of the forty.
    auto entered = nav.enterFolder(doc, 39);
    ASSERT_TRUE(entered.ok());
    EXPECT_FALSE(entered.value().overflow);
    EXPECT_EQ(scanner.tiles().size(), 100);
}

// Walks every folder reachable from the current one; returns the number entered.
static int enterAll(const MenuDocument &doc, MenuScanner &scanner, FolderNavigation &nav, int depth)
{
    int entered = 0;
    // A copy, because entering a folder replaces the scanner's own tiles while this loop still
    // walks the old ones.
    const auto tiles = scanner.tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i].kind != ElementKind::Folder)
            continue;
        // The index refers to the folder the scanner shows now. It stays right for the next round
        // because goUp below restores this level first.
        auto r = nav.enterFolder(doc, i);
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.value().overflow);
        ++entered;
        // Bounds the recursion: the call at depth 10 still enters its folders but goes no deeper.
        if (depth < 10)
            entered += enterAll(doc, scanner, nav, depth + 1);
        EXPECT_TRUE(nav.goUp(doc).ok());
        EXPECT_EQ(scanner.tiles(), tiles) << "going up must give the same tiles";
    }
    return entered;
}

TEST(RealMenus, EveryFixtureLoadsAndEveryFolderEnters)
{
    const QDir dir(testsupport::phonePath(QStringLiteral("menu")));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // A fixed count, because a missing folder gives an empty list and the loop would then pass
    // without checking anything.
    ASSERT_EQ(files.size(), 7);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const MenuDocument doc = loadOrFail(dir.filePath(name));
        EXPECT_EQ(doc.dialect(), MenuDialect::Matrix);
        MenuScanner scanner;
        FolderNavigation nav(scanner);
        const ScanOutcome outcome = nav.showRoot(doc);
        EXPECT_FALSE(outcome.overflow);
        ASSERT_TRUE(scanner.currentRange().valid);
        EXPECT_GT(scanner.tiles().size(), 3);
        // Each step down is undone by goUp, so the scanner shows the root again afterwards and the
        // extents below are those of root tiles.
        EXPECT_GT(enterAll(doc, scanner, nav, 0), 0);
        // Every folder extent is a whole element: it ends with its own closing tag.
        for (int i = 0; i < scanner.tiles().size(); ++i) {
            const ElementText e = scanner.elementExtent(doc, i);
            // Looks at the start tag alone, up to its first ">". A self-closing folder has "/>"
            // there and no closing tag to end with, so it is left out.
            if (e.isFolder &&
                !e.text.left(e.text.indexOf(QLatin1Char('>')) + 1).contains(QStringLiteral("/>"))) {
                EXPECT_TRUE(e.text.endsWith(QStringLiteral("</menu:folder>"))) << i;
            }
        }
    }
}
