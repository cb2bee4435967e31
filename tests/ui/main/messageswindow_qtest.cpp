// The main window's messages go through the one message-box service
// (offscreen, no box shown): their title, buttons and texts speak the
// interface's language, and each answer does what it says.
#include "options/uitexts.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/windowtestsupport.h"

#include <QApplication>

using namespace windowtest;

// Drives a real main window and checks what the message-box service recorded, since answers are
// queued beforehand instead of clicked. Most cases run once per interface language: a data row
// picks the language, start() builds the app and window around a private copy of the example menu,
// the case queues an answer and acts, then takeShown() hands over the boxes for checking. The
// first case exercises the service alone, without a window. The service's state is static and
// outlives a case, so it is reset both in start() and in cleanup().
class MessagesWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_files; // each case writes its own copy
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<MainWindow> m_w;
    QString m_menu;

    void start(bool english)
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        m_app = startApp(m_data->path());
        // The language is chosen before the window is built, so the window is constructed with it
        // already in place.
        if (english)
            chooseEnglish(*m_app);
        m_w = std::make_unique<MainWindow>(*m_app);
        m_w->show();
        m_menu = m_files->filePath(QStringLiteral("matrixmenudata.xml"));
        // Saves and edits work on this copy, so the shared example stays as it was. QFile::copy
        // refuses to overwrite, which is no obstacle in a directory created just above.
        QVERIFY(QFile::copy(kExample, m_menu));
        QVERIFY(m_w->openMenuFile(m_menu));
        // Resetting after the menu is opened drops whatever start-up recorded, so a case that
        // expects one box counts only its own.
        MessageBox::reset();
        MessageBox::setAnswering(true);
    }
    int tiles() const { return m_w->grid()->count(); }

    static void addLanguages()
    {
        // A _data slot that calls this makes its test run twice, once with english true and once
        // with false.
        QTest::addColumn<bool>("english");
        QTest::newRow("English pack") << true;
        QTest::newRow("built-in Russian") << false;
    }

private slots:
    // Qt Test calls this after every test function and data row, including failed ones. The window
    // goes before the app because it was built on a reference to it; after the case without a
    // window both pointers are null and the resets do nothing.
    void cleanup()
    {
        MessageBox::reset();
        m_w.reset();
        m_app.reset();
    }

    // Queued answers are taken in turn; with none, a box takes Ok or the
    // answer that changes nothing, and a prompt is cancelled.
    void answersAreTakenInTurnAndEveryBoxIsRecorded()
    {
        LanguagePack strings;
        strings.loadBuiltIn();
        MessageBox::reset();
        MessageBox::setAnswering(true);
        MessageBox::setNextAnswer(QMessageBox::Yes);
        MessageBox::setNextAnswer(QMessageBox::No);
        QVERIFY(MessageBox::ask(nullptr, strings, QStringLiteral("first?")));
        QVERIFY(!MessageBox::ask(nullptr, strings, QStringLiteral("second?")));
        // Both queued answers are used up by now, so this question falls back to No.
        QVERIFY(!MessageBox::ask(nullptr, strings, QStringLiteral("unqueued?")));
        const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        // Cancel is on offer too, yet Ok wins when nothing is queued; the next box has no Ok and
        // falls back to Cancel.
        QCOMPARE(
            MessageBox::show(nullptr, strings, QMessageBox::Warning, QStringLiteral("w"), okCancel),
            QMessageBox::Ok);
        const QMessageBox::StandardButtons yesNoCancel =
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        QCOMPARE(MessageBox::show(nullptr, strings, QMessageBox::Question, QStringLiteral("q"),
                                  yesNoCancel),
                 QMessageBox::Cancel);
        MessageBox::setNextText(QStringLiteral("16"));
        QCOMPARE(MessageBox::askText(nullptr, strings, QStringLiteral("t"), QStringLiteral("p")),
                 std::optional<QString>(QStringLiteral("16")));
        QCOMPARE(MessageBox::askText(nullptr, strings, QStringLiteral("t"), QStringLiteral("p")),
                 std::nullopt);

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        // Three questions, two plain boxes and two prompts make seven records in call order, so
        // index 4 is the Yes/No/Cancel box and index 5 the first prompt.
        QCOMPARE(shown.size(), 7);
        QCOMPARE(shown[0].text, QStringLiteral("first?"));
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        QCOMPARE(shown[0].title, QStringLiteral("Quillon"));
        QCOMPARE(shown[0].buttons, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
        QCOMPARE(shown[4].buttons, QStringList({QStringLiteral("Да"), QStringLiteral("Нет"),
                                                QStringLiteral("Отмена")}));
        QCOMPARE(shown[5].title, QStringLiteral("t"));
        // Taking the record also empties it, which lets later cases check one step at a time.
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void aPathThatOpensNothingSaysWhyAndCancelKeepsTheDocument_data() { addLanguages(); }
    void aPathThatOpensNothingSaysWhyAndCancelKeepsTheDocument()
    {
        QFETCH(bool, english);
        start(english);
        // Without a queued answer this OK/Cancel box would take Ok.
        MessageBox::setNextAnswer(QMessageBox::Cancel); // not the open window
        QVERIFY(!m_w->openPath(m_files->filePath(QStringLiteral("nonexistent.xml"))));
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Quillon"));
        QCOMPARE(shown[0].buttons,
                 english ? QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")})
                         : QStringList({QStringLiteral("OK"), QStringLiteral("Отмена")}));
        QVERIFY(!shown[0].text.isEmpty());
        // Checks the language without fixing the wording: the English row needs a text with no
        // Cyrillic, the Russian row one that has some. The text itself is printed on failure.
        QVERIFY2(hasCyrillic(shown[0].text) == !english, qPrintable(shown[0].text));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_app->document.path(), m_menu);
        QCOMPARE(tiles(), 6);
    }

    // Saving over a place that cannot take the file warns in the
    // interface's language and keeps the unsaved work; saving over a file
    // replaces it.
    void savingOverAFileSaysHowItWent_data() { addLanguages(); }
    void savingOverAFileSaysHowItWent()
    {
        QFETCH(bool, english);
        start(english);
        editWithoutChangingTiles(*m_app);
        const QByteArray before = readAll(m_menu);
        const QString folder = m_files->filePath(QStringLiteral("taken.xml"));
        // A directory of that name makes the write fail without relying on file permissions.
        QVERIFY(QDir().mkpath(folder)); // a folder where the file should go
        QVERIFY(!m_w->saveTo(saving::SaveForm::PlainXml, folder));
        QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QVERIFY2(hasCyrillic(shown[0].text) == !english, qPrintable(shown[0].text));
        // A failed save must leave the document marked as changed, or the edit could later be
        // dropped without a question.
        QVERIFY(m_app->document.modified());
        QVERIFY(m_w->isWindowModified());
        QCOMPARE(readAll(m_menu), before);

        const QString other = m_files->filePath(QStringLiteral("other.xml"));
        // Known old content shows that the save replaces the file, because the bytes are compared
        // with the document's text below.
        QVERIFY(writeFile(other, "old bytes"));
        QVERIFY(m_w->saveTo(saving::SaveForm::PlainXml, other));
        shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QVERIFY2(hasCyrillic(shown[0].text) == !english, qPrintable(shown[0].text));
        QCOMPARE(QString::fromUtf8(readAll(other)), m_app->document.text());
        QVERIFY(!m_app->document.modified());
    }

    // The unsaved-changes question: Cancel keeps the document open and
    // changed, No closes it and leaves its file as it was.
    void theUnsavedChangesQuestionDoesWhatItsAnswerSays_data() { addLanguages(); }
    void theUnsavedChangesQuestionDoesWhatItsAnswerSays()
    {
        QFETCH(bool, english);
        start(english);
        // Read before the edit, to compare with the file once the changes have been discarded.
        const QByteArray before = readAll(m_menu);
        editWithoutChangingTiles(*m_app);
        MessageBox::setNextAnswer(QMessageBox::Cancel);
        QVERIFY(!m_w->closeDocument());
        QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        QCOMPARE(shown[0].buttons, english
                                       ? QStringList({QStringLiteral("Yes"), QStringLiteral("No"),
                                                      QStringLiteral("Cancel")})
                                       : QStringList({QStringLiteral("Да"), QStringLiteral("Нет"),
                                                      QStringLiteral("Отмена")}));
        // Only the start is compared, so the message may carry more after the shared sentence.
        QVERIFY(shown[0].text.startsWith(m_app->strings.str(ui::text::UnsavedChanges)));
        QVERIFY2(hasCyrillic(shown[0].text) == !english, qPrintable(shown[0].text));
        QVERIFY(m_app->document.modified());
        QCOMPARE(tiles(), 6);

        // This second close relies on the Cancel above having left the document open and modified;
        // otherwise no question would be recorded.
        MessageBox::setNextAnswer(QMessageBox::No);
        QVERIFY(m_w->closeDocument());
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(tiles(), 0);
        QCOMPARE(readAll(m_menu), before);
    }
};

// Supplies main(), with the application object that widgets need, and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file,
// not in a header.
QTEST_MAIN(MessagesWindowTest)
#include "messageswindow_qtest.moc"
