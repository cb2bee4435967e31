// The properties dialog's reading and editing of real start tags of the
// phone menus: box states and visibility, flags as words, the default mark,
// the icon attributes with their order and checks, the rename, and the
// hiding boxes' changes of the hidden-UID lists.
#include "base/textops.h"
#include "edits/properties.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace properties;

namespace {

// Cuts start tags out of menu fixtures, or uses short literal ones, and runs them through the
// properties functions. Reading goes in two steps: the tag and its dialect give facts, and the
// facts with a hidden-UID list give the state and visibility of the boxes. Editing functions take
// a tag and return the changed text, so the expected strings are compared character by character,
// blanks included. The hiding clicks also change the list passed to them, which is why the order
// of calls matters in the last test.
QString menuText(const char *fixture)
{
    return QString::fromUtf8(testsupport::readAll(
        testsupport::phonePath(QStringLiteral("menu/") + QLatin1String(fixture))));
}

// The start tag of a real menu that holds marker.
QString realTag(const char *fixture, const QString &marker)
{
    const QString t = menuText(fixture);
    // The first occurrence counts, so a marker must be specific enough to hit the intended element
    // before any other.
    const int at = text::find(t, marker);
    // An unfound marker gives an empty string, which the table tests catch with an ASSERT before
    // using the tag.
    if (at < 0)
        return {};
    // The backward search includes the marker's own position, so a marker that itself begins with
    // "<" finds its own bracket.
    const int open = int(t.lastIndexOf(u'<', at));
    const int close = text::find(t, u">", at);
    // The length is close + 1 - open so that the ">" is included: with open at 10 and close at 40
    // it is 31 characters.
    return text::copy(t, open, close + 1 - open);
}

constexpr const char *kC764 = "sf.app.homescreen@c764ae4__matrixmenudata.xml";
constexpr const char *k0296 = "sf.app.homescreen@02961eb__matrixmenudata.xml";

// One row of the reading test, filled by position, so the field order must match the rows. The uid
// and the first three bools are expected facts about the item, the next three are ticked boxes,
// and the four "show" values say which boxes are visible. A box can be visible and unticked, or
// hidden from view.
struct BoxCase
{
    const char *label;
    const char *fixture;
    QString marker;
    MenuDialect dialect;
    QString hiddenText; // empty: the matrix template
    QString uid;
    bool folder, suite, url;
    bool hidden, everywhere, defaultFolder;
    bool showMissing, showHidden, showEverywhere, showDefault;
};

TEST(PropertiesRead, BoxStatesAndVisibilityOfRealTags)
{
    const QString appshellHidden = HiddenUidList::appshellTemplate();
    // Puts 10005901 behind the last UID of one list in the template, just before its closing
    // quote. The row using this text expects the hidden box to be ticked although the tag is the
    // same as in the plain row.
    const QString listedInA =
        QString(HiddenUidList::matrixTemplate())
            .replace(QStringLiteral("2001A94C\""), QStringLiteral("2001A94C,10005901\""));
    // The "hidden folder" row reads as folder; then hidden ticked; then only the hidden and
    // default boxes visible. The last row reads a matrix tag in the appshell dialect: the expected
    // uid is the eight characters "0x100059" with another "0x" in front, which pins how
    // differently the two dialects read the same value.
    const BoxCase cases[] = {
        {"plain application",
         kC764,
         QStringLiteral("uid=\"0x10005901\""),
         MenuDialect::Matrix,
         {},
         QStringLiteral("0x10005901"),
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         true,
         true,
         false},
        {"application in the 0x8 list is hidden everywhere",
         kC764,
         QStringLiteral("uid=\"0x2000BB53\""),
         MenuDialect::Matrix,
         {},
         QStringLiteral("0x2000BB53"),
         false,
         false,
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         false},
        {"application in the 0xa list", kC764, QStringLiteral("uid=\"0x10005901\""),
         MenuDialect::Matrix, listedInA, QStringLiteral("0x10005901"), false, false, false, true,
         false, false, true, true, true, false},
        {"hidden folder",
         kC764,
         QStringLiteral("<menu:folder flags=\"hidden\">"),
         MenuDialect::Matrix,
         {},
         {},
         true,
         false,
         false,
         true,
         false,
         false,
         false,
         true,
         false,
         true},
        {"default folder on several lines",
         k0296,
         QStringLiteral("applicationgroup_name=\"applications\""),
         MenuDialect::Matrix,
         {},
         {},
         true,
         false,
         false,
         false,
         false,
         true,
         false,
         true,
         false,
         true},
        {"suite",
         kC764,
         QStringLiteral("suite_name=\"musicsuite\""),
         MenuDialect::Matrix,
         {},
         {},
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         true,
         false},
        {"url shows no box",
         k0296,
         QStringLiteral("uid=\"0x99999993\""),
         MenuDialect::Matrix,
         {},
         QStringLiteral("0x99999993"),
         false,
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
        {"appshell reading of the same tag", kC764, QStringLiteral("uid=\"0x10005901\""),
         MenuDialect::Appshell, appshellHidden, QStringLiteral("0x0x100059"), false, false, false,
         false, false, false, false, true, false, false},
    };
    for (const BoxCase &c : cases) {
        // The label names the failing row, since the EXPECT lines are shared by the whole table.
        SCOPED_TRACE(c.label);
        const QString tag = realTag(c.fixture, c.marker);
        ASSERT_FALSE(tag.isEmpty());
        HiddenUidList hidden;
        // The list is built anew for each row, so a UID placed in one row's list can't affect the
        // next.
        hidden.setText(c.hiddenText.isEmpty() ? HiddenUidList::matrixTemplate() : c.hiddenText);
        const Facts f = readFacts(tag, c.dialect);
        EXPECT_EQ(f.itemUid, c.uid);
        EXPECT_EQ(f.isFolder, c.folder);
        EXPECT_EQ(f.isSuite, c.suite);
        EXPECT_EQ(f.isUrl, c.url);
        // The boxes need both sources: a folder's hidden state comes from the flag in its tag,
        // while an application can be hidden by the UID list with no flag in the tag.
        const Boxes b = readBoxes(f, hidden);
        EXPECT_EQ(b.hidden, c.hidden);
        EXPECT_EQ(b.everywhere, c.everywhere);
        EXPECT_EQ(b.defaultFolder, c.defaultFolder);
        EXPECT_EQ(b.showMissing, c.showMissing);
        EXPECT_EQ(b.showHidden, c.showHidden);
        EXPECT_EQ(b.showEverywhere, c.showEverywhere);
        EXPECT_EQ(b.showDefault, c.showDefault);
    }
}

TEST(PropertiesRead, IconFieldsAndPictureKeys)
{
    const QString suite = realTag(kC764, QStringLiteral("suite_name=\"musicsuite\""));
    const IconFields f = readIconFields(suite);
    EXPECT_EQ(f.iconFile.value, QStringLiteral("z:\\resource\\apps\\matrixmenudata.mif"));
    EXPECT_EQ(f.iconId.value, QStringLiteral("16384"));
    EXPECT_EQ(f.maskId.value, QStringLiteral("16385"));
    // The ids are read as they stand in the tag, "0x" included; nothing is stripped or converted.
    EXPECT_EQ(f.minorId.value, QStringLiteral("0x2176"));
    EXPECT_EQ(f.majorId.value, QStringLiteral("0x101F86E3"));
    const Facts suiteFacts = readFacts(suite, MenuDialect::Matrix);
    EXPECT_EQ(suiteFacts.pictureKey, QStringLiteral("&qtn_apps_music_grid;"));
    EXPECT_EQ(suiteFacts.archiveKey, QStringLiteral("&qtn_apps_music_grid;"));

    const Facts app =
        readFacts(realTag(kC764, QStringLiteral("uid=\"0x101F4CCE\"")), MenuDialect::Matrix);
    // The picture key is the UID in lower case, while the archive key keeps the tag's spelling.
    // For the suite above both are the same text key.
    EXPECT_EQ(app.pictureKey, QStringLiteral("0x101f4cce"));
    EXPECT_EQ(app.archiveKey, QStringLiteral("0x101F4CCE"));
    // An m3g icon file before the plain one is skipped.
    const IconFields m3g = readIconFields(
        u"<menu:application uid=\"0x1\" m3g_icon_file=\"a.m3g\" icon_file=\"b.mif\"/>");
    // The text icon_file=" is also the tail of m3g_icon_file=", so a plain search for it would
    // stop at a.m3g.
    EXPECT_EQ(m3g.iconFile.value, QStringLiteral("b.mif"));
}

// One edit with its exact result. The edit is a function from tag to tag, so a row can chain
// several calls, such as setting a flag and clearing it again.
struct TagEdit
{
    const char *label;
    QString tag;
    std::function<QString(const QString &)> edit;
    QString expected;
};

TEST(PropertiesEdit, FlagsAreWordsAndDefaultIsNeverDoubled)
{
    const QString app = realTag(kC764, QStringLiteral("uid=\"0x10005901\""));
    // The blank before "/>" is kept and the new attribute brings its own, hence two blanks in the
    // expected text. Clearing the flag takes away only the added one, which is what restores the
    // tag exactly.
    const QString spaced = QStringLiteral("<menu:application uid=\"0x10005901\" />");
    const QString folder = realTag(kC764, QStringLiteral("<menu:folder flags=\"hidden\">"));
    // Here the attribute stands on a line of its own. Removing it must also take the line break
    // and the indentation, or an empty line would stay behind in the tag.
    const QString defaultFolder =
        realTag(k0296, QStringLiteral("applicationgroup_name=\"applications\""));
    const TagEdit cases[] = {
        {"missing before the blank and />", spaced,
         [](const QString &t) { return setFlag(t, kMissing, true); },
         QStringLiteral("<menu:application uid=\"0x10005901\"  flags=\"missing\"/>")},
        {"missing on and off restores the tag", spaced,
         [](const QString &t) { return setFlag(setFlag(t, kMissing, true), kMissing, false); },
         spaced},
        {"a second flag joins the value", app,
         [](const QString &t) { return setFlag(setFlag(t, kMissing, true), kLockDelete, true); },
         QStringLiteral("<menu:application uid=\"0x10005901\" flags=\"missing lock_delete\"/>")},
        {"unchecking one word keeps the other", app,
         [](const QString &t) {
             // The value goes from "hidden" to "hidden missing" and then to "missing", with no
             // stray blank left at the front. When the last word goes, the whole flags attribute
             // goes with it.
             return setFlag(setFlag(setFlag(t, kHidden, true), kMissing, true), kHidden, false);
         },
         QStringLiteral("<menu:application uid=\"0x10005901\" flags=\"missing\"/>")},
        {"the real hidden folder unhidden loses its attribute", folder,
         [](const QString &t) { return setFlag(t, kHidden, false); },
         QStringLiteral("<menu:folder>")},
        {"hidden twice changes nothing", folder,
         [](const QString &t) { return setFlag(t, kHidden, true); }, folder},
        {"default before > of a folder", folder,
         [](const QString &t) { return setDefaultFolder(t, true); },
         QStringLiteral("<menu:folder flags=\"hidden\" default=\"1\">")},
        {"default=\"0\" becomes 1", QStringLiteral("<menu:folder default=\"0\">"),
         [](const QString &t) { return setDefaultFolder(t, true); },
         QStringLiteral("<menu:folder default=\"1\">")},
        {"default on its own line goes with its line", defaultFolder,
         [](const QString &t) { return setDefaultFolder(t, false); },
         QString(defaultFolder).remove(QStringLiteral("\n                    default=\"1\" "))},
    };
    for (const TagEdit &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.tag.isEmpty());
        EXPECT_EQ(c.edit(c.tag), c.expected);
    }
}

TEST(PropertiesEdit, IconAttributesInTheirOrderAndChecked)
{
    const QString app = QStringLiteral("<menu:application uid=\"0x10005901\"/>");
    // Fields left at their default add no attribute, so the result holds just the two ids set
    // here.
    IconFields typed;
    typed.iconId = {QStringLiteral("16384"), true};
    // maskIdFor may give no value, as it does for "1638" below, so it can be dereferenced directly
    // only for an id known to be accepted. For 16384 it yields 16385, and iconIdFor goes the other
    // way.
    typed.maskId = {*maskIdFor(typed.iconId.value), true};
    auto ok = applyIconFields(app, typed, true);
    ASSERT_TRUE(ok) << ok.error().toStdString();
    // The attributes follow a fixed order: mask_id comes before icon_id although the icon id was
    // set first.
    EXPECT_EQ(ok.value(), QStringLiteral("<menu:application uid=\"0x10005901\" mask_id=\"16385\" "
                                         "icon_id=\"16384\"/>"));
    EXPECT_EQ(iconIdFor(QStringLiteral("16385")), QStringLiteral("16384"));
    EXPECT_FALSE(maskIdFor(QStringLiteral("1638")));

    // The skin ids get their "0x" in the matrix dialect only.
    IconFields skin;
    skin.minorId = {QStringLiteral("1327"), true};
    skin.majorId = {kDefaultSkinMajor, true};
    EXPECT_EQ(applyIconFields(app, skin, true).value(),
              QStringLiteral("<menu:application uid=\"0x10005901\" icon_skin_minor_id=\"0x1327\" "
                             "icon_skin_major_id=\"0x101F86E3\"/>"));
    EXPECT_EQ(applyIconFields(app, skin, false).value(),
              QStringLiteral("<menu:application uid=\"0x10005901\" icon_skin_minor_id=\"1327\" "
                             "icon_skin_major_id=\"101F86E3\"/>"));

    // However the "0x" is typed, it is written "0x" and only once.
    const struct
    {
        const char *typed;
        bool matrix;
        const char *written;
    } spellings[] = {
        {"0X1327", true, "0x1327"},  {"0x1327", true, "0x1327"}, {"1327", true, "0x1327"},
        {"0X1327", false, "0x1327"}, {"1327", false, "1327"},
    };
    // The dialect decides only about a missing prefix: "1327" gains "0x" in the matrix dialect and
    // stays bare otherwise. A typed "0X" is kept in both dialects but written in lower case.
    for (const auto &c : spellings) {
        IconFields f;
        f.minorId = {QString::fromLatin1(c.typed), true};
        EXPECT_EQ(applyIconFields(app, f, c.matrix).value(),
                  QStringLiteral("<menu:application uid=\"0x10005901\" icon_skin_minor_id=\"%1\"/>")
                      .arg(QLatin1String(c.written)))
            << c.typed << " matrix " << c.matrix;
    }

    // A blank tag stays blank (its write-back deletes the element), even
    // with an icon file in its box.
    IconFields withFile = readIconFields(u"<menu:folder icon_file=\"a.mif\">");
    // The blank text comes back unchanged, line break included, and no attribute is written into
    // it.
    for (const QString &blank : {QString(), QStringLiteral("  \n ")})
        EXPECT_EQ(applyIconFields(blank, withFile, true).value(), blank);

    // Clear all on a real multi-line suite leaves none of the five.
    const QString suite = realTag(kC764, QStringLiteral("suite_name=\"musicsuite\""));
    const QString cleared = applyIconFields(suite, clearedIconFields(), true).value();
    for (const char *attr :
         {"icon_file", "icon_id", "mask_id", "icon_skin_minor_id", "icon_skin_major_id"})
        EXPECT_FALSE(cleared.contains(QLatin1String(attr))) << attr;
    // Taking the five attributes out must leave the rest whole: the suite name and the closing
    // "/>" still end the tag.
    EXPECT_TRUE(cleared.endsWith(QStringLiteral("suite_name=\"musicsuite\"/>")))
        << cleared.toStdString();

    // Refused values leave the tag alone.
    const std::pair<IconField IconFields::*, QString> refused[] = {
        {&IconFields::iconId, QStringLiteral("16a84")},
        {&IconFields::maskId, QStringLiteral("-1")},
        {&IconFields::minorId, QStringLiteral("0xZZ")},
        {&IconFields::iconFile, QStringLiteral("a\"/><x y=\"")},
    };
    // Each row sets a single field through its member pointer, so a refusal can come only from
    // that value. The icon file row holds a quote, which would end the attribute early and let the
    // rest be read as markup.
    for (const auto &[field, value] : refused) {
        IconFields f;
        f.*field = {value, true};
        EXPECT_FALSE(applyIconFields(app, f, true)) << value.toStdString();
    }
}

TEST(PropertiesEdit, RenameChecksAndReplacesEveryNameAttribute)
{
    // The message carries the forbidden characters as its argument, so this string has to match
    // the checker's set exactly and in order.
    EXPECT_EQ(checkNewName(QStringLiteral("a|b")).message(),
              Message(msg::EditBadNameChars, QStringLiteral("<>\\/\"|:*?")));
    // A name of blanks alone counts as empty.
    EXPECT_EQ(checkNewName(QStringLiteral("  ")).message(), Message(msg::EditEmptyName));
    EXPECT_TRUE(checkNewName(QStringLiteral("Камера")));
    const QString suite = realTag(kC764, QStringLiteral("suite_name=\"musicsuite\""));
    const QString renamed = renamedTag(suite, QStringLiteral("Музыка"));
    // The old name attributes are removed rather than rewritten in place. The new name is then
    // added at the end as long_name and short_name, so no reference to the old text key remains.
    EXPECT_FALSE(renamed.contains(QLatin1String("title_name")));
    EXPECT_FALSE(renamed.contains(QLatin1String("&qtn_apps_music")));
    EXPECT_TRUE(renamed.endsWith(QStringLiteral(" long_name=\"Музыка\" short_name=\"Музыка\"/>")));
}

TEST(PropertiesHiding, BoxesChangeTheRightListAndTheTag)
{
    const QString tag = realTag(kC764, QStringLiteral("uid=\"0x10005901\""));
    // This one list is carried through the matrix steps below, each starting from the state and
    // the tag the previous one left.
    HiddenUidList hidden;
    hidden.setText(HiddenUidList::matrixTemplate());
    const Facts matrix = readFacts(tag, MenuDialect::Matrix);

    // The click changes two things at once: the returned tag gains the flag, and the list passed
    // in gains the UID. The fourth argument says whether the item was hidden everywhere before the
    // click.
    auto hide = clickHidden(matrix, tag, true, false, hidden);
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide.value().tag,
              QStringLiteral("<menu:application uid=\"0x10005901\" flags=\"hidden\"/>"));
    // The lists hold UIDs without "0x", so the lookup uses 10005901 and not the spelling in the
    // tag.
    EXPECT_EQ(hidden.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::KeyA);

    // Everywhere moves it to 0x8 and clears the hidden box; the tag keeps one flag.
    auto everywhere = clickEverywhere(matrix, hide.value().tag, true, hidden);
    ASSERT_TRUE(everywhere);
    EXPECT_FALSE(everywhere.value().hidden);
    EXPECT_EQ(everywhere.value().tag, hide.value().tag);
    EXPECT_EQ(hidden.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::Key8);
    // A count of one proves a move: the UID has left the 0xa list instead of standing in both.
    EXPECT_EQ(hidden.text().count(QLatin1String("10005901")), 1);

    // "hidden" on an item hidden everywhere: from 0x8 to 0xa, the flag stays.
    HiddenUidList moved = hidden;
    auto menuOnly = clickHidden(matrix, everywhere.value().tag, true, true, moved);
    ASSERT_TRUE(menuOnly);
    EXPECT_TRUE(menuOnly.value().hidden);
    EXPECT_FALSE(menuOnly.value().everywhere);
    EXPECT_TRUE(menuOnly.value().listsChanged);
    EXPECT_EQ(menuOnly.value().tag, hide.value().tag);
    EXPECT_EQ(moved.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::KeyA);
    EXPECT_EQ(moved.text().count(QLatin1String("10005901")), 1);

    // Unticking "everywhere" undoes both sides: the flag leaves the tag and the UID leaves the
    // list. Tag and list text must equal their starting values exactly, so a leftover comma or
    // blank would fail here.
    auto shown = clickEverywhere(matrix, everywhere.value().tag, false, hidden);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.value().tag, tag);
    EXPECT_EQ(hidden.text(), HiddenUidList::matrixTemplate());

    // Appshell: the UID goes to 0x8 and the tag stays.
    const QString appshellTag = QStringLiteral("<application uid=\"12345678\"/>");
    // The appshell dialect starts from its own template, so it needs a separate list.
    HiddenUidList appshell;
    appshell.setText(HiddenUidList::appshellTemplate());
    const Facts a = readFacts(appshellTag, MenuDialect::Appshell);
    auto hiddenA = clickHidden(a, appshellTag, true, false, appshell);
    ASSERT_TRUE(hiddenA);
    EXPECT_EQ(hiddenA.value().tag, appshellTag);
    // The new UID is appended after the last one with a comma, inside the closing quote.
    EXPECT_TRUE(appshell.text().contains(QLatin1String("20007256,12345678\"")));
}

} // namespace
