// The main window's ways into the online services, against a real local
// server: "ChkUpd", the About window's update button, and what happens
// with no server set.
#include "../../online/localserver.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/online/onlinenamesync.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Answers the message boxes that come up, in order, and keeps their texts.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || m_answers.isEmpty())
                return;
            texts.append(box->text());
            QAbstractButton *button = box->button(m_answers.takeFirst());
            if (button)
                button->click();
            else
                box->reject();
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// The editor on a fresh data folder, pointed at a local server serving
// files (or at no server when files is empty and withServer false).
struct EditorWithServer
{
    LocalServer server;
    QTemporaryDir data;
    AppContext app;
    std::unique_ptr<MainWindow> window;

    bool start(const QList<std::pair<QString, QByteArray>> &files, bool withServer = true)
    {
        for (const auto &[name, bytes] : files)
            server.write(name, bytes);
        if (withServer && !server.start())
            return false;
        qputenv("QUILLON_SERVER_BASE", withServer ? server.base().toUtf8() : QByteArray());
        app.load(data.path());
        window = std::make_unique<MainWindow>(app);
        return true;
    }
    void setOption(bool Settings::*option, bool on)
    {
        Settings settings = app.settings;
        settings.*option = on;
        app.session.applySettings(settings);
    }
};

} // namespace

class OnlineHooksTest : public QObject
{
    Q_OBJECT

private slots:
    void checkFromMenuUpToDate()
    {
        EditorWithServer e;
        QVERIFY(e.start({{QStringLiteral("version.txt"), "1.23b 2026-12-01"}}));
        AppContext &app = e.app;
        MainWindow &w = *e.window;
        LocalServer &server = e.server;
        e.setOption(&Settings::autoCheckUpd, true);
        BoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
        w.findChild<QAction *>(QStringLiteral("ChkUpd"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        QVERIFY(answers.texts.at(0).contains(app.strings.str(171)));
        QCOMPARE(answers.texts.at(1), app.strings.str(117));
        QCOMPARE(app.settings.autoCheckUpd, false);
        QCOMPARE(server.requestLines(),
                 QStringList{QStringLiteral("GET /downloads/files/quillon/version.txt")});
    }

    void aboutButtonOfferDeclined()
    {
        EditorWithServer e;
        QVERIFY(e.start({{QStringLiteral("version.txt"), "1.24 2027-01-01"}}));
        AppContext &app = e.app;
        MainWindow &w = *e.window;
        e.setOption(&Settings::autoCheckUpd, false);
        // A release key: the update can be verified, so it is offered.
        QVERIFY(windowtest::writeFile(e.data.filePath(QStringLiteral("set.ini")),
                                      "[Online]\r\nReleaseKey=" + QByteArray(32, 'k').toBase64() +
                                          "\r\n"));
        w.show();
        w.findChild<QAction *>(QStringLiteral("About"))->trigger();
        auto *button = w.findChild<QPushButton *>(QStringLiteral("CheckUpdButton"));
        QVERIFY(button);
        BoxAnswerer answers({QMessageBox::No, QMessageBox::Yes});
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        // The offer, then (declined) the start-up question.
        // Only the version word of version.txt is shown.
        QVERIFY(answers.texts.at(0).contains(QStringLiteral("\rRelease: 1.24\r")));
        QVERIFY(!answers.texts.at(0).contains(QStringLiteral("2027-01-01")));
        QCOMPARE(answers.texts.at(1), app.strings.str(117));
        QCOMPARE(app.settings.autoCheckUpd, true);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), app.strings.str(10));
    }

    // The first automatic run asks once; No turns "Autosync" off, sends
    // nothing, and is remembered in set.ini.
    void automaticRunAsksConsentOnce()
    {
        EditorWithServer e;
        QVERIFY(e.start({{QStringLiteral("uids.txt"), "0x1:a\r\n"}}));
        AppContext &app = e.app;
        MainWindow &w = *e.window;
        e.setOption(&Settings::autoSync, true);
        BoxAnswerer answers({QMessageBox::No});
        QVERIFY(!w.online->startSync(true));
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(app.settings.autoSync, false);
        QVERIFY(OnlineSettings::load(e.data.path()).autosyncAsked);
        w.online->afterNameLearned(); // Autosync is off now: no run, no question
        QVERIFY(!w.online->startSync(true));
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(e.server.requestLines().isEmpty());
    }

    // With the English pack the questions, the check button and the
    // synchronisation's messages speak English.
    void englishPackQuestionsAndMessages()
    {
        EditorWithServer e;
        QVERIFY(e.start({{QStringLiteral("version.txt"), "1.23b 2026-12-01"}}));
        AppContext &app = e.app;
        MainWindow &w = *e.window;
        QVERIFY(QFile::copy(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"),
                            e.data.filePath(QStringLiteral("eng.lng"))));
        app.strings.choose(app.dataFolder, QStringLiteral("eng.lng"));
        QStringList asked;
        w.online->setAsker([&asked](const QString &question) {
            asked << question;
            return false;
        });
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

        // A first open with the three default names and no picture archive.
        w.online->offerSyncAfterOpen();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(0).startsWith(QStringLiteral("The UID list needed")),
                 qPrintable(asked.at(0)));
        QVERIFY2(asked.at(1).contains(QStringLiteral("icon archive was not found")),
                 qPrintable(asked.at(1)));
        e.setOption(&Settings::autoSync, true);
        QVERIFY(!w.online->startSync(true));
        QCOMPARE(asked.size(), 3);
        QVERIFY(asked.at(2).startsWith(QStringLiteral("Synchronise the name list")));

        QPushButton button;
        BoxAnswerer answers({QMessageBox::Ok});
        w.online->checkForUpdates(&button);
        QCOMPARE(button.text(), QStringLiteral("Checking for updates..."));
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 4, 20000);
        QCOMPARE(asked.at(3), app.strings.str(117));
        QCOMPARE(answers.texts.size(), 1);
        for (const QString &text : asked + answers.texts)
            QVERIFY2(!text.contains(cyrillic), qPrintable(text));

        // The server has no name list: the run fails and says so.
        OnlineNameSync sync(w.online->sync(), w.online->sharedFiles(), app.strings);
        QStringList outcomes;
        connect(&sync, &NameSync::finished, this,
                [&outcomes](const Status &outcome) { outcomes << outcome.error; });
        QVERIFY(sync.start(QStringLiteral("0x1:a")));
        const Status again = sync.start(QStringLiteral("0x1:a"));
        QVERIFY(!again);
        QCOMPARE(again.error, QStringLiteral("A synchronisation is already running"));
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, 20000);
        QCOMPARE(
            outcomes.at(0),
            QStringLiteral("The synchronisation finished with errors: see the log for details"));
    }

    void noServerSaysSoAndSendsNothing()
    {
        EditorWithServer e;
        QVERIFY(e.start({}, false));
        MainWindow &w = *e.window;
        BoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
        w.findChild<QAction *>(QStringLiteral("ChkUpd"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        QVERIFY(answers.texts.at(0).contains(QStringLiteral("No server is set")));
        // A sync the user asks for says the same and starts nothing.
        BoxAnswerer syncAnswer({QMessageBox::Ok});
        QVERIFY(!w.online->startSync(false));
        QCOMPARE(syncAnswer.texts.size(), 1);
        QVERIFY(!w.online->sync().isSyncRunning());
    }
};

QTEST_MAIN(OnlineHooksTest)
#include "onlinehookswindow_qtest.moc"
