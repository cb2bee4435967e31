// Opening files, folders and zip archives. The trees and archives are built
// at test time; the hidden-UID files are made from the built-in templates
// (no real 101F8847.txt is public), the menus and DTD are real phone files.
#include "document/scanner.h"
#include "options/languagepack.h"
#include "persistence/opening.h"
#include "phonetree.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace opening;
using phonetree::put;

namespace {

// An appshell menu with CRLF line ends that is not well-formed XML. A test compares it with the
// loaded text character for character, so loading may not mend or normalise it.
const QString kAppshellMenu =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                   "<appshell:data>\r\n"
                   "<appshell:folder short_name=\"root\" root_level;\">\r\n"
                   "<appshell:application uid=\"0x10005901\" />\r\n"
                   "</appshell:folder>\r\n"
                   "</appshell:data>\r\n");

// A hidden-UID file made from a template, told apart by a marker word.
QByteArray hiddenBytes(const QString &marker,
                       HiddenUidList::Kind kind = HiddenUidList::Kind::Matrix)
{
    // The marker goes in as a line of its own after the cenrep line. A template without that line
    // would come back unmarked, and markerOf() would name the template instead.
    QString text = HiddenUidList::templateText(kind);
    text.replace(QStringLiteral("cenrep\r\n"),
                 QStringLiteral("cenrep\r\n# ") + marker + QStringLiteral("\r\n"));
    return HiddenUidList::toByteForm(text);
}

// Undoes hiddenBytes(): the marker is what stands between "# " and the next carriage return, so a
// line "# fw" gives "fw". A list without a marker is named after the template it equals, or "?" if
// it equals neither, which works because the plain templates hold no "# ".
QString markerOf(const HiddenUidList &list)
{
    const qsizetype at = list.text().indexOf(QStringLiteral("# "));
    if (at < 0)
        return list.text() == HiddenUidList::matrixTemplate() ? QStringLiteral("matrix template")
               : list.text() == HiddenUidList::appshellTemplate()
                   ? QStringLiteral("appshell template")
                   : QStringLiteral("?");
    return list.text().mid(at + 2, list.text().indexOf(u'\r', at) - at - 2);
}

QByteArray realMenu()
{
    return testsupport::readAll(phonetree::realMenuPath());
}

// Decodes the file with MenuDocument's own decoder, so that a loaded menu can be compared as text
// whatever the file's encoding.
QString decodedRealMenu()
{
    return MenuDocument::decodeMenuBytes(realMenu());
}

// A single-entry archive whose declared uncompressed size is rewritten (in
// the local and the central header) to lie about what inflates.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Both headers are found by their signatures. The uncompressed size is a little-endian 32-bit
    // number at offset 22 of a local header and 24 of a central one; the compressed size stays, so
    // the data can still be found and inflated.
    const qsizetype local = zip.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // An empty result tells the caller that the input was no such archive; the test asserts on it.
    if (local < 0 || central < 0)
        return {};
    qToLittleEndian<quint32>(size, zip.data() + local + 22);
    qToLittleEndian<quint32>(size, zip.data() + central + 24);
    return zip;
}

} // namespace

// ---- routes ----------------------------------------------------------------

TEST(OpenRoutes, FilesGoWhereTheirExtensionSays)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Extensions count in any letter case, and a name with an unknown extension or none falls
    // through to MenuFile.
    const struct
    {
        const char *name;
        OpenRoute route;
    } cases[] = {
        {"matrixmenudata.xml", OpenRoute::MenuFile}, {"MENU.XML", OpenRoute::MenuFile},
        {"menu.bak", OpenRoute::MenuFile}, // any other extension is a menu
        {"noextension", OpenRoute::MenuFile},        {"101F8847.txt", OpenRoute::HiddenUidFile},
        {"notes.TXT", OpenRoute::HiddenUidFile}, // any .txt, as intended
        {"icons.mif", OpenRoute::MifFile},           {"ICON.SVG", OpenRoute::IconPicture},
        {"icon.svgb", OpenRoute::IconPicture},       {"icon.Png", OpenRoute::IconPicture},
        {"theme.NVG", OpenRoute::IconPicture},       {"phone.ZIP", OpenRoute::ZipArchive},
    };
    for (const auto &c : cases) {
        const QString path = put(root, QString::fromLatin1(c.name), "x");
        const OpenTarget t = resolveOpenPath(path);
        EXPECT_EQ(t.route, c.route) << c.name;
        EXPECT_EQ(t.file, path) << c.name;
        EXPECT_FALSE(t.isFolder()) << c.name;
        // resolved() is true only for something found by searching a folder; here the path was
        // given directly.
        EXPECT_FALSE(t.resolved()) << c.name;
    }
    EXPECT_EQ(resolveOpenPath(root + QStringLiteral("/absent.xml")).route, OpenRoute::Missing);
    EXPECT_EQ(resolveOpenPath(QString()).route, OpenRoute::Missing);
}

TEST(OpenRoutes, WhichRoutesReplaceWhat)
{
    // The three answers follow from the route alone. A route that replaces the menu also replaces
    // the hidden-UID text, since the two belong together, while the reverse is not so: the two
    // hidden-UID routes leave the menu. NothingFound comes from a folder search too, but it found
    // no file and is not resolved.
    const struct
    {
        OpenRoute route;
        bool menu, hidden, resolved;
    } cases[] = {
        {OpenRoute::Missing, false, false, false},
        {OpenRoute::MenuFile, true, true, false},
        {OpenRoute::HiddenUidFile, false, true, false},
        {OpenRoute::MifFile, false, false, false},
        {OpenRoute::IconPicture, false, false, false},
        {OpenRoute::ZipArchive, true, true, false},
        {OpenRoute::FolderMenu, true, true, true},
        {OpenRoute::FolderHiddenOnly, false, true, true},
        {OpenRoute::IconFolder, false, false, true},
        {OpenRoute::NothingFound, false, false, false},
    };
    for (const auto &c : cases) {
        OpenTarget t;
        t.route = c.route;
        EXPECT_EQ(t.replacesMenu(), c.menu) << int(c.route);
        EXPECT_EQ(t.replacesHiddenText(), c.hidden) << int(c.route);
        EXPECT_EQ(t.resolved(), c.resolved) << int(c.route);
    }
}

// Opening a hidden-UID file leaves the menu in place: a modified menu is
// never asked about there, only unsaved edits of the hidden-UID text.
TEST(OpenRoutes, WhatIsAskedBeforeOpening)
{
    using Q = UnsavedQuestion;
    // One question covers a route that replaces both: with MenuFile and only the hidden text
    // edited, the question is still Menu. Routes that replace nothing, such as MifFile, ask
    // nothing whatever is unsaved.
    const struct
    {
        OpenRoute route;
        bool menuModified, hiddenEdited;
        Q asked;
    } cases[] = {
        {OpenRoute::MenuFile, false, false, Q::None},
        {OpenRoute::MenuFile, true, false, Q::Menu},
        {OpenRoute::MenuFile, false, true, Q::Menu},
        {OpenRoute::ZipArchive, true, false, Q::Menu},
        {OpenRoute::FolderMenu, false, true, Q::Menu},
        {OpenRoute::HiddenUidFile, true, false, Q::None},
        {OpenRoute::HiddenUidFile, false, true, Q::HiddenUids},
        {OpenRoute::HiddenUidFile, true, true, Q::HiddenUids},
        {OpenRoute::FolderHiddenOnly, true, false, Q::None},
        {OpenRoute::FolderHiddenOnly, true, true, Q::HiddenUids},
        {OpenRoute::MifFile, true, true, Q::None},
        {OpenRoute::IconFolder, true, true, Q::None},
        {OpenRoute::Missing, true, true, Q::None},
    };
    for (const auto &c : cases) {
        OpenTarget t;
        t.route = c.route;
        MenuDocument doc;
        doc.loadText(QStringLiteral("<a/>"), QStringLiteral("m.xml"));
        doc.setModified(c.menuModified);
        HiddenUidList hidden;
        hidden.loadTemplate(HiddenUidList::Kind::Matrix);
        // A freshly loaded template does not count as edited; a real change through hideUid() is
        // needed to bring up the question.
        if (c.hiddenEdited) {
            ASSERT_TRUE(hidden.hideUid(u"12345678", false, HiddenUidList::Kind::Matrix).ok());
        }
        EXPECT_EQ(unsavedQuestionBefore(t, doc, hidden), c.asked)
            << int(c.route) << " " << c.menuModified << c.hiddenEdited;
    }
}

// What is wrong with a path that leads to nothing openable, in words a
// shell user can act on (not the open window's "choose a file").
TEST(OpenRoutes, MissingOrSpecialPathsSayWhatIsWrong)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("menu.xml"));
    // The name ends in .xml, yet the route must be Missing: what kind of file it is comes before
    // its extension, because reading from a FIFO without a writer would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString gone = dir.filePath(QStringLiteral("gone.xml"));
    const struct
    {
        QString path;
        Message expected;
    } cases[] = {
        {gone, Message(msg::FileNotFound, gone)},
        {fifo, Message(msg::NotARegularFile, fifo)},
        {QString(), Message(msg::OpenNoFileChosen)},
    };
    for (const auto &c : cases) {
        const OpenResult r = resolveAndLoad(c.path);
        EXPECT_EQ(r.target.route, OpenRoute::Missing) << c.path.toStdString();
        // The route is the same for the three paths, so the message is what tells them apart; it
        // is compared with its key and arguments.
        EXPECT_EQ(r.status.message(), c.expected) << r.status.error().toStdString();
    }
}

// A menu saved as UTF-16 (or any binary) is neither UTF-8 nor Windows-1251:
// said so, instead of a missing root folder in a text of garbage.
TEST(OpenRoutes, AMenuFileThatIsNoTextIsRefused)
{
    QTemporaryDir dir;
    const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    QByteArray utf16("\xff\xfe", 2);
    // Writes little-endian UTF-16 by hand: after the byte order mark each ASCII character is
    // followed by a zero byte, so "<" becomes 3C 00.
    for (QChar c : QStringLiteral("<menu:folder/>"))
        utf16 += char(c.unicode()) + QByteArray(1, '\0');
    put(dir.path(), QStringLiteral("matrixmenudata.xml"), utf16);
    const OpenResult r = resolveAndLoad(menu);
    EXPECT_EQ(r.status.message().key(), msg::MenuNotText);
    EXPECT_EQ(r.status.kind(), MessageKind::Damaged);
    EXPECT_FALSE(r.hasMenu);
}

TEST(OpenRoutes, MissingPathOffersTheOpenWindowAndEntersTheHistory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/matrixmenudata.xml"));
    const OpenResult r = resolveAndLoad(path);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.status.message(), Message(msg::FileNotFound, path));
    EXPECT_EQ(r.status.kind(), MessageKind::Unreadable);
    EXPECT_TRUE(r.offerOpenWindow);
    // A path that failed still enters the history and the path box, so the user finds it there
    // again.
    EXPECT_EQ(r.historyPaths, QStringList{path});
    EXPECT_EQ(r.pathBoxText, path);

    MenuDocument doc;
    // applyOpenResult() on a failed result has to leave both targets alone. The menu gets a
    // modified flag and the list the appshell template, so that a reset or a swap for the matrix
    // template would show.
    doc.loadText(QStringLiteral("<menu:folder>"), QStringLiteral("old.xml"));
    doc.setModified(true);
    HiddenUidList hidden;
    hidden.loadTemplate(HiddenUidList::Kind::Appshell);
    applyOpenResult(r, doc, hidden);
    EXPECT_EQ(doc.path(), QStringLiteral("old.xml"));
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(hidden.text(), HiddenUidList::appshellTemplate());
}

TEST(OpenRoutes, UnreadableMenuFileIsAFailureThatChangesNothing)
{
    QTemporaryDir dir;
    // Past the menu cap (a sparse file: nothing is really written).
    const QString path = dir.filePath(QStringLiteral("matrixmenudata.xml"));
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(MenuDocument::kMaxFileBytes + 1));
    big.close();
    // A good companion lies beside the menu. As the menu fails, it must not be applied either, or
    // the list would no longer match the menu that stays.
    put(dir.path(), QStringLiteral("101F8847.txt"), hiddenBytes(QStringLiteral("beside")));

    const OpenResult r = resolveAndLoad(path);
    EXPECT_FALSE(r.status.ok());
    EXPECT_TRUE(r.status.error().contains(QStringLiteral("32"))) << r.status.error().toStdString();
    MenuDocument doc;
    doc.loadText(QStringLiteral("<menu:folder>kept"), QStringLiteral("kept.xml"));
    HiddenUidList hidden;
    hidden.loadTemplate(HiddenUidList::Kind::Appshell);
    applyOpenResult(r, doc, hidden);
    EXPECT_EQ(doc.text(), QStringLiteral("<menu:folder>kept"));
    EXPECT_EQ(hidden.text(), HiddenUidList::appshellTemplate());
}

// ---- folders ---------------------------------------------------------------

TEST(OpenFolder, EachProbeFindsItsFileInAnyLetterCase)
{
    // The probes are the places searched inside a base folder, in the order of their numbers. Each
    // case makes one such file, so the probe reported shows which rule found it. Probe 9 takes
    // both svg and svgb, and the icon probes give back the folder, not the picture.
    const struct
    {
        int probe;
        const char *file; // relative to the base folder, odd spellings on purpose
        OpenRoute route;
    } cases[] = {
        {1, "200113DD/content/MatrixMenuData.xml", OpenRoute::FolderMenu},
        {2, "101f4cd2/Content/APPSHELLDATA.XML", OpenRoute::FolderMenu},
        {3, "10202BE9/101F8847.TXT", OpenRoute::FolderHiddenOnly},
        {4, "AppShellData.xml", OpenRoute::FolderMenu},
        {5, "MATRIXMENUDATA.xml", OpenRoute::FolderMenu},
        {6, "101F8847.txt", OpenRoute::FolderHiddenOnly},
        {7, "Content/matrixmenudata.XML", OpenRoute::FolderMenu},
        {8, "CONTENT/appshelldata.xml", OpenRoute::FolderMenu},
        {9, "qgn_menu.SVGB", OpenRoute::IconFolder},
        {9, "logo.svg", OpenRoute::IconFolder},
        {10, "tile.PNG", OpenRoute::IconFolder},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString found = put(dir.path(), QString::fromLatin1(c.file), "x");
        put(dir.path(), QStringLiteral("readme.doc"), "x");
        const OpenTarget t = resolveOpenPath(dir.path());
        EXPECT_EQ(t.probe, c.probe) << c.file;
        EXPECT_EQ(t.route, c.route) << c.file;
        // put() returned the path as spelled on disk, so the result has to carry that spelling and
        // not the one of the probe.
        EXPECT_EQ(t.file, c.route == OpenRoute::IconFolder ? dir.path() : found) << c.file;
        EXPECT_TRUE(t.resolved()) << c.file;
    }
}

TEST(OpenFolder, BaseFolderRulesFirstMatchWins)
{
    // The base folder is chosen before the probes run in it. In "ROFS before ROFS1" the loose menu
    // under ROFS, found by probe 5, beats the better placed one under ROFS1, which probe 1 would
    // find.
    const struct
    {
        const char *name;
        QStringList files;    // created under the tree
        const char *opened;   // the folder handed to resolveAndLoad, under the tree
        const char *expected; // the file found, under the tree
    } cases[] = {
        {"ROFS",
         {"ROFS/Private/200113dd/Content/matrixmenudata.xml"},
         "",
         "ROFS/Private/200113dd/Content/matrixmenudata.xml"},
        {"rofs1 in other case",
         {"rofs1/PRIVATE/101F4CD2/content/appshelldata.xml"},
         "",
         "rofs1/PRIVATE/101F4CD2/content/appshelldata.xml"},
        {"ROFS2",
         {"ROFS2/Private/10202be9/101f8847.txt"},
         "",
         "ROFS2/Private/10202be9/101f8847.txt"},
        {"ROFS before ROFS1",
         {"ROFS/Private/matrixmenudata.xml", "ROFS1/Private/200113dd/Content/matrixmenudata.xml"},
         "",
         "ROFS/Private/matrixmenudata.xml"},
        {"copy of Private",
         {"private/200113dd/content/matrixmenudata.xml"},
         "",
         "private/200113dd/content/matrixmenudata.xml"},
        {"inside a phone dump",
         {"dump/Private/200113dd/content/matrixmenudata.xml"},
         "dump/Private/200113dd/content",
         "dump/Private/200113dd/content/matrixmenudata.xml"},
        {"Private itself",
         {"Private/200113dd/content/matrixmenudata.xml"},
         "Private",
         "Private/200113dd/content/matrixmenudata.xml"},
        {"loose files", {"backup/matrixmenudata.xml"}, "backup", "backup/matrixmenudata.xml"},
        {"earlier probe wins",
         {"200113dd/Content/matrixmenudata.xml", "101F4CD2/content/appshelldata.xml"},
         "",
         "200113dd/Content/matrixmenudata.xml"},
        // The hidden-UID probe (3) comes before the loose menu files (4, 5).
        {"probe 3 before 4",
         {"10202be9/101f8847.txt", "appshelldata.xml"},
         "",
         "10202be9/101f8847.txt"},
        {"trailing separator",
         {"Private/200113dd/content/matrixmenudata.xml"},
         "Private/",
         "Private/200113dd/content/matrixmenudata.xml"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        for (const QString &f : c.files)
            put(dir.path(), f, "x");
        // An empty opened leaves the slash at the end, so those cases open the temporary folder
        // with a trailing separator; the expected path allows no doubled slash.
        const QString opened = dir.path() + QLatin1Char('/') + QString::fromLatin1(c.opened);
        const OpenTarget t = resolveOpenPath(opened);
        EXPECT_EQ(t.file, dir.path() + QLatin1Char('/') + QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(OpenFolder, TheNearestFolderNamedPrivateIsThePhones)
{
    // A user's own ~/Private holding a phone dump: the phone's Private is the
    // inner one.
    QTemporaryDir dir;
    const QString menu =
        put(dir.path(), QStringLiteral("Private/phone/Private/200113dd/content/matrixmenudata.xml"),
            realMenu());
    const QString hidden =
        put(dir.path(), QStringLiteral("Private/phone/Private/10202be9/101F8847.txt"),
            hiddenBytes(QStringLiteral("inner")));
    // A decoy: a search that took the outermost Private would find this list.
    put(dir.path(), QStringLiteral("Private/10202be9/101F8847.txt"),
        hiddenBytes(QStringLiteral("outer")));

    const OpenResult r =
        resolveAndLoad(dir.path() + QStringLiteral("/Private/phone/Private/200113dd/content"));
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    // Probe 1 means that the inner Private was the base folder, with 200113dd/content below it.
    EXPECT_EQ(r.target.probe, 1);
    EXPECT_EQ(r.menu.path(), menu);
    EXPECT_EQ(r.hidden.foundPath, hidden);
    EXPECT_EQ(markerOf(r.hidden.list), QStringLiteral("inner"));
}

TEST(OpenFolder, FirmwareFolderLoadsTheMenuWithItsCompanion)
{
    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("E72 firmware"));
    const QString menu = put(
        firmware, QStringLiteral("ROFS/private/200113DD/Content/matrixmenudata.XML"), realMenu());
    const QString hidden = put(firmware, QStringLiteral("ROFS/private/10202be9/101f8847.TXT"),
                               hiddenBytes(QStringLiteral("fw")));

    const OpenResult r = resolveAndLoad(firmware);
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    EXPECT_EQ(r.target.route, OpenRoute::FolderMenu);
    EXPECT_TRUE(r.target.resolved());
    EXPECT_EQ(r.pathBoxText, menu);
    // Two entries, the folder opened and then the menu found in it; a path that needs no search
    // adds one, as the zip test shows.
    EXPECT_EQ(r.historyPaths, (QStringList{firmware, menu}));
    ASSERT_TRUE(r.hasMenu);
    EXPECT_EQ(r.menu.text(), decodedRealMenu());
    EXPECT_TRUE(r.menu.isMatrix());
    EXPECT_EQ(r.hidden.origin, HiddenCompanion::Origin::File);
    EXPECT_EQ(r.hidden.foundPath, hidden);
    EXPECT_EQ(markerOf(r.hidden.list), QStringLiteral("fw"));
    EXPECT_FALSE(r.hidden.chooseByHandDue);
    EXPECT_TRUE(r.messages.isEmpty());

    MenuDocument doc;
    // Both flags start true, so that their being false after applyOpenResult() proves that loading
    // the menu cleared them.
    doc.setModified(true);
    HiddenUidList list;
    list.setChanged(true);
    applyOpenResult(r, doc, list);
    EXPECT_EQ(doc.path(), menu);
    EXPECT_EQ(doc.text(), decodedRealMenu());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(list.sourceState(), HiddenUidList::SourceState::Loaded);
    EXPECT_EQ(list.path(), hidden);
    EXPECT_FALSE(list.isChanged()); // loading a menu clears it
}

TEST(OpenFolder, HiddenFileAloneOpensTheEditorAndLeavesTheMenu)
{
    QTemporaryDir dir;
    const QString hidden = put(dir.path(), QStringLiteral("ROFS1/Private/10202be9/101F8847.txt"),
                               hiddenBytes(QStringLiteral("only")));
    const OpenResult r = resolveAndLoad(dir.path());
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.target.route, OpenRoute::FolderHiddenOnly);
    EXPECT_TRUE(r.showHiddenEditor);
    EXPECT_FALSE(r.hasMenu);
    EXPECT_EQ(r.pathBoxText, hidden);
    EXPECT_EQ(r.messages, QList<Message>{Message(msg::OpenOnlyHiddenFile)});

    MenuDocument doc;
    // The opposite of the firmware case: hasMenu is false, so the document keeps its path and
    // modified flag, and the list's changed flag survives as well.
    doc.loadText(QStringLiteral("<menu:folder>"), QStringLiteral("old.xml"));
    doc.setModified(true);
    HiddenUidList list;
    list.setChanged(true);
    applyOpenResult(r, doc, list);
    EXPECT_EQ(doc.path(), QStringLiteral("old.xml"));
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(markerOf(list), QStringLiteral("only"));
    EXPECT_TRUE(list.isChanged()); // reading the file alone keeps the flag
}

TEST(OpenFolder, FolderWithoutPhoneFilesSaysSo)
{
    QTemporaryDir dir;
    put(dir.path(), QStringLiteral("notes/readme.doc"), "x");
    // The right folder but the wrong file name: menu.xml would open as a menu when given directly,
    // yet for menus a folder search knows only matrixmenudata.xml and appshelldata.xml.
    put(dir.path(), QStringLiteral("Private/200113dd/menu.xml"), "x");
    const OpenResult r = resolveAndLoad(dir.path());
    EXPECT_EQ(r.target.route, OpenRoute::NothingFound);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.status.message().key(), msg::OpenNothingFound);
    EXPECT_EQ(r.historyPaths, QStringList{dir.path()});
}

TEST(OpenFolder, PictureFolderGoesToTheMifManagerWithTheBaseFolder)
{
    QTemporaryDir dir;
    put(dir.path(), QStringLiteral("Private/qgn_menu_a.svg"), "x");
    const OpenResult r = resolveAndLoad(dir.path());
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.target.route, OpenRoute::IconFolder);
    // The path box gets the base folder that held the picture, Private, and not the folder that
    // was opened.
    EXPECT_EQ(r.pathBoxText, dir.path() + QStringLiteral("/Private"));
    EXPECT_FALSE(r.hasMenu);
    // Unchanged tells applyOpenResult() to leave the current hidden-UID text as it is.
    EXPECT_EQ(r.hidden.origin, HiddenCompanion::Origin::Unchanged);
}

// ---- hidden-UID companion ----------------------------------------------------

TEST(OpenCompanion, FindsTheFileThatBelongsToTheMenu)
{
    // The order of search is 10202be9 under Private, then the menu's own folder, then 10202be9
    // inside that folder. Where none of them has the file, the template of the menu's dialect
    // stands in and due is true: the user may then be asked for the file by hand.
    const struct
    {
        const char *name;
        const char *menu;
        QStringList hidden;   // files made, each marked with its own path
        const char *expected; // the marker expected; a template name when none
        bool due;
    } cases[] = {
        {"under Private",
         "Private/200113dd/content/matrixmenudata.xml",
         {"Private/10202be9/101F8847.txt"},
         "Private/10202be9/101F8847.txt",
         false},
        {"under private, other case",
         "dump/private/200113dd/content/matrixmenudata.xml",
         {"dump/private/10202BE9/101f8847.TXT"},
         "dump/private/10202BE9/101f8847.TXT",
         false},
        {"beside the menu",
         "menus/matrixmenudata.xml",
         {"menus/101f8847.txt"},
         "menus/101f8847.txt",
         false},
        {"10202be9 beside the menu",
         "menus/matrixmenudata.xml",
         {"menus/10202be9/101F8847.txt"},
         "menus/10202be9/101F8847.txt",
         false},
        {"Private wins over beside",
         "Private/200113dd/content/matrixmenudata.xml",
         {"Private/200113dd/content/101F8847.txt", "Private/10202be9/101F8847.txt"},
         "Private/10202be9/101F8847.txt",
         false},
        {"beside wins over 10202be9 beside",
         "menus/matrixmenudata.xml",
         {"menus/10202be9/101F8847.txt", "menus/101F8847.txt"},
         "menus/101F8847.txt",
         false},
        {"beside when Private has none",
         "Private/200113dd/content/matrixmenudata.xml",
         {"Private/200113dd/content/101F8847.txt"},
         "Private/200113dd/content/101F8847.txt",
         false},
        {"none: matrix template", "menus/matrixmenudata.xml", {}, "matrix template", true},
        {"none: appshell template", "menus/appshelldata.xml", {}, "appshell template", true},
        {"a folder of that name is no file",
         "menus/matrixmenudata.xml",
         {"menus/101F8847.txt/x"},
         "matrix template",
         true},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString menuName = QString::fromLatin1(c.menu);
        // Name and contents go together here, so the dialect comes out the same whether it is told
        // from one or the other.
        const bool appshell = menuName.endsWith(QStringLiteral("appshelldata.xml"));
        const QString menu =
            put(dir.path(), menuName, appshell ? kAppshellMenu.toUtf8() : realMenu());
        // Each file is marked with its own path, so the marker read back names the file that was
        // taken. The entry ending in /x creates a folder called 101F8847.txt instead.
        for (const QString &h : c.hidden)
            put(dir.path(), h, hiddenBytes(h));
        const OpenResult r = resolveAndLoad(menu);
        ASSERT_TRUE(r.status.ok()) << c.name;
        EXPECT_EQ(markerOf(r.hidden.list), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(r.hidden.chooseByHandDue, c.due) << c.name;
        EXPECT_EQ(r.hidden.origin,
                  c.due ? HiddenCompanion::Origin::Template : HiddenCompanion::Origin::File)
            << c.name;
        EXPECT_EQ(r.hidden.list.sourceState(),
                  c.due ? HiddenUidList::SourceState::NotLoad : HiddenUidList::SourceState::Loaded)
            << c.name;
    }
}

TEST(OpenCompanion, UnreadableFileGivesTheTemplateAndAMessageButNoQuestion)
{
    QTemporaryDir dir;
    const QString menu =
        put(dir.path(), QStringLiteral("appshelldata.xml"), kAppshellMenu.toUtf8());
    // Larger than any real 101F8847.txt can be: refused unread.
    const QString hidden = put(dir.path(), QStringLiteral("101F8847.txt"),
                               QByteArray(HiddenUidList::maxFileBytes + 2, 'a'));
    // The file is two bytes over the cap, an even count, so its size and not an odd byte is what
    // gets it refused. The menu still loads, because a bad companion is no failure of the whole.
    const OpenResult r = resolveAndLoad(menu);
    ASSERT_TRUE(r.status.ok());
    EXPECT_FALSE(r.menu.isMatrix());
    EXPECT_EQ(r.hidden.origin, HiddenCompanion::Origin::Template);
    EXPECT_EQ(r.hidden.list.text(), HiddenUidList::appshellTemplate());
    // The path of the refused file is kept, and as a file was found the user is not asked to
    // choose one.
    EXPECT_EQ(r.hidden.foundPath, hidden);
    EXPECT_EQ(r.hidden.error.key(), msg::HiddenFileTooLarge);
    EXPECT_EQ(r.messages, QList<Message>{r.hidden.error});
    EXPECT_FALSE(r.hidden.chooseByHandDue);
}

TEST(OpenCompanion, TheTemplateMarkerChangesNothing)
{
    // The marker text stands where a path would. It must not be looked up as a file, and the
    // Appshell dialect must not bring in its template: the list below holds the matrix one and
    // keeps it.
    const HiddenCompanion c =
        loadHiddenCompanion(HiddenUidList::templatePathText(), MenuDialect::Appshell);
    EXPECT_EQ(c.origin, HiddenCompanion::Origin::Unchanged);
    HiddenUidList list;
    list.loadTemplate(HiddenUidList::Kind::Matrix);
    list.setChanged(true);
    OpenResult r;
    r.hidden = c;
    MenuDocument doc;
    applyOpenResult(r, doc, list);
    EXPECT_EQ(list.text(), HiddenUidList::matrixTemplate());
    EXPECT_TRUE(list.isChanged());
}

TEST(OpenCompanion, HiddenUidFileRouteReadsItAndKeepsTheMenu)
{
    QTemporaryDir dir;
    // Greek and Chinese in the file's text survive.
    QString text = HiddenUidList::appshellTemplate();
    // The byte form is UTF-16, so the three scripts pass through without loss. The whole text is
    // compared, so a single character replaced by a question mark would fail.
    text.replace(QStringLiteral("[Main]"), QStringLiteral("[Main]\r\n# Ελληνικά 中文 ไทย"));
    const QString path =
        put(dir.path(), QStringLiteral("Hidden.TXT"), HiddenUidList::toByteForm(text));
    const OpenResult r = resolveAndLoad(path);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.target.route, OpenRoute::HiddenUidFile);
    EXPECT_TRUE(r.showHiddenEditor);
    EXPECT_FALSE(r.hasMenu);
    EXPECT_EQ(r.hidden.list.text(), text);

    MenuDocument doc;
    doc.loadText(QStringLiteral("<menu:folder>"), QStringLiteral("old.xml"));
    HiddenUidList list;
    // The counterpart of the folder case, where a set flag stayed set: here a clear flag stays
    // clear.
    list.setChanged(false);
    applyOpenResult(r, doc, list);
    EXPECT_EQ(doc.path(), QStringLiteral("old.xml"));
    EXPECT_EQ(list.text(), text);
    EXPECT_EQ(list.path(), path);
    EXPECT_FALSE(list.isChanged());
}

TEST(OpenCompanion, FixedDialectPicksTheTemplate)
{
    QTemporaryDir dir;
    const QString menu = put(dir.path(), QStringLiteral("matrixmenudata.xml"), realMenu());
    OpenOptions options;
    // The real menu reads as matrix by itself, as the firmware test shows. A fixed dialect
    // overrules that and also picks the template, since no hidden-UID file lies beside the menu.
    options.fixedDialect = true;
    options.dialect = MenuDialect::Appshell;
    const OpenResult r = resolveAndLoad(menu, options);
    ASSERT_TRUE(r.status.ok());
    EXPECT_FALSE(r.menu.isMatrix());
    EXPECT_EQ(r.hidden.list.text(), HiddenUidList::appshellTemplate());
}

// ---- zip archives ------------------------------------------------------------

class OpenZip : public ::testing::Test
{
protected:
    // temp lies two levels below dir, so an entry such as "../../01" that got out of temp would
    // still land in dir, where filesUnder() can see it and from where it is removed with the rest.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        temp = dir.filePath(QStringLiteral("data/temp_abc123"));
        QDir().mkpath(temp);
        options.tempFolder = temp;
    }
    QString zipPath(const QString &name = QStringLiteral("phone.zip")) const
    {
        return dir.filePath(QStringLiteral("in/") + name);
    }
    // The previous document's scratch language, which a failed import must keep.
    QString plantScratch()
    {
        // Placed where an import of language 01 writes its own file, so a failed import that wrote
        // too early would replace it.
        return put(temp, QStringLiteral("01/loc_tmp.dtd"), "previous language");
    }

    QTemporaryDir dir;
    QString temp;
    OpenOptions options;
};

TEST_F(OpenZip, ImportsMenuHiddenFileAndLanguages)
{
    const QByteArray dtd = testsupport::readAll(phonetree::realDtdPath());
    const QByteArray dtd16 = QStringLiteral("<!ENTITY qtn_apps \"Приложения\">\r\n").toUtf8();
    ASSERT_TRUE(phonetree::writeZip(
        zipPath(),
        {{QStringLiteral("Private/"), {}},
         {QStringLiteral("Private\\200113dd\\content\\matrixmenudata.xml"), realMenu()},
         {QStringLiteral("Private/200113dd/content/01/matrixmenudata.dtd"), dtd},
         {QStringLiteral("Private/200113dd/content/101/MATRIXMENUDATA.DTD"), dtd16, true},
         {QStringLiteral("Private/10202be9/101F8847.txt"), hiddenBytes(QStringLiteral("zip"))},
         {QStringLiteral("Private/200113dd/content/readme.txt"), "skip me"}}));
    // The archive mixes backslashes and slashes, a folder entry, an upper-case DTD name and a file
    // to pass over. The true on an entry asks for it to be stored without compression.
    const OpenResult r = resolveAndLoad(zipPath(), options);
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    EXPECT_EQ(r.target.route, OpenRoute::ZipArchive);
    EXPECT_EQ(r.pathBoxText, zipPath());
    EXPECT_EQ(r.historyPaths, QStringList{zipPath()});
    ASSERT_TRUE(r.hasMenu);
    EXPECT_EQ(r.menu.text(), decodedRealMenu());
    EXPECT_EQ(r.menu.path(), zipPath());
    EXPECT_TRUE(r.replacesDtdList);
    // Each DTD is written out under its language code with one fixed name, so code 101 ends up in
    // 101/loc_tmp.dtd. dtdPaths and dtdCodes run in step.
    const QStringList expected = {temp + QStringLiteral("/01/loc_tmp.dtd"),
                                  temp + QStringLiteral("/101/loc_tmp.dtd")};
    EXPECT_EQ(r.dtdPaths, expected);
    EXPECT_EQ(r.dtdCodes, (QStringList{QStringLiteral("01"), QStringLiteral("101")}));
    EXPECT_EQ(testsupport::readAll(expected[0]), dtd);
    EXPECT_EQ(testsupport::readAll(expected[1]), dtd16);
    // The menu and the hidden-UID list come back in memory; nothing but the two DTDs is written to
    // the temp folder.
    EXPECT_EQ(phonetree::filesUnder(temp),
              (QStringList{QStringLiteral("01/loc_tmp.dtd"), QStringLiteral("101/loc_tmp.dtd")}));
    EXPECT_EQ(r.hidden.origin, HiddenCompanion::Origin::Archive);
    EXPECT_EQ(markerOf(r.hidden.list), QStringLiteral("zip"));
    EXPECT_TRUE(r.messages.isEmpty());

    MenuDocument doc;
    doc.setModified(true);
    HiddenUidList list;
    applyOpenResult(r, doc, list);
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(list.isChanged()); // so that saving writes it out again
    // Menu and list both take the archive's path, since the file names inside it do not exist on
    // disk.
    EXPECT_EQ(list.path(), zipPath());
    EXPECT_EQ(list.sourceState(), HiddenUidList::SourceState::Loaded);
}

TEST_F(OpenZip, LaterEntriesReplaceEarlierOnesAndALanguageIsListedOnce)
{
    ASSERT_TRUE(phonetree::writeZip(zipPath(),
                                    {{QStringLiteral("a/matrixmenudata.xml"), "<menu:folder>first"},
                                     {QStringLiteral("a/16/matrixmenudata.dtd"), "first 16"},
                                     {QStringLiteral("b/appshelldata.xml"), kAppshellMenu.toUtf8()},
                                     {QStringLiteral("b/16/appshelldata.dtd"), "second 16"}}));
    // The entry read last wins, across folders and dialects: the appshell menu replaces the matrix
    // one, and "second 16" takes the place of "first 16" in the same output file. The code 16 is
    // still listed once.
    const OpenResult r = resolveAndLoad(zipPath(), options);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.menu.text(), kAppshellMenu);
    EXPECT_FALSE(r.menu.isMatrix());
    EXPECT_EQ(r.dtdPaths, QStringList{temp + QStringLiteral("/16/loc_tmp.dtd")});
    EXPECT_EQ(testsupport::readAll(r.dtdPaths.value(0)), QByteArray("second 16"));
    // No 101F8847.txt inside: the dialect's template, not the last document's list.
    EXPECT_EQ(r.hidden.origin, HiddenCompanion::Origin::Template);
    // The template goes by the menu that won, not by the first one.
    EXPECT_EQ(r.hidden.list.text(), HiddenUidList::appshellTemplate());
    EXPECT_TRUE(r.hidden.chooseByHandDue);
    HiddenUidList list;
    ASSERT_TRUE(
        list.loadByteForm(hiddenBytes(QStringLiteral("previous")), QStringLiteral("x")).ok());
    // A changed list from an earlier document must give way to the template, and its flag must be
    // cleared, or the old document's UIDs would be kept with the new menu.
    list.setChanged(true);
    MenuDocument doc;
    applyOpenResult(r, doc, list);
    EXPECT_EQ(list.text(), HiddenUidList::appshellTemplate());
    EXPECT_FALSE(list.isChanged());
}

TEST_F(OpenZip, NonCyrillicNamesSurvive)
{
    // Chinese, Greek, Thai and Russian in one name cannot share a single-byte code page, so this
    // passes only if the bytes are read as UTF-8.
    const QString menu = QStringLiteral(
        "<menu:folder short_name=\"中文 Ελληνικά ภาษาไทย Русский\" root_level;\">\r\n"
        "</menu:folder>\r\n");
    ASSERT_TRUE(
        phonetree::writeZip(zipPath(), {{QStringLiteral("matrixmenudata.xml"), menu.toUtf8()}}));
    const OpenResult r = resolveAndLoad(zipPath(), options);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.menu.text(), menu);
}

TEST(OpenZipNames, LanguageCodeIsTwoOrThreeAsciiDigits)
{
    // The code is the folder right above the DTD, behind either kind of slash. From four digits
    // the last three count, so 0101 gives 101, while a single digit, a letter among digits or no
    // folder gives an empty string.
    const struct
    {
        const char *entry;
        const char *code;
    } cases[] = {
        {"Private/200113dd/content/01/matrixmenudata.dtd", "01"},
        {"Private\\200113dd\\content\\16\\matrixmenudata.dtd", "16"},
        {"dtd/101/matrixmenudata.dtd", "101"},
        {"dtd\\0101\\matrixmenudata.dtd", "101"}, // the last three, as the language files say
        {"93/matrixmenudata.dtd", "93"},
        {"dtd/1/matrixmenudata.dtd", ""},
        {"dtd/ab/matrixmenudata.dtd", ""},
        {"dtd/e1/matrixmenudata.dtd", ""},
        {"dtd/1a2/matrixmenudata.dtd", ""},
        {"dtd/\xd9\xa0\xd9\xa1/matrixmenudata.dtd", ""}, // Arabic-Indic digits
        {"matrixmenudata.dtd", ""},
        {"/matrixmenudata.dtd", ""},
    };
    // The names are read as UTF-8, as otherwise the Arabic-Indic digits would arrive as other
    // characters and their case would test nothing.
    for (const auto &c : cases)
        EXPECT_EQ(dtdLanguageCode(QString::fromUtf8(c.entry)), QString::fromLatin1(c.code))
            << c.entry;
}

TEST_F(OpenZip, UnsafeAndUnknownLanguageEntriesAreSkippedAndNothingLeavesTheTempFolder)
{
    // Five names point out of the archive: three with dot-dot steps, one absolute and one with a
    // drive letter. A sixth stays inside but names its language in letters. Each of the six has to
    // give one message and no file.
    ASSERT_TRUE(phonetree::writeZip(
        zipPath(),
        {{QStringLiteral("matrixmenudata.xml"), realMenu()},
         {QStringLiteral("../../01/matrixmenudata.dtd"), "dot dot"},
         {QStringLiteral("..\\..\\evil\\02\\matrixmenudata.dtd"), "dot dot backslash"},
         {QStringLiteral("/tmp/03/matrixmenudata.dtd"), "absolute"},
         {QStringLiteral("C:\\04\\matrixmenudata.dtd"), "drive"},
         {QStringLiteral("Private/../../101F8847.txt"), hiddenBytes(QStringLiteral("evil"))},
         {QStringLiteral("dtd/english/matrixmenudata.dtd"), "named"},
         {QStringLiteral("dtd/16/matrixmenudata.dtd"), "good"}}));
    // Taken once the archive exists, so that the archive itself is in both lists and the single
    // difference afterwards is the DTD for 16.
    const QStringList before = phonetree::filesUnder(dir.path());
    const OpenResult r = resolveAndLoad(zipPath(), options);
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    EXPECT_EQ(r.dtdPaths, QStringList{temp + QStringLiteral("/16/loc_tmp.dtd")});
    ASSERT_EQ(r.messages.size(), 6);
    QStringList skipped;
    for (const Message &m : r.messages) {
        EXPECT_TRUE(m.key() == msg::OpenZipSkippedOutside ||
                    m.key() == msg::OpenZipSkippedLanguage);
        // The first argument of a skip message is the entry's name, which the loop below looks
        // for.
        skipped << m.argText(0);
    }
    for (const char *entry :
         {"../../01/", "..\\..\\evil", "/tmp/03/", "C:\\04\\", "Private/../../", "dtd/english/"})
        EXPECT_TRUE(skipped.join(u'|').contains(QString::fromLatin1(entry))) << entry;
    EXPECT_EQ(r.hidden.origin, HiddenCompanion::Origin::Template); // the unsafe one was not taken
    // The one file that may be new is taken off; what is left has to equal the list made before
    // the import, over the whole of dir and not only temp.
    QStringList after = phonetree::filesUnder(dir.path());
    after.removeOne(QStringLiteral("data/temp_abc123/16/loc_tmp.dtd"));
    EXPECT_EQ(after, before);
}

TEST_F(OpenZip, BombsAreRefusedBeforeOrWhileInflating)
{
    // 307200 equal bytes deflate to far less than 307200 / 200 = 1536, which puts the entry over
    // the ratio limit of 200.
    const QByteArray zeros300k(300 * 1024, '\0');
    // The first number of ZipLimits caps the menu and the second a DTD; 5000 bytes against 4096 is
    // over either. Three entries are stored, so their ratio is 1 and the size cap is what stops
    // them. says is the limit the message has to name.
    const struct
    {
        const char *name;
        QList<phonetree::ZipEntry> entries;
        ZipLimits limits;
        const char *says;
    } cases[] = {
        {"101F8847.txt over 1 MB",
         {{QStringLiteral("101F8847.txt"), QByteArray(HiddenUidList::maxFileBytes + 1, 'a'), true}},
         ZipLimits(),
         "1048576"},
        {"menu over its cap",
         {{QStringLiteral("matrixmenudata.xml"), QByteArray(5000, 'a'), true}},
         ZipLimits{4096, 8 << 20, 1 << 20, 200.0},
         "4096"},
        {"DTD over its cap",
         {{QStringLiteral("01/matrixmenudata.dtd"), QByteArray(5000, 'a'), true}},
         ZipLimits{32 << 20, 4096, 1 << 20, 200.0},
         "4096"},
        {"ratio above 200",
         {{QStringLiteral("16/matrixmenudata.dtd"), zeros300k}},
         ZipLimits(),
         "200"},
    };
    for (const auto &c : cases) {
        const QString scratch = plantScratch();
        ASSERT_TRUE(phonetree::writeZip(zipPath(), c.entries)) << c.name;
        options.zipLimits = c.limits;
        const OpenResult r = resolveAndLoad(zipPath(), options);
        EXPECT_FALSE(r.status.ok()) << c.name;
        EXPECT_TRUE(r.status.error().contains(QString::fromLatin1(c.says)))
            << c.name << ": " << r.status.error().toStdString();
        EXPECT_EQ(phonetree::filesUnder(temp), QStringList{QStringLiteral("01/loc_tmp.dtd")})
            << c.name;
        EXPECT_EQ(testsupport::readAll(scratch), QByteArray("previous language")) << c.name;
    }
}

TEST_F(OpenZip, ADeclaredSizeThatLiesStopsAtTheCap)
{
    // Stored 20000 bytes that claim to be 100: inflating must stop at the cap.
    const QString honest = zipPath(QStringLiteral("honest.zip"));
    ASSERT_TRUE(phonetree::writeZip(
        honest, {{QStringLiteral("01/matrixmenudata.dtd"), QByteArray(20000, 'a'), true}}));
    const QByteArray lying = withDeclaredSize(testsupport::readAll(honest), 100);
    ASSERT_FALSE(lying.isEmpty());
    testsupport::writeAll(zipPath(), lying);
    plantScratch();
    // The declared 100 is below this cap and the real 20000 above it. A check of the header alone
    // would let the entry pass, so the count must be kept while the data comes out.
    options.zipLimits.dtdBytes = 1000;
    const OpenResult r = resolveAndLoad(zipPath(), options);
    EXPECT_FALSE(r.status.ok());
    // Stopped by the cap, not only by the archive's own checks at the end.
    EXPECT_TRUE(r.status.error().contains(QStringLiteral("1000")))
        << r.status.error().toStdString();
    // Neither a first 1000 bytes nor an empty file may stand in place of the old language.
    EXPECT_EQ(phonetree::filesUnder(temp), QStringList{QStringLiteral("01/loc_tmp.dtd")});
    EXPECT_EQ(testsupport::readAll(temp + QStringLiteral("/01/loc_tmp.dtd")),
              QByteArray("previous language"));
}

TEST_F(OpenZip, CorruptArchivesGiveAMessageAndLoseNothing)
{
    const QString good = zipPath(QStringLiteral("good.zip"));
    // The DTD stands first and can be read in full before the menu fails. Even then it must not be
    // left behind, so new files may not take their place before the whole archive has been read.
    ASSERT_TRUE(
        phonetree::writeZip(good, {{QStringLiteral("16/matrixmenudata.dtd"), "new language"},
                                   {QStringLiteral("matrixmenudata.xml"), realMenu()}}));
    const QByteArray bytes = testsupport::readAll(good);
    // The menu's deflated data sits after the DTD entry: damage its middle.
    QByteArray damaged = bytes;
    // Searching from offset 4 skips the first entry's signature at 0 and finds the second header.
    const qsizetype menuHeader = bytes.indexOf(QByteArray("PK\x03\x04", 4), 4);
    ASSERT_GT(menuHeader, 0);
    // A local header has 30 fixed bytes, and the name matrixmenudata.xml adds 18, so 200 bytes
    // past its start lies inside the data. XOR with a non-zero value changes each of the 60 bytes.
    for (qsizetype i = menuHeader + 200; i < menuHeader + 260; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    // Half an archive has lost the central directory, which stands at the end of a zip file.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not a zip", QByteArray("this is no archive at all, only text")},
        {"empty file", QByteArray()},
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"damaged data", damaged},
    };
    for (const auto &c : cases) {
        const QString scratch = plantScratch();
        testsupport::writeAll(zipPath(), c.bytes);
        const OpenResult r = resolveAndLoad(zipPath(), options);
        EXPECT_FALSE(r.status.ok()) << c.name;
        EXPECT_FALSE(r.status.error().isEmpty()) << c.name;
        EXPECT_EQ(phonetree::filesUnder(temp), QStringList{QStringLiteral("01/loc_tmp.dtd")})
            << c.name;
        EXPECT_EQ(testsupport::readAll(scratch), QByteArray("previous language")) << c.name;

        // The failed result goes through applyOpenResult() too: text and modified flag of the open
        // menu must survive it.
        MenuDocument doc;
        doc.loadText(QStringLiteral("<menu:folder>kept"), QStringLiteral("kept.xml"));
        doc.setModified(true);
        HiddenUidList list;
        applyOpenResult(r, doc, list);
        EXPECT_EQ(doc.text(), QStringLiteral("<menu:folder>kept")) << c.name;
        EXPECT_TRUE(doc.modified()) << c.name;
    }
}

TEST_F(OpenZip, ArchiveWithoutPhoneFilesSaysSo)
{
    ASSERT_TRUE(phonetree::writeZip(zipPath(), {{QStringLiteral("photos/cat.jpg"), "jpeg"}}));
    // An intact archive with nothing to use is a failure as well, with the key that a folder
    // without phone files gives.
    const OpenResult r = resolveAndLoad(zipPath(), options);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(r.status.message().key(), msg::OpenNothingFound);
}

// A binary menu entry is no text to mend: refused with what it is not.
TEST_F(OpenZip, ABinaryMenuEntryIsRefusedAsNoText)
{
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    const QByteArray binary("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe<\x01", 20);
    ASSERT_TRUE(phonetree::writeZip(
        zipPath(), {{QStringLiteral("Private/200113dd/content/matrixmenudata.xml"), binary}}));
    const OpenResult r = resolveAndLoad(zipPath(), options);
    EXPECT_EQ(r.status.message().key(), msg::MenuNotText);
    EXPECT_EQ(r.status.kind(), MessageKind::Damaged);
    EXPECT_FALSE(r.hasMenu);
}

// A junk menu entry that is text still loads (into the pane, to be mended
// there), and the scanner's diagnosis says that it holds no menu.
TEST_F(OpenZip, AJunkMenuEntryLoadsAndIsDiagnosed)
{
    // Unlike the bytes above these hold no zero byte, and loading accepts them as text.
    const QByteArray junk("\x89PNG\r\n\x1a\n\r\rIHDR\xff\xfe<\x01", 17);
    ASSERT_TRUE(phonetree::writeZip(
        zipPath(), {{QStringLiteral("Private/200113dd/content/matrixmenudata.xml"), junk}}));
    const OpenResult r = resolveAndLoad(zipPath(), options);
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    ASSERT_TRUE(r.hasMenu);
    EXPECT_FALSE(r.menu.text().isEmpty());
    // Loading succeeds, so the verdict is left to a separate step: diagnoseRoot() looks for the
    // root folder in the loaded document and finds none.
    EXPECT_EQ(MenuScanner::diagnoseRoot(r.menu).problem, RootDiagnosis::Problem::NoRoot);
}

TEST_F(OpenZip, HiddenFileAloneReplacesOnlyTheHiddenText)
{
    ASSERT_TRUE(phonetree::writeZip(
        zipPath(), {{QStringLiteral("101f8847.TXT"), hiddenBytes(QStringLiteral("alone"))}}));
    const OpenResult r = resolveAndLoad(zipPath(), options);
    ASSERT_TRUE(r.status.ok());
    EXPECT_FALSE(r.hasMenu);
    MenuDocument doc;
    doc.loadText(QStringLiteral("<menu:folder>kept"), QStringLiteral("kept.xml"));
    HiddenUidList list;
    applyOpenResult(r, doc, list);
    EXPECT_EQ(doc.path(), QStringLiteral("kept.xml"));
    EXPECT_EQ(markerOf(list), QStringLiteral("alone"));
    // Set although no menu came: a list out of an archive counts as unsaved, unlike one read from
    // a loose file, which leaves the flag alone.
    EXPECT_TRUE(list.isChanged());
}

// ---- history -------------------------------------------------------------------

TEST(OpenHistory, AddToHistoryKeepsTenNewestFirstComparedExactly)
{
    // A path already listed moves up and is not doubled; the comparison is exact, so two spellings
    // that differ in case stay apart. With ten entries present, adding "new" pushes out "10".
    const struct
    {
        const char *name;
        QStringList before;
        QString added;
        QStringList after;
    } cases[] = {
        {"new goes on top",
         {QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("c"),
         {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
        {"known moves to the top",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         QStringLiteral("c"),
         {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
        {"letter case counts",
         {QStringLiteral("/x/Menu.xml")},
         QStringLiteral("/x/menu.xml"),
         {QStringLiteral("/x/menu.xml"), QStringLiteral("/x/Menu.xml")}},
        {"blank is not added", {QStringLiteral("a")}, QStringLiteral(" \t"), {QStringLiteral("a")}},
        {"eleventh drops the oldest",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         QStringLiteral("new"),
         {"new", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir data;
        if (!c.before.isEmpty())
            testsupport::writeAll(data.filePath(QStringLiteral("hstr.txt")),
                                  c.before.join(QStringLiteral("\r\n")).toUtf8());
        RecentPaths history(data.path());
        history.load();
        EXPECT_EQ(history.items(), c.before) << c.name;
        // A blank path is dropped without an error, so the status is ok in that case as well.
        EXPECT_TRUE(history.addPath(c.added).ok()) << c.name;
        EXPECT_EQ(history.items(), c.after) << c.name;
        // A second object reads the file anew, which proves that addPath() wrote the list and did
        // not only change it in memory.
        RecentPaths reread(data.path());
        reread.load();
        EXPECT_EQ(reread.items(), c.after) << c.name;
    }
}

TEST(OpenHistory, FileIsUtf8WithCrLfAndOldCp1251FilesRead)
{
    QTemporaryDir data;
    const QString file = data.filePath(QStringLiteral("hstr.txt"));
    testsupport::writeAll(
        file, QByteArray("C:\\\xcc\xe5\xed\xfe\\matrixmenudata.xml\r\n")); // "Меню" in 1251
    // 0xCC opens a two-byte UTF-8 sequence but 0xE5 cannot continue it, so the file is no valid
    // UTF-8 and is read as Windows-1251.
    RecentPaths history(data.path());
    history.load();
    ASSERT_EQ(history.items(), QStringList{QStringLiteral("C:\\Меню\\matrixmenudata.xml")});
    ASSERT_TRUE(history.addPath(QStringLiteral("/home/u/菜单.zip")).ok());
    // Adding a path rewrites the whole file, so the old entry changes to UTF-8 along with the new
    // one, whose Chinese name Windows-1251 could not hold.
    EXPECT_EQ(testsupport::readAll(file),
              QStringLiteral("/home/u/菜单.zip\r\nC:\\Меню\\matrixmenudata.xml\r\n").toUtf8());
}

TEST(OpenHistory, AWriteFailureOnlyComesBackInTheStatus)
{
    QTemporaryDir data;
    const QString blocked = data.filePath(QStringLiteral("not-a-folder"));
    // hstr.txt cannot be created below a plain file, so the write fails whatever rights the test
    // runs with.
    testsupport::writeAll(blocked, "x"); // a file where the data folder should be
    RecentPaths history(blocked);
    const Status s = history.addPath(QStringLiteral("/a.xml"));
    EXPECT_FALSE(s.ok());
    // The path stays in the list in memory, so the history works on for this run; the error is
    // only reported.
    EXPECT_EQ(history.items(), QStringList{QStringLiteral("/a.xml")});
    EXPECT_EQ(testsupport::readAll(blocked), QByteArray("x"));
}
