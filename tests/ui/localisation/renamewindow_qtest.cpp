// Drives the real rename window (offscreen) by its controls' object names.
#include "localisation/dtdcatalog.h"
#include "session/session.h"
#include "ui/localisation/renamewindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace windowtest;

namespace {

// A shortcut whose name is plain text and not an entity reference. The identifiers stay unset, so
// on the extended face Edit4 starts empty. The long name and the title are left empty too.
changing::RenameSetup shortcutSetup()
{
    changing::RenameSetup s;
    s.startTag = QStringLiteral("<menu:url short_name=\"Quillon\" url=\"http://example.com/\"/>");
    s.caption = QStringLiteral("Quillon");
    s.showRemoveTags = true;
    s.shortName = QStringLiteral("Quillon");
    return s;
}

// A shortcut named by entity references. It has identifiers for the short and the long name but
// none for a title, which is the case the first-timer test needs.
changing::RenameSetup toolsShortcutSetup()
{
    changing::RenameSetup s;
    s.startTag = QStringLiteral("<menu:application short_name=\"&qtn_apps_tools_grid;\" "
                                "long_name=\"&qtn_apps_tools_list;\" uid=\"0x101f4cd2\"/>");
    s.caption = QStringLiteral("Tools");
    s.showRemoveTags = true;
    s.shortName = QStringLiteral("&qtn_apps_tools_grid;");
    s.longName = QStringLiteral("&qtn_apps_tools_list;");
    // The identifiers are the names above without the leading ampersand and the closing semicolon;
    // the two forms must match.
    s.shortId = QStringLiteral("qtn_apps_tools_grid");
    s.longId = QStringLiteral("qtn_apps_tools_list");
    return s;
}

// Answers the next input box (the [+] language number) once it is up.
void answerNextInput(const QString &answer)
{
    // Call this before the click that opens the box. The click does not return until the box is
    // closed, and the zero timer fires inside the box's own event loop, where the box is the
    // active modal widget.
    QTimer::singleShot(0, [answer] {
        if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            d->setTextValue(answer);
            d->accept();
        }
    });
}
} // namespace

// Each case gets a new RenameWindow and a Session opened on its own copy of the example content.
// openRename() shows the simple face when it gets no session and the extended one when it gets a
// session with languages. The cases type into the controls, click, and then check what the window
// hands back, what the session's catalogue holds and what is on disk. Message boxes never wait:
// the answerer set in init() records each text and replies by m_answer. Anything else that runs
// its own event loop needs a timer started beforehand.
class RenameWindowTest : public QObject
{
    Q_OBJECT

private:
    // Made in init() and deleted in cleanup(), which Qt Test also runs after a failed case.
    RenameWindow *m_w = nullptr;
    QStringList m_messages;
    // The reply to each message box: true gives OK, false gives Cancel. init() sets it back to
    // true.
    bool m_answer = true;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<Session> m_session;

    // Without a template argument it looks for a QLineEdit, the kind of control the cases use
    // most.
    template<typename T = QLineEdit>
    T *child(const char *name)
    {
        return windowtest::control<T>(m_w, name);
    }
    // If the button opens a modal box, this returns only when that box is closed.
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    QString russianPath() const
    {
        return m_tmp->path() + QStringLiteral("/dtd/16/matrixmenudata.dtd");
    }

private slots:
    // The session must be opened on the copy, not on the example content itself, because several
    // cases write to the language files or remove them.
    void init()
    {
        m_messages.clear();
        m_answer = true;
        m_w = new RenameWindow;
        MessageBox::reset();
        // Reads m_answer at the time of the question, so a case can change its reply halfway
        // through.
        MessageBox::setAnswerer(
            [this](const MessageBox::Shown &box) -> std::optional<MessageBox::Button> {
                m_messages << box.text;
                return m_answer ? QMessageBox::Ok : QMessageBox::Cancel;
            });
        m_tmp = std::make_unique<QTemporaryDir>(); // every case writes its own copy
        QVERIFY(m_tmp->isValid());
        QVERIFY(copyTree(kExampleContent, m_tmp->path()));
        m_session = std::make_unique<Session>();
        const OpenReport opened =
            m_session->open(m_tmp->path() + QStringLiteral("/matrixmenudata.xml"));
        QVERIFY(opened.menuOpened && opened.languages);
        // The example has the languages 01 and 16. They fill the first two groups of the extended
        // face and leave the third one free, which many cases below build on.
        QCOMPARE(m_session->dtd().size(), 2);
    }
    void cleanup()
    {
        // The window goes before the next init() replaces the session it was opened with.
        delete m_w;
        m_w = nullptr;
    }

    // Without a session there is nothing to store, so the names come back exactly as typed and the
    // caller has to put them into the menu.
    void simpleFaceHandsBackTheNames()
    {
        m_w->openRename(shortcutSetup(), nullptr);
        m_w->show();
        QCOMPARE(m_w->objectName(), QStringLiteral("TForm7"));
        QVERIFY(child<QWidget>("Panel2")->isVisible());
        QVERIFY(!child<QWidget>("Panel1")->isVisible());
        QVERIFY(!child("Edit3")->isVisible()); // a shortcut has no title
        QCOMPARE(child("Edit1")->text(), QStringLiteral("Quillon"));
        child("Edit1")->setText(QStringLiteral("Новое имя"));
        child("Edit2")->setText(QStringLiteral("Список"));
        click("Button1");
        QVERIFY(!m_w->isVisible());
        QVERIFY(m_w->accepted());
        QVERIFY(!m_w->removeNameTags());
        QCOMPARE(m_w->shortName(), QStringLiteral("Новое имя"));
        QCOMPARE(m_w->longName(), QStringLiteral("Список"));
        QVERIFY(m_messages.isEmpty());
    }

    // OK closes the window, but accepted() stays false, so the caller can tell that there is
    // nothing to change.
    void okWithUnchangedNamesIsNotAccepted()
    {
        m_w->openRename(shortcutSetup(), nullptr);
        m_w->show();
        click("Button1");
        QVERIFY(!m_w->isVisible());
        QVERIFY(!m_w->accepted());
    }

    // Removing the tags counts as accepted with all names empty. The caller has to look at
    // removeNameTags() to know that the attributes themselves are to go.
    void removeTagsClearsTheNames()
    {
        m_w->openRename(shortcutSetup(), nullptr);
        m_w->show();
        QVERIFY(child<QPushButton>("Button9")->isVisible());
        QCOMPARE(child<QPushButton>("Button9")->text(), QStringLiteral("Удалить теги"));
        click("Button9");
        QVERIFY(!m_w->isVisible());
        QVERIFY(m_w->accepted());
        QVERIFY(m_w->removeNameTags());
        QVERIFY(m_w->shortName().isEmpty() && m_w->longName().isEmpty() && m_w->title().isEmpty());
    }

    void removeTagsHiddenWithoutNameAttributes()
    {
        auto s = shortcutSetup();
        s.showRemoveTags = false;
        m_w->openRename(s, nullptr);
        m_w->show();
        QVERIFY(!child<QPushButton>("Button9")->isVisible());
    }

    void forbiddenCharacterKeepsTheWindowOpen()
    {
        m_w->openRename(shortcutSetup(), nullptr);
        m_w->show();
        // The colon is one of the characters listed in the message. The text is otherwise valid,
        // so the colon alone causes the refusal.
        child("Edit2")->setText(QStringLiteral("Почта: входящие"));
        click("Button1");
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("\rИмя не может содержать эти символы\r<>\\/\"|:*?")});
        QVERIFY(m_w->isVisible());
        QVERIFY(!m_w->accepted());
    }

    // With the English pack neither face, nor the add-language prompt, nor
    // a message says anything in Russian; the language boxes keep the names
    // of their languages (the applier's "Language 1" must not cover them).
    void englishPackLeavesNoRussianText()
    {
        LanguagePack english;
        QVERIFY(chooseEnglishPack(english));
        LanguageApplier applier(english);
        m_w->setStrings(&english);
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // The boxes keep the languages' own names, which may be Cyrillic. That is why the same two
        // names are passed to cyrillicTexts() as exceptions below.
        QCOMPARE(child<QGroupBox>("GroupBox1")->title(), DtdCatalog::languageDisplayName("01"));
        QCOMPARE(child<QGroupBox>("GroupBox2")->title(), DtdCatalog::languageDisplayName("16"));
        QCOMPARE(child<QLabel>("Label3")->text(), QStringLiteral("title_name"));
        QTest::mouseClick(child("Edit4"), Qt::LeftButton); // the active file's label
        QCOMPARE(child<QLabel>("Label6")->text(),
                 english.extra("TForm7.ActiveFile").arg(DtdCatalog::languageDisplayName("01")));
        const QStringList languages{DtdCatalog::languageDisplayName("01"),
                                    DtdCatalog::languageDisplayName("16")};
        QStringList russian = cyrillicTexts(shownTexts(m_w), languages);
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));

        QString promptTitle, prompt;
        // Started before the click, because Button14 runs the prompt's event loop. It notes the
        // two texts and then rejects, so no language is added.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                promptTitle = d->windowTitle();
                prompt = d->labelText();
                d->reject();
            }
        });
        click("Button14");
        QCOMPARE(promptTitle, english.extra("TForm7.AddLanguageTitle"));
        QCOMPARE(prompt, english.extra("TForm7.AddLanguagePrompt"));
        // The next clicks collect three messages in turn: Apply with a blank identifier, the
        // forced save, and Apply with an empty text in a group.
        child("Edit4")->clear();
        click("Button3");
        click("Button4");
        m_answer = false; // the incomplete group's question
        child("Edit4")->setText(QStringLiteral("qtn_apps_office_grid"));
        child("Edit11")->clear();
        click("Button3");
        QCOMPARE(m_messages.size(), 3);
        QCOMPARE(m_messages.at(0), english.extra("TForm7.EmptyIdentifiers"));
        // Filling the place for the path with an empty string leaves the fixed beginning, so the
        // check does not depend on the temporary folder's name.
        QVERIFY(m_messages.at(1).startsWith(english.extra("TForm7.SavedAs").arg(QString())));
        russian = cyrillicTexts(m_messages + QStringList{promptTitle, prompt}, languages);
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));

        m_w->reject();
        // The same window object is used again, now with the simple face, so its texts are checked
        // as well.
        m_w->openRename(shortcutSetup(), nullptr); // the simple face
        m_w->show();
        russian = cyrillicTexts(shownTexts(m_w));
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));
        click("BitBtn1");
        QCOMPARE(child<QLabel>("HelpText")->text(), english.extra("TForm7.HelpText"));
        // The help must keep its line breaks on the way through the pack.
        QVERIFY(english.extra("TForm7.HelpText").contains(u'\n'));
        QVERIFY(cyrillicTexts({child<QLabel>("HelpText")->text()}).isEmpty());
    }

    // Cancel drops the edit: accepted() is false although the name was changed.
    void simpleCancelIsNotAccepted()
    {
        m_w->openRename(shortcutSetup(), nullptr);
        m_w->show();
        child("Edit1")->setText(QStringLiteral("Other"));
        click("Button2");
        QVERIFY(!m_w->isVisible());
        QVERIFY(!m_w->accepted());
    }

    void simpleQtnFillsTemplateNames()
    {
        auto s = windowtest::officeFolderRenameSetup();
        m_w->openRename(s, nullptr);
        m_w->show();
        click("Button5");
        QCOMPARE(child("Edit1")->text(), QStringLiteral("&qtn_apps_NAME_short;"));
        QCOMPARE(child("Edit2")->text(), QStringLiteral("&qtn_apps_NAME_list;"));
        QCOMPARE(child("Edit3")->text(), QStringLiteral("&qtn_apps_NAME_title;"));
        // The placeholder is left selected, so the first key typed replaces it.
        QCOMPARE(child("Edit1")->selectedText(), QStringLiteral("NAME"));
    }

    // Group 1 shows language 01 and group 2 shows 16. Edit17 is the short name's text in group 2,
    // hence the Russian word.
    void extendedFaceShowsTheEntityTexts()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(child<QWidget>("Panel1")->isVisible());
        QCOMPARE(child("Edit4")->text(), QStringLiteral("qtn_apps_office_grid"));
        // 01 is among the phone's first languages and comes first in the catalogue.
        QCOMPARE(child<QGroupBox>("GroupBox1")->title(), DtdCatalog::languageDisplayName("01"));
        QCOMPARE(child<QGroupBox>("GroupBox2")->title(), DtdCatalog::languageDisplayName("16"));
        QVERIFY(!child<QGroupBox>("GroupBox3")->isEnabled());
        // The box offers only the languages from the third on; with two languages loaded it stays
        // empty.
        QCOMPARE(child<QComboBox>("ComboBox1")->count(), 0);
        QCOMPARE(child("Edit17")->text(), QStringLiteral("Офис"));
        QCOMPARE(m_session->dtd().currentLanguage(), m_session->dtd().indexOf("01"));
        QVERIFY(child<QPlainTextEdit>("renMemo1")->toPlainText().contains("qtn_apps_office_grid"));
    }

    // An Apply changes the languages in memory, one undoable command; the
    // files stay as they were until the menu is saved.
    void applySetsTheTextInMemoryAndWritesNothing()
    {
        const QByteArray before = readAll(russianPath());
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        child("Edit17")->setText(QStringLiteral("Документы"));
        click("Button3");
        // An Apply that succeeds is silent, so a message here would mean that it was refused.
        QVERIFY(m_messages.isEmpty());
        const int ru = m_session->dtd().indexOf("16");
        QCOMPARE(m_session->dtd().findEntityValue("qtn_apps_office_grid", ru),
                 QStringLiteral("Документы"));
        QCOMPARE(readAll(russianPath()), before);
        QVERIFY(m_session->hasUnsavedWork());
        QVERIFY(m_w->isVisible());
    }

    // Cancel has to undo everything since the window was opened, here a changed text and a renamed
    // identifier from one Apply.
    void cancelAfterApplyRestoresEveryLanguage()
    {
        const QByteArray before = readAll(russianPath());
        // A copy taken by value before the window opens, so later edits in the session cannot
        // change it.
        const auto snapshot = m_session->dtd().languages();
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        child("Edit17")->setText(QStringLiteral("Документы"));
        child("Edit4")->setText(QStringLiteral("qtn_apps_docs_grid"));
        click("Button3");
        click("Button7");
        QVERIFY(!m_w->isVisible());
        QVERIFY(!m_w->accepted());
        QCOMPARE(readAll(russianPath()), before);
        QCOMPARE(m_session->dtd().size(), snapshot.size());
        for (int i = 0; i < snapshot.size(); ++i)
            QCOMPARE(m_session->dtd().language(i).lines(), snapshot[i].lines());
        // The applied commands are taken out of the history as well, so nothing is left to undo
        // once the window has closed.
        QVERIFY(!m_session->history().canUndo());
    }

    // Esc or the close button after an Apply, or after leaving an
    // identifier field (which applies it): the applied identifiers are
    // handed back, so the menu gets them too and menu and languages agree.
    void escAfterApplyHandsBackTheAppliedIdentifiers_data()
    {
        QTest::addColumn<bool>("byApply");
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Apply, then Esc") << true << true;
        QTest::newRow("Apply, then the close button") << true << false;
        QTest::newRow("leaving the identifier field, then Esc") << false << true;
    }
    void escAfterApplyHandsBackTheAppliedIdentifiers()
    {
        QFETCH(bool, byApply);
        QFETCH(bool, byEsc);
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // The third row depends on Edit4 losing the focus, so the window has to be up before the
        // focus is set.
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        child("Edit4")->setFocus();
        child("Edit4")->setText(QStringLiteral("qtn_apps_docs_grid"));
        if (byApply)
            click("Button3");
        else
            QTest::mouseClick(child("Edit17"), Qt::LeftButton); // leaves Edit4
        // Checked before closing, to prove that the Apply or the leaving of the field made a
        // command and that the close did not.
        QVERIFY(m_session->history().canUndo());
        if (byEsc)
            QTest::keyClick(m_w, Qt::Key_Escape);
        else
            m_w->close();
        QVERIFY(!m_w->isVisible());
        QVERIFY(m_w->accepted());
        // accepted() is true although the user did not press OK: the languages already hold the
        // new identifier, and a menu that kept the old one would point to an entity that is gone.
        QCOMPARE(m_w->shortName(), QStringLiteral("&qtn_apps_docs_grid;"));
        const int ru = m_session->dtd().indexOf("16");
        QVERIFY(!m_session->dtd().findEntityValue("qtn_apps_docs_grid", ru).isEmpty());
    }

    // Esc before any Apply changes nothing and hands nothing back.
    void escWithoutApplyIsNotAccepted()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // The field is not left before the close, so the typed identifier has not been applied.
        child("Edit4")->setText(QStringLiteral("qtn_apps_docs_grid"));
        m_w->close();
        QVERIFY(!m_w->accepted());
        QVERIFY(!m_session->history().canUndo());
    }

    void identifiersDriveTheNamesHandedBack()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        child("Edit4")->setText(QStringLiteral("qtn_apps_docs_grid"));
        // The name field follows each change of the identifier, with the ampersand and semicolon
        // added, before anything is applied.
        QCOMPARE(child("Edit1")->text(), QStringLiteral("&qtn_apps_docs_grid;"));
        click("Button6");
        QVERIFY(!m_w->isVisible());
        QVERIFY(m_w->accepted());
        QCOMPARE(m_w->shortName(), QStringLiteral("&qtn_apps_docs_grid;"));
        const int ru = m_session->dtd().indexOf("16");
        // The new identifier takes over the text of the old one; nobody has to type it again.
        QCOMPARE(m_session->dtd().findEntityValue("qtn_apps_docs_grid", ru),
                 QStringLiteral("Офис"));
    }

    void emptyIdentifierBlocksClosing()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // Blanks alone count as empty, so the identifier is refused and the window stays open.
        child("Edit5")->setText(QStringLiteral("  "));
        click("Button6");
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].startsWith(
            QStringLiteral("Ошибка! Не все поля заполнены для определителей!")));
        QVERIFY(m_w->isVisible());
    }

    void emptyGroupTextAsksAndCancelStops()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // Edit18 is the list name's text in group 2, so the question names language 16. It can be
        // answered with OK to go on; this case cancels and the window must stay.
        child("Edit18")->setText(QString());
        m_answer = false;
        click("Button6");
        QCOMPARE(m_messages, QStringList{QStringLiteral("Ошибка! Не все поля заполнены для ") +
                                         DtdCatalog::languageDisplayName("16") +
                                         QStringLiteral("\rПродолжить?")});
        QVERIFY(m_w->isVisible());
    }

    void extendedQtnNumbersNewIdentifiers()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // Read before the click, so the expected names are built from the number that was free at
        // that time.
        const int n = m_session->dtd().nextEntityNumber();
        click("Button10");
        QCOMPARE(child("Edit4")->text(), QStringLiteral("qtn_folder_%1_short").arg(n));
        QCOMPARE(child("Edit5")->text(), QStringLiteral("qtn_folder_%1_list").arg(n));
        QCOMPARE(child("Edit6")->text(), QStringLiteral("qtn_folder_%1_title").arg(n));
        QCOMPARE(child("Edit3")->text(), QStringLiteral("&qtn_folder_%1_title;").arg(n));
    }

    void quoteInATextIsRefusedBeforeAnythingChanges()
    {
        const QByteArray before = readAll(russianPath());
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // A double quote would end the value early in the ENTITY line, so the text is refused
        // before a command is made or a file is touched.
        child("Edit17")->setText(QStringLiteral("\"Офис\""));
        click("Button6");
        QCOMPARE(m_messages, QStringList{messages::render(Message(msg::DtdQuoteInText),
                                                          MessageLanguage::Russian)});
        QVERIFY(m_w->isVisible());
        QCOMPARE(readAll(russianPath()), before);
    }

    // A click in a group's text makes its language the current one, names it in Label6 and selects
    // the entity's line in the memo. Edit18 is in group 2, so all three must turn to 16.
    void clickingAGroupTextShowsItsLanguageInTheMemo()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        QTest::mouseClick(child("Edit18"), Qt::LeftButton);
        QCOMPARE(m_session->dtd().currentLanguage(), m_session->dtd().indexOf("16"));
        QCOMPARE(child<QLabel>("Label6")->text(),
                 QStringLiteral("Активный dtd файл: ") + DtdCatalog::languageDisplayName("16"));
        const QString line = child<QPlainTextEdit>("renMemo1")->textCursor().selectedText();
        QVERIFY(line.startsWith(QStringLiteral("<!ENTITY qtn_apps_office_list")));
        QVERIFY(line.contains(QStringLiteral("Офис")));
    }

    void unknownIdentifierShowsNotFound()
    {
        // A plain name has no identifier to look for.
        m_w->openRename(shortcutSetup(), m_session.get());
        m_w->show();
        QVERIFY(child("Edit4")->text().isEmpty());
        // With a session but no identifier, the click searches for nothing and has to say so, not
        // select some line at random.
        QTest::mouseClick(child("Edit4"), Qt::LeftButton);
        QVERIFY(child<QLabel>("StaticText1")->isVisible());
        QCOMPARE(child<QLabel>("StaticText1")->text(), QStringLiteral("Не найдено"));
    }

    void languageListChangesTheThirdGroup()
    {
        // With 01 and 16 already in groups 1 and 2, the two new languages share group 3: entry 0
        // of the box is 93 and entry 1 is 05.
        QVERIFY(m_session->addNewLanguage("93").ok());
        QVERIFY(m_session->addNewLanguage("05").ok());
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        auto *combo = child<QComboBox>("ComboBox1");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(child<QGroupBox>("GroupBox3")->title(), DtdCatalog::languageDisplayName("93"));
        // A new language has no texts yet: the group must be filled first.
        combo->setCurrentIndex(1);
        // QComboBox sends activated only for a user's choice and not for setCurrentIndex(), so the
        // test has to send it itself.
        emit combo->activated(1);
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral(
                     "Ошибка.Проверьте заполненность полей\rИмя не может быть пустым")});
        // The change is refused and the box goes back to 93, so that it still names the language
        // whose texts the group shows.
        QCOMPARE(combo->currentIndex(), 0);
        child("Edit20")->setText(QStringLiteral("Bürö"));
        child("Edit21")->setText(QStringLiteral("Bürö"));
        child("Edit22")->setText(QStringLiteral("Bürö"));
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        // Still the one message from before: with all three texts filled, the second attempt
        // passes without a new one.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(child<QGroupBox>("GroupBox3")->title(), DtdCatalog::languageDisplayName("05"));
        QCOMPARE(m_session->dtd().currentLanguage(), m_session->dtd().indexOf("05"));
        // Switching to 05 first stored the texts typed for 93, without a click on Apply.
        QCOMPARE(m_session->dtd().findEntityValue("qtn_apps_office_grid",
                                                  m_session->dtd().indexOf("93")),
                 QStringLiteral("Bürö"));
        QVERIFY(child("Edit20")->text().isEmpty() ||
                child("Edit20")->text() == QStringLiteral("Bürö"));
    }

    // The forced save writes the memo's raw text now (U+00A0 and U+2028
    // kept) and is an undoable command: Cancel takes it back in memory, the
    // file keeps the forced bytes, and the document counts as unsaved.
    void forcedSaveWritesNowAndCancelRestoresMemoryOnly()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        QTest::mouseClick(child("Edit17"), Qt::LeftButton); // the memo shows 16
        auto *memo = child<QPlainTextEdit>("renMemo1");
        // toPlainText() of a text document turns U+00A0 into a blank and U+2028 into a line break,
        // so both characters would be lost if the save took the text that way.
        const QString extra = QStringLiteral("<!ENTITY qtn_extra \"Ещё\u00a0раз\u2028да\">");
        memo->setPlainText(memo->toPlainText() + QLatin1Char('\n') + extra);
        click("Button4");
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("Текущий файл сохранён как ") +
                             m_session->dtd().language(m_session->dtd().indexOf("16")).path});
        const QByteArray forced = readAll(russianPath());
        QVERIFY(QString::fromUtf8(forced).contains(extra));
        const int ru = m_session->dtd().indexOf("16");
        QCOMPARE(m_session->dtd().findEntityValue("qtn_extra", ru),
                 QStringLiteral("Ещё\u00a0раз\u2028да"));
        click("Button7");
        // The file keeps what was forced into it while memory goes back. The two now differ, which
        // is why the language counts as modified and the session as unsaved.
        QCOMPARE(readAll(russianPath()), forced);
        QVERIFY(m_session->dtd().findEntityValue("qtn_extra", ru).isEmpty());
        QVERIFY(m_session->dtd().language(ru).modified);
        QVERIFY(m_session->hasUnsavedWork());
    }

    // A forced save that cannot write keeps the memo's text in memory and says so.
    void failedForcedSaveKeepsTheTextAndTells()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        QTest::mouseClick(child("Edit17"), Qt::LeftButton);
        // A folder of the same name cannot be opened for writing, so the save fails without any
        // change of permissions.
        QVERIFY(QFile::remove(russianPath()));
        QVERIFY(QDir().mkpath(russianPath())); // a folder where the file was
        auto *memo = child<QPlainTextEdit>("renMemo1");
        memo->setPlainText(memo->toPlainText() + QStringLiteral("\n<!ENTITY qtn_extra \"x\">"));
        click("Button4");
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(russianPath()), qPrintable(m_messages[0]));
        // The entity is found in memory although nothing could be written, and as a command it can
        // still be undone.
        QCOMPARE(m_session->dtd().findEntityValue("qtn_extra", m_session->dtd().indexOf("16")),
                 QStringLiteral("x"));
        QVERIFY(m_session->history().canUndo());
    }

    void plusFillsTheGroupsFromAnEmptyCatalogue()
    {
        // Removing index 0 works until the catalogue is empty, because another language takes the
        // freed place each time.
        while (!m_session->dtd().isEmpty())
            QVERIFY(m_session->removeLanguage(0, false).ok());
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        // With no languages the extended face has to be asked for through its check box.
        QTest::mouseClick(child<QCheckBox>("CheckBox1"), Qt::LeftButton);
        QVERIFY(child<QWidget>("Panel1")->isVisible());
        // The first language goes to group 1, the second to group 2, the third to group 3.
        const char *numbers[3] = {"93", "05", "07"};
        const char *groups[3] = {"GroupBox1", "GroupBox2", "GroupBox3"};
        for (int n = 0; n < 3; ++n) {
            auto *plus = child<QPushButton>("Button14");
            QVERIFY2(plus->isEnabled() && plus->isVisible(), numbers[n]);
            // Checked before each addition: a group is enabled only once its language exists.
            QVERIFY(!child<QGroupBox>(groups[n])->isEnabled());
            answerNextInput(QString::fromLatin1(numbers[n]));
            click("Button14");
            QCOMPARE(m_session->dtd().size(), n + 1);
            // The numbers are deliberately not in rising order: languages stay in the order they
            // were added and are not sorted.
            QCOMPARE(m_session->dtd().language(n).number, QString::fromLatin1(numbers[n]));
            QVERIFY(child<QGroupBox>(groups[n])->isEnabled());
            QCOMPARE(child<QGroupBox>(groups[n])->title(),
                     DtdCatalog::languageDisplayName(numbers[n]));
        }
        QCOMPARE(child<QComboBox>("ComboBox1")->currentText(),
                 DtdCatalog::languageDisplayName("07"));
        // Filling the third group does not end it: more languages can still be added, to be
        // reached through the box.
        QVERIFY(child<QPushButton>("Button14")->isEnabled());
        QVERIFY(m_messages.isEmpty());
    }

    // The first timer selects the short identifier in the memo if there is no title or if the memo
    // contains the title's text. A title that is missing from the memo leaves nothing selected.
    void firstTimerSelectsTheShortIdentifier_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("title"); // group 1's title text when the timer fires
        QTest::addColumn<QString>("selected");
        QTest::newRow("shortcut: no title") << false << QString() << "qtn_apps_tools_grid";
        QTest::newRow("folder: title in the memo") << true << "Office"
                                                   << "qtn_apps_office_grid";
        QTest::newRow("folder: title not in the memo") << true << "Nowhere" << QString();
    }
    void firstTimerSelectsTheShortIdentifier()
    {
        QFETCH(bool, folder);
        QFETCH(QString, title);
        QFETCH(QString, selected);
        m_w->openRename(folder ? windowtest::officeFolderRenameSetup() : toolsShortcutSetup(),
                        m_session.get());
        m_w->show();
        auto *timer = m_w->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer && timer->isActive());
        // Makes sure the window has filled the title itself before the test replaces it with the
        // row's value.
        QCOMPARE(child("Edit13")->text(), folder ? QStringLiteral("Office") : QString());
        child("Edit13")->setText(title);
        // Runs the event loop until the timer has fired and stopped; the selection is made by
        // then.
        QTRY_VERIFY(!timer->isActive());
        QCOMPARE(child<QPlainTextEdit>("renMemo1")->textCursor().selectedText(), selected);
    }

    // Each row is what is typed first: an invalid name, nothing at all, or a good name with blanks
    // around it. All must end in the same renaming.
    void refusedIdentifierKeepsTheEntityToRename_data()
    {
        QTest::addColumn<QString>("typedFirst"); // then the identifier edit is clicked
        QTest::newRow("not an XML name") << "bad id";
        QTest::newRow("blank") << "";
        QTest::newRow("blanks around") << "  qtn_apps_docs_grid ";
    }
    void refusedIdentifierKeepsTheEntityToRename()
    {
        QFETCH(QString, typedFirst);
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        child("Edit4")->setText(typedFirst);
        // Leaving Edit4 makes the window try to apply what was typed. Had a refused value been
        // remembered as the old identifier, the Apply below would look for an entity that does not
        // exist and leave the real one unrenamed.
        QTest::mouseClick(child("Edit5"), Qt::LeftButton);
        child("Edit4")->setText(QStringLiteral("qtn_apps_docs_grid"));
        click("Button3");
        QVERIFY(m_messages.isEmpty());
        const struct
        {
            const char *number, *text;
        } expected[] = {{"01", "Office"}, {"16", "Офис"}};
        for (const auto &e : expected) {
            const int lang = m_session->dtd().indexOf(e.number);
            QCOMPARE(m_session->dtd().findEntityValue("qtn_apps_docs_grid", lang),
                     QString::fromUtf8(e.text));
            // The old identifier must be gone from both languages: the entity was renamed, not
            // copied.
            QVERIFY(m_session->dtd().findEntityValue("qtn_apps_office_grid", lang).isEmpty());
        }
    }

    void placementFitsTheFaceShown_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("nearBottomRight"); // else near the top left of the work area
        QTest::newRow("simple, top left") << false << false;
        QTest::newRow("extended, top left") << true << false;
        QTest::newRow("simple, bottom right") << false << true;
        QTest::newRow("extended, bottom right") << true << true;
    }
    void placementFitsTheFaceShown()
    {
        QFETCH(bool, extended);
        QFETCH(bool, nearBottomRight);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget mainWindow;
        // A tiny main window, placed either at the left edge or 60 pixels before the right one. In
        // the second place the wished position, 50 to the right of it, leaves far too little room
        // for either face.
        mainWindow.setGeometry(nearBottomRight ? area.right() - 60 : area.left(), area.top(), 40,
                               40);
        const int top = nearBottomRight ? area.bottom() - 10 : area.top() + 20;
        m_w->placeNear(top, &mainWindow);
        QRect shown;
        // execRename() blocks until the window closes, so the geometry is taken by a timer while
        // it is still up, and the timer then closes it.
        QTimer::singleShot(0, m_w, [this, &shown] {
            shown = m_w->frameGeometry();
            m_w->reject();
        });
        m_w->execRename(windowtest::officeFolderRenameSetup(),
                        extended ? m_session.get() : nullptr);
        // The window is already closed here, so isVisible() would be false for both faces;
        // isVisibleTo() tells which one would show.
        QCOMPARE(child<QWidget>("Panel1")->isVisibleTo(m_w), extended);
        QVERIFY(shown.isValid());
        QVERIFY(shown.width() <= area.width() && shown.height() <= area.height());
        QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(shown.x())
                                                      .arg(shown.y())
                                                      .arg(shown.width())
                                                      .arg(shown.height())));
        // Only as far up and left as the work area needs.
        QCOMPARE(shown.left(),
                 qMin(mainWindow.frameGeometry().left() + 50, area.right() + 1 - shown.width()));
        // QRect::bottom() is the last row inside, hence the + 1. With rows 0 to 799 and a window
        // 300 high, a wished top of 789 becomes min(789, 500) = 500, while a wished top of 20
        // stays 20.
        QCOMPARE(shown.top(), qMin(top, area.bottom() + 1 - shown.height()));
    }

    void helpIsAWindowOfItsOwnAtTheTopRight()
    {
        m_w->openRename(shortcutSetup(), nullptr);
        m_w->show();
        click("BitBtn1");
        auto *help = m_w->findChild<QScrollArea *>(QStringLiteral("HelpWindow"));
        QVERIFY(help && help->isVisible());
        // Without a pack the help speaks the interface's own language.
        QVERIFY(!cyrillicTexts({child<QLabel>("HelpText")->text()}).isEmpty());
        // A child window of the modal rename window takes input; a parentless one is blocked.
        QVERIFY(help->isWindow() && help->parentWidget() == m_w);
        const QRect area = help->screen()->availableGeometry();
        const QRect at = help->frameGeometry();
        QCOMPARE(at.top(), area.top());
        // The right edge may be a few pixels off, while the top has to match exactly.
        QVERIFY(qAbs(at.right() - area.right()) <= 8);
        QVERIFY(at.width() <= area.width() && help->height() <= area.height() - 100);
        // Closing must also delete the help window. The deletion may wait for the event loop, so
        // the pointer is polled until it turns null.
        QPointer<QScrollArea> gone(help);
        help->close();
        QTRY_VERIFY(gone.isNull());
    }

    void memoSearchSelectsAndTellsTheMainWindow()
    {
        m_w->openRename(windowtest::officeFolderRenameSetup(), m_session.get());
        m_w->show();
        QString told;
        connect(m_w, &RenameWindow::searchChosen, this, [&told](const QString &t) { told = t; });
        child("Edit99")->setText(QStringLiteral("OFFICE_LIST"));
        // Return in the search field must search only: in a dialog the key can also press a
        // default button, so the last check makes sure the window is still open.
        QTest::keyClick(child("Edit99"), Qt::Key_Return);
        // The signal carries the text as typed, in capitals, while the memo search ignores case
        // and selects the lower-case spelling found there.
        QCOMPARE(told, QStringLiteral("OFFICE_LIST"));
        QCOMPARE(child<QPlainTextEdit>("renMemo1")->textCursor().selectedText(),
                 QStringLiteral("office_list"));
        QVERIFY(m_w->isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need before the first init() creates a
// window.
QTEST_MAIN(RenameWindowTest)
#include "renamewindow_qtest.moc"
