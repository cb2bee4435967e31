/*
 * Two table tests pin the text rules for strings from a server and the order of version numbers.
 * Each row is run through both functions of its pair, so withoutControls and hasControls, or
 * compare and isNewer, cannot drift apart.
 */
#include "base/servertext.h"
#include "base/versionorder.h"

#include <gtest/gtest.h>

namespace {

// Terminal escapes (OSC title, clear screen), C1 controls and DEL go; tabs
// and every printable character, Cyrillic included, stay.
TEST(ServerText, ControlCharactersRemoved)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("1.24\x1b]0;owned\x07 x"), QStringLiteral("1.24]0;owned x")},
        {QStringLiteral("\x1b[2Jname"), QStringLiteral("[2Jname")},
        {QString::fromUtf8("a\u0085b\u009bc\x7f"), QStringLiteral("abc")},
        {QStringLiteral("0x1:tab\there"), QStringLiteral("0x1:tab\there")},
        {QString::fromUtf8("0x2:Контакты"), QString::fromUtf8("0x2:Контакты")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("linebreak")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(servertext::withoutControls(c.in), c.out) << c.in.toStdString();
        // hasControls must be true just when stripping changes the text, so the tab row, equal on
        // both sides, expects false.
        EXPECT_EQ(servertext::hasControls(c.in), c.in != c.out) << c.in.toStdString();
    }
}

// Numbers first (as numbers, missing ones 0), then the suffix: none < a < b.
TEST(VersionOrder, NumbersThenSuffix)
{
    const struct
    {
        const char *a;
        const char *b;
        int order;
    } cases[] = {
        {"1.20", "1.23b", -1},   {"1.23", "1.23b", -1}, {"1.23a", "1.23b", -1},
        {"1.23b", "1.23b", 0},   {"1.24", "1.23b", 1},  {"1.100", "1.23b", 1},
        {"2", "1.99z", 1},       {"1.23.0", "1.23", 0}, {"1.23B", "1.23b", 0},
        {"1.23z", "1.23aa", -1},
    };
    for (const auto &c : cases) {
        // The result is exactly -1, 0 or 1. 1.100 beats 1.23b since 100 > 23 as numbers, and z
        // comes before aa, so a shorter suffix sorts first.
        const auto order =
            versionorder::compare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // An assertion, since the next check dereferences the optional.
        ASSERT_TRUE(order.has_value()) << c.a << " " << c.b;
        EXPECT_EQ(*order, c.order) << c.a << " " << c.b;
        EXPECT_EQ(versionorder::isNewer(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  c.order > 0);
    }
    // Text that does not parse as a whole has no order at all, and isNewer answers false for it.
    for (const char *bad : {"", "b", "1.", "1..2", "1.2-rc", "v1.2", "1.2 b"}) {
        EXPECT_FALSE(versionorder::compare(QString::fromLatin1(bad), u"1.0").has_value()) << bad;
        EXPECT_FALSE(versionorder::isNewer(QString::fromLatin1(bad), u"1.0")) << bad;
    }
}

} // namespace
