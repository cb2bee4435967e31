// The update window (TForm12) against a real local server: a signed release
// is downloaded and installed into a portable copy; a tampered one is
// refused with nothing written; pause holds the download, "Отмена" ends it
// quietly.
#include "../../online/localserver.h"
#include "online/memoryzip.h"
#include "ui/online/updatewindow.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <sodium.h>

namespace {

// What a publisher would hand out: the archive, the raw signature bytes over it and the key to
// check them with. The secret key is not kept.
struct Release
{
    QByteArray archive;
    QByteArray signature;
    QByteArray publicKey;
};

// Makes a new key pair on each call, so a release can be checked only with the key it carries.
Release signedRelease(const QByteArray &program)
{
    Release r;
    r.archive = memoryzip::build({{"Quillon/quillon", program}}).value();
    // libsodium writes into buffers given by the caller, so each array gets its full size before
    // its data pointer is passed on.
    r.publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secret(crypto_sign_SECRETKEYBYTES, 0);
    // sodium_init returns 1 when the library is already set up, so only a negative result counts
    // as failure. The release then goes back without a signature.
    if (sodium_init() < 0)
        return r;
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(r.publicKey.data()),
                        reinterpret_cast<unsigned char *>(secret.data()));
    r.signature = QByteArray(crypto_sign_BYTES, 0);
    // Signs the archive as a whole and keeps the signature apart from it. The length pointer may
    // be null because a detached signature fills crypto_sign_BYTES.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(r.signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(r.archive.constData()),
                         quint64(r.archive.size()),
                         reinterpret_cast<const unsigned char *>(secret.constData()));
    return r;
}

// A file that is missing or cannot be opened reads as empty, so a comparison with expected
// contents fails in the test that made it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A portable copy (data/ beside the program) holding the old program.
void makeCopy(const QTemporaryDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QFile f(dir.filePath(QStringLiteral("quillon")));
    if (f.open(QIODevice::WriteOnly))
        f.write("old program");
}

// One update: the server with the release, a portable copy, the window.
struct UpdateRun
{
    // The order matters: the window is built on the manager and the spies on the window, so each
    // must be declared after what it uses.
    LocalServer server;
    QTemporaryDir copy;
    QNetworkAccessManager manager;
    UpdateWindow window{manager};
    QSignalSpy installed{&window, &UpdateWindow::installed};
    QSignalSpy failed{&window, &UpdateWindow::failed};
    QByteArray key;

    // The signature text is separate from the release, so that a test can serve it either as
    // base64 or as raw bytes. The server is not started here; the test does that and checks the
    // result.
    UpdateRun(const Release &r, const QByteArray &signatureText)
        : key(r.publicKey)
    {
        server.write(QStringLiteral("releases/Quillon.zip"), r.archive);
        server.write(QStringLiteral("releases/Quillon.zip.sig"), signatureText);
        makeCopy(copy);
    }
    void start(const QString &folder)
    {
        // The server must be running by now, because its address is read here. The key comes from
        // the release under test, not from stored settings.
        OnlineSettings s;
        s.serverBase = server.base();
        s.releaseKey = key;
        s.timeoutMs = 5000;
        window.startUpdate(s, folder);
    }
    QByteArray program() const { return readFile(copy.filePath(QStringLiteral("quillon"))); }
    // Counts both endings, so that a wait on it stops at once on a failure instead of running into
    // its timeout.
    int reports() const { return int(installed.count() + failed.count()); }
};

class UpdateWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void installsASignedRelease()
    {
        // A release large enough to arrive in several pieces.
        const QByteArray program = QByteArray(3 * 1024 * 1024, 'p');
        const Release r = signedRelease(program);
        // The signature is served as base64 here and as raw bytes in the pause test. Both
        // downloads must install, so both forms have to be understood.
        UpdateRun run(r, r.signature.toBase64());
        QVERIFY(run.server.start());
        run.start(run.copy.path());
        QVERIFY(run.window.isVisible());
        QVERIFY(!run.window.findChild<QPushButton *>(QStringLiteral("Button1"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(run.reports() > 0, 30000);
        QCOMPARE(run.failed.count(), 0);
        QCOMPARE(run.program(), program);
        QVERIFY(!run.window.isVisible());
        // Rounds to the nearest Kb: 1500 bytes give 2012 / 1024 = 1, and 1600 bytes give 2112 /
        // 1024 = 2. The label must agree with this rounding.
        const qint64 kb = (r.archive.size() + 512) / 1024;
        QCOMPARE(run.window.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
                 QStringLiteral("%1/%1 Kb").arg(kb));
    }

    void refusesATamperedRelease()
    {
        Release r = signedRelease("new program");
        // Flips one bit in the middle after signing. The length stays the same, so the size gives
        // nothing away and the signature check has to find the change.
        r.archive[r.archive.size() / 2] = char(r.archive[r.archive.size() / 2] ^ 0x20);
        UpdateRun run(r, r.signature);
        QVERIFY(run.server.start());
        run.start(run.copy.path());
        QTRY_VERIFY_WITH_TIMEOUT(run.failed.count() > 0, 30000);
        QCOMPARE(run.installed.count(), 0);
        QVERIFY(run.failed.first().first().toString().contains(QStringLiteral("signature")));
        QCOMPARE(run.program(), QByteArray("old program"));
        // Only plain files are listed, so the data folder does not count. Any partial download or
        // unpacked file left beside the program would show up here.
        QCOMPARE(QDir(run.copy.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("quillon")});
    }

    void pauseHoldsAndCancelEndsQuietly()
    {
        // Incompressible, so that the archive itself is large.
        QByteArray noise(8 * 1024 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run. fillRange counts in 32-bit values, so
        // 8388608 bytes are 2097152 of them.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        const Release r = signedRelease(noise);
        UpdateRun run(r, r.signature);
        QVERIFY(run.server.start());
        auto *pause = run.window.findChild<QPushButton *>(QStringLiteral("Button3"));
        auto *cancel = run.window.findChild<QPushButton *>(QStringLiteral("Button2"));
        auto *bar = run.window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        run.start(run.copy.path());
        // Clicked right after the start, with no wait between, so that the download is held before
        // it can finish.
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QStringLiteral("resume"));
        // Paused, the window takes in nothing more: the bar stands still
        // however long the event loop runs.
        QTest::qWait(300);
        // The first wait lets whatever was already under way settle. The value is taken after it,
        // so the second wait must show no movement at all.
        const int held = bar->value();
        QTest::qWait(300);
        QCOMPARE(bar->value(), held);
        QVERIFY(held < bar->maximum() || bar->maximum() <= 1);
        QCOMPARE(run.reports(), 0);
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QStringLiteral("pause"));
        QTRY_VERIFY_WITH_TIMEOUT(run.reports() > 0, 30000);
        QCOMPARE(run.installed.count(), 1);
        QCOMPARE(run.program(), noise);

        // A second download, cancelled: nothing is reported, nothing written.
        QTemporaryDir second;
        makeCopy(second);
        // The same window runs again, which also shows that it can be reused after an install. Its
        // spies keep their counts, so reports() already stands at 1.
        run.start(second.path());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!run.window.isVisible());
        QTest::qWait(300);
        // Still the one report of the first download: cancelling counts neither as installed nor
        // as failed.
        QCOMPARE(run.reports(), 1);
        QCOMPARE(readFile(second.filePath(QStringLiteral("quillon"))), QByteArray("old program"));
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "updatewindow_qtest.moc"
