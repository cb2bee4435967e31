// Drives the main window's whole-document commands (offscreen) by object
// name: Ctrl+N with both panes empty and NewMenuFile start the wizard, whose
// Create shows the new document; ConvertFile, AboutFile, RemoveInfo and the
// non-modal dtd1 window, which follows the next opened menu.
#include "document/hiddenuidlist.h"
#include "ui/main/mainwindow.h"
#include "ui/windowtestsupport.h"
#include "wholedocument/conversion.h"
#include "wholedocument/newfile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs a MainWindow built on an AppContext and drives it through named actions, controls and key
// presses, then checks the document, the session and the widgets. A modal window blocks the
// command that opens it, so its answer is arranged first: whenModal queues a timer that fires
// inside the window's own event loop, while answers for MessageBox are queued ahead and the boxes
// read back with takeShown. init builds a new context and window for each test function and
// cleanup takes them down; m_data belongs to the test object and is shared by them all.
class WholeDocumentWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    // Owned by hand: init creates it, and cleanup deletes it before m_app goes, because it was
    // built on a reference to that context.
    MainWindow *m_w = nullptr;
    QStringList m_seen;

    // Looks an action up by object name. A missing name ends the whole run with that name in the
    // message, so callers use the result without a null check.
    QAction *action(const char *name)
    {
        auto *a = m_w->findChild<QAction *>(QString::fromLatin1(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

    // Answers the next modal window: records its object name (and a box's
    // text) and lets answer act on it.
    void whenModal(std::function<void(QWidget *)> answer)
    {
        // The zero delay fires on the next turn of the event loop, which is the modal window's
        // loop if the command is called right after this. The lambda holds a copy of answer, since
        // the parameter is gone by then.
        QTimer::singleShot(0, this, [this, answer] {
            QWidget *w = QApplication::activeModalWidget();
            // Nothing modal came up: the entry makes a comparison of m_seen fail with a readable
            // value, and answer is not called with a null window.
            if (!w) {
                m_seen << QStringLiteral("<none>");
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(w);
            // Recorded before answer runs, so that entries added by the callback come after the
            // window's own.
            m_seen << (box ? box->text() : w->objectName());
            answer(w);
        });
    }
    // Dismisses a modal window as Esc would. The widget must be a QDialog, as the cast gives null
    // for anything else.
    static void close(QWidget *w) { qobject_cast<QDialog *>(w)->reject(); }

private slots:
    void init()
    {
        m_app = windowtest::startApp(m_data.path());
        m_w = new MainWindow(*m_app);
        m_w->resize(700, 600);
        m_w->setExtendedMode(true);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        // The list lives in the test object and outlasts a single case, so entries of the previous
        // one are dropped here.
        m_seen.clear();
    }

    void cleanup()
    {
        // The window goes before the context it refers to.
        delete m_w;
        m_app.reset();
    }

    void ctrlNWithEmptyPanesCreatesANewFile()
    {
        // Queued before the key press, which does not return until the wizard is closed.
        // RadioButton2 selects the appshell kind that the checks below expect, and Button3 creates
        // it.
        whenModal([this](QWidget *wizard) {
            wizard->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->click();
            wizard->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
        });
        QTest::keyClick(m_w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_seen, QStringList{QStringLiteral("TForm8")});
        QCOMPARE(m_app->document.text(), newfile::menuTemplate(MenuDialect::Appshell));
        QVERIFY(!m_app->document.isMatrix());
        // A created document counts as modified from the start, and its hidden list as changed,
        // although the user has typed nothing yet.
        QVERIFY(m_app->document.modified());
        QVERIFY(m_app->hidden.isChanged());
        QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))->currentText(),
                 QStringLiteral("appshelldata.xml"));
        QVERIFY(m_w->findChild<QPlainTextEdit *>(QStringLiteral("Re1"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("<?xml")));

        // The menu item names its key.
        QVERIFY(action("NewMenuFile")->text().endsWith(QStringLiteral("    (Ctrl+N)")));
    }

    // Cancel of the save question stops the new file: the edits and their
    // undo stay, and the wizard never shows.
    void cancelOfTheSaveQuestionKeepsTheDocument()
    {
        QVERIFY(m_w->openMenuFile(windowtest::kExample));
        // An unsaved edit gives the command a reason to ask before it replaces the document.
        windowtest::editWithoutChangingTiles(*m_app);
        const QString edited = m_app->document.text();
        whenModal([](QWidget *box) {
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
        });
        action("NewMenuFile")->trigger();
        QCOMPARE(m_seen.size(), 1);
        // The question is recorded by its text; the wizard would have been recorded by its object
        // name, TForm8.
        QVERIFY(!m_seen.contains(QStringLiteral("TForm8")));
        QCOMPARE(m_app->document.text(), edited);
        QVERIFY(m_app->document.modified());
        QVERIFY(m_app->session.history().canUndo());
        QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("Edit1"))->currentText(),
                 windowtest::kExample);
    }

    // A hidden-UID list of the user's is offered to be kept, and Yes keeps it.
    void convertKeepsTheReplacedHiddenListWhenAsked()
    {
        // The hidden list has to lie beside the menu, so both go into a folder of their own and
        // the fixture stays as it is.
        QTemporaryDir dir;
        const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QVERIFY(QFile::copy(windowtest::kRealMenu, menu));
        HiddenUidList own;
        // The matrix template with one more UID hidden, so the text differs from the plain
        // template and counts as the user's own.
        own.loadTemplate(HiddenUidList::Kind::Matrix);
        QVERIFY(own.hideUid(u"0x10005901", false, HiddenUidList::Kind::Matrix).ok());
        QFile hidden(dir.filePath(HiddenUidList::kFileName));
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.write(HiddenUidList::toByteForm(own.text()));
        hidden.close();
        QVERIFY(m_w->openMenuFile(menu));
        // Shows that opening the menu picked up the list beside it; without this the later check
        // of the kept list would prove little.
        QCOMPARE(m_app->hidden.text(), own.text());

        windowtest::AnsweredBoxes boxes;
        MessageBox::setNextAnswer(QMessageBox::Yes); // convert
        MessageBox::setNextAnswer(QMessageBox::Yes); // and keep the user's hidden list
        action("ConvertFile")->trigger();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        // Two questions, then the closing note; the loop looks at the first two and the note is
        // compared after it.
        QCOMPARE(shown.size(), 3);
        for (const MessageBox::Shown &question : shown.mid(0, 2)) {
            QCOMPARE(question.icon, QMessageBox::Question);
            QCOMPARE(question.title, QStringLiteral("Quillon"));
            QCOMPARE(question.buttons, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
        }
        QVERIFY(shown[0].text.contains(QStringLiteral("список скрытых UID")));
        QCOMPARE(shown[2].text,
                 messages::render(Message(msg::ConvertToAppshell), MessageLanguage::Russian));
        QVERIFY(!m_app->document.isMatrix());
        QCOMPARE(m_app->session.keptHiddenList(), own.text());
    }

    void convertInfoAndCleaning()
    {
        QVERIFY(m_w->openMenuFile(windowtest::kRealMenu));
        // Upper bound for the tiles after the conversion, which may drop some but must leave at
        // least one.
        const int tiles = m_w->grid()->count();
        // The question names what goes; No converts nothing.
        windowtest::AnsweredBoxes boxes(QMessageBox::No);
        action("ConvertFile")->trigger();
        QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(
            messages::render(Message(msg::ConvertQuestion), MessageLanguage::Russian) + u'\n' +
            messages::render(Message(msg::ConvertLosesHeading), MessageLanguage::Russian)));
        QVERIFY(shown[0].text.contains(QStringLiteral("флаги flags=\"hidden\": ")));
        // Refusing leaves the document as it was, so the second run below starts from the same
        // state.
        QVERIFY(m_app->document.isMatrix());
        QVERIFY(!m_app->document.modified());
        MessageBox::setNextAnswer(QMessageBox::Yes);
        action("ConvertFile")->trigger();
        shown = MessageBox::takeShown();
        // One question and the closing note: one box fewer than in the case above, where a user's
        // hidden list lay beside the menu.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text,
                 messages::render(Message(msg::ConvertToAppshell), MessageLanguage::Russian));
        QCOMPARE(shown[1].icon, QMessageBox::Information);
        QVERIFY(!m_app->document.isMatrix());
        // The document takes the file name of its new kind, and the language files loaded for the
        // matrix menu are dropped.
        QVERIFY(m_app->document.path().endsWith(QStringLiteral("/appshelldata.xml")));
        QVERIFY(m_app->dtd.isEmpty());
        QVERIFY(m_app->document.modified());
        QVERIFY(m_w->grid()->count() > 0 && m_w->grid()->count() <= tiles);

        action("AboutFile")->trigger();
        shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, m_app->strings.menuCaption(QStringLiteral("AboutFile")));
        QVERIFY2(shown[0].text.startsWith(
                     QStringLiteral("File info\nFiletype: appshellmenudata\nNumber of Folders: ")),
                 qPrintable(shown[0].text));

        // Adds whether the first item of the list can be ticked: number() turns false into "0", so
        // the expected pair below means that TForm6 opened with that item disabled.
        whenModal([this](QWidget *w) {
            m_seen << QString::number(w->findChild<QListWidget *>(QStringLiteral("CheckListBox1"))
                                          ->item(0)
                                          ->flags()
                                          .testFlag(Qt::ItemIsEnabled));
            close(w);
        });
        action("RemoveInfo")->trigger();
        QCOMPARE(m_seen, QStringList({QStringLiteral("TForm6"), QStringLiteral("0")}));
    }

    // One ListBox1 pointer is kept through the case, so each count shows the open window
    // refreshing itself. The count goes 0, 1 (added), 0 (undo), 1 (redo), 0 (undo), and stays 0
    // for the opened menu.
    void languageListIsNotModalAndFollowsTheOpenedMenu()
    {
        // No whenModal is needed: the window is not modal, so trigger() returns while it stays
        // open.
        action("dtd1")->trigger();
        auto *list = m_w->findChild<QWidget *>(QStringLiteral("TForm10"));
        QVERIFY(list && list->isVisible());
        QVERIFY(!list->isModal());
        auto *languages = list->findChild<QListWidget *>(QStringLiteral("ListBox1"));
        QCOMPARE(languages->count(), 0);
        // The list follows the session: a language added shows without asking.
        QVERIFY(m_app->session
                    .addLanguageFile(
                        QStringLiteral("16"),
                        QStringLiteral(QUILLON_TEST_DATA
                                       "/phone/dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"))
                    .ok());
        QCOMPARE(languages->count(), 1);
        QVERIFY(m_app->session.undo().ok());
        QCOMPARE(languages->count(), 0);
        QVERIFY(m_app->session.redo().ok());
        QCOMPARE(languages->count(), 1);
        QVERIFY(m_app->session.undo().ok()); // nothing unsaved: opening asks nothing
        // Opening a menu shows its own languages (none beside the fixture).
        QVERIFY(m_w->openMenuFile(windowtest::kRealMenu));
        QCOMPARE(languages->count(), 0);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WholeDocumentWindowTest)
#include "wholedocumentwindow_qtest.moc"
