#include "base/textcodec.h"
#include "base/textops.h"
#include "testsupport.h"

#include <QRandomGenerator>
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

TEST(TextOps, FindAgreesWithQtOnEveryStartAndNeedle)
{
    // Texts over a small alphabet hold many near-matches: partial matches
    // at the end, overlapping ones, the needle as the whole text.
    QRandomGenerator rng(19);
    const QString alphabet = QStringLiteral("ab<>\r\nя");
    for (int round = 0; round < 300; ++round) {
        QString hay, needle;
        for (int i = int(rng.bounded(12)); i > 0; --i)
            hay += alphabet.at(int(rng.bounded(alphabet.size())));
        for (int i = 1 + int(rng.bounded(4)); i > 0; --i)
            needle += alphabet.at(int(rng.bounded(alphabet.size())));
        // Long texts take the scanning search, short ones the plain walk.
        if (round % 2)
            hay.prepend(QString(300, u'b'));
        ASSERT_EQ(text::countChar(hay, u'<'), QStringView(hay).count(u'<'));
        for (qsizetype from = -1; from <= hay.size() + 1; ++from) {
            const qsizetype expected =
                from >= hay.size() ? -1
                                   : QStringView(hay).indexOf(needle, qMax<qsizetype>(from, 0));
            ASSERT_EQ(text::find(hay, needle, from), expected)
                << hay.toStdString() << " / " << needle.toStdString() << " from " << from;
        }
    }
}

TEST(TextOps, FindCiAgreesWithQtOnEveryStartAndNeedle)
{
    // Both cases of letters with a quick first-letter scan (q, L) and without
    // one (i, k, s), and characters that fold to ASCII letters: the Kelvin
    // sign, long s, dotted capital I.
    QRandomGenerator rng(23);
    const QString alphabet = QStringLiteral("qQlLiIkKsS\u212A\u017F\u0130я<");
    for (int round = 0; round < 400; ++round) {
        QString hay, needle;
        for (int i = int(rng.bounded(12)); i > 0; --i)
            hay += alphabet.at(int(rng.bounded(alphabet.size())));
        for (int i = 1 + int(rng.bounded(3)); i > 0; --i)
            needle += alphabet.at(int(rng.bounded(alphabet.size())));
        for (qsizetype from = -1; from <= hay.size() + 1; ++from) {
            const qsizetype expected =
                from >= hay.size() ? -1
                                   : QStringView(hay).indexOf(needle, qMax<qsizetype>(from, 0),
                                                              Qt::CaseInsensitive);
            ASSERT_EQ(text::findCi(hay, needle, from), expected)
                << hay.toStdString() << " / " << needle.toStdString() << " from " << from;
        }
    }
    EXPECT_TRUE(text::hasCi(u"<!-- edited by QUILLON -->", u"quillon"));
    EXPECT_FALSE(text::hasCi(u"<!-- edited by QUILLO", u"quillon"));
}

TEST(TextOps, JoinCrLfKeepingGivesJoinCrLfsText)
{
    for (const char16_t *t :
         {u"", u"a", u"a\r\n", u"a\r\nb", u"a\r\nb\r\n", u"a\nb\r\n", u"a\rb\r\n", u"a\r\r\n",
          u"a\n\r\n", u"\r\n", u"\n", u"\r", u"a\r\n\r", u"\r\n\r\n"}) {
        const QString s = QString::fromUtf16(t);
        EXPECT_EQ(text::joinCrLfKeeping(s), text::joinCrLf(s))
            << QString(s).toHtmlEscaped().toStdString();
    }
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

// The fixture holds the bytes 00 to FF; its companion is their characters
// by the code page's published mapping, written as UTF-8 by another tool
// (0x98, which the mapping leaves out, stands for U+0098).
TEST(TextCodec, Cp1251DecodesEveryByteByThePublishedMapping)
{
    const QByteArray bytes =
        testsupport::readAll(testsupport::dataPath("codepage/cp1251_all_bytes.bin"));
    ASSERT_EQ(bytes.size(), 256);
    const QString expected = QString::fromUtf8(
        testsupport::readAll(testsupport::dataPath("codepage/cp1251_all_bytes.utf8.txt")));
    ASSERT_EQ(expected.size(), 256);
    const QString decoded = textcodec::decodeCp1251(bytes);
    ASSERT_EQ(decoded.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(decoded[b].unicode(), expected[b].unicode()) << "byte " << b;
    EXPECT_EQ(textcodec::encodeCp1251(decoded), bytes);
    // Invalid UTF-8 as a whole takes the same road.
    EXPECT_EQ(textcodec::decodeUtf8OrCp1251(bytes), expected);
    // Outside the code page: "?", one per character.
    EXPECT_EQ(textcodec::encodeCp1251(QStringLiteral("a\u4E2D\u00E9\u0416")),
              QByteArray("a??\xC6"));
}

TEST(TextCodec, InvalidUtf8FallsBackToCp1251)
{
    const QByteArray cp1251("\xCA\xEE\xED\xF2\xE0\xEA\xF2\xFB"); // "Контакты"
    EXPECT_EQ(textcodec::decodeUtf8OrCp1251(cp1251), QStringLiteral("Контакты"));
    EXPECT_EQ(textcodec::decodeUtf8OrCp1251(QByteArray("\xEF\xBB\xBFok")), QStringLiteral("ok"));
}

// The saved form (UTF-8, every line ended by CR LF, nothing else) is decided
// eight bytes at a time; a plain byte loop is the reference. Short random
// texts over a small alphabet put CRs and LFs at every offset of a word,
// before and after word edges.
TEST(TextCodec, SavedFormCheckAgreesWithAByteLoop)
{
    const auto reference = [](const QByteArray &b) {
        if (!b.endsWith("\r\n") || b.startsWith("\xEF\xBB\xBF") || !b.isValidUtf8())
            return false;
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n'))
                return false;
            if (b[i] == '\n' && (i == 0 || b[i - 1] != '\r'))
                return false;
        }
        return true;
    };
    const char alphabet[] = {'a', 'a', 'a', '\r', '\n', '\r', '\n'};
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    int savedForms = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray b;
        const int length = int(next() % 40);
        for (int i = 0; i < length; ++i)
            b += alphabet[next() % sizeof alphabet];
        if (next() % 2)
            b += "\r\n";
        savedForms += reference(b);
        ASSERT_EQ(textcodec::isCrLfUtf8(b), reference(b)) << b.toPercentEncoding().constData();
    }
    EXPECT_GT(savedForms, 100); // both answers were exercised
    // Long texts: the counts are gathered in rounds of thousands of bytes.
    QByteArray longText;
    for (int i = 0; i < 3000; ++i)
        longText += "\xD0\x9F line\r\n";
    EXPECT_TRUE(textcodec::isCrLfUtf8(longText));
    for (const qsizetype at :
         {qsizetype(4079), qsizetype(4080), qsizetype(4096), qsizetype(30001)}) {
        for (const char alone : {'\r', '\n'}) {
            QByteArray broken = longText;
            broken.insert(at, alone);
            EXPECT_EQ(textcodec::isCrLfUtf8(broken), reference(broken)) << at << int(alone);
            EXPECT_FALSE(reference(broken));
        }
    }
    EXPECT_FALSE(textcodec::isCrLfUtf8("\xD0\r\n"));
    EXPECT_TRUE(textcodec::isCrLfUtf8("\xD0\x9F\r\n"));
}
