/*
 * Associates and unassociates file types in a throwaway desktop layout, then reads the written
 * files back as text. Three files carry the state: the mimeapps.list shared with other programs,
 * and the program's own desktop file and MIME package. The tests follow them through a full cycle:
 * foreign lines must survive it, while the two own files must disappear once no type needs them.
 * Failures have to come back in the returned status.
 */
#include "options/associations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty text, the same as an empty file.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A fatal assertion leaves only this helper, not the calling test, and it compiles only in a
    // function returning void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Places both XDG folders under a temporary root, so the real user's settings stay untouched. The
// executable path has a blank and a $ on purpose, to force quoting in the Exec line.
struct Desktop
{
    QTemporaryDir root;
    associations::Places places;
    Desktop()
    {
        places.dataHome = root.filePath(QStringLiteral("data"));
        places.configHome = root.filePath(QStringLiteral("config"));
        places.executable = root.filePath(QStringLiteral("my apps/$quillon"));
    }
};

} // namespace

TEST(Associations, AssociateCheckAndRemoveKeepOtherPrograms)
{
    Desktop d;
    // Another program owns svg; a foreign type and a comment must survive.
    writeAll(d.places.mimeAppsList(),
             "# mine\n[Default Applications]\nimage/svg+xml=inkscape.desktop;\n"
             "text/plain=gedit.desktop;\n");
    for (const auto &t : associations::fileTypes())
        EXPECT_FALSE(associations::isAssociated(d.places, t.extension)) << t.pattern.toStdString();

    // The extension is given here without a dot and checked below as .MIF, so both the dot and the
    // case must make no difference.
    const auto mif = associations::associate(d.places, QStringLiteral("mif"));
    ASSERT_TRUE(mif.status.ok) << mif.status.error.toStdString();
    EXPECT_TRUE(mif.note.isEmpty());
    EXPECT_TRUE(associations::isAssociated(d.places, QStringLiteral(".MIF")));
    EXPECT_TRUE(readAll(d.places.desktopFile())
                    .contains(QStringLiteral("Exec=\"") + d.root.path() +
                              QStringLiteral("/my apps/\\\\$quillon\" %f\n")));
    EXPECT_TRUE(readAll(d.places.mimePackage()).contains(QStringLiteral("pattern=\"*.mif\"")));

    // svg: we join its "open with" list, its default stays another program's.
    const auto svg = associations::associate(d.places, QStringLiteral(".svg"));
    ASSERT_TRUE(svg.status.ok);
    // The note names the program that keeps the default; for mif, which nobody owned, it was
    // empty.
    EXPECT_EQ(svg.note, QStringLiteral("inkscape.desktop"));
    EXPECT_FALSE(associations::isAssociated(d.places, QStringLiteral(".svg")));
    const auto svgOff = associations::unassociate(d.places, QStringLiteral(".svg"));
    ASSERT_TRUE(svgOff.status.ok);
    QString list = readAll(d.places.mimeAppsList());
    EXPECT_TRUE(list.contains(QStringLiteral("image/svg+xml=inkscape.desktop;\n")));
    EXPECT_FALSE(list.contains(QStringLiteral("image/svg+xml=quillon")));

    // Another executable is not "us".
    associations::Places other = d.places;
    other.executable = QStringLiteral("/usr/bin/quillon");
    EXPECT_FALSE(associations::isAssociated(other, QStringLiteral(".mif")));

    // svg is already gone, so mif is the last type and removing it must also delete both own
    // files.
    ASSERT_TRUE(associations::unassociate(d.places, QStringLiteral(".mif")).status.ok);
    EXPECT_FALSE(associations::isAssociated(d.places, QStringLiteral(".mif")));
    EXPECT_FALSE(QFile::exists(d.places.mimePackage()));
    EXPECT_FALSE(QFile::exists(d.places.desktopFile()));
    list = readAll(d.places.mimeAppsList());
    EXPECT_TRUE(list.startsWith(QStringLiteral("# mine\n")));
    EXPECT_TRUE(list.contains(QStringLiteral("text/plain=gedit.desktop;\n")));
    EXPECT_FALSE(list.contains(QStringLiteral("quillon")));
}

TEST(Associations, PackageStaysWhileOneOwnTypeIsAssociated)
{
    Desktop d;
    ASSERT_TRUE(associations::associate(d.places, QStringLiteral(".mif")).status.ok);
    ASSERT_TRUE(associations::associate(d.places, QStringLiteral(".svgb")).status.ok);
    ASSERT_TRUE(associations::unassociate(d.places, QStringLiteral(".mif")).status.ok);
    // Both types share one package file, so removing .mif must not take it from .svgb.
    EXPECT_TRUE(QFile::exists(d.places.mimePackage()));
    EXPECT_TRUE(associations::isAssociated(d.places, QStringLiteral(".svgb")));
    EXPECT_FALSE(associations::isAssociated(d.places, QStringLiteral(".mif")));
}

TEST(Associations, FailuresAreReportedNotSwallowed)
{
    Desktop d;
    // A folder where mimeapps.list should be: it can be neither read nor replaced.
    QDir().mkpath(d.places.mimeAppsList());
    EXPECT_FALSE(associations::associate(d.places, QStringLiteral(".mif")).status.ok);
    EXPECT_FALSE(associations::unassociate(d.places, QStringLiteral(".mif")).status.ok);
    // This returns a plain yes or no, so an unreadable list has to count as not associated.
    EXPECT_FALSE(associations::isAssociated(d.places, QStringLiteral(".mif")));
    EXPECT_FALSE(associations::associate(d.places, QStringLiteral(".exe")).status.ok);
}
