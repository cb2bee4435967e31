// The one check for names from outside, and the readers that take names
// from archives, servers, settings and the command line refusing through it
// what would leave their folder.
#include "base/safename.h"
#include "edits/tilepicture.h"
#include "online/syncsets.h"
#include "options/languagepack.h"
#include "persistence/opening.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Names no reader may follow, whatever folder it resolves them in.
const char16_t *const kHostile[] = {
    u"..",      u".",         u"a/b",       u"a\\b",     u"C:x", u"x:stream",
    u"a\u0001", u"tab\there", u"del\u007f", u"c1\u0085", u"",
};

} // namespace

TEST(SafeName, FileNames)
{
    for (const char16_t *name : kHostile) {
        EXPECT_FALSE(safename::isSafeFileName(QStringView(name)))
            << QString::fromUtf16(name).toStdString();
    }
    for (const char *name : {"a", "uids.txt", ".hidden", "a..b", "Имя файла.lng", "x y"})
        EXPECT_TRUE(safename::isSafeFileName(QString::fromUtf8(name))) << name;
}

TEST(SafeName, RelativePaths)
{
    struct Case
    {
        const char *path;
        QStringList pieces; // empty: refused
    };
    const Case cases[] = {
        {"Private/200113dd/content/a.xml", {"Private", "200113dd", "content", "a.xml"}},
        {"Resource\\apps\\a.mif", {"Resource", "apps", "a.mif"}},
        {"a//b", {"a", "b"}},
        {"/etc/passwd", {}},
        {"\\Windows", {}},
        {"C:\\x", {}},
        {"c:x", {}},
        {"a/../../b", {}},
        {"a/./b", {}},
        {"..\\up.mif", {}},
        {"a/b:c", {}},
        {"a/\x01", {}},
    };
    for (const Case &c : cases) {
        const auto pieces = safename::relativePieces(QString::fromUtf8(c.path));
        EXPECT_EQ(pieces.has_value(), !c.pieces.isEmpty()) << c.path;
        if (pieces) {
            EXPECT_EQ(*pieces, c.pieces) << c.path;
        }
    }
}

// Pack names from set.ini, picture keys from the command line and the
// editor, picture names from a server: each refuses every hostile name.
TEST(SafeName, EveryNameFromOutsideGoesThroughTheCheck)
{
    for (const char16_t *raw : kHostile) {
        const QString name = QString::fromUtf16(raw);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(languagepacks::isAcceptablePackName(name + QStringLiteral(".lng")));
        EXPECT_FALSE(tilepicture::checkKey(name).ok());
        EXPECT_FALSE(syncsets::isSafePictureName(name + QStringLiteral(".png")));
    }
}

// A menu archive's entries: a hostile path is passed over and reported,
// a sound one beside it is read.
TEST(SafeName, AMenuArchiveSkipsEntriesThatLeaveIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.zip"));
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    const QByteArray menu = "<menu/>";
    const char *names[] = {"../matrixmenudata.xml", "a:b/matrixmenudata.xml",
                           "/abs/matrixmenudata.xml",
                           "Private/200113dd/content/matrixmenudata.xml"};
    for (const char *name : names)
        zip_file_add(z, name, zip_source_buffer(z, menu.constData(), zip_uint64_t(menu.size()), 0),
                     ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(z), 0);
    const auto read = opening::readZipArchive(path, dir.path(), {});
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value().menuEntry,
              QStringLiteral("Private/200113dd/content/matrixmenudata.xml"));
    EXPECT_EQ(read.value().skipped.size(), 3)
        << messages::renderAll(read.value().skipped, QStringLiteral("\n")).toStdString();
}
