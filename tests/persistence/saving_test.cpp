// Tests of saving: the menu file's byte form, the choice of form and the
// names a save dialog proposes, and the three forms written into temporary
// folders built at test time from the real phone fixtures (the fixtures'
// own names match nothing a phone looks for).
//
// No real appshelldata.xml or 101F8847.txt is public: the appshell menu below
// is a few hand-written lines, and the hidden-UID file with foreign text is a
// real central-repository file of the same format (tests/data/phone/cenrep/).

#include "base/textcodec.h"
#include "document/hiddenuidlist.h"
#include "persistence/opening.h"
#include "persistence/saving.h"
#include "persistence/settingsfile.h"
#include "persistence/tempfolders.h"
#include "phonetree.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace saving;
using testsupport::phonePath;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The tests compare a saved menu, minus the comment line, with this fixture's text as loaded, so
// it has to hold CR LF lines and end with one. It must also start with the UTF-8 declaration that
// the plain XML test expects ahead of the comment.
const QString kRealMenu = QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");
const QString kRealDtd = QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd");
const QString kRealCenrep = QStringLiteral("cenrep/sf.app.homescreen__20012474.txt");
const QString kSmallMif = QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif");

// Has to match the line that menuFileBytes puts in byte for byte, since the expected bytes are
// built from it and withoutComment searches for it. Saving leaves the line out when the text
// already holds the name in any case, so a document meant to receive it must not mention the name.
const QString kComment = QStringLiteral("<!--This file modified by Quillon-->");

// Names in scripts far from Cyrillic, which an 8-bit working text would lose.
const QString kForeign = QStringLiteral("中文菜单 Ελληνικά ภาษาไทย");

// The lines end with a bare LF, so the saved file is not simply this text in UTF-8. Tests compare
// a saved appshell menu with menuFileBytes(kAppshellText) for that reason.
const QString kAppshellText =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<appshell:data xmlns:appshell=\"http://www.s60.com/xml/appshell/1\">\n"
                   "<appshell:folder title_name=\"root_level\">\n"
                   "<appshell:application uid=\"0x101F4CCE\"/>\n"
                   "</appshell:folder>\n"
                   "</appshell:data>\n");

// A document as the editor holds it after an edit.
MenuDocument editedMenu(const QString &text, bool matrix = true, const QString &path = {})
{
    MenuDocument doc;
    doc.loadText(text, path, false);
    // Set after the load, so that the caller's choice stands even for texts such as "x" or a row
    // of blanks, which say nothing about the kind of menu. The modified flag is set too, so that a
    // successful save has something to clear and a failed one something to keep.
    doc.setMatrixDialect(matrix);
    doc.setModified(true);
    return doc;
}

// Loading from the fixture also gives the document the fixture's path, which a failed save must
// leave in place. The text itself stays as loaded; only the flag says it was edited. The check is
// an EXPECT because the fatal ASSERT forms cannot be used in a function that returns a value.
MenuDocument editedRealMenu()
{
    MenuDocument doc;
    EXPECT_TRUE(doc.loadFile(phonePath(kRealMenu)).ok());
    doc.setModified(true);
    return doc;
}

// The changed flag and the text are separate things. With changed set to true the text still
// equals the matrix template, which is the state a mere refresh leaves behind; tests that need a
// real edit call hideUid or setText on top.
HiddenUidList templateHidden(bool changed = false)
{
    HiddenUidList h;
    h.loadTemplate(HiddenUidList::Kind::Matrix);
    h.setChanged(changed);
    return h;
}

QStringList realDtdLines()
{
    // The split is on LF alone, so a final line end in the fixture gives an empty last element,
    // and dtdFileBytes writes that as one more blank line. Tests therefore compare a saved DTD
    // with dtdFileBytes of these same lines and not with the fixture's bytes.
    return textcodec::decodeUtf8OrCp1251(readAll(phonePath(kRealDtd))).split(QLatin1Char('\n'));
}

// The staged MIF list of the tests: one real pack at Resource\apps\a.mif.
SaveCompanions companionsWithMif(const QString &staging, const QList<DtdFile> &dtds = {})
{
    // The pack lies in the staging folder under "/" separators while the list names it with the
    // phone's backslashes, so each save that uses it also has to turn one into the other.
    writeAll(staging + QStringLiteral("/Resource/apps/a.mif"), readAll(phonePath(kSmallMif)));
    SaveCompanions c;
    c.dtds = dtds;
    c.mifList = {QStringLiteral("Resource\\apps\\a.mif")};
    // Only the path is kept here. The caller's QTemporaryDir has to stay alive until the save is
    // done, because its destructor deletes the staged pack.
    c.stagingFolder = staging;
    return c;
}

// Every file under root, relative, "/" separated, sorted.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden files are included so that a leftover temporary file with a leading dot would show
    // up. Folders are not listed, so an empty folder never appears in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QString order goes by character code: digits come before capitals and capitals before small
    // letters. Expected lists must be written that way, for example content/01, content/16,
    // content/matrixmenudata.xml.
    files.sort();
    return files;
}

// The map sorts entries by name and folds equal names into one, so it suits checks of what an
// archive holds. Where the order, the compression method or the stored bytes matter, storedEntries
// is used instead. An archive that cannot be opened adds a test failure and gives an empty map.
QMap<QString, QByteArray> readZip(const QString &path)
{
    QMap<QString, QByteArray> entries;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(f, bytes.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        entries.insert(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)), bytes);
    }
    // Frees the handle without writing anything back, which is all that an archive opened for
    // reading needs.
    zip_discard(archive);
    return entries;
}

// The saved menu bytes as text with the modified-by line taken out.
QString withoutComment(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // The line end goes together with the comment. Otherwise a blank line would stay where the
    // comment was and the rest could not equal the loaded text.
    text.remove(kComment + QStringLiteral("\r\n"));
    return text;
}

// A file name at the length limit: the old file fits, but no temporary file
// "<name>.XXXXXX" can be made beside it, so any atomic write must fail.
QString longName(const QString &ext)
{
    // For "zip" this gives 250 - 3 - 1 = 246 letters, the dot and the extension, 250 characters in
    // all. That fits the usual limit of 255 bytes for a name, but the seven characters of
    // ".XXXXXX" would bring it to 257.
    return QString(250 - ext.size() - 1, QLatin1Char('m')) + QLatin1Char('.') + ext;
}

} // namespace

// ---------------------------------------------------------------- byte form

struct MenuBytesCase
{
    const char *name;
    QString text;
    QByteArray expected;
};

// The table fixes three rules. Every kind of line end becomes CR LF, and a last line without an
// end gets one. The comment goes after the first line when the text starts with a lower-case XML
// declaration, otherwise at the very top. A text that already holds the name, in any case, gets no
// comment at all.
TEST(SavingMenuBytes, CommentLineEndsAndEncodingTable)
{
    const QByteArray c = kComment.toUtf8() + "\r\n";
    const QList<MenuBytesCase> cases = {
        {"declaration keeps first line", QStringLiteral("<?xml version=\"1.0\"?>\n<a/>"),
         "<?xml version=\"1.0\"?>\r\n" + c + "<a/>\r\n"},
        {"no declaration: comment first", QStringLiteral("<a>\r\n</a>\r\n"), c + "<a>\r\n</a>\r\n"},
        {"declaration only", QStringLiteral("<?xml version=\"1.0\"?>"),
         "<?xml version=\"1.0\"?>\r\n" + c},
        {"declaration in upper case is no declaration", QStringLiteral("<?XML?>\n<a/>"),
         c + "<?XML?>\r\n<a/>\r\n"},
        {"name in any case: no comment", QStringLiteral("<!-- made with QuIlLoN -->\n<a/>"),
         "<!-- made with QuIlLoN -->\r\n<a/>\r\n"},
        {"template comment: no second one",
         QStringLiteral("<?xml?>\r\n<!--This file created by Quillon-->\r\n<a/>\r\n"),
         "<?xml?>\r\n<!--This file created by Quillon-->\r\n<a/>\r\n"},
        {"lone LF, lone CR, CR LF", QStringLiteral("quillon\na\rb\r\nc"),
         "quillon\r\na\r\nb\r\nc\r\n"},
        {"blank lines kept", QStringLiteral("quillon\n\n\nx\n"), "quillon\r\n\r\n\r\nx\r\n"},
        {"foreign and Cyrillic characters",
         QStringLiteral("quillon ") + kForeign + QStringLiteral(" Меню"),
         (QStringLiteral("quillon ") + kForeign + QStringLiteral(" Меню\r\n")).toUtf8()},
        {"comment between declaration and Cyrillic text",
         QStringLiteral("<?xml?>\nМеню ") + kForeign + QStringLiteral("\n\U0001F600"),
         "<?xml?>\r\n" + c +
             (QStringLiteral("Меню ") + kForeign + QStringLiteral("\r\n\U0001F600\r\n")).toUtf8()},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(menuFileBytes(tc.text), tc.expected) << tc.name;
}

// An unedited file is saved from its own bytes when they are already UTF-8
// with CR LF lines; whatever the bytes, the result must be what saving the
// decoded text gives.
TEST(SavingMenuBytes, AFileSavedUneditedGivesWhatItsTextWould)
{
    // The first rows already have the form that is written; the later ones break it in one way
    // each and must not be passed through as they are. The near-miss names, the encoded surrogate
    // and the overlong slash are inputs on which a scan of bytes and a scan of decoded text could
    // easily disagree. In the row with many lines the lone CR sits at offset 6000, after 3000
    // pairs of CR LF, so looking at only the start of the file would not find it.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"declaration, CR LF", "<?xml version=\"1.0\"?>\r\n<menu:folder/>\r\n"},
        {"no declaration", "<a>\r\n</a>\r\n"},
        {"name in any case", "<!-- QuIlLoN -->\r\n<a/>\r\n"},
        {"name at the very end", "<a/>\r\nQUILLON\r\n"},
        {"letters that only look alike", "qu\xC4\xB1llon Qu\xC4\xB0LLON\r\n"},
        {"Cyrillic and foreign", (QStringLiteral("Меню ") + kForeign + "\r\n").toUtf8()},
        {"LF only", "<?xml?>\n<a/>\n"},
        {"lone CR", "<a/>\r<b/>\r\n"},
        {"one lone CR among many lines", QByteArray("\r\n").repeated(3000) + "\r<a/>\r\n"},
        {"no line end at the end", "<a/>\r\n<b/>"},
        {"byte-order mark", "\xEF\xBB\xBF<a/>\r\n"},
        {"leading question mark", "?<a/>\r\n"},
        {"Windows-1251", "<a n=\"\xCC\xE5\xED\xFE\"/>\r\n"},
        {"encoded surrogate", "<a n=\"\xED\xA0\x80\"/>\r\n"},
        {"overlong slash", "<a\xC0\xAF>\r\n"},
        {"blanks only", " \t\r\n"},
        {"empty", ""},
    };
    for (const auto &[name, bytes] : cases) {
        MenuDocument fromBytes;
        fromBytes.loadBytes(bytes, QStringLiteral("m.xml"));
        const QString text = MenuDocument::decodeMenuBytes(bytes);
        EXPECT_EQ(hasContent(fromBytes), hasContent(editedMenu(text))) << name;
        // The overload on the right gets nothing but the decoded text, so it serves as the
        // reference for the one that may use the document's own bytes.
        EXPECT_EQ(menuFileBytes(fromBytes), menuFileBytes(text)) << name;
        EXPECT_EQ(fromBytes.dialect(), detectDialect(text)) << name;
        // Asked after the bytes were produced, so it also shows that making them leaves the
        // document's text as it was.
        EXPECT_EQ(fromBytes.text(), text) << name;
    }
}

TEST(SavingMenuBytes, AnEditAfterLoadingIsSaved)
{
    MenuDocument doc;
    doc.loadBytes("<a/>\r\n<b/>\r\n", QStringLiteral("m.xml"));
    // Offset 1 and length 1 pick out the "a" of the first tag, so the text becomes <Я/>. The bytes
    // the document was loaded from still say <a/>; a save that went on using them after the edit
    // would lose the change.
    doc.replace(1, 1, QStringLiteral("Я"));
    EXPECT_EQ(menuFileBytes(doc), kComment.toUtf8() + "\r\n<\xD0\xAF/>\r\n<b/>\r\n");
}

TEST(SavingMenuBytes, NeverWritesAByteOrderMark)
{
    // Here the mark is part of the text itself, as its first character. The result still must not
    // begin with the three bytes of the mark, and the second check covers a text that never had
    // one.
    const QByteArray bytes = menuFileBytes(QStringLiteral("\uFEFF<?xml?>\n<a/>"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(menuFileBytes(QStringLiteral("<a/>")).startsWith("\xEF\xBB\xBF"));
}

// Each list element becomes one line with its own CR LF, so an empty string gives a blank line,
// while an empty list gives no bytes at all, not even a line end.
TEST(SavingMenuBytes, DtdLinesEachEndWithCrLf)
{
    EXPECT_EQ(dtdFileBytes({QStringLiteral("<!ENTITY a \"Ω\">"), QString()}),
              QByteArray("<!ENTITY a \"\xCE\xA9\">\r\n\r\n"));
    EXPECT_EQ(dtdFileBytes({}), QByteArray());
    // The first element of the list is the language code and the rest are the file's lines, so
    // {"16", "x"} gives the code 16 and the single line "x".
    const DtdFile f = DtdFile::fromLanguageLines({QStringLiteral("16"), QStringLiteral("x")});
    EXPECT_EQ(f.code, QStringLiteral("16"));
    EXPECT_EQ(f.lines, QStringList{QStringLiteral("x")});
}

TEST(SavingMenuBytes, OnlyBlanksAndControlsAreNothingToSave)
{
    // A space, tab, line end or control character does not count as content, in whatever mix; one
    // other character among blanks is enough. The no-break space does count, so a general Unicode
    // test for white space would give a different answer in the last row.
    const QList<std::pair<QString, bool>> cases = {
        {QString(), false},
        {QStringLiteral(" \t\r\n\x01\x1F "), false},
        {QStringLiteral("  x  "), true},
        {QStringLiteral("\u00A0"), true}, // not a blank in the rule's sense
    };
    for (const auto &[text, content] : cases)
        EXPECT_EQ(hasContent(editedMenu(text)), content) << text.toStdString();
}

// ---------------------------------------------------------------- decisions

TEST(SavingDecision, FolderStructureWinsOverZip)
{
    // The two settings can both be on, so there are four combinations but only three forms. The
    // zip setting has a say only while the folder structure is off, and plain XML is what remains
    // when neither is on.
    struct Case
    {
        bool structure;
        bool zip;
        SaveForm form;
    };
    const Case cases[] = {{true, true, SaveForm::FolderStructure},
                          {true, false, SaveForm::FolderStructure},
                          {false, true, SaveForm::ZipArchive},
                          {false, false, SaveForm::PlainXml}};
    for (const Case &c : cases) {
        Settings s;
        s.structureDir = c.structure;
        s.saveInZip = c.zip;
        EXPECT_EQ(chooseSaveForm(s), c.form) << c.structure << c.zip;
    }
    EXPECT_EQ(chooseSaveForm(Settings()), SaveForm::FolderStructure); // the default
}

TEST(SavingDecision, ExtensionAddedOnlyWhenMissing)
{
    // Any extension the user typed is kept, even .txt in an XML save, and its letter case is left
    // alone. A trailing dot counts as no extension and is not doubled: "menu." becomes "menu.xml".
    // In "/x.d/out" the dot belongs to the folder, so the file still gets its ".zip".
    const QList<std::tuple<QString, QString, QString>> cases = {
        {QStringLiteral("/x/menu"), QStringLiteral("xml"), QStringLiteral("/x/menu.xml")},
        {QStringLiteral("/x/menu."), QStringLiteral("xml"), QStringLiteral("/x/menu.xml")},
        {QStringLiteral("/x/menu.XML"), QStringLiteral("xml"), QStringLiteral("/x/menu.XML")},
        {QStringLiteral("/x/menu.txt"), QStringLiteral("xml"), QStringLiteral("/x/menu.txt")},
        {QStringLiteral("/x.d/out"), QStringLiteral("zip"), QStringLiteral("/x.d/out.zip")},
        {QStringLiteral("/x/out.zip"), QStringLiteral("zip"), QStringLiteral("/x/out.zip")},
    };
    for (const auto &[in, ext, out] : cases)
        EXPECT_EQ(withDefaultExtension(in, ext), out) << in.toStdString();
}

TEST(SavingDecision, ZipDialogProposals)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    struct Case
    {
        QString path;
        bool matrix;
        QString startFolder;
        QString fileName;
    };
    // A document opened from an archive, whatever the case of its extension, proposes that same
    // archive. Others propose a name by their dialect in the document's folder. The folder "m" is
    // never created, yet the full path is still proposed; the XML dialog below treats a folder
    // that is gone differently. A document without a path gives an empty start folder and the bare
    // name.
    const QList<Case> cases = {
        {d + "/phone.zip", true, d, d + "/phone.zip"},
        {d + "/PHONE.ZIP", false, d, d + "/PHONE.ZIP"},
        {d + "/m/matrixmenudata.xml", true, d + "/m", d + "/m/My_MatrixMenu.zip"},
        {d + "/appshelldata.xml", false, d, d + "/My_AppShellMenu.zip"},
        {QString(), true, QString(), QStringLiteral("My_MatrixMenu.zip")},
    };
    for (const Case &c : cases) {
        const FileProposal p = proposeZipTarget(editedMenu(QStringLiteral("x"), c.matrix, c.path));
        EXPECT_EQ(p.startFolder, c.startFolder) << c.path.toStdString();
        EXPECT_EQ(p.fileName, c.fileName) << c.path.toStdString();
        EXPECT_EQ(p.nameFilter(), QStringLiteral("*.zip (*.zip);;all (*.*)"));
    }
}

TEST(SavingDecision, XmlDialogProposals)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    struct Case
    {
        QString path;
        bool matrix;
        QString startFolder;
        QString fileName;
    };
    // None of these files exists, only the folder d does, so it is the folder's existence that
    // decides. In d the document's own name is kept, while for "gone/my.xml" even the name falls
    // back to the dialect's standard one. The start folder is still the missing folder in that
    // case.
    const QList<Case> cases = {
        {d + "/my.xml", true, d, d + "/my.xml"},
        // An archive proposes the menu file in the archive's folder.
        {d + "/phone.zip", true, d, d + "/matrixmenudata.xml"},
        {d + "/phone.Zip", false, d, d + "/appshelldata.xml"},
        // A folder that is gone: the bare name.
        {d + "/gone/my.xml", true, d + "/gone", QStringLiteral("matrixmenudata.xml")},
        {QString(), false, QString(), QStringLiteral("appshelldata.xml")},
    };
    for (const Case &c : cases) {
        const FileProposal p = proposeXmlTarget(editedMenu(QStringLiteral("x"), c.matrix, c.path));
        EXPECT_EQ(p.startFolder, c.startFolder) << c.path.toStdString();
        EXPECT_EQ(p.fileName, c.fileName) << c.path.toStdString();
        EXPECT_EQ(p.nameFilter(), QStringLiteral("*.xml (*.xml);;all (*.*)"));
    }
}

// Either side alone is enough: the document's modified flag, or a real edit of the hidden-UID
// text. The walk switches them one at a time, so each answer can be put down to a single change.
// If the list's changed flag counted here, a refresh alone would make a program ask about unsaved
// work.
TEST(SavingDecision, UnsavedWorkCountsHiddenUidEditsButNotRefreshes)
{
    MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
    HiddenUidList hidden = templateHidden();
    EXPECT_TRUE(hasUnsavedWork(doc, hidden));
    doc.setModified(false);
    EXPECT_FALSE(hasUnsavedWork(doc, hidden));
    hidden.setChanged(true); // a refresh sets the flag without changing the text
    EXPECT_FALSE(hasUnsavedWork(doc, hidden));
    ASSERT_TRUE(hidden.hideUid(u"12345678", false, HiddenUidList::Kind::Matrix).ok());
    EXPECT_TRUE(hasUnsavedWork(doc, hidden));
}

// ---------------------------------------------------------------- nothing to save

TEST(SavingNothing, EveryFormRefusesAnEmptyDocumentAndWritesNothing)
{
    // The document is flagged as modified and the list as changed, so neither flag may push a save
    // through when the text holds only blanks. Both flags must come out as they went in, because
    // nothing was written. The target "out" stands for a folder in the first form and for a file
    // in the other two.
    for (SaveForm form : {SaveForm::FolderStructure, SaveForm::ZipArchive, SaveForm::PlainXml}) {
        QTemporaryDir dir;
        MenuDocument doc = editedMenu(QStringLiteral(" \r\n\t"));
        HiddenUidList hidden = templateHidden(true);
        const SaveReport r = saveDocument(form, doc, hidden, {}, dir.filePath("out"));
        EXPECT_FALSE(r.status.ok());
        EXPECT_EQ(r.status.message().key(), msg::SaveNothing);
        EXPECT_EQ(r.status.kind(), MessageKind::Failed);
        EXPECT_EQ(r.userMessage(), QList<Message>{Message(msg::SaveNothing)});
        EXPECT_TRUE(doc.modified());
        EXPECT_TRUE(hidden.isChanged());
        EXPECT_TRUE(filesUnder(dir.path()).isEmpty());
    }
}

// ---------------------------------------------------------------- folder structure

TEST(SavingFolder, EveryFileLandsWhereThePhoneLooks)
{
    QTemporaryDir out, staging;
    MenuDocument doc = editedRealMenu();
    HiddenUidList hidden = templateHidden(false);
    // Language 01 carries real phone lines and 16 a line in several scripts, so a DTD written in
    // an 8-bit encoding would show up when it is read back as UTF-8.
    const SaveCompanions companions = companionsWithMif(
        staging.path(),
        {{QStringLiteral("01"), realDtdLines()},
         {QStringLiteral("16"), {QStringLiteral("<!ENTITY qtn_x \"Меню ") + kForeign + "\">"}}});

    const SaveReport r = saveFolderStructure(doc, hidden, companions, out.path());
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    // There is no 10202be9 folder in this list because the hidden-UID list went in with its
    // changed flag off and its text equal to the template.
    EXPECT_EQ(filesUnder(out.path()),
              QStringList({"Private/200113dd/content/01/matrixmenudata.dtd",
                           "Private/200113dd/content/16/matrixmenudata.dtd",
                           "Private/200113dd/content/matrixmenudata.xml", "Resource/apps/a.mif"}));
    const QString menu = out.filePath("Private/200113dd/content/matrixmenudata.xml");
    // The report and the document both name the menu file inside the tree, not the chosen root
    // folder, so after the save the document's path points at the file itself.
    EXPECT_EQ(r.path, menu);
    EXPECT_EQ(doc.path(), menu);
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(r.userMessage().isEmpty()); // the folder form shows nothing
    EXPECT_EQ(readAll(menu), menuFileBytes(doc.text()));
    // The check before this one compares with the byte form. This one shows that, apart from the
    // added comment line, the loaded text reached the disk unaltered.
    EXPECT_EQ(withoutComment(readAll(menu)), doc.text());
    EXPECT_EQ(readAll(out.filePath("Resource/apps/a.mif")), readAll(phonePath(kSmallMif)));
    EXPECT_EQ(
        QString::fromUtf8(readAll(out.filePath("Private/200113dd/content/16/matrixmenudata.dtd"))),
        QStringLiteral("<!ENTITY qtn_x \"Меню ") + kForeign + "\">\r\n");
}

TEST(SavingFolder, HiddenUidFileOnlyWithItsChangedFlagWhichStaysSet)
{
    // The folder form goes by the flag here: the text is the plain template both times, and only
    // the flag decides whether the file appears.
    for (bool changed : {false, true}) {
        QTemporaryDir out;
        MenuDocument doc = editedRealMenu();
        HiddenUidList hidden = templateHidden(changed);
        ASSERT_TRUE(saveFolderStructure(doc, hidden, {}, out.path()).status.ok());
        const QString file = out.filePath("Private/10202be9/101F8847.txt");
        EXPECT_EQ(QFileInfo::exists(file), changed);
        if (changed) {
            EXPECT_EQ(readAll(file), HiddenUidList::toByteForm(hidden.text()));
        }
        EXPECT_EQ(hidden.isChanged(), changed); // a later save writes it again
    }
}

TEST(SavingFolder, AppshellWritesLowerCaseFolderAndReusesAnExistingSpelling)
{
    {
        QTemporaryDir out;
        MenuDocument doc = editedMenu(kAppshellText, false);
        HiddenUidList hidden = templateHidden();
        // The braces fill SaveCompanions in the order of its members: the language files, then the
        // list of packs, then the staging folder, the last two being empty.
        ASSERT_TRUE(saveFolderStructure(doc, hidden,
                                        {{{QStringLiteral("01"), {QStringLiteral("x")}}}, {}, {}},
                                        out.path())
                        .status.ok());
        // The folder form creates 101f4cd2 in small letters, while the zip form names the same
        // folder 101F4CD2. Both spellings are pinned by tests, so a change that shares one
        // constant between the two forms would break one of them.
        EXPECT_EQ(filesUnder(out.path()),
                  QStringList({"Private/101f4cd2/content/01/appshelldata.dtd",
                               "Private/101f4cd2/content/appshelldata.xml"}));
    }
    // An existing dump spelled otherwise: its folders and files are written
    // over, no twin folder appears beside them.
    QTemporaryDir out, staging;
    // Every part of the three paths is spelled differently from what the save would create, from
    // the top folder to the file name, so the lookup has to ignore case at each level. On a file
    // system that tells cases apart, missing one level would leave a second folder or file in the
    // list below.
    writeAll(out.filePath("PRIVATE/101F4CD2/Content/AppShellData.xml"), "old");
    writeAll(out.filePath("PRIVATE/10202BE9/101f8847.TXT"), "old");
    writeAll(out.filePath("resource/APPS/A.MIF"), "old");
    MenuDocument doc = editedMenu(kAppshellText, false);
    HiddenUidList hidden = templateHidden(true);
    const SaveReport r =
        saveFolderStructure(doc, hidden, companionsWithMif(staging.path()), out.path());
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    EXPECT_EQ(filesUnder(out.path()),
              QStringList({"PRIVATE/101F4CD2/Content/AppShellData.xml",
                           "PRIVATE/10202BE9/101f8847.TXT", "resource/APPS/A.MIF"}));
    EXPECT_EQ(r.path, out.filePath("PRIVATE/101F4CD2/Content/AppShellData.xml"));
    EXPECT_EQ(readAll(r.path), menuFileBytes(kAppshellText));
    EXPECT_EQ(readAll(out.filePath("resource/APPS/A.MIF")), readAll(phonePath(kSmallMif)));
}

TEST(SavingFolder, ItemFailuresAreCollectedAndTheMenuIsStillSaved)
{
    QTemporaryDir out, staging;
    // A file where the hidden-UID folder should be.
    SaveCompanions c =
        companionsWithMif(staging.path(), {{QStringLiteral("../../evil"), {QStringLiteral("x")}},
                                           {QStringLiteral("01"), {QStringLiteral("ok")}}});
    c.mifList << QStringLiteral("Resource\\apps\\missing.mif")
              << QStringLiteral("..\\..\\escape.mif") << QStringLiteral("/etc/passwd");
    MenuDocument doc = editedRealMenu();
    HiddenUidList hidden = templateHidden(true);
    writeAll(out.filePath("sub2/Private/10202be9"), "not a folder");
    const SaveReport r2 = saveFolderStructure(doc, hidden, c, out.filePath("sub2"));
    // The status speaks for the menu file alone. Once that is written the save counts as done and
    // the modified flag is cleared, even though other items failed; those are found only in the
    // list of failures.
    ASSERT_TRUE(r2.status.ok());
    EXPECT_FALSE(doc.modified());
    // The five are the hidden-UID folder blocked by a file, the language code "../../evil", the
    // pack that was listed but never staged, the pack path that climbs out with "..", and the
    // absolute path. The blocked folder comes first, so the hidden-UID file is tried before the
    // languages and packs.
    ASSERT_EQ(r2.failures.size(), 5)
        << messages::renderAll(r2.failures, QStringLiteral("\n")).toStdString();
    EXPECT_EQ(r2.failures[0].key(), msg::CannotCreateFolder);
    const QList<Message> lines = r2.userMessage();
    for (const Message &f : r2.failures)
        EXPECT_TRUE(lines.contains(f));
    const QString message = messages::renderAll(lines, QStringLiteral("\n"));
    EXPECT_TRUE(message.contains(QStringLiteral("../../evil")));
    EXPECT_TRUE(message.contains(QStringLiteral("missing.mif")));
    // Nothing left the chosen folder, and the good items were written.
    EXPECT_FALSE(QFileInfo::exists(out.filePath("escape.mif")));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("evil")));
    EXPECT_TRUE(
        QFileInfo::exists(out.filePath("sub2/Private/200113dd/content/01/matrixmenudata.dtd")));
    EXPECT_TRUE(QFileInfo::exists(out.filePath("sub2/Resource/apps/a.mif")));
}

TEST(SavingFolder, AFileWhereAFolderShouldBeKeepsTheModifiedFlag)
{
    // Each entry blocks one step deeper on the way to the menu file. The trailing slash on the
    // last one marks the opposite case: there a folder takes the place of the file itself, and
    // "inner" is appended so that mkpath creates it with something inside.
    const QStringList blockers = {"Private", "Private/200113dd", "Private/200113dd/content",
                                  "Private/200113dd/content/matrixmenudata.xml/"};
    for (const QString &blocker : blockers) {
        QTemporaryDir out;
        if (blocker.endsWith('/'))
            QDir().mkpath(out.filePath(blocker + "inner")); // a folder where the file should be
        else
            writeAll(out.filePath(blocker), "file");
        MenuDocument doc = editedRealMenu();
        // Flagged as changed, so that this list would normally be written. Its absence after the
        // failed save then shows that the companions wait for the menu to succeed.
        HiddenUidList hidden = templateHidden(true);
        const SaveReport r = saveFolderStructure(doc, hidden, {}, out.path());
        EXPECT_FALSE(r.status.ok()) << blocker.toStdString();
        EXPECT_EQ(r.status.message().key(), msg::SaveMenuNotSavedBecause);
        EXPECT_EQ(r.userMessage(), QList<Message>{r.status.message()});
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(doc.path(), phonePath(kRealMenu));
        // The companions are not written either.
        EXPECT_FALSE(QFileInfo::exists(out.filePath("Private/10202be9/101F8847.txt")));
    }
}

TEST(SavingFolder, AFullDiskKeepsTheOldMenuFile)
{
    QTemporaryDir out;
    const QString content = out.filePath("Private/200113dd/content");
    writeAll(content + "/matrixmenudata.xml", "old menu");
    MenuDocument doc = editedRealMenu();
    HiddenUidList hidden = templateHidden();
    SaveReport r;
    {
        // The object lives only inside the braces, so the checks that follow run after it is gone.
        // The report is declared outside the block for that reason.
        testsupport::DiskFull full;
        r = saveFolderStructure(doc, hidden, {}, out.path());
    }
    EXPECT_FALSE(r.status.ok());
    EXPECT_FALSE(r.status.error().isEmpty());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(readAll(content + "/matrixmenudata.xml"), QByteArray("old menu"));
    // Neither a half-written temporary file nor a companion stays behind.
    EXPECT_EQ(filesUnder(out.path()), QStringList({"Private/200113dd/content/matrixmenudata.xml"}));
}

// ---------------------------------------------------------------- zip archive

TEST(SavingZip, RoundTripKeepsTextHiddenUidBytesLanguagesAndPacks)
{
    QTemporaryDir out, staging;
    MenuDocument doc = editedRealMenu();
    // A loaded file that differs from both templates goes in unchanged.
    HiddenUidList hidden;
    ASSERT_TRUE(hidden.loadFile(phonePath(kRealCenrep)).ok());
    // With the flag off, only the difference from the templates can bring the list into the
    // archive, so this save tests that condition by itself.
    hidden.setChanged(false);
    const QStringList dtd = realDtdLines();
    const SaveCompanions c = companionsWithMif(staging.path(), {{QStringLiteral("01"), dtd}});

    // The name is given without an extension, so the report, the document and the file on disk
    // must all agree on "phone.zip" afterwards.
    const SaveReport r = saveZipArchive(doc, hidden, c, out.filePath("phone"));
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    const QString zip = out.filePath("phone.zip");
    EXPECT_EQ(r.path, zip);
    EXPECT_EQ(doc.path(), zip);
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(r.userMessage().isEmpty());

    const QMap<QString, QByteArray> entries = readZip(zip);
    EXPECT_EQ(entries.keys(),
              QStringList({"Private/10202be9/101F8847.txt",
                           "Private/200113dd/content/01/matrixmenudata.dtd",
                           "Private/200113dd/content/matrixmenudata.xml", "Resource/apps/a.mif"}));
    const QByteArray menu = entries.value("Private/200113dd/content/matrixmenudata.xml");
    EXPECT_TRUE(menu.contains(kComment.toUtf8()));
    EXPECT_EQ(withoutComment(menu), doc.text());
    // Compared with the fixture's raw bytes, not with a converted text: loading this list and
    // turning it back into its byte form must lose nothing, foreign characters included.
    EXPECT_EQ(entries.value("Private/10202be9/101F8847.txt"), readAll(phonePath(kRealCenrep)));
    EXPECT_EQ(entries.value("Private/200113dd/content/01/matrixmenudata.dtd"), dtdFileBytes(dtd));
    EXPECT_EQ(entries.value("Resource/apps/a.mif"), readAll(phonePath(kSmallMif)));
}

TEST(SavingZip, TheSavedArchiveOpensAgainToTheSameDocument)
{
    QTemporaryDir out;
    InstanceTempFolder temp;
    ASSERT_TRUE(temp.create(out.path()).ok());
    // The text already has CR LF everywhere and ends with one, so the comment is the only thing
    // saving adds. Taking that line out of the reopened menu must give back exactly this string.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<menu:data>\r\n"
                                        "<menu:folder title_name=\"") +
                         kForeign + QStringLiteral("\"/>\r\n</menu:data>\r\n");
    MenuDocument doc = editedMenu(text);
    HiddenUidList hidden = templateHidden(true);
    ASSERT_TRUE(hidden.hideUid(u"12345678", false, HiddenUidList::Kind::Matrix).ok());
    // The added line puts characters into the list that no 8-bit encoding holds together, so the
    // comparison after reopening covers the list's encoding on the way out and on the way in.
    hidden.setText(hidden.text() + QStringLiteral("# ") + kForeign + QStringLiteral("\r\n"));
    const SaveReport r = saveZipArchive(doc, hidden, {}, out.filePath("m.zip"));
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();

    opening::OpenOptions options;
    options.tempFolder = temp.path();
    const opening::OpenResult opened = opening::resolveAndLoad(out.filePath("m.zip"), options);
    ASSERT_TRUE(opened.status.ok()) << opened.status.error().toStdString();
    ASSERT_TRUE(opened.hasMenu);
    QString reread = opened.menu.text();
    reread.remove(kComment + QStringLiteral("\r\n"));
    EXPECT_EQ(reread, text);
    EXPECT_EQ(opened.hidden.list.text(), hidden.text());
    // The value is an optional, so this fails both when the archive gives no answer and when the
    // answer is false.
    EXPECT_EQ(opened.hiddenChanged, std::optional<bool>(true));
}

TEST(SavingZip, WhenTheHiddenUidFileGoesIn)
{
    struct Case
    {
        const char *name;
        QString text;
        bool changed;
        bool expected;
    };
    // The list goes in when it is not empty and is either flagged as changed or different from
    // both templates. "Template plus x" passes on its text alone, and an unedited template passes
    // only with the flag. An empty list stays out even with the flag set, so no empty file lands
    // in the archive.
    const QList<Case> cases = {
        {"template, unchanged", HiddenUidList::matrixTemplate(), false, false},
        {"other template, unchanged", HiddenUidList::appshellTemplate(), false, false},
        {"template, changed", HiddenUidList::matrixTemplate(), true, true},
        {"differs, unchanged", HiddenUidList::matrixTemplate() + "x", false, true},
        {"empty, unchanged", QString(), false, false},
        {"empty, changed", QString(), true, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir out;
        MenuDocument doc = editedMenu(kAppshellText, false);
        HiddenUidList hidden;
        hidden.setText(c.text);
        hidden.setChanged(c.changed);
        ASSERT_TRUE(saveZipArchive(doc, hidden, {}, out.filePath("a.zip")).status.ok()) << c.name;
        const QMap<QString, QByteArray> entries = readZip(out.filePath("a.zip"));
        EXPECT_EQ(entries.contains("Private/10202be9/101F8847.txt"), c.expected) << c.name;
        EXPECT_TRUE(entries.contains("Private/101F4CD2/content/appshelldata.xml")) << c.name;
        EXPECT_EQ(entries.size(), c.expected ? 2 : 1) << c.name;
        EXPECT_EQ(hidden.isChanged(), c.changed) << c.name; // the flag stays as it was
        // Writing the file settles the question of unsaved edits, although the changed flag is
        // left alone. The two answers are kept apart: the flag decides whether a later save writes
        // the list again, the edits decide whether there is work to lose.
        if (c.expected) {
            EXPECT_FALSE(hidden.hasUnsavedEdits()) << c.name;
        }
    }
}

TEST(SavingZip, ReplacesAnExistingFileWhollyWhenItIsNoArchive)
{
    QTemporaryDir out;
    const QString zip = out.filePath("m.zip");
    // What is not an archive, an empty file included, has no entries to keep and is replaced as a
    // whole. After the last pass the path holds a real archive with only the menu in it, and the
    // steps after the loop build on that one.
    for (const QByteArray &old : {QByteArray("this is no zip archive"), QByteArray()}) {
        writeAll(zip, old);
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
        HiddenUidList hidden = templateHidden();
        const SaveReport r = saveZipArchive(doc, hidden, {}, zip);
        ASSERT_TRUE(r.status.ok());
        EXPECT_EQ(r.keptEntries, 0);
        EXPECT_TRUE(r.userMessage().isEmpty());
        EXPECT_EQ(readZip(zip).keys(), QStringList{"Private/200113dd/content/matrixmenudata.xml"});
    }
    // A later save that does not write the hidden-UID file keeps the one
    // the archive holds.
    MenuDocument doc = editedMenu(QStringLiteral("<b/>"));
    HiddenUidList hidden = templateHidden(true);
    ASSERT_TRUE(saveZipArchive(doc, hidden, {}, zip).status.ok());
    const QByteArray hiddenBytes = readZip(zip).value("Private/10202be9/101F8847.txt");
    EXPECT_FALSE(hiddenBytes.isEmpty());
    // With the flag off and the text back at the template, neither condition for writing the list
    // holds. The entry found after the next save must therefore be the one already in the archive,
    // and it is the single kept entry that the report counts.
    hidden.setChanged(false);
    hidden.loadTemplate(HiddenUidList::Kind::Matrix);
    doc.setText(QStringLiteral("<c/>"));
    doc.setModified(true);
    const SaveReport r = saveZipArchive(doc, hidden, {}, zip);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.keptEntries, 1);
    const QMap<QString, QByteArray> entries = readZip(zip);
    EXPECT_EQ(entries.value("Private/10202be9/101F8847.txt"), hiddenBytes);
    EXPECT_TRUE(entries.value("Private/200113dd/content/matrixmenudata.xml").contains("<c/>"));
    EXPECT_TRUE(filesUnder(out.path()) == QStringList{"m.zip"}) << "no temporary file stays";
}

TEST(SavingZip, AFailedWriteKeepsTheOldArchiveAndTheModifiedFlag)
{
    QTemporaryDir out;
    const QString longZip = out.filePath(longName(QStringLiteral("zip")));
    writeAll(longZip, "old archive");
    QDir().mkpath(out.filePath("folder.zip"));
    writeAll(out.filePath("afile"), "x");
    // Four ways for the write to fail: a name too long for a temporary file beside it, a folder in
    // the target's place, a parent folder that does not exist, and a parent that is a plain file.
    // No missing folder may be created to make the third one work.
    const QStringList targets = {longZip, out.filePath("folder.zip"), out.filePath("missing/m.zip"),
                                 out.filePath("afile/m.zip")};
    for (const QString &target : targets) {
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
        HiddenUidList hidden = templateHidden(true);
        const SaveReport r = saveZipArchive(doc, hidden, {}, target);
        EXPECT_FALSE(r.status.ok()) << target.toStdString();
        EXPECT_FALSE(r.status.error().isEmpty());
        EXPECT_TRUE(doc.modified());
        EXPECT_TRUE(doc.path().isEmpty());
    }
    EXPECT_EQ(readAll(longZip), QByteArray("old archive"));
    // "folder.zip" is still there but does not appear, as only files are listed. What the check
    // shows is that no attempt left a temporary file behind.
    EXPECT_EQ(filesUnder(out.path()), QStringList({"afile", longName(QStringLiteral("zip"))}));
}

TEST(SavingZip, AFullDiskKeepsTheOldArchive)
{
    QTemporaryDir out;
    // These bytes are no archive, so the save sets out to replace the file whole. Even then the
    // old content must stay until the new file is complete.
    writeAll(out.filePath("m.zip"), "old archive");
    MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
    HiddenUidList hidden = templateHidden();
    SaveReport r;
    {
        testsupport::DiskFull full;
        r = saveZipArchive(doc, hidden, {}, out.filePath("m.zip"));
    }
    EXPECT_FALSE(r.status.ok());
    EXPECT_FALSE(r.status.error().isEmpty());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(readAll(out.filePath("m.zip")), QByteArray("old archive"));
    EXPECT_EQ(filesUnder(out.path()), QStringList({"m.zip"}));
}

TEST(SavingZip, UnsafeCompanionsStayOutAndAreReported)
{
    QTemporaryDir out, staging;
    // The language codes "1/../.." and "7" are refused; the codes that other tests see accepted,
    // such as 01, 16 and 101, have at least two digits. With the path that climbs up, the one with
    // a drive letter and the pack that was never staged, that makes five failures, while the good
    // pack still goes in.
    SaveCompanions c =
        companionsWithMif(staging.path(), {{QStringLiteral("1/../.."), {QStringLiteral("x")}},
                                           {QStringLiteral("7"), {QStringLiteral("x")}}});
    c.mifList << QStringLiteral("..\\up.mif") << QStringLiteral("C:\\abs.mif")
              << QStringLiteral("Resource\\apps\\missing.mif");
    MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
    HiddenUidList hidden = templateHidden();
    const SaveReport r = saveZipArchive(doc, hidden, c, out.filePath("m.zip"));
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.failures.size(), 5)
        << messages::renderAll(r.failures, QStringLiteral("\n")).toStdString();
    EXPECT_EQ(readZip(out.filePath("m.zip")).keys(),
              QStringList({"Private/200113dd/content/matrixmenudata.xml", "Resource/apps/a.mif"}));
}

// ---------------------------------------------------------------- plain XML

TEST(SavingPlainXml, WritesTheFileTheDtdsBesideItAndTheNotice)
{
    QTemporaryDir out;
    MenuDocument doc = editedRealMenu();
    HiddenUidList hidden = templateHidden();
    const SaveCompanions c{{{QStringLiteral("01"), {QStringLiteral("a")}},
                            {QStringLiteral("101"), {QStringLiteral("b")}}},
                           {},
                           {}};
    const SaveReport r = savePlainXml(doc, hidden, c, out.filePath("menu"));
    ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
    const QString xml = out.filePath("menu.xml");
    EXPECT_EQ(r.path, xml);
    EXPECT_EQ(doc.path(), xml);
    EXPECT_FALSE(doc.modified());
    // The plain form does not build the phone's tree. The languages go into a "dtd" folder beside
    // the chosen file, one subfolder for each code, under the dialect's standard file name even
    // though the menu itself is called "menu.xml".
    EXPECT_EQ(filesUnder(out.path()),
              QStringList({"dtd/01/matrixmenudata.dtd", "dtd/101/matrixmenudata.dtd", "menu.xml"}));
    const QByteArray bytes = readAll(xml);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                                 kComment.toUtf8() + "\r\n"));
    // If each LF belongs to a CR LF pair, and in the next check each CR does too, the two together
    // rule out a bare line end of either kind.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count("\r"), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(readAll(out.filePath("dtd/101/matrixmenudata.dtd")), QByteArray("b\r\n"));
    // The order matters: the menu first, then the folder that holds all the languages, named once
    // and with a closing separator, not one message for each file.
    EXPECT_EQ(r.userMessage(),
              QList<Message>(
                  {Message(msg::SaveXmlSaved, QDir::toNativeSeparators(xml)),
                   Message(msg::SaveDtdsSaved, QDir::toNativeSeparators(out.filePath("dtd/")))}));
    EXPECT_FALSE(r.askToSaveHiddenUids);
}

TEST(SavingPlainXml, PacksGoToTheDumpRootWhenItHoldsResource)
{
    struct Case
    {
        QString saveIn;
        QStringList existing;
        QString expectedPack;
    };
    // The folder that contains "Private" is taken for the root of a phone dump, here "dump", and
    // the pack goes there only if a "Resource" folder already exists in it. Both names are found
    // in any letter case, and the spelling on disk is reused. Without that folder, or without a
    // "Private" in the path, the pack goes beside the saved file.
    const QList<Case> cases = {
        {"dump/Private/200113dd/content", {"dump/Resource/x"}, "dump/Resource/apps/a.mif"},
        {"dump/PRIVATE/200113dd/content", {"dump/resource/x"}, "dump/resource/apps/a.mif"},
        // Saved right into the Private folder: still the dump's root.
        {"dump/Private", {"dump/Resource/x"}, "dump/Resource/apps/a.mif"},
        // No Resource at the root: beside the file.
        {"dump/Private/200113dd/content", {}, "dump/Private/200113dd/content/Resource/apps/a.mif"},
        {"plain", {}, "plain/Resource/apps/a.mif"},
    };
    for (const Case &c : cases) {
        QTemporaryDir out, staging;
        for (const QString &e : c.existing)
            writeAll(out.filePath(e), "x");
        QDir().mkpath(out.filePath(c.saveIn));
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
        HiddenUidList hidden = templateHidden();
        const SaveReport r = savePlainXml(doc, hidden, companionsWithMif(staging.path()),
                                          out.filePath(c.saveIn + "/matrixmenudata.xml"));
        ASSERT_TRUE(r.status.ok()) << c.saveIn.toStdString();
        EXPECT_EQ(readAll(out.filePath(c.expectedPack)), readAll(phonePath(kSmallMif)))
            << c.saveIn.toStdString();
        // The path loses one part here and another in the check below: ".../Resource/apps/a.mif"
        // gives ".../Resource/apps", and absolutePath() of that gives ".../Resource". The notice
        // is thus expected to name the Resource folder and not its "apps" subfolder.
        const QString resourceFolder = QFileInfo(out.filePath(c.expectedPack)).dir().absolutePath();
        ASSERT_FALSE(r.notice.isEmpty());
        EXPECT_EQ(r.notice.last(),
                  Message(msg::SaveMifsSaved,
                          QDir::toNativeSeparators(QFileInfo(resourceFolder).absolutePath() + "/")))
            << messages::renderAll(r.notice, QStringLiteral("\n")).toStdString();
    }
}

TEST(SavingPlainXml, ChangedHiddenUidFileIsOfferedOrWrittenAndItsFlagClearedOnlyOnceWritten)
{
    QTemporaryDir out;
    {
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
        HiddenUidList hidden = templateHidden(true);
        // No place for the hidden-UID file is passed, so the save only reports that the caller
        // should ask for one. The path passed as the last argument in the second block turns the
        // same state into a direct write without a question.
        const SaveReport r = savePlainXml(doc, hidden, {}, out.filePath("a.xml"));
        ASSERT_TRUE(r.status.ok());
        EXPECT_TRUE(r.askToSaveHiddenUids);
        EXPECT_FALSE(QFileInfo::exists(out.filePath("101F8847.txt")));
        EXPECT_TRUE(messages::render(hiddenUidQuestion(), MessageLanguage::English)
                        .endsWith(QStringLiteral("\"!\\Private\\10202be9\\101F8847.txt\"")));
        // Nothing written yet (the user may still cancel the file dialog):
        // the next save offers the file again.
        EXPECT_TRUE(hidden.isChanged());
        // The save before this one cleared the document's flag, so it is set again to stand for a
        // new edit. The offer itself depends on the list, whose flag nobody has cleared yet.
        doc.setModified(true);
        EXPECT_TRUE(savePlainXml(doc, hidden, {}, out.filePath("a.xml")).askToSaveHiddenUids);
        // A place that cannot be written keeps the flag too; a written file clears it.
        writeAll(out.filePath("afile"), "x");
        EXPECT_FALSE(saveHiddenUidFile(hidden, out.filePath("afile/101F8847.txt")).ok());
        EXPECT_TRUE(hidden.isChanged());
        ASSERT_TRUE(saveHiddenUidFile(hidden, out.filePath("chosen.txt")).ok());
        EXPECT_FALSE(hidden.isChanged());
        EXPECT_EQ(readAll(out.filePath("chosen.txt")), HiddenUidList::toByteForm(hidden.text()));
    }
    {
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
        HiddenUidList hidden = templateHidden(true);
        hidden.setText(hidden.text() + kForeign);
        const SaveReport r =
            savePlainXml(doc, hidden, {}, out.filePath("b.xml"), out.filePath("101F8847.txt"));
        ASSERT_TRUE(r.status.ok());
        EXPECT_FALSE(r.askToSaveHiddenUids);
        // Here the flag is cleared once the file is written, unlike in the folder and zip forms,
        // which leave it set.
        EXPECT_FALSE(hidden.isChanged());
        EXPECT_EQ(readAll(out.filePath("101F8847.txt")), HiddenUidList::toByteForm(hidden.text()));
    }
    {
        // Unchanged: neither offered nor written.
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
        HiddenUidList hidden = templateHidden(false);
        // The block before wrote this very file. It has to go first, or the check that nothing was
        // written would find the old copy.
        QFile::remove(out.filePath("101F8847.txt"));
        const SaveReport r =
            savePlainXml(doc, hidden, {}, out.filePath("c.xml"), out.filePath("101F8847.txt"));
        EXPECT_FALSE(r.askToSaveHiddenUids);
        EXPECT_FALSE(QFileInfo::exists(out.filePath("101F8847.txt")));
    }
}

TEST(SavingPlainXml, AFailedWriteKeepsTheOldFileAndTheModifiedFlag)
{
    QTemporaryDir out;
    const QString old = out.filePath(longName(QStringLiteral("xml")));
    writeAll(old, "old menu");
    QDir().mkpath(out.filePath("dir.xml"));
    writeAll(out.filePath("afile"), "x");
    for (const QString &target : {old, out.filePath("dir.xml"), out.filePath("missing/m.xml"),
                                  out.filePath("afile/m.xml")}) {
        // The document starts with a path of its own, so a failed save that had already switched
        // to the target would be noticed.
        MenuDocument doc = editedMenu(QStringLiteral("<a/>"), true, QStringLiteral("/orig.xml"));
        HiddenUidList hidden = templateHidden(true);
        const SaveReport r =
            savePlainXml(doc, hidden, {{{QStringLiteral("01"), {}}}, {}, {}}, target);
        EXPECT_FALSE(r.status.ok()) << target.toStdString();
        EXPECT_FALSE(r.status.error().isEmpty());
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(doc.path(), QStringLiteral("/orig.xml"));
        EXPECT_TRUE(hidden.isChanged());
        EXPECT_FALSE(r.askToSaveHiddenUids);
    }
    EXPECT_EQ(readAll(old), QByteArray("old menu"));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("dtd")));
}

TEST(SavingPlainXml, AFullDiskKeepsTheOldFile)
{
    QTemporaryDir out;
    writeAll(out.filePath("m.xml"), "old menu");
    MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
    HiddenUidList hidden = templateHidden();
    SaveReport r;
    {
        testsupport::DiskFull full;
        r = savePlainXml(doc, hidden, {}, out.filePath("m.xml"));
    }
    EXPECT_FALSE(r.status.ok());
    EXPECT_FALSE(r.status.error().isEmpty());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(readAll(out.filePath("m.xml")), QByteArray("old menu"));
    EXPECT_EQ(filesUnder(out.path()), QStringList({"m.xml"}));
}

// ---------------------------------------------------------------- closing

TEST(SavingClose, EmptiesTheDocumentAndTheTemporaryFolder)
{
    QTemporaryDir data;
    InstanceTempFolder temp;
    ASSERT_TRUE(temp.create(data.path()).ok());
    writeAll(temp.path() + "/01/loc_tmp.dtd", "x");
    writeAll(temp.path() + "/Resource/apps/a.mif", "x");
    MenuDocument doc = editedMenu(QStringLiteral("<a/>"), true, QStringLiteral("/x.xml"));
    // Closing clears what the folder holds, nested folders included, but keeps the folder itself,
    // so the same instance can go on using it for the next document.
    ASSERT_TRUE(closeDocument(doc, temp).ok());
    EXPECT_TRUE(doc.text().isEmpty());
    EXPECT_TRUE(doc.path().isEmpty());
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(QFileInfo(temp.path()).isDir());
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

// ------------------------------------------------- zip saved over an archive

namespace {

// One stored entry as the archive holds it: name, method, CRC and the bytes
// as stored (still compressed), so "kept as it was" is checked on the file's
// own bytes, not on what they inflate to.
struct StoredEntry
{
    QString name;
    int method = 0;
    quint32 crc = 0;
    QByteArray stored;
    // The bytes after inflating, used for entries that a save rewrites. For those only the content
    // is fixed, since the compressed form depends on how the new entry was packed.
    QByteArray content;
};

// The list keeps the archive's own order, so the same index before and after a save means the same
// place in the archive. Tests compare entries by position on that ground.
QList<StoredEntry> storedEntries(const QString &path)
{
    QList<StoredEntry> out;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr) << code;
    if (!archive)
        return out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        StoredEntry e{QString::fromUtf8(st.name), st.comp_method, st.crc, {}, {}};
        // Each entry is read twice. With ZIP_FL_COMPRESSED libzip hands out the raw stored bytes,
        // comp_size of them; with no flag it inflates them to the full size. An empty entry, such
        // as a folder's, is opened and closed but not read.
        for (const zip_flags_t flags : {zip_flags_t(ZIP_FL_COMPRESSED), zip_flags_t(0)}) {
            QByteArray &bytes = flags ? e.stored : e.content;
            bytes.resize(qsizetype(flags ? st.comp_size : st.size));
            zip_file_t *f = zip_fopen_index(archive, zip_uint64_t(i), flags);
            if (!bytes.isEmpty()) {
                EXPECT_EQ(zip_fread(f, bytes.data(), zip_uint64_t(bytes.size())),
                          zip_int64_t(bytes.size()));
            }
            zip_fclose(f);
        }
        out << e;
    }
    zip_discard(archive);
    return out;
}

// The entries of a phone backup with what the editor does not know beside
// the menu: packs, settings, a second dialect's menu, stored and deflated.
QList<phonetree::ZipEntry> backupEntries(const QString &root, const QString &dtdFolder)
{
    // The positions in this list matter, because the test below names the replaced entries by
    // index: 0 is the menu, 1 and 2 the languages, 3 the hidden-UID file and 8 the pack. The pack
    // is spelled "Resource/Apps/a.mif" here while the companions say "apps", so it must be matched
    // without regard to case. A new entry belongs at the end, and the counts of the test must
    // follow it.
    const QString content = root + QStringLiteral("Private/200113dd/content/");
    return {
        {content + QStringLiteral("matrixmenudata.xml"), readAll(phonePath(kRealMenu))},
        {content + dtdFolder + QStringLiteral("01/matrixmenudata.dtd"),
         readAll(phonePath(kRealDtd))},
        {content + dtdFolder + QStringLiteral("16/matrixmenudata.dtd"),
         "<!ENTITY qtn_apps \"Приложения\">\r\n"},
        {root + QStringLiteral("Private/10202be9/101F8847.txt"), readAll(phonePath(kRealCenrep))},
        {root + QStringLiteral("Resource/apps/menu_icons.mif"), readAll(phonePath(kSmallMif)),
         true},
        {root + QStringLiteral("Private/10003a3f/settings.dat"), QByteArray(300, 's'), true},
        {root + QStringLiteral("Private/10003a3f/"), {}},
        {root + QStringLiteral("Private/101f4cd2/content/appshelldata.xml"),
         kAppshellText.toUtf8()},
        {root + QStringLiteral("Resource/Apps/a.mif"), "old pack"},
        {root + QStringLiteral("Private/20022fc5/data.bin"), QByteArray(5000, '\x01')},
        {root + QStringLiteral("System/Data/backup.ini"), "[Backup]\r\nDate=2009\r\n"},
        {content + QStringLiteral("readme.txt"), "not a menu"},
        {content + dtdFolder + QStringLiteral("01/readme.txt"), "beside a language"},
        {root + QStringLiteral("Resource/skins/theme.mif"), QByteArray(2000, 't'), true},
        {root + QStringLiteral("Private/102828c1/config.cre"), QByteArray(64, '\0')},
        {root + QStringLiteral("notes.txt"), "16 entries"},
    };
}

} // namespace

TEST(SavingZip, SavingOverAnArchiveKeepsItsOtherEntriesWhereAndAsTheyWere)
{
    // The archive keeps its languages in content/dtd/NN/ (as the phone's
    // backup does), or its phone tree below a folder of its own with the
    // languages in content/NN/.
    const struct
    {
        const char *name;
        QString root, dtdFolder;
    } cases[] = {{"phone backup", {}, QStringLiteral("dtd/")},
                 {"tree below a folder", QStringLiteral("E/"), {}}};
    for (const auto &c : cases) {
        QTemporaryDir out, staging;
        const QString zip = out.filePath("backup.zip");
        const QList<phonetree::ZipEntry> given = backupEntries(c.root, c.dtdFolder);
        // Guards the fixed indexes and totals further down, all of which rest on sixteen entries
        // in this order.
        ASSERT_EQ(given.size(), 16);
        ASSERT_TRUE(phonetree::writeZip(zip, given));
        const QList<StoredEntry> before = storedEntries(zip);

        MenuDocument doc = editedRealMenu();
        doc.setText(doc.text() + QStringLiteral("<!-- edited -->\r\n"));
        HiddenUidList hidden = templateHidden(true);
        const QStringList dtd = realDtdLines();
        // 01 and 16 are the archive's, 93 is new to it.
        SaveCompanions companions = companionsWithMif(
            staging.path(), {{QStringLiteral("01"), dtd},
                             {QStringLiteral("16"), {QStringLiteral("<!-- 16 -->")}},
                             {QStringLiteral("93"), {QStringLiteral("<!-- 93 -->")}}});
        const SaveReport r = saveZipArchive(doc, hidden, companions, zip);
        ASSERT_TRUE(r.status.ok()) << c.name << r.status.error().toStdString();
        EXPECT_TRUE(r.failures.isEmpty()) << c.name;
        // Menu, two languages, the hidden-UID file and the pack replaced theirs.
        EXPECT_EQ(r.keptEntries, 11) << c.name;
        EXPECT_EQ(r.userMessage(), QList<Message>{keptEntriesNotice(11)}) << c.name;

        const QList<StoredEntry> after = storedEntries(zip);
        // Sixteen places stay taken and language 93 is added, which makes 17. The new entry is
        // expected last, at index 16, so that the others do not move.
        ASSERT_EQ(after.size(), 17) << c.name;
        const QString content = c.root + QStringLiteral("Private/200113dd/content/");
        const QMap<int, QByteArray> written = {{0, menuFileBytes(doc)},
                                               {1, dtdFileBytes(dtd)},
                                               {2, "<!-- 16 -->\r\n"},
                                               {3, HiddenUidList::toByteForm(hidden.text())},
                                               {8, readAll(phonePath(kSmallMif))}};
        for (int i = 0; i < 16; ++i) {
            // The name is checked for rewritten entries as well: the new pack takes over the old
            // entry's place and its spelling "Apps", and no second entry with "apps" is added.
            EXPECT_EQ(after[i].name, before[i].name) << c.name << " entry " << i;
            if (written.contains(i)) {
                EXPECT_EQ(after[i].content, written.value(i)) << c.name << " entry " << i;
                continue;
            }
            // Method, CRC and raw bytes together show that an untouched entry was carried over as
            // stored. An entry that was inflated and packed again could have the same content and
            // still differ here.
            EXPECT_EQ(after[i].method, before[i].method) << c.name << " entry " << i;
            EXPECT_EQ(after[i].crc, before[i].crc) << c.name << " entry " << i;
            EXPECT_EQ(after[i].stored, before[i].stored) << c.name << " entry " << i;
        }
        // A new language follows the layout the archive already uses: below "dtd/" in the phone
        // backup, directly below "content/" in the other case, and under the "E/" folder when the
        // tree lies there.
        EXPECT_EQ(after[16].name, content + c.dtdFolder + QStringLiteral("93/matrixmenudata.dtd"))
            << c.name;
        EXPECT_EQ(after[16].content, QByteArray("<!-- 93 -->\r\n")) << c.name;
    }
}

TEST(SavingZip, ADamagedArchiveIsNotReplacedWithoutItsEntries)
{
    QTemporaryDir out;
    const QString zip = out.filePath("backup.zip");
    ASSERT_TRUE(phonetree::writeZip(zip, backupEntries({}, QStringLiteral("dtd/"))));
    // The central directory's first record loses its signature: libzip
    // knows it for an archive, but cannot read its entries.
    QByteArray bytes = readAll(zip);
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    // An archive with entries begins with a local header, so the central directory cannot start at
    // offset 0, and -1 would mean that the signature was not found.
    ASSERT_GT(central, 0);
    bytes[central + 3] = '\x09';
    writeAll(zip, bytes);

    MenuDocument doc = editedMenu(QStringLiteral("<a/>"));
    HiddenUidList hidden = templateHidden();
    const SaveReport r = saveZipArchive(doc, hidden, {}, zip);
    EXPECT_FALSE(r.status.ok());
    // Fatal on purpose, since the next check takes the first argument of this message. The outer
    // message says that the menu was not saved, and the reason is nested inside it as a message of
    // its own.
    ASSERT_EQ(r.status.message().key(), msg::SaveMenuNotSavedBecause);
    EXPECT_EQ(r.status.message().args().at(0).message()->key(), msg::SaveZipOldDamaged)
        << r.status.error().toStdString();
    EXPECT_TRUE(doc.modified());
    // Compared byte for byte with the damaged file: when the other entries cannot be read, the
    // save must stop rather than write a new archive that lacks them.
    EXPECT_EQ(readAll(zip), bytes);
}

TEST(SavingZip, AnArchiveThatStartsWithEntriesThatStayIsSavedOver)
{
    // libzip shares the unchanged start of the archive with the new one.
    QTemporaryDir out;
    const QString zip = out.filePath("backup.zip");
    // The two entries that stay stand before the menu, so the first part of the archive is the
    // same in the old and the new file.
    ASSERT_TRUE(phonetree::writeZip(
        zip, {{QStringLiteral("Private/10003a3f/settings.dat"), QByteArray(3000, 's')},
              {QStringLiteral("Resource/apps/menu_icons.mif"), QByteArray(700, 'm'), true},
              {QStringLiteral("Private/200113dd/content/matrixmenudata.xml"), "<old/>"}}));
    const QList<StoredEntry> before = storedEntries(zip);
    // The second round saves over the archive the first one wrote, so what the save itself
    // produces must be as good a starting point as the original. The stored bytes are compared
    // with the state before the first round both times, which would also reveal a change that
    // builds up from save to save.
    for (int round = 0; round < 2; ++round) {
        MenuDocument doc = editedMenu(QStringLiteral("<new/>\r\n"));
        HiddenUidList hidden = templateHidden();
        const SaveReport r = saveZipArchive(doc, hidden, {}, zip);
        ASSERT_TRUE(r.status.ok()) << r.status.error().toStdString();
        EXPECT_EQ(r.keptEntries, 2);
        const QList<StoredEntry> after = storedEntries(zip);
        ASSERT_EQ(after.size(), 3);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].stored, before[i].stored);
        }
        EXPECT_TRUE(after[2].content.contains("<new/>"));
    }
}
