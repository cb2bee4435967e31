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

// Exercises the language list window against a real catalogue and real files in a temporary
// folder. window() writes a menu with languages 01, 16 and 93, loads them and replaces every
// dialog the window would open with a lambda, so that no case blocks. The lambdas take their
// replies from the fixture's fields and record what was asked or reported. The cases then press
// the buttons and compare the list, the files and those records. The catalogue and strings are
// shared with the window, so a case can change them behind its back and check what it shows next.
class LanguageListWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DtdCatalog m_catalog;
    QStringList m_messages;
    // Replies for the number prompt, used from the front; when the list is empty the prompt counts
    // as cancelled.
    QStringList m_answers;
    // The reply to the remove question. init() does not reset it, so a case that depends on it
    // sets it before the click.
    bool m_deleteFile = false;
    QStringList m_asked; // the questions and prompts the window put
    LanguagePack m_strings;
    // The path handed to the window in place of a file dialog's result.
    QString m_picked;

    QString menu() const { return m_dir.filePath(QStringLiteral("matrixmenudata.xml")); }
    QString dtd(const QString &code) const
    {
        return m_dir.filePath(QStringLiteral("dtd/%1/matrixmenudata.dtd").arg(code));
    }
    // Creates the folders on the way, then writes the bytes unchanged. A failure ends the whole
    // run through qFatal, since no case means anything without its files.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // Rewrites all the files on each call, because the folder is shared by the cases and earlier
    // ones edit or delete them. It returns a value, so QVERIFY, which returns nothing, cannot be
    // used here.
    std::unique_ptr<LanguageListWindow> window()
    {
        write(menu(), "<menu:data/>\r\n");
        // Each file's text carries its own number, so the memo's content tells which language is
        // shown.
        for (const char *code : {"01", "16", "93"})
            write(dtd(QString::fromLatin1(code)),
                  QByteArray("<!ENTITY qtn_a \"") + code + "\">\r\n");
        // New and added languages get their files under this folder, for instance
        // temp/05/loc_tmp.dtd.
        m_catalog.setScratchFolder(m_dir.filePath(QStringLiteral("temp")));
        if (!m_catalog.loadLanguages(menu(), MenuDialect::Matrix))
            qFatal("languages not loaded");
        auto w =
            std::make_unique<LanguageListWindow>(m_catalog, m_strings, [this] { return menu(); });
        w->messenger = [this](const QString &text) { m_messages << text; };
        w->confirm = [this](const QString &question) {
            m_asked << question;
            return m_deleteFile;
        };
        w->asker = [this](const QString &title, const QString &prompt) -> std::optional<QString> {
            m_asked << title << prompt;
            // No reply is different from an empty reply: nullopt stands for a cancelled prompt.
            if (m_answers.isEmpty())
                return std::nullopt;
            return m_answers.takeFirst();
        };
        w->pickFile = [this] { return m_picked; };
        w->show();
        // Fills the list from the catalogue loaded above; the cases rely on the first language
        // being shown from here on.
        w->refresh();
        return w;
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
    void init()
    {
        m_messages.clear();
        m_answers.clear();
        // Drops languages a previous case added, such as 05 and 07, before the next load.
        m_catalog.clear();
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
        // The file ends in \r\n, but the memo shows the line without an extra empty one.
        QCOMPARE(memo->toPlainText(), QStringLiteral("<!ENTITY qtn_a \"01\">"));
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label2")->text(), dtd(QStringLiteral("01")));
        auto *save = windowtest::control<QPushButton>(w.get(), "Button1");
        // Save is offered only while the memo differs from what was loaded or saved; it turns grey
        // again after the click.
        QVERIFY(!save->isEnabled());
        memo->setPlainText(QStringLiteral("<!ENTITY qtn_a \"One\">"));
        QVERIFY(save->isEnabled());
        save->click();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Save Ok in\r") + dtd("01")});
        QVERIFY(!save->isEnabled());
        QFile f(dtd(QStringLiteral("01")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The typed text had no line end; saving adds \r\n, so the file keeps its format.
        QCOMPARE(f.readAll(), QByteArray("<!ENTITY qtn_a \"One\">\r\n"));
        QCOMPARE(m_catalog.language(0).number, QStringLiteral("01"));
    }

    // A removed entry is replaced by the last one instead of moving the rest up: taking row 0 from
    // 01, 16, 93 leaves 93, 16. Taking row 1 is then the removal of the last entry, which leaves
    // 93.
    void removeMovesTheLastLanguageAndDeletesOnlyWhenAsked()
    {
        auto w = window();
        auto *list = windowtest::control<QListWidget>(w.get(), "ListBox1");
        list->setCurrentRow(0);
        m_deleteFile = false;
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        QCOMPARE(entries(w.get()), QStringList({"(93)Український", "(16)Русский"}));
        // Answering no to the question takes the language off the list but leaves its file on
        // disk.
        QVERIFY(QFile::exists(dtd(QStringLiteral("01"))));

        list->setCurrentRow(1);
        m_deleteFile = true;
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        QCOMPARE(entries(w.get()), QStringList({"(93)Український"}));
        QVERIFY(!QFile::exists(dtd(QStringLiteral("16"))));
    }

    void newAndAddKeepTheNumberRules()
    {
        auto w = window();
        m_answers = {QStringLiteral("7")};
        windowtest::control<QPushButton>(w.get(), "Button3")->click();
        // "7" is padded to two digits. The new language is appended to the three loaded ones, so
        // its row is 3, and it becomes the current row.
        QCOMPARE(entries(w.get()).last(), QStringLiteral("(07)"));
        QCOMPARE(windowtest::control<QListWidget>(w.get(), "ListBox1")->currentRow(), 3);
        QCOMPARE(windowtest::control<QPlainTextEdit>(w.get(), "Memo1")
                     ->toPlainText()
                     .split(u'\n')
                     .size(),
                 4);

        m_answers = {QStringLiteral("16")};
        windowtest::control<QPushButton>(w.get(), "Button3")->click();
        // 16 is already in the list, so nothing is added and the message is the only result.
        QCOMPARE(m_messages, QStringList{DtdCatalog::kDuplicateMessage});

        m_picked = dtd(QStringLiteral("93"));
        // The number is checked for Add too: a letter is refused even though a valid file was
        // picked.
        m_answers = {QStringLiteral("x1")};
        windowtest::control<QPushButton>(w.get(), "Button4")->click();
        QCOMPARE(m_messages.last(), DtdCatalog::kDigitsOnlyMessage);
        m_answers = {QStringLiteral("5")};
        windowtest::control<QPushButton>(w.get(), "Button4")->click();
        QCOMPARE(entries(w.get()).last(), QStringLiteral("(05)"));
        // The label shows the language's own file in the scratch folder, not the picked file of
        // 93.
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label2")->text(),
                 m_dir.filePath(QStringLiteral("temp/05/loc_tmp.dtd")));
    }

    // The window's texts, its file dialog's title, the new-language prompt
    // and the remove question all come from the English pack when it is chosen.
    void englishPackLeavesNoRussianText()
    {
        QVERIFY(windowtest::chooseEnglishPack(m_strings));
        LanguageApplier applier(m_strings);
        auto w = window();
        QCOMPARE(windowtest::control<QLabel>(w.get(), "Label1")->text(),
                 m_strings.extra(QStringLiteral("TForm10.Label1")));
        windowtest::control<QPushButton>(w.get(), "Button3")->click(); // no answer: nothing made
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        // New puts a title and a prompt, Remove one question: three texts in that order.
        QCOMPARE(m_asked.size(), 3);
        QCOMPARE(m_asked.at(0), m_strings.extra(QStringLiteral("TForm10.AddTitle")));
        QCOMPARE(m_asked.at(1), m_strings.extra(QStringLiteral("TForm10.AddPrompt")));
        QCOMPARE(m_asked.at(2),
                 m_strings.extra(QStringLiteral("TForm10.RemoveQuestion")) + dtd("01"));
        QCOMPARE(w->fileDialogTitle(), m_strings.extra(QStringLiteral("TForm10.FileDialog")));
        const QStringList russian = windowtest::cyrillicTexts(
            windowtest::shownTexts(w.get()) + m_asked + QStringList{w->fileDialogTitle()});
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));

        // The built-in text stays the system's own.
        m_strings.loadBuiltIn();
        // The title changes on a window that is already open, so it is read from the strings at
        // each call and not kept.
        QCOMPARE(w->fileDialogTitle(), QStringLiteral("Выберите языковой файл"));
    }

    void refreshShowsAnotherMenusLanguages()
    {
        auto w = window();
        // The catalogue is emptied before the window, as when another menu is loaded; clearShown()
        // must leave neither entries nor memo text of the old one.
        m_catalog.clear();
        w->clearShown();
        QVERIFY(entries(w.get()).isEmpty());
        QVERIFY(windowtest::control<QPlainTextEdit>(w.get(), "Memo1")->toPlainText().isEmpty());
        QVERIFY(m_catalog.addLanguageFromFile(QStringLiteral("16"), dtd(QStringLiteral("16"))));
        w->refresh();
        QCOMPARE(entries(w.get()), QStringList({"(16)Русский"}));
    }
};

QTEST_MAIN(LanguageListWindowTest)
#include "languagelistwindow_qtest.moc"
