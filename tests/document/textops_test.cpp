#include "document/textcodec.h"
#include "document/textops.h"

#include <gtest/gtest.h>

TEST(TextOps, EmptyNeedleIsNeverFound)
{
    EXPECT_EQ(text::find(u"abc", u""), -1);
    EXPECT_FALSE(text::has(u"abc", u""));
    EXPECT_FALSE(text::hasCi(u"abc", u""));
}

TEST(TextOps, SearchFromOutsideTheTextIsSafe)
{
    EXPECT_EQ(text::find(u"abcabc", u"a", -5), 0);
    EXPECT_EQ(text::find(u"abcabc", u"a", 1), 3);
    EXPECT_EQ(text::find(u"abc", u"a", 10), -1);
}

TEST(TextOps, CopyNeverThrowsAndNegativeCountIsEmpty)
{
    EXPECT_EQ(text::copy(u"uid=\"0x12", 5, 10), QStringLiteral("0x12"));
    EXPECT_EQ(text::copy(u"abc", 1, -1), QString());
    EXPECT_EQ(text::copy(u"abc", 1, 0), QString());
    EXPECT_EQ(text::copy(u"abc", 7, 3), QString());
    EXPECT_EQ(text::copy(u"abc", -1, 2), QStringLiteral("a"));
}

TEST(TextOps, TrimmedRemovesControlCharacters)
{
    EXPECT_EQ(text::trimmed(QString(QChar(1)) + " x\t\r\n" + QChar(31)), QStringLiteral("x"));
}

TEST(TextOps, LowerAsciiLeavesOtherLettersAlone)
{
    EXPECT_EQ(text::lowerAscii(QStringLiteral("0X101F4CCE Ж")), QStringLiteral("0x101f4cce Ж"));
}

TEST(TextOps, AttributeValueStopsAtQuote)
{
    EXPECT_EQ(text::attributeValue(u"<a short_name=\"x y\" z=\"1\">", u"short_name"),
              QStringLiteral("x y"));
    EXPECT_EQ(text::attributeValue(u"<a b=\"1\">", u"short_name"), QString());
}

TEST(TextOps, RoundIsHalfToEven)
{
    EXPECT_EQ(text::roundHalfEven(2.5), 2);
    EXPECT_EQ(text::roundHalfEven(3.5), 4);
    EXPECT_EQ(text::roundHalfEven(172.5), 172);
}

TEST(TextOps, JoinCrLfHandlesEveryLineEnd)
{
    EXPECT_EQ(text::joinCrLf(u"a\nb\r\nc\rd"), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    EXPECT_EQ(text::joinCrLf(u"a\n"), QStringLiteral("a\r\n"));
    EXPECT_EQ(text::joinCrLf(u""), QString());
}

TEST(TextCodec, Cp1251IsAvailable)
{
    ASSERT_TRUE(textcodec::cp1251Available()) << "this Qt build cannot convert windows-1251";
}

TEST(TextCodec, InvalidUtf8FallsBackToCp1251)
{
    const QByteArray cp1251("\xCA\xEE\xED\xF2\xE0\xEA\xF2\xFB"); // "Контакты"
    EXPECT_EQ(textcodec::decodeUtf8OrCp1251(cp1251), QStringLiteral("Контакты"));
    EXPECT_EQ(textcodec::decodeUtf8OrCp1251(QByteArray("\xEF\xBB\xBFok")), QStringLiteral("ok"));
}
