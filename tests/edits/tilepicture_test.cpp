// Tile pictures in icons.zpk: keys that could name other files are refused,
// a picture set under one extension replaces the one under another, removal
// takes every extension of the key and nothing that merely contains it, and
// a failed archive write is reported with the picked file left alone.
#include "document/iconarchive.h"
#include "edits/tilepicture.h"
#include "testsupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tilepicture;

namespace {

TEST(TilePicture, KeysThatCouldNameOtherFilesAreRefused)
{
    const std::pair<const char *, bool> keys[] = {
        {"0x101f4cce", true}, {"&qtn_apps_music_grid;", true}, {"uids", true}, {"../uids", false},
        {"a/b", false},       {"0X101F4CCE", false},           {"", false},    {"a..b", false},
        {"x\\y", false},
    };
    for (const auto &[key, ok] : keys)
        EXPECT_EQ(checkKey(QString::fromLatin1(key)).ok(), ok) << key;
    EXPECT_FALSE(checkKey(QString(65, u'a')));
}

TEST(TilePicture, SetGetAndRemoveThroughTheArchive)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("icons.zpk"));
    const QString staging = dir.filePath(QStringLiteral("tmp"));
    const QString jpg = dir.filePath(QStringLiteral("pick.JPG"));
    const QString png = dir.filePath(QStringLiteral("pick.png"));
    testsupport::writeAll(jpg, testsupport::encodedPicture(Qt::red, "JPEG"));
    testsupport::writeAll(png, testsupport::encodedPicture(Qt::blue, "PNG"));
    // A neighbour whose name holds the key must survive the removal.
    ASSERT_TRUE(IconArchive::addEntry(zip, QStringLiteral("0x101f4cce1.jpg"), "x").ok());

    auto set = setPicture(zip, QStringLiteral("0x101f4cce"), jpg, staging);
    ASSERT_TRUE(set) << set.error().toStdString();
    EXPECT_EQ(set.value(), QStringLiteral("0x101f4cce.jpg"));
    EXPECT_TRUE(QDir(staging).isEmpty());
    EXPECT_TRUE(QFile::exists(jpg));

    auto again = setPicture(zip, QStringLiteral("0x101f4cce"), png, staging);
    ASSERT_TRUE(again);
    EXPECT_EQ(IconArchive::entriesNamed(zip, QStringLiteral("0x101f4cce")).value(),
              QStringList{QStringLiteral("0x101f4cce.png")});
    EXPECT_EQ(picture(zip, QStringLiteral("0x101f4cce")).value(), testsupport::readAll(png));

    EXPECT_EQ(removePicture(zip, QStringLiteral("0x101f4cce")).value(), 1);
    EXPECT_FALSE(picture(zip, QStringLiteral("0x101f4cce")));
    EXPECT_EQ(IconArchive::entriesNamed(zip, QStringLiteral("0x101f4cce1")).value().size(), 1);
}

TEST(TilePicture, RefusedFilesAndFailedWrites)
{
    QTemporaryDir dir;
    const QString staging = dir.filePath(QStringLiteral("tmp"));
    const QString svg = dir.filePath(QStringLiteral("a.svg"));
    const QString broken = dir.filePath(QStringLiteral("b.jpg"));
    const QString good = dir.filePath(QStringLiteral("c.jpg"));
    testsupport::writeAll(svg, testsupport::readAll(testsupport::phonePath(
                                   QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg"))));
    testsupport::writeAll(broken, "\xFF\xD8 not really");
    testsupport::writeAll(good, testsupport::encodedPicture(Qt::green, "JPEG"));
    const QString zip = dir.filePath(QStringLiteral("icons.zpk"));
    // A file past the cap says so, not that the picture is bad.
    const QString huge = dir.filePath(QStringLiteral("d.jpg"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(kMaxPictureBytes + 1));
    }
    const struct
    {
        QString file;
        msg::Key key;
        MessageKind kind;
    } refused[] = {
        {svg, msg::EditSvgPicture, MessageKind::Refused},
        {broken, msg::EditBadPicture, MessageKind::Damaged},
        {huge, msg::FileTooLarge, MessageKind::Unreadable},
    };
    for (const auto &r : refused) {
        const auto set = setPicture(zip, QStringLiteral("k"), r.file, staging);
        EXPECT_EQ(set.message().key(), r.key) << r.file.toStdString();
        EXPECT_EQ(set.kind(), r.kind) << r.file.toStdString();
    }
    EXPECT_FALSE(setPicture(zip, QStringLiteral("../k"), good, staging));
    EXPECT_FALSE(QFile::exists(zip));

    // The archive's place is taken by a folder: the write fails and says so.
    ASSERT_TRUE(QDir().mkpath(zip));
    auto failed = setPicture(zip, QStringLiteral("k"), good, staging);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.message().key(), msg::EditAddPictureFailed);
    EXPECT_EQ(failed.kind(), MessageKind::WriteFailed);
    // The archive's own reason comes along.
    ASSERT_EQ(failed.message().args().size(), 1);
    EXPECT_TRUE(failed.message().args().first().isMessage());
    EXPECT_TRUE(QFile::exists(good));
}

} // namespace
