// Every quillon-cli command works in the data folder it is given (--data DIR
// or QUILLON_DATA_DIR) and leaves the default ones alone: data/ beside the
// executable and the XDG location. The executable runs from a copy in a
// scratch folder, so "beside the executable" is a folder this test owns.
#include "document/hiddenuidlist.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

// The root holds 0 One, 1 folder A, 2 an application named only by uids.txt,
// 3 an application without any name (a rename teaches uids.txt its name).
const QByteArray kMenu =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\" version=\"5.0\">\n"
    "<menu:folder short_name=\"&qtn_fldr_root_level;\">\n"
    "  <menu:application uid=\"0x10000001\" short_name=\"One\"/>\n"
    "  <menu:folder short_name=\"A\">\n"
    "    <menu:application uid=\"0x10000003\" short_name=\"Three\"/>\n"
    "  </menu:folder>\n"
    "  <menu:application uid=\"0x2000AAAA\"/>\n"
    "  <menu:application uid=\"0x2000BBBB\"/>\n"
    "</menu:folder>\n"
    "</menu:data>\n";

const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                        "<rect width=\"4\" height=\"4\"/></svg>";

// Path, size and modification time of everything under a folder.
using Snapshot = QMap<QString, QString>;

Snapshot snapshot(const QString &root)
{
    Snapshot s;
    if (!QFileInfo(root).exists())
        return s;
    s.insert(QStringLiteral("."), QStringLiteral("exists"));
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        s.insert(QDir(root).relativeFilePath(fi.filePath()),
                 QStringLiteral("%1 %2 %3")
                     .arg(fi.isDir() ? QStringLiteral("dir") : QStringLiteral("file"))
                     .arg(fi.isDir() ? 0 : fi.size())
                     .arg(fi.lastModified().toMSecsSinceEpoch()));
    }
    return s;
}

struct Sandbox
{
    QTemporaryDir root;
    QString cli;    // the copy of quillon-cli
    QString beside; // data/ beside the copy
    QString home;   // HOME and XDG_DATA_HOME live here
    QString given;  // the data folder named on the command line

    explicit Sandbox(bool besideExists)
    {
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        cli = root.filePath(QStringLiteral("bin/quillon-cli"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUILLON_CLI_PATH), cli));
        beside = root.filePath(QStringLiteral("bin/data"));
        if (besideExists) {
            QDir().mkpath(beside);
            writeAll(beside + QStringLiteral("/uids.txt"), "0x2000aaaa:WrongName\r\n");
            writeAll(beside + QStringLiteral("/set.ini"), "[Settings]\r\nLngfile=x\r\n");
        }
        home = root.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        given = root.filePath(QStringLiteral("given"));
        QDir().mkpath(given);
        writeAll(given + QStringLiteral("/uids.txt"), "0x2000aaaa:RightName\r\n");
    }

    testsupport::CliRun run(const QStringList &args, bool throughEnvironment) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUILLON_DATA_DIR"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QStringList all = args;
        if (throughEnvironment)
            env.insert(QStringLiteral("QUILLON_DATA_DIR"), given);
        else
            all << QStringLiteral("--data") << given;
        return testsupport::runProgram(cli, all, env);
    }
};

struct Command
{
    const char *name;
    QStringList args; // {menu} {work} stand for the scratch menu and folder
    bool listsRoot;   // prints the root folder, where RightName must show
};

QList<Command> commands()
{
    return {
        {"ls", {"ls", "{menu}"}, true},
        {"settings", {"settings", "--json"}, false},
        {"dtd list", {"dtd", "{menu}", "list"}, false},
        {"dtd add-lang", {"dtd", "{menu}", "add-lang", "16"}, false},
        {"hidden new", {"hidden", "{work}/101F8847.txt", "new", "--template", "matrix"}, false},
        {"hidden list", {"hidden", "{work}/hidden.txt", "list"}, false},
        {"save", {"save", "{menu}", "--form", "zip", "--to", "{work}/out.zip"}, false},
        {"mif pack", {"mif", "pack", "{work}/out.mif", "{work}/a.svg"}, false},
        {"mif list", {"mif", "list", "{work}/icons.mif"}, false},
        {"mif unpack", {"mif", "unpack", "{work}/icons.mif", "{work}/icons"}, false},
        {"new-folder", {"new-folder", "{menu}", "--short", "Fresh"}, true},
        {"new-app", {"new-app", "{menu}", "--uid", "0x20001234"}, true},
        {"new-url", {"new-url", "{menu}", "--url", "http://example.com/", "--short", "Ex"}, true},
        {"delete", {"delete", "{menu}", "--tile", "0"}, false},
        {"rename", {"rename", "{menu}", "--tile", "3", "--short", "Learned"}, true},
        {"rename-entity",
         {"rename-entity", "{menu}", "--tile", "0", "--short-id", "qtn_s", "--long-id", "qtn_l",
          "--lang", "01", "--short", "S", "--long", "L"},
         false},
        {"move", {"move", "{menu}", "--tile", "0", "--to", "1"}, false},
        {"reorder", {"reorder", "{menu}", "--tile", "2", "--key", "left"}, true},
    };
}

// A fresh menu folder (with a DTD language for rename-entity) and the input
// files of the hidden and mif commands.
QString prepareWork(const QString &work)
{
    QDir().mkpath(work + QStringLiteral("/dtd/01"));
    const QString menu = work + QStringLiteral("/matrixmenudata.xml");
    writeAll(menu, kMenu);
    writeAll(work + QStringLiteral("/dtd/01/matrixmenudata.dtd"), "<!ENTITY qtn_x \"x\">\r\n");
    writeAll(work + QStringLiteral("/a.svg"), kSvg);
    // A one-record MIF: the record signature, 28 header bytes, the payload.
    writeAll(work + QStringLiteral("/icons.mif"), QByteArray("B##4") + QByteArray(12, '\0') +
                                                      QByteArray("C##4\x01", 5) +
                                                      QByteArray(27, '\0') + kSvg);
    return menu;
}

void runEveryCommand(const Sandbox &box, bool throughEnvironment)
{
    int n = 0;
    for (const Command &c : commands()) {
        SCOPED_TRACE(std::string(c.name) + (throughEnvironment ? " (environment)" : " (--data)"));
        const QString work = box.root.filePath(
            QStringLiteral("%1-work%2").arg(throughEnvironment ? "env" : "option").arg(n++));
        const QString menu = prepareWork(work);
        writeAll(work + QStringLiteral("/hidden.txt"),
                 HiddenUidList::toByteForm(HiddenUidList::matrixTemplate()));
        QStringList args;
        for (QString a : c.args)
            args << a.replace(QLatin1String("{menu}"), menu).replace(QLatin1String("{work}"), work);

        const Snapshot beside = snapshot(box.beside);
        const Snapshot home = snapshot(box.home);
        const Snapshot given = snapshot(box.given);
        const auto r = box.run(args, throughEnvironment);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("WrongName")) << r.out.toStdString();
        if (c.listsRoot) {
            EXPECT_TRUE(r.out.contains("RightName")) << r.out.toStdString();
        }
        EXPECT_EQ(snapshot(box.beside), beside);
        EXPECT_EQ(snapshot(box.home), home);
        // Reading commands take missing defaults from memory.
        static const QStringList readOnly{"ls", "settings", "dtd list", "hidden list", "mif list"};
        if (readOnly.contains(QLatin1String(c.name))) {
            EXPECT_EQ(snapshot(box.given), given);
        }
    }
    // The name learned by rename went into the folder given.
    EXPECT_TRUE(readAll(box.given + QStringLiteral("/uids.txt")).contains("0x2000BBBB:Learned"));
}

} // namespace

TEST(CliDataFolder, EveryCommandLeavesAnExistingDefaultFolderAlone)
{
    Sandbox box(true);
    ASSERT_TRUE(QFileInfo(box.cli).isExecutable());
    runEveryCommand(box, false);
    runEveryCommand(box, true);
    EXPECT_EQ(readAll(box.beside + QStringLiteral("/uids.txt")), "0x2000aaaa:WrongName\r\n");
}

TEST(CliDataFolder, EveryCommandCreatesNoDefaultFolder)
{
    Sandbox box(false);
    runEveryCommand(box, false);
    EXPECT_FALSE(QFileInfo::exists(box.beside));
    EXPECT_TRUE(QDir(box.home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}
