// Dialect conversion: each rule on a small menu in both directions, the
// guards (an existing or missing "0x", inserted text never searched again,
// no root: refused), and the file names.
#include "testsupport.h"
#include "wholedocument/conversion.h"
#include "wholedocument/newfile.h"

#include <gtest/gtest.h>

namespace {

// Everything in the new-file template before its root folder: prolog, document type and the
// opening data tag. A converted menu must begin with exactly this text of the target dialect, so
// the tests take it from the template and follow any change to it.
QString matrixHead()
{
    const QString &t = newfile::menuTemplate(MenuDialect::Matrix);
    return t.left(t.indexOf(QLatin1String("<menu:folder")));
}

QString appshellHead()
{
    const QString &t = newfile::menuTemplate(MenuDialect::Appshell);
    return t.left(t.indexOf(QLatin1String("<appshell:folder")));
}

// Each row gives only what stands between the root tags; the loop wraps it in a source root and
// expects the target's head and closing tag around the converted body. The doubled spaces in the
// expected texts are intended: an attribute is cut out without the blanks on either side, so
// removing id between the tag name and short_name leaves two.
TEST(Conversion, EachRuleInBothDirections)
{
    const struct
    {
        const char *label;
        MenuDialect from;
        const char *body; // between the root tags
        // What the body must become, character for character, blanks included. In the icon row
        // x.mif turns into Menu.mif while the path z:\r\m.mif stays, and 0X is stripped just like
        // 0x.
        const char *converted;
    } cases[] = {
        {"uid loses 0x, id and flags go", MenuDialect::Matrix,
         "<menu:folder id=\"1\" short_name=\"a\"><menu:application uid=\"0x100058C5\" "
         "flags=\"hidden missing\"/></menu:folder>",
         "<appshell:folder  short_name=\"a\"><appshell:application uid=\"100058C5\" "
         "/></appshell:folder>"},
        {"a uid without 0x keeps its digits", MenuDialect::Matrix,
         "<menu:application uid=\"100058C5\"/>", "<appshell:application uid=\"100058C5\"/>"},
        {"icon files and skin ids", MenuDialect::Matrix,
         "<menu:folder icon_file=\"x.mif\" icon_skin_minor_id=\"0x1ead\" "
         "icon_skin_major_id=\"0X101F86E3\"/><menu:folder icon_file=\"z:\\r\\m.mif\"/>",
         "<appshell:folder icon_file=\"Menu.mif\" icon_skin_minor_id=\"1ead\" "
         "icon_skin_major_id=\"101F86E3\"/><appshell:folder icon_file=\"z:\\r\\m.mif\"/>"},
        {"icon and mask ids are no id attribute", MenuDialect::Matrix,
         "<menu:folder icon_id=\"5\" mask_id=\"6\"/>",
         "<appshell:folder icon_id=\"5\" mask_id=\"6\"/>"},
        {"0x added where missing", MenuDialect::Appshell,
         "<appshell:application uid=\"100058C5\" icon_skin_major_id=\"101F86E3\" "
         "icon_skin_minor_id=\"0x1ead\"/>",
         "<menu:application uid=\"0x100058C5\" icon_skin_major_id=\"0x101F86E3\" "
         "icon_skin_minor_id=\"0x1ead\"/>"},
        {"positioned and romentry go; comments follow the prefix", MenuDialect::Appshell,
         "<appshell:folder positioned=\"1\" short_name=\"s\" romentry=\"yes\"/><!--appshell:x-->",
         "<menu:folder  short_name=\"s\" /><!--menu:x-->"},
    };
    for (const auto &c : cases) {
        // The table names the source dialect, and with two dialects the target follows from it.
        const bool toAppshell = c.from == MenuDialect::Matrix;
        const QString body = QString::fromUtf8(c.body);
        const QString expected = QString::fromUtf8(c.converted);
        // The Matrix wrapper has a prolog, an id on the root and text after the closing tag. None
        // of it may reach the output, which shows that only the part between the root tags is
        // carried over. The Appshell wrapper is bare.
        const QString text =
            toAppshell ? QStringLiteral("<?xml?>\r\n<menu:data id=\"0\" xmlns:menu=\"n\">") + body +
                             QStringLiteral("</menu:data>\r\ntrailing")
                       : QStringLiteral("<appshell:data xmlns:appshell=\"n\">") + body +
                             QStringLiteral("</appshell:data>");
        const auto r = conversion::convert(text, c.from);
        ASSERT_TRUE(r) << c.label;
        // Head and tail belong to the target dialect, not to the one being read.
        const QString head = toAppshell ? appshellHead() : matrixHead();
        const QString tail =
            toAppshell ? QStringLiteral("</appshell:data>") : QStringLiteral("</menu:data>");
        EXPECT_EQ(r.value().text, head + expected + tail) << c.label;
        EXPECT_EQ(r.value().dialect, toAppshell ? MenuDialect::Appshell : MenuDialect::Matrix);
        EXPECT_EQ(r.value().message.key(),
                  toAppshell ? msg::ConvertToAppshell : msg::ConvertToMatrix);
    }
}

// Conversion needs the opening and the closing root tag of the source dialect, in that order. The
// rows are empty text, blanks only, a root without its end, the root of the other dialect, and an
// end tag standing before the start.
TEST(Conversion, TextsWithoutTheRootAreRefused)
{
    const struct
    {
        const char *text;
        MenuDialect from;
    } cases[] = {{"", MenuDialect::Matrix},
                 {" \r\n\t", MenuDialect::Appshell},
                 {"<menu:data x=\"1\"><menu:folder/>", MenuDialect::Matrix},
                 {"<menu:data x=\"1\"></menu:data>", MenuDialect::Appshell},
                 {"</menu:data><menu:data", MenuDialect::Matrix}};
    for (const auto &c : cases) {
        const auto r = conversion::convert(QString::fromUtf8(c.text), c.from);
        // Fatal, so that the message is read only from a refused result.
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.message().key(), msg::ConvertNothing);
    }
}

// A round trip through both directions with real heads instead of the short wrappers above. The
// document type line has to change too, since it names the dialect's own dtd file.
TEST(Conversion, TheTemplatesConvertIntoEachOther)
{
    // The root folder keeps its names; only the attributes differ.
    const auto toAppshell =
        conversion::convert(newfile::menuTemplate(MenuDialect::Matrix), MenuDialect::Matrix);
    ASSERT_TRUE(toAppshell);
    EXPECT_TRUE(toAppshell.value().text.startsWith(appshellHead()));
    // The Matrix template ends with a line end after its closing tag and the result must not,
    // because text after the root is dropped.
    EXPECT_TRUE(
        toAppshell.value().text.endsWith(QLatin1String("</appshell:folder></appshell:data>")));
    const auto back = conversion::convert(toAppshell.value().text, MenuDialect::Appshell);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back.value().text.startsWith(matrixHead()));
    // Looks at the whole text, so a prefix left in any tag, or the other dialect's dtd name left
    // in the head, would fail here. The namespace address does not disturb it, as it spells
    // applicationshell.
    EXPECT_FALSE(back.value().text.contains(QLatin1String("appshell")));
}

// The second argument is the target dialect here, while convert takes the source dialect in that
// place. A bare file name comes back bare, with no folder put before it.
TEST(Conversion, TheOtherDialectsFileNameInTheSameFolder)
{
    EXPECT_EQ(
        conversion::convertedPath(QStringLiteral("/p/c/matrixmenudata.xml"), MenuDialect::Appshell),
        QStringLiteral("/p/c/appshelldata.xml"));
    EXPECT_EQ(conversion::convertedPath(QStringLiteral("appshelldata.xml"), MenuDialect::Matrix),
              QStringLiteral("matrixmenudata.xml"));
}

} // namespace

// Counts are taken over the text between the root tags, commented-out tags included, plus the
// root's own id. In the first row hidden is 3 because the tag inside the comment counts with the
// two live ones, and ids are 3 from the root, the folder and that same comment.
TEST(ConversionDrops, WhatTheOtherDialectCannotHoldIsCounted)
{
    const struct
    {
        const char *label;
        MenuDialect from;
        const char *text;
        // Filled by position, so the values must follow the order in which Drops declares its
        // fields. In the first row one icon file counts, a.mif: Menu.mif already has the
        // replacement name and the z: path is kept. One skin id counts, as the value 2 has no 0x
        // to lose. The two outside comments are the ones before and after the root.
        conversion::Drops expected;
    } cases[] = {
        {"flags by word, ids (the root's too), icon files, skin ids",
         MenuDialect::Matrix,
         "<!-- head --><menu:data id=\"0\" x=\"n\"><menu:folder id=\"1\" icon_file=\"a.mif\" "
         "icon_skin_major_id=\"0x1\" icon_skin_minor_id=\"2\"><menu:application uid=\"0x5\" "
         "flags=\"hidden missing\"/><menu:application flags=\"hidden\" "
         "icon_file=\"Menu.mif\"/><menu:url icon_file=\"z:\\r\\m.mif\"/><!-- <menu:application "
         "id=\"9\" flags=\"hidden\"/> --></menu:folder></menu:data><!-- tail -->",
         {{{QStringLiteral("hidden"), 3}, {QStringLiteral("missing"), 1}}, 3, 3, 1, 1, 0, 0, 2}},
        {"positioned and romentry",
         MenuDialect::Appshell,
         "<appshell:data><appshell:folder positioned=\"1\" romentry=\"yes\"><appshell:application "
         "romentry=\"no\" uid=\"5\"/></appshell:folder></appshell:data>",
         {{}, 0, 0, 0, 0, 1, 2, 0}},
        {"nothing",
         MenuDialect::Matrix,
         "<menu:data><menu:folder short_name=\"a\"><menu:application "
         "uid=\"0x5\"/></menu:folder></menu:data>",
         {}},
    };
    for (const auto &c : cases) {
        const auto r = conversion::convert(QString::fromUtf8(c.text), c.from);
        ASSERT_TRUE(r) << c.label;
        const conversion::Drops &d = r.value().drops;
        // Compared field by field and not as a whole, so a failure names the count that is off.
        EXPECT_EQ(d.flagWords, c.expected.flagWords) << c.label;
        EXPECT_EQ(d.flagAttributes, c.expected.flagAttributes) << c.label;
        EXPECT_EQ(d.ids, c.expected.ids) << c.label;
        EXPECT_EQ(d.iconFiles, c.expected.iconFiles) << c.label;
        EXPECT_EQ(d.skinIds, c.expected.skinIds) << c.label;
        EXPECT_EQ(d.positioned, c.expected.positioned) << c.label;
        EXPECT_EQ(d.romEntries, c.expected.romEntries) << c.label;
        EXPECT_EQ(d.outsideComments, c.expected.outsideComments) << c.label;
        EXPECT_EQ(d.any(), c.expected.any()) << c.label;
    }
}

// Checks the counts on a menu file from the test data against plain substring counts, which share
// no code with the conversion.
TEST(ConversionDrops, ARealMenusCountsAreWhatTheTextHolds)
{
    const QString text = QString::fromUtf8(testsupport::readAll(testsupport::phonePath(
        QStringLiteral("menu/sf.app.homescreen@c764ae4__matrixmenudata.xml"))));
    const auto r = conversion::convert(text, MenuDialect::Matrix);
    ASSERT_TRUE(r);
    const conversion::Drops &d = r.value().drops;
    // Counted apart from the conversion, on the text before it.
    EXPECT_EQ(d.flagAttributes, int(text.count(QLatin1String(" flags=\""))));
    // The search finds tags whose flags hold the one word hidden, whereas flagCount counts the
    // word wherever it stands. They agree only for a menu in which hidden has no second word
    // beside it.
    EXPECT_EQ(d.flagCount(QStringLiteral("hidden")),
              int(text.count(QLatin1String("flags=\"hidden\""))));
    // Keeps the comparison above from passing as 0 equals 0.
    EXPECT_GT(d.flagCount(QStringLiteral("hidden")), 0);
    EXPECT_EQ(d.ids, int(text.count(QLatin1String(" id=\""))));
    // Counts values that begin with 0x, as a skin id without the prefix loses nothing in the
    // conversion.
    EXPECT_EQ(d.skinIds, int(text.count(QLatin1String("_id=\"0x"))));
    const QString out = r.value().text;
    EXPECT_FALSE(out.contains(QLatin1String(" flags=\"")));
    EXPECT_FALSE(out.contains(QLatin1String(" id=\"")));
    EXPECT_FALSE(out.contains(QLatin1String("_id=\"0x")));

    // The question names each loss with its count.
    const QList<Message> q = conversion::question(d);
    // Guards the two index reads below. The order is fixed: the question first, then the heading,
    // then one line for each kind of loss.
    ASSERT_GE(q.size(), 2);
    EXPECT_EQ(q[0], Message(msg::ConvertQuestion));
    EXPECT_EQ(q[1], Message(msg::ConvertLosesHeading));
    EXPECT_TRUE(q.contains(Message(msg::ConvertLosesFlags, QStringLiteral("hidden"),
                                   d.flagCount(QStringLiteral("hidden")))));
    ASSERT_GT(d.skinIds, 0);
    EXPECT_TRUE(q.contains(Message(msg::ConvertLosesSkinIds, d.skinIds)));
    // The line about ids must be there exactly when ids were lost; a loss of zero is not
    // mentioned. Written this way the check holds whether or not this menu has ids.
    EXPECT_EQ(q.contains(Message(msg::ConvertLosesIds, d.ids)), d.ids > 0);
    // With nothing lost the question stands alone, without the heading.
    EXPECT_EQ(conversion::question({}), QList<Message>{Message(msg::ConvertQuestion)});
}
