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

class WholeDocumentWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    MainWindow *m_w = nullptr;
    QStringList m_seen;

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
        QTimer::singleShot(0, this, [this, answer] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) {
                m_seen << QStringLiteral("<none>");
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(w);
            m_seen << (box ? box->text() : w->objectName());
            answer(w);
        });
    }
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
        m_seen.clear();
    }

    void cleanup()
    {
        delete m_w;
        m_app.reset();
    }

    void ctrlNWithEmptyPanesCreatesANewFile()
    {
        whenModal([this](QWidget *wizard) {
            wizard->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->click();
            wizard->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
        });
        QTest::keyClick(m_w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_seen, QStringList{QStringLiteral("TForm8")});
        QCOMPARE(m_app->document.text(), newfile::menuTemplate(MenuDialect::Appshell));
        QVERIFY(!m_app->document.isMatrix());
        QVERIFY(m_app->document.modified());
        QVERIFY(m_app->hidden.isChanged());
        QCOMPARE(m_w->pathBox->currentText(), QStringLiteral("appshelldata.xml"));
        QVERIFY(m_w->textPane->toPlainText().startsWith(QStringLiteral("<?xml")));

        // The menu item names its key.
        QVERIFY(action("NewMenuFile")->text().endsWith(QStringLiteral("    (Ctrl+N)")));
    }

    // Cancel of the save question stops the new file: the edits and their
    // undo stay, and the wizard never shows.
    void cancelOfTheSaveQuestionKeepsTheDocument()
    {
        QVERIFY(m_w->openMenuFile(windowtest::kExample));
        windowtest::editWithoutChangingTiles(*m_app);
        const QString edited = m_app->document.text();
        whenModal([](QWidget *box) {
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
        });
        action("NewMenuFile")->trigger();
        QCOMPARE(m_seen.size(), 1);
        QVERIFY(!m_seen.contains(QStringLiteral("TForm8")));
        QCOMPARE(m_app->document.text(), edited);
        QVERIFY(m_app->document.modified());
        QVERIFY(m_app->session.history().canUndo());
        QCOMPARE(m_w->pathBox->currentText(), windowtest::kExample);
    }

    // A hidden-UID list of the user's is offered to be kept, and Yes keeps it.
    void convertKeepsTheReplacedHiddenListWhenAsked()
    {
        QTemporaryDir dir;
        const QString menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QVERIFY(QFile::copy(windowtest::kRealMenu, menu));
        HiddenUidList own;
        own.loadTemplate(HiddenUidList::Kind::Matrix);
        QVERIFY(own.hideUid(u"0x10005901", false, HiddenUidList::Kind::Matrix).ok());
        QFile hidden(dir.filePath(HiddenUidList::kFileName));
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.write(HiddenUidList::toByteForm(own.text()));
        hidden.close();
        QVERIFY(m_w->openMenuFile(menu));
        QCOMPARE(m_app->hidden.text(), own.text());

        whenModal([this](QWidget *question) {
            whenModal([this](QWidget *keep) {
                QCOMPARE(keep->objectName(), QStringLiteral("KeepHiddenQuestion"));
                whenModal([](QWidget *done) { close(done); });
                qobject_cast<QMessageBox *>(keep)->button(QMessageBox::Yes)->click();
            });
            QVERIFY(qobject_cast<QMessageBox *>(question)->text().contains(
                QStringLiteral("список скрытых UID")));
            qobject_cast<QMessageBox *>(question)->button(QMessageBox::Yes)->click();
        });
        action("ConvertFile")->trigger();
        QCOMPARE(m_seen.size(), 3);
        QCOMPARE(m_seen[2],
                 messages::render(Message(msg::ConvertToAppshell), MessageLanguage::Russian));
        QVERIFY(!m_app->document.isMatrix());
        QCOMPARE(m_app->session.keptHiddenList(), own.text());
    }

    void convertInfoAndCleaning()
    {
        QVERIFY(m_w->openMenuFile(windowtest::kRealMenu));
        const int tiles = m_w->grid()->count();
        // The question names what goes; No converts nothing.
        whenModal([](QWidget *box) { close(box); });
        action("ConvertFile")->trigger();
        QCOMPARE(m_seen.size(), 1);
        QVERIFY(m_seen[0].startsWith(
            messages::render(Message(msg::ConvertQuestion), MessageLanguage::Russian) + u'\n' +
            messages::render(Message(msg::ConvertLosesHeading), MessageLanguage::Russian)));
        QVERIFY(m_seen[0].contains(QStringLiteral("флаги flags=\"hidden\": ")));
        QVERIFY(m_app->document.isMatrix());
        QVERIFY(!m_app->document.modified());
        m_seen.clear();
        whenModal([this](QWidget *box) {
            QCOMPARE(box->objectName(), QStringLiteral("ConvertQuestion"));
            whenModal([](QWidget *done) { close(done); });
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        });
        action("ConvertFile")->trigger();
        QCOMPARE(m_seen.mid(1), QStringList{messages::render(Message(msg::ConvertToAppshell),
                                                             MessageLanguage::Russian)});
        m_seen = m_seen.mid(1);
        QVERIFY(!m_app->document.isMatrix());
        QVERIFY(m_app->document.path().endsWith(QStringLiteral("/appshelldata.xml")));
        QVERIFY(m_app->dtd.isEmpty());
        QVERIFY(m_app->document.modified());
        QVERIFY(m_w->grid()->count() > 0 && m_w->grid()->count() <= tiles);

        whenModal([](QWidget *box) { close(box); });
        action("AboutFile")->trigger();
        QVERIFY(m_seen.last().startsWith(
            QStringLiteral("File info\nFiletype: appshellmenudata\nNumber of Folders: ")));

        whenModal([this](QWidget *w) {
            m_seen << QString::number(w->findChild<QListWidget *>(QStringLiteral("CheckListBox1"))
                                          ->item(0)
                                          ->flags()
                                          .testFlag(Qt::ItemIsEnabled));
            close(w);
        });
        action("RemoveInfo")->trigger();
        QCOMPARE(m_seen.mid(2), QStringList({QStringLiteral("TForm6"), QStringLiteral("0")}));
    }

    void languageListIsNotModalAndFollowsTheOpenedMenu()
    {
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

QTEST_MAIN(WholeDocumentWindowTest)
#include "wholedocumentwindow_qtest.moc"
