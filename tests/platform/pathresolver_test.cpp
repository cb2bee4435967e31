/*
 * Runs the path lookup against real files in temporary folders, since its answers depend on what
 * the disk holds. A path is split into segments, each is matched to an entry without regard to
 * case, and the spelling found on disk is returned, or an empty string when nothing fits. The
 * tests go from splitting to whole paths, then to ties between names, the untouched base and the
 * sorted listing. Each test fills its own QTemporaryDir, which is deleted when the test ends.
 */
#include "platform/pathresolver.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The content is arbitrary, because the lookups go by name and kind of entry only.
void touch(const QString &root, const QString &relative)
{
    testsupport::writeAll(root + QLatin1Char('/') + relative, "x");
}

} // namespace

TEST(PathResolver, SegmentsSplitAtBothSeparators)
{
    const struct
    {
        QString in;
        QStringList out;
    } cases[] = {
        {QStringLiteral("200113dd\\Content\\matrixmenudata.xml"),
         {QStringLiteral("200113dd"), QStringLiteral("Content"),
          QStringLiteral("matrixmenudata.xml")}},
        {QStringLiteral("a/b\\c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("\\\\a//b\\"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pathSegments(c.in), c.out) << c.in.toStdString();
}

TEST(PathResolver, FindsPhoneNamesInAnyLetterCase)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root, QStringLiteral("Private/200113dd/Content/matrixmenudata.xml"));
    touch(root, QStringLiteral("Private/10202BE9/101f8847.TXT"));
    // Expected results carry the spelling on disk, not the requested one, so a lookup that merely
    // echoed its input would fail.
    const QString menu = root + QStringLiteral("/Private/200113dd/Content/matrixmenudata.xml");
    const QString hidden = root + QStringLiteral("/Private/10202BE9/101f8847.TXT");

    // The kind is checked on the last segment: 10202be9 is found as Folder or Any but not as File.
    // An empty path has no segments to look up and yields the base itself.
    const struct
    {
        const char *relative;
        EntryType type;
        QString expected;
    } cases[] = {
        {"Private\\200113dd\\Content\\matrixmenudata.xml", EntryType::File, menu},
        {"private/200113DD/content/MATRIXMENUDATA.XML", EntryType::File, menu},
        {"PRIVATE\\10202be9\\101F8847.txt", EntryType::File, hidden},
        {"private\\10202be9", EntryType::Folder, root + QStringLiteral("/Private/10202BE9")},
        {"private\\10202be9", EntryType::Any, root + QStringLiteral("/Private/10202BE9")},
        // The wrong kind of entry is not a match.
        {"private\\10202be9", EntryType::File, QString()},
        {"Private/200113dd/Content/matrixmenudata.xml", EntryType::Folder, QString()},
        {"Private/101F4CD2/content/appshelldata.xml", EntryType::File, QString()},
        // Names only: no climbing out of the base.
        {"Private/../Private/10202be9/101F8847.txt", EntryType::File, QString()},
        {"./Private", EntryType::Folder, QString()},
        {"", EntryType::Folder, root},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolvePath(root, QString::fromLatin1(c.relative), c.type), c.expected)
            << c.relative;
}

TEST(PathResolver, ExactSpellingFirstThenFirstInNameOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // These three folders differ only in case, so the test needs a file system that tells such
    // names apart; elsewhere they would collapse into one.
    touch(root, QStringLiteral("content/abc.xml"));
    touch(root, QStringLiteral("Content/abc.xml"));
    touch(root, QStringLiteral("CONTENT/abc.xml"));
    // A file spelled exactly does not stand in for a wanted folder.
    touch(root, QStringLiteral("private"));
    QDir(root).mkpath(QStringLiteral("Private"));

    EXPECT_EQ(resolveName(root, QStringLiteral("Content")), root + QStringLiteral("/Content"));
    EXPECT_EQ(resolveName(root, QStringLiteral("content")), root + QStringLiteral("/content"));
    // No exact spelling: the first in name order (ties by spelling, capitals first).
    EXPECT_EQ(resolveName(root, QStringLiteral("conTent")), root + QStringLiteral("/CONTENT"));
    // The exact match is a file and a folder is wanted, so the lookup goes on to the other
    // spelling, Private.
    EXPECT_EQ(resolveName(root, QStringLiteral("private"), EntryType::Folder),
              root + QStringLiteral("/Private"));
    // No entry is spelled PRIVATE. Private would come first in name order but is a folder, so the
    // file private wins.
    EXPECT_EQ(resolveName(root, QStringLiteral("PRIVATE"), EntryType::File),
              root + QStringLiteral("/private"));
    // A name must be a single plain entry: neither the parent folder nor text with a separator is
    // accepted.
    EXPECT_TRUE(resolveName(root, QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(resolveName(root, QStringLiteral("a/b")).isEmpty());
}

TEST(PathResolver, KeepsTheCallersBaseAsGiven)
{
    QTemporaryDir dir;
    // The base mixes capitals, a space and umlauts, so any change to its spelling would show in
    // the result.
    const QString base = dir.path() + QStringLiteral("/Phone Dump ÄÖ/ROFS");
    touch(base, QStringLiteral("Private/x.txt"));
    const QString found = resolvePath(base, QStringLiteral("PRIVATE/X.TXT"), EntryType::File);
    EXPECT_EQ(found, base + QStringLiteral("/Private/x.txt"));
    // The base itself is not looked up loosely: a wrong spelling of it fails.
    EXPECT_TRUE(resolvePath(dir.path() + QStringLiteral("/phone dump äö/rofs"),
                            QStringLiteral("Private"), EntryType::Folder)
                    .isEmpty());
}

TEST(PathResolver, ListingsAreSortedWithoutRegardToCase)
{
    QTemporaryDir dir;
    // Sorting by character code would put B2.svg before a1.svg. Ignoring case, b.svg still
    // precedes B2.svg, because the dot sorts before the digit.
    for (const char *name : {"b.svg", "A.svg", "c.svg", "B2.svg", "a1.svg", "Ж.svg", "ж2.svg"})
        touch(dir.path(), QString::fromUtf8(name));
    QDir(dir.path()).mkpath(QStringLiteral("Bfolder"));
    EXPECT_EQ(
        sortedEntryNames(dir.path(), EntryType::File),
        (QStringList{QStringLiteral("A.svg"), QStringLiteral("a1.svg"), QStringLiteral("b.svg"),
                     QStringLiteral("B2.svg"), QStringLiteral("c.svg"), QStringLiteral("Ж.svg"),
                     QStringLiteral("ж2.svg")}));
    EXPECT_EQ(sortedEntryNames(dir.path(), EntryType::Folder),
              QStringList{QStringLiteral("Bfolder")});
    // Without a type both kinds are listed: seven files and one folder. The entries . and .. are
    // not counted.
    EXPECT_EQ(sortedEntryNames(dir.path()).size(), 8);
}
