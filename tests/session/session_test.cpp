// Opening, saving and every edit through the session on a real menu with
// two DTD languages: each edit is one command with its name, undo puts the
// menu, hidden-UID and language texts back together (the language files on
// disk too), redo brings the edit back, the modified flag follows; and the
// failure paths report instead of leaving half of an edit behind.
#include "session/phonecopy.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Gives -1 when no such tile follows from. A folder counts only with a folderEnd of 0 or more,
// because the move case uses that value as its target position.
int firstTile(const Session &s, ElementKind kind, int from = 0)
{
    const auto &tiles = s.scanner().tiles();
    for (int i = from; i < tiles.size(); ++i) {
        if (tiles[i].kind == kind && (kind != ElementKind::Folder || tiles[i].folderEnd >= 0))
            return i;
    }
    return -1;
}

// A folder whose names are entities of the languages.
int firstNamedFolder(const Session &s)
{
    // A folder qualifies when prepareRename finds an identifier for its short name; the list and
    // title identifiers are not looked at. The result is -1 when no folder qualifies.
    for (int i = 0; i < s.scanner().tiles().size(); ++i) {
        if (s.scanner().tiles()[i].kind != ElementKind::Folder)
            continue;
        if (!changing::prepareRename(s.document(), s.shownFolder(), i, QString()).shortId.isEmpty())
            return i;
    }
    return -1;
}

// Position and length are read from the current text, so an entry holds only until the next edit
// shifts that text; make it right before the call that uses it.
SelectionEntry entryOf(const Session &s, int index)
{
    const ElementText e = changing::elementExtent(s.document(), s.shownFolder(), index);
    return {e.position, int(e.text.size())};
}

// The extended face's Apply on a folder tile: new identifiers and texts in 16.
EntityNamesRequest namesRequest(const Session &s, int folder, const QString &suffix)
{
    // The identifiers come from the menu text, not from the languages. Until a rename writes new
    // ones into the menu, two calls with the same suffix therefore build the same request.
    const changing::RenameSetup setup =
        changing::prepareRename(s.document(), s.shownFolder(), folder, QString());
    EntityNamesRequest r;
    r.identifiers = {setup.shortId + suffix, setup.longId + suffix, setup.titleId + suffix};
    r.isFolder = true;
    // The leading 1 is the index of the language, not its number: language 16 sits at index 1 in
    // the phone copy.
    r.groups = {{1, true, QStringLiteral("Папка") + suffix, QStringLiteral("Список") + suffix,
                 QStringLiteral("Заголовок")}};
    return r;
}

// The order is short, list, title, the same as in EntityNamesRequest and in what beginEntityRename
// takes. An Apply changes only the languages, so the answer stays the same until the menu itself
// is renamed.
QStringList identifiersOf(const Session &s, int index)
{
    const changing::RenameSetup setup =
        changing::prepareRename(s.document(), s.shownFolder(), index, QString());
    return {setup.shortId, setup.longId, setup.titleId};
}

// One row of the edit table. The name is both the expected undo text and the key by which the test
// decides whether the menu text may change, so a wrong name fails more than one check.
struct EditCase
{
    const char *label;
    msg::Key name;
    // What it changes besides the menu text (the Apply changes only languages).
    bool changesHidden = false;
    bool changesLanguages = false;
    // Has to leave exactly one command in the history. It returns a failure also when the edit
    // succeeded but did not have the effect the row is about.
    std::function<Status(Session &)> run;
};

// Drops the value and keeps the outcome, so that edits with different result types fit the one
// signature of run.
template<typename T>
Status statusOf(const Result<T> &r)
{
    return r ? Status::success() : r.status();
}

// The rows run on a freshly opened session at the root, each with its own copy, so they may use
// fixed tile numbers and rely on the UIDs listed in the copy's hidden-UID file.
QList<EditCase> editCases()
{
    using creation::CreationMode;
    QList<EditCase> cases;
    cases.append({"create folder", editnames::kCreateFolder, false, false, [](Session &s) {
                      creation::NewItemFields f;
                      f.mode = CreationMode::Folder;
                      f.shortName = QStringLiteral("Игры");
                      return statusOf(s.create(f));
                  }});
    // The UID is on the hidden list of the copy. Creating its shortcut takes it off that list
    // within the same command, so one undo has to bring back both the menu and the hidden text.
    cases.append({"create shortcut to a hidden UID", editnames::kCreateShortcut, true, false,
                  [](Session &s) {
                      creation::NewItemFields f;
                      f.mode = CreationMode::Application;
                      f.shortName = QStringLiteral("Скрытое");
                      f.uidOrUrl = QStringLiteral("0x10008D5E");
                      auto r = s.create(f);
                      if (r && !r.value().hiddenUidRemoved)
                          return Status::failure(
                              windowText(QStringLiteral("the UID stayed hidden")));
                      return statusOf(r);
                  }});
    // The mode is the same as for a shortcut; the address in uidOrUrl is what makes this a URL
    // item with its own command name.
    cases.append({"create url", editnames::kCreateUrl, false, false, [](Session &s) {
                      creation::NewItemFields f;
                      f.mode = CreationMode::Application;
                      f.shortName = QStringLiteral("Сайт");
                      f.uidOrUrl = QStringLiteral("http://example.org/");
                      return statusOf(s.create(f));
                  }});
    cases.append({"delete an item", editnames::kDelete, false, false, [](Session &s) {
                      return statusOf(s.deleteTiles(firstTile(s, ElementKind::Item)));
                  }});
    cases.append(
        {"delete a named folder and a tile", editnames::kDelete, false, false, [](Session &s) {
             const int folder = firstTile(s, ElementKind::Folder);
             // Picks a tile that is not the folder: 1 when the folder is tile 0, otherwise 0. The
             // selection then holds two different elements, deleted as one command.
             const int other = folder == 0 ? 1 : 0;
             return statusOf(s.deleteTiles(folder, {entryOf(s, folder), entryOf(s, other)}));
         }});
    cases.append({"move an item into a folder", editnames::kMove, false, false, [](Session &s) {
                      const int folder = firstTile(s, ElementKind::Folder);
                      const int item = firstTile(s, ElementKind::Item);
                      // The target is a position in the menu text, the folder's folderEnd, while
                      // the item is given by its tile index.
                      return statusOf(s.move(item, s.scanner().tiles()[folder].folderEnd));
                  }});
    cases.append({"reorder by key", editnames::kReorder, false, false, [](Session &s) {
                      return statusOf(s.reorderByKey(0, gridlayout::NavKey::Right, 3));
                  }});
    // Tiles 0 and 2 both exist because the test asserts at least three tiles before it runs a row.
    cases.append({"reorder by dragging", editnames::kReorder, false, false,
                  [](Session &s) { return statusOf(s.dragReorder(0, 2)); }});
    // Plain names go into the menu only, so both flags are false; compare the next row, which
    // writes entities as well.
    cases.append({"rename", editnames::kRename, false, false, [](Session &s) {
                      changing::RenameRequest r{QStringLiteral("Новое имя"),
                                                QStringLiteral("Длинное"), QString(), false};
                      return statusOf(s.rename(firstTile(s, ElementKind::Item), r));
                  }});
    // Changes two texts at once: the menu gets the references and language 1 the entity texts. For
    // this reason its name is missing from changesOnlyLanguages.
    cases.append(
        {"rename with entities", editnames::kRenameWithEntities, false, true, [](Session &s) {
             const int folder = firstNamedFolder(s);
             changing::EntityRename er{QStringLiteral("qtn_session_short"),
                                       QStringLiteral("qtn_session_list"),
                                       QStringLiteral("qtn_session_title"),
                                       QStringLiteral("Коротко"),
                                       QStringLiteral("Список"),
                                       QStringLiteral("Заголовок"),
                                       1};
             return statusOf(s.renameWithEntities(folder, er));
         }});
    // An Apply alone writes the entities into the languages and leaves the menu's references as
    // they were; it takes a later rename to point the menu at the new identifiers.
    cases.append({"apply entity names", editnames::kEntityTexts, false, true, [](Session &s) {
                      const int folder = firstNamedFolder(s);
                      EntityRenameSnapshot snap = s.beginEntityRename(identifiersOf(s, folder));
                      return s.applyEntityNames(snap,
                                                namesRequest(s, folder, QStringLiteral("_2")));
                  }});
    cases.append({"set an entity text", editnames::kEntityTexts, false, true, [](Session &s) {
                      return s.setEntityText(0, QStringLiteral("qtn_apps_office_grid"),
                                             QStringLiteral("Bureau"));
                  }});
    cases.append({"hide a UID", editnames::kHiddenUids, true, false, [](Session &s) {
                      auto r = s.hideUid(QStringLiteral("0x20012345"), false,
                                         HiddenUidList::Kind::Matrix);
                      // An Unchanged outcome is a success without a command. Turned into a failure
                      // here, it stops the row with a clear message instead of a puzzling command
                      // count of 0.
                      return r && r.value() == Outcome::Unchanged
                                 ? Status::failure(windowText(QStringLiteral("not listed")))
                                 : statusOf(r);
                  }});
    // Works only because the copy's hidden list holds this UID; if it were not listed, the outcome
    // would be Unchanged and the row would fail.
    cases.append({"unhide a UID", editnames::kHiddenUids, true, false, [](Session &s) {
                      auto r = s.unhideUid(QStringLiteral("0x10008D5E"));
                      return r && r.value() == Outcome::Unchanged
                                 ? Status::failure(windowText(QStringLiteral("was not listed")))
                                 : statusOf(r);
                  }});
    cases.append({"apply the text pane", editnames::kTextApply, false, false, [](Session &s) {
                      // Without "<menu:folder" the text is taken as appshell.
                      QString text = s.document().text();
                      text.replace(QStringLiteral("<menu:folder"), QStringLiteral("<menu:Folder"));
                      auto r = s.applyText(text);
                      // The dialect has to be worked out again from the applied text. If it stayed
                      // matrix, later edits would treat the text as the wrong kind of menu.
                      if (r && s.document().isMatrix())
                          return Status::failure(
                              windowText(QStringLiteral("the dialect did not follow")));
                      return r && r.value() == Outcome::Changed
                                 ? Status::success()
                                 : Status::failure(windowText(QStringLiteral("nothing applied")));
                  }});
    // Two properties are set in one start tag before it is written back, so both arrive with a
    // single command. The old tag is passed along with the new one and the tile's position.
    cases.append({"properties written back", editnames::kProperties, false, false, [](Session &s) {
                      const int folder = firstTile(s, ElementKind::Folder);
                      const properties::Facts f = properties::readFacts(
                          changing::elementExtent(s.document(), s.shownFolder(), folder).text,
                          s.document().dialect());
                      const QString tag =
                          properties::setFlag(properties::setDefaultFolder(f.startTag, true),
                                              properties::kHidden, true);
                      return statusOf(s.writeBackProperties(
                          {s.shownFolder().tiles[folder].position, f.startTag, tag, true}));
                  }});
    // Works on the hidden-UID text alone: the start tag is handed in unchanged, and the test
    // expects the menu text to stay as it was.
    cases.append({"hiding box", editnames::kHiding, true, false, [](Session &s) {
                      const int item = firstTile(s, ElementKind::Item);
                      const properties::Facts f = properties::readFacts(
                          changing::elementExtent(s.document(), s.shownFolder(), item).text,
                          s.document().dialect());
                      return statusOf(s.clickHidingBox(
                          f, f.startTag, Session::HidingBox::Everywhere, true, false));
                  }});
    // The same UID as in the rows above, here without the prefix and in lower case. It is already
    // listed, so this moves it to the other list.
    cases.append(
        {"hidden UID moved between the lists", editnames::kHiddenList, true, false, [](Session &s) {
             return statusOf(
                 s.addHiddenUid(QStringLiteral("10008d5e"), HiddenUidList::ListKey::KeyA));
         }});
    // Stray commas and blanks around the UIDs are accepted. Both lists are replaced together, as
    // one command.
    cases.append({"hidden lists applied from the memos", editnames::kHiddenList, true, false,
                  [](Session &s) {
                      return s.applyHiddenLists(QStringLiteral(",1000590B,10008D5E,"),
                                                QStringLiteral(" 2001A94C "));
                  }});
    cases.append({"hidden-UID template", editnames::kHiddenTemplate, true, false,
                  [](Session &s) { return s.loadHiddenTemplate(HiddenUidList::Kind::Appshell); }});
    cases.append({"new language", editnames::kNewLanguage, false, true,
                  [](Session &s) { return statusOf(s.addNewLanguage(QStringLiteral("7"))); }});
    // Takes the file of language 1 as the source, so the row needs no further file of its own.
    cases.append({"language file added", editnames::kAddLanguageFile, false, true, [](Session &s) {
                      return statusOf(
                          s.addLanguageFile(QStringLiteral("93"), s.dtd().language(1).path));
                  }});
    cases.append({"language text", editnames::kLanguageText, false, true, [](Session &s) {
                      return s.setLanguageLines(1, {QStringLiteral("<!-- nothing -->")});
                  }});
    // The second argument asks for the file to go too, yet the test expects the disk unchanged
    // afterwards: the removal waits for a save, which is what lets undo bring the language back.
    cases.append({"language removed with its file", editnames::kRemoveLanguage, false, true,
                  [](Session &s) { return statusOf(s.removeLanguage(0, true)); }});
    return cases;
}

// Commands for which the menu text must stay equal. Creating a shortcut may change the hidden text
// too but is left out, because it also changes the menu. A new command that leaves the menu alone
// belongs here or in changesOnlyLanguages, or the test will expect a changed menu.
bool changesOnlyHiddenText(msg::Key name)
{
    return name == editnames::kHiding || name == editnames::kHiddenList ||
           name == editnames::kHiddenTemplate || name == editnames::kHiddenUids;
}

bool changesOnlyLanguages(msg::Key name)
{
    return name == editnames::kEntityTexts || name == editnames::kNewLanguage ||
           name == editnames::kAddLanguageFile || name == editnames::kLanguageText ||
           name == editnames::kRemoveLanguage;
}

} // namespace

// Runs each row on its own copy and session, so a command count of 1 and a cleared modified flag
// after undo can be traced to that row alone.
TEST(Session, EachEditIsOneCommandThatUndoesAndRedoesEverythingItChanged)
{
    for (const EditCase &c : editCases()) {
        SCOPED_TRACE(c.label);
        PhoneCopy phone;
        ASSERT_EQ(phone.make(), QString());
        Session s;
        ASSERT_EQ(phone.open(s), QString());
        // The rows address tiles 0, 1 and 2 directly.
        ASSERT_GE(s.scanner().tiles().size(), 3);
        const Texts before = textsOf(s, phone);
        EXPECT_FALSE(s.document().modified());

        const Status done = c.run(s);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        const Texts after = textsOf(s, phone);
        // Checked in both directions: the menu must differ when the command is meant to change it,
        // and must be equal when it touches only languages or hidden UIDs.
        EXPECT_EQ(after.menu != before.menu,
                  !changesOnlyLanguages(c.name) && !changesOnlyHiddenText(c.name));
        EXPECT_EQ(after.hidden != before.hidden, c.changesHidden);
        EXPECT_EQ(after.languages != before.languages, c.changesLanguages);
        // Nothing is written before Save: the language files stay as they are.
        EXPECT_EQ(after.disk, before.disk);
        // One command even when the edit touched two texts; otherwise a single undo would bring
        // back only half of it.
        EXPECT_EQ(s.history().count(), 1);
        EXPECT_EQ(s.history().undoName(), Message(c.name));
        EXPECT_TRUE(s.document().modified());

        ASSERT_TRUE(s.undo().ok());
        EXPECT_EQ(difference(textsOf(s, phone), before), QString());
        // Undo returns to the point at which the menu was opened, so the flag clears by itself
        // without a save.
        EXPECT_FALSE(s.document().modified());
        EXPECT_EQ(s.history().redoName(), Message(c.name));

        ASSERT_TRUE(s.redo().ok());
        EXPECT_EQ(difference(textsOf(s, phone), after), QString());
        EXPECT_TRUE(s.document().modified());
    }
}

TEST(Session, OpeningReportsLanguagesAndStartsAFreshHistory)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    EXPECT_TRUE(s.scanner().currentRange().valid);
    EXPECT_EQ(s.dtd().currentLanguage(), 1); // deflngid 16 by default
    // Leaves a command and a modified menu behind, without which the empty history and cleared
    // flag after the next open would prove nothing.
    ASSERT_TRUE(s.deleteTiles(0).ok());
    ASSERT_TRUE(s.document().modified());

    // A language file too large to be one: the menu opens, the failure is
    // reported (not passed over), and the history starts afresh.
    QFile big(phone.dir.filePath(QStringLiteral("dtd/02/matrixmenudata.dtd")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(big).absolutePath()));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, set by resizing, so no content has to be written.
    ASSERT_TRUE(big.resize(DtdCatalog::kMaxFileBytes + 1));
    big.close();
    const OpenReport r = s.open(phone.menu);
    // The menu and the languages report separately: a failed language file must not make the whole
    // open look failed, and must also appear among the messages.
    EXPECT_TRUE(r.status.ok());
    EXPECT_TRUE(r.menuOpened);
    EXPECT_FALSE(r.languages.ok());
    EXPECT_FALSE(r.languages.error().isEmpty());
    EXPECT_TRUE(r.messages.contains(r.languages.message()));
    EXPECT_EQ(r.languageNumbers, QStringList{QStringLiteral("01")}); // read before the failure
    EXPECT_EQ(s.history().count(), 0);
    EXPECT_FALSE(s.document().modified());

    // A hidden-UID file alone: the menu stays with its unsaved edit, the
    // history starts afresh (its commands hold the old hidden-UID text).
    ASSERT_TRUE(s.deleteTiles(0).ok());
    const QString hiddenFile =
        phone.dir.filePath(QStringLiteral("list/") + HiddenUidList::kFileName);
    const QString hiddenText = HiddenUidList::appshellTemplate();
    // The file gets the byte form while the session is compared with the plain text, so this also
    // covers the decoding.
    testsupport::writeAll(hiddenFile, HiddenUidList::toByteForm(hiddenText));
    const OpenReport list = s.open(hiddenFile);
    ASSERT_TRUE(list.status.ok()) << list.status.error().toStdString();
    EXPECT_FALSE(list.menuOpened);
    EXPECT_TRUE(list.opened.showHiddenEditor);
    EXPECT_EQ(s.hidden().text(), hiddenText);
    // An empty history together with a modified menu: after a hidden-UID file is opened alone, the
    // flag cannot be derived from the history, since the unsaved delete is no longer in it.
    EXPECT_EQ(s.history().count(), 0);
    EXPECT_TRUE(s.document().modified());

    // A path that is nothing: failure, and the open document stays.
    const QString text = s.document().text();
    const OpenReport missing = s.open(phone.dir.filePath(QStringLiteral("nothing.xml")));
    EXPECT_FALSE(missing.status.ok());
    EXPECT_FALSE(missing.messages.isEmpty());
    EXPECT_EQ(s.document().text(), text);

    // Navigation: in and out of a folder, the scan options and a refresh.
    const int rootTiles = int(s.scanner().tiles().size());
    const int folder = firstTile(s, ElementKind::Folder);
    ASSERT_TRUE(s.openFolder(folder).ok());
    EXPECT_EQ(s.scanner().folderStack().size(), 1);
    // An index equal to the number of tiles is one past the last, so the call has to be refused.
    EXPECT_FALSE(s.openFolder(int(s.scanner().tiles().size())).ok());
    s.toRoot();
    EXPECT_TRUE(s.scanner().folderStack().isEmpty());
    EXPECT_EQ(s.scanner().tiles().size(), rootTiles);
    // Turning the filters off can only bring more tiles into view, so the count below may grow but
    // not shrink.
    s.setScanFilters(false, false);
    s.refresh();
    EXPECT_GE(s.scanner().tiles().size(), rootTiles);
    ASSERT_TRUE(s.enterFolder({folder}).ok());
    ASSERT_TRUE(s.goUp().ok());
    EXPECT_FALSE(s.enterFolder({int(s.scanner().tiles().size()) + 5}).ok());

    // Closing empties the menu text, the languages and the history together, so no command is left
    // that refers to a text that is gone.
    ASSERT_TRUE(s.close().ok());
    EXPECT_TRUE(s.document().text().isEmpty());
    EXPECT_TRUE(s.dtd().isEmpty());
    EXPECT_EQ(s.history().count(), 0);
}

TEST(Session, AnEmptyTextPaneChangesNothing)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const Texts before = textsOf(s, phone);
    // Text of blanks and line ends only is a success with nothing to do. Applying it would wipe
    // the menu, so the outcome is Unchanged and no command is made.
    const auto r = s.applyText(QStringLiteral(" \r\n\t"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), Outcome::Unchanged);
    EXPECT_EQ(difference(textsOf(s, phone), before), QString());
    EXPECT_EQ(s.history().count(), 0);
}

// Each change is applied, undone, redone and undone again, so the next one starts from the
// original text. A range recorded one character off would show as a wrong text after undo or redo.
TEST(Session, TheRecordedRangeGivesBackAnyChangeOfTheText)
{
    // Changes at the ends, at and around the recording's block edges, and
    // inside runs of equal characters, where the range could be misplaced.
    const auto at = [](int pos, const QString &with, int length = 0) {
        // With length 0 this inserts at pos, otherwise it replaces that many characters. The text
        // comes by value, so the original stays intact for the next change.
        return [=](QString t) { return t.replace(pos, length, with); };
    };
    // Counts from the end: back 0 appends, and back 1030 with length 700 removes 700 characters
    // and leaves the last 330.
    const auto fromEnd = [](int back, const QString &with, int length = 0) {
        return [=](QString t) { return t.replace(t.size() - back, length, with); };
    };
    // Positions 511 and 512 lie on either side of an edge at 512, and 512 and 513 from the end do
    // the same there. The change at 1023 replaces three characters by two, so it crosses 1024 and
    // shortens the text as well.
    const std::function<QString(QString)> changes[] = {
        at(0, QStringLiteral("<!-- a -->\r\n")),
        fromEnd(0, QStringLiteral("<!-- z -->\r\n")),
        at(0, QStringLiteral(" "), 1), // (a leading "?" would be dropped as a converted mark)
        fromEnd(2, QString(), 2),
        at(511, QStringLiteral("x"), 1),
        at(512, QStringLiteral("x"), 1),
        at(1023, QStringLiteral("xy"), 3),
        fromEnd(512, QStringLiteral("x"), 1),
        fromEnd(513, QStringLiteral("x"), 1),
        fromEnd(1030, QString(), 700),
        at(600, QStringLiteral("    ")), // among blanks: any of several places
        [](QString t) { return t.repeated(2); },
        [](QString t) { return t.left(t.size() / 3); },
    };
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const QString original = s.document().text();
    // The furthest change from the start ends at 1026 and the furthest from the end begins 1030
    // before it, so with more than 3000 characters the two areas stay apart.
    ASSERT_GT(original.size(), 3000);
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        const QString changed = changes[i](original);
        // Guards against a replacement equal to what already stands there, which would come back
        // as Unchanged and test nothing.
        ASSERT_NE(changed, original);
        const auto applied = s.applyText(changed);
        ASSERT_TRUE(applied.ok() && applied.value() == Outcome::Changed);
        ASSERT_EQ(s.document().text(), changed);
        ASSERT_TRUE(s.undo().ok());
        EXPECT_EQ(s.document().text(), original);
        ASSERT_TRUE(s.redo().ok());
        EXPECT_EQ(s.document().text(), changed);
        ASSERT_TRUE(s.undo().ok());
    }
}

TEST(Session, SavingMarksTheHistoryClean)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    ASSERT_TRUE(s.deleteTiles(0).ok());
    // Moves the clean point to index 1, after the delete. The flag then tells whether the session
    // matches the file and no longer whether it matches the opened menu.
    ASSERT_TRUE(s.saveInPlace().ok());
    EXPECT_FALSE(s.document().modified());
    MenuDocument written;
    ASSERT_TRUE(written.loadFile(phone.menu).ok());
    EXPECT_TRUE(written.text().contains(saving::kModifiedComment));

    ASSERT_TRUE(s.undo().ok());
    EXPECT_TRUE(s.document().modified()); // the file holds the edit
    ASSERT_TRUE(s.redo().ok());
    EXPECT_FALSE(s.document().modified());

    // A save in another form marks the same.
    ASSERT_TRUE(s.undo().ok());
    ASSERT_TRUE(QDir().mkpath(phone.dir.filePath(QStringLiteral("copy"))));
    // This time the save happens with the delete undone, so the clean point moves back to index 0
    // and the redo below leads away from it.
    const saving::SaveReport report =
        s.save(saving::SaveForm::PlainXml, phone.dir.filePath(QStringLiteral("copy/menu.xml")));
    ASSERT_TRUE(report.status.ok()) << report.status.error().toStdString();
    EXPECT_FALSE(s.document().modified());
    ASSERT_TRUE(s.redo().ok());
    EXPECT_TRUE(s.document().modified());
}

// A refused Apply changes nothing, in memory or on disk.
TEST(Session, ARefusedApplyChangesNothing)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const int folder = firstNamedFolder(s);
    // Without such a folder the index would be -1 and the calls below would have no tile to work
    // on.
    ASSERT_GE(folder, 0);
    const Texts before = textsOf(s, phone);
    EntityRenameSnapshot snap = s.beginEntityRename(identifiersOf(s, folder));
    const QStringList identifiers = snap.identifiers;
    // The request is complete and its identifiers are new, so the quote set below is the one
    // reason left to refuse it. An entity's value stands between quotes in the DTD, and a quote
    // inside would end it early.
    EntityNamesRequest quote = namesRequest(s, folder, QStringLiteral("_y"));
    quote.groups[0].shortText = QStringLiteral("a\"b");
    EXPECT_EQ(s.applyEntityNames(snap, quote).message(), Message(msg::DtdQuoteInText));
    // An accepted Apply moves the snapshot on to the new identifiers; a refused one must not, or
    // the next Apply would start from names that were never written.
    EXPECT_EQ(snap.identifiers, identifiers);
    EXPECT_EQ(difference(textsOf(s, phone), before), QString());
    EXPECT_EQ(s.history().count(), 0);
}

TEST(Session, CancelOfTheRenameWindowRestoresEveryLanguageInMemory)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const int named = firstNamedFolder(s);
    // Deletes a tile other than the named folder, so that the history holds a command from before
    // the window, which the cancel must keep.
    ASSERT_TRUE(s.deleteTiles(named == 0 ? 1 : 0).ok()); // an edit before the window
    // Searched again, because deleting tile 0 moves the folders behind it down by one.
    const int shownFolder = firstNamedFolder(s);
    ASSERT_GE(shownFolder, 0);
    const Texts before = textsOf(s, phone);

    EntityRenameSnapshot snap = s.beginEntityRename(identifiersOf(s, shownFolder));
    ASSERT_TRUE(s.applyEntityNames(snap, namesRequest(s, shownFolder, QStringLiteral("_1"))).ok());
    // The snapshot follows the Apply while the menu still holds the old identifier, so the two
    // differ by the suffix.
    EXPECT_EQ(snap.identifiers[0], identifiersOf(s, shownFolder)[0] + QStringLiteral("_1"));
    EntityNamesRequest again = namesRequest(s, shownFolder, QStringLiteral("_1"));
    // The same fields again change nothing and make no command.
    ASSERT_TRUE(s.applyEntityNames(snap, again).ok());
    // Two commands: the delete and the first Apply. The repeated one added none.
    EXPECT_EQ(s.history().count(), 2);
    again.groups[0].shortText = QStringLiteral("Другое");
    ASSERT_TRUE(s.applyEntityNames(snap, again).ok());
    ASSERT_TRUE(s.addNewLanguage(QStringLiteral("93")).ok());
    EXPECT_EQ(textsOf(s, phone).disk, before.disk);
    // The delete, two Applies that changed something and the new language. Adding the language
    // while the window is open puts it among the changes the cancel has to take back.
    EXPECT_EQ(s.history().count(), 4);

    ASSERT_TRUE(s.cancelEntityRename(snap).ok());
    EXPECT_EQ(difference(textsOf(s, phone), before), QString());
    // Of the four commands only the delete remains, and with it the menu stays modified.
    EXPECT_EQ(s.history().count(), 1); // the Applies cannot be redone
    EXPECT_FALSE(s.history().canRedo());
    EXPECT_TRUE(s.document().modified());
}

// One extended rename, whatever it took (Applies, a field left, the
// names written into the menu), is one step of the history; the command
// line's rename-entity runs the same sequence.
TEST(Session, OneExtendedRenameIsOneUndoStep)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const int folder = firstNamedFolder(s);
    ASSERT_GE(folder, 0);
    const Texts before = textsOf(s, phone);

    // The index before the window opens. finishEntityRename folds whatever was added after it into
    // one command, so it must be read before the first Apply.
    const int start = s.history().index();
    EntityRenameSnapshot snap = s.beginEntityRename(identifiersOf(s, folder));
    EntityNamesRequest ids = namesRequest(s, folder, QStringLiteral("_a"));
    ids.groups.clear(); // leaving an identifier field: the identifiers alone
    ASSERT_TRUE(s.applyEntityNames(snap, ids).ok());
    EntityNamesRequest both = namesRequest(s, folder, QStringLiteral("_a"));
    // The request already holds texts for language 1; this adds language 0, so one Apply writes to
    // both.
    both.groups.append(
        {0, true, QStringLiteral("Folder"), QStringLiteral("List"), QStringLiteral("Title")});
    ASSERT_TRUE(s.applyEntityNames(snap, both).ok());
    const QStringList names = identifiersOf(s, folder);
    // The snapshot holds bare identifiers, while the menu needs references: an identifier x
    // becomes &x; here. They are read after the Applies, when the snapshot has the new ones.
    changing::RenameRequest request{QLatin1Char('&') + snap.identifiers[0] + QLatin1Char(';'),
                                    QLatin1Char('&') + snap.identifiers[1] + QLatin1Char(';'),
                                    QLatin1Char('&') + snap.identifiers[2] + QLatin1Char(';'),
                                    false};
    ASSERT_TRUE(s.rename(folder, request).ok());
    s.finishEntityRename(start);
    // The two Applies and the rename have become one command, named as the direct rename with
    // entities is.
    EXPECT_EQ(s.history().count(), 1);
    EXPECT_EQ(s.history().undoName(), Message(editnames::kRenameWithEntities));
    EXPECT_EQ(identifiersOf(s, folder)[0], snap.identifiers[0]);
    ASSERT_TRUE(s.undo().ok());
    EXPECT_EQ(difference(textsOf(s, phone), before), QString());
    ASSERT_TRUE(s.redo().ok());
    EXPECT_EQ(identifiersOf(s, folder)[0], snap.identifiers[0]);
    // Back to index 0, so the direct call below has to end at index 1 if it makes a single step.
    ASSERT_TRUE(s.undo().ok());

    changing::EntityRename er{QStringLiteral("qtn_session_short"),
                              QStringLiteral("qtn_session_list"),
                              QStringLiteral("qtn_session_title"),
                              QStringLiteral("К"),
                              QStringLiteral("С"),
                              QStringLiteral("З"),
                              1};
    ASSERT_TRUE(s.renameWithEntities(folder, er).ok());
    EXPECT_EQ(s.history().index(), 1);
    EXPECT_EQ(identifiersOf(s, folder)[0], QStringLiteral("qtn_session_short"));
    // The same checks as the window: a blank list identifier is refused.
    er.longId.clear();
    // The refusal must also leave the index alone: a blank identifier found after the languages
    // were written would otherwise leave part of a rename behind.
    EXPECT_FALSE(s.renameWithEntities(folder, er).ok());
    EXPECT_EQ(s.history().index(), 1);
}
