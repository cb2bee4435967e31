// Drives the settings window (offscreen) by its controls' object names:
// options change the program's settings at once and tell the windows what
// to redraw, the language list puts a pack's texts into every window, and
// the name list panel reloads, searches and saves uids.txt.
#include "base/setinitable.h"
#include "online/onlinesettings.h"
#include "options/namesync.h"
#include "session/appcontext.h"
#include "ui/online/updatewindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/windowtestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A synchronisation that only records what it was given.
class RecordingSync final : public NameSync
{
public:
    // True lets the window go on to start(); the fixture's own window gets an UnavailableNameSync
    // instead, for the case where it must refuse.
    bool available() const override { return true; }
    // Reports success and sends no signal, so a run stays open until the test itself emits
    // progress() or finished(). That lets a test act in the middle of a run without threads or
    // timing.
    Status start(const QString &list) override
    {
        lists << list;
        return Status::success();
    }
    void stop() override { ++stops; }
    bool running() const override { return isRunning; }
    // Neither start() nor stop() touches this flag. A test sets it by hand to pretend that a run
    // is already in progress, as nameListSaveWaitsForTheRun() does.
    bool isRunning = false;
    // One entry for each start(), so the size is the number of runs begun and at(0) is the exact
    // text the first run was given.
    QStringList lists;
    int stops = 0;
};

// Collects the window title, button texts with their tool tips, label texts and group titles.
// findChildren() searches at every depth and takes hidden controls too, so texts on a closed panel
// are included. The contents of edit fields, memos and combo boxes are not.
QStringList visibleTexts(QWidget *window)
{
    QStringList out{window->windowTitle()};
    for (auto *b : window->findChildren<QAbstractButton *>())
        out << b->text() << b->toolTip();
    for (auto *l : window->findChildren<QLabel *>())
        out << l->text();
    for (auto *g : window->findChildren<QGroupBox *>())
        out << g->title();
    return out;
}

} // namespace

// init() builds a new context, applier and settings window for each test, the window with a
// synchronisation that is not available. Tests that need a run build a second SettingsWindow on
// the same context with a RecordingSync. The folder m_data is shared by all the tests and only
// eng.lng is renewed in it, so a test that needs a certain uids.txt writes it first.
class SettingsWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<UnavailableNameSync> m_noSync;
    std::unique_ptr<LanguageApplier> m_applier;
    std::unique_ptr<SettingsWindow> m_window;

    // Looks only inside the fixture's window. Tests that build their own SettingsWindow reach its
    // controls through its members or call windowtest::control() with that window.
    template<typename T>
    T *child(const char *name)
    {
        return windowtest::control<T>(m_window.get(), name);
    }

private slots:
    void init()
    {
        QVERIFY(m_data.isValid());
        // The folder outlives a single test and QFile::copy() refuses to replace a file, so the
        // old pack has to go before a fresh one can be put in.
        QFile::remove(m_data.filePath(QStringLiteral("eng.lng")));
        QVERIFY(QFile::copy(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng"),
                            m_data.filePath(QStringLiteral("eng.lng"))));
        m_app = std::make_unique<AppContext>();
        m_app->load(m_data.path());
        m_app->strings.choose(m_app->dataFolder, QString());
        m_noSync = std::make_unique<UnavailableNameSync>();
        m_applier = std::make_unique<LanguageApplier>(m_app->strings);
        // Built last because it takes the context, the synchronisation and the applier by
        // reference; all three must exist before it and stay alive as long as it does.
        m_window = std::make_unique<SettingsWindow>(*m_app, *m_noSync, *m_applier);
        m_window->show();
    }

    void cleanup()
    {
        // The window goes before the applier it was given by reference. The context stays until
        // the next init() replaces it.
        m_window.reset();
        m_applier.reset();
    }

    // The table of set.ini keys names the control that shows each key: it
    // exists, and a number's field takes exactly the table's range.
    void everyKeyShownIsInTheWindowWithTheTablesRange()
    {
        for (const setini::Entry &e : setini::kTable) {
            if (!e.shownIn)
                continue;
            // Asked for as a plain QWidget, because the table names controls of several kinds; a
            // missing one fails with its name from the table as the message.
            auto *control = m_window->findChild<QWidget *>(QString::fromLatin1(e.shownIn));
            QVERIFY2(control, e.shownIn);
            // Only number fields have a range to compare. For the other kinds of control it is
            // enough that they exist.
            if (auto *spin = qobject_cast<QSpinBox *>(control)) {
                QCOMPARE(spin->minimum(), e.minimum);
                QCOMPARE(spin->maximum(), e.maximum);
            }
        }
    }

    // The two boxes exclude each other: turning the zip on clears and locks the folder structure
    // box, and turning it off ticks and unlocks it again, in the settings as well as on the
    // screen.
    void zipKeepsTheFolderStructure()
    {
        auto *zip = child<QCheckBox>("CheckBox3");
        auto *structure = child<QCheckBox>("CheckBox4");
        QSignalSpy spy(m_window.get(), &SettingsWindow::changed);
        QTest::mouseClick(zip, Qt::LeftButton);
        QVERIFY(m_app->settings.saveInZip);
        QVERIFY(!structure->isChecked());
        QVERIFY(!structure->isEnabled());
        QTest::mouseClick(zip, Qt::LeftButton);
        QVERIFY(!m_app->settings.saveInZip);
        QVERIFY(structure->isChecked());
        QVERIFY(structure->isEnabled());
        QVERIFY(m_app->settings.structureDir);
        // One signal for each click. The structure box is changed by the window both times, and
        // that must not be announced as a second change.
        QCOMPARE(spy.count(), 2);
    }

    void phoneIconsBoxSwitchesThePictures()
    {
        auto *box = child<QCheckBox>("CheckBox10");
        QCOMPARE(box->text(), QStringLiteral("Значки из MIF телефона"));
        QVERIFY(box->isChecked()); // on by default
        QSignalSpy spy(m_window.get(), &SettingsWindow::changed);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!m_app->settings.phoneIcons);
        QCOMPARE(spy.count(), 1);
        // The outer index picks the emission and the inner one its argument, so this is the kind
        // of change sent by the first click. It tells the other windows what to redraw.
        QCOMPARE(spy.at(0).at(0).value<SettingsWindow::Change>(), SettingsWindow::Change::Pictures);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(m_app->settings.phoneIcons);
        // Only the string table is asked here: the pack is chosen without a call to the applier,
        // so the caption of the box itself is not what is checked.
        m_app->strings.choose(m_app->dataFolder, QStringLiteral("eng.lng"));
        QCOMPARE(m_app->strings.extra(QStringLiteral("TForm2.CheckBox10")),
                 QStringLiteral("Phone's own icons"));
    }

    // The change is announced as Selection rather than Pictures or Layout, since the option alters
    // how the selected element is marked in the text pane and nothing in the grid.
    void plainPaneBoxSetsPlainPane()
    {
        auto *box = child<QCheckBox>("CheckBox11");
        QCOMPARE(box->text(), QStringLiteral("Простая текстовая панель"));
        QVERIFY(!box->isChecked());
        QSignalSpy spy(m_window.get(), &SettingsWindow::changed);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(m_app->settings.plainPane);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<SettingsWindow::Change>(),
                 SettingsWindow::Change::Selection);
    }

    // The server address and the timeout have fields: what is typed goes
    // into [Online]; an address the program cannot use is refused with its
    // reason and nothing is written.
    void serverFieldsWriteTheOnlineSection()
    {
        auto *server = child<QLineEdit>("EditServerBase");
        auto *timeout = child<QSpinBox>("EditTimeoutMs");
        auto *problem = child<QLabel>("LabelServerProblem");
        QVERIFY(server->text().isEmpty());
        QCOMPARE(timeout->value(), 30000);
        server->setText(QStringLiteral("http://192.168.1.10:8765/"));
        // setText() does not send editingFinished(), which Qt emits on Return or when the field
        // loses the focus, so the test sends it. The same goes for setValue() on the timeout
        // below.
        emit server->editingFinished();
        timeout->setValue(5000);
        emit timeout->editingFinished();
        // Read afresh from the data folder, so the checks see what was written to disk and not
        // what the fields hold. The address was typed with a slash at the end and is stored
        // without it.
        OnlineSettings online = OnlineSettings::load(m_app->dataFolder);
        QCOMPARE(online.serverBase, QStringLiteral("http://192.168.1.10:8765"));
        QCOMPARE(online.timeoutMs, 5000);
        // isHidden() asks whether the label itself was hidden, whatever the state of its parents;
        // isVisible() would also be false on a page that is not shown.
        QVERIFY(problem->isHidden());

        server->setText(QStringLiteral("file:///etc/passwd"));
        emit server->editingFinished();
        QVERIFY(!problem->isHidden());
        QVERIFY(!problem->text().isEmpty());
        // Loaded again to show that the refused text left the earlier address in place and did not
        // clear it.
        online = OnlineSettings::load(m_app->dataFolder);
        QCOMPARE(online.serverBase, QStringLiteral("http://192.168.1.10:8765"));
    }

    void gridOptionsChangeAtOnceWithinTheRangeTable()
    {
        // Showing the settings changes none of them.
        QCOMPARE(m_app->settings.defLngId, QStringLiteral("16"));
        // The setting is a string and the field a number: "16" shows as 16. The way back pads to
        // two digits, as the step with 3 at the end of this test shows.
        QCOMPARE(child<QSpinBox>("Edit4")->value(), 16);
        // Setting a control from code sends its change signal too, so comparing the whole settings
        // catches a control that writes back while the window is being filled.
        QCOMPARE(m_app->settings, m_app->loaded.settings);
        QSignalSpy spy(m_window.get(), &SettingsWindow::changed);
        QVERIFY(child<QRadioButton>("RadioButton1")->isChecked());
        // With "3" chosen, a custom count of 6 means 6 per row.
        child<QSpinBox>("Edit5")->setValue(6);
        QVERIFY(child<QRadioButton>("RadioButton5")->isChecked());
        QCOMPARE(m_app->settings.numRow(), 6);
        QTest::mouseClick(child<QRadioButton>("RadioButton8"), Qt::LeftButton);
        // RadioButton8 is the one labelled "Авто", and -1 is how numRow() reports that choice;
        // code that uses the count has to expect it besides positive numbers.
        QCOMPARE(m_app->settings.numRow(), -1);
        // last() looks at the newest emission only, so these checks fix which kind of change a
        // step ends with, not how many signals it sends.
        QCOMPARE(spy.last().at(0).value<SettingsWindow::Change>(), SettingsWindow::Change::Layout);

        auto *size = child<QSpinBox>("SpnImsize");
        QCOMPARE(size->minimum(), 10);
        QCOMPARE(size->maximum(), 512);
        size->setValue(96);
        QCOMPARE(m_app->settings.iconSize, 96);
        // With the automatic size the number field has no say, so it is locked, though 96 was
        // entered just before.
        QTest::mouseClick(child<QRadioButton>("RadioButton6"), Qt::LeftButton);
        QCOMPARE(m_app->settings.iconSizeChoice, IconSizeChoice::Automatic);
        QVERIFY(!size->isEnabled());

        auto *font = child<QSpinBox>("EdtFontSize");
        QCOMPARE(font->maximum(), 72);
        font->setValue(12);
        QCOMPARE(m_app->settings.iconLabelFontSize, 12);
        QCOMPARE(spy.last().at(0).value<SettingsWindow::Change>(),
                 SettingsWindow::Change::Captions);
        QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
        QCOMPARE(m_app->settings.iconLabelFontSize, 8);
        QCOMPARE(child<QLineEdit>("edtfontname")->text(), QStringLiteral("Times New Roman"));

        child<QSpinBox>("Edit2")->setValue(40);
        QCOMPARE(m_app->settings.scrollSpeed, 40);
        QCOMPARE(spy.last().at(0).value<SettingsWindow::Change>(), SettingsWindow::Change::Scroll);
        child<QSpinBox>("Edit4")->setValue(3);
        // 3 becomes "03", always two digits. The lookup options of m_app->dtd must take the new
        // value in the same step, or names would still be looked up in the old language.
        QCOMPARE(m_app->settings.defLngId, QStringLiteral("03"));
        QCOMPARE(m_app->dtd.lookupOptions().defLngId, QStringLiteral("03"));
        QVERIFY(child<QCheckBox>("CheckBox2")->isHidden()); // no Wine here
    }

    void dialectRadiosFollowTheOverride()
    {
        auto *matrix = child<QRadioButton>("RadioButton3");
        QVERIFY(!matrix->isEnabled());
        // A detected dialect moves the radios even while they are disabled: until the override is
        // ticked they only display what was found.
        m_window->showDetectedDialect(MenuDialect::Appshell);
        QVERIFY(child<QRadioButton>("RadioButton4")->isChecked());
        QSignalSpy spy(m_window.get(), &SettingsWindow::dialectChosen);
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QVERIFY(matrix->isEnabled());
        QTest::mouseClick(matrix, Qt::LeftButton);
        // The spy was set up before CheckBox1 was clicked, so a count of one also shows that
        // ticking the override sends no dialect of its own; only the choice of a radio does.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<MenuDialect>(), MenuDialect::Matrix);
        m_window->showDetectedDialect(MenuDialect::Appshell); // fixed by hand: ignored
        QVERIFY(matrix->isChecked());
    }

    void languageReachesEveryWindowAndBack()
    {
        // Another window, built before the change, with a control of the table.
        QWidget main;
        // A bare widget can play the main window because texts are matched by object names, the
        // window's "TForm1" and the control's "Button4", not by class.
        main.setObjectName(QStringLiteral("TForm1"));
        auto *refresh = new QPushButton(QStringLiteral("Обновить"), &main);
        refresh->setObjectName(QStringLiteral("Button4"));
        main.show();

        auto *list = child<QComboBox>("ComboBox1");
        QCOMPARE(list->itemText(0), QStringLiteral("Русский"));
        QCOMPARE(list->itemText(1), QStringLiteral("English"));
        list->setCurrentIndex(1);
        // The window reacts to activated(), the signal of a choice made by the user, and
        // setCurrentIndex() does not send it.
        emit list->activated(1);
        QCOMPARE(m_app->settings.langFile, QStringLiteral("eng.lng"));
        QCOMPARE(refresh->text(), QStringLiteral("Refresh"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(child<QPushButton>("Button13")->text(), QStringLiteral("Save file"));
        // The list includes tool tips and hidden controls, so a bad text is caught even where the
        // window does not show it at the moment.
        for (const QString &text : visibleTexts(m_window.get())) {
            QVERIFY2(!text.contains(QStringLiteral("null")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("str_")), qPrintable(text));
        }
        // A window shown later speaks the chosen language too.
        QWidget later;
        later.setObjectName(QStringLiteral("TForm1"));
        auto *toRoot = new QPushButton(QStringLiteral("В корень"), &later);
        toRoot->setObjectName(QStringLiteral("ToRoot"));
        // The caption is replaced during show(): nothing in the test calls the applier between
        // this line and the check. The names have to be set before it, or there would be nothing
        // to match.
        later.show();
        QCOMPARE(toRoot->text(), QStringLiteral("To root"));

        list->setCurrentIndex(0);
        emit list->activated(0);
        QCOMPARE(m_app->settings.langFile, QString());
        QCOMPARE(refresh->text(), QStringLiteral("Обновить"));
        QCOMPARE(child<QPushButton>("Button13")->text(), QStringLiteral("Сохранить файл"));
        QCOMPARE(child<QRadioButton>("RadioButton8")->text(), QStringLiteral("Авто"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Настройки"));
    }

    // The language is chosen before either window exists, which serves both ways of taking texts.
    // The second half then switches back while both are open, so the captions must also follow a
    // change made after they were built or shown.
    void ownWindowsTakeTheirTextsFromThePack()
    {
        auto *list = child<QComboBox>("ComboBox1");
        list->setCurrentIndex(1);
        emit list->activated(1);
        // One window reads its texts when built, the other takes them from the applier when shown.
        HiddenUidWindow hidden(*m_app);
        hidden.show();
        QNetworkAccessManager network;
        UpdateWindow update(network, m_app->strings);
        update.show();
        // Looking for QAbstractButton lets one helper read push buttons and check boxes alike. It
        // uses the result unchecked, so the name must exist in the window.
        const auto text = [](QWidget *w, const char *name) {
            return w->findChild<QAbstractButton *>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(hidden.windowTitle(), QStringLiteral("Hidden UIDs editor"));
        QCOMPARE(text(&hidden, "Button14"), QStringLiteral("Apply the changes"));
        QCOMPARE(text(&hidden, "CheckBox2"), QStringLiteral("Show the whole text"));
        QCOMPARE(text(&update, "Button2"), QStringLiteral("Cancel"));
        // U+0400 to U+04FF is the Unicode block for Cyrillic; one such character anywhere in a
        // text is enough for a match.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        for (const QString &shown : visibleTexts(&hidden))
            QVERIFY2(!shown.contains(cyrillic), qPrintable(shown));
        QVERIFY2(windowtest::cyrillicTexts(&update).isEmpty(),
                 qPrintable(windowtest::cyrillicTexts(&update).join(u'\n')));

        list->setCurrentIndex(0);
        emit list->activated(0);
        QCOMPARE(text(&hidden, "Button14"), QStringLiteral("Внести изменения"));
        QCOMPARE(text(&update, "Button2"), QStringLiteral("Отмена"));
        // A window built after the switch must start with the Russian title, not only one that was
        // open during it.
        QCOMPARE(HiddenUidWindow(*m_app).windowTitle(),
                 QStringLiteral("Hidden UIds redactor - Редактор списка скрытых юидов"));
    }

    // A window built with the English pack chosen (as at a start in English)
    // says nothing in Russian, its name list's first line included, nor
    // while a synchronisation runs.
    void englishPackLeavesNoRussianText()
    {
        m_app->strings.choose(m_app->dataFolder, QStringLiteral("eng.lng"));
        // choose() is called directly here, not through the language list, so the applier has to
        // be told to take over the pack before the window is built.
        m_applier->applyEverywhere(); // takes the chosen pack's texts
        // The list the run leaves behind (data, not interface text).
        QVERIFY(windowtest::writeFile(m_data.filePath(QStringLiteral("uids.txt")), "0x1:A\r\n"));
        RecordingSync sync;
        // The window keeps working with sync by reference. As locals are destroyed in reverse
        // order, declaring sync first keeps it alive until the window is gone; the other tests
        // follow the same order.
        SettingsWindow window(*m_app, sync, *m_applier);
        window.show();
        // The built-in interface is offered under its own name.
        const QStringList ownLanguage{QStringLiteral("Русский")};
        QTest::mouseClick(windowtest::control<QPushButton>(&window, "Panel3"), Qt::LeftButton);
        QVERIFY(window.nameListPanel->isVisible());
        // This is the list as it stood when init() loaded it, not the file written above. init()
        // does not remove uids.txt, so a test that writes one belongs after this one.
        QCOMPARE(window.nameListMemo->toPlainText(),
                 QStringLiteral("//==list updated on 1.1.1990 00:00:00==//"));
        QUILLON_VERIFY_NO_CYRILLIC(&window, ownLanguage);
        QTest::mouseClick(window.syncButton, Qt::LeftButton);
        QCOMPARE(sync.lists.size(), 1);
        // The error text is a plain Latin "x", so a Cyrillic letter found afterwards can only come
        // from what the window puts around it or from the reloaded state.
        emit sync.finished(Status::failure(windowText(QStringLiteral("x"))));
        QUILLON_VERIFY_NO_CYRILLIC(&window, ownLanguage);
    }

    // A finished run reloads the list from uids.txt unless the memo holds
    // edits the file lacks: those stay and the user is told the file changed.
    void syncFinishKeepsUnsavedEdits_data()
    {
        QTest::addColumn<bool>("editBefore");
        QTest::addColumn<bool>("editDuring");
        QTest::addColumn<bool>("runFails");
        // The expected outcome, not an input: true means the memo must stay as the user left it.
        // Only an edit made while the run is going on leads to that.
        QTest::addColumn<bool>("kept");
        QTest::newRow("untouched") << false << false << false << false;
        QTest::newRow("edited before, run saved them") << true << false << false << false;
        // The memo's edits reach the file before the run starts: a failed
        // run has nothing of them left to lose.
        QTest::newRow("edited before, run failed") << true << false << true << false;
        QTest::newRow("edited during the run") << false << true << false << true;
    }

    // Runs once for each row above. The order follows a real run: the list is loaded, perhaps
    // edited, handed over, perhaps edited again, then the file is rewritten and only after that
    // finished() is sent, since the window reads the file in answer to it.
    void syncFinishKeepsUnsavedEdits()
    {
        QFETCH(bool, editBefore);
        QFETCH(bool, editDuring);
        QFETCH(bool, runFails);
        QFETCH(bool, kept);
        const QString uids = m_data.filePath(QStringLiteral("uids.txt"));
        QVERIFY(windowtest::writeFile(uids, "0x1:A\r\n"));
        RecordingSync sync;
        SettingsWindow window(*m_app, sync, *m_applier);
        window.show();
        // Makes the memo and the file agree at the start, so that only the edits made below count
        // as unsaved.
        QVERIFY(window.reloadNameList());
        QPlainTextEdit *memo = window.nameListMemo;
        if (editBefore)
            memo->setPlainText(QStringLiteral("0x1:A\n0x2:B"));
        QTest::mouseClick(window.syncButton, Qt::LeftButton);
        QCOMPARE(sync.lists.size(), 1);
        if (editDuring)
            memo->appendPlainText(QStringLiteral("0x3:Mine"));
        // Taken after the edit made during the run, so it is the text that must survive in the
        // "kept" case.
        const QString shown = memo->toPlainText();
        // What the run wrote: the list it was given and a server line.
        QVERIFY(windowtest::writeFile(uids, sync.lists.at(0).toUtf8() + "\r\n0x9:Server\r\n"));
        emit sync.finished(runFails ? Status::failure(windowText(QStringLiteral("lost")))
                                    : Status::success());
        if (kept) {
            QCOMPARE(memo->toPlainText(), shown);
            QCOMPARE(window.syncStatusLabel->text(),
                     m_app->strings.extra(QStringLiteral("TForm2.ListChangedOnDisk")));
            // The user's text stays, so loading the file's version must remain possible as a
            // choice of their own.
            QVERIFY(window.loadListButton->isEnabled());
        } else {
            // Only the ending is compared because the rows differ before it: the untouched list
            // reads "0x1:A" and "0x9:Server", while an edit made before the run adds "0x2:B"
            // between them.
            QVERIFY(memo->toPlainText().endsWith(QStringLiteral("\n0x9:Server")));
        }
    }

    void nameListReloadsSearchesAndSaves()
    {
        const QString uids = m_data.filePath(QStringLiteral("uids.txt"));
        QVERIFY(windowtest::writeFile(uids, "0x10005901:Calendar\r\n0x101f4cd2:Contacts\r\n"));
        QVERIFY(m_window->reloadNameList());
        auto *memo = child<QPlainTextEdit>("Memo3");
        // The file ends its lines with CR LF; the memo shows them with a plain line feed and
        // without an empty line at the end.
        QCOMPARE(memo->toPlainText(), QStringLiteral("0x10005901:Calendar\n0x101f4cd2:Contacts"));
        // Disabled while the memo and the file agree. The edit further down must enable it.
        QVERIFY(!child<QPushButton>("Button11")->isEnabled());

        QTest::mouseClick(child<QPushButton>("Panel3"), Qt::LeftButton);
        QVERIFY(child<QWidget>("Panel2")->isVisible());
        QSignalSpy searched(m_window.get(), &SettingsWindow::searchTextChosen);
        child<QLineEdit>("Edit1")->setText(QStringLiteral("CONTACTS"));
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(searched.count(), 1);
        // The search ignores case: "CONTACTS" finds "Contacts", and the selection keeps the
        // spelling of the list.
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("Contacts"));

        memo->setPlainText(QStringLiteral("  0x10005901:Calendar\n0x2000a0b1:Notes\n\n"));
        QVERIFY(child<QPushButton>("Button11")->isEnabled());
        QTest::mouseClick(child<QPushButton>("Button13"), Qt::LeftButton);
        // Saving tidies the text: the two leading spaces and the empty lines are dropped, and both
        // lines end with CR LF, the last one too.
        QCOMPARE(windowtest::readAll(uids),
                 QByteArray("0x10005901:Calendar\r\n0x2000a0b1:Notes\r\n"));
        // The saved list takes effect in the running program at once, with no reload by the test.
        QCOMPARE(m_app->names.applicationName(u"0x2000a0b1"), QStringLiteral("Notes"));
    }

    // The memo follows the session's list: a name learned while the window
    // is open shows, and saving or synchronising applies what the user
    // changed in the memo without dropping that name.
    void theMemoFollowsTheListAndAppliesOnlyTheUsersEdit_data()
    {
        QTest::addColumn<bool>("bySync");
        QTest::newRow("Сохранить файл") << false;
        QTest::newRow("sync") << true;
    }

    // Three lists meet here. The memo started from Calendar and Contacts, the user took Contacts
    // out, and the session now brings Calendar, Contacts and Notes. The user's change is applied
    // to the newer list, which gives Calendar and Notes: the removal holds and the learned name
    // stays.
    void theMemoFollowsTheListAndAppliesOnlyTheUsersEdit()
    {
        QFETCH(bool, bySync);
        const QString uids = m_data.filePath(QStringLiteral("uids.txt"));
        QVERIFY(windowtest::writeFile(uids, "0x10005901:Calendar\r\n0x101f4cd2:Contacts\r\n"));
        RecordingSync sync;
        SettingsWindow window(*m_app, sync, *m_applier);
        window.show();
        QVERIFY(window.reloadNameList());
        QPlainTextEdit *memo = window.nameListMemo;
        // The user takes Contacts out; then a rename elsewhere teaches a name.
        memo->setPlainText(QStringLiteral("0x10005901:Calendar"));
        QVERIFY(windowtest::writeFile(uids, "0x10005901:Calendar\r\n0x101f4cd2:Contacts\r\n"
                                            "0x2000a0b1:Notes\r\n"));
        // The test never tells the window to reload; loading the names in the session is what must
        // bring the memo up to date.
        m_app->session.loadNames(m_app->dataFolder);
        QCOMPARE(memo->toPlainText(), QStringLiteral("0x10005901:Calendar\n0x2000a0b1:Notes"));
        if (bySync) {
            QTest::mouseClick(window.syncButton, Qt::LeftButton);
            // The list for a run is joined with CR LF and has none after the last line, whereas
            // the saved file below ends with one.
            QCOMPARE(sync.lists,
                     QStringList{QStringLiteral("0x10005901:Calendar\r\n0x2000a0b1:Notes")});
        } else {
            QTest::mouseClick(window.saveListButton, Qt::LeftButton);
            QCOMPARE(windowtest::readAll(uids),
                     QByteArray("0x10005901:Calendar\r\n0x2000a0b1:Notes\r\n"));
        }
        QCOMPARE(m_app->names.applicationName(u"0x2000a0b1"), QStringLiteral("Notes"));

        // An untouched memo simply shows the list as it is now.
        QVERIFY(windowtest::writeFile(uids, "0x1:A\r\n"));
        // The edit has been handed over by the save or the start of the run, so the memo counts as
        // untouched and takes the new list whole. In the "sync" row this holds although finished()
        // was never sent.
        m_app->session.loadNames(m_app->dataFolder);
        QCOMPARE(memo->toPlainText(), QStringLiteral("0x1:A"));
    }

    void syncSaysItIsNotAvailableAndSendsNothing()
    {
        QTest::mouseClick(child<QPushButton>("Panel3"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("Button6"), Qt::LeftButton);
        // Compared with the string table and not with a literal, so the wording may change without
        // breaking the test.
        QCOMPARE(child<QLabel>("Label13")->text(),
                 m_app->strings.extra(QStringLiteral("TForm2.SyncUnavailable")));
        // The refusal must leave the controls as they are without a run: starting can be tried
        // again and there is nothing to stop.
        QVERIFY(child<QPushButton>("Button6")->isEnabled());
        QVERIFY(child<QPushButton>("Button7")->isHidden());
    }

    // A run writes uids.txt from the list it started with: a save during the
    // run would be overwritten, so it is refused and the file keeps its text.
    void nameListSaveWaitsForTheRun()
    {
        const QString uids = m_data.filePath(QStringLiteral("uids.txt"));
        QVERIFY(windowtest::writeFile(uids, "0x1:A\r\n"));
        RecordingSync sync;
        sync.isRunning = true;
        SettingsWindow window(*m_app, sync, *m_applier);
        // The memo must differ from the file, or a save that went through would leave the same
        // bytes and the last check would prove nothing.
        window.nameListMemo->setPlainText(QStringLiteral("0x1:A\n0x2:B"));
        // Called directly and not through the button, because the Status carries the reason that
        // is compared below.
        const Status saved = window.saveNameList();
        QVERIFY(!saved);
        QCOMPARE(saved.error(), m_app->strings.extra(QStringLiteral("TForm2.SyncRunning")));
        QCOMPARE(windowtest::readAll(uids), QByteArray("0x1:A\r\n"));
    }

    void syncHandsTheListToTheInterfaceAndStops()
    {
        QVERIFY(windowtest::writeFile(m_data.filePath(QStringLiteral("uids.txt")), "0x1:A\r\n"));
        RecordingSync sync;
        SettingsWindow window(*m_app, sync, *m_applier);
        window.show();
        QVERIFY(window.reloadNameList());
        window.nameListMemo->setPlainText(QStringLiteral("0x1:A\n0x2:B"));
        QTest::mouseClick(window.syncButton, Qt::LeftButton);
        // The unsaved memo text is what goes out, not the file, which still held only "0x1:A" when
        // the memo was edited.
        QCOMPARE(sync.lists, QStringList{QStringLiteral("0x1:A\r\n0x2:B")});
        QVERIFY(!window.syncButton->isEnabled());
        QVERIFY(!window.stopSyncButton->isHidden());
        emit sync.progress(3, 10);
        QCOMPARE(window.syncCountLabel->text(), QStringLiteral("3/10"));
        QTest::mouseClick(window.stopSyncButton, Qt::LeftButton);
        QCOMPARE(sync.stops, 1);
        // The controls return as soon as the user stops: RecordingSync sends no finished() after
        // stop(), so the window must not wait for one.
        QVERIFY(window.syncButton->isEnabled());
        QVERIFY(window.stopSyncButton->isHidden());
    }
};

// QTEST_MAIN supplies main() and runs the private slots as tests in the order they are declared,
// which matters here because they share one data folder.
QTEST_MAIN(SettingsWindowTest)
#include "settingswindow_qtest.moc"
