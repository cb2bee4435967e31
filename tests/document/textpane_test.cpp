/*
 * Checks the text pane's free functions on fixed strings: a wrapping search, the text and address
 * of a web search, and the step that turns pane text into menu text with a dialect. The functions
 * get their whole input as arguments, so no widget is created and the tests can run in any order.
 */
#include "document/textpane.h"
#include "testsupport.h"

#include <gtest/gtest.h>

TEST(TextPaneSearch, FindsNextIgnoringCaseAndWraps)
{
    // The word starts at 1, 10 and 16. After the first call, each start lies one past a hit, so
    // that hit must be skipped and the next one found.
    const QString t = QStringLiteral("<menu:a/> MENU <Menu:b/>");
    EXPECT_EQ(textpane::findNext(t, QStringLiteral("menu"), 0), 1);
    EXPECT_EQ(textpane::findNext(t, QStringLiteral("menu"), 2), 10);
    EXPECT_EQ(textpane::findNext(t, QStringLiteral("menu"), 11), 16);
    EXPECT_EQ(textpane::findNext(t, QStringLiteral("menu"), 17), 1) << "wraps to the first hit";
    EXPECT_EQ(textpane::findNext(t, QStringLiteral("Игры"), 0), -1);
    EXPECT_EQ(textpane::findNext(QStringLiteral("папка ИГРЫ"), QStringLiteral("игры"), 0), 6);
    EXPECT_EQ(textpane::findNext(t, QString(), 0), -1);
}

TEST(TextPaneSearch, WebSearchMarksUidsAndBlanksSpecialCharacters)
{
    struct Case
    {
        QString selection;
        QString query;
    } cases[] = {
        {QStringLiteral("100058C5"), QStringLiteral("UID+100058C5")},
        {QStringLiteral("a&b?"), QStringLiteral("a_b_")},
        {QStringLiteral("uid=\"0X1\""), QStringLiteral("UID+uid=\"0X1\"")},
        {QStringLiteral("Контакты"), QStringLiteral("UID+Контакты")},
        {QStringLiteral("Music"), QStringLiteral("Music")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textpane::webSearchText(c.selection), c.query);
    // The ampersand is blanked before the URL is encoded; a bare one would end the q value after
    // "a b".
    const QUrl url = textpane::webSearchUrl(QStringLiteral("a b&c"));
    EXPECT_EQ(url.path(), QStringLiteral("/search"));
    EXPECT_EQ(url.query(QUrl::FullyEncoded), QStringLiteral("q=a%20b_c"));
}

TEST(TextPaneApply, EmptyPaneChangesNothingAndDialectFollowsFolderTag)
{
    EXPECT_FALSE(textpane::applyText(QStringLiteral(" \r\n\t"), false).has_value());
    const auto appshell =
        textpane::applyText(QStringLiteral("<menu:application uid=\"0x1\"/>"), false);
    ASSERT_TRUE(appshell.has_value());
    EXPECT_EQ(appshell->dialect, MenuDialect::Appshell)
        << "the apply test is narrower than loading";
    const auto matrix = textpane::applyText(QChar(0xFEFF) + QStringLiteral("<menu:folder>"), false);
    EXPECT_EQ(matrix->dialect, MenuDialect::Matrix);
    EXPECT_EQ(matrix->text, QStringLiteral("<menu:folder>"));
    // What an 8-bit conversion made of the mark goes the same way, once.
    EXPECT_EQ(textpane::applyText(QStringLiteral("?<menu:folder>"), false)->text,
              QStringLiteral("<menu:folder>"));
    EXPECT_EQ(textpane::applyText(QStringLiteral("?\?<a>"), false)->text, QStringLiteral("?<a>"));
    // With true as the second argument the text is still applied, but no dialect is reported.
    EXPECT_FALSE(textpane::applyText(QStringLiteral("<menu:folder>"), true)->dialect.has_value());
}
