// Seeded random interleavings of session edits, undo and redo, saves, the
// hidden-UID editor's commands and typing, the properties dialog's hiding
// boxes, the language list's edits, the extended rename's Apply with Esc,
// close or Cancel, the settings window's name list and synchronisations
// against the real local test server:
// after every step each open view shows the session's state (typing not
// yet applied aside), and at the end the files on disk (menu, hidden-UID
// file, languages, uids.txt) are what the session last saved.
#include "../../online/localserver.h"
#include "base/textcodec.h"
#include "edits/properties.h"
#include "online/network/syncrun.h"
#include "online/sharedfiles.h"
#include "options/languagepack.h"
#include "options/namesync.h"
#include "persistence/saving.h"
#include "session/appcontext.h"
#include "ui/edits/propertieswindow.h"
#include "ui/localisation/languagelistwindow.h"
#include "ui/localisation/renamewindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/windowtestsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

using Key = HiddenUidList::ListKey;

// The pool is kept to six so that steps keep meeting the same UID again: hiding one already
// hidden, removing one already gone, typing one a list already holds. Letter case is mixed on
// purpose of coverage, as in 101F4CD2 beside 2000a0b1.
const QStringList kUids = {QStringLiteral("10005901"), QStringLiteral("101F4CD2"),
                           QStringLiteral("2000a0b1"), QStringLiteral("10008D5E"),
                           QStringLiteral("1000590B"), QStringLiteral("20007256")};

// Reads column 1 of the top-level rows from top to bottom, so comparing the result with a list of
// the session checks order and spelling as well as membership.
QStringList tableUids(QTreeWidget *t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(1);
    return out;
}

} // namespace

// Holds one data-driven test and its helpers. The class has no fields: the application, windows,
// server and counters are locals of the test, so each seed starts from fresh ones and nothing
// carries over through the object.
class ViewsFollowSessionTest : public QObject
{
    Q_OBJECT

    template<typename T>
    static T *child(QWidget *w, const char *name)
    {
        return windowtest::control<T>(w, name);
    }
    static void click(QWidget *w, const char *name)
    {
        QWidget *c = child<QWidget>(w, name);
        // A check box reacts only over its indicator and label, and the widget can be wider than
        // both, so its centre may miss. The point is 6 pixels from the left at half height, (6,
        // 10) for a box 20 high. Other widgets are clicked in the middle.
        const QPoint at =
            qobject_cast<QCheckBox *>(c) ? QPoint(6, c->height() / 2) : c->rect().center();
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    // Gives one row per seed, named after the seed, so a failing sequence can be run again alone
    // by its row name. The column type has to stay the one QFETCH asks for in the test.
    void randomStepsKeepEveryViewOnTheSessionsState_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 7u, 2027u, 31337u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }

    // Sets up one session with its windows open, runs 120 random steps with the view checks after
    // each, then saves and compares the disk with the session. A step needs no expected result of
    // its own, because the checks compare views with whatever state the session reached.
    void randomStepsKeepEveryViewOnTheSessionsState()
    {
        QFETCH(quint32, seed);
        // A fixed seed replays the same draws. The steps share this one generator, so adding,
        // removing or reordering a draw anywhere changes what an existing seed does afterwards.
        QRandomGenerator random(seed);
        // One folder is the application's data with uids.txt, the other a copy of the example
        // phone, so saving leaves the example itself untouched. Both are declared before the
        // application and windows and therefore are removed after those are destroyed.
        QTemporaryDir data, files;
        QVERIFY(windowtest::copyTree(windowtest::kExampleContent + QStringLiteral("/../../.."),
                                     files.path()));
        auto app = windowtest::startApp(data.path());
        const QString uids = data.filePath(QStringLiteral("uids.txt"));
        QVERIFY(windowtest::writeFile(uids, "0x10005901:Calendar\r\n"));
        // The application was started before uids.txt was written, so the names are loaded
        // explicitly here.
        app->session.loadNames(app->dataFolder);
        const OpenReport opened = app->session.open(files.path());
        QVERIFY2(opened.menuOpened,
                 qPrintable(messages::renderAll(opened.messages, QStringLiteral("\n"))));
        QVERIFY(app->hidden.hasKeyALine());

        // No box shows: each takes Ok (a Yes/No question No) unless a step says otherwise.
        windowtest::AnsweredBoxes boxes;
        // The editor, the settings and the language list stay alive through all steps, since the
        // point is that an open view follows changes made elsewhere. They are declared after the
        // application they refer to and so are destroyed before it.
        HiddenUidWindow editor(*app);
        editor.show();
        UnavailableNameSync noSync;
        LanguageApplier applier(app->strings);
        SettingsWindow settings(*app, noSync, applier);
        settings.show();
        // Fills the memo before the first step; the check after that step already expects it to
        // equal the session's names unless the step typed there.
        QVERIFY(settings.reloadNameList());

        LanguageListWindow languages(app->session, app->strings);
        languages.pickFile = [] { return QString(); };
        languages.show();
        languages.refresh();

        // The name-list server: each synchronisation finds one new line there.
        LocalServer server;
        // The file must exist before the first synchronisation step, which reads it and writes it
        // back with one line more.
        server.write(QStringLiteral("uids.txt"), QByteArray());
        QVERIFY(server.start());
        SharedFiles shared;
        // Counts of synchronisations and of renames that took effect. Both must be above zero at
        // the end, so a seed that misses either path fails instead of passing without testing it.
        int served = 0;
        int renamed = 0;

        // Each flag says that a memo may hold text not yet applied, which suspends the exact
        // comparison of that memo. A step that applies the text must clear its flag, or the
        // comparison stays off.
        bool editorTyped = false, settingsTyped = false;
        int learned = 0;
        // Collects the action numbers so far, as in "3 10 5 ", and is printed with a failed check
        // to show the path that led there.
        QString log;
        auto uid = [&] { return kUids[int(random.bounded(kUids.size()))]; };
        for (int step = 0; step < 120; ++step) {
            // Draws 0 to 15. Number 11 has no case of its own and goes to the default branch,
            // which saves.
            const int action = int(random.bounded(16));
            log += QString::number(action) + u' ';
            switch (action) {
            case 0:
                (void)app->session.hideUid(uid(), random.bounded(2) == 0,
                                           HiddenUidList::Kind::Matrix);
                break;
            case 1:
                (void)app->session.unhideUid(uid());
                break;
            case 2: { // typing in a raw list, not applied yet
                QPlainTextEdit *memo =
                    child<QPlainTextEdit>(&editor, random.bounded(2) ? "Memo1" : "Memo2");
                // Empty parts are skipped so that an empty memo gives no entries rather than one
                // blank one. With entries present, one is removed about half the time; otherwise a
                // UID is appended, possibly one already there.
                QStringList entries = memo->toPlainText().split(u',', Qt::SkipEmptyParts);
                if (!entries.isEmpty() && random.bounded(2))
                    entries.removeAt(int(random.bounded(entries.size())));
                else
                    entries << uid();
                memo->setPlainText(entries.join(u','));
                editorTyped = true;
                break;
            }
            case 3: { // add or move through the buttons
                child<QLineEdit>(&editor, "Edit2")->setText(QStringLiteral("0x") + uid());
                const char *button = random.bounded(2) ? "Button2" : "Button3";
                // A command applies what was typed first (typing the UID may
                // not: the same UID again evaluates nothing).
                if (child<QPushButton>(&editor, button)->isEnabled()) {
                    click(&editor, button);
                    editorTyped = false;
                }
                break;
            }
            case 4:
                child<QLineEdit>(&editor, "Edit2")->setText(QStringLiteral("0x") + uid());
                // The button may be disabled for the UID drawn. Then no command runs, and the flag
                // keeps its value because typed text may still be waiting.
                if (child<QPushButton>(&editor, "Button4")->isEnabled()) {
                    click(&editor, "Button4");
                    editorTyped = false;
                }
                break;
            // The result is dropped because a refusal is a normal outcome: there may be nothing to
            // undo, or the last step may be the barrier a synchronisation leaves.
            case 5:
                (void)app->session.undo();
                break;
            case 6:
                (void)app->session.redo();
                break;
            case 7: { // the properties dialog on a shortcut: a hiding box, then a way out
                const FolderState shown = app->session.shownFolder();
                // Collects positions in shown.tiles, not a count of shortcuts: with a folder at 0
                // and shortcuts at 1 and 2 it holds 1 and 2. The dialog gets the same folder
                // state, so the position means the same tile there.
                QList<int> items;
                for (int i = 0; i < shown.tiles.size(); ++i) {
                    if (shown.tiles[i].kind == ElementKind::Item)
                        items << i;
                }
                if (items.isEmpty())
                    break;
                PropertiesWindow dialog(*app, shown, items[int(random.bounded(items.size()))],
                                        QStringLiteral("Tile"));
                // Questions raised by the dialog are answered Yes. The answer is static state, not
                // part of this dialog, which is why the language step sets its own.
                MessageBox::setAnswering(true, QMessageBox::Yes);
                dialog.show();
                click(&dialog, random.bounded(2) ? "CheckBox3" : "CheckBox4");
                switch (random.bounded(3)) {
                case 0:
                    click(&dialog, "Button4");
                    break;
                case 1:
                    click(&dialog, "Button5");
                    break;
                default:
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                }
                break;
            }
            case 8: { // closing applies what was typed (and nothing else)
                // With nothing typed, closing must leave the text exactly as it was. With typed
                // text a change is expected, so only the general checks after the step apply.
                const QString before = app->hidden.text();
                editor.close();
                if (!editorTyped)
                    QVERIFY2(app->hidden.text() == before, qPrintable(log));
                // Later steps click and type in the editor, so it is shown again at once.
                editor.show();
                editorTyped = false;
                break;
            }
            case 9: { // typing in the name list, not applied yet
                QPlainTextEdit *memo = settings.nameListMemo;
                // The step number makes the line unique: step 7 adds "0x20000007:Typed". Learned
                // names start with 0x3 and served ones with 0x4, so the three kinds cannot
                // collide.
                memo->setPlainText(memo->toPlainText() +
                                   QStringLiteral("\n0x2%1:Typed").arg(step, 7, 10, QChar(u'0')));
                settingsTyped = true;
                break;
            }
            case 10: { // a name learned elsewhere (a rename, a synchronisation)
                // The new line is added to what the file holds now, so lines written by earlier
                // saves and synchronisations remain.
                QByteArray bytes = windowtest::readAll(uids);
                bytes +=
                    QStringLiteral("0x3%1:Learned\r\n").arg(++learned, 7, 10, QChar(u'0')).toUtf8();
                QVERIFY(windowtest::writeFile(uids, bytes));
                if (random.bounded(2)) {
                    app->session.loadNames(app->dataFolder);
                } else {
                    // A real synchronisation writes the file (merging, under
                    // its lock); the session takes the list as a barrier.
                    server.write(QStringLiteral("uids.txt"),
                                 server.read(QStringLiteral("uids.txt")) +
                                     QStringLiteral("0x4%1:Served\r\n")
                                         .arg(++served, 7, 10, QChar(u'0'))
                                         .toUtf8());
                    SyncOptions options;
                    options.dataFolder = app->dataFolder;
                    options.online.serverBase = server.base();
                    options.online.timeoutMs = 5000;
                    // These are the names the session holds, taken without reloading the file just
                    // extended. The learned line is thus known only to the file and the served
                    // line only to the server, and the checks below demand both afterwards.
                    options.nameLines = app->names.uidLines();
                    options.text = [&app](int n) { return app->strings.str(n); };
                    SyncRun run(std::move(options), shared);
                    const SyncOutcome synced = run.run();
                    QVERIFY2(!synced.nameListFailed, qPrintable(app->strings.text(synced.failure)));
                    // The run has returned by now and its outcome is checked, so the session takes
                    // over a finished list.
                    QVERIFY(app->session.takeSynchronisedNames());
                    const QString menu = app->document.text();
                    // Undo straight after a synchronisation must be refused with the barrier
                    // message naming it, and the menu text must stay as it was.
                    const Status back = app->session.undo();
                    QVERIFY(!back);
                    QVERIFY2(back.message() == Message(msg::SessionUndoBarrier,
                                                       Message(editnames::kSynchronised)),
                             qPrintable(back.error()));
                    QCOMPARE(app->document.text(), menu);
                }
                break;
            }
            case 12:   // a language's text typed, and applied or not
            case 13: { // (the list's Save is one undoable command)
                if (languages.languageList->count() == 0)
                    break;
                languages.languageList->setCurrentRow(
                    int(random.bounded(languages.languageList->count())));
                // Both places marked %1 take the same step number, so step 5 adds qtn_step_5 with
                // the text "Шаг 5" and no two steps add the same entry.
                languages.memo->appendPlainText(
                    QStringLiteral("<!ENTITY qtn_step_%1 \"Шаг %1\">").arg(step));
                // Action 13 leaves the text unsaved, so later steps also run while the language
                // memo holds pending typing.
                if (action == 12)
                    QTest::mouseClick(languages.saveButton, Qt::LeftButton);
                break;
            }
            case 14: { // a new language, or one dropped (its file stays)
                MessageBox::setAnswering(true, QMessageBox::No);
                // An empty list always leads to a new language, so the removal branch has a row to
                // choose. Only three numbers are offered, so one already used comes up again.
                if (random.bounded(2) || languages.languageList->count() == 0) {
                    const QString numbers[] = {QStringLiteral("02"), QStringLiteral("03"),
                                               QStringLiteral("93")};
                    MessageBox::setNextText(numbers[random.bounded(3)]);
                    QTest::mouseClick(languages.newButton, Qt::LeftButton);
                } else {
                    languages.languageList->setCurrentRow(
                        int(random.bounded(languages.languageList->count())));
                    QTest::mouseClick(languages.removeButton, Qt::LeftButton);
                }
                break;
            }
            case 15: { // the extended rename: an Apply, then Esc, the close button or Cancel
                RenameWindow rename;
                rename.openRename(windowtest::officeFolderRenameSetup(), &app->session);
                rename.show();
                auto *identifier = child<QLineEdit>(&rename, "Edit4");
                identifier->setFocus();
                identifier->setText(QStringLiteral("qtn_apps_step_%1").arg(step));
                // The history position is compared around Apply, so only an Apply that moved it
                // counts as a rename.
                const int before = app->session.history().index();
                click(&rename, "Button3"); // Apply
                renamed += app->session.history().index() != before;
                const int way = int(random.bounded(3));
                if (way == 0)
                    QTest::keyClick(&rename, Qt::Key_Escape);
                else if (way == 1)
                    rename.close();
                else
                    click(&rename, "Button7"); // Cancel
                // Whichever way out was drawn, the window must be gone.
                QVERIFY(!rename.isVisible());
                break;
            }
            default:
                if (random.bounded(2)) {
                    // Saving applies the typed lines to the name list, so from here the memo must
                    // equal it again.
                    QTest::mouseClick(settings.saveListButton, Qt::LeftButton);
                    settingsTyped = false;
                } else {
                    QVERIFY(app->session.saveInPlace());
                }
            }

            // The tables always show the session's lists; the memos do
            // while nothing typed waits in them.
            const QString at = QStringLiteral("seed %1, steps %2 [memo1 %3 | list %4 | text %5]")
                                   .arg(seed)
                                   .arg(log, child<QPlainTextEdit>(&editor, "Memo1")->toPlainText(),
                                        app->hidden.listEntries(Key::KeyA).join(u','),
                                        app->hidden.listText(Key::KeyA));
            // The numbering crosses over: ListView1 and Memo2 show the Key8 list, while ListView2
            // and Memo1 show KeyA. The tables are compared even while typing waits in the memos.
            QVERIFY2(tableUids(child<QTreeWidget>(&editor, "ListView1")) ==
                         app->hidden.listEntries(Key::Key8),
                     qPrintable(at));
            QVERIFY2(tableUids(child<QTreeWidget>(&editor, "ListView2")) ==
                         app->hidden.listEntries(Key::KeyA),
                     qPrintable(at));
            if (!editorTyped) {
                QVERIFY2(child<QPlainTextEdit>(&editor, "Memo1")->toPlainText() ==
                             app->hidden.listEntries(Key::KeyA).join(u','),
                         qPrintable(at));
                QVERIFY2(child<QPlainTextEdit>(&editor, "Memo2")->toPlainText() ==
                             app->hidden.listEntries(Key::Key8).join(u','),
                         qPrintable(at));
            }
            // The editor's name list is the name list, bold where listed.
            QListWidget *names = child<QListWidget>(&editor, "ListBox1");
            // Only lines containing "0x" are counted, so other lines of the name list are not
            // expected as entries. Below, mid(2, 8) cuts the UID out of an entry:
            // "0x10005901:Calendar" gives "10005901".
            QVERIFY2(names->count() == app->names.uidLines().filter(QStringLiteral("0x")).size(),
                     qPrintable(at));
            for (int i = 0; i < names->count(); ++i)
                QVERIFY2(names->item(i)->font().bold() ==
                             app->hidden.containsUid(names->item(i)->text().mid(2, 8)),
                         qPrintable(at + names->item(i)->text()));
            // The language list is the session's; an untyped memo shows
            // its language as the session holds it.
            QVERIFY2(languages.languageList->count() == app->dtd.size(), qPrintable(at));
            const int row = languages.languageList->currentRow();
            // An enabled Save button marks text not yet saved, so no separate flag is kept for
            // this memo. Row -1 means that no language is selected.
            if (row >= 0 && !languages.saveButton->isEnabled())
                QVERIFY2(languages.memo->toPlainText() ==
                             app->dtd.language(row).lines().join(u'\n'),
                         qPrintable(at));
            // Every learned and every synchronised name shows in the list
            // memo, typed lines or not.
            for (int k = 1; k <= learned; ++k)
                QVERIFY2(settings.nameListMemo->toPlainText().contains(
                             QStringLiteral("0x3%1:Learned").arg(k, 7, 10, QChar(u'0'))),
                         qPrintable(at));
            for (int k = 1; k <= served; ++k)
                QVERIFY2(app->names.uidLines().contains(
                             QStringLiteral("0x4%1:Served").arg(k, 7, 10, QChar(u'0'))) &&
                             settings.nameListMemo->toPlainText().contains(
                                 QStringLiteral("0x4%1:Served").arg(k, 7, 10, QChar(u'0'))),
                         qPrintable(at));
            // Without pending typing the memo must match line for line; with it, only the searches
            // above for learned and served names apply.
            if (!settingsTyped)
                QVERIFY2(settings.nameListMemo->toPlainText() == app->names.uidLines().join(u'\n'),
                         qPrintable(at));
        }

        QVERIFY2(served > 0, "the seed ran no synchronisation");
        QVERIFY2(renamed > 0, "the seed applied no extended rename");
        // What is on disk is what the session saved last.
        editor.close();
        // The editor was closed first, which applies any typing left in it, so this save includes
        // it.
        QVERIFY(app->session.saveInPlace());
        // A separate list reads the file back, so the comparison rests on what was written and not
        // on the session's memory.
        HiddenUidList read;
        QVERIFY(read.loadFile(app->session.hiddenUidTarget()));
        QCOMPARE(read.text(), app->hidden.text());
        QCOMPARE(windowtest::readAll(app->document.path()),
                 saving::menuFileBytes(app->document.text()));
        const Result<QStringList> listed = textcodec::readTextLines(uids);
        QVERIFY(listed);
        // Lines still only typed in the settings memo do not matter here, since the file is
        // compared with the session's names and not with the memo.
        QCOMPARE(listed.value(), app->names.uidLines());
        // Goes through the languages the session still has; the file of a dropped one is not
        // compared.
        for (const DtdLanguage &l : app->dtd.languages())
            QVERIFY2(windowtest::readAll(l.path) == saving::DtdFile::of(l).fileBytes(),
                     qPrintable(l.path));
    }
};

// Provides main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ViewsFollowSessionTest)
#include "viewsfollowsession_qtest.moc"
