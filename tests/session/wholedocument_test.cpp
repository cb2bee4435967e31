// The whole-document commands through the session: a conversion is one
// command that undoes together with the path, languages and hidden-UID text
// it replaced; the round trip over every real menu keeps every folder,
// application and URL item in place and gives well-formed XML; cleaning is
// undoable and leaves every folder balanced; a new file starts afresh.
#include "base/textops.h"
#include "session/phonecopy.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

using namespace sessiontest;

namespace {

// Every folder's items as "folder names: tag uid url name", folders found
// by their names: what ls --show-hidden --show-system shows of each folder.
QStringList listing(Session &s)
{
    // The filters stay off in the session after this returns, so the tile indexes of later scans
    // count hidden and system items too.
    s.setScanFilters(false, false);
    QStringList out;
    // A std::function rather than auto, since the lambda has to call itself by name.
    std::function<void(const QList<int> &, const QString &)> walk = [&](const QList<int> &path,
                                                                        const QString &names) {
        // A folder that cannot be entered becomes a line of the listing, so a comparison of two
        // listings shows it instead of the walk stopping.
        if (!s.enterFolder(path)) {
            out << names + QStringLiteral(": no folder");
            return;
        }
        // Taken by value because the recursion at the end enters other folders through this same
        // session.
        const QVector<TileRecord> tiles = s.scanner().tiles();
        const QString &t = s.document().text();
        // Subfolders are only collected here and entered after the loop, so every position read in
        // the loop belongs to the scan of this folder.
        QList<std::pair<int, QString>> folders;
        for (int i = 0; i < tiles.size(); ++i) {
            const int at = tiles[i].position;
            const QString tag = t.mid(at, t.indexOf(u'>', at) - at + 1);
            const QString name = text::attributeValue(tag, u"short_name");
            // The local name is what lies between the first colon and the next space: a tag
            // starting "<menu:folder short_name=" gives "folder". Dropping the prefix lets items
            // of the two dialects compare equal.
            const QString local = tag.mid(tag.indexOf(u':') + 1).section(u' ', 0, 0);
            // One arg() call with all the values replaces the places in a single pass, so a name
            // that itself holds "%1" is not filled in again. Lower case keeps the case of UID
            // digits out of the comparison.
            out << QStringLiteral("%1: %2 %3 %4 %5")
                       .arg(names, local, uidDigits(tag, s.document().dialect()).toLower(),
                            text::attributeValue(tag, u"url"), name);
            if (tiles[i].kind == ElementKind::Folder && tiles[i].folderEnd >= 0)
                folders.append({i, name});
        }
        // Two paths grow together: the tile indexes that enterFolder needs and the names that the
        // listing shows.
        for (const auto &[index, name] : folders)
            walk(path + QList<int>{index}, names + u'/' + name);
    };
    walk({}, QString());
    return out;
}

// Folders, applications and URL items only: the other items (suites) have
// no tag of their own in the other dialect.
QStringList foldersApplicationsAndUrls(const QStringList &listed)
{
    QStringList out;
    // Lines pass through unchanged and in their order, so comparing two results also notices an
    // item that has moved.
    for (const QString &line : listed) {
        const QString local = line.section(u' ', 1, 1);
        if (local == QLatin1String("folder") || local == QLatin1String("application") ||
            local == QLatin1String("url"))
            out << line;
    }
    return out;
}

// Returns an empty string when the parser has nothing to report, which lets a test compare with
// QString() and print the parser's message and line on failure.
QString xmlError(const QString &text)
{
    QXmlStreamReader xml(text);
    // Without namespace processing a prefix such as "menu:" need not be declared for the text to
    // pass.
    xml.setNamespaceProcessing(false);
    // The reader also counts as at its end after an error, so the loop stops at the first one and
    // cannot run on.
    while (!xml.atEnd())
        xml.readNext();
    return xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
               ? xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber())
               : QString();
}

TEST(WholeDocument, RoundTripOfEveryRealMenuKeepsItsItems)
{
    const QStringList menus =
        QDir(testsupport::phonePath(QStringLiteral("menu"))).entryList(QDir::Files);
    // Without this floor an empty or missing folder of menus would let the loop below pass without
    // testing anything.
    ASSERT_GE(menus.size(), 7);
    for (const QString &menu : menus) {
        // Each menu gets its own copy and session, so no history or hidden list carries over from
        // the menu before.
        PhoneCopy phone;
        ASSERT_EQ(phone.make(menu), QString());
        Session s;
        ASSERT_EQ(phone.open(s), QString()) << menu.toStdString();
        const QStringList before = listing(s);

        ASSERT_TRUE(s.convert()) << menu.toStdString();
        EXPECT_FALSE(s.document().isMatrix());
        EXPECT_EQ(xmlError(s.document().text()), QString()) << menu.toStdString();
        // Halfway only the three comparable kinds are checked; the full listing is compared once
        // the menu is back in its first dialect.
        EXPECT_EQ(foldersApplicationsAndUrls(listing(s)), foldersApplicationsAndUrls(before))
            << menu.toStdString();

        const auto back = s.convert();
        ASSERT_TRUE(back) << menu.toStdString();
        // The value of a conversion is the message naming its direction, here the way back.
        EXPECT_EQ(back.value(), Message(msg::ConvertToMatrix));
        EXPECT_EQ(xmlError(s.document().text()), QString()) << menu.toStdString();
        EXPECT_EQ(listing(s), before) << menu.toStdString();
        // The leading space makes this match an attribute named exactly flags, not a longer name
        // that ends in it.
        EXPECT_FALSE(s.document().text().contains(QLatin1String(" flags=\"")));
    }
}

TEST(WholeDocument, ConversionIsOneCommandThatUndoesEverythingItReplaced)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const Texts before = textsOf(s, phone);
    // Kept apart from the texts because the conversion gives the document a new file name, which
    // undo has to take back as well.
    const QString path = s.document().path();

    const auto converted = s.convert();
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted.value(), Message(msg::ConvertToAppshell));
    EXPECT_EQ(s.document().path(),
              QDir(phone.dir.path()).filePath(QStringLiteral("appshelldata.xml")));
    EXPECT_TRUE(s.dtd().isEmpty());
    EXPECT_EQ(s.hidden().text(), HiddenUidList::appshellTemplate());
    EXPECT_TRUE(s.document().modified());
    // One entry for the new text, path, languages and hidden list together, so the single undo
    // below must restore them all.
    ASSERT_EQ(s.history().count(), 1);
    EXPECT_EQ(s.history().undoName(), Message(editnames::kConvert));
    const Texts after = textsOf(s, phone);

    ASSERT_TRUE(s.undo());
    EXPECT_EQ(difference(textsOf(s, phone), before), QString());
    EXPECT_EQ(s.document().path(), path);
    EXPECT_EQ(s.dtd().size(), 2);
    // Undo returns to the state as opened, so the document must count as unmodified again.
    EXPECT_FALSE(s.document().modified());
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(difference(textsOf(s, phone), after), QString());

    ASSERT_TRUE(s.close());
    // With no document open the conversion is refused with a message key, and the refusal leaves
    // no command in the history.
    const auto refused = s.convert();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message().key(), msg::ConvertNothing);
    EXPECT_EQ(s.history().count(), 0);
}

// Zero means that openings and closings match in number. For example, a folder holding one
// self-closing folder has two opening tags, of which one counts, and one closing tag: 1 - 1 = 0.
int balance(const QString &text)
{
    // Open folder tags minus closing ones; self-closing folders count nothing.
    int depth = 0;
    for (int at = text.indexOf(QLatin1String("<menu:folder")); at >= 0;
         at = text.indexOf(QLatin1String("<menu:folder"), at + 1)) {
        const int end = text.indexOf(u'>', at);
        // The test of end comes first because indexOf gives -1 when no bracket follows, and
        // text[end - 1] would then read before the start.
        if (end > 0 && text[end - 1] != u'/')
            ++depth;
    }
    return depth - int(text.count(QLatin1String("</menu:folder>")));
}

TEST(WholeDocument, CleaningARealMenuKeepsItsFoldersBalancedAndUndoes)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const Texts before = textsOf(s, phone);
    // One flag for each cleaning category. If kCategoryCount grows, the flags not listed here
    // become false, and the new category would go untested until another true is added.
    const bool all[cleaning::kCategoryCount] = {true, true, true, true, true};
    const QList<cleaning::Entry> entries = s.scanForCleaning(all);
    ASSERT_GT(entries.size(), 10);
    // The menu must be balanced beforehand, or the same check after cleaning would say nothing
    // about the cleaning.
    ASSERT_EQ(balance(s.document().text()), 0);

    const auto cleaned = s.clean(entries);
    ASSERT_TRUE(cleaned);
    EXPECT_GT(cleaned.value().count, 10);
    EXPECT_EQ(balance(s.document().text()), 0);
    EXPECT_EQ(xmlError(s.document().text()), QString());
    // A second scan finds nothing, so one pass is enough: removing the entries does not bring up
    // new ones.
    EXPECT_TRUE(s.scanForCleaning(all).isEmpty());
    EXPECT_EQ(s.history().undoName(), Message(editnames::kClean));

    ASSERT_TRUE(s.undo());
    EXPECT_EQ(difference(textsOf(s, phone), before, false), QString());

    // Nothing chosen: no command.
    ASSERT_TRUE(s.clean({}));
    // The index is checked, not the count, since the undone cleaning may still wait in the history
    // for a redo.
    EXPECT_EQ(s.history().index(), 0);
}

TEST(WholeDocument, ANewFileReplacesTheDocumentAndStartsAFreshHistory)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    // An edit first, so that the empty history checked below shows that the new file cleared it.
    ASSERT_TRUE(s.deleteTiles(0));

    newfile::Request request;
    request.languages = {{QStringLiteral("01"), {}}, {QStringLiteral("16"), {}}};
    const auto made = s.newFile(request);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made.value().isEmpty());
    EXPECT_EQ(s.document().text(), newfile::menuTemplate(MenuDialect::Matrix));
    // Only a bare file name, with no folder: the new document does not take over the place of the
    // phone copy.
    EXPECT_EQ(s.document().path(), QStringLiteral("matrixmenudata.xml"));
    EXPECT_TRUE(s.document().modified());
    EXPECT_EQ(s.history().count(), 0);
    // Has to stop the test on failure, because the next line reads the language at index 1.
    ASSERT_EQ(s.dtd().size(), 2);
    EXPECT_EQ(s.dtd().language(1).number, QStringLiteral("16"));
    EXPECT_TRUE(s.hidden().isChanged());
    EXPECT_EQ(s.hidden().text(), HiddenUidList::matrixTemplate());
    EXPECT_TRUE(s.scanner().currentRange().valid);
    EXPECT_EQ(s.fileInfo().folders, 0);
    // The wizard writes nothing: the old language files are as they were.
    EXPECT_EQ(testsupport::readAll(phone.dtd16), DtdCatalog::fileBytes(russianLines()));
}

} // namespace

TEST(WholeDocument, ConversionCountsFirstAndKeepsTheReplacedHiddenListOnRequest)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    // A hidden-UID file of the user's beside the menu, hiding two programs.
    HiddenUidList own;
    // The template is loaded first and the two programs are then added to it, one with the flag
    // false and one with it true.
    own.loadTemplate(HiddenUidList::Kind::Matrix);
    ASSERT_TRUE(own.hideUid(u"0x10005901", false, HiddenUidList::Kind::Matrix).ok());
    ASSERT_TRUE(own.hideUid(u"0x101F4CCE", true, HiddenUidList::Kind::Matrix).ok());
    const QString hiddenPath = phone.dir.filePath(HiddenUidList::kFileName);
    // Must be on disk before the session opens the phone copy; the check after opening shows that
    // this list was the one read.
    testsupport::writeAll(hiddenPath, HiddenUidList::toByteForm(own.text()));
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    ASSERT_EQ(s.hidden().text(), own.text());

    const QString menuBefore = s.document().text();
    const auto drops = s.conversionDrops();
    ASSERT_TRUE(drops);
    // The expected number is the sum of both lists, so entries under either key count as dropped.
    EXPECT_EQ(drops.value().hiddenEntries,
              own.listEntries(HiddenUidList::ListKey::Key8).size() +
                  own.listEntries(HiddenUidList::ListKey::KeyA).size());
    EXPECT_EQ(drops.value().languages, 2);
    EXPECT_GT(drops.value().flagCount(QStringLiteral("hidden")), 0);
    // Counting changes nothing.
    EXPECT_EQ(s.document().text(), menuBefore);
    EXPECT_EQ(s.history().count(), 0);

    ASSERT_TRUE(s.convert(true));
    // With true the replaced list is held by the session, while the active hidden list becomes the
    // template of the other dialect.
    EXPECT_EQ(s.keptHiddenList(), own.text());
    EXPECT_EQ(s.hidden().text(), HiddenUidList::appshellTemplate());

    // Every form puts the kept list beside the hidden-UID file.
    QTemporaryDir out;
    const saving::SaveReport folder =
        s.save(saving::SaveForm::FolderStructure, out.filePath(QStringLiteral("f")));
    ASSERT_TRUE(folder.status.ok()) << folder.status.error().toStdString();
    EXPECT_TRUE(folder.failures.isEmpty());
    EXPECT_EQ(
        testsupport::readAll(out.filePath(QStringLiteral("f/Private/10202be9/101F8847.old.txt"))),
        HiddenUidList::toByteForm(own.text()));
    const saving::SaveReport zip =
        s.save(saving::SaveForm::ZipArchive, out.filePath(QStringLiteral("z.zip")));
    ASSERT_TRUE(zip.status.ok()) << zip.status.error().toStdString();
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(out.filePath(QStringLiteral("z.zip"))).constData(),
                              ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    // zip_name_locate gives the index of the entry, or -1 if there is none, so zero is already a
    // find.
    EXPECT_GE(zip_name_locate(archive, "Private/10202be9/101F8847.old.txt", 0), 0);
    // Closes the archive without writing anything back.
    zip_discard(archive);
    // The hidden-UID file itself stays on disk as the user had it.
    EXPECT_EQ(testsupport::readAll(hiddenPath), HiddenUidList::toByteForm(own.text()));

    // Undo takes the kept list back with the conversion; without asking, none is kept.
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(s.keptHiddenList().isEmpty());
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.keptHiddenList(), own.text());
    // The document has to be back in its first dialect before converting again, so that both
    // values of the argument are tried on the same start.
    ASSERT_TRUE(s.undo());
    ASSERT_TRUE(s.convert(false));
    EXPECT_TRUE(s.keptHiddenList().isEmpty());
}
