// Tests of the hidden-UID file 101F8847.txt.
//
// No real 101F8847.txt is published anywhere public, so the files under
// tests/data/cenrep/ were made by hand from the documented format:
//   crcrlf_101F8847.txt    CR CR LF line ends (as some phone files have), one
//                          plain CR LF line, a comment with Cyrillic, Chinese,
//                          Greek, Thai and a character outside the BMP, and a
//                          string setting carrying the end mark before 0x8;
//   othermeta_101F8847.txt a 0x8 list whose line carries metadata 0, so its
//                          end mark is missing, followed by a sound 0xa list.
// The other central-repository files are real ones (tests/data/phone/cenrep/).

#include "document/hiddenuideditor.h"
#include "document/hiddenuidlist.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

using testsupport::dataPath;
using testsupport::phonePath;
using testsupport::readAll;
using testsupport::writeAll;
using Key = HiddenUidList::ListKey;
using Kind = HiddenUidList::Kind;

namespace {

const QString kMatrix8 = QStringLiteral("10008D5E,10207a28,2000bb53");
const QString kMatrixA = QStringLiteral(
    "10201af2,101f8543,101f6de4,10282480,101f8668,10008d3d,1000594d,101f6de5,101ff968,2001A94C");
const QString kAppshell8 = QStringLiteral("1000590B,10008D5E,20007256");

HiddenUidList fromTemplate(Kind kind)
{
    HiddenUidList h;
    h.loadTemplate(kind);
    return h;
}

HiddenUidList fromText(const QString &text)
{
    HiddenUidList h;
    h.setText(text);
    return h;
}

// The text with one list value replaced: what an edit confined to that list
// must produce, every other character untouched.
QString withList(const QString &text, const QString &key, const QString &oldList,
                 const QString &newList)
{
    const QString from = key + QStringLiteral(" \"") + oldList + QStringLiteral("\" 16777216");
    const QString to = key + QStringLiteral(" \"") + newList + QStringLiteral("\" 16777216");
    EXPECT_EQ(text.count(from), 1) << "fixture lacks " << from.toStdString();
    QString out = text;
    out.replace(from, to);
    return out;
}

QByteArray utf16File(const QString &text)
{
    return HiddenUidList::toByteForm(text);
}

} // namespace

// ---------------------------------------------------------------- byte form

TEST(HiddenUidByteForm, SixBytesReadAsTwoCharactersAndWriteBackUnchanged)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.txt");
    const QByteArray bytes("\xFF\xFE\x63\x00\x65\x00", 6);
    writeAll(in, bytes);

    HiddenUidList h;
    ASSERT_TRUE(h.loadFile(in));
    EXPECT_EQ(h.text(), QStringLiteral("ce"));
    const QString out = dir.filePath("out.txt");
    ASSERT_TRUE(h.saveFile(out));
    EXPECT_EQ(readAll(out), bytes);
}

TEST(HiddenUidByteForm, RealAndMadeFilesRoundTripByteForByte)
{
    const QStringList files = {
        phonePath("cenrep/sf.app.homescreen__20012474.txt"),
        phonePath("cenrep/sf.app.homescreen__2001952b.txt"),
        phonePath("cenrep/sf.mw.uiresources__101F876F.txt"),
        dataPath("cenrep/crcrlf_101F8847.txt"),
    };
    QTemporaryDir dir;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray original = readAll(file);
        ASSERT_GT(original.size(), 2);
        HiddenUidList h;
        ASSERT_TRUE(h.loadFile(file));
        const QString out = dir.filePath("101F8847.txt");
        ASSERT_TRUE(h.saveFile(out));
        EXPECT_EQ(readAll(out), original);
    }
}

TEST(HiddenUidByteForm, MadeFixtureKeepsItsOddLineEndsAndScripts)
{
    HiddenUidList h;
    ASSERT_TRUE(h.loadFile(dataPath("cenrep/crcrlf_101F8847.txt")));
    EXPECT_TRUE(h.text().startsWith(QStringLiteral("cenrep\r\r\nversion 1\r\r\n")));
    EXPECT_TRUE(h.text().contains(QStringLiteral("時計, Ρολόι, นาฬิกา, 𝄞")));
}

TEST(HiddenUidByteForm, UnusualFilesDecode)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), QString()},
        {"mark only", QByteArray("\xFF\xFE", 2), QString()},
        {"odd last byte ignored", QByteArray("\xFF\xFE\x61\x00\x62", 5), QStringLiteral("a")},
        {"no mark: all characters kept", QByteArray("c\0e\0", 4), QStringLiteral("ce")},
        // A "?" first stands for a mark lost in an 8-bit conversion: one
        // leading mark goes, real or converted, never two.
        {"no mark, leading question mark dropped", QByteArray("?\0a\0", 4), QStringLiteral("a")},
        {"mark then question mark", QByteArray("\xFF\xFE?\0a\0", 6), QStringLiteral("?a")},
        {"Cyrillic, Chinese, Greek, Thai, outside the BMP", utf16File(QStringLiteral("Жё時Ρนา𝄞")),
         QStringLiteral("Жё時Ρนา𝄞")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HiddenUidList::fromByteForm(c.bytes), c.text);
    }
}

TEST(HiddenUidByteForm, ByteFormIsMarkThenLittleEndianUnitsAndNothingElse)
{
    EXPECT_EQ(HiddenUidList::toByteForm(QStringLiteral("Ж\r\n")),
              QByteArray("\xFF\xFE\x16\x04\x0D\x00\x0A\x00", 8));
    EXPECT_EQ(HiddenUidList::toByteForm(QString()), QByteArray("\xFF\xFE", 2));
}

// ---------------------------------------------------------------- templates

TEST(HiddenUidTemplates, ExactTextLengthAndLineEnds)
{
    struct Case
    {
        Kind kind;
        int length;
        int lines;
        const char *sha256; // of the phone's template text as UTF-8, hashed outside this code
    };
    const Case cases[] = {
        {Kind::Matrix, 906, 21, "27d562cc28125f8dd10d04dc01be933feccebbb6bf595d5a18e229ac7a46a7ad"},
        {Kind::Appshell, 618, 18,
         "ed1ed191fee4d0ce03f8aa6799d3f2b441f5d2534205d33956035f073a512c1e"},
    };
    for (const Case &c : cases) {
        const QString &t = HiddenUidList::templateText(c.kind);
        SCOPED_TRACE(t.left(30).toStdString());
        EXPECT_EQ(t.size(), c.length);
        EXPECT_EQ(HiddenUidList::toByteForm(t).size(), 2 + 2 * c.length);
        EXPECT_EQ(t.count(QStringLiteral("\r\n")), c.lines);
        EXPECT_EQ(t.count(u'\n'), c.lines);
        EXPECT_EQ(t.count(u'\r'), c.lines);
        EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n")));
        EXPECT_EQ(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha256).toHex(),
                  QByteArray(c.sha256));
    }
    // The blanks that tell the two apart, in case both hashes were rebuilt.
    EXPECT_TRUE(HiddenUidList::matrixTemplate().contains(
        QStringLiteral("[defaultmeta]\r\n 0\r\n[platsec]\r\n cap_rd=alwayspass")));
    EXPECT_TRUE(HiddenUidList::appshellTemplate().contains(
        QStringLiteral("[defaultmeta]\r\n0\r\n[platsec]\r\ncap_rd=alwayspass")));
}

TEST(HiddenUidTemplates, ListsAndKindAsTheEditorSeesThem)
{
    const HiddenUidList m = fromTemplate(Kind::Matrix);
    EXPECT_TRUE(m.hasKeyALine());
    EXPECT_EQ(m.listText(Key::Key8), kMatrix8);
    EXPECT_EQ(m.listText(Key::KeyA), kMatrixA);
    EXPECT_EQ(m.listEntries(Key::KeyA).size(), 10);
    EXPECT_EQ(m.listEntries(Key::KeyA).last(), QStringLiteral("2001A94C"));

    const HiddenUidList a = fromTemplate(Kind::Appshell);
    EXPECT_FALSE(a.hasKeyALine());
    EXPECT_FALSE(a.hasList(Key::KeyA));
    EXPECT_EQ(a.listEntries(Key::Key8), QStringList({"1000590B", "10008D5E", "20007256"}));
    EXPECT_TRUE(a.listEntries(Key::KeyA).isEmpty());
}

TEST(HiddenUidTemplates, TemplateStandsInWithStateNotLoad)
{
    HiddenUidList h;
    ASSERT_TRUE(h.loadFile(dataPath("cenrep/crcrlf_101F8847.txt")));
    EXPECT_EQ(h.sourceState(), HiddenUidList::SourceState::Loaded);
    EXPECT_FALSE(h.matchesTemplate());

    h.loadTemplate(Kind::Appshell);
    EXPECT_EQ(h.sourceState(), HiddenUidList::SourceState::NotLoad);
    EXPECT_TRUE(h.path().isEmpty());
    EXPECT_TRUE(h.matchesTemplate());
    ASSERT_TRUE(h.hideUid(u"0x12345678", false, Kind::Appshell));
    EXPECT_FALSE(h.matchesTemplate());
}

// ---------------------------------------------------------------- lists

TEST(HiddenUidLists, EntriesAreReadAsTheyStand)
{
    struct Case
    {
        QString list;
        QStringList entries;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a1b2c3d4", {"a1b2c3d4"}},
        // A fixed stride of nine would misread these.
        {"1234567,12345678,ABCDEF01", {"1234567", "12345678", "ABCDEF01"}},
        {"11111111,,22222222,", {"11111111", "22222222"}},
        {"11111111, 22222222", {"11111111", "22222222"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        HiddenUidList h = fromTemplate(Kind::Matrix);
        ASSERT_TRUE(h.replaceList(Key::KeyA, c.list));
        EXPECT_EQ(h.listText(Key::KeyA), c.list);
        EXPECT_EQ(h.listEntries(Key::KeyA), c.entries);
    }
}

TEST(HiddenUidLists, ReplacingTouchesOnlyTheValue)
{
    HiddenUidList h = fromTemplate(Kind::Matrix);
    ASSERT_TRUE(h.replaceList(Key::Key8, u"AAAAAAAA"));
    EXPECT_EQ(h.text(),
              withList(HiddenUidList::matrixTemplate(), "0x8 string", kMatrix8, "AAAAAAAA"));
    ASSERT_TRUE(h.replaceList(Key::Key8, u""));
    EXPECT_EQ(h.listText(Key::Key8), QString());
    EXPECT_EQ(h.listText(Key::KeyA), kMatrixA);
}

TEST(HiddenUidLists, TwentyEightEntriesFitThePhoneLimitTwentyNineDoNot)
{
    QStringList uids;
    for (int i = 0; i < 29; ++i)
        uids.append(QStringLiteral("%1").arg(0x10000000 + i, 8, 16));
    HiddenUidList h = fromTemplate(Kind::Matrix);
    ASSERT_TRUE(h.replaceList(Key::KeyA, uids.mid(0, 28).join(u',')));
    EXPECT_EQ(h.listText(Key::KeyA).size(), 251);
    EXPECT_LE(h.listText(Key::KeyA).size(), HiddenUidList::phoneListLimit);
    ASSERT_EQ(h.hideUid(uids.last(), false, Kind::Matrix).value(), Outcome::Changed);
    EXPECT_EQ(h.listText(Key::KeyA).size(), 260);
    EXPECT_EQ(h.listEntries(Key::KeyA).size(), 29);
}

TEST(HiddenUidLists, ReplacementThatWouldBreakTheLineIsRefused)
{
    const QString bad[] = {"1111\"2222", "11111111\r\n22222222", "11111111\n"};
    for (const QString &list : bad) {
        SCOPED_TRACE(list.toStdString());
        HiddenUidList h = fromTemplate(Kind::Matrix);
        const Status s = h.replaceList(Key::Key8, list);
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.error().isEmpty());
        EXPECT_EQ(h.text(), HiddenUidList::matrixTemplate());
    }
}

TEST(HiddenUidLists, TypedListIsTidied)
{
    const std::pair<QString, QString> cases[] = {
        {",1000590B,10008D5E,", "1000590B,10008D5E"},
        {"  1000590B,10008D5E , \r\n", "1000590B,10008D5E"},
        {" , 1000590B", "1000590B"},
        {",", ""},
        {"1000590B", "1000590B"},
    };
    for (const auto &[typed, tidy] : cases)
        EXPECT_EQ(HiddenUidList::tidyList(typed), tidy) << typed.toStdString();
}

// ---------------------------------------------------------------- adding

TEST(HiddenUidInsert, GoesToTheListTheDialectAndFlagChoose)
{
    struct Case
    {
        const char *what;
        QString start;
        QString uid;
        bool everywhere;
        Kind dialect;
        QString key;
        QString before;
        QString after;
    };
    const QString m = HiddenUidList::matrixTemplate();
    const QString a = HiddenUidList::appshellTemplate();
    const QString emptyA = withList(m, "0xa string", kMatrixA, "");
    const Case cases[] = {
        {"matrix, menu only", m, "0x12345678", false, Kind::Matrix, "0xa string", kMatrixA,
         kMatrixA + ",12345678"},
        {"matrix, everywhere", m, "12345678", true, Kind::Matrix, "0x8 string", kMatrix8,
         kMatrix8 + ",12345678"},
        {"appshell keeps letter case", a, "0XabCDef01", false, Kind::Appshell, "0x8 string",
         kAppshell8, kAppshell8 + ",abCDef01"},
        {"empty list gets no comma", emptyA, "12345678", false, Kind::Matrix, "0xa string", "",
         "12345678"},
        {"blank list is replaced", withList(m, "0xa string", kMatrixA, "  "), "12345678", false,
         Kind::Matrix, "0xa string", "  ", "12345678"},
        {"trailing comma not doubled", withList(m, "0x8 string", kMatrix8, "10008D5E,"), "12345678",
         true, Kind::Matrix, "0x8 string", "10008D5E,", "10008D5E,12345678"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HiddenUidList h = fromText(c.start);
        const Result<Outcome> r = h.hideUid(c.uid, c.everywhere, c.dialect);
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_EQ(r.value(), Outcome::Changed);
        EXPECT_EQ(h.text(), withList(c.start, c.key, c.before, c.after));
    }
}

TEST(HiddenUidInsert, ZeroXEightListNotAnEarlierLinesEndMark)
{
    // The made fixture has 0x3 string "" 16777216 before the 0x8 line: the
    // first end mark of the whole text belongs to 0x3, not to the list.
    HiddenUidList h;
    ASSERT_TRUE(h.loadFile(dataPath("cenrep/crcrlf_101F8847.txt")));
    const QString before = h.text();
    ASSERT_EQ(h.hideUid(u"12345678", true, Kind::Matrix).value(), Outcome::Changed);
    EXPECT_EQ(h.text(),
              withList(before, "0x8 string", "10008D5E,10207a28", "10008D5E,10207a28,12345678"));
    EXPECT_TRUE(h.text().contains(QStringLiteral("0x3 string \"\" 16777216")));
}

TEST(HiddenUidInsert, AlreadyListedLeavesTheTextAlone)
{
    HiddenUidList h = fromTemplate(Kind::Matrix);
    const Result<Outcome> r = h.hideUid(u"0x2001a94c", false, Kind::Matrix);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value(), Outcome::Unchanged);
    EXPECT_EQ(h.text(), HiddenUidList::matrixTemplate());
    // Listed in the other list only: added, the caller moves it.
    EXPECT_EQ(h.hideUid(u"10008D5E", false, Kind::Matrix).value(), Outcome::Changed);
}

TEST(HiddenUidInsert, MalformedUidIsRefused)
{
    const QString bad[] = {"",           "1234567",         "123456789", "0x1234567G",
                           "0x 1234567", "12345678,",       "1234\"678", "0x123456789",
                           "x12345678",  "１２３４５６７８"};
    for (const QString &uid : bad) {
        SCOPED_TRACE(uid.toStdString());
        HiddenUidList h = fromTemplate(Kind::Matrix);
        EXPECT_FALSE(h.hideUid(uid, false, Kind::Matrix));
        EXPECT_FALSE(h.unhideUid(uid));
        EXPECT_EQ(h.text(), HiddenUidList::matrixTemplate());
    }
}

// ---------------------------------------------------------------- removing

TEST(HiddenUidDelete, WholeEntryWithOneComma)
{
    struct Case
    {
        QString list;
        QString uid;
        QString after;
    };
    const Case cases[] = {
        {"AAAAAAAA,BBBBBBBB,CCCCCCCC", "AAAAAAAA", "BBBBBBBB,CCCCCCCC"},
        {"AAAAAAAA,BBBBBBBB,CCCCCCCC", "bbbbbbbb", "AAAAAAAA,CCCCCCCC"},
        {"AAAAAAAA,BBBBBBBB,CCCCCCCC", "0xCCCCCCCC", "AAAAAAAA,BBBBBBBB"},
        {"AAAAAAAA", "aaaaaaaa", ""},
        {"AAAAAAAA, BBBBBBBB", "BBBBBBBB", "AAAAAAAA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.list + " - " + c.uid).toStdString());
        const QString start =
            withList(HiddenUidList::appshellTemplate(), "0x8 string", kAppshell8, c.list);
        HiddenUidList h = fromText(start);
        const Result<Outcome> r = h.unhideUid(c.uid);
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_EQ(r.value(), Outcome::Changed);
        EXPECT_EQ(h.text(), withList(start, "0x8 string", c.list, c.after));
    }
}

TEST(HiddenUidDelete, OnlyTheFirstListInTextOrderLosesIt)
{
    const QString both =
        withList(HiddenUidList::matrixTemplate(), "0xa string", kMatrixA, kMatrixA + ",10008d5e");
    HiddenUidList h = fromText(both);
    ASSERT_EQ(h.unhideUid(u"10008d5e").value(), Outcome::Changed);
    EXPECT_EQ(h.listText(Key::Key8), QStringLiteral("10207a28,2000bb53"));
    EXPECT_EQ(h.listText(Key::KeyA), kMatrixA + ",10008d5e");
    EXPECT_EQ(h.listOf(u"10008D5E"), Key::KeyA);
    ASSERT_EQ(h.unhideUid(u"10008d5e").value(), Outcome::Changed);
    EXPECT_EQ(h.listText(Key::KeyA), kMatrixA);
    EXPECT_FALSE(h.listOf(u"10008D5E").has_value());

    // With the 0xa line first, 0xa is the first list.
    QString swapped = QStringLiteral(
        "[Main]\r\n0xa string \"11111111\" 16777216 x\r\n0x8 string \"11111111\" 16777216 x\r\n");
    HiddenUidList s = fromText(swapped);
    EXPECT_EQ(s.listOf(u"11111111"), Key::KeyA);
    ASSERT_EQ(s.unhideUid(u"11111111").value(), Outcome::Changed);
    EXPECT_EQ(s.listText(Key::KeyA), QString());
    EXPECT_EQ(s.listText(Key::Key8), QStringLiteral("11111111"));
}

TEST(HiddenUidDelete, NothingOutsideTheListsIsCut)
{
    // The owner line holds 200113dd and every list line holds 16777216; a
    // longer entry holds 10008D5E inside it. None is a listed UID.
    const QString start =
        withList(HiddenUidList::matrixTemplate(), "0x8 string", kMatrix8, "110008D5E,10207a28");
    const QString uids[] = {"200113dd", "0x200113DD", "16777216", "10008D5E"};
    for (const QString &uid : uids) {
        SCOPED_TRACE(uid.toStdString());
        HiddenUidList h = fromText(start);
        const Result<Outcome> r = h.unhideUid(uid);
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_EQ(r.value(), Outcome::Unchanged);
        EXPECT_EQ(h.text(), start);
    }
}

// ---------------------------------------------------------------- refusals

// Every list change answers one of three ways, and the caller acts on each
// differently: a failure is reported, "nothing changed" is not a failure and
// writes nothing, a change marks the file to be saved.
TEST(HiddenUidOutcome, EachChangeTellsFailedUnchangedAndChangedApart)
{
    using Change = std::function<Result<Outcome>(HiddenUidList &, QStringView)>;
    const Change hide = [](HiddenUidList &h, QStringView u) {
        return h.hideUid(u, false, Kind::Matrix);
    };
    const Change insertInto8 = [](HiddenUidList &h, QStringView u) {
        return h.insertInto(Key::Key8, u);
    };
    const Change unhide = [](HiddenUidList &h, QStringView u) { return h.unhideUid(u); };
    const Change removeFromA = [](HiddenUidList &h, QStringView u) {
        return h.removeFrom(Key::KeyA, u);
    };
    struct Case
    {
        const char *what;
        const Change &change;
        QString start;
        QString uid;
        std::optional<msg::Key> failure; // else the outcome below
        Outcome outcome;
    };
    const QString matrix = HiddenUidList::matrixTemplate();
    const QString noLists = QStringLiteral("[Main]\r\n0x3 string \"\" 16777216 x\r\n");
    const QString appshell = HiddenUidList::appshellTemplate(); // no 0xa list
    const Case cases[] = {
        {"hide: bad UID", hide, matrix, "0x1234", msg::HiddenFileBadUid, {}},
        {"hide: no list", hide, noLists, "12345678", msg::HiddenFileNoList, {}},
        {"hide: listed already", hide, matrix, "0x2001A94C", {}, Outcome::Unchanged},
        {"hide: new UID", hide, matrix, "12345678", {}, Outcome::Changed},
        {"insert: bad UID", insertInto8, matrix, "1234567G", msg::HiddenFileBadUid, {}},
        {"insert: no list", insertInto8, noLists, "12345678", msg::HiddenFileNoList, {}},
        {"insert: listed in another case", insertInto8, matrix, "10207A28", {}, Outcome::Unchanged},
        {"insert: new UID", insertInto8, matrix, "12345678", {}, Outcome::Changed},
        {"unhide: bad UID", unhide, matrix, "", msg::HiddenFileBadUid, {}},
        {"unhide: no list", unhide, noLists, "10008D5E", msg::HiddenFileNoList, {}},
        {"unhide: not listed", unhide, matrix, "12345678", {}, Outcome::Unchanged},
        {"unhide: listed", unhide, matrix, "0x10008d5e", {}, Outcome::Changed},
        {"remove: bad UID", removeFromA, matrix, "123456789", msg::HiddenFileBadUid, {}},
        {"remove: that list missing", removeFromA, appshell, "10008D5E", msg::HiddenFileNoList, {}},
        {"remove: only in the other list", removeFromA, matrix, "10008D5E", {}, Outcome::Unchanged},
        {"remove: listed there", removeFromA, matrix, "2001a94c", {}, Outcome::Changed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HiddenUidList h = fromText(c.start);
        const Result<Outcome> r = c.change(h, c.uid);
        if (c.failure) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.message().key(), *c.failure);
            EXPECT_EQ(h.text(), c.start);
            continue;
        }
        ASSERT_TRUE(r) << r.error().toStdString();
        EXPECT_EQ(r.value(), c.outcome);
        EXPECT_EQ(h.text() != c.start, c.outcome == Outcome::Changed);
    }
}

TEST(HiddenUidRefusal, TextWithoutAUsableListIsLeftUntouched)
{
    struct Case
    {
        const char *what;
        QString file; // empty: the editor's notice text stands as the text
    };
    const Case cases[] = {
        {"real file with 0x8 int", phonePath("cenrep/sf.mw.uiresources__101F876F.txt")},
        {"real file without the keys", phonePath("cenrep/sf.app.homescreen__2001952b.txt")},
        {"0x8 line with metadata 0", dataPath("cenrep/othermeta_101F8847.txt")},
        {"notice text", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HiddenUidList h;
        if (c.file.isEmpty())
            h.setText(QStringLiteral("Кажется вы забыли выбрать файл!=("));
        else
            ASSERT_TRUE(h.loadFile(c.file));
        const QString before = h.text();

        const Result<Outcome> ins = h.hideUid(u"12345678", true, Kind::Matrix);
        ASSERT_FALSE(ins);
        EXPECT_EQ(ins.message().key(), msg::HiddenFileNoList);
        const Result<Outcome> del = h.unhideUid(u"10008D5E");
        ASSERT_FALSE(del);
        EXPECT_EQ(del.message(), HiddenUidList::noListMessage());
        EXPECT_FALSE(h.replaceList(Key::Key8, u"12345678"));
        EXPECT_EQ(h.text(), before);
    }
}

TEST(HiddenUidRefusal, MissingEndMarkDoesNotSendTheUidIntoTheNextList)
{
    HiddenUidList h;
    ASSERT_TRUE(h.loadFile(dataPath("cenrep/othermeta_101F8847.txt")));
    EXPECT_FALSE(h.hasList(Key::Key8));
    ASSERT_TRUE(h.hasList(Key::KeyA));
    EXPECT_TRUE(h.hasKeyALine());
    const QString before = h.text();
    EXPECT_FALSE(h.hideUid(u"12345678", true, Kind::Matrix));
    EXPECT_EQ(h.listText(Key::KeyA), QStringLiteral("10201af2,2001A94C"));
    // The sound list still takes a menu-only UID.
    ASSERT_EQ(h.hideUid(u"12345678", false, Kind::Matrix).value(), Outcome::Changed);
    EXPECT_EQ(h.text(),
              withList(before, "0xa string", "10201af2,2001A94C", "10201af2,2001A94C,12345678"));
}

TEST(HiddenUidRefusal, KeyWordsOutsideAKeyLineAreNoList)
{
    const QString text =
        QStringLiteral("[Main]\r\n"
                       "# 0xa string \"\" 16777216 is where matrix phones keep menu-only UIDs\r\n"
                       "0x3 string \"0x8 string \" 16777216 x\r\n");
    HiddenUidList h = fromText(text);
    EXPECT_FALSE(h.hasKeyALine());
    EXPECT_FALSE(h.hideUid(u"12345678", false, Kind::Matrix));
    EXPECT_FALSE(h.hideUid(u"12345678", true, Kind::Matrix));
    EXPECT_EQ(h.text(), text);
}

// ---------------------------------------------------------------- files

TEST(HiddenUidFiles, FailedReadLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath("big.txt");
    writeAll(huge, QByteArray(HiddenUidList::maxFileBytes + 2, 'a'));
    const QString paths[] = {dir.filePath("missing.txt"), dir.path(), huge};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        HiddenUidList h = fromTemplate(Kind::Matrix);
        h.setChanged(true);
        const Status s = h.loadFile(path);
        EXPECT_FALSE(s);
        EXPECT_TRUE(s.error().contains(QDir::toNativeSeparators(path)));
        EXPECT_EQ(h.text(), HiddenUidList::matrixTemplate());
        EXPECT_EQ(h.sourceState(), HiddenUidList::SourceState::NotLoad);
        EXPECT_TRUE(h.path().isEmpty());
        EXPECT_TRUE(h.isChanged());
    }
}

TEST(HiddenUidFiles, SaveCreatesMissingFolders)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Private/10202be9/101F8847.txt");
    HiddenUidList h = fromTemplate(Kind::Appshell);
    ASSERT_TRUE(h.saveFile(target));
    EXPECT_EQ(readAll(target), HiddenUidList::toByteForm(HiddenUidList::appshellTemplate()));
    EXPECT_EQ(h.path(), target);
}

TEST(HiddenUidFiles, SaveFailureIsReportedWithTheSystemsMessage)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("afile"), "x");
    const QString targets[] = {dir.filePath("afile/101F8847.txt"), dir.path()};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        HiddenUidList h = fromTemplate(Kind::Matrix);
        ASSERT_EQ(h.hideUid(u"12345678", false, Kind::Matrix).value(), Outcome::Changed);
        const Status s = h.saveFile(target);
        EXPECT_FALSE(s);
        // The folder that cannot be made, or the file with the system's reason.
        EXPECT_EQ(s.kind(), MessageKind::WriteFailed);
        EXPECT_TRUE(s.message().key() == msg::CannotCreateFolder ||
                    s.message().key() == msg::CannotWriteFile)
            << s.error().toStdString();
        if (s.message().key() == msg::CannotWriteFile) {
            EXPECT_FALSE(s.message().argText(1).isEmpty());
        }
        EXPECT_TRUE(h.hasUnsavedEdits());
        EXPECT_TRUE(h.path().isEmpty());
    }
}

TEST(HiddenUidFiles, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("101F8847.txt");
    const QByteArray old = HiddenUidList::toByteForm(HiddenUidList::appshellTemplate());
    writeAll(target, old);

    HiddenUidList h = fromTemplate(Kind::Matrix);
    // A file size limit makes the write fail halfway, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status s = h.saveFile(target);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(s);
    EXPECT_EQ(s.message().key(), msg::CannotWriteFile);
    EXPECT_EQ(s.kind(), MessageKind::WriteFailed);
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"101F8847.txt"}));
}

// ---------------------------------------------------------------- state

TEST(HiddenUidState, ChangedFlagBelongsToTheCallersUnsavedEditsToTheText)
{
    QTemporaryDir dir;
    HiddenUidList h;
    EXPECT_EQ(h.sourceState(), HiddenUidList::SourceState::NotLoad);
    EXPECT_TRUE(h.text().isEmpty());

    ASSERT_TRUE(h.loadFile(dataPath("cenrep/crcrlf_101F8847.txt")));
    EXPECT_EQ(h.path(), dataPath("cenrep/crcrlf_101F8847.txt"));
    EXPECT_FALSE(h.isChanged());
    EXPECT_FALSE(h.hasUnsavedEdits());

    // A refresh puts back the same list: no edit.
    ASSERT_TRUE(h.replaceList(Key::Key8, h.listText(Key::Key8)));
    EXPECT_FALSE(h.hasUnsavedEdits());

    ASSERT_EQ(h.hideUid(u"12345678", false, Kind::Matrix).value(), Outcome::Changed);
    EXPECT_TRUE(h.hasUnsavedEdits());
    EXPECT_FALSE(h.isChanged());
    ASSERT_EQ(h.unhideUid(u"12345678").value(), Outcome::Changed);
    EXPECT_FALSE(h.hasUnsavedEdits()); // back to what is on disk

    ASSERT_EQ(h.unhideUid(u"2001A94C").value(), Outcome::Changed);
    h.setChanged(true);
    ASSERT_TRUE(h.saveFile(dir.filePath("101F8847.txt")));
    EXPECT_FALSE(h.hasUnsavedEdits());
    EXPECT_TRUE(h.isChanged()); // a folder or zip save keeps it set

    ASSERT_TRUE(
        h.loadByteForm(readAll(dataPath("cenrep/othermeta_101F8847.txt")), "archive.zip").ok());
    EXPECT_EQ(h.path(), QStringLiteral("archive.zip"));
    EXPECT_EQ(h.sourceState(), HiddenUidList::SourceState::Loaded);
    EXPECT_FALSE(h.hasUnsavedEdits());
}

// ---------------------------------------------------------------- queries

TEST(HiddenUidQuery, ScannerTestIgnoresLetterCaseOverTheWholeText)
{
    const HiddenUidList h = fromTemplate(Kind::Matrix);
    EXPECT_TRUE(h.containsUid(u"2001a94c"));
    EXPECT_TRUE(h.containsUid(u"10207A28"));
    EXPECT_TRUE(h.containsUid(u"200113DD")); // the owner line counts for the scanner
    EXPECT_FALSE(h.containsUid(u"12345678"));
    EXPECT_FALSE(h.containsUid(u""));

    HiddenUidList e = fromTemplate(Kind::Matrix);
    ASSERT_EQ(e.hideUid(u"ABCDEF01", false, Kind::Matrix).value(), Outcome::Changed);
    EXPECT_TRUE(e.containsUid(u"abcdef01"));
    ASSERT_EQ(e.unhideUid(u"abcdef01").value(), Outcome::Changed);
    EXPECT_FALSE(e.containsUid(u"ABCDEF01"));
}

TEST(HiddenUidQuery, UidsAreAcceptedWithOrWithoutPrefix)
{
    EXPECT_EQ(HiddenUidList::normaliseUid(u"0x2001a94C"), QStringLiteral("2001a94C"));
    EXPECT_EQ(HiddenUidList::normaliseUid(u"0X2001A94C"), QStringLiteral("2001A94C"));
    EXPECT_EQ(HiddenUidList::normaliseUid(u"2001a94c"), QStringLiteral("2001a94c"));
    EXPECT_FALSE(HiddenUidList::normaliseUid(u"0x2001a94").has_value());
}

// The editor's memo applied over a list that changed since it was filled:
// the user's own changes land on the list as it is now.
TEST(HiddenUidEditorMemo, TypedChangesLandOnTheCurrentList)
{
    const struct
    {
        const char *shown, *typed, *current, *applied;
    } cases[] = {
        // Nothing typed: the list as it is now, whatever the memo shows.
        {"1000590B,10008D5E", "1000590B,10008D5E", "1000590B", "1000590B"},
        {"1000590B", ",1000590B,", "1000590B,20007256", "1000590B,20007256"},
        // The list as shown: the memo as typed (its order included).
        {"1000590B,10008D5E", "10008D5E,1000590B", "1000590B,10008D5E", "10008D5E,1000590B"},
        // Changed meanwhile (a hiding click added 20007256): the typed
        // addition and removal, and the other change stays.
        {"1000590B,10008D5E", "1000590B,2001A94C", "1000590B,10008D5E,20007256",
         "1000590B,20007256,2001A94C"},
        // An entry taken out meanwhile is not put back by the memo.
        {"1000590B,10008D5E", "1000590B,10008D5E,2001A94C", "1000590B", "1000590B,2001A94C"},
        // Letter case does not make an entry new.
        {"1000590b", "1000590B,10008D5E", "", "10008D5E"},
        {"1000590B", "1000590B,10008d5e", "1000590B,10008D5E", "1000590B,10008D5E"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hiddenedit::rebasedList(QString::fromLatin1(c.shown),
                                          QString::fromLatin1(c.typed),
                                          QString::fromLatin1(c.current)),
                  QString::fromLatin1(c.applied))
            << c.shown << " | " << c.typed << " | " << c.current;
}
