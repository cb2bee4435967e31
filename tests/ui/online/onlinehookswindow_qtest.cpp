// The main window's ways into the online services, against a real local
// server: "ChkUpd", the About window's update button, and what happens
// with no server set.
#include "../../online/localserver.h"
#include "persistence/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/online/onlinecontroller.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

} // namespace

class OnlineHooksTest : public QObject
{
    Q_OBJECT

private slots:
    void checkFromMenuUpToDate()
    {
        LocalServer server;
        server.write(QStringLiteral("version.txt"), "1.23b 2026-12-01");
        QVERIFY(server.start());
        qputenv("QUILLON_SERVER_BASE", server.base().toUtf8());
        QTemporaryDir data;
        AppContext app;
        app.load(data.path());
        app.settings.autoCheckUpd = true;
        MainWindow w(app);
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
        LocalServer server;
        server.write(QStringLiteral("version.txt"), "1.24 2027-01-01");
        QVERIFY(server.start());
        qputenv("QUILLON_SERVER_BASE", server.base().toUtf8());
        QTemporaryDir data;
        AppContext app;
        app.load(data.path());
        app.settings.autoCheckUpd = false;
        MainWindow w(app);
        w.show();
        w.findChild<QAction *>(QStringLiteral("About"))->trigger();
        auto *button = w.findChild<QPushButton *>(QStringLiteral("CheckUpdButton"));
        QVERIFY(button);
        BoxAnswerer answers({QMessageBox::No, QMessageBox::Yes});
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        // The offer, then (declined) the start-up question.
        QVERIFY(answers.texts.at(0).contains(QStringLiteral("\rRelease: 1.24 2027-01-01")));
        QCOMPARE(answers.texts.at(1), app.strings.str(117));
        QCOMPARE(app.settings.autoCheckUpd, true);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), app.strings.str(10));
    }

    // The first automatic run asks once; No turns "Autosync" off, sends
    // nothing, and is remembered in set.ini.
    void automaticRunAsksConsentOnce()
    {
        LocalServer server;
        server.write(QStringLiteral("uids.txt"), "0x1:a\r\n");
        QVERIFY(server.start());
        qputenv("QUILLON_SERVER_BASE", server.base().toUtf8());
        QTemporaryDir data;
        AppContext app;
        app.load(data.path());
        app.settings.autoSync = true;
        MainWindow w(app);
        BoxAnswerer answers({QMessageBox::No});
        QVERIFY(!w.online->startSync(true));
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(app.settings.autoSync, false);
        QVERIFY(OnlineSettings::load(data.path()).autosyncAsked);
        w.online->afterNameLearned(); // Autosync is off now: no run, no question
        QVERIFY(!w.online->startSync(true));
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(server.requestLines().isEmpty());
    }

    void noServerSaysSoAndSendsNothing()
    {
        qputenv("QUILLON_SERVER_BASE", "");
        QTemporaryDir data;
        AppContext app;
        app.load(data.path());
        MainWindow w(app);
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
