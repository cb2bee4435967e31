// Drives the hidden-UID editor (offscreen) by its controls' object names:
// a typed UID moves between the lists, the appshell layout hides what it has
// no list for, the raw lists are tidied when saved, and a list past what the
// phone reads turns the length label red.
#include "session/appcontext.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/windowtestsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

// Each test starts from the matrix template loaded into a new context, with the editor window over
// it. Changes are made through the controls and then checked in two places: in what the window
// shows and in the hidden-UID data of the context, which the window edits directly. Tests that
// save replace the file dialog with a function that returns a path in the temporary folder.
class HiddenUidWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<HiddenUidWindow> m_window;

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
        QVERIFY(m_app->session.loadHiddenTemplate(HiddenUidList::Kind::Matrix).ok);
        m_window = std::make_unique<HiddenUidWindow>(*m_app);
        // Answers each message with Ok and writes it to the test log, so that no message waits for
        // a user.
        m_window->messenger = [](QMessageBox::Icon, const QString &text,
                                 QMessageBox::StandardButtons) {
            qWarning("message: %s", qPrintable(text));
            return QMessageBox::Ok;
        };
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
        // The commas at both ends are what saving has to remove: the file must hold the two UIDs
        // with one comma between them.
        memo->setPlainText(QStringLiteral(",1000590B,10008D5E,"));
        const QString saved = m_data.filePath(QStringLiteral("101F8847.txt"));
        // Takes the place of the file dialog. It refers to the local path, which lives until the
        // end of the test.
        m_window->chooseSaveFile = [&](const QString &) { return saved; };
        click("Button9");
        // A separate list reads the file back, so the check covers what was written and not what
        // is in memory.
        HiddenUidList read;
        QVERIFY(read.loadFile(saved).ok);
        QCOMPARE(read.listText(HiddenUidList::ListKey::Key8), QStringLiteral("1000590B,10008D5E"));
        QVERIFY(!m_app->hidden.isChanged());

        QStringList many;
        // Each UID has eight digits, 1000 and the counter padded to four. 29 of them with 28
        // commas make 260 characters, which is too long; the 28 left after removeLast() make 251,
        // which is accepted. The limit lies between the two.
        for (int i = 0; i < 29; ++i)
            many << QStringLiteral("1000%1").arg(i, 4, 10, QLatin1Char('0'));
        child<QPlainTextEdit>("Memo1")->setPlainText(many.join(u','));
        QVERIFY(child<QLabel>("Label9")->styleSheet().contains(QLatin1String("red")));
        many.removeLast();
        child<QPlainTextEdit>("Memo1")->setPlainText(many.join(u','));
        QVERIFY(!child<QLabel>("Label9")->styleSheet().contains(QLatin1String("red")));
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
