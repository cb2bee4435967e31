// Drives the DTD language list (offscreen) by its controls' object names:
// showing, editing and saving a language, Remove with and without deleting
// its file (the last language takes the freed place), New and Add with the
// number rules, and the refresh after another menu was loaded.
#include "localisation/languagelist.h"
#include "ui/localisation/languagelistwindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Each case calls window(), which writes a small menu with three language files, opens them in a
// new Session and shows a LanguageListWindow on it. The case then works the controls and compares
// the window's texts, the languages in the session and the files on disk, which may differ until
// saveInPlace() runs. Messages and questions are collected in m_messages and m_asked, while
// m_deleteFile, m_picked and answerPrompts() supply the replies. The window is a local of the
// case, so it is gone before init() drops the session it was built on.
class LanguageListWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_session;
    QStringList m_messages;
    // window() hands over its address, so a case can change the reply between two clicks of
    // Remove.
    bool m_deleteFile = false;
    QStringList m_asked; // the questions and prompts the window put
    LanguagePack m_strings;
    // The pickFile lambda reads this when it is called, so set it before the click on Button4.
    QString m_picked;

    QString menu() const { return m_dir.filePath(QStringLiteral("matrixmenudata.xml")); }
    // For "01" this gives dtd/01/matrixmenudata.dtd below the temporary folder, next to the menu
    // file.
    QString dtd(const QString &code) const
    {
        return m_dir.filePath(QStringLiteral("dtd/%1/matrixmenudata.dtd").arg(code));
    }
    // Creates the missing folders and replaces an existing file. A failed or short write aborts
    // the whole run, because the later comparisons would mean nothing on half-written input.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // The texts the next prompts get, in turn.
    static void answerPrompts(const QStringList &answers)
    {
        for (const QString &answer : answers)
            MessageBox::setNextText(answer);
    }

    // The order matters: the files must exist before the session opens the menu, and the boxes
    // must be recorded before a case clicks anything that asks.
    std::unique_ptr<LanguageListWindow> window()
    {
        QDir(m_dir.filePath(QStringLiteral("dtd"))).removeRecursively(); // an earlier case saved
        write(menu(), "<menu:data xmlns:menu=\"x\">\r\n<menu:folder id=\"root\">\r\n"
                      "</menu:folder>\r\n</menu:data>\r\n");
        // The value of the one entity is the language's own number, so the memo's text tells which
        // language is shown.
        for (const char *code : {"01", "16", "93"})
            write(dtd(QString::fromLatin1(code)),
                  QByteArray("<!ENTITY qtn_a \"") + code + "\">\r\n");
        m_session = std::make_unique<Session>();
        const OpenReport opened = m_session->open(menu());
        // qFatal stands in for QVERIFY here, since QVERIFY leaves by a plain return, which a
        // function with a result cannot use.
        if (!opened.menuOpened || !opened.languages || m_session->dtd().size() != 3)
            qFatal("languages not loaded: %s",
                   qPrintable(messages::renderAll(opened.messages, QStringLiteral(" "))));
        auto w = std::make_unique<LanguageListWindow>(*m_session, m_strings);
        windowtest::recordBoxes(m_messages, QMessageBox::Ok, &m_asked, &m_deleteFile);
        // Replaces the file dialog, which would otherwise wait for a user.
        w->pickFile = [this] { return m_picked; };
        w->show();
        w->refresh();
        return w;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    static QStringList entries(QWidget *w)
    {
        QStringList out;
        auto *list = windowtest::control<QListWidget>(w, "ListBox1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

private slots:
    // Loading the built-in strings again matters after the case that switches m_strings to the
    // English pack.
    void init()
    {
        m_messages.clear();
        m_session.reset();
        m_asked.clear();
        m_strings.loadBuiltIn();
    }

    void showEditAndSave()
    {
        auto w = window();
        QCOMPARE(w->objectName(), QStringLiteral("TForm10"));
        QVERIFY(!w->isModal());
        QCOMPARE(entries(w.get()), QStringList({"(01)English", "(16)Русский", "(93)Український"}));
        auto *memo = windowtest::control<QPlainTextEdit>(w.get(), "Memo1");
        // The file ends in CR LF, but the memo shows just the one line without an empty second
        // one.
        QCOMPARE(memo->toPlainText(), QStringLiteral("<!ENTITY qtn_a \"01\">"));
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label2")->text(), dtd(QStringLiteral("01")));
        auto *save = windowtest::control<QPushButton>(w.get(), "Button1");
        // Save is enabled only while the memo differs from the stored text: off at first, on after
        // the edit, off again once the click has stored it.
        QVERIFY(!save->isEnabled());
        memo->setPlainText(QStringLiteral("<!ENTITY qtn_a \"One\">"));
        QVERIFY(save->isEnabled());
        save->click();
        QCOMPARE(m_messages,
                 QStringList{messages::render(Message(msg::LanguageListApplied, dtd("01")),
                                              MessageLanguage::Russian)});
        QVERIFY(!save->isEnabled());
        // In memory, one undoable command: the file waits for the menu's save.
        QCOMPARE(readFile(dtd(QStringLiteral("01"))), QByteArray("<!ENTITY qtn_a \"01\">\r\n"));
        QCOMPARE(m_session->dtd().language(0).number, QStringLiteral("01"));
        QCOMPARE(m_session->dtd().language(0).lines(), QStringList{"<!ENTITY qtn_a \"One\">"});
        QVERIFY(m_session->hasUnsavedWork());
        QVERIFY(m_session->saveInPlace().ok());
        // The save writes the line with the CR LF ending the file had before.
        QCOMPARE(readFile(dtd(QStringLiteral("01"))), QByteArray("<!ENTITY qtn_a \"One\">\r\n"));
        // Undo after the save: memory goes back, the file stays, the
        // session knows it differs.
        QVERIFY(m_session->undo().ok());
        // No refresh() is called here: the open window follows the undo by itself.
        QCOMPARE(memo->toPlainText(), QStringLiteral("<!ENTITY qtn_a \"01\">"));
        QCOMPARE(readFile(dtd(QStringLiteral("01"))), QByteArray("<!ENTITY qtn_a \"One\">\r\n"));
        QVERIFY(m_session->hasUnsavedWork());
    }

    void removeMovesTheLastLanguageAndDeletesOnlyWhenAsked()
    {
        auto w = window();
        auto *list = windowtest::control<QListWidget>(w.get(), "ListBox1");
        list->setCurrentRow(0);
        m_deleteFile = false;
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        // The rows were 01, 16, 93. Removing row 0 puts the last one, 93, in its place, so 16
        // keeps row 1 and the order is now 93, 16.
        QCOMPARE(entries(w.get()), QStringList({"(93)Український", "(16)Русский"}));
        QVERIFY(QFile::exists(dtd(QStringLiteral("01"))));

        // Row 1 is now 16, the last language, so nothing has to move when it goes.
        list->setCurrentRow(1);
        m_deleteFile = true;
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        QCOMPARE(entries(w.get()), QStringList({"(93)Український"}));
        // The file goes with the next save, not before; undo brings the
        // language back and the file is kept.
        QVERIFY(QFile::exists(dtd(QStringLiteral("16"))));
        QVERIFY(m_session->undo().ok());
        QCOMPARE(entries(w.get()), QStringList({"(93)Український", "(16)Русский"}));
        // Redo removes 16 again together with the request to delete its file, which the save below
        // carries out. The file of 01 was removed without that request and outlives the same save.
        QVERIFY(m_session->redo().ok());
        QVERIFY(m_session->saveInPlace().ok());
        QVERIFY(!QFile::exists(dtd(QStringLiteral("16"))));
        QVERIFY(QFile::exists(dtd(QStringLiteral("01"))));
    }

    void newAndAddKeepTheNumberRules()
    {
        auto w = window();
        answerPrompts({QStringLiteral("7")});
        windowtest::control<QPushButton>(w.get(), "Button3")->click();
        // The typed "7" is padded to two digits, and a number without a known language name shows
        // the brackets alone.
        QCOMPARE(entries(w.get()).last(), QStringLiteral("(07)"));
        // Three languages were loaded, so the new one gets row 3 and is selected at once.
        QCOMPARE(windowtest::control<QListWidget>(w.get(), "ListBox1")->currentRow(), 3);
        // A new language does not start empty: its initial text has four lines.
        QCOMPARE(windowtest::control<QPlainTextEdit>(w.get(), "Memo1")
                     ->toPlainText()
                     .split(u'\n')
                     .size(),
                 4);

        answerPrompts({QStringLiteral("16")});
        windowtest::control<QPushButton>(w.get(), "Button3")->click();
        // Comparing the whole list also proves that adding 07 gave no message.
        QCOMPARE(m_messages, QStringList{messages::render(Message(msg::DtdDuplicate),
                                                          MessageLanguage::Russian)});

        // Add takes a file and then a number: "x1" is refused for its letter, and "5" is accepted
        // as 05.
        m_picked = dtd(QStringLiteral("93"));
        answerPrompts({QStringLiteral("x1")});
        windowtest::control<QPushButton>(w.get(), "Button4")->click();
        QCOMPARE(m_messages.last(),
                 messages::render(Message(msg::DtdDigitsOnly), MessageLanguage::Russian));
        answerPrompts({QStringLiteral("5")});
        windowtest::control<QPushButton>(w.get(), "Button4")->click();
        QCOMPARE(entries(w.get()).last(), QStringLiteral("(05)"));
        // New languages go into the menu's language folder, written by the save.
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label2")->text(), dtd("05"));
        QVERIFY(!QFile::exists(dtd("05")));
        QVERIFY(!QFile::exists(dtd("07")));
        QVERIFY(m_session->saveInPlace().ok());
        // The added language is written byte for byte like the file it was taken from.
        QCOMPARE(readFile(dtd("05")), readFile(dtd("93")));
        QVERIFY(QFile::exists(dtd("07")));
    }

    // The window's texts, its file dialog's title, the new-language prompt
    // and the remove question all come from the English pack when it is chosen.
    void englishPackLeavesNoRussianText()
    {
        QVERIFY(windowtest::chooseEnglishPack(m_strings));
        // Declared before the window, so it is also destroyed after it.
        LanguageApplier applier(m_strings);
        auto w = window();
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label1")->text(),
                 m_strings.extra(QStringLiteral("TForm10.Label1")));
        windowtest::control<QPushButton>(w.get(), "Button3")->click(); // no answer: nothing made
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        const QList<MessageBox::Shown> shown = MessageBox::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).title, m_strings.extra(QStringLiteral("TForm10.AddTitle")));
        QCOMPARE(shown.at(0).text, m_strings.extra(QStringLiteral("TForm10.AddPrompt")));
        QCOMPARE(shown.at(1).text,
                 m_strings.extra(QStringLiteral("TForm10.RemoveQuestion")) + dtd("01"));
        // The boxes' titles and button texts join the texts searched for Cyrillic below.
        for (const MessageBox::Shown &box : shown)
            m_asked << box.title << box.text << box.buttons;
        QCOMPARE(w->fileDialogTitle(), m_strings.extra(QStringLiteral("TForm10.FileDialog")));
        const QStringList russian = windowtest::cyrillicTexts(
            windowtest::shownTexts(w.get()) + m_asked + QStringList{w->fileDialogTitle()});
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));

        // The built-in text stays the system's own.
        m_strings.loadBuiltIn();
        QCOMPARE(w->fileDialogTitle(), QStringLiteral("Выберите языковой файл"));
    }

    // The list follows every change of the session: another window's edit,
    // undo, and typing kept only while its language did not change.
    void followsTheSessionAndKeepsTypingOfAnUnchangedLanguage()
    {
        auto w = window();
        auto *memo = windowtest::control<QPlainTextEdit>(w.get(), "Memo1");
        auto *list = windowtest::control<QListWidget>(w.get(), "ListBox1");
        list->setCurrentRow(1); // 16
        memo->setPlainText(QStringLiteral("typed"));
        // Language 0 changes while 16 is being edited: row and typed text must both survive.
        QVERIFY(m_session->setLanguageLines(0, {QStringLiteral("<!-- other -->")}).ok());
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(memo->toPlainText(), QStringLiteral("typed"));
        // Now the edited language itself changes, and its new text replaces what was typed.
        QVERIFY(m_session->setLanguageLines(1, {QStringLiteral("<!-- changed -->")}).ok());
        QCOMPARE(memo->toPlainText(), QStringLiteral("<!-- changed -->"));
        QVERIFY(m_session->undo().ok());
        QCOMPARE(memo->toPlainText(), QStringLiteral("<!ENTITY qtn_a \"16\">"));
        // The window stays open over a closed session and shows an empty list and memo.
        QVERIFY(m_session->close().ok());
        QVERIFY(entries(w.get()).isEmpty());
        QVERIFY(memo->toPlainText().isEmpty());
    }
};

// Supplies main(), which runs the private slots in the order they are declared, with init() before
// each case. The moc file has to be included below because the Q_OBJECT class is declared in this
// source file.
QTEST_MAIN(LanguageListWindowTest)
#include "languagelistwindow_qtest.moc"
