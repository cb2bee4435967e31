// Drives the hidden-UID editor (offscreen) by its controls' object names:
// a typed UID moves between the lists, the appshell layout hides what it has
// no list for, the raw lists are tidied when saved, and a list past what the
// phone reads turns the length label red.
#include "session/appcontext.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/windowtestsupport.h"
#include "wholedocument/newfile.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

class HiddenUidWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<HiddenUidWindow> m_window;
    QStringList m_told; // the boxes the window showed

    template<typename T>
    T *child(const char *name)
    {
        return windowtest::control<T>(m_window.get(), name);
    }
    // A disabled button ignores the click, so a wrong state shows up in the checks that follow.
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

private slots:
    void init()
    {
        m_app = windowtest::startApp(m_data.path());
        QVERIFY(m_app->session.loadHiddenTemplate(HiddenUidList::Kind::Matrix).ok());
        m_window = std::make_unique<HiddenUidWindow>(*m_app);
        m_told.clear();
        windowtest::recordBoxes(m_told);
        m_window->show();
    }

    void aTypedUidMovesBetweenTheLists()
    {
        QCOMPARE(child<QTreeWidget>("ListView1")->topLevelItemCount(), 3);
        child<QLineEdit>("Edit2")->setText(QStringLiteral("10008D5E"));
        // The field completes the typed number with the 0x prefix, while the lists store it
        // without one.
        QCOMPARE(child<QLineEdit>("Edit2")->text(), QStringLiteral("0x10008D5E"));
        // The UID already stands in one of the lists, so it can move in one direction only.
        // Removing it is possible as well.
        QVERIFY(!child<QPushButton>("Button3")->isEnabled());
        QVERIFY(child<QPushButton>("Button2")->isEnabled());
        QVERIFY(child<QPushButton>("Button4")->isEnabled());
        click("Button2");
        QVERIFY(m_app->hidden.listText(HiddenUidList::ListKey::KeyA)
                    .endsWith(QLatin1String("2001A94C,10008D5E")));
        // Moved, not copied: the count falls from 3 to 2 while the list under KeyA gains the UID
        // at its end.
        QCOMPARE(child<QTreeWidget>("ListView1")->topLevelItemCount(), 2);
        QVERIFY(m_app->hidden.isChanged());
        click("Button4");
        QVERIFY(!m_app->hidden.containsUid(u"10008d5e"));
    }

    void theAppshellLayoutHidesTheSecondList()
    {
        click("Button12");
        QVERIFY(!m_window->matrixLayout());
        // The name is passed as the failure message, since the loop would otherwise not tell which
        // control stayed visible.
        for (const char *name : {"ListView2", "Memo2", "Button3", "Label7"})
            QVERIFY2(!child<QWidget>(name)->isVisible(), name);
        QCOMPARE(child<QPlainTextEdit>("Memo1")->toPlainText(),
                 QStringLiteral("1000590B,10008D5E,20007256"));
    }

    void typedListsAreTidiedAndLongOnesRed()
    {
        QPlainTextEdit *memo = child<QPlainTextEdit>("Memo2");
        memo->setPlainText(QStringLiteral(",1000590B,10008D5E,"));
        const QString saved = m_data.filePath(QStringLiteral("101F8847.txt"));
        m_window->chooseSaveFile = [&](const QString &) { return saved; };
        click("Button9");
        HiddenUidList read;
        QVERIFY(read.loadFile(saved).ok());
        QCOMPARE(read.listText(HiddenUidList::ListKey::Key8), QStringLiteral("1000590B,10008D5E"));
        QVERIFY(!m_app->hidden.isChanged());

        QStringList many;
        for (int i = 0; i < 29; ++i)
            many << QStringLiteral("1000%1").arg(i, 4, 10, QLatin1Char('0'));
        child<QPlainTextEdit>("Memo1")->setPlainText(many.join(u','));
        QVERIFY(child<QLabel>("Label9")->styleSheet().contains(QLatin1String("red")));
        many.removeLast();
        child<QPlainTextEdit>("Memo1")->setPlainText(many.join(u','));
        QVERIFY(!child<QLabel>("Label9")->styleSheet().contains(QLatin1String("red")));
    }

    // A UID hidden elsewhere (the properties dialog, an undo) shows at once,
    // and a later command of the editor does not take it out again.
    void aChangeElsewhereShowsAndStays()
    {
        const QString uid = QStringLiteral("10005901");
        QVERIFY(m_app->session.hideUid(uid, false, HiddenUidList::Kind::Matrix));
        QVERIFY(child<QPlainTextEdit>("Memo1")->toPlainText().endsWith(uid));
        QVERIFY(!child<QTreeWidget>("ListView2")->findItems(uid, Qt::MatchExactly, 1).isEmpty());
        child<QLineEdit>("Edit2")->setText(QStringLiteral("2001a94c"));
        QCOMPARE(m_app->hidden.listOf(uid), HiddenUidList::ListKey::KeyA);
        m_window->close();
        QCOMPARE(m_app->hidden.listOf(uid), HiddenUidList::ListKey::KeyA);

        // An undo in the main window shows too; closing puts nothing back.
        m_window->show();
        QVERIFY(m_app->session.undo());
        QVERIFY(!child<QPlainTextEdit>("Memo1")->toPlainText().contains(uid));
        QVERIFY(child<QTreeWidget>("ListView2")->findItems(uid, Qt::MatchExactly, 1).isEmpty());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_app->hidden.containsUid(uid));
    }

    // What the user typed in a memo stays typed when the list changes under
    // it, and lands on the list as it is now.
    void typingSurvivesAChangeElsewhere()
    {
        QPlainTextEdit *menu = child<QPlainTextEdit>("Memo1");
        menu->setPlainText(menu->toPlainText() + QStringLiteral(",10005907"));
        QVERIFY(
            m_app->session.hideUid(QStringLiteral("10005901"), false, HiddenUidList::Kind::Matrix));
        QVERIFY(menu->toPlainText().contains(QLatin1String("10005901")));
        QVERIFY(menu->toPlainText().contains(QLatin1String("10005907")));
        m_window->close();
        for (const char *uid : {"10005901", "10005907", "2001A94C"})
            QCOMPARE(m_app->hidden.listOf(QString::fromLatin1(uid)), HiddenUidList::ListKey::KeyA);
    }

    // Esc and the close button both apply what was typed.
    void escAndTheCloseButtonApplyAlike()
    {
        for (const bool esc : {true, false}) {
            init();
            child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral(" ,10005907,"));
            if (esc)
                QTest::keyClick(child<QPlainTextEdit>("Memo1"), Qt::Key_Escape);
            else
                m_window->close();
            QVERIFY(!m_window->isVisible());
            QCOMPARE(m_app->hidden.listText(HiddenUidList::ListKey::KeyA),
                     QStringLiteral("10005907"));
        }
    }

    // Another document replaces what the editor showed: its lists show, and
    // closing the editor writes nothing of the old ones into them, whether
    // a phone folder, a lone hidden-UID file or a new menu file came, or the
    // document was closed.
    void anotherDocumentNeverGetsTheOldLists()
    {
        const QString phone = QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone");
        const QString file = phone + QStringLiteral("/Private/10202be9/101F8847.txt");
        const std::function<void()> replace[] = {
            [&] { QVERIFY(m_app->session.open(phone).menuOpened); },
            [&] { QVERIFY(m_app->session.open(file).status); },
            [&] {
                newfile::Request r;
                QVERIFY(m_app->session.newFile(r));
            },
            [&] { QVERIFY(m_app->session.close()); },
        };
        for (const auto &next : replace) {
            init();
            child<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral("1000590B,12345678"));
            next();
            const QString loaded = m_app->hidden.text();
            QCOMPARE(child<QPlainTextEdit>("Memo2")->toPlainText(),
                     m_app->hidden.listEntries(HiddenUidList::ListKey::Key8).join(u','));
            QVERIFY(!child<QPlainTextEdit>("Memo2")->toPlainText().contains(u"12345678"));
            m_window->close();
            QCOMPARE(m_app->hidden.text(), loaded);
        }
    }

    // "Открыть" reads only a hidden-UID file: a menu or an archive chosen
    // there is refused with a message and the document stays.
    void openReadsOnlyAHiddenUidFile()
    {
        QStringList &told = m_told;
        told.clear();
        QVERIFY(m_app->session.open(windowtest::kExample).menuOpened);
        windowtest::editWithoutChangingTiles(*m_app);
        const QString menu = m_app->document.text();
        const QString zip = m_data.filePath(QStringLiteral("phone.zip"));
        QVERIFY(windowtest::writeFile(zip, "PK"));
        for (const QString &chosen : {windowtest::kRealMenu, zip}) {
            told.clear();
            m_window->chooseOpenFile = [&] { return chosen; };
            click("Button1");
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(chosen), qPrintable(told.first()));
            QCOMPARE(m_app->document.text(), menu);
            QCOMPARE(m_app->document.path(), windowtest::kExample);
            QVERIFY(m_app->session.history().canUndo());
        }
        // A hidden-UID file is read, and the menu stays.
        const QString file =
            QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone/Private/10202be9/101F8847.txt");
        told.clear();
        m_window->chooseOpenFile = [&] { return file; };
        click("Button1");
        QCOMPARE(told, QStringList());
        QCOMPARE(m_app->hidden.listText(HiddenUidList::ListKey::Key8),
                 QStringLiteral("10008D5E,10207a28,2000bb53"));
        QCOMPARE(child<QPlainTextEdit>("Memo2")->toPlainText(),
                 QStringLiteral("10008D5E,10207a28,2000bb53"));
        QCOMPARE(m_app->document.text(), menu);
    }

    // The whole text typed over a text that changed meanwhile is not
    // applied (it would put the older lists back): the user is told.
    void wholeTextTypedOverAnOlderTextIsRefused()
    {
        QStringList &told = m_told;
        told.clear();
        child<QCheckBox>("CheckBox2")->setChecked(true);
        QPlainTextEdit *memo = child<QPlainTextEdit>("Memo1");
        memo->setPlainText(memo->toPlainText().replace(QStringLiteral("RnD Tool"), u"Mine"_qs));
        QVERIFY(
            m_app->session.hideUid(QStringLiteral("10005901"), false, HiddenUidList::Kind::Matrix));
        child<QCheckBox>("CheckBox2")->setChecked(false);
        QCOMPARE(told,
                 QStringList{m_app->strings.extra(QStringLiteral("TForm4.ChangedMeanwhile"))});
        QCOMPARE(m_app->hidden.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::KeyA);
        QVERIFY(!m_app->hidden.text().contains(QLatin1String("Mine")));
    }

    void wholeTextModeEditsTheFile()
    {
        child<QCheckBox>("CheckBox2")->setChecked(true);
        QVERIFY(!child<QWidget>("ListView1")->isVisible());
        QPlainTextEdit *memo = child<QPlainTextEdit>("Memo1");
        QVERIFY(memo->toPlainText().startsWith(QLatin1String("cenrep\n")));
        // Changes one text inside the file and leaves the rest as it is.
        memo->setPlainText(
            memo->toPlainText().replace(QStringLiteral("RnD Tool"), QStringLiteral("Mine")));
        // Leaving the whole-text mode is what takes the edited text over into the data; the check
        // below finds the new word inside an otherwise unchanged line.
        child<QCheckBox>("CheckBox2")->setChecked(false);
        QVERIFY(
            m_app->hidden.text().contains(QLatin1String("0xb string \"Mine\" 16777216 cap_rd")));
        QVERIFY(child<QWidget>("ListView1")->isVisible());
    }
};

QTEST_MAIN(HiddenUidWindowTest)
#include "hiddenuidwindow_qtest.moc"
