// Synchronisations seen from the main window's status row and the settings
// window, against the real local server: progress and Stop wherever the run
// was started, failures named, and a start-up that asks one question.
#include "../../online/localserver.h"
#include "online/sharedfiles.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/online/offerrow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/online/onlinenamesync.h"
#include "ui/options/associationswindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/windowtestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

const QString kBase = QStringLiteral("/downloads/files/quillon/");

QByteArray png(int shade)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(shade, 0, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The editor as main() wires it (main window, settings window on the same
// synchronisation), on a fresh data folder, pointed at base (the local
// server's address unless given).
struct Editor
{
    LocalServer server;
    QTemporaryDir data;
    AppContext app;
    std::unique_ptr<LanguageApplier> language;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<OnlineNameSync> nameSync;
    SettingsWindow *settings = nullptr;
    windowtest::QuestionAnswerer answers{true};
    QStringList &asked = answers.asked;

    bool start(const QStringList &scenarios = {}, const QString &base = {},
               const QByteArray &setIni = {})
    {
        if (base.isEmpty() && !server.start(scenarios))
            return false;
        qputenv("QUILLON_SERVER_BASE", (base.isEmpty() ? server.base() : base).toUtf8());
        if (!setIni.isEmpty() &&
            !windowtest::writeFile(data.filePath(QStringLiteral("set.ini")), setIni))
            return false;
        app.load(data.path());
        language = std::make_unique<LanguageApplier>(app.strings);
        window = std::make_unique<MainWindow>(app);
        nameSync = std::make_unique<OnlineNameSync>(window->online()->sync(),
                                                    window->online()->sharedFiles(), app.strings);
        settings = new SettingsWindow(app, *nameSync, *language, window.get());
        window->attachOptionWindows(
            settings, new AssociationsWindow(
                          app.strings,
                          associations::Places::forUser(data.filePath(QStringLiteral("quillon"))),
                          window.get()));
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    template<typename T>
    T *main(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    template<typename T>
    T *inSettings(const char *name)
    {
        return settings->findChild<T *>(QString::fromLatin1(name));
    }
    QString extra(const char *key) const { return app.strings.extra(QString::fromLatin1(key)); }
    QStringList archiveNames()
    {
        Result<QStringList> names = window->online()->sharedFiles().pictureNames(
            data.filePath(QStringLiteral("icons.zpk")));
        QStringList out = names ? names.value() : QStringList{QStringLiteral("<unreadable>")};
        out.sort();
        return out;
    }
};

} // namespace

class SyncStatusTest : public QObject
{
    Q_OBJECT

private slots:
    // A run nobody watches in the settings window (the start-up's, an
    // Autosync one) shows its stage and count in the status row and in the
    // settings window, and Stop in either ends it keeping the pictures that
    // had come.
    void progressAndStopFromEitherPlace()
    {
        for (const char *stopIn : {"SyncStop", "Button7"}) {
            Editor e;
            e.server.write(QStringLiteral("uids.txt"), "0x1:a\r\n");
            e.server.write(QStringLiteral("icons/icons.txt"),
                           "a.png\r\nb.png\r\nc.png\r\nd.png\r\n");
            for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
                e.server.write(QStringLiteral("icons/") + QString::fromLatin1(name), png(90));
            // Fetched from the last to the first: a.png comes last and never ends.
            QVERIFY(e.start({kBase + QStringLiteral("icons/a.png=slow")}));
            auto *status = e.main<QLabel>("SyncStatus");
            auto *stop = e.main<QToolButton>("SyncStop");
            QVERIFY(status && stop);
            QVERIFY(!stop->isVisible());

            QVERIFY(e.window->online()->startSync(false));
            QVERIFY(stop->isVisible());
            QCOMPARE(status->text(), e.extra("TForm1.SyncRunning"));
            // The settings window, never opened, follows the run too.
            QVERIFY(!e.inSettings<QPushButton>("Button7")->isHidden());
            QVERIFY(!e.inSettings<QPushButton>("Button6")->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("3/4 ")), 20000);
            QCOMPARE(e.inSettings<QLabel>("Label12")->text(), QStringLiteral("3/4"));

            if (QByteArray(stopIn) == "SyncStop")
                QTest::mouseClick(stop, Qt::LeftButton);
            else
                e.inSettings<QPushButton>("Button7")->click();
            QTRY_COMPARE_WITH_TIMEOUT(status->text(), e.extra("TForm1.SyncStoppedNotice"), 10000);
            QVERIFY(!stop->isVisible());
            QCOMPARE(e.archiveNames(),
                     (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png"),
                                  QStringLiteral("d.png")}));
            // Nothing is sent after a stop: the stopped picture is the last request.
            QCOMPARE(e.server.requestLines().last(),
                     QStringLiteral("GET ") + kBase + QStringLiteral("icons/a.png"));
            QCOMPARE(e.inSettings<QLabel>("Label13")->text(), e.extra("TForm1.SyncStoppedNotice"));
            QVERIFY(e.inSettings<QPushButton>("Button6")->isEnabled());
            QVERIFY(e.inSettings<QPushButton>("Button7")->isHidden());
            // A stop is not a failure: the aborted picture is no error.
            QVERIFY(!e.inSettings<QPlainTextEdit>("Memo1")->toPlainText().contains(
                e.extra("TForm2.SyncFailed")));
            QVERIFY(!e.window->online()->sync().isSyncRunning());
        }
    }

    // A run the start-up's question started, that fails: the status row and
    // the settings window's log and status name the request and why (a
    // refused connection, an HTTP status), never "Loaded" or a count of 0/0.
    void failedRunFromTheStartupQuestionIsShown()
    {
        struct Case
        {
            const char *name;
            bool serverUp;
            Message reason;
        };
        const QList<Case> cases{{"refused", false, Message(msg::NetConnectionRefused)},
                                {"http 500", true, Message(msg::NetHttpStatus, 500)}};
        for (const Case &c : cases) {
            Editor e;
            QVERIFY(e.start({kBase + QStringLiteral("uids.txt=500"),
                             kBase + QStringLiteral("icons/icons.txt=500")},
                            c.serverUp ? QString() : QStringLiteral("http://127.0.0.1:1")));
            const QString base =
                c.serverUp ? e.server.base() : QStringLiteral("http://127.0.0.1:1");
            QTemporaryDir phone;
            QVERIFY(windowtest::copyTree(windowtest::kExampleContent, phone.path()));
            e.window->online()->beginStartup();
            e.window->online()->atStartup();
            (void)e.window->openPath(phone.filePath(QStringLiteral("matrixmenudata.xml")));
            QVERIFY(!e.app.document.text().isEmpty());
            e.window->online()->endStartup();
            QCOMPARE(e.asked.size(), 1); // "the name list is empty": Yes
            auto *status = e.main<QLabel>("SyncStatus");
            const QString failed = e.extra("TForm1.SyncFailedNotice").arg(QString());
            QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(failed), 20000);
            const QString request =
                QStringLiteral("GET ") + base + kBase + QStringLiteral("uids.txt");
            const QString named =
                e.app.strings.text(Message(msg::SyncRequestFailed, request, c.reason));
            QVERIFY2(status->text() == failed + named, qPrintable(c.name + status->text()));
            QVERIFY(!e.main<QToolButton>("SyncStop")->isVisible());
            // The long text is cut rather than widening the window.
            QVERIFY(e.main<QWidget>("SyncStatusRow")->minimumSizeHint().width() < 100);
            QCOMPARE(status->toolTip(), status->text());

            const QStringList log =
                e.inSettings<QPlainTextEdit>("Memo1")->toPlainText().split(QLatin1Char('\n'));
            QVERIFY2(!e.inSettings<QPlainTextEdit>("Memo1")->isHidden(), c.name);
            QVERIFY2(log.contains(named), qPrintable(log.join(u'\n')));
            QVERIFY(!log.contains(e.app.strings.text(Message(msg::SyncNamesLoaded))));
            QCOMPARE(e.inSettings<QLabel>("Label13")->text(), status->text());
            QVERIFY(e.inSettings<QLabel>("Label12")->text().isEmpty());
            QVERIFY(e.inSettings<QPushButton>("Button6")->isEnabled());
        }
    }

    // Start-up with an empty name list, no picture archive and an update
    // waiting: one box; the others wait in the status row and their button
    // does what Yes would have done.
    void startupAsksOneQuestionTheOthersWait()
    {
        Editor e;
        e.server.write(QStringLiteral("version.txt"), "9.99 2027-01-01");
        e.server.write(QStringLiteral("uids.txt"), "0x1:a\r\n");
        QVERIFY(
            e.start({}, {}, "[Online]\r\nReleaseKey=" + QByteArray(32, 'k').toBase64() + "\r\n"));
        Settings s = e.app.settings;
        s.autoCheckUpd = true;
        e.app.session.applySettings(s);
        e.answers.answer = false;
        QTemporaryDir phone;
        QVERIFY(windowtest::copyTree(windowtest::kExampleContent, phone.path()));
        e.window->online()->beginStartup();
        e.window->online()->atStartup();
        (void)e.window->openPath(phone.filePath(QStringLiteral("matrixmenudata.xml")));
        QVERIFY(!e.app.document.text().isEmpty());
        e.window->online()->endStartup();
        auto *offers = e.window->findChild<OfferRow *>(QStringLiteral("OfferRow"));
        QVERIFY(offers);
        // The update check answers later: its offer waits behind the other.
        QTRY_COMPARE_WITH_TIMEOUT(offers->waiting(), 2, 20000);
        QTest::qWait(200);
        QCOMPARE(e.asked, QStringList{e.extra("TForm1.EmptyNameListQuestion")});
        auto *text = e.main<QLabel>("StatusOffer");
        auto *act = e.main<QToolButton>("StatusOfferButton");
        QVERIFY(text->isVisible());
        QCOMPARE(text->toolTip(), e.extra("TForm1.NoIconArchiveQuestion"));
        QVERIFY(text->text().endsWith(QStringLiteral(" (+1)")));
        QCOMPARE(act->text(), e.extra("TForm1.OfferSyncNow"));

        QTest::mouseClick(act, Qt::LeftButton);
        QVERIFY(e.window->online()->sync().isSyncRunning());
        QCOMPARE(act->text(), e.extra("TForm1.OfferUpdate"));
        QVERIFY(text->toolTip().contains(QStringLiteral("9.99")));
        QTest::mouseClick(e.main<QToolButton>("StatusOfferDismiss"), Qt::LeftButton);
        QVERIFY(!offers->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!e.window->online()->sync().isSyncRunning(), 20000);
        QVERIFY(e.server.requestLines().contains(QStringLiteral("GET ") + kBase +
                                                 QStringLiteral("uids.txt")));
        // No second box came at any point (the check's follow-up neither).
        QCOMPARE(e.asked.size(), 1);
        QVERIFY(e.app.settings.autoCheckUpd);
    }

    // The start-up's quiet update check that fails is not swallowed: it
    // waits in the status row, and Details shows why.
    void failedQuietCheckWaitsInTheStatusRow()
    {
        Editor e;
        QVERIFY(e.start({kBase + QStringLiteral("version.txt=500")}));
        Settings s = e.app.settings;
        s.autoCheckUpd = true;
        e.app.session.applySettings(s);
        e.window->online()->beginStartup();
        e.window->online()->atStartup();
        e.window->online()->endStartup();
        auto *offers = e.window->findChild<OfferRow *>(QStringLiteral("OfferRow"));
        QTRY_COMPARE_WITH_TIMEOUT(offers->waiting(), 1, 20000);
        const QString shown = e.main<QLabel>("StatusOffer")->toolTip();
        QVERIFY2(shown.contains(QStringLiteral("HTTP 500")), qPrintable(shown));
        QCOMPARE(e.main<QToolButton>("StatusOfferButton")->text(), e.extra("TForm1.OfferDetails"));
        QVERIFY(e.asked.isEmpty());
    }
};

QTEST_MAIN(SyncStatusTest)
#include "syncstatuswindow_qtest.moc"
