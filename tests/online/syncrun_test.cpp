#include "base/textcodec.h"
#include "document/iconarchive.h"
#include "online/localserver.h"
#include "online/network/syncrun.h"
#include "online/network/syncworker.h"
#include "online/sharedfiles.h"
#include "options/languagepack.h"
#include "testsupport.h"

#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The run's log: each line a key with its arguments.
using Log = QList<Message>;

// The first line of the log with key, or null.
const Message *lineOf(const Log &log, msg::Key key)
{
    for (const Message &m : log) {
        if (m.key() == key)
            return &m;
    }
    return nullptr;
}

// The reason (a nested message) that is argument i of line, or null.
const Message *reasonOf(const Message *line, int i)
{
    if (!line || i >= line->args().size())
        return nullptr;
    return line->args().at(i).message();
}

// The log in English, for a failing check's output.
std::string shown(const Log &log)
{
    QStringList lines;
    for (const Message &m : log)
        lines << messages::render(m, MessageLanguage::English);
    return lines.join('\n').toStdString();
}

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
    // A picture of about `bytes` bytes: a small PNG with noise after it,
    // which the header check takes and no compression shrinks.
    QByteArray bigPicture(qsizetype bytes, quint32 seed) const
    {
        QByteArray p = png(20);
        QByteArray noise((bytes - p.size()) & ~qsizetype(3), Qt::Uninitialized);
        QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                         noise.size() / 4);
        return p + noise;
    }
    QStringList pictureRequests() const
    {
        QStringList out;
        const QString prefix = "GET " + kBase + "icons/";
        for (const QString &r : server.requestLines()) {
            if (r.startsWith(prefix) && !r.endsWith("icons.txt"))
                out.append(r.mid(prefix.size()));
        }
        return out;
    }
    void givePictures(const QStringList &names)
    {
        QList<std::pair<QString, QByteArray>> entries;
        for (const QString &n : names)
            entries.append({n, png(10)});
        ASSERT_TRUE(IconArchive::addEntries(dataPath("icons.zpk"), entries).ok());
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
    SyncOutcome runSync(SyncOptions o, Log *log = nullptr)
    {
        SyncRun run(std::move(o), files);
        Log lines;
        QObject::connect(&run, &SyncRun::logLine, [&](const Message &l) { lines.append(l); });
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
    for (const QJsonObject &r : server.requests())
        EXPECT_EQ(r.value("user_agent").toString(), "Quillon/1.23b");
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
        ASSERT_TRUE(textcodec::writeTextLines(dataPath("uids.txt"), {"0x2:mine"}).ok());
        SyncOptions o = options({"0x2:mine"});
        o.online.serverBase = s.base();
        Log log;
        const SyncOutcome out = runSync(o, &log);
        EXPECT_TRUE(out.nameListFailed) << kind;
        // The failing request and its reason, never "Loaded".
        const Message *failed = lineOf(log, msg::SyncRequestFailed);
        ASSERT_TRUE(failed) << kind << shown(log);
        EXPECT_EQ(failed->argText(0), "GET " + s.base() + kBase + "uids.txt") << kind;
        EXPECT_FALSE(lineOf(log, msg::SyncNamesLoaded)) << kind;
        EXPECT_EQ(out.failure, *failed) << kind;
        if (QByteArray(kind) == "404" || QByteArray(kind) == "500") {
            ASSERT_TRUE(reasonOf(failed, 1)) << kind;
            EXPECT_EQ(reasonOf(failed, 1)->key(), msg::NetHttpStatus) << shown(log);
            EXPECT_EQ(reasonOf(failed, 1)->argText(0), kind);
        }
        EXPECT_EQ(textcodec::readTextLines(dataPath("uids.txt")).value(), QStringList{"0x2:mine"});
        EXPECT_FALSE(s.requestLines().join('\n').contains("POST")) << kind;
        EXPECT_EQ(archiveNames(), QStringList{"0x00000009.png"}) << kind;
    }
}

// Nothing listens at the address: the log and the outcome name the request
// and the refused connection, and the run does not pretend it loaded.
TEST_F(SyncRunTest, RefusedConnectionIsNamed)
{
    SyncOptions o = options({"0x2:mine"});
    o.online.serverBase = QStringLiteral("http://127.0.0.1:1");
    Log log;
    const SyncOutcome out = runSync(o, &log);
    EXPECT_TRUE(out.nameListFailed);
    EXPECT_EQ(out.failure.key(), msg::SyncRequestFailed);
    EXPECT_EQ(out.failure.argText(0), "GET http://127.0.0.1:1" + kBase + "uids.txt");
    ASSERT_TRUE(reasonOf(&out.failure, 1));
    EXPECT_EQ(reasonOf(&out.failure, 1)->key(), msg::NetConnectionRefused) << shown(log);
    EXPECT_EQ(out.failure.kind(), MessageKind::Network);
    EXPECT_FALSE(lineOf(log, msg::SyncNamesLoaded));
    bool pictureListNamed = false;
    for (const Message &m : log)
        pictureListNamed |= m.key() == msg::SyncRequestFailed && m.argText(0).endsWith("icons.txt");
    EXPECT_TRUE(pictureListNamed) << shown(log);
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
    Log log;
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
    // Each failed picture by its number and name, with its own reason.
    QHash<QString, Message> failedPictures;
    for (const Message &m : log) {
        if (m.key() == msg::SyncIconFailed)
            failedPictures.insert(m.argText(0) + ' ' + m.argText(1), *reasonOf(&m, 2));
    }
    ASSERT_EQ(failedPictures.size(), 3) << shown(log);
    EXPECT_EQ(failedPictures.value("1 missing.png").key(), msg::NetHttpStatus) << shown(log);
    EXPECT_EQ(failedPictures.value("2 notapicture.png").key(), msg::PictureNotPngOrJpeg)
        << shown(log);
    EXPECT_EQ(failedPictures.value("3 broken.png").key(), msg::SyncNotAPicture) << shown(log);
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
    // The server keeps its own picture and holds the would-be replacement
    // for review; the name stays listed once.
    EXPECT_EQ(upload("zip_entries").value("held_for_review").toArray(),
              QJsonArray({"0x00000001.png"}));
    EXPECT_EQ(server.read("icons/0x00000001.png"), png(200));
    EXPECT_EQ(server.read("consider_icons/0x00000001.png"), png(10));
    EXPECT_EQ(server.read("icons/icons.txt"), "0x00000001.png\r\n");
}

// A name listed several times (in any spelling) is fetched once, and one
// the archive already holds is not fetched at all; what the user uploads
// the server lists once.
TEST_F(SyncRunTest, EachPictureFetchedAndListedOnce)
{
    server.write("uids.txt", "");
    serverPictures({"dup.png", "held.png", "DUP.png", "dup.png", "other.png"},
                   {"dup.png", "held.png", "other.png"});
    givePictures({"HELD.PNG", "mine.png"});
    ASSERT_TRUE(server.start());
    const SyncOutcome out = runSync(options({}));
    EXPECT_FALSE(out.stepFailed);
    EXPECT_EQ(pictureRequests(), QStringList({"other.png", "dup.png"}));
    QStringList names = archiveNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"HELD.PNG", "dup.png", "mine.png", "other.png"}));
    // A second run finds nothing to fetch or send.
    const SyncOutcome again = runSync(options({}));
    EXPECT_TRUE(again.fetchedPictures.isEmpty());
    EXPECT_TRUE(again.sentPictures.isEmpty());
    EXPECT_EQ(server.read("icons/icons.txt").count("mine.png"), 1);
}

// The caps of one run: the picture count and the downloaded bytes. The run
// ends its downloads with a message naming the cap and keeps every picture
// that came whole.
TEST_F(SyncRunTest, CapsEndTheDownloadsKeepingWhatCameWhole)
{
    const struct
    {
        const char *what;
        int pictureCap;
        int byteCapMb;
        msg::Key message;
    } cases[] = {
        {"count", 2, 64, msg::SyncPictureCapReached},
        {"bytes", 100, 1, msg::SyncByteCapReached},
    };
    for (const auto &c : cases) {
        LocalServer s;
        s.write("uids.txt", "");
        s.write("icons/icons.txt", "a.png\r\nb.png\r\nc.png\r\nd.png\r\ne.png\r\n");
        for (const char *n : {"a.png", "b.png", "c.png", "d.png", "e.png"})
            s.write(QStringLiteral("icons/") + n, bigPicture(400 * 1024, 3));
        ASSERT_TRUE(s.start());
        QFile::remove(dataPath("icons.zpk"));
        SyncOptions o = options({});
        o.online.serverBase = s.base();
        o.online.syncPictureCap = c.pictureCap;
        o.online.syncByteCapMb = c.byteCapMb;
        Log log;
        const SyncOutcome out = runSync(o, &log);
        EXPECT_TRUE(out.capReached) << c.what;
        EXPECT_FALSE(out.stepFailed) << c.what;
        EXPECT_EQ(out.fetchedPictures, QStringList({"e.png", "d.png"})) << c.what;
        QStringList names = archiveNames();
        names.sort();
        EXPECT_EQ(names, QStringList({"d.png", "e.png"})) << c.what;
        EXPECT_TRUE(lineOf(log, c.message)) << c.what << shown(log);
    }
}

// The upload obeys the caps too: what does not fit goes with the next run.
TEST_F(SyncRunTest, UploadObeysTheCaps)
{
    server.write("uids.txt", "");
    server.write("icons/icons.txt", "");
    givePictures({"a.png", "b.png", "c.png"});
    ASSERT_TRUE(server.start());
    SyncOptions o = options({});
    o.online.syncPictureCap = 2;
    Log log;
    const SyncOutcome out = runSync(o, &log);
    EXPECT_TRUE(out.capReached);
    EXPECT_EQ(out.sentPictures, QStringList({"a.png", "b.png"}));
    EXPECT_EQ(upload("zip_entries").value("zip_entries").toArray(), QJsonArray({"a.png", "b.png"}));
    ASSERT_TRUE(lineOf(log, msg::SyncUploadCapped)) << shown(log);
    EXPECT_EQ(lineOf(log, msg::SyncUploadCapped)->argText(0), "2");
    EXPECT_EQ(lineOf(log, msg::SyncUploadCapped)->argText(1), "3");
    const SyncOutcome next = runSync(o);
    EXPECT_EQ(next.sentPictures, QStringList({"c.png"}));
}

// 80 pictures of 2 MB (the byte cap raised to 200 MB): quillon-cli sync
// streams them through the temporary folder into the archive, so its peak
// memory stays far below what the pictures weigh together.
TEST_F(SyncRunTest, PeakMemoryOfALargeRunStaysBounded)
{
    if (!QFileInfo::exists("/usr/bin/time"))
        GTEST_SKIP() << "/usr/bin/time is missing (scripts/install-deps installs it)";
    server.write("uids.txt", "");
    QByteArray list;
    for (int i = 0; i < 80; ++i) {
        const QString name = QStringLiteral("0x%1.png").arg(i, 8, 16, QLatin1Char('0'));
        list += name.toUtf8() + "\r\n";
        server.write("icons/" + name, bigPicture(2000 * 1000, quint32(i)));
    }
    server.write("icons/icons.txt", list);
    ASSERT_TRUE(server.start());
    testsupport::writeAll(dataPath("set.ini"), "[Online]\r\nSyncByteCapMB=200\r\n");
    const QString rss = data.filePath("rss.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QUILLON_SERVER_BASE");
    const testsupport::CliRun run =
        testsupport::runProgram("/usr/bin/time",
                                {"-f", "%M", "-o", rss, QUILLON_CLI_PATH, "sync", "--data",
                                 data.path(), "--server", server.base()},
                                env);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_EQ(archiveNames().size(), 80);
    const qint64 peakKb = testsupport::readAll(rss).trimmed().toLongLong();
    ASSERT_GT(peakKb, 0);
    RecordProperty("peak_rss_kb", QString::number(peakKb).toStdString());
    EXPECT_LT(peakKb, 64 * 1024) << "peak memory " << peakKb << " KB";
}

// Redirects stay on the server's own origin: one there is followed, one to
// another host or port is refused and named, for downloads and uploads.
TEST_F(SyncRunTest, RedirectsOnlyWithinTheOrigin)
{
    LocalServer elsewhere;
    elsewhere.write("icons/icons.txt", "x.png\r\n");
    ASSERT_TRUE(elsewhere.start());
    server.write("uids.txt", "");
    server.write("icons/moved.txt", "ok.png\r\n");
    server.write("icons/ok.png", png(3));
    givePictures({"mine.png"});
    ASSERT_TRUE(server.start(
        {kBase + "icons/icons.txt=redirect-here:" + kBase + "icons/moved.txt",
         kBase + "adduids.php=redirect307:" + elsewhere.base() + kBase + "adduids.php"}));
    Log log;
    const SyncOutcome out = runSync(options({"0x1:mine"}), &log);
    EXPECT_EQ(out.fetchedPictures, QStringList{"ok.png"});
    EXPECT_TRUE(out.stepFailed);
    EXPECT_TRUE(out.sentPictures.isEmpty());
    auto redirectRefused = [](const Log &lines, const QString &to) {
        for (const Message &m : lines) {
            const Message *why = reasonOf(&m, 1);
            if (m.key() == msg::SyncRequestFailed && why && why->key() == msg::NetRedirectRefused &&
                why->argText(0).startsWith(to))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(redirectRefused(log, elsewhere.base())) << shown(log);
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "nothing reached the other port";

    // The picture list sent to another host: refused, no picture fetched.
    LocalServer other;
    other.write("uids.txt", "");
    ASSERT_TRUE(other.start(
        {kBase + "icons/icons.txt=redirect:" + elsewhere.base() + kBase + "icons/icons.txt"}));
    SyncOptions o = options({});
    o.online.serverBase = other.base();
    const SyncOutcome refused = runSync(o, &log);
    EXPECT_TRUE(refused.stepFailed);
    EXPECT_TRUE(redirectRefused(log, elsewhere.base())) << shown(log);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// A server dripping a byte now and then (each inside the inactivity limit)
// is ended by the whole request's deadline, and the log says so.
TEST_F(SyncRunTest, DripEndedByTheDeadline)
{
    server.write("uids.txt", "0x1:a\r\n");
    server.write("icons/icons.txt", "");
    ASSERT_TRUE(server.start({kBase + "uids.txt=drip:0.2"}));
    SyncOptions o = options({});
    o.online.timeoutMs = 1000;
    o.online.deadlineMs = 1500;
    Log log;
    QElapsedTimer clock;
    clock.start();
    const SyncOutcome out = runSync(o, &log);
    EXPECT_TRUE(out.nameListFailed);
    EXPECT_LT(clock.elapsed(), 20000);
    const Message *why = reasonOf(lineOf(log, msg::SyncRequestFailed), 1);
    ASSERT_TRUE(why) << shown(log);
    EXPECT_EQ(why->key(), msg::NetTimedOut);
    EXPECT_EQ(why->argText(0), "1.5");
}

// A server's escape sequences never reach the terminal or uids.txt: name
// lines holding control characters are refused, hostile picture names
// skipped, the version text cleaned.
TEST_F(SyncRunTest, EscapeSequencesNeverPrintedOrStored)
{
    server.write("uids.txt", "0x5:\x1b]0;owned\x07title\r\n0x6:\x1b[2Jclear\r\n0x7:fine\r\n");
    server.write("icons/icons.txt", "\x1b[2Jevil.png\r\n");
    server.write("version.txt", "1.24\x1b]0;owned\x07 \x1b[2J2027-01-01");
    ASSERT_TRUE(server.start());
    for (const bool dry : {true, false}) {
        QStringList args{"sync", "--data", data.path(), "--server", server.base()};
        if (dry)
            args << "--dry-run";
        const testsupport::CliRun run = testsupport::runCli(args);
        EXPECT_FALSE(run.out.contains('\x1b')) << run.out.toStdString();
        EXPECT_FALSE(run.err.contains('\x1b'));
        if (dry) {
            EXPECT_TRUE(run.out.contains("would append: 1\n  0x7:fine")) << run.out.toStdString();
        }
    }
    const QByteArray stored = testsupport::readAll(dataPath("uids.txt"));
    EXPECT_TRUE(stored.contains("0x7:fine"));
    EXPECT_FALSE(stored.contains("0x5:")) << stored.toStdString();
    EXPECT_FALSE(stored.contains('\x1b'));
    const testsupport::CliRun check =
        testsupport::runCli({"update", "check", "--data", data.path(), "--server", server.base()});
    EXPECT_FALSE(check.out.contains('\x1b') || check.err.contains('\x1b'));
    EXPECT_TRUE(check.err.contains("\"1.24]0;owned\" is not a version number"))
        << check.err.toStdString();
}

// A run killed while it fetches leaves its temporary folder (and a kill in
// the archive rewrite libzip's icons.zpk.XXXXXX); the next run removes both,
// and a normal run leaves nothing behind.
TEST_F(SyncRunTest, LeftoversOfAKilledRunRemovedNextTime)
{
    server.write("uids.txt", "");
    serverPictures({"slow.png"}, {"slow.png"});
    ASSERT_TRUE(server.start({kBase + "icons/slow.png=slow"}));
    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QUILLON_SERVER_BASE");
    killed.setProcessEnvironment(env);
    killed.start(QUILLON_CLI_PATH, {"sync", "--data", data.path(), "--server", server.base()});
    ASSERT_TRUE(killed.waitForStarted());
    auto leftovers = [&] {
        return QDir(data.path())
            .entryList({"temp_sync_*", "icons.zpk.*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    QElapsedTimer clock;
    clock.start();
    // Killed while the picture is on its way: the folder and its lock exist.
    while (!server.requestLines().join('\n').contains("slow.png") && clock.elapsed() < 20000)
        QThread::msleep(20);
    killed.kill();
    killed.waitForFinished();
    testsupport::writeAll(dataPath("icons.zpk.Ab12Cd"), QByteArray(1000, 'z'));
    ASSERT_TRUE(leftovers().filter(QRegularExpression("^temp_sync_\\w+$")).size() == 1)
        << leftovers().join(' ').toStdString();

    LocalServer plain;
    plain.write("uids.txt", "");
    plain.write("icons/icons.txt", "");
    ASSERT_TRUE(plain.start());
    SyncOptions o = options({});
    o.online.serverBase = plain.base();
    (void)runSync(o);
    EXPECT_TRUE(
        leftovers().filter(QRegularExpression("^(temp_sync_\\w+|icons\\.zpk\\.\\w{6})$")).isEmpty())
        << leftovers().join(' ').toStdString();
}

// A dry run asks and reports but changes and sends nothing.
TEST_F(SyncRunTest, DryRunSendsAndChangesNothing)
{
    server.write("uids.txt", "0x1:new\r\n");
    serverPictures({"0x00000002.png"}, {"0x00000002.png"});
    givePictures({"0x00000003.png"});
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(textcodec::writeTextLines(dataPath("uids.txt"), {"0x2:mine"}).ok());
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
        [&](int done, int, const Message &) {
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
    QObject::connect(&worker, &SyncWorker::progress, &loop, [&](int done, int, const Message &) {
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

// A reply that stops coming fails the request at the inactivity limit,
// and the log calls it stalled.
TEST_F(SyncRunTest, SlowReplyTimesOut)
{
    server.write("uids.txt", "0x1:a\r\n");
    ASSERT_TRUE(server.start({kBase + "uids.txt=slow"}));
    SyncOptions o = options({});
    o.online.timeoutMs = 400;
    Log log;
    const SyncOutcome out = runSync(o, &log);
    EXPECT_TRUE(out.nameListFailed);
    const Message *why = reasonOf(lineOf(log, msg::SyncRequestFailed), 1);
    ASSERT_TRUE(why) << shown(log);
    EXPECT_EQ(why->key(), msg::NetStalled);
    EXPECT_EQ(why->argText(0), "0.4");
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

// Two processes on one data folder: quillon-cli sync against a slow server
// while quillon-cli rename learns a name. uids.txt ends with both: the
// synchronisation merges into the file as it is when it writes (under the
// list's lock), never writing back the list it started with.
TEST_F(SyncRunTest, ASyncBesideARenameInAnotherProcessKeepsBothNames)
{
    // The list arrives one byte at a time, for four seconds or more.
    server.write("uids.txt", "0xaaaa0001:From the server\r\n");
    server.write("ignore_uids.txt", "");
    server.write("consider_uids.txt", "");
    server.write("icons/icons.txt", "");
    ASSERT_TRUE(server.start({"/downloads/files/quillon/uids.txt=drip:0.001"}));
    testsupport::writeAll(dataPath("uids.txt"), "0x101f4cce:Контакты\r\n");
    const QString menu = dataPath("menu/matrixmenudata.xml");
    testsupport::writeAll(
        menu, "<menu:data xmlns:menu=\"http:://www.s60.com/xml/applicationshell/1\">\r\n"
              "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
              "  <menu:application uid=\"0x2000beef\"/>\r\n"
              "</menu:folder>\r\n</menu:data>\r\n");

    QProcess sync;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUILLON_DATA_DIR"));
    sync.setProcessEnvironment(env);
    sync.start(QStringLiteral(QUILLON_CLI_PATH),
               {"sync", "--data", data.path(), "--server", server.base()});
    ASSERT_TRUE(sync.waitForStarted());
    // The run is fetching the list: the rename learns its name meanwhile.
    QThread::msleep(800);
    const testsupport::CliRun rename = testsupport::runCli(
        {"rename", menu, "--tile", "0", "--short", "Learned", "--data", data.path()});
    ASSERT_EQ(rename.exitCode, 0) << rename.err.toStdString();
    EXPECT_EQ(sync.state(), QProcess::Running) << "the run ended before the rename";
    ASSERT_TRUE(sync.waitForFinished(60000));
    EXPECT_EQ(sync.exitCode(), 0) << sync.readAllStandardOutput().toStdString()
                                  << sync.readAllStandardError().toStdString();

    const QString stored = QString::fromUtf8(testsupport::readAll(dataPath("uids.txt")));
    EXPECT_TRUE(stored.contains(QStringLiteral("0x2000beef:Learned"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("0xaaaa0001:From the server")))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("0x101f4cce:Контакты")));
}
