// Drives the creation window (offscreen) by its controls' object names on the
// example phone menu: folders, shortcuts and URL items land as the shown
// folder's last child, and OK's checks keep the window open.
#include "edits/creation.h"
#include "session/appcontext.h"
#include "ui/edits/creationwindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace windowtest;

// Plays the user of the creation window: each case fills fields, presses buttons and then reads
// what the window, the document and the recorded messages say. Before each case init() opens a
// fresh session on a plain copy of the example menu; window() then builds the window on that
// session, child() finds its controls and clickOk() submits it. Cases of the DTD face open the
// example again with its languages, replacing the plain copy. expectLastChild() ties the result
// together by comparing created(), the document text and the window's refreshed tile list.
class CreationWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Replaced only by init(), between cases: the windows are built on *m_app and are locals of a
    // case, so they are gone before their context is.
    std::unique_ptr<AppContext> m_app;
    // The texts of the message boxes, in the order shown. Cases compare the whole list, so an
    // unexpected box fails them as a missing one does.
    QStringList m_messages;

    // The example menu shown at its root.
    void openExample()
    {
        // The data folder is the same for all cases; a file that one case leaves there is still
        // there for the next.
        m_app = startApp(m_data.path());
        // The plain face: the cases here give the names themselves, so the
        // menu is opened without its language folders.
        const QString plain = m_data.filePath(QStringLiteral("plain/matrixmenudata.xml"));
        // The copy gets a folder of its own, with no language folders beside it; the check that
        // dtd is empty relies on this. From the second case on the folder exists already, which
        // mkpath() counts as success.
        QDir().mkpath(QFileInfo(plain).absolutePath());
        // QFile::copy() does not overwrite, so the copy of the previous case has to go first. In
        // the first case there is nothing to remove and the result is ignored.
        QFile::remove(plain);
        QVERIFY(QFile::copy(kExample, plain));
        // QFile::copy() takes over the permissions of its source, so a read-only fixture would
        // give a read-only menu.
        QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
        const OpenReport opened = m_app->session.open(plain);
        // A failed check here leaves openExample() only, but as it runs inside init(), QTest then
        // skips the case instead of running it on a half-opened session.
        QVERIFY2(opened.menuOpened,
                 qPrintable(messages::renderAll(opened.messages, QStringLiteral("\n"))));
        QVERIFY(m_app->document.isMatrix());
        QVERIFY(m_app->dtd.isEmpty());
        QVERIFY(m_app->scanner.currentRange().valid);
    }

    // The window is shown before it is returned, because isVisible() is false for every control of
    // a window that is not shown. A case that wants another answer to the boxes calls
    // recordBoxes() again after this.
    std::unique_ptr<CreationWindow> window(CreationWindow::Mode mode)
    {
        auto w = std::make_unique<CreationWindow>(*m_app, mode);
        windowtest::recordBoxes(m_messages);
        w->show();
        return w;
    }

    // The result needs no null check: control() ends the program when nothing fits. A control with
    // the right name but another type counts as missing too.
    template<typename T>
    static T *child(QWidget *w, const char *name)
    {
        return windowtest::control<T>(w, name);
    }

    static void clickOk(QWidget *w)
    {
        // The click is delivered before mouseClick() returns, so the caller can read created(),
        // result() and the messages on its next line.
        QTest::mouseClick(child<QPushButton>(w, "Button2"), Qt::LeftButton);
    }

    // The element was inserted just before the root's closing tag and is the
    // last tile.
    void expectLastChild(const CreationWindow &w, const QString &element, ElementKind kind)
    {
        // Must come before the dereference below, which is undefined on an empty optional. A
        // failure in this helper returns to the case, which goes on with its own next line.
        QVERIFY(w.created().has_value());
        const creation::CreatedItem &item = *w.created();
        QCOMPARE(item.element, element);
        const QString text = m_app->document.text();
        // The tile's position is an offset into the whole document text. Comparing the text at
        // that offset proves that the tile points at the new element and not just that such an
        // element exists somewhere.
        QCOMPARE(text.mid(item.tile.position, element.size()), element);
        // Trimming drops the line break and indentation after the element. If a sibling still
        // followed, the rest would start with its tag and not with the closing one.
        QVERIFY(text.mid(item.tile.position + element.size())
                    .trimmed()
                    .startsWith(QStringLiteral("</menu:folder>")));
        QCOMPARE(item.tile.kind, kind);
        // Indexes count from zero: when the insertion makes 13 tiles, the new one is 12. The tile
        // list must be the one read after the insertion, or its last entry would be the old
        // neighbour.
        QCOMPARE(item.tileIndex, int(w.folderState().tiles.size()) - 1);
        QCOMPARE(w.folderState().tiles.last(), item.tile);
        QVERIFY(m_app->document.modified());
    }

private slots:
    // Runs once before the first case. When it fails QTest runs none of them, as each needs the
    // folder for its menu copy.
    void initTestCase() { QVERIFY(m_data.isValid()); }
    void init()
    {
        // QTest runs all cases on one object, so the texts of the previous case would otherwise
        // still be in the list.
        m_messages.clear();
        openExample();
    }

    void folderModeShowsFolderFields()
    {
        auto w = window(CreationWindow::Mode::Folder);
        QCOMPARE(w->objectName(), QStringLiteral("TForm5"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Новая папка"));
        QVERIFY(child<QLineEdit>(w.get(), "Edit4")->isVisible());
        QVERIFY(child<QCheckBox>(w.get(), "CheckBox1")->isVisible());
        QVERIFY(child<QCheckBox>(w.get(), "CheckBox2")->isVisible());
        QVERIFY(child<QListWidget>(w.get(), "ListBox2")->isVisible());
        // Fields of the other modes exist here as well and are only hidden. If the window stopped
        // creating them, child() would end the whole program instead of failing this line.
        QVERIFY(!child<QListWidget>(w.get(), "ListBox1")->isVisible());
    }

    // A window too short for its fields opens at their top, and the field
    // that takes the keys is one the user sees there.
    void opensAtTheTopOfItsFields_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("threeLanguages");
        QTest::newRow("folder") << int(CreationWindow::Mode::Folder) << false;
        QTest::newRow("shortcut") << int(CreationWindow::Mode::Application) << false;
        QTest::newRow("folder, three DTD languages") << int(CreationWindow::Mode::Folder) << true;
    }
    void opensAtTheTopOfItsFields()
    {
        QFETCH(int, mode);
        QFETCH(bool, threeLanguages);
        QTemporaryDir phone;
        if (threeLanguages) {
            const QString content = phone.filePath(QStringLiteral("content"));
            QVERIFY(windowtest::copyTree(kExampleContent, content));
            // The example has two languages, so a copy of folder 01 as 02 makes the three that are
            // checked below. The work is done on a copied tree, which leaves the fixture as it
            // was.
            QVERIFY(windowtest::copyTree(content + QStringLiteral("/dtd/01"),
                                         content + QStringLiteral("/dtd/02")));
            QVERIFY(
                m_app->session.open(content + QStringLiteral("/matrixmenudata.xml")).menuOpened);
            QCOMPARE(m_app->dtd.size(), 3);
        }
        // Built by hand and not with window(), which shows at once: the height must be set before
        // the first showing, as that is when the scroll position and the focus settle.
        auto w = std::make_unique<CreationWindow>(*m_app, CreationWindow::Mode(mode));
        w->resize(w->width(), 260);
        w->show();
        w->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks have to wait for activation. The short wait after it lets events still
        // queued from the showing run.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::qWait(50);
        auto *scroll = child<QScrollArea>(w.get(), "FieldsScroll");
        // Proves that the fields do overflow at this height. Without overflow the scroll value
        // would be 0 in any case and the next check would say nothing.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && scroll->widget()->isAncestorOf(focus),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("none")));
        // Measured in the viewport's coordinates, so the scroll offset is included. The whole
        // field has to fit: one 24 high at y 230 in a viewport of 240 ends at 254 and fails.
        const QPoint at = focus->mapTo(scroll->viewport(), QPoint(0, 0));
        QVERIFY2(at.y() >= 0 && at.y() + focus->height() <= scroll->viewport()->height(),
                 qPrintable(focus->objectName()));
    }

    void createsFolderInRoot()
    {
        const int tilesBefore = int(m_app->scanner.tiles().size());
        auto w = window(CreationWindow::Mode::Folder);
        child<QLineEdit>(w.get(), "Edit1")->setText(QStringLiteral("Мои игры"));
        // Empty list and title names leave their attributes out, so the expected element carries
        // short_name alone.
        child<QLineEdit>(w.get(), "Edit2")->clear();
        child<QLineEdit>(w.get(), "Edit3")->clear();
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        expectLastChild(*w, QStringLiteral("<menu:folder short_name=\"Мои игры\" />"),
                        ElementKind::Folder);
        QCOMPARE(int(w->folderState().tiles.size()), tilesBefore + 1);
    }

    void doubleClickCopiesGridNameAndEmptyNamesOnlyWarn()
    {
        auto w = window(CreationWindow::Mode::Folder);
        auto *edit1 = child<QLineEdit>(w.get(), "Edit1");
        edit1->setText(QStringLiteral("Dbl"));
        // One double click on the grid name fills both other name fields, which may be typed over
        // afterwards.
        QTest::mouseDClick(edit1, Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.get(), "Edit2")->text(), QStringLiteral("Dbl"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit3")->text(), QStringLiteral("Dbl"));
        for (const char *name : {"Edit1", "Edit2", "Edit3"})
            child<QLineEdit>(w.get(), name)->clear();
        // With all three names empty, OK shows one message and still creates the folder. This is a
        // warning, unlike the refusals in badUidKeepsWindowOpen() and
        // forbiddenCharacterKeepsWindowOpen().
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList{messages::render(Message(msg::EditEmptyFolderName),
                                                          MessageLanguage::Russian)});
        QVERIFY(w->created().has_value());
    }

    void createsApplicationWithIcon()
    {
        auto w = window(CreationWindow::Mode::Application);
        QCOMPARE(w->windowTitle(), QStringLiteral("Новый ярлык приложения"));
        QVERIFY(!child<QLineEdit>(w.get(), "Edit4")->isVisible());
        auto *edit1 = child<QLineEdit>(w.get(), "Edit1");
        QTest::keyClicks(edit1, QStringLiteral("2000abcd99"));
        QCOMPARE(edit1->text(), QStringLiteral("2000abcd99")); // ten characters at most
        edit1->setText(QStringLiteral("2000abcd"));
        child<QLineEdit>(w.get(), "Edit2")->setText(QStringLiteral("Приложение"));
        QTest::mouseClick(child<QPushButton>(w.get(), "ButtonIconDefault"), Qt::LeftButton);
        QCOMPARE(child<QComboBox>(w.get(), "Edit5")->currentText(), QStringLiteral("menu.mif"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit6")->text(), QStringLiteral("16385"));
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        // The text is compared exactly, double space included. The UID typed as 2000abcd is
        // written with 0x and in capitals, and the 16385 seen in Edit6 becomes mask_id, with
        // icon_id one below it.
        expectLastChild(*w,
                        QStringLiteral("<menu:application mask_id=\"16385\" icon_id=\"16384\" "
                                       "icon_file=\"menu.mif\"  short_name=\"Приложение\" "
                                       "uid=\"0x2000ABCD\"/>"),
                        ElementKind::Item);
    }

    void badUidKeepsWindowOpen()
    {
        const QString before = m_app->document.text();
        auto w = window(CreationWindow::Mode::Application);
        auto *edit1 = child<QLineEdit>(w.get(), "Edit1");
        // The field accepts the z, which is no hexadecimal digit; the refusal comes only with OK.
        // It must leave the typed text for correction and the document neither changed nor marked
        // as modified.
        QTest::keyClicks(edit1, QStringLiteral("0x12zz"));
        clickOk(w.get());
        QCOMPARE(m_messages,
                 QStringList{messages::render(Message(msg::EditBadUid), MessageLanguage::Russian)});
        QVERIFY(w->isVisible());
        QVERIFY(!w->created().has_value());
        QCOMPARE(edit1->text(), QStringLiteral("0x12zz"));
        QCOMPARE(m_app->document.text(), before);
        QVERIFY(!m_app->document.modified());
    }

    void forbiddenCharacterKeepsWindowOpen()
    {
        auto w = window(CreationWindow::Mode::Folder);
        child<QLineEdit>(w.get(), "Edit1")->setText(QStringLiteral("a/b"));
        clickOk(w.get());
        // The last line of the message names the attribute whose field was refused, here
        // short_name for Edit1.
        QCOMPARE(m_messages, QStringList{QStringLiteral(
                                 "Ошибка!\nСимволы <>\\/\"|:*? запрещены\nПоле: short_name")});
        QVERIFY(w->isVisible());
        QVERIFY(!w->created().has_value());
    }

    void urlMode()
    {
        auto w = window(CreationWindow::Mode::Url);
        auto *edit1 = child<QLineEdit>(w.get(), "Edit1");
        QCOMPARE(edit1->text(), QStringLiteral("http://"));
        edit1->setText(QStringLiteral("http:\\\\example.org/a-rather-long/path"));
        QCOMPARE(edit1->text(), QStringLiteral("http:\\\\example.org/a-rather-long/path"));
        // The window proposes a grid name that its own check accepts.
        QCOMPARE(child<QLineEdit>(w.get(), "Edit2")->text(), QStringLiteral("example.org"));
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        expectLastChild(*w,
                        QStringLiteral("<menu:url  short_name=\"example.org\"  "
                                       "url=\"http://example.org/a-rather-long/path\"/>"),
                        ElementKind::Url);
    }

    void urlProposalPassesTheCheck()
    {
        auto w = window(CreationWindow::Mode::Url);
        // The proposal is the host alone. A colon or slash taken over from the address would be
        // among the forbidden characters, and OK would refuse the window's own name.
        child<QLineEdit>(w.get(), "Edit1")->setText(QStringLiteral("http://example.com/qa"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit2")->text(), QStringLiteral("example.com"));
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        QVERIFY(w->created().has_value());
    }

    void urlButtonAndSkinCommands()
    {
        auto w = window(CreationWindow::Mode::Application);
        QTest::mouseClick(child<QPushButton>(w.get(), "ButtonUrl"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.get(), "Edit1")->text(), QStringLiteral("http://"));
        QTest::mouseClick(child<QPushButton>(w.get(), "ButtonSkinDefault"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.get(), "Edit8")->text(), QStringLiteral("1234"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit9")->text(), QStringLiteral("101F86E3"));
        QTest::mouseClick(child<QPushButton>(w.get(), "ButtonSkinClear"), Qt::LeftButton);
        QVERIFY(child<QLineEdit>(w.get(), "Edit8")->text().isEmpty());
        QVERIFY(child<QLineEdit>(w.get(), "Edit9")->text().isEmpty());
        // Typing the icon number in Edit7 keeps the mask number in Edit6 one above it: 16390 gives
        // 16391.
        QTest::keyClicks(child<QLineEdit>(w.get(), "Edit7"), QStringLiteral("16390"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit6")->text(), QStringLiteral("16391"));
    }

    void quickNamesButton()
    {
        auto w = window(CreationWindow::Mode::Folder);
        child<QLineEdit>(w.get(), "Edit1")->setText(QStringLiteral("Work"));
        child<QLineEdit>(w.get(), "Edit4")->setText(QStringLiteral("Games"));
        // The word in the three entity references is taken from Edit1, although Edit4 is filled
        // too; Edit4 is emptied by the click.
        QTest::mouseClick(child<QPushButton>(w.get(), "ButtonQuickNames"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.get(), "Edit1")->text(),
                 QStringLiteral("&qtn_fldr_Work_short;"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit2")->text(),
                 QStringLiteral("&qtn_fldr_Work_list;"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit3")->text(),
                 QStringLiteral("&qtn_fldr_Work_title;"));
        QVERIFY(child<QLineEdit>(w.get(), "Edit4")->text().isEmpty());
    }

    void applicationListFillsUidAndSearchFinds()
    {
        auto w = window(CreationWindow::Mode::Application);
        auto *list = child<QListWidget>(w.get(), "ListBox1");
        QVERIFY(list->count() > 0);
        auto *search = child<QLineEdit>(w.get(), "SearchEdit");
        const QString first = list->item(0)->text();
        QTest::keyClicks(search, first.left(10));
        // In a QDialog an Enter that a field passes on presses the default button. The search must
        // use the key up, then select the row, which in turn fills the UID field.
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(w->isVisible()); // Enter in the search field searches only
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(child<QLineEdit>(w.get(), "Edit1")->text(), first.left(10));
    }

    // Choosing a standard application shows its archive picture, or the
    // built-in application picture when the archive has none.
    void applicationListShowsArchivePicture()
    {
        // This first window only tells which application stands in row 1. It is closed before the
        // archive is written, so the second window opens with the archive in place.
        auto w0 = window(CreationWindow::Mode::Application);
        auto *list0 = child<QListWidget>(w0.get(), "ListBox1");
        QVERIFY(list0->count() > 1);
        const QString withPicture = list0->item(1)->text().left(10);
        w0.reset();

        QImage red(6, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(red.save(&buffer, "PNG"));
        const QString zpk = m_data.filePath(QStringLiteral("icons.zpk"));
        // Only row 1 gets an entry, named by the first ten characters of its text in lower case.
        // PNG loses nothing, so the pixel can be compared exactly later.
        QVERIFY(
            IconArchive::addEntry(zpk, withPicture.toLower() + QStringLiteral(".png"), png).ok());

        auto w = window(CreationWindow::Mode::Application);
        auto *list = child<QListWidget>(w.get(), "ListBox1");
        auto *image = child<QLabel>(w.get(), "Image1");
        list->setCurrentRow(1);
        QCOMPARE(image->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
        // Row 0 comes second on purpose of the check: the built-in picture has to replace the red
        // one already shown, not just fill an empty label.
        list->setCurrentRow(0);
        QCOMPARE(image->pixmap().toImage(), QPixmap(QStringLiteral(":/pictures/appimg")).toImage());
        w.reset();
        // The data folder outlives the case, so an archive left here would change the pictures of
        // later ones.
        QVERIFY(QFile::remove(zpk));
    }

    void dtdFaceCreatesFolderWithEntityNames()
    {
        QVERIFY(m_app->session.open(kExample).languages.ok());
        QCOMPARE(m_app->dtd.size(), 2);
        auto w = window(CreationWindow::Mode::Folder);
        QVERIFY(w->dtdFace());
        QVERIFY(!child<QLineEdit>(w.get(), "Edit1")->isVisible());
        auto *edit10 = child<QLineEdit>(w.get(), "Edit10");
        // The identifiers are proposed when a folder window opens.
        QVERIFY(edit10->text().startsWith(QStringLiteral("qtn_folder_")));
        edit10->setText(QStringLiteral("qtn_fldr_test_short"));
        child<QLineEdit>(w.get(), "Edit11")->setText(QStringLiteral("qtn_fldr_test_list"));
        child<QLineEdit>(w.get(), "Edit12")->setText(QStringLiteral("qtn_fldr_test_title"));
        // Edit1 is hidden on this face but still holds the grid name: the identifier typed in
        // Edit10 arrives there wrapped as an entity reference.
        QCOMPARE(child<QLineEdit>(w.get(), "Edit1")->text(),
                 QStringLiteral("&qtn_fldr_test_short;"));
        auto *groupShort = child<QLineEdit>(w.get(), "Group1Short");
        groupShort->setText(QStringLiteral("Test"));
        QTest::mouseDClick(groupShort, Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.get(), "Group1List")->text(), QStringLiteral("Test"));
        child<QLineEdit>(w.get(), "Group2Short")->setText(QStringLiteral("Тест"));
        child<QLineEdit>(w.get(), "Group2List")->setText(QStringLiteral("Тест список"));
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        expectLastChild(*w,
                        QStringLiteral("<menu:folder short_name=\"&qtn_fldr_test_short;\" "
                                       "long_name=\"&qtn_fldr_test_list;\" "
                                       "title_name=\"&qtn_fldr_test_title;\" />"),
                        ElementKind::Folder);
        // Language indexes count from 0 and the groups from 1, so Group1 is read back at index 0
        // and Group2 at index 1.
        QCOMPARE(m_app->dtd.findEntityValue(QStringLiteral("qtn_fldr_test_list"), 0),
                 QStringLiteral("Test"));
        QCOMPARE(m_app->dtd.findEntityValue(QStringLiteral("qtn_fldr_test_list"), 1),
                 QStringLiteral("Тест список"));
    }

    // Grid names alone, typed in the language groups of a new folder, name
    // it in every language: no question, and each identifier is declared.
    void dtdFaceFolderWithOnlyGridNamesIsNamed()
    {
        QVERIFY(m_app->session.open(kExample).languages.ok());
        auto w = window(CreationWindow::Mode::Folder);
        const QString shortId = child<QLineEdit>(w.get(), "Edit10")->text();
        const QString listId = child<QLineEdit>(w.get(), "Edit11")->text();
        child<QLineEdit>(w.get(), "Group1Short")->setText(QStringLiteral("Work"));
        child<QLineEdit>(w.get(), "Group2Short")->setText(QStringLiteral("Работа"));
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        QVERIFY(w->created().has_value());
        // No list name was typed, so each language's grid name must also be stored under the list
        // identifier.
        for (const QString &id : {shortId, listId}) {
            QCOMPARE(m_app->dtd.findEntityValue(id, 0), QStringLiteral("Work"));
            QCOMPARE(m_app->dtd.findEntityValue(id, 1), QStringLiteral("Работа"));
        }
        QVERIFY(m_app->dtd.language(0).modified);
        // Undo takes the names out of the languages with the folder.
        QVERIFY(m_app->session.undo());
        QVERIFY(!m_app->dtd.findEntity(0, shortId).has_value());
    }

    // A URL item keeps the names typed for it in both languages: the window
    // proposes the identifiers they are stored under.
    void dtdFaceUrlItemKeepsItsTypedNames()
    {
        QVERIFY(m_app->session.open(kExample).languages.ok());
        auto w = window(CreationWindow::Mode::Url);
        child<QLineEdit>(w.get(), "Edit1")->setText(QStringLiteral("http://nokia.example/"));
        const QString texts[2][2] = {{QStringLiteral("Nokia"), QStringLiteral("Nokia site")},
                                     {QStringLiteral("Нокиа"), QStringLiteral("Сайт Нокиа")}};
        for (int g = 0; g < 2; ++g) {
            const QByteArray prefix = "Group" + QByteArray::number(g + 1);
            // The joined name is a temporary that lives until the end of the statement, long
            // enough for the lookup by pointer.
            child<QLineEdit>(w.get(), prefix + "Short")->setText(texts[g][0]);
            child<QLineEdit>(w.get(), prefix + "List")->setText(texts[g][1]);
        }
        clickOk(w.get());
        QCOMPARE(m_messages, QStringList());
        QVERIFY(w->created().has_value());
        const QString element = w->created()->element;
        // The quote in the searched text matters: a name made from the host would end in it, while
        // the url attribute has a slash before its quote and does not match.
        QVERIFY2(!element.contains(QLatin1String("nokia.example\"")), qPrintable(element));
        const QString shortId = child<QLineEdit>(w.get(), "Edit10")->text();
        const QString listId = child<QLineEdit>(w.get(), "Edit11")->text();
        QVERIFY(!shortId.isEmpty() && !listId.isEmpty());
        QVERIFY2(element.contains(QStringLiteral("short_name=\"&%1;\"").arg(shortId)),
                 qPrintable(element));
        QVERIFY2(element.contains(QStringLiteral("long_name=\"&%1;\"").arg(listId)),
                 qPrintable(element));
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(m_app->dtd.findEntityValue(shortId, g), texts[g][0]);
            QCOMPARE(m_app->dtd.findEntityValue(listId, g), texts[g][1]);
        }
    }

    void dtdFaceAsksForMissingNamesAndCancelStays()
    {
        QVERIFY(m_app->session.open(kExample).languages.ok());
        auto w = window(CreationWindow::Mode::Folder);
        // The second language is left without a name.
        child<QLineEdit>(w.get(), "Group1Short")->setText(QStringLiteral("Only"));
        // Set after window(), which has already installed its own recording; from here on the
        // question is answered with Cancel.
        windowtest::recordBoxes(m_messages, QMessageBox::Cancel);
        clickOk(w.get());
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(QStringLiteral("Имя для ")));
        QVERIFY(w->isVisible());
        QVERIFY(!w->created().has_value());
    }

    // With the English pack no text of the window is Russian in any mode,
    // nor the messages of OK's checks and of the icon buttons; Cancel reads
    // Cancel in both languages.
    void englishPackLeavesNoRussianText()
    {
        {
            chooseEnglish(*m_app);
            // Lives only in the inner block, so it is gone before the built-in texts are loaded
            // and a second applier takes over.
            LanguageApplier applier(m_app->strings);
            for (const auto mode : {CreationWindow::Mode::Folder, CreationWindow::Mode::Application,
                                    CreationWindow::Mode::Url}) {
                auto w = window(mode);
                QUILLON_VERIFY_NO_CYRILLIC(w.get());
                QCOMPARE(child<QPushButton>(w.get(), "Button3")->text(), QStringLiteral("Cancel"));
            }
            auto folder = window(CreationWindow::Mode::Folder);
            child<QLineEdit>(folder.get(), "Edit1")->setText(QStringLiteral("a/b"));
            clickOk(folder.get());
            // The refused window is still open, so it serves again for the empty-name warning.
            for (const char *name : {"Edit1", "Edit2", "Edit3"})
                child<QLineEdit>(folder.get(), name)->clear();
            clickOk(folder.get());
            auto shortcut = window(CreationWindow::Mode::Application);
            child<QLineEdit>(shortcut.get(), "Edit1")->setText(QStringLiteral("0x12zz"));
            clickOk(shortcut.get());
            QVERIFY(m_app->session.convert()); // the icon-path notice is the appshell dialect's
            auto appshell = window(CreationWindow::Mode::Application);
            QTest::mouseClick(child<QPushButton>(appshell.get(), "ButtonMifPick"), Qt::LeftButton);
            QVERIFY(!appshell->mifManager()); // the notice comes alone
            // One each from the forbidden character, the empty names, the bad UID and the icon
            // button. The count also shows that no check stayed silent, which would make the loop
            // below prove less.
            QCOMPARE(m_messages.size(), 4);
            for (const QString &m : m_messages)
                QVERIFY2(!hasCyrillic(m), qPrintable(m));
            QVERIFY(m_messages.at(0).endsWith(QStringLiteral("short_name")));
        }
        m_app->strings.loadBuiltIn();
        LanguageApplier russian(m_app->strings);
        // The window is a temporary that lives until the comparison is done, so the button is
        // still there when its text is read.
        QCOMPARE(child<QPushButton>(window(CreationWindow::Mode::Folder).get(), "Button3")->text(),
                 QStringLiteral("Отмена"));
    }

    // The DTD face's language groups are called by their languages, the
    // interface texts set on showing leave them so.
    void dtdFaceGroupsAreCalledByTheirLanguages()
    {
        LanguageApplier applier(m_app->strings);
        QVERIFY(m_app->session.open(kExample).languages.ok());
        auto w = window(CreationWindow::Mode::Folder);
        for (int g = 0; g < 2; ++g) {
            const QString field = QStringLiteral("Group%1Short").arg(g + 1);
            auto *group = qobject_cast<QGroupBox *>(
                child<QLineEdit>(w.get(), field.toLatin1().constData())->parentWidget());
            QVERIFY(group);
            // The title follows the language's own number, not its place g in the list.
            QCOMPARE(group->title(),
                     DtdCatalog::languageDisplayName(m_app->dtd.language(g).number));
        }
    }

    void cancelChangesNothing()
    {
        const QString before = m_app->document.text();
        auto w = window(CreationWindow::Mode::Folder);
        child<QLineEdit>(w.get(), "Edit1")->setText(QStringLiteral("X"));
        QTest::mouseClick(child<QPushButton>(w.get(), "Button3"), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!w->created().has_value());
        // Typed names reach the document only through OK.
        QCOMPARE(m_app->document.text(), before);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it, or
// the program does not link.
QTEST_MAIN(CreationWindowTest)
#include "creationwindow_qtest.moc"
