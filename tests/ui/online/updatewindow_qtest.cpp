// The update window (TForm12) against a real local server: a signed release
// is downloaded, verified and installed into a portable copy when told to;
// a tampered one is refused with nothing written; pause holds the download;
// "Отмена", Esc and the close button end it (past half way after a
// question).
#include "../../online/localserver.h"
#include "../windowtestsupport.h"
#include "online/memoryzip.h"
#include "online/release.h"
#include "options/languagepack.h"
#include "ui/online/updatewindow.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Release
{
    QByteArray archive;
    QByteArray manifest;
    QByteArray signature;
    QByteArray publicKey;
};

// A release of one program file, signed with a fresh key; archiveBytes,
// when given, stands in for what the manifest vouches for.
Release signedRelease(const QByteArray &program, const QByteArray &archiveBytes = {})
{
    Release r;
    const release::KeyPair keys = release::makeKeyPair().value();
    r.publicKey = keys.publicKey;
    r.archive = memoryzip::build({{QStringLiteral("Quillon/quillon"),
                                   archiveBytes.isNull() ? program : archiveBytes}})
                    .value();
    release::Manifest m{QStringLiteral("Quillon"), QStringLiteral("1.24"), {}};
    m.files.append({QStringLiteral("quillon"), program.size(),
                    QCryptographicHash::hash(program, QCryptographicHash::Sha256)});
    r.manifest = release::writeManifest(m);
    r.signature = release::sign(r.manifest, keys.secretKey).value();
    return r;
}

// A file that is missing or cannot be opened reads as empty, so a comparison with expected
// contents fails in the test that made it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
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

LanguagePack builtInStrings()
{
    LanguagePack strings;
    strings.loadBuiltIn();
    return strings;
}

// One update: the server with the release, a portable copy, the window,
// which installs as soon as it is ready.
struct UpdateRun
{
    LocalServer server;
    QTemporaryDir copy;
    QNetworkAccessManager manager;
    LanguagePack strings = builtInStrings();
    UpdateWindow window{manager, strings};
    QSignalSpy installed{&window, &UpdateWindow::installed};
    QSignalSpy failed{&window, &UpdateWindow::failed};
    QByteArray key;
    windowtest::QuestionAnswerer answers{true};
    QStringList &questions = answers.asked;
    bool &answer = answers.answer;

    explicit UpdateRun(const Release &r)
        : key(r.publicKey)
    {
        server.write(QStringLiteral("releases/Quillon.zip"), r.archive);
        server.write(QStringLiteral("releases/Quillon.manifest"), r.manifest);
        server.write(QStringLiteral("releases/Quillon.manifest.sig"), r.signature.toBase64());
        makeCopy(copy);
        QObject::connect(&window, &UpdateWindow::readyToInstall, &window,
                         [this] { window.installPrepared(); });
    }
    void start(const QString &folder)
    {
        OnlineSettings s;
        s.serverBase = server.base();
        s.releaseKey = key;
        s.timeoutMs = 5000;
        window.startUpdate(s, folder);
    }
    QByteArray program() const { return readFile(copy.filePath(QStringLiteral("quillon"))); }
    int reports() const { return int(installed.count() + failed.count()); }
    QProgressBar *bar() { return window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1")); }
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
        UpdateRun run(r);
        QVERIFY(run.server.start());
        run.start(run.copy.path());
        QVERIFY(run.window.isVisible());
        QVERIFY(!run.window.findChild<QPushButton *>(QStringLiteral("Button1"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(run.reports() > 0, 30000);
        QCOMPARE(run.failed.count(), 0);
        QCOMPARE(run.program(), program);
        QVERIFY(!run.window.isVisible());
        const qint64 kb = (r.archive.size() + 512) / 1024;
        QCOMPARE(run.window.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
                 QStringLiteral("%1/%1 Kb").arg(kb));
    }

    void refusesATamperedRelease()
    {
        const Release r = signedRelease("new program", "evil program");
        UpdateRun run(r);
        QVERIFY(run.server.start());
        run.start(run.copy.path());
        QTRY_VERIFY_WITH_TIMEOUT(run.failed.count() > 0, 30000);
        QCOMPARE(run.installed.count(), 0);
        QVERIFY2(run.failed.first().first().toString().contains(
                     QStringLiteral("does not match the signed manifest")),
                 qPrintable(run.failed.first().first().toString()));
        QCOMPARE(run.program(), QByteArray("old program"));
        QCOMPARE(QDir(run.copy.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("quillon")});
    }

    void pauseHoldsAndCancelEndsQuietly()
    {
        // Incompressible, so that the archive itself is large.
        const QByteArray program = noise(8 * 1024 * 1024);
        const Release r = signedRelease(program);
        UpdateRun run(r);
        QVERIFY(run.server.start());
        auto *pause = run.window.findChild<QPushButton *>(QStringLiteral("Button3"));
        auto *cancel = run.window.findChild<QPushButton *>(QStringLiteral("Button2"));
        run.start(run.copy.path());
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QStringLiteral("resume"));
        // Paused, the window takes in nothing more: the bar stands still
        // however long the event loop runs.
        QTest::qWait(300);
        const int held = run.bar()->value();
        QTest::qWait(300);
        QCOMPARE(run.bar()->value(), held);
        QVERIFY(held < run.bar()->maximum() || run.bar()->maximum() <= 1);
        QCOMPARE(run.reports(), 0);
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QStringLiteral("pause"));
        QTRY_VERIFY_WITH_TIMEOUT(run.reports() > 0, 30000);
        QCOMPARE(run.installed.count(), 1);
        QCOMPARE(run.program(), program);

        // A second download, cancelled: nothing is reported, nothing written.
        QTemporaryDir second;
        makeCopy(second);
        run.start(second.path());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!run.window.isVisible());
        QTest::qWait(300);
        QCOMPARE(run.reports(), 1);
        QCOMPARE(readFile(second.filePath(QStringLiteral("quillon"))), QByteArray("old program"));
    }

    // Esc and the close button cancel the download; past half way they ask
    // first, and No lets it go on.
    void escAndCloseCancel()
    {
        const Release r = signedRelease(noise(2 * 1024 * 1024));
        for (const char *fraction : {"0.1", "0.8"}) {
            const bool pastHalf = QByteArray(fraction) == "0.8";
            UpdateRun run(r);
            QVERIFY(run.server.start(
                {QStringLiteral("/downloads/download.php?file=quillon/Quillon.zip=stall-at:%1")
                     .arg(fraction)}));
            run.start(run.copy.path());
            // Everything the server sends before it stalls has arrived.
            QTRY_VERIFY_WITH_TIMEOUT(run.bar()->maximum() > 1 &&
                                         run.bar()->value() >=
                                             int(run.bar()->maximum() * (pastHalf ? 0.75 : 0.05)),
                                     20000);
            if (pastHalf) {
                // The stall comes at 80 %: wait until the bar is past half
                // (a loaded machine may show an earlier step first).
                QTRY_VERIFY_WITH_TIMEOUT(run.bar()->value() * 2 > run.bar()->maximum(), 20000);
                run.answer = false;
                QTest::keyClick(&run.window, Qt::Key_Escape);
                QCOMPARE(run.questions.size(), 1);
                QVERIFY(run.window.isVisible());
                run.window.close();
                QCOMPARE(run.questions.size(), 2);
                QVERIFY(run.window.isVisible());
                run.answer = true;
                run.window.close();
                QCOMPARE(run.questions.size(), 3);
            } else {
                QTest::keyClick(&run.window, Qt::Key_Escape);
                QVERIFY(run.questions.isEmpty());
            }
            QVERIFY(!run.window.isVisible());
            QTest::qWait(300);
            QVERIFY2(run.reports() == 0,
                     qPrintable(fraction + (run.failed.isEmpty()
                                                ? QString()
                                                : run.failed.first().first().toString())));
            QCOMPARE(run.program(), QByteArray("old program"));
        }
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "updatewindow_qtest.moc"
