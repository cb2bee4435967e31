// The settings window beside a real main window (offscreen), both driven by
// object name: each option reaches the grid or the text pane at once, and a
// language choice reaches the main window's texts and menus.
#include "options/namesync.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/online/onlinenamesync.h"
#include "ui/options/associationswindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {
// The tests rely on what this example holds: six tiles under the matrix dialect, the first
// captioned "Контакты", and a "<menu:application" element in the text.
const QString kExample = QStringLiteral(
    QUILLON_TEST_DATA "/../../examples/phone/Private/200113dd/content/matrixmenudata.xml");
} // namespace

// Qt Test runs init() and cleanup() around each test slot, so each test gets a new program
// context, main window and settings window, while m_data lives as long as the test object and
// keeps its files from one test to the next.
class OptionsInMainWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<LanguageApplier> m_language;
    std::unique_ptr<OnlineNameSync> m_sync;
    std::unique_ptr<MainWindow> m_main;
    // Not owned here: the window is built with m_main as its parent and goes with it, so the
    // pointer is good only from init() until cleanup() resets m_main.
    SettingsWindow *m_settings = nullptr;

    // findChild() gives null unless both the name and the type T match, and the callers use the
    // result straight away, so a control renamed or retyped in the window has to be changed in the
    // tests too.
    template<typename T>
    T *inSettings(const char *name)
    {
        return m_settings->findChild<T *>(QString::fromLatin1(name));
    }
    TileGrid *grid() { return m_main->findChild<TileGrid *>(QStringLiteral("ScrollBox2")); }

private slots:
    void init()
    {
        // QFile::copy() never overwrites, and the previous test's copy is still in m_data; without
        // this removal the check below would fail from the second test on.
        QFile::remove(m_data.filePath(QStringLiteral("eng.lng")));
        QVERIFY(QFile::copy(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"),
                            m_data.filePath(QStringLiteral("eng.lng"))));
        m_app = std::make_unique<AppContext>();
        m_app->load(m_data.path());
        m_language = std::make_unique<LanguageApplier>(m_app->strings);
        m_main = std::make_unique<MainWindow>(*m_app);
        // The program's own wiring: the settings window's sync controls
        // drive the main window's online synchronisation.
        m_sync = std::make_unique<OnlineNameSync>(m_main->online()->sync(),
                                                  m_main->online()->sharedFiles(), m_app->strings);
        m_settings = new SettingsWindow(*m_app, *m_sync, *m_language, m_main.get());
        m_main->attachOptionWindows(
            m_settings, new AssociationsWindow(m_app->strings,
                                               associations::Places::forUser(
                                                   m_data.filePath(QStringLiteral("quillon"))),
                                               m_main.get()));
        m_main->resize(700, 600);
        m_main->setExtendedMode(true);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(m_main->openMenuFile(kExample));
        // Opening through the menu action also proves that attachOptionWindows() tied this action
        // to the very window in m_settings.
        m_main->findChild<QAction *>(QStringLiteral("mSettings"))->trigger();
        QVERIFY(m_settings->isVisible());
    }

    void cleanup()
    {
        // The settings window goes down with m_main and was given *m_sync by reference, so m_sync
        // is released only afterwards.
        m_main.reset();
        m_sync.reset();
    }

    // The dialect chosen by hand holds for the open text at once: the
    // example's matrix tags read as appshell give no tiles, and back.
    void dialectChosenByHandRescansTheOpenText()
    {
        QCOMPARE(grid()->count(), 6);
        // The override comes first: the dialect radios are disabled without it, and click() on a
        // disabled button does nothing.
        inSettings<QCheckBox>("CheckBox1")->setChecked(true);
        inSettings<QRadioButton>("RadioButton4")->click();
        QCOMPARE(m_app->document.dialect(), MenuDialect::Appshell);
        QCOMPARE(grid()->count(), 0);
        inSettings<QRadioButton>("RadioButton3")->click();
        QCOMPARE(m_app->document.dialect(), MenuDialect::Matrix);
        QCOMPARE(grid()->count(), 6);
    }

    // With no server in set.ini "sync" says why and starts nothing.
    void syncWithoutServerSaysWhy()
    {
        // Keeps a value from the surrounding environment out of the test. The change is
        // process-wide and is not undone, so it holds for the later tests as well.
        qunsetenv("QUILLON_SERVER_BASE");
        inSettings<QPushButton>("Button6")->click();
        const QString shown = inSettings<QLabel>("Label13")->text();
        QVERIFY2(shown.startsWith(QStringLiteral("No server is set")), qPrintable(shown));
        QVERIFY(!m_main->online()->sync().isSyncRunning());
        QVERIFY(inSettings<QPlainTextEdit>("Memo1")->toPlainText().contains(shown));
    }

    // The MIF manager's "Ассоциации файлов" opens the associations window.
    void mifManagerOpensAssociations()
    {
        m_main->findChild<QAction *>(QStringLiteral("mif1"))->trigger();
        auto *mif = m_main->findChild<QWidget *>(QStringLiteral("TSVGForm"));
        QVERIFY(mif);
        auto *associations = m_main->findChild<QWidget *>(QStringLiteral("TForm11"));
        // Checked before the click, so that the last line passes only if the button opened the
        // window.
        QVERIFY(associations && !associations->isVisible());
        mif->findChild<QPushButton *>(QStringLiteral("Button9"))->click();
        QVERIFY(associations->isVisible());
    }

    void gridOptionsShowAtOnce()
    {
        inSettings<QSpinBox>("SpnImsize")->setValue(40);
        QCOMPARE(grid()->geometry().iconSize, 40);
        QCOMPARE(grid()->tile(0)->picture()->width(), 40);
        QTest::mouseClick(inSettings<QRadioButton>("RadioButton2"), Qt::LeftButton);
        QCOMPARE(grid()->geometry().perRow, 4);
        QCOMPARE(grid()->tile(3)->y(), grid()->tile(0)->y()); // four in the first row
        // With four per row, tile i stands in row i / 4 and column i % 4: tile 4 is row 1, column
        // 0, hence the same x as tile 0 and a greater y.
        QCOMPARE(grid()->tile(4)->x(), grid()->tile(0)->x());
        QVERIFY(grid()->tile(4)->y() > grid()->tile(0)->y());
        inSettings<QSpinBox>("SpnImsize")->setValue(96); // small tiles have their own caption size
        inSettings<QSpinBox>("EdtFontSize")->setValue(15);
        QCOMPARE(grid()->tile(0)->caption()->font().pointSize(), 15);
        QTest::mouseClick(inSettings<QPushButton>("Button3"), Qt::LeftButton); // reset
        QCOMPARE(grid()->tile(0)->caption()->font().pointSize(), 8);
        QCOMPARE(grid()->tile(0)->caption()->font().family(),
                 QFont(QStringLiteral("Times New Roman")).family());
        // The selected element's text in the pane takes the new size.
        auto *pane = m_main->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        const int at = int(pane->toPlainText().indexOf(QStringLiteral("<menu:application")));
        QVERIFY(at >= 0);
        QTextCursor c(pane->document());
        // charFormat() describes the character before the cursor. At "at" that would be the one in
        // front of the element; at + 2 it is the "m" after "<", which belongs to the element.
        c.setPosition(at + 2);
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        inSettings<QSpinBox>("Edit3")->setValue(30);
        // Placed again, since a cursor moves when the text under it is replaced.
        c.setPosition(at + 2);
        QCOMPARE(c.charFormat().fontPointSize(), 30.0);
        inSettings<QSpinBox>("Edit2")->setValue(77);
        QCOMPARE(grid()->options().scrollSpeed, 77);
    }

    // The plain pane marks the element by its background, changing no size.
    void plainPaneMarksWithoutFormatting()
    {
        Settings plain = m_app->settings;
        plain.plainPane = true; // [Settings] PlainPane=-1
        m_app->session.applySettings(plain);
        m_main->selectTile(1, TileGrid::FrameStyle::Normal);
        auto *pane = m_main->findChild<QPlainTextEdit *>(QStringLiteral("Re1"));
        // Finds the first place where the element's opening 30 characters occur, so that opening
        // must not appear earlier in the text; the last check compares the start of the mark with
        // this position.
        const int at = int(pane->toPlainText().indexOf(m_main->selectedElementText().left(30)));
        QVERIFY(at >= 0);
        QTextCursor c(pane->document());
        c.setPosition(at + 2);
        QVERIFY(c.charFormat().fontPointSize() != 14.0);
        // Extra selections are painted over the text and are no part of the document, so they can
        // mark the element without touching its character formats.
        QVERIFY(!pane->extraSelections().isEmpty());
        QCOMPARE(pane->extraSelections().first().cursor.selectionStart(), at);
    }

    void languageReachesTheMainWindowAndItsMenus()
    {
        auto *list = inSettings<QComboBox>("ComboBox1");
        list->setCurrentIndex(1);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the test sends it by hand.
        emit list->activated(1);
        QCOMPARE(m_main->findChild<QPushButton *>(QStringLiteral("Button4"))->text(),
                 QStringLiteral("Refresh"));
        QCOMPARE(m_main->findChild<QMenu *>(QStringLiteral("mFile"))->title(),
                 QStringLiteral("&File"));
        QCOMPARE(m_main->findChild<QAction *>(QStringLiteral("mSettings"))->text(),
                 QStringLiteral("&Settings"));
        QCOMPARE(m_main->findChild<QMenu *>(QStringLiteral("mEdit"))->title(),
                 QStringLiteral("&Edit"));
        QCOMPARE(grid()->tile(0)->caption()->text(), QStringLiteral("Контакты")); // menu text stays
        QCOMPARE(m_main->findChild<QLabel *>(QStringLiteral("label8"))->text(),
                 QStringLiteral("Root folder"));
        QCOMPARE(m_main->findChild<QAction *>(QStringLiteral("mSave"))->text(),
                 QStringLiteral("&Save"));
        list->setCurrentIndex(0);
        emit list->activated(0);
        QCOMPARE(m_main->findChild<QPushButton *>(QStringLiteral("Button4"))->text(),
                 QStringLiteral("Обновить"));
        QCOMPARE(m_main->findChild<QMenu *>(QStringLiteral("mFile"))->title(),
                 QStringLiteral("&Файл"));
        // Every text goes back, the folder title and the new menu items too.
        QCOMPARE(m_main->findChild<QLabel *>(QStringLiteral("label8"))->text(),
                 QStringLiteral("Корневая папка"));
        QCOMPARE(m_main->findChild<QAction *>(QStringLiteral("mSettings"))->text(),
                 QStringLiteral("&Настройки"));
        QCOMPARE(m_main->findChild<QAction *>(QStringLiteral("mSave"))->text(),
                 QStringLiteral("&Сохранить"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without that its meta-object is undefined and the program does not link.
QTEST_MAIN(OptionsInMainWindowTest)
#include "optionsinmainwindow_qtest.moc"
