// New menu files: the templates byte for byte (with the phones' doubled
// colon in the namespace), the wizard's number rules, and the composition
// of languages and hidden-UID text from the wizard's choices.
#include "document/hiddenuidlist.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "testsupport.h"
#include "wholedocument/newfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fixed time, passed to compose and to the expected header alike, so the two can be equal
// whatever the clock says.
const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

// The expected bytes are written out here and not taken from the code under test, so any change to
// a template has to be made in both places. The two differ at the end: the Matrix text closes with
// a line end, the Appshell text does not.
TEST(NewFile, TemplatesAreTheFixedTextsAndOpenAsAnEmptyRoot)
{
    const QByteArray ns = "http:://www.s60.com/xml/applicationshell/1";
    const QByteArray matrix =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE xcfwml SYSTEM \"matrixmenudata.dtd\">\r\n"
        "<!--This file created by Quillon-->\r\n"
        "<menu:data id=\"0\" xmlns:menu=\"" +
        ns +
        "\" version=\"5.0\">\r\n"
        "<menu:folder id=\"1\" title_name=\"&qtn_fldr_root_level;\" "
        "long_name=\"&qtn_fldr_root_level;\" short_name=\"&qtn_fldr_root_level;\">\r\n"
        "</menu:folder></menu:data>\r\n";
    const QByteArray appshell = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<!DOCTYPE xcfwml SYSTEM \"appshelldata.dtd\">\r\n"
                                "<!--This file created by Quillon-->\r\n"
                                "<appshell:data xmlns:appshell=\"" +
                                ns +
                                "\" version=\"3.1\">\r\n"
                                "<appshell:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
                                "</appshell:folder></appshell:data>";
    EXPECT_EQ(newfile::menuTemplate(MenuDialect::Matrix).toUtf8(), matrix);
    EXPECT_EQ(newfile::menuTemplate(MenuDialect::Appshell).toUtf8(), appshell);

    // Loads each template as a document and scans it. The valid range is checked along with the
    // empty tile list, because a scan that found no root might give no tiles either.
    for (MenuDialect d : {MenuDialect::Matrix, MenuDialect::Appshell}) {
        MenuDocument doc;
        doc.loadText(newfile::menuTemplate(d), newfile::menuFileName(d));
        EXPECT_EQ(doc.dialect(), d);
        MenuScanner scanner;
        scanner.scanRoot(doc);
        EXPECT_TRUE(scanner.currentRange().valid);
        EXPECT_TRUE(scanner.tiles().isEmpty());
    }
}

// A typed number is trimmed and padded to two digits: 5 becomes 05 and 16 with blanks around it
// becomes 16, while 101 keeps its three. Empty input is accepted and stays empty, so a caller has
// to handle that case apart from a refusal. Letters, a sign and four digits are refused.
TEST(NewFile, TypedNumbersAndRowItems)
{
    const struct
    {
        const char *typed;
        const char *number; // nullptr: refused
    } typed[] = {{"5", "05"},     {" 16 ", "16"},    {"101", "101"}, {"", ""},
                 {"5a", nullptr}, {"1234", nullptr}, {"-1", nullptr}};
    for (const auto &c : typed) {
        const auto r = newfile::checkTypedNumber(QString::fromUtf8(c.typed));
        EXPECT_EQ(bool(r), c.number != nullptr) << c.typed;
        // Reads the value only when there is one and one was expected; a mismatch between the two
        // has already been reported above.
        if (r && c.number) {
            EXPECT_EQ(r.value(), QString::fromUtf8(c.number)) << c.typed;
        }
    }
    EXPECT_EQ(newfile::checkTypedNumber(QStringLiteral("5a")).message().key(),
              msg::DtdLettersInNumber);

    // The code is the number in brackets at the start of a row, whether a language name or a file
    // path follows. A row without brackets, or with something other than a number in them, gives
    // no code.
    EXPECT_EQ(newfile::languageCodeOfItem(QStringLiteral("(16)Русский")), QStringLiteral("16"));
    EXPECT_EQ(newfile::languageCodeOfItem(QStringLiteral("(05) /x/y.dtd")), QStringLiteral("05"));
    EXPECT_FALSE(newfile::languageCodeOfItem(QStringLiteral("Выбрать из файла")));
    EXPECT_FALSE(newfile::languageCodeOfItem(QStringLiteral("(../x)")));

    const QStringList items = newfile::knownLanguageItems();
    // Fatal, since the checks below read the list by index.
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.first(), QStringLiteral("(01)English"));
    EXPECT_EQ(items[3], QStringLiteral("(16)Русский"));
    EXPECT_EQ(items.last(), QStringLiteral("(93)Український"));
}

// Five languages are asked for and three come out. The second 01 is dropped as a duplicate, and 07
// is dropped because its file does not exist, not replaced by an empty language. Each drop leaves
// one message, in the order of the request.
TEST(NewFile, CompositionTakesLanguagesOnceAndReportsWhatItSkipped)
{
    QTemporaryDir dir;
    const QString dtd = dir.filePath(QStringLiteral("picked.dtd"));
    // The file starts with a byte order mark, which must be gone from the first line that compose
    // returns.
    testsupport::writeAll(dtd, "\xEF\xBB\xBF<!ENTITY qtn_a \"A\">\r\n<!ENTITY qtn_b \"Б\">\r\n");
    const QString hiddenFile = dir.filePath(QStringLiteral("101F8847.txt"));
    // Written in the byte form of the hidden list; compose has to decode it, since the text is
    // compared in plain form further down.
    testsupport::writeAll(hiddenFile, HiddenUidList::toByteForm(u"cenrep\r\nown list\r\n"));

    newfile::Request request;
    request.dialect = MenuDialect::Appshell;
    // An entry without a path asks for a new language with the wizard's header; one with a path
    // asks for that file to be loaded.
    request.languages = {{QStringLiteral("01"), {}},
                         {QStringLiteral("16"), {}},
                         {QStringLiteral("01"), {}},
                         {QStringLiteral("05"), dtd},
                         {QStringLiteral("07"), dir.filePath(QStringLiteral("missing.dtd"))}};
    request.hiddenFile = hiddenFile;
    const QLocale c(QLocale::C);
    const newfile::Composed out = newfile::compose(request, QStringLiteral("/scratch"), kWhen, c);

    EXPECT_EQ(out.text, newfile::menuTemplate(MenuDialect::Appshell));
    EXPECT_EQ(out.fileName, QStringLiteral("appshelldata.xml"));
    ASSERT_EQ(out.languages.size(), 3);
    EXPECT_EQ(out.languages[0].number, QStringLiteral("01"));
    EXPECT_EQ(out.languages[0].lines(),
              DtdCatalog::newLanguageHeader(DtdCatalog::HeaderStyle::Wizard, kWhen, c));
    // Uses value and not an index, so a header that is too short fails the comparison instead of
    // reading out of range.
    EXPECT_EQ(out.languages[0].lines().value(1), QStringLiteral("DTD file created  with Quillon"));
    // A new language gets a path below the scratch folder, in a subfolder named by its number; a
    // picked file keeps its own path.
    EXPECT_EQ(out.languages[1].path, QStringLiteral("/scratch/16/loc_tmp.dtd"));
    EXPECT_EQ(out.languages[2].number, QStringLiteral("05"));
    EXPECT_EQ(out.languages[2].lines().value(0), QStringLiteral("<!ENTITY qtn_a \"A\">"));
    EXPECT_EQ(out.languages[2].path, dtd);
    EXPECT_EQ(out.messages,
              QList<Message>({Message(msg::NewFileDuplicateLanguage, QStringLiteral("01")),
                              Message(msg::NewFileDtdLoadFailed,
                                      dir.filePath(QStringLiteral("missing.dtd")))}));
    EXPECT_EQ(out.hiddenText, QStringLiteral("cenrep\r\nown list\r\n"));

    // The folder does not exist, so the hidden list cannot be read. Compose then falls back to the
    // Appshell template text and reports it. The languages are cleared so that this message is the
    // only one.
    request.hiddenFile = dir.filePath(QStringLiteral("nowhere/101F8847.txt"));
    request.languages.clear();
    const newfile::Composed fallback = newfile::compose(request, {}, kWhen, c);
    EXPECT_EQ(fallback.hiddenText, HiddenUidList::appshellTemplate());
    EXPECT_EQ(fallback.messages, QList<Message>{Message(msg::NewFileHiddenMissing)});
}

} // namespace
