// Drives the new-file wizard (offscreen) by its controls' object names: the
// defaults, the multilingual rows with their presets, added rows, a language
// picked from a file with its number question, the hidden-UID choice, and
// the request Create hands over, which the session then turns into the new
// document.
#include "localisation/dtdcatalog.h"
#include "options/languagepack.h"
#include "session/session.h"
#include "ui/options/languageapplier.h"
#include "ui/wholedocument/newfilewindow.h"
#include "ui/windowtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Each test builds the wizard, works its controls as a user would and reads back what they show or
// what the request holds. The file picker is replaced by a function and message boxes are answered
// unseen, so nothing waits for input. Only the test of Create goes on to a Session, passing it the
// wizard's request and checking the document, languages and messages that come out. Prompt answers
// are queued after window(), because window() resets the message-box service. The recorded
// messages live as long as the test object and pass from one test to the next.
class NewFileWindowTest : public QObject
{
    Q_OBJECT

    LanguagePack m_strings;
    QStringList m_messages;
    // The picker installed by window() reads this at the moment of the pick, so a test may set it
    // before or after building the wizard.
    QString m_pickedFile;

    // The texts the next prompts get, in turn.
    static void answerPrompts(const QStringList &answers)
    {
        // Each prompt takes one answer, in the order queued here.
        for (const QString &answer : answers)
            MessageBox::setNextText(answer);
    }

    std::unique_ptr<NewFileWindow> window(bool english = false)
    {
        m_strings.loadBuiltIn();
        if (english && !m_strings.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")))
            qFatal("no English pack");
        auto w = std::make_unique<NewFileWindow>(m_strings);
        windowtest::recordBoxes(m_messages);
        w->pickFile = [this](const QString &, const QString &) { return m_pickedFile; };
        w->show();
        return w;
    }

private slots:
    void defaultsAndTheKindsIconFolder()
    {
        auto w = window();
        QCOMPARE(w->objectName(), QStringLiteral("TForm8"));
        QVERIFY(windowtest::control<QRadioButton>(w.get(), "RadioButton1")->isChecked());
        QCOMPARE(windowtest::control<QComboBox>(w.get(), "ComboBox1")->currentText(),
                 QStringLiteral("(пусто)"));
        // CheckBox1 and CheckBox2 are radio buttons in spite of their names. While CheckBox2 is
        // chosen, the path field Edit1 and its picker button Button1 stay disabled.
        QVERIFY(windowtest::control<QRadioButton>(w.get(), "CheckBox2")->isChecked());
        QVERIFY(!windowtest::control<QLineEdit>(w.get(), "Edit1")->isEnabled());
        QVERIFY(!windowtest::control<QPushButton>(w.get(), "Button1")->isEnabled());
        QVERIFY(!windowtest::control<QCheckBox>(w.get(), "CheckBox4")->isEnabled());
        QVERIFY(!windowtest::control<QLineEdit>(w.get(), "Edit2")->isEnabled());

        windowtest::control<QRadioButton>(w.get(), "RadioButton2")->click();
        QCOMPARE(windowtest::control<QComboBox>(w.get(), "ComboBox1")->currentText(),
                 QStringLiteral("Z:\\Resource\\Apps"));
        windowtest::control<QRadioButton>(w.get(), "CheckBox1")->click();
        QVERIFY(windowtest::control<QLineEdit>(w.get(), "Edit1")->isEnabled());
        // No document: the home folder, never a Windows drive.
        auto *path = windowtest::control<QLineEdit>(w.get(), "Edit1");
        QCOMPARE(path->text(), QDir::toNativeSeparators(QDir::homePath()));
        // The folder of the document the wizard replaces, and the picker starts there.
        QTemporaryDir folder;
        // Set after Edit1 already shows the home folder, so this also proves that the path follows
        // a later change of folder.
        w->setStartFolder(folder.path());
        QCOMPARE(path->text(), QDir::toNativeSeparators(folder.path()));
        QString asked;
        // Takes the place of the picker from window() to catch the suggested name. It writes to a
        // local variable, so it serves this test only.
        w->pickFile = [&asked](const QString &, const QString &fileName) {
            asked = fileName;
            return QString();
        };
        windowtest::control<QPushButton>(w.get(), "Button1")->click();
        // The suggestion is joined with forward slashes by QDir::filePath(), while Edit1 shows the
        // folder with native separators.
        QCOMPARE(asked, QDir(folder.path()).filePath(QStringLiteral("101F8847.txt")));

        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    void rowsPresetsAndAddedRows()
    {
        auto w = window();
        windowtest::control<QCheckBox>(w.get(), "CheckBox3")->click();
        // Presets of rows 1 to 3. The controls of a row are numbered apart from it: row 4 has
        // CheckBox7 and ComboBox5, so row n has CheckBox n+3 and ComboBox n+1.
        const QStringList presets = {"(01)English", "(16)Русский", "(93)Український"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(w->rowBoxes[i]->isChecked());
            QCOMPARE(w->rowCombos[i]->currentText(), presets[i]);
        }
        QVERIFY(!windowtest::control<QCheckBox>(w.get(), "CheckBox7")->isChecked());
        QVERIFY(!windowtest::control<QComboBox>(w.get(), "ComboBox5")->isEnabled());
        windowtest::control<QCheckBox>(w.get(), "CheckBox7")->click();
        QVERIFY(windowtest::control<QComboBox>(w.get(), "ComboBox5")->isEnabled());
        // The test of Create below relies on this index when it picks a language from a file.
        QCOMPARE(windowtest::control<QComboBox>(w.get(), "ComboBox5")->itemText(12),
                 QStringLiteral("Выбрать из файла"));

        auto *add = windowtest::control<QPushButton>(w.get(), "Button2");
        for (int i = 0; i < NewFileWindow::kExtraRows; ++i)
            add->click();
        // The count includes the rows the wizard starts with; once the last extra row is there,
        // the add button hides itself.
        QCOMPARE(w->rowBoxes.size(), 11);
        QCOMPARE(windowtest::control<QCheckBox>(w.get(), "LanguageRowBox11")->text(),
                 QStringLiteral("Язык 11"));
        QVERIFY(add->isHidden());
    }

    void createHandsTheChoicesToTheSession()
    {
        QTemporaryDir dir;
        m_pickedFile = dir.filePath(QStringLiteral("picked.dtd"));
        QVERIFY(windowtest::writeFile(m_pickedFile, "<!ENTITY qtn_a \"Picked\">\r\n"));

        auto w = window();
        windowtest::control<QCheckBox>(w.get(), "CheckBox3")->click();
        // Row 2 repeats English; row 3 is not wanted; row 4 is picked from a file.
        auto *row2 = windowtest::control<QComboBox>(w.get(), "ComboBox3");
        // The wizard lets a language stand twice; it is the session that drops the repeat and
        // reports it.
        row2->setCurrentIndex(row2->findText(QStringLiteral("(01)English")));
        windowtest::control<QCheckBox>(w.get(), "CheckBox6")->click();
        windowtest::control<QCheckBox>(w.get(), "CheckBox7")->click();
        auto *row4 = windowtest::control<QComboBox>(w.get(), "ComboBox5");
        answerPrompts({QStringLiteral("5a")});
        row4->setCurrentIndex(12);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // test emits it to start the pick and the number prompt.
        emit row4->activated(12);
        QCOMPARE(m_messages, QStringList{messages::render(Message(msg::DtdLettersInNumber),
                                                          MessageLanguage::Russian)});
        // A refused number leaves the row with nothing selected, not with the file entry still
        // chosen.
        QCOMPARE(row4->currentIndex(), -1);
        answerPrompts({QStringLiteral("5")});
        emit row4->activated(12);
        // The typed 5 is padded to two digits, which gives "(05) " followed by the path.
        QCOMPARE(row4->currentText(), QStringLiteral("(05) ") + m_pickedFile);

        windowtest::control<QRadioButton>(w.get(), "CheckBox1")->click();
        // This file is never created, so the session is expected to report it missing and still
        // make the document.
        windowtest::control<QLineEdit>(w.get(), "Edit1")
            ->setText(dir.filePath(QStringLiteral("none.txt")));
        windowtest::control<QLineEdit>(w.get(), "Edit4")->setText(QStringLiteral("qtn_my_1_title"));
        windowtest::control<QComboBox>(w.get(), "ComboBox1")
            ->setCurrentText(QStringLiteral("E:\\Apps\\"));
        windowtest::control<QPushButton>(w.get(), "Button3")->click();

        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(w->templates().titleId, QStringLiteral("qtn_my_1_title"));
        // The backslash typed at the end of the folder is dropped.
        QCOMPARE(w->iconFolder(), QStringLiteral("E:\\Apps"));
        const newfile::Request &r = w->request();
        // Rows 1, 2 and 4 make three languages, the repeated English included, so the picked file
        // of row 4 stands at index 2.
        QCOMPARE(r.languages.size(), 3);
        QCOMPARE(r.languages[2].file, m_pickedFile);

        Session session;
        const auto made = session.newFile(r);
        // The messages are notes on a success: newFile() gives a value even with a repeated
        // language and a missing file.
        QVERIFY(made);
        QCOMPARE(made.value(),
                 QList<Message>({Message(msg::NewFileDuplicateLanguage, QStringLiteral("01")),
                                 Message(msg::NewFileHiddenMissing)}));
        // Of the three languages requested, the second 01 is dropped, which leaves English at
        // index 0 and the picked file at index 1.
        QCOMPARE(session.dtd().size(), 2);
        QCOMPARE(session.dtd().language(1).lines().value(0),
                 QStringLiteral("<!ENTITY qtn_a \"Picked\">"));
        QCOMPARE(session.document().path(), QStringLiteral("matrixmenudata.xml"));
    }

    // With the English pack the wizard shows no Russian text, all its rows
    // added, nor its messages about a typed language number.
    void englishPackLeavesNoRussianText()
    {
        QTemporaryDir dir;
        m_pickedFile = dir.filePath(QStringLiteral("picked.dtd"));
        QVERIFY(windowtest::writeFile(m_pickedFile, "<!ENTITY qtn_a \"Picked\">\r\n"));
        // Drops the refusal recorded by the test of Create, since the whole list is compared at
        // the end.
        m_messages.clear();
        auto w = window(true);
        LanguageApplier applier(m_strings); // as the editor has it: texts set on showing
        w->hide();
        w->show();
        windowtest::control<QCheckBox>(w.get(), "CheckBox3")->click();
        windowtest::control<QPushButton>(w.get(), "Button2")->click();
        // The language lists call Russian and Ukrainian by their own names.
        const QStringList ownNames{DtdCatalog::languageDisplayName(QStringLiteral("16")),
                                   DtdCatalog::languageDisplayName(QStringLiteral("93"))};
        // Entries such as "(16)Русский" are right in an English window too, so these names are cut
        // out of each text before the search for Cyrillic letters.
        QUILLON_VERIFY_NO_CYRILLIC(w.get(), ownNames);
        auto *row = windowtest::control<QComboBox>(w.get(), "ComboBox5");
        // Two answers for the two activations below: 5a breaks the rule on letters, 1234 the rule
        // on length.
        answerPrompts({QStringLiteral("5a"), QStringLiteral("1234")});
        // The last entry is the one that picks from a file.
        row->setCurrentIndex(row->count() - 1);
        emit row->activated(row->count() - 1);
        emit row->activated(row->count() - 1);
        // The core's refusals, in the pack's words.
        QCOMPARE(m_messages,
                 QStringList({QStringLiteral("Error\r\nThe number must not contain letters!"),
                              QStringLiteral("Error!\r\nThe language's number must have two or "
                                             "three digits")}));
    }
};

QTEST_MAIN(NewFileWindowTest)
#include "newfilewindow_qtest.moc"
