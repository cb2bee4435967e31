// The session alone owns and changes the document and the files beside it:
// nothing is written before Save (closing without saving leaves the opened
// phone folder byte for byte), a forced save is the one explicit write and
// still a command, undo never marks a saved file unchanged, a barrier stops
// undo and says why, staged packs belong to their document, and the name
// list is merged, never written back from an old copy.
#include "base/textcodec.h"
#include "persistence/tempfolders.h"
#include "session/phonecopy.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Every file under root with its bytes, by relative path.
QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), testsupport::readAll(path));
    }
    return files;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            return false;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

int namedFolder(const Session &s)
{
    for (int i = 0; i < s.scanner().tiles().size(); ++i) {
        if (s.scanner().tiles()[i].kind == ElementKind::Folder &&
            !changing::prepareRename(s.document(), s.shownFolder(), i, QString()).shortId.isEmpty())
            return i;
    }
    return -1;
}

} // namespace

// Done means: an entity rename, a language-list edit, a new language, an
// added and a removed language and a hidden-UID edit, then closing without
// saving: every file of the opened phone folder is as it was, and no file
// was added.
TEST(SessionOwnership, ClosingWithoutSavingLeavesTheExamplePhoneFolderByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString phone = dir.filePath(QStringLiteral("phone"));
    ASSERT_TRUE(copyTree(QStringLiteral(QUILLON_TEST_SOURCE "/../examples/phone"), phone));
    const QMap<QString, QByteArray> before = filesUnder(dir.path());
    ASSERT_GE(before.size(), 4);

    InstanceTempFolder temp;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    ASSERT_TRUE(temp.create(data));
    Session s;
    s.setTempFolder(&temp);
    const OpenReport opened = s.open(phone);
    ASSERT_TRUE(opened.menuOpened)
        << messages::renderAll(opened.messages, QStringLiteral(" ")).toStdString();
    ASSERT_EQ(s.dtd().size(), 2);
    const QMap<QString, QByteArray> opening = filesUnder(phone);

    const int folder = namedFolder(s);
    ASSERT_GE(folder, 0);
    changing::EntityRename er{QStringLiteral("qtn_owner_short"),
                              QStringLiteral("qtn_owner_list"),
                              QStringLiteral("qtn_owner_title"),
                              QStringLiteral("Папка"),
                              QStringLiteral("Список"),
                              QStringLiteral("Заголовок"),
                              1};
    ASSERT_TRUE(s.renameWithEntities(folder, er).ok());
    ASSERT_TRUE(s.setLanguageLines(0, {QStringLiteral("<!-- typed in the list -->")}).ok());
    ASSERT_TRUE(s.addNewLanguage(QStringLiteral("93")).ok());
    ASSERT_TRUE(s.addLanguageFile(QStringLiteral("42"), s.dtd().language(1).path).ok());
    ASSERT_TRUE(s.removeLanguage(1, true).ok());
    ASSERT_TRUE(s.hideUid(QStringLiteral("0x20012345"), true, HiddenUidList::Kind::Matrix).ok());
    ASSERT_TRUE(s.undo().ok());
    ASSERT_TRUE(s.redo().ok());
    EXPECT_TRUE(s.hasUnsavedWork());
    EXPECT_EQ(filesUnder(phone), opening);

    ASSERT_TRUE(s.close().ok());
    EXPECT_EQ(filesUnder(phone), opening);
    QMap<QString, QByteArray> after = filesUnder(dir.path());
    // The data folder's own files (the temporary folder's lock) are not the phone's.
    for (auto it = after.begin(); it != after.end();) {
        it = it.key().startsWith(QStringLiteral("data/")) ? after.erase(it) : std::next(it);
    }
    EXPECT_EQ(after, before);
}

// Save writes what only lived in memory: the new language into the
// phone's language folder beside the others, the removed one's file goes.
TEST(SessionOwnership, SaveWritesNewLanguagesIntoThePhonesLanguageFolder)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    ASSERT_TRUE(s.addNewLanguage(QStringLiteral("93")).ok());
    const QString added = phone.dir.filePath(QStringLiteral("dtd/93/matrixmenudata.dtd"));
    EXPECT_EQ(s.dtd().language(2).path, added);
    EXPECT_FALSE(QFile::exists(added));
    ASSERT_TRUE(s.removeLanguage(0, true).ok());
    EXPECT_TRUE(QFile::exists(phone.dtd01));
    EXPECT_TRUE(s.hasUnsavedWork());
    ASSERT_TRUE(s.saveInPlace().ok());
    EXPECT_EQ(testsupport::readAll(added), DtdCatalog::fileBytes(s.dtd().language(0).lines()));
    EXPECT_FALSE(QFile::exists(phone.dtd01));
    EXPECT_FALSE(s.hasUnsavedWork());
}

// "сохранить принудительно": written now, one command; undo puts the text
// back in memory only, the file keeps the forced bytes, and the document
// counts as changed (also when the undo reaches the state last saved).
TEST(SessionOwnership, ForcedSaveIsACommandWhoseUndoLeavesTheFileAndMarksChanged)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const QStringList original = s.dtd().language(1).lines();
    QStringList forced = original;
    forced << QStringLiteral("<!ENTITY qtn_forced \"Сразу\u00a0и\u2028навсегда\">");
    ASSERT_TRUE(s.forceSaveLanguage(1, forced).ok());
    const QByteArray written = testsupport::readAll(phone.dtd16);
    EXPECT_EQ(written, DtdCatalog::fileBytes(forced));
    EXPECT_EQ(s.history().undoName(), Message(editnames::kForcedSave));

    ASSERT_TRUE(s.undo().ok());
    EXPECT_EQ(s.dtd().language(1).lines(), original);
    EXPECT_EQ(testsupport::readAll(phone.dtd16), written);
    EXPECT_TRUE(s.dtd().language(1).modified);
    EXPECT_TRUE(s.document().modified());
    EXPECT_TRUE(s.hasUnsavedWork());
    ASSERT_TRUE(s.saveInPlace().ok());
    EXPECT_EQ(testsupport::readAll(phone.dtd16), DtdCatalog::fileBytes(original));
}

// Fault 8: undo after the hidden-UID file was saved must not make the
// session think the file matches (the next save would skip it).
TEST(SessionOwnership, UndoAfterSavingTheHiddenUidFileKeepsItToBeSaved)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    const QString hiddenBefore = s.hidden().text();
    ASSERT_TRUE(s.hideUid(QStringLiteral("0x20012345"), true, HiddenUidList::Kind::Matrix).ok());
    ASSERT_TRUE(s.saveInPlace().ok());
    const QString target = s.hiddenUidTarget();
    EXPECT_TRUE(testsupport::readAll(target).size() > 0);
    EXPECT_FALSE(s.hidden().isChanged());

    ASSERT_TRUE(s.undo().ok());
    EXPECT_EQ(s.hidden().text(), hiddenBefore);
    EXPECT_TRUE(s.hidden().isChanged());
    EXPECT_TRUE(s.hasUnsavedWork());
    ASSERT_TRUE(s.saveInPlace().ok());
    EXPECT_EQ(testsupport::readAll(target), HiddenUidList::toByteForm(hiddenBefore));
}

// A synchronisation that rewrote uids.txt is a barrier: undo stops there,
// says why, and the document's saved state stays what it was.
TEST(SessionOwnership, ABarrierStopsUndoAndSaysWhy)
{
    PhoneCopy phone;
    ASSERT_EQ(phone.make(), QString());
    Session s;
    ASSERT_EQ(phone.open(s), QString());
    ASSERT_TRUE(s.deleteTiles(0).ok());
    ASSERT_TRUE(s.saveInPlace().ok());
    ASSERT_TRUE(s.takeSynchronisedNames().ok());
    EXPECT_FALSE(s.document().modified());
    EXPECT_FALSE(s.hasUnsavedWork());
    const QString menu = s.document().text();
    const Status undone = s.undo();
    EXPECT_FALSE(undone.ok());
    EXPECT_EQ(undone.message(),
              Message(msg::SessionUndoBarrier, Message(editnames::kSynchronised)));
    EXPECT_EQ(s.document().text(), menu);
    EXPECT_TRUE(s.history().canUndo());
}

// Faults 9 and 13: the staged packs go with their document (closing,
// opening another), and a pack whose name contains another's is staged too.
TEST(SessionOwnership, StagedPacksBelongToTheirDocumentAndMatchByExactName)
{
    QTemporaryDir data;
    InstanceTempFolder temp;
    ASSERT_TRUE(temp.create(data.path()));
    PhoneCopy a, b;
    ASSERT_EQ(a.make(), QString());
    ASSERT_EQ(b.make(), QString());
    Session s;
    s.setTempFolder(&temp);
    ASSERT_EQ(a.open(s), QString());
    testsupport::writeAll(temp.path() + QStringLiteral("/Resource/apps/icons.mif"), "mif A");
    testsupport::writeAll(temp.path() + QStringLiteral("/Resource/apps/myicons.mif"), "mif B");
    s.addMifListEntry(QStringLiteral("Resource\\apps\\icons.mif"), QStringLiteral("icons.mif"));
    s.addMifListEntry(QStringLiteral("Resource\\apps\\myicons.mif"), QStringLiteral("myicons.mif"));
    s.addMifListEntry(QStringLiteral("Resource\\apps\\ICONS.mif"), QStringLiteral("ICONS.mif"));
    EXPECT_EQ(s.mifList().size(), 2);
    EXPECT_TRUE(s.hasUnsavedWork());

    // Opening phone B: A's packs are not B's, and B's save writes none.
    ASSERT_EQ(b.open(s), QString());
    EXPECT_TRUE(s.mifList().isEmpty());
    EXPECT_FALSE(s.hasUnsavedWork());
    QTemporaryDir out;
    const saving::SaveReport saved =
        s.save(saving::SaveForm::PlainXml, out.filePath(QStringLiteral("matrixmenudata.xml")));
    EXPECT_TRUE(saved.status.ok()) << saved.status.error().toStdString();
    EXPECT_TRUE(saved.failures.isEmpty())
        << messages::renderAll(saved.failures, QStringLiteral(" ")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("Resource"))));

    s.addMifListEntry(QStringLiteral("Resource\\apps\\icons.mif"), QStringLiteral("icons.mif"));
    ASSERT_TRUE(s.close().ok());
    EXPECT_TRUE(s.mifList().isEmpty());
}

// The settings memo is an edit of the list: what the user changed is
// applied to the list as it is now; lines learned meanwhile stay.
TEST(SessionOwnership, TheNameListMemoIsAppliedAsAnEdit)
{
    struct Case
    {
        const char *label;
        QStringList now, shown, edited, expected;
    };
    const QString a = QStringLiteral("0x1:A"), b = QStringLiteral("0x2:B"),
                  c = QStringLiteral("0x3:C"), learned = QStringLiteral("0x9:Learned"),
                  b2 = QStringLiteral("0x2:Bee");
    const QList<Case> cases = {
        {"nothing learned: the memo is the list, its order kept",
         {a, b, c},
         {a, b, c},
         {c, a, b2},
         {c, a, b2}},
        {"a line learned meanwhile stays beside an added one",
         {a, b, learned},
         {a, b},
         {a, b, c},
         {a, b, learned, c}},
        {"a removed line goes, the learned one stays",
         {a, b, c, learned},
         {a, b, c},
         {a, c},
         {a, c, learned}},
        {"a changed line is the new one", {a, b, learned}, {a, b}, {a, b2}, {a, learned, b2}},
        {"no edit keeps the list as it is now", {a, learned}, {a}, {a}, {a, learned}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(AppNameDatabase::mergeListEdit(k.now, k.shown, k.edited), k.expected);
    }

    // Through the session, with a line another writer put into uids.txt.
    QTemporaryDir data;
    Session s;
    s.loadNames(data.path(), {}, true);
    const QStringList shown = s.names().uidLines();
    const QString path = data.filePath(AppNameDatabase::kUidsFile);
    ASSERT_TRUE(AppNameDatabase::updateUidFile(path, [&](const QStringList &now) {
                    return now + QStringList{learned};
                }).ok());
    QStringList edited = shown;
    edited << c;
    ASSERT_TRUE(s.applyNameListEdit(shown, edited).ok());
    EXPECT_TRUE(s.names().uidLines().contains(learned));
    EXPECT_TRUE(s.names().uidLines().contains(c));
    EXPECT_EQ(textcodec::readTextLines(path).value(), s.names().uidLines());

    // The settings window's own merge handed over whole: what differs from
    // the session's list still goes into the file as it is now.
    const QString other = QStringLiteral("0x8:Other process");
    ASSERT_TRUE(AppNameDatabase::updateUidFile(path, [&](const QStringList &now) {
                    return now + QStringList{other};
                }).ok());
    QStringList typed = s.names().uidLines();
    typed << QStringLiteral("0x4:Typed");
    ASSERT_TRUE(s.setUidLines(typed, true).ok());
    const QStringList stored = textcodec::readTextLines(path).value();
    EXPECT_TRUE(stored.contains(other));
    EXPECT_TRUE(stored.contains(QStringLiteral("0x4:Typed")));
    EXPECT_TRUE(stored.contains(learned));
}
