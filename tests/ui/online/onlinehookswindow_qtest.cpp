// The main window's ways into the online services, against a real local
// server: "ChkUpd", the About window's update button, and what happens
// with no server set.
#include "../../online/localserver.h"
#include "online/memoryzip.h"
#include "online/release.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/online/onlinenamesync.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Answers the message boxes that come up, in order, and keeps their texts.
class BoxAnswerer : public QObject
{
public:
    // The answerer must be created before the action that opens a box. A modal box blocks its
    // caller in a nested event loop, and only this timer, which keeps firing there, can close it.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers))
    {
        // Each tick handles at most one box. Passing this as the context object ties the
        // connection to the answerer's lifetime.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With the answers used up, a box is neither recorded nor closed. A finished answerer
            // that is still in scope therefore does not compete with a newer one.
            if (!box || m_answers.isEmpty())
                return;
            // The text is read before the click, because the click ends the box and its owner may
            // then destroy it.
            texts.append(box->text());
            // button() returns null when the box lacks that standard button. The answer is used up
            // all the same, and the box is rejected so that the test can go on.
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
    // Declared last so that it is destroyed first, while the app it was built on, the data folder
    // and the server still exist.
    std::unique_ptr<MainWindow> window;

    // Returns false only when the server fails to start. Files that must be present when the data
    // folder is loaded have to be written there before this call.
    bool start(const QList<std::pair<QString, QByteArray>> &files, bool withServer = true,
               const QStringList &scenarios = {})
    {
        for (const auto &[name, bytes] : files)
            server.write(name, bytes);
        if (withServer && !server.start(scenarios))
            return false;
        // The variable belongs to the whole process, so it is set on every start, to an empty
        // value without a server. Otherwise the address from an earlier test would remain. It is
        // set before the window is built.
        qputenv("QUILLON_SERVER_BASE", withServer ? server.base().toUtf8() : QByteArray());
        app.load(data.path());
        window = std::make_unique<MainWindow>(app);
        return true;
    }
    // Changes one option through a member pointer. It works on a copy of the current settings, so
    // the others keep their values, and hands the copy to the session instead of writing to
    // app.settings directly.
    void setOption(bool Settings::*option, bool on)
    {
        Settings settings = app.settings;
        settings.*option = on;
        app.session.applySettings(settings);
    }
};

} // namespace

// Each slot builds its own EditorWithServer, so settings, files and recorded requests do not carry
// over from one test to the next.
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
        // Starts as true so that the No given to the second box shows up as a change to false.
        e.setOption(&Settings::autoCheckUpd, true);
        BoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
        w.findChild<QAction *>(QStringLiteral("ChkUpd"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        QVERIFY(answers.texts.at(0).contains(app.strings.str(171)));
        QCOMPARE(answers.texts.at(1), app.strings.str(117));
        QCOMPARE(app.settings.autoCheckUpd, false);
        // Comparing the whole list proves that an up-to-date answer costs exactly one request and
        // that nothing else is fetched.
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
        // No declines the offer, so nothing is downloaded and the made-up key is never put to use.
        // Yes then has to turn autoCheckUpd from false to true.
        BoxAnswerer answers({QMessageBox::No, QMessageBox::Yes});
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        // The offer, then (declined) the start-up question.
        // Only the version word of version.txt is shown, on a line of its own.
        QVERIFY(answers.texts.at(0).contains(QStringLiteral("\nRelease: 1.24\n")));
        QVERIFY(!answers.texts.at(0).contains(QStringLiteral("2027-01-01")));
        QCOMPARE(answers.texts.at(1), app.strings.str(117));
        QCOMPARE(app.settings.autoCheckUpd, true);
        // The button must come back in its idle state after the declined offer, ready for another
        // check.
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
        // The argument true marks an automatic run. The question is answered inside this call, so
        // the count can be compared straight away without waiting.
        QVERIFY(!w.online()->startSync(true));
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(app.settings.autoSync, false);
        // Loaded afresh from the folder, so this checks what was written to disk and not a value
        // held in memory.
        QVERIFY(OnlineSettings::load(e.data.path()).autosyncAsked);
        w.online()->afterNameLearned(); // Autosync is off now: no run, no question
        QVERIFY(!w.online()->startSync(true));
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
        // The pack has to lie in the data folder first, because choose() is given that folder and
        // the bare file name.
        QVERIFY(QFile::copy(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"),
                            e.data.filePath(QStringLiteral("eng.lng"))));
        app.strings.choose(app.dataFolder, QStringLiteral("eng.lng"));
        windowtest::QuestionAnswerer questions(false);
        // A reference, so the list grows as questions arrive; the counts below are running totals.
        QStringList &asked = questions.asked;
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

        // A first open with the three default names and no picture archive:
        // one box, the other question waits in the status row.
        w.online()->offerSyncAfterOpen();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.at(0).startsWith(QStringLiteral("The UID list needed")),
                 qPrintable(asked.at(0)));
        auto *offer = w.findChild<QLabel *>(QStringLiteral("StatusOffer"));
        QVERIFY2(offer->toolTip().contains(QStringLiteral("icon archive was not found")),
                 qPrintable(offer->toolTip()));
        QCOMPARE(w.findChild<QToolButton *>(QStringLiteral("StatusOfferButton"))->text(),
                 QStringLiteral("Synchronise"));
        // Adding the tooltip lets the closing loop check it for Cyrillic as well. It also shifts
        // the count: one question plus this entry makes two, so the consent question below is the
        // third, at index 2.
        asked.append(offer->toolTip());
        e.setOption(&Settings::autoSync, true);
        QVERIFY(!w.online()->startSync(true));
        QCOMPARE(asked.size(), 3);
        QVERIFY(asked.at(2).startsWith(QStringLiteral("Synchronise the name list")));

        QPushButton button;
        BoxAnswerer answers({QMessageBox::Ok});
        w.online()->checkForUpdates(&button);
        // Compared right after the call, before the test returns to the event loop, so the check
        // is still under way.
        QCOMPARE(button.text(), QStringLiteral("Checking for updates... (press to stop)"));
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 4, 20000);
        // The start-up question lands in the asked list, while the result of the check is an
        // ordinary box closed by the BoxAnswerer. That is why the two lists are counted
        // separately.
        QCOMPARE(asked.at(3), app.strings.str(117));
        QCOMPARE(answers.texts.size(), 1);
        for (const QString &text : asked + answers.texts)
            QVERIFY2(!text.contains(cyrillic), qPrintable(text));

        // The server has no name list: the run fails and says so.
        OnlineNameSync sync(w.online()->sync(), w.online()->sharedFiles(), app.strings);
        QStringList outcomes;
        connect(&sync, &NameSync::finished, this,
                [&outcomes](const Status &outcome) { outcomes << outcome.error(); });
        QVERIFY(sync.start(QStringLiteral("0x1:a")));
        // A second start during a run is refused through the returned Status. How a run ended is
        // reported separately, through the finished signal.
        const Status again = sync.start(QStringLiteral("0x1:a"));
        QVERIFY(!again);
        QCOMPARE(again.error(), QStringLiteral("A synchronisation is already running"));
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, 20000);
        QCOMPARE(
            outcomes.at(0),
            QStringLiteral("The synchronisation finished with errors: see the log for details"));
    }

    // A running check says so on its button and menu item and is stopped by
    // a second press; a stopped or timed-out check gives its button back.
    void checkCanBeStoppedAndEndsAtItsDeadline()
    {
        EditorWithServer e;
        // The scenario slows the reply for this path, so that the check is still running at the
        // second press and, later, when its deadline passes.
        QVERIFY(e.start({{QStringLiteral("version.txt"), "1.30 2027-01-01"}}, true,
                        {QStringLiteral("/downloads/files/quillon/version.txt=drip:0.3")}));
        // The deadline is shorter than the timeout, so the 1500 ms limit is the one that ends the
        // check.
        QVERIFY(windowtest::writeFile(e.data.filePath(QStringLiteral("set.ini")),
                                      "[Online]\r\nTimeoutMs=2000\r\nDeadlineMs=1500\r\n"));
        AppContext &app = e.app;
        MainWindow &w = *e.window;
        auto *menuItem = w.findChild<QAction *>(QStringLiteral("ChkUpd"));
        // Kept before the first check, since the running check replaces the menu text and the end
        // of it must restore exactly this.
        const QString idle = menuItem->text();
        QPushButton button;
        w.online()->checkForUpdates(&button);
        // The button stays enabled during the check because a press on it is now the way to stop.
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), app.strings.extra(QStringLiteral("TForm1.StopUpdateCheck")));
        QCOMPARE(menuItem->text(), app.strings.extra(QStringLiteral("TForm1.StopUpdateCheck")));
        BoxAnswerer none({});
        w.online()->checkForUpdates(&button); // the second press
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), app.strings.str(10), 5000);
        QVERIFY(button.isEnabled());
        QCOMPARE(menuItem->text(), idle);
        QTest::qWait(100);
        QVERIFY(none.texts.isEmpty());

        // This check is left alone to reach its deadline. Unlike a stopped one, it reports its
        // result and then asks the start-up question.
        BoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
        w.online()->checkForUpdates(&button);
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        // The message gives the deadline in seconds: DeadlineMs=1500 appears as 1.5.
        QVERIFY2(answers.texts.at(0).contains(app.strings.text(Message(msg::NetTimedOut, "1.5"))),
                 qPrintable(answers.texts.at(0)));
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), app.strings.str(10));
        QCOMPARE(menuItem->text(), idle);
    }

    // An accepted update asks about the unsaved work before anything is
    // installed: Cancel leaves the program, its folder and the document as
    // they were; No installs, then starts the new copy.
    void updateInstallsOnlyAfterTheSaveQuestion()
    {
        const release::KeyPair keys = release::makeKeyPair().value();
        const QByteArray program("new program");
        release::Manifest m{QStringLiteral("Quillon"), QStringLiteral("1.24"), {}};
        // The manifest records the size and SHA-256 of the same bytes that go into the archive, 11
        // bytes here. Changing the program text alone keeps them in step, since both are computed
        // from it.
        m.files.append({QStringLiteral("quillon"), program.size(),
                        QCryptographicHash::hash(program, QCryptographicHash::Sha256)});
        const QByteArray manifest = release::writeManifest(m);
        EditorWithServer e;
        // In the archive the file sits under a Quillon folder, while the manifest names it
        // relative to that folder.
        e.server.write(QStringLiteral("releases/Quillon.zip"),
                       memoryzip::build({{QStringLiteral("Quillon/quillon"), program}}).value());
        e.server.write(QStringLiteral("releases/Quillon.manifest"), manifest);
        // The signature covers the exact manifest bytes served above, so the manifest is written
        // once and reused. Writing it anew with any difference would break the match.
        e.server.write(QStringLiteral("releases/Quillon.manifest.sig"),
                       release::sign(manifest, keys.secretKey).value());
        QVERIFY(e.start({{QStringLiteral("version.txt"), "1.24 2027-01-01"}}));
        // The public half of the pair that signed the manifest; with another key the signature
        // would not verify and the update could not be installed.
        QVERIFY(
            windowtest::writeFile(e.data.filePath(QStringLiteral("set.ini")),
                                  "[Online]\r\nReleaseKey=" + keys.publicKey.toBase64() + "\r\n"));
        QTemporaryDir copy;
        QDir(copy.path()).mkpath(QStringLiteral("data"));
        QVERIFY(windowtest::writeFile(copy.filePath(QStringLiteral("quillon")), "old program"));
        QTemporaryDir phone;
        // The test edits a copy, so the example content stays unchanged for other tests.
        QVERIFY(windowtest::copyTree(windowtest::kExampleContent, phone.path()));
        MainWindow &w = *e.window;
        w.show();
        windowtest::QuestionAnswerer questions(false); // no sync offers
        (void)w.openPath(phone.filePath(QStringLiteral("matrixmenudata.xml")));
        QVERIFY(!e.app.document.text().isEmpty());
        // Gives the document unsaved changes, without which there would be no save question to
        // answer.
        windowtest::editWithoutChangingTiles(e.app);
        // Points the installation at the temporary copy instead of the folder the test program
        // runs from.
        w.online()->setProgramFolder(copy.path());
        QStringList started;
        // Stands in for starting a process: it records the command line and returns true to report
        // success.
        w.online()->setRestarter([&started](const QString &program, const QStringList &args) {
            started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
        questions.answer = true; // "Скачать?" Yes

        // Cancel answers the save question, and Ok closes the notice that the update was not
        // installed.
        BoxAnswerer cancel({QMessageBox::Cancel, QMessageBox::Ok});
        w.online()->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(cancel.texts.size(), 2, 20000);
        QVERIFY(cancel.texts.at(0).contains(e.app.strings.str(2)));
        QCOMPARE(cancel.texts.at(1),
                 e.app.strings.extra(QStringLiteral("TForm1.UpdateNotInstalled")));
        QVERIFY(w.isVisible());
        QVERIFY(e.app.document.modified());
        QCOMPARE(windowtest::readAll(copy.filePath(QStringLiteral("quillon"))),
                 QByteArray("old program"));
        // The folder holds nothing beyond the old program, so the cancelled update left no
        // downloaded or half-installed file. The data folder is not listed, because the filter
        // takes files only.
        QCOMPARE(QDir(copy.path()).entryList(QDir::Files), QStringList{QStringLiteral("quillon")});
        QVERIFY(started.isEmpty());

        BoxAnswerer discard({QMessageBox::No});
        // Nothing was installed, so the same release is offered again, and questions.answer is
        // still true to accept it.
        w.online()->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 20000);
        // Only the save question came up this time; the notice about an update not installed did
        // not follow.
        QCOMPARE(discard.texts.size(), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(windowtest::readAll(copy.filePath(QStringLiteral("quillon"))), program);
        // The new copy is started under the running executable's own file name, looked up in the
        // program folder, with /u as its argument. In this test that is the name of the test
        // program, not quillon.
        QCOMPARE(started.first(),
                 QDir(copy.path())
                         .filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                     QStringLiteral(" /u"));
    }

    // What a killed synchronisation left in the data folder goes when the
    // editor starts.
    void startRemovesLeftoversOfAKilledRun()
    {
        EditorWithServer e;
        // The leftovers are created before start(), because the cleanup happens while the data is
        // loaded and the window is built.
        QDir(e.data.path()).mkpath(QStringLiteral("temp_sync_Ab12Cd/pictures"));
        QVERIFY(
            windowtest::writeFile(e.data.filePath(QStringLiteral("temp_sync_Ab12Cd/x.png")), "x"));
        QVERIFY(windowtest::writeFile(e.data.filePath(QStringLiteral("icons.zpk.Zx81Qw")), "half"));
        // The finished archive differs from the partial one only by lacking the extra suffix, and
        // it must survive the cleanup.
        QVERIFY(windowtest::writeFile(e.data.filePath(QStringLiteral("icons.zpk")), "kept"));
        QVERIFY(e.start({}, false));
        // The two patterns would match all three entries made above, so a result with icons.zpk
        // alone proves that both leftovers are gone.
        QCOMPARE(QDir(e.data.path())
                     .entryList({QStringLiteral("temp_sync_*"), QStringLiteral("icons.zpk*")},
                                QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("icons.zpk")});
    }

    void noServerSaysSoAndSendsNothing()
    {
        EditorWithServer e;
        QVERIFY(e.start({}, false));
        MainWindow &w = *e.window;
        // The start-up question follows even a check that could not be made, hence the second
        // answer.
        BoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
        w.findChild<QAction *>(QStringLiteral("ChkUpd"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers.texts.size(), 2, 20000);
        QVERIFY(answers.texts.at(0).contains(e.app.strings.text(Message(msg::NetNoServer))));
        // A sync the user asks for says the same and starts nothing.
        BoxAnswerer syncAnswer({QMessageBox::Ok});
        // The argument false marks a run the user asked for. Its box is closed before the call
        // returns, so the count needs no waiting.
        QVERIFY(!w.online()->startSync(false));
        QCOMPARE(syncAnswer.texts.size(), 1);
        QVERIFY(!w.online()->sync().isSyncRunning());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OnlineHooksTest)
#include "onlinehookswindow_qtest.moc"
