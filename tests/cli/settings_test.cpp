// Tests of quillon-cli settings: set.ini seen and written from outside.
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::runCli;
using testsupport::writeAll;

namespace {

// Reads the settings as the program reports them, without --write. Messages from standard error go
// to err if it is given. Output that is no JSON gives an empty object, so the caller's own
// expectations fail as well.
QJsonObject settingsJson(const QString &dataDir, QByteArray *err = nullptr)
{
    const auto run = runCli(
        {QStringLiteral("settings"), QStringLiteral("--data"), dataDir, QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    if (err)
        *err = run.err;
    return QJsonDocument::fromJson(run.out).object();
}

} // namespace

TEST(CliSettings, JsonNamesEveryKeyOfTheTable)
{
    QTemporaryDir data;
    // The section and one key are written in another case than in the table. Both are still found,
    // and the JSON below shows them in the table's spelling.
    writeAll(data.filePath("set.ini"), "[settings]\r\nnumrow=7\r\nSTRUCTUREDIR=0\r\n");
    QByteArray err;
    const QJsonObject root = settingsJson(data.path(), &err);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    // The sections are there although the file has only one of them. QJsonObject sorts its keys by
    // character code, capitals before small letters, so "SVGForm" precedes "Settings" and
    // "autosync" follows "SelectionSize". This is not the order in set.ini.
    EXPECT_EQ(root.keys(), QStringList({"MIF", "MainForm", "Online", "SVGForm", "Settings"}));
    const QJsonObject s = root["Settings"].toObject();
    EXPECT_EQ(s.keys(), QStringList({"AutoCheckUpd",
                                     "IconAutoSize",
                                     "IconLabelFont",
                                     "IconLabelFontSize",
                                     "IconSize",
                                     "Langfile",
                                     "NumRow",
                                     "PhoneIcons",
                                     "PlainPane",
                                     "SaveInZip",
                                     "ScrollSpeed",
                                     "SelectionColor",
                                     "SelectionHeaderColor",
                                     "SelectionSize",
                                     "autosync",
                                     "border",
                                     "deflngid",
                                     "dtdlabel",
                                     "dtdtake",
                                     "ignoredtdask",
                                     "structuredir"}));
    EXPECT_EQ(root["MainForm"].toObject().keys(), QStringList({"Height", "Left", "Top", "Width"}));
    EXPECT_EQ(root["SVGForm"].toObject().keys(),
              QStringList({"Height", "Width", "compressvg", "uncompressvg"}));
    // The first two values come from the file, where 0 reads as false. The other two are missing
    // there and show the defaults.
    EXPECT_EQ(s["NumRow"].toInt(), 7);
    EXPECT_FALSE(s["structuredir"].toBool());
    EXPECT_EQ(s["IconLabelFontSize"].toInt(), 10);
    // The language number is a string, which can keep a leading zero as in "01".
    EXPECT_EQ(s["deflngid"].toString(), QStringLiteral("16"));
}

TEST(CliSettings, BadColourShowsTheFallbacks)
{
    QTemporaryDir data;
    writeAll(data.filePath("set.ini"),
             "[Settings]\r\nSelectionSize=20\r\nSelectionColor=#ff0\r\nScrollSpeed=3\r\n");
    QByteArray err;
    const QJsonObject s = settingsJson(data.path(), &err)["Settings"].toObject();
    // The file says 3 and 20, but 10 and 12 are reported: one colour that cannot be read puts its
    // neighbours back to their fallbacks too, not only the colour itself.
    EXPECT_EQ(s["ScrollSpeed"].toInt(), 10);
    EXPECT_EQ(s["SelectionSize"].toInt(), 12);
    EXPECT_EQ(s["SelectionColor"].toInt(), 65535);
    // The command still succeeds, with exit code 0, and the message names the key that caused the
    // fallbacks.
    EXPECT_TRUE(err.contains("SelectionColor")) << err.toStdString();
}

TEST(CliSettings, WriteProducesTheEditorsFile)
{
    QTemporaryDir data;
    const auto first = runCli({QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                               QStringLiteral("--write"), QStringLiteral("--screen"),
                               QStringLiteral("1024:768:728")});
    // The comparison below is byte for byte, so it fixes the order of sections and keys, the CR LF
    // ends and the form of yes and no, which are -1 and 0 in the file. The label font size is 8
    // with this screen, while the JSON test above gets 10 without one.
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // First start on a 1024x768 screen.
    EXPECT_EQ(
        readAll(data.filePath("set.ini")),
        QByteArray("[Settings]\r\nSelectionSize=14\r\nSelectionColor=65535\r\n"
                   "SelectionHeaderColor=32896\r\nScrollSpeed=5\r\nIconLabelFontSize=8\r\n"
                   "SaveInZip=0\r\nAutoCheckUpd=-1\r\nstructuredir=-1\r\ndtdtake=-1\r\n"
                   "dtdlabel=0\r\ndeflngid=16\r\nIconSize=72\r\nautosync=-1\r\nPhoneIcons=-1\r\n"
                   "[MainForm]\r\nWidth=345\r\nHeight=600\r\nTop=100\r\nLeft=340\r\n"
                   "[SVGForm]\r\nWidth=523\r\nHeight=486\r\ncompressvg=0\r\nuncompressvg=-1\r\n"));

    // A user's file: keys at their default go, the user's own key stays.
    writeAll(data.filePath("set.ini"), "[Settings]\r\nNumRow=3\r\nIconLabelFont=Times New Roman\r\n"
                                       "Mine=1\r\nborder=0\r\n");
    const auto second = runCli({QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                                QStringLiteral("--write")});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QByteArray written = readAll(data.filePath("set.ini"));
    // The user's own key moves to the top of its section, ahead of the keys the program writes.
    EXPECT_TRUE(written.startsWith("[Settings]\r\nMine=1\r\nSelectionSize=14\r\n"))
        << written.toStdString();
    // The equals sign matters: "IconLabelFont" alone would also match IconLabelFontSize, which is
    // still written.
    for (const char *gone : {"NumRow", "IconLabelFont=", "border"})
        EXPECT_FALSE(written.contains(gone)) << gone;
}

TEST(CliSettings, WriteNeedsAnExplicitDataFolderAndReportsFailure)
{
    QTemporaryDir data;
    // The data folder is passed only through runCli here, not as --data. Writing requires the
    // option itself, so this counts as wrong arguments and no file appears.
    const auto noData =
        runCli({QStringLiteral("settings"), QStringLiteral("--write")}, data.path());
    EXPECT_EQ(noData.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(data.filePath("set.ini")));

    // A folder with the name of the settings file makes writing fail whatever the user's rights.
    // The arguments are right this time, hence exit code 1 and not 2.
    QDir().mkdir(data.filePath("set.ini"));
    const auto blocked = runCli({QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                                 QStringLiteral("--write")});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(blocked.err.contains("The settings were not saved!")) << blocked.err.toStdString();
}

TEST(CliSettings, SetIsCheckedAgainstTheRangeTableBeforeWriting)
{
    QTemporaryDir data;
    writeAll(data.filePath("set.ini"), "[Settings]\r\nMine=1\r\n");
    const QByteArray before = readAll(data.filePath("set.ini"));
    // Runs settings with --write and one --set for each entry, in the given order, on the same
    // data folder each time.
    auto settings = [&](QStringList sets) {
        QStringList args{QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                         QStringLiteral("--write")};
        for (const QString &s : sets)
            args << QStringLiteral("--set") << s;
        return runCli(args);
    };
    // Each refused alone and together with a good one: nothing is written.
    for (const char *bad :
         {"Settings/IconSize=513", "Settings/IconSize=9", "Settings/NumRow=0", "Settings/NumRow=65",
          "Settings/IconLabelFontSize=73", "Settings/ScrollSpeed=1001", "Settings/SelectionSize=65",
          "Settings/SaveInZip=maybe", "Settings/NoSuchKey=1", "NumRow=4",
          "Settings/Langfile=../x.lng", "MainForm/Width=abc"}) {
        // The good setting comes first, so a program that wrote each one as it read it would leave
        // SaveInZip=1 in the file. The unchanged bytes show that the whole list is checked before
        // anything is written.
        const auto run = settings({QStringLiteral("Settings/SaveInZip=1"), QString::fromUtf8(bad)});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_EQ(readAll(data.filePath("set.ini")), before) << bad;
    }
    // NumRow is given twice and the later value counts. -1 passes although 0 is refused above, and
    // 512 is the largest icon size, since 513 is refused. Section and key match in any case, and a
    // switch takes true as well as -1 or 1.
    const auto sets = settings(
        {QStringLiteral("Settings/NumRow=-1"), QStringLiteral("Settings/NumRow=4"),
         QStringLiteral("MainForm/Width=700"), QStringLiteral("settings/savEinzip=true"),
         QStringLiteral("Settings/IconSize=512"), QStringLiteral("Settings/Langfile=eng.lng"),
         QStringLiteral("Settings/PlainPane=-1")});
    ASSERT_EQ(sets.exitCode, 0) << sets.err.toStdString();
    const QJsonObject json = settingsJson(data.path());
    EXPECT_EQ(json["Settings"].toObject()["NumRow"].toInt(), 4);
    EXPECT_EQ(json["Settings"].toObject()["IconSize"].toInt(), 512);
    EXPECT_TRUE(json["Settings"].toObject()["SaveInZip"].toBool());
    EXPECT_EQ(json["Settings"].toObject()["Langfile"].toString(), QStringLiteral("eng.lng"));
    EXPECT_EQ(json["MainForm"].toObject()["Width"].toInt(), 700);
    EXPECT_TRUE(json["Settings"].toObject()["PlainPane"].toBool());
    // The JSON shows a boolean, so the file is read directly to see that yes is stored as -1.
    EXPECT_TRUE(readAll(data.filePath("set.ini")).contains("PlainPane=-1\r\n"));
    EXPECT_TRUE(readAll(data.filePath("set.ini")).contains("Mine=1"));

    // --set without --write writes nothing and says so.
    const auto unwritten =
        runCli({QStringLiteral("settings"), QStringLiteral("--data"), data.path(),
                QStringLiteral("--set"), QStringLiteral("Settings/NumRow=5")});
    // Wrong arguments, as when --write lacks its data folder: a setting that would be dropped is
    // an error and not a silent success.
    EXPECT_EQ(unwritten.exitCode, 2);
}

TEST(CliLang, ListsPacksAndChecksOne)
{
    QTemporaryDir data;
    QFile::copy(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"), data.filePath("eng.lng"));
    // A pack with one known key, one unknown key and most of the texts missing, so that both kinds
    // of report appear for the same file.
    writeAll(data.filePath("fr.lng"), "[Menu]\r\nmFile=&Fichier\r\nmZut=x\r\n");
    const auto listed = runCli(
        {QStringLiteral("lang"), QStringLiteral("list"), QStringLiteral("--data"), data.path()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The first entry has no file name and matches neither pack in the folder. A pack with a name
    // shows it before a tab and its file, while fr.lng has none and is listed by its file alone.
    EXPECT_EQ(QString::fromUtf8(listed.out), QStringLiteral("Русский\nEnglish\teng.lng\nfr.lng\n"));

    const auto good =
        runCli({QStringLiteral("lang"), QStringLiteral("check"), data.filePath("eng.lng")});
    EXPECT_EQ(good.exitCode, 0) << good.out.toStdString();
    EXPECT_EQ(good.out, QByteArray("encoding: UTF-8\ncomplete\n"));
    const auto bad =
        runCli({QStringLiteral("lang"), QStringLiteral("check"), data.filePath("fr.lng")});
    EXPECT_EQ(bad.exitCode, 1);
    // The report goes to standard output even when the check fails, and the exit code 1 tells
    // scripts that the pack is not complete.
    EXPECT_TRUE(bad.out.contains("missing: Translation/0\n"));
    EXPECT_TRUE(bad.out.contains("unknown: Menu/mZut\n"));
    // No file named is a wrong command line and gives 2; a named file that does not exist is a
    // failed check and gives 1.
    EXPECT_EQ(runCli({QStringLiteral("lang"), QStringLiteral("check")}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("lang"), QStringLiteral("check"), data.filePath("none.lng")})
                  .exitCode,
              1);
}
