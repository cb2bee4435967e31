// File associations in a temporary XDG tree (data and config homes, system
// folders, a current desktop), each step read back with GLib's own reader
// (gio mime, as GNOME and most file managers ask) beside our report: only
// the checked types change, unchecking brings back the default a type had,
// another program's default is never touched, the desktop-specific lists are
// honoured, and the installed desktop entry takes no type of another's.
#include "options/associations.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

const QString kMif = QStringLiteral("image/x-symbian-mif");
const QString kSvgb = QStringLiteral("image/x-symbian-svgb");
const QString kSvg = QStringLiteral("image/svg+xml");
const QString &kOurs = associations::kDesktopId;

QByteArray entryFor(const QString &name, const QStringList &types)
{
    return QStringLiteral(
               "[Desktop Entry]\nType=Application\nName=%1\nExec=true %f\nMimeType=%2;\n")
        .arg(name, types.join(u';'))
        .toUtf8();
}

// A user's desktop: an image viewer and an editor installed system-wide,
// an archiver and an XML editor that the install must leave their types.
struct Desktop
{
    QTemporaryDir root;
    associations::Places places;

    explicit Desktop(const QString &desktop = {})
    {
        places.dataHome = root.filePath(QStringLiteral("home/share"));
        places.configHome = root.filePath(QStringLiteral("home/config"));
        places.dataDirs = {root.filePath(QStringLiteral("sys/share"))};
        places.configDirs = {root.filePath(QStringLiteral("sys/etc"))};
        if (!desktop.isEmpty())
            places.desktops = {desktop.toLower()};
        // The program runs from a folder whose name needs quoting.
        places.executable = root.filePath(QStringLiteral("my apps/$quillon"));
        writeAll(places.executable, "#!/bin/sh\n");
        QFile::setPermissions(places.executable, QFile::ReadOwner | QFile::ExeOwner);
        const QString apps = places.dataDirs.first() + QStringLiteral("/applications/");
        writeAll(apps + QStringLiteral("inkscape.desktop"), entryFor("Inkscape", {kSvg}));
        writeAll(apps + QStringLiteral("eog.desktop"), entryFor("Eye", {kSvg}));
        writeAll(apps + QStringLiteral("archiver.desktop"),
                 entryFor("Archiver", {QStringLiteral("application/zip")}));
        writeAll(apps + QStringLiteral("xmleditor.desktop"),
                 entryFor("XML", {QStringLiteral("application/xml")}));
        updateDesktopDatabase(places.dataDirs.first() + QStringLiteral("/applications"));
    }

    static void updateDesktopDatabase(const QString &folder)
    {
        const QString tool =
            QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
        ASSERT_FALSE(tool.isEmpty()) << "update-desktop-database (desktop-file-utils) is missing";
        ASSERT_EQ(testsupport::runProgram(tool, {folder}, QProcessEnvironment::systemEnvironment())
                      .exitCode,
                  0);
    }

    // The default GLib reads for the type in this tree; empty for none.
    QString gioDefault(const QString &mimeType) const
    {
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty()) {
            ADD_FAILURE() << "gio (libglib2.0-bin) is missing";
            return QStringLiteral("<no gio>");
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), places.dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), places.configHome);
        env.insert(QStringLiteral("XDG_DATA_DIRS"), places.dataDirs.join(u':'));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), places.configDirs.join(u':'));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), places.desktops.join(u':').toUpper());
        const auto run = testsupport::runProgram(gio, {QStringLiteral("mime"), mimeType}, env);
        static const QRegularExpression said(QStringLiteral("Default application for .*: (\\S+)"));
        const auto m = said.match(QString::fromUtf8(run.out));
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Applies and checks that each type's report agrees with GLib.
    QList<associations::Outcome> apply(const QStringList &checked) const
    {
        const QList<associations::Outcome> done = associations::apply(places, checked);
        for (const associations::Outcome &o : done) {
            EXPECT_TRUE(o.status.ok()) << o.pattern.toStdString() << o.status.error().toStdString();
            EXPECT_EQ(o.nowDefault, gioDefault(o.mimeType)) << o.pattern.toStdString();
        }
        return done;
    }

    QString declaredTypes() const
    {
        for (const QString &line : QString::fromUtf8(readAll(places.desktopFile())).split(u'\n')) {
            if (line.startsWith(QLatin1String("MimeType=")))
                return line.mid(9);
        }
        return {};
    }
};

} // namespace

TEST(Associations, OnlyCheckedTypesChangeAndUncheckingBringsBackTheDefault)
{
    Desktop d;
    const QByteArray userList = "# mine\n[Default Applications]\nimage/svg+xml=inkscape.desktop;\n"
                                "text/plain=gedit.desktop;\n";
    writeAll(d.places.mimeAppsList(), userList);
    ASSERT_EQ(d.gioDefault(kSvg), QStringLiteral("inkscape.desktop"));

    // Only *.MIF: the entry declares only its type; svg stays Inkscape's.
    auto done = d.apply({QStringLiteral("mif")});
    EXPECT_EQ(done[0].nowDefault, kOurs);
    EXPECT_EQ(done[2].nowDefault, QStringLiteral("inkscape.desktop"));
    EXPECT_EQ(d.declaredTypes(), kMif + u';');
    EXPECT_TRUE(QString::fromUtf8(readAll(d.places.desktopFile()))
                    .contains(QStringLiteral("Exec=\"") + d.root.path() +
                              QStringLiteral("/my apps/\\\\$quillon\" %f\n")));
    EXPECT_TRUE(associations::isAssociated(d.places, QStringLiteral(".MIF")));
    EXPECT_FALSE(associations::isAssociated(d.places, QStringLiteral(".svg")));
    EXPECT_TRUE(readAll(d.places.mimePackage()).contains("pattern=\"*.mif\""));
    EXPECT_EQ(done[0].line(), Message(msg::AssociationDefault, "*.MIF", "Quillon"));
    EXPECT_EQ(done[2].line(), Message(msg::AssociationDefault, "*.svg", "inkscape.desktop"));

    // Checking *.svg takes its default over...
    done = d.apply({QStringLiteral(".mif"), QStringLiteral(".svg")});
    EXPECT_EQ(done[2].nowDefault, kOurs);
    EXPECT_EQ(d.declaredTypes(), kMif + u';' + kSvg + u';');
    // ... and unchecking gives it back exactly.
    done = d.apply({QStringLiteral(".mif")});
    EXPECT_EQ(done[2].nowDefault, QStringLiteral("inkscape.desktop"));
    EXPECT_TRUE(readAll(d.places.mimeAppsList()).contains("\nimage/svg+xml=inkscape.desktop;\n"));

    // Nothing checked: our entry, package and every line of ours go; the
    // user's lines and comment stay as they were.
    done = d.apply({});
    EXPECT_EQ(done[0].nowDefault, QString());
    EXPECT_FALSE(QFile::exists(d.places.desktopFile()));
    EXPECT_FALSE(QFile::exists(d.places.mimePackage()));
    const QByteArray after = readAll(d.places.mimeAppsList());
    EXPECT_FALSE(after.contains("quillon")) << after.toStdString();
    EXPECT_TRUE(after.startsWith("# mine\n"));
    EXPECT_TRUE(after.contains("text/plain=gedit.desktop;\n"));
}

TEST(Associations, TheDesktopsOwnListOutranksMimeappsList)
{
    Desktop d(QStringLiteral("KDE"));
    writeAll(d.places.mimeAppsList(), "[Default Applications]\nimage/svg+xml=eog.desktop;\n");
    const QString kdeList = d.places.desktopMimeAppsLists().first();
    writeAll(kdeList, "[Default Applications]\nimage/svg+xml=inkscape.desktop;\n");
    ASSERT_EQ(d.gioDefault(kSvg), QStringLiteral("inkscape.desktop"));
    EXPECT_EQ(associations::defaultApplication(d.places, kSvg), QStringLiteral("inkscape.desktop"));

    auto done = d.apply({QStringLiteral(".svg")});
    EXPECT_EQ(done[2].nowDefault, kOurs);
    done = d.apply({});
    EXPECT_EQ(done[2].nowDefault, QStringLiteral("inkscape.desktop"));
    EXPECT_EQ(readAll(kdeList),
              QByteArray("[Default Applications]\nimage/svg+xml=inkscape.desktop;\n"));
    EXPECT_EQ(readAll(d.places.mimeAppsList()),
              QByteArray("[Default Applications]\nimage/svg+xml=eog.desktop;\n"));
}

TEST(Associations, AnUncheckedTypeIsNeverTouchedWhoeverHoldsIt)
{
    Desktop d;
    // No default is set anywhere: the desktop picks the first it knows.
    ASSERT_EQ(d.gioDefault(kSvg), QStringLiteral("eog.desktop"));
    d.apply({QStringLiteral(".svgb")});
    // Our entry in the user's folder declares svgb only, so it cannot
    // outrank the system's viewers for svg.
    EXPECT_EQ(d.gioDefault(kSvg), QStringLiteral("eog.desktop"));
    EXPECT_EQ(d.gioDefault(kSvgb), kOurs);
    EXPECT_FALSE(readAll(d.places.mimeAppsList()).contains("svg+xml"));
}

TEST(Associations, FailuresAreReportedPerTypeNotSwallowed)
{
    Desktop d;
    // A folder where mimeapps.list should be: it can be neither read nor replaced.
    QDir().mkpath(d.places.mimeAppsList());
    const auto done = associations::apply(d.places, {QStringLiteral(".mif")});
    EXPECT_FALSE(done[0].status.ok());
    EXPECT_EQ(done[0].line(), Message(msg::AssociationFailed, "*.MIF", done[0].status.message()));
    EXPECT_NE(done[0].status.kind(), MessageKind::Notice);
    associations::Places nobody = d.places;
    nobody.executable.clear();
    for (const associations::Outcome &o : associations::apply(nobody, {QStringLiteral(".mif")}))
        EXPECT_FALSE(o.status.ok()) << o.pattern.toStdString();
}

TEST(Associations, TheInstalledEntryTakesNoTypeOfAnotherProgram)
{
    const QString desktopFolder = QStringLiteral(QUILLON_TEST_SOURCE "/../resources/desktop");
    const QString entry =
        QString::fromUtf8(readAll(desktopFolder + "/org.quillon.Quillon.desktop"));
    const QRegularExpression typesLine(QStringLiteral("(?m)^MimeType=(.*)$"));
    EXPECT_EQ(typesLine.match(entry).captured(1),
              QStringLiteral("image/x-symbian-mif;image/x-symbian-svgb;"
                             "application/x-symbian-menu+xml;"));

    // A per-user install beside the archiver, the XML editor and the viewers
    // leaves their types as they were.
    Desktop d;
    const QStringList others = {QStringLiteral("application/zip"),
                                QStringLiteral("application/xml"), kSvg};
    QStringList before;
    for (const QString &t : others)
        before << d.gioDefault(t);
    ASSERT_EQ(before,
              QStringList({QStringLiteral("archiver.desktop"), QStringLiteral("xmleditor.desktop"),
                           QStringLiteral("eog.desktop")}));
    const QString installed = d.places.dataHome + QStringLiteral("/applications");
    // Its Exec must name a program that exists for GLib to count it.
    writeAll(installed + QStringLiteral("/org.quillon.Quillon.desktop"),
             QString(entry)
                 .replace(QStringLiteral("Exec=quillon"), QStringLiteral("Exec=true"))
                 .toUtf8());
    Desktop::updateDesktopDatabase(installed);
    QStringList after;
    for (const QString &t : others)
        after << d.gioDefault(t);
    EXPECT_EQ(after, before);
    EXPECT_EQ(d.gioDefault(QStringLiteral("application/x-symbian-menu+xml")),
              QStringLiteral("org.quillon.Quillon.desktop"));
}

TEST(Associations, TheMenuTypeIsAnXmlTypeFoundByItsFileNames)
{
    const QString package = QString::fromUtf8(
        readAll(QStringLiteral(QUILLON_TEST_SOURCE "/../resources/desktop/quillon-mime.xml")));
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    ASSERT_FALSE(updater.isEmpty() || gio.isEmpty()) << "shared-mime-info or gio is missing";
    QTemporaryDir root;
    const QString mime = root.filePath(QStringLiteral("share/mime"));
    writeAll(mime + QStringLiteral("/packages/quillon.xml"), package.toUtf8());
    ASSERT_EQ(
        testsupport::runProgram(updater, {mime}, QProcessEnvironment::systemEnvironment()).exitCode,
        0);
    writeAll(root.filePath(QStringLiteral("matrixmenudata.xml")), "<?xml version=\"1.0\"?><a/>");
    writeAll(root.filePath(QStringLiteral("AppShellData.xml")), "<?xml version=\"1.0\"?><a/>");
    writeAll(root.filePath(QStringLiteral("other.xml")), "<?xml version=\"1.0\"?><a/>");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
    const auto typeOf = [&](const char *name) {
        const auto run = testsupport::runProgram(gio,
                                                 {QStringLiteral("info"), QStringLiteral("-a"),
                                                  QStringLiteral("standard::content-type"),
                                                  root.filePath(QString::fromLatin1(name))},
                                                 env);
        static const QRegularExpression said(QStringLiteral("standard::content-type: (\\S+)"));
        return said.match(QString::fromUtf8(run.out)).captured(1);
    };
    EXPECT_EQ(typeOf("matrixmenudata.xml"), QStringLiteral("application/x-symbian-menu+xml"));
    EXPECT_EQ(typeOf("AppShellData.xml"), QStringLiteral("application/x-symbian-menu+xml"));
    EXPECT_EQ(typeOf("other.xml"), QStringLiteral("application/xml"));
    EXPECT_TRUE(package.contains(QStringLiteral("<sub-class-of type=\"application/xml\"/>")));
}
