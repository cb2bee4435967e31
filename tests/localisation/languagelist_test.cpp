// The language list's operations over the catalogue: Remove moves the last
// language into the freed place and deletes only a file of the document's
// own language folders; New, Add and Save keep the numbers' rules.
#include "localisation/languagelist.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets up a catalogue over real files in a temporary directory: the constructor writes a menu file
// and one small DTD per number, then loads them, so a test can compare the list with what is on
// disk. QTemporaryDir deletes the directory when the struct goes.
struct Languages
{
    QTemporaryDir dir;
    DtdCatalog catalog;
    QString menu;

    explicit Languages(const QStringList &numbers)
    {
        menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        testsupport::writeAll(menu, "<menu:data/>");
        for (const QString &n : numbers)
            testsupport::writeAll(file(n), "<!ENTITY qtn_" + n.toUtf8() + " \"x\">\r\n");
        // The scratch folder has to be inside dir, because later checks look under temp/ for the
        // files of added languages.
        catalog.setScratchFolder(dir.filePath(QStringLiteral("temp")));
        (void)QDir().mkpath(catalog.scratchFolder());
        // ADD_FAILURE and not ASSERT_TRUE: gtest's fatal assertions return from the function,
        // which a constructor does not allow. The test body therefore still runs after a failed
        // load.
        if (!catalog.loadLanguages(menu, MenuDialect::Matrix))
            ADD_FAILURE() << "languages not loaded";
    }
    QString file(const QString &number) const
    {
        return dir.filePath(QStringLiteral("dtd/%1/matrixmenudata.dtd").arg(number));
    }
    // Keeps catalogue order, so comparing the result checks positions as well as membership.
    QStringList numbers() const
    {
        QStringList out;
        for (const DtdLanguage &l : catalog.languages())
            out << l.number;
        return out;
    }
};

TEST(LanguageList, RemoveMovesTheLastLanguageIntoTheFreedPlace)
{
    // Taking index 0 from 01, 16, 93 is the telling row: 93 moves to the front and gives 93, 16,
    // where closing the gap would give 16, 93. Removing the last or the sole language moves
    // nothing.
    const struct
    {
        QStringList before;
        int removed;
        QStringList after;
    } cases[] = {
        {{"01", "16", "93"}, 1, {"01", "93"}},
        {{"01", "16", "93"}, 0, {"93", "16"}},
        {{"01", "16", "93"}, 2, {"01", "16"}},
        {{"16"}, 0, {}},
    };
    for (const auto &c : cases) {
        Languages l(c.before);
        const auto r = languagelist::remove(l.catalog, c.removed, false, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(l.numbers(), c.after) << c.before.join(u',').toStdString();
        EXPECT_FALSE(r.value().fileDeleted);
        EXPECT_TRUE(QFile::exists(l.file(c.before[c.removed])));
    }
    // With one language, index 1 is just past the end and must be refused.
    Languages l({QStringLiteral("01")});
    EXPECT_FALSE(languagelist::remove(l.catalog, 1, false, {}));
}

TEST(LanguageList, RemoveDeletesOnlyAFileOfTheOwnLanguageFolders)
{
    Languages l({QStringLiteral("01"), QStringLiteral("16")});
    // Taken while both languages are still listed, and used again for the second removal below.
    const QStringList own = languagelist::ownFolders(l.menu, l.catalog);
    auto removed = languagelist::remove(l.catalog, 0, true, own);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed.value().fileDeleted);
    EXPECT_FALSE(QFile::exists(l.file(QStringLiteral("01"))));

    // A language added from a file elsewhere: its file stays.
    QTemporaryDir outside;
    const QString foreign = outside.filePath(QStringLiteral("16x/matrixmenudata.dtd"));
    testsupport::writeAll(foreign, "<!ENTITY a \"b\">\r\n");
    ASSERT_TRUE(l.catalog.addLanguageFromFile(QStringLiteral("05"), foreign));
    removed = languagelist::remove(l.catalog, l.catalog.indexOf(QStringLiteral("05")), true, own);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed.value().fileDeleted);
    // Keeping the foreign file does not fail the removal: the language leaves the list, and the
    // reason comes back in fileProblem with the path.
    EXPECT_EQ(removed.value().fileProblem, Message(msg::DtdFileOutside, foreign));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_EQ(l.numbers(), QStringList{QStringLiteral("16")});
}

TEST(LanguageList, NewAddAndSaveKeepTheNumberRules)
{
    Languages l({QStringLiteral("01")});
    const auto created = languagelist::addNew(l.catalog, QStringLiteral("7"));
    ASSERT_TRUE(created);
    const DtdLanguage &seven = l.catalog.language(created.value());
    EXPECT_EQ(seven.number, QStringLiteral("07"));
    EXPECT_EQ(seven.lines().size(), 4);
    EXPECT_EQ(DtdCatalog::languageDisplayName(seven.number), QStringLiteral("(07)"));
    EXPECT_TRUE(QFile::exists(seven.path));

    // The source file is the same in each row, so the answer alone decides the refusal. "7" counts
    // as a duplicate because it is compared as 07, the language created above.
    const struct
    {
        const char *answer;
        msg::Key error;
    } refused[] = {{"01", msg::DtdDuplicate},
                   {"7", msg::DtdDuplicate},
                   {"1a", msg::DtdDigitsOnly},
                   {"1234", msg::DtdNumberLength}};
    const QString source = l.file(QStringLiteral("01"));
    for (const auto &r : refused) {
        const auto added = languagelist::addFile(l.catalog, QString::fromUtf8(r.answer), source);
        ASSERT_FALSE(added) << r.answer;
        EXPECT_EQ(added.message().key(), r.error) << r.answer;
    }
    EXPECT_FALSE(QFile::exists(l.dir.filePath(QStringLiteral("temp/01/loc_tmp.dtd"))));
    // A blank answer is not an error but a result holding -1, so a caller must test for it before
    // using the value as an index.
    EXPECT_EQ(languagelist::addNew(l.catalog, QStringLiteral("  ")).value(), -1);

    const auto added = languagelist::addFile(l.catalog, QStringLiteral("16"), source);
    ASSERT_TRUE(added);
    // The entry points at a path in the scratch folder, not at the source it was added from.
    EXPECT_EQ(l.catalog.language(added.value()).path,
              l.dir.filePath(QStringLiteral("temp/16/loc_tmp.dtd")));

    const QStringList edited = {QStringLiteral("<!ENTITY qtn_01 \"Ok\">")};
    const auto saved = languagelist::save(l.catalog, 0, edited);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value(), Message(msg::DtdSavedIn, source));
    EXPECT_EQ(l.catalog.language(0).number, QStringLiteral("01"));
    // The edited line carries no line ending; saving adds CRLF and replaces the previous content
    // of language 01's own file.
    EXPECT_EQ(testsupport::readAll(source), QByteArray("<!ENTITY qtn_01 \"Ok\">\r\n"));
}

} // namespace
