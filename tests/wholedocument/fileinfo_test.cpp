// File info: counts by dialect, flags as words, the size of the saved form
// and the kilobytes rounded half to even.
#include "wholedocument/fileinfo.h"
#include "wholedocument/newfile.h"

#include <gtest/gtest.h>

namespace {

// The root folder is not counted, so both templates give 0 and the words row gives 1 from two
// folder tags. In that row hidden is 2, from the folder and from the tag with missing hidden;
// unhidden is another word and adds nothing. The last row has an application tag of the other
// dialect, which must be skipped.
TEST(FileInfo, CountsFoldersShortcutsAndFlagWords)
{
    const struct
    {
        const char *label;
        MenuDialect dialect;
        QString text;
        int folders, shortcuts, hidden, missing;
    } cases[] = {
        {"matrix template", MenuDialect::Matrix, newfile::menuTemplate(MenuDialect::Matrix), 0, 0,
         0, 0},
        {"appshell template", MenuDialect::Appshell, newfile::menuTemplate(MenuDialect::Appshell),
         0, 0, 0, 0},
        {"words", MenuDialect::Matrix,
         QStringLiteral("<menu:folder><menu:folder flags=\"hidden\"/>"
                        "<menu:application uid=\"1\" flags=\"missing hidden\"/>"
                        "<menu:application uid=\"2\" flags=\"unhidden\"/>"
                        "<menu:application uid=\"3\" flags=\"missing\"/></menu:folder>"),
         1, 3, 2, 2},
        {"appshell tags only", MenuDialect::Appshell,
         QStringLiteral("<appshell:folder><appshell:folder/><menu:application/>"
                        "<appshell:application uid=\"1\"/></appshell:folder>"),
         1, 1, 0, 0},
    };
    for (const auto &c : cases) {
        const fileinfo::Counts n = fileinfo::count(c.text, c.dialect);
        EXPECT_EQ(n.folders, c.folders) << c.label;
        EXPECT_EQ(n.shortcuts, c.shortcuts) << c.label;
        EXPECT_EQ(n.hidden, c.hidden) << c.label;
        EXPECT_EQ(n.missing, c.missing) << c.label;
    }
}

// The template already has the line ends of the saved form, so its size is its own UTF-8 length.
// The short text gives 1 for the letter a, 2 for the line end, 2 for the Cyrillic letter and 2 for
// the added line end, 7 together.
TEST(FileInfo, SizeIsTheSavedFormAndKilobytesRoundHalfToEven)
{
    const fileinfo::Counts t =
        fileinfo::count(newfile::menuTemplate(MenuDialect::Matrix), MenuDialect::Matrix);
    EXPECT_EQ(t.bytes, newfile::menuTemplate(MenuDialect::Matrix).toUtf8().size());
    // A bare LF and a missing last line end are written as CR LF; "я" is two bytes.
    EXPECT_EQ(fileinfo::count(QStringLiteral("a\nя"), MenuDialect::Matrix).bytes, 7);

    const struct
    {
        qint64 bytes;
        long long kb;
    } sizes[] = {{0, 0}, {512, 0}, {1536, 2}, {2560, 2}, {2561, 3}};
    // 512 bytes are 0.5 and round to 0, 1536 are 1.5 and round to 2, 2560 are 2.5 and round to 2
    // as well. One byte more is past the half and gives 3.
    for (const auto &s : sizes) {
        fileinfo::Counts c;
        c.bytes = s.bytes;
        EXPECT_EQ(c.kilobytes(), s.kb) << s.bytes;
    }
    // Filled by hand, so the rendered text is checked apart from the counting. Fields left alone
    // must show as 0.
    fileinfo::Counts shown;
    shown.dialect = MenuDialect::Appshell;
    shown.folders = 2;
    shown.bytes = 2560;
    EXPECT_EQ(messages::render(shown.message(), MessageLanguage::English),
              QStringLiteral("File info\nFiletype: appshellmenudata\n"
                             "Number of Folders: 2\nNumber of Shortcuts: 0\n"
                             "Number of hidden shortcuts: 0\n"
                             "Number of missing shortcuts: 0\n"
                             "FileSize: 2 kbytes; (2560 bytes)"));
}

} // namespace
