// Drives the cleaning window (offscreen) by its controls' object names over
// a session on a real menu: the categories by dialect, the counters through
// every way of checking, and Delete as one undoable session command.
#include "options/languagepack.h"
#include "session/session.h"
#include "ui/options/languageapplier.h"
#include "ui/wholedocument/cleaningwindow.h"
#include "ui/windowtestsupport.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Each test opens a fresh copy of a real menu in a Session, shows the cleaning window over it and
// clicks its buttons, then compares lists, labels and message boxes with the session's state.
// window() sets up the strings, the session and the copy; make() only builds a window over the
// session already there, so a test may change the document in between. The window reaches the
// session through a scan callback and a clean callback. Both refer to the Session object itself,
// so a window must not be used once a later window() call has replaced that session.
class CleaningWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LanguagePack m_strings;
    std::unique_ptr<Session> m_session;
    // One test object runs all the slots in order, and recordBoxes() only appends, so texts of an
    // earlier test stay here until a test clears them.
    QStringList m_messages;

    std::unique_ptr<CleaningWindow> window(bool english = false)
    {
        m_strings.loadBuiltIn();
        // Failures in this helper end the program through qFatal(), since QVERIFY expands to a
        // plain return and cannot stand in a function that returns a value.
        if (english && !m_strings.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")))
            qFatal("no English pack");
        m_session = std::make_unique<Session>();
        const QString menu = m_dir.filePath(QStringLiteral("matrixmenudata.xml"));
        // QFile::copy() refuses to overwrite, so the copy made by the previous test has to go
        // first.
        QFile::remove(menu);
        if (!QFile::copy(windowtest::kRealMenu, menu))
            qFatal("cannot copy the menu");
        // QFile::copy() hands on the permissions of its source, and the fixtures are read-only.
        QFile::setPermissions(menu, QFile::ReadOwner | QFile::WriteOwner);
        m_session->loadNames(m_dir.filePath(QStringLiteral("data")), {}, false);
        if (!m_session->open(menu).menuOpened)
            qFatal("menu not opened");
        return make();
    }

    // The document's dialect is handed over on construction, so the menu must be open by now, and
    // a window made before a conversion does not learn of the new dialect.
    std::unique_ptr<CleaningWindow> make()
    {
        Session &s = *m_session;
        auto w = std::make_unique<CleaningWindow>(
            s.document().dialect(),
            [&s](const bool(&c)[cleaning::kCategoryCount]) { return s.scanForCleaning(c); },
            [&s](const QList<cleaning::Entry> &chosen) -> Result<int> {
                // The window needs only the number of entries removed; a refusal travels on with
                // its status instead of a count.
                const auto cleaned = s.clean(chosen);
                if (!cleaned)
                    return Result<int>::failure(cleaned.status());
                return cleaned.value().count;
            },
            m_strings);
        windowtest::recordBoxes(m_messages);
        w->show();
        return w;
    }

    // Reads the last space-separated word of a label, so "Выделено записей: 12" gives 12. A last
    // word that is no number gives 0.
    static int labelNumber(QWidget *w, const char *name)
    {
        return windowtest::control<QLabel>(w, name)->text().section(u' ', -1).toInt();
    }

private slots:
    void countersFollowEveryWayOfChecking()
    {
        auto w = window();
        QCOMPARE(w->objectName(), QStringLiteral("TForm6"));
        auto *categories = windowtest::control<QListWidget>(w.get(), "CheckListBox1");
        for (int c = 0; c < 5; ++c)
            QCOMPARE(categories->item(c)->checkState(), Qt::Checked);
        windowtest::control<QPushButton>(w.get(), "Button1")->click();

        auto *flagged = windowtest::control<QTreeWidget>(w.get(), "ListView1");
        auto *listed = windowtest::control<QTreeWidget>(w.get(), "ListView3");
        auto *unnamed = windowtest::control<QTreeWidget>(w.get(), "ListView2");
        auto *comments = windowtest::control<QListWidget>(w.get(), "CheckListBox5");
        const int total = flagged->topLevelItemCount() + listed->topLevelItemCount() +
                          unnamed->topLevelItemCount() + comments->count();
        // Without these two lower bounds the comparisons below could hold with empty lists, as 0
        // equal to 0.
        QVERIFY(comments->count() > 10);
        QVERIFY(unnamed->topLevelItemCount() > 0);
        QCOMPARE(labelNumber(w.get(), "Label8"), total);
        // After a scan only the comments start out checked, while the other three lists add to the
        // total in Label8 alone.
        QCOMPARE(labelNumber(w.get(), "Label9"), comments->count());
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label9")->text().section(u':', 0, 0),
                 QStringLiteral("Выделено записей"));

        windowtest::control<QPushButton>(w.get(), "Button8")->click();
        QCOMPARE(labelNumber(w.get(), "Label9"), 0);
        windowtest::control<QPushButton>(w.get(), "Button9")->click();
        QCOMPARE(labelNumber(w.get(), "Label9"), unnamed->topLevelItemCount());
        // The unnamed entries are still checked from Button9. The label can equal the comment
        // count only if Button10 takes them off before Button5 checks the comments.
        windowtest::control<QPushButton>(w.get(), "Button10")->click();
        windowtest::control<QPushButton>(w.get(), "Button5")->click();
        QCOMPARE(labelNumber(w.get(), "Label9"), comments->count());
        // The signal is emitted directly, so no mouse position is needed; the window's handler
        // unchecks the one entry, and label and checkedCount() must agree on it.
        emit comments->itemDoubleClicked(comments->item(0));
        QCOMPARE(labelNumber(w.get(), "Label9"), comments->count() - 1);
        QCOMPARE(w->checkedCount(), comments->count() - 1);
    }

    void deleteIsOneUndoableCommandAndScansAgain()
    {
        auto w = window();
        const QString before = m_session->document().text();
        windowtest::control<QPushButton>(w.get(), "Button1")->click();
        auto *comments = windowtest::control<QListWidget>(w.get(), "CheckListBox5");
        // Read before deleting, because the new scan afterwards refills the lists and the number
        // is needed for the expected message.
        const int checked = w->checkedCount();
        QVERIFY(checked > 0);
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].startsWith(
            QStringLiteral("Выполнено! Было удалено %1 записей\n").arg(checked)));
        QCOMPARE(comments->count(), 0);
        QCOMPARE(m_session->history().undoName(), Message(editnames::kClean));
        QVERIFY(m_session->document().modified());
        // A single undo must bring back the exact text, which shows that all the removals went in
        // as one command.
        QVERIFY(m_session->undo());
        QCOMPARE(m_session->document().text(), before);
    }

    void appshellHasNoFlagCategories()
    {
        auto w = window();
        QVERIFY(m_session->convert());
        // The first window served only to set up the session; this one is built from the converted
        // document's dialect.
        w = make();
        auto *categories = windowtest::control<QListWidget>(w.get(), "CheckListBox1");
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(categories->item(c)->checkState(), Qt::Unchecked);
            QVERIFY(!(categories->item(c)->flags() & Qt::ItemIsEnabled));
        }
        QVERIFY(!windowtest::control<QTreeWidget>(w.get(), "ListView1")->isVisible());
        QVERIFY(!windowtest::control<QPushButton>(w.get(), "Button3")->isVisible());
        windowtest::control<QPushButton>(w.get(), "Button1")->click();
        QCOMPARE(windowtest::control<QTreeWidget>(w.get(), "ListView1")->topLevelItemCount(), 0);
        // Unnamed applications are found in the appshell notation too.
        QVERIFY(windowtest::control<QTreeWidget>(w.get(), "ListView2")->topLevelItemCount() > 0);
    }

    // With the English pack the window shows no Russian text (its categories
    // included), nor the message after a deletion.
    // The built-in Russian interface shows its buttons in Russian too.
    void russianInterfaceShowsRussianButtons()
    {
        auto w = window();
        LanguageApplier applier(m_strings);
        // window() showed it before the applier existed, so it is shown again for the applier to
        // set its texts.
        w->hide();
        w->show();
        // Every category is shown whole, without scrolling.
        auto *categories = windowtest::control<QListWidget>(w.get(), "CheckListBox1");
        for (int c = 0; c < categories->count(); ++c) {
            // visualItemRect() is in viewport coordinates, so an item that needs scrolling falls
            // outside the viewport's rectangle.
            const QRect shown = categories->visualItemRect(categories->item(c));
            QVERIFY2(categories->viewport()->rect().contains(shown),
                     qPrintable(categories->item(c)->text()));
        }
        for (const char *name : {"Button1", "Button3", "Button11", "Button4", "Button6", "Button7",
                                 "Button9", "Button10", "Button5", "Button8", "Button2"}) {
            const QString text = windowtest::control<QPushButton>(w.get(), name)->text();
            QVERIFY2(windowtest::hasCyrillic(text), qPrintable(QLatin1String(name) + u' ' + text));
        }
    }

    void englishPackLeavesNoRussianText()
    {
        // The deletion test leaves its message here, and exactly one is expected below.
        m_messages.clear();
        auto w = window(true);
        LanguageApplier applier(m_strings); // as the editor has it: texts set on showing
        w->hide();
        w->show();
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        auto *categories = windowtest::control<QListWidget>(w.get(), "CheckListBox1");
        // The Cyrillic check does not visit the items of a QListWidget, so the categories are
        // checked on their own.
        for (int c = 0; c < categories->count(); ++c)
            QVERIFY2(!windowtest::hasCyrillic(categories->item(c)->text()),
                     qPrintable(categories->item(c)->text()));
        windowtest::control<QPushButton>(w.get(), "Button1")->click();
        QVERIFY(w->checkedCount() > 0);
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(!windowtest::hasCyrillic(m_messages[0]), qPrintable(m_messages[0]));
    }
};

QTEST_MAIN(CleaningWindowTest)
#include "cleaningwindow_qtest.moc"
