#include "base/textcodec.h"
#include "document/iconarchive.h"
#include "online/localserver.h"
#include "online/sharedfiles.h"
#include "online/syncrun.h"
#include "online/syncworker.h"
#include "options/languagepack.h"
#include "testsupport.h"

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("/downloads/files/quillon/");

class SyncRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "quillon_core_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        strings.loadBuiltIn();
        ASSERT_TRUE(data.isValid());
    }

    QString dataPath(const QString &name) const { return data.filePath(name); }
    QByteArray png(int shade) const
    {
        return testsupport::encodedPicture(QColor(shade, 0, 0), "PNG");
    }
    void givePictures(const QStringList &names)
    {
        QList<std::pair<QString, QByteArray>> entries;
        for (const QString &n : names)
            entries.append({n, png(10)});
        ASSERT_TRUE(IconArchive::addEntries(dataPath("icons.zpk"), entries).ok);
    }
    void serverPictures(const QStringList &listed, const QStringList &present)
    {
        server.write("icons/icons.txt", (listed.join("\r\n") + "\r\n").toUtf8());
        for (const QString &n : present)
            server.write("icons/" + n, png(200));
    }
    QStringList archiveNames()
    {
        Result<QStringList> names = files.pictureNames(dataPath("icons.zpk"));
        return names ? names.value() : QStringList{"<unreadable>"};
    }

    SyncOptions options(const QStringList &nameLines)
    {
        SyncOptions o;
        o.dataFolder = data.path();
        o.online.serverBase = server.base();
        o.online.timeoutMs = 5000;
        o.nameLines = nameLines;
        o.text = [this](int n) { return strings.str(n); };
        return o;
    }
    SyncOutcome runSync(SyncOptions o, QStringList *log = nullptr)
    {
        SyncRun run(std::move(o), files);
        QStringList lines;
        QObject::connect(&run, &SyncRun::logLine, [&](const QString &l) { lines.append(l); });
        SyncOutcome outcome = run.run();
        if (log)
            *log = lines;
        return outcome;
    }
    QJsonObject upload(const char *field)
    {
        for (const QJsonObject &r : server.requests()) {
            if (r.contains(QLatin1String(field)))
                return r;
        }
        return {};
    }

    QTemporaryDir data;
    LocalServer server;
    SharedFiles files;
    LanguagePack strings;
};

// The whole exchange: server lines the user lacks appended below the dated
// marker, the user's lines that pass every filter sent, the missing picture
// fetched and the user's own picture sent, requests in the run's order.
TEST_F(SyncRunTest, ExchangesNamesAndPicturesInOrder)
{
    server.write("uids.txt", "0X101F4CCE:контакты  \r\n//comment\r\n\r\n0xaaaa0001:New one\r\n");
    server.write("ignore_uids.txt", "banned: 0xBBBB0002:IGNORED\r\n");
    server.write("consider_uids.txt", "0XCCCC0003:considered\r\n");
    serverPictures({"0x00000001.png", "0x00000002.png"}, {"0x00000002.png"});
    givePictures({"0x00000001.png", "0x00000003.png"});
    ASSERT_TRUE(server.start());
    const QStringList user{";header", "0x101f4cce:Контакты", "0xbbbb0002:ignored",
                           "0xcccc0003:Considered", "0xdddd0004:Send me"};

    const SyncOutcome out = runSync(options(user));

    EXPECT_FALSE(out.stepFailed);
    const Result<QStringList> saved = textcodec::readTextLines(dataPath("uids.txt"));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved.value().size(), user.size() + 2);
    EXPECT_EQ(saved.value().mid(0, user.size()), user);
    EXPECT_TRUE(saved.value().at(user.size()).startsWith("//==" + strings.str(113) + " "));
    EXPECT_EQ(saved.value().last(), "0xaaaa0001:New one");

    EXPECT_EQ(upload("uids").value("uids").toArray(), QJsonArray({"0xdddd0004:Send me"}));
    const QJsonObject pictures = upload("zip_entries");
    EXPECT_EQ(pictures.value("zip_entries").toArray(), QJsonArray({"0x00000003.png"}));
    EXPECT_EQ(pictures.value("newicons").toString(), "1");
    EXPECT_EQ(pictures.value("filename").toString(), "newico.zip");
    EXPECT_EQ(pictures.value("content_type").toString(), "application/octet-stream");

    QStringList names = archiveNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"0x00000001.png", "0x00000002.png", "0x00000003.png"}));
    EXPECT_EQ(
        server.requestLines(),
        QStringList({"GET " + kBase + "uids.txt", "GET " + kBase + "ignore_uids.txt",
                     "GET " + kBase + "consider_uids.txt", "POST " + kBase + "adduids.php",
                     "GET " + kBase + "icons/icons.txt", "GET " + kBase + "icons/0x00000002.png",
                     "POST " + kBase + "adduids.php"}));
    // The server's folder holds what was sent.
    EXPECT_TRUE(server.read("consider_uids.txt").contains("0xdddd0004:Send me"));
    EXPECT_FALSE(server.read("icons/0x00000003.png").isEmpty());
}

// A name list the server cannot give (missing, failing, cut short, too
// big, dropped, or redirected before any upload has switched redirects on):
// no line is sent, uids.txt stays as it was, the pictures
// are still exchanged.
TEST_F(SyncRunTest, UnusableNameListKeepsListAndStillSyncsPictures)
{
    for (const char *kind : {"404", "500", "truncate", "drop", "oversize", "redirect"}) {
        LocalServer s;
        s.write("uids.txt", "0x1:a\r\n");
        s.write("icons/icons.txt", "0x00000009.png\r\n");
        s.write("icons/0x00000009.png", png(1));
        ASSERT_TRUE(s.start({kBase + "uids.txt=" + kind}));
        QFile::remove(dataPath("icons.zpk"));
        ASSERT_TRUE(textcodec::writeTextLines(dataPath("uids.txt"), {"0x2:mine"}).ok);
        SyncOptions o = options({"0x2:mine"});
        o.online.serverBase = s.base();
        QStringList log;
        const SyncOutcome out = runSync(o, &log);
        EXPECT_TRUE(out.nameListFailed) << kind;
        EXPECT_TRUE(log.join('\n').contains(strings.str(41))) << kind;
        EXPECT_EQ(textcodec::readTextLines(dataPath("uids.txt")).value(), QStringList{"0x2:mine"});
        EXPECT_FALSE(s.requestLines().join('\n').contains("POST")) << kind;
        EXPECT_EQ(archiveNames(), QStringList{"0x00000009.png"}) << kind;
    }
}

// Hostile names are never requested; a picture the server lacks, or one
// that is not a picture, is logged with its number and the others added.
TEST_F(SyncRunTest, PictureNamesAndFailures)
{
    server.write("uids.txt", "");
    serverPictures({"../evil.png", "a/b.png", "%2e%2e.png", ".x.png", "c:x.png", "missing.png",
                    "notapicture.png", "broken.png", "ok.png"},
                   {"ok.png"});
    server.write("icons/notapicture.png", "<html>");
    // A sound header over a body that does not decode.
    server.write("icons/broken.png",
                 QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x08\0\0\0\x08", 24) +
                     QByteArray(64, 'z'));
    ASSERT_TRUE(server.start());
    QStringList log;
    SyncOptions o = options({});
    o.pictureDecodes = [](const QByteArray &b) { return !QImage::fromData(b).isNull(); };
    const SyncOutcome out = runSync(o, &log);

    EXPECT_TRUE(out.stepFailed);
    EXPECT_EQ(out.fetchedPictures, QStringList{"ok.png"});
    EXPECT_EQ(archiveNames(), QStringList{"ok.png"});
    QStringList pictureRequests;
    for (const QString &r : server.requestLines()) {
        if (r.startsWith("GET " + kBase + "icons/") && !r.endsWith("icons.txt"))
            pictureRequests.append(r.mid(QString("GET " + kBase + "icons/").size()));
    }
    EXPECT_EQ(pictureRequests,
              QStringList({"ok.png", "broken.png", "notapicture.png", "missing.png"}));
    const QString text = log.join('\n');
    EXPECT_TRUE(text.contains("Error! Иконка № 1 (missing.png) не была загружена."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Error! Иконка № 2 (notapicture.png) не была загружена."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Error! Иконка № 3 (broken.png) не была загружена."))
        << text.toStdString();
}

// The picture the user has just set goes up although the server lists it.
TEST_F(SyncRunTest, JustSetPictureIsSentEvenWhenListed)
{
    server.write("uids.txt", "");
    serverPictures({"0x00000001.png"}, {"0x00000001.png"});
    givePictures({"0x00000001.png"});
    ASSERT_TRUE(server.start());
    SyncOptions o = options({});
    o.uploadIconName = "0x00000001.PNG";
    const SyncOutcome out = runSync(o);
    EXPECT_EQ(out.sentPictures, QStringList{"0x00000001.png"});
    EXPECT_EQ(upload("zip_entries").value("zip_entries").toArray(), QJsonArray({"0x00000001.png"}));
}

// A dry run asks and reports but changes and sends nothing.
TEST_F(SyncRunTest, DryRunSendsAndChangesNothing)
{
    server.write("uids.txt", "0x1:new\r\n");
    serverPictures({"0x00000002.png"}, {"0x00000002.png"});
    givePictures({"0x00000003.png"});
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(textcodec::writeTextLines(dataPath("uids.txt"), {"0x2:mine"}).ok);
    const QByteArray archiveBefore = testsupport::readAll(dataPath("icons.zpk"));
    SyncOptions o = options({"0x2:mine"});
    o.dryRun = true;
    const SyncOutcome out = runSync(o);
    EXPECT_EQ(out.appendedLines, QStringList{"0x1:new"});
    EXPECT_EQ(out.sentLines, QStringList{"0x2:mine"});
    EXPECT_EQ(out.fetchedPictures, QStringList{"0x00000002.png"});
    EXPECT_EQ(out.sentPictures, QStringList{"0x00000003.png"});
    for (const QString &r : server.requestLines())
        EXPECT_TRUE(r.startsWith("GET ") && !r.endsWith(".png")) << r.toStdString();
    EXPECT_EQ(textcodec::readTextLines(dataPath("uids.txt")).value(), QStringList{"0x2:mine"});
    EXPECT_EQ(testsupport::readAll(dataPath("icons.zpk")), archiveBefore);
}

// A stop after two pictures on the worker thread keeps those two, sends
// nothing more and leaves a readable archive.
TEST_F(SyncRunTest, StopAfterTwoPicturesKeepsThem)
{
    server.write("uids.txt", "");
    const QStringList names{"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"};
    serverPictures(names, names);
    givePictures({"mine.png"});
    ASSERT_TRUE(server.start());
    SyncWorker worker(files);
    QObject::connect(
        &worker, &SyncWorker::progress, &worker,
        [&](int done, int, const QString &) {
            if (done == 2)
                worker.requestStop();
        },
        Qt::DirectConnection);
    SyncOutcome outcome;
    QEventLoop loop;
    QObject::connect(&worker, &SyncWorker::finished, [&](const SyncOutcome &o) {
        outcome = o;
        loop.quit();
    });
    ASSERT_TRUE(worker.start(options({})));
    EXPECT_FALSE(worker.start(options({}))) << "a second run while one is active";
    loop.exec();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.fetchedPictures, QStringList({"p5.png", "p4.png"}));
    QStringList inArchive = archiveNames();
    inArchive.sort();
    EXPECT_EQ(inArchive, QStringList({"mine.png", "p4.png", "p5.png"}));
    EXPECT_FALSE(server.requestLines().join('\n').contains("POST"));
}

// Exit during a run: the stop aborts the request in flight (a picture the
// server drips far slower than the wait allows) and the worker ends within
// the bounded wait, the archive intact.
TEST_F(SyncRunTest, ExitAbortsTheRequestInFlight)
{
    server.write("uids.txt", "");
    serverPictures({"slow.png"}, {"slow.png"});
    givePictures({"mine.png"});
    ASSERT_TRUE(server.start({kBase + "icons/slow.png=slow"}));
    SyncWorker worker(files);
    bool inFlight = false;
    QEventLoop loop;
    QObject::connect(&worker, &SyncWorker::progress, &loop, [&](int done, int, const QString &) {
        if (done == 0) {
            inFlight = true;
            loop.quit();
        }
    });
    SyncOptions o = options({});
    o.online.timeoutMs = 30000; // longer than the wait below: only an abort ends it in time
    ASSERT_TRUE(worker.start(o));
    loop.exec();
    ASSERT_TRUE(inFlight);
    EXPECT_TRUE(worker.stopAndWait(10000));
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(archiveNames(), QStringList{"mine.png"});
}

// A reply slower than the transfer timeout fails the request instead of
// hanging the run.
TEST_F(SyncRunTest, SlowReplyTimesOut)
{
    server.write("uids.txt", "0x1:a\r\n");
    ASSERT_TRUE(server.start({kBase + "uids.txt=slow"}));
    SyncOptions o = options({});
    o.online.timeoutMs = 1000;
    const SyncOutcome out = runSync(o);
    EXPECT_TRUE(out.nameListFailed);
}

// The command line: no server is a refusal (2), a dry run prints the lines.
TEST_F(SyncRunTest, CommandLine)
{
    qputenv("QUILLON_SERVER_BASE", "");
    testsupport::CliRun none = testsupport::runCli({"sync", "--data", data.path()});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("No server is set")) << none.err.toStdString();
    EXPECT_EQ(testsupport::runCli({"sync", "--server", "ftp://x", "--data", data.path()}).exitCode,
              2);

    server.write("uids.txt", "0x1:new\r\n");
    server.write("icons/icons.txt", "");
    server.write("version.txt", "1.23b 2026-12-01");
    ASSERT_TRUE(server.start());
    const testsupport::CliRun dry = testsupport::runCli(
        {"sync", "--data", data.path(), "--server", server.base(), "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("would append: 1\n  0x1:new")) << dry.out.toStdString();
    const testsupport::CliRun check = testsupport::runCli(
        {"update", "check", "--data", data.path(), "--server", server.base(), "--json"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_TRUE(check.out.contains("\"updateOffered\": false")) << check.out.toStdString();
}

} // namespace
