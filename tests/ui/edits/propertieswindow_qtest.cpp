// Drives the item properties dialog (offscreen) by its controls' object names
// on a real phone menu: the boxes as the tag and the hidden lists say, hiding
// at once and Cancel taking it back, the icon fields' links and their
// write-back on "Сохранить", Esc applying the tag, and the tile picture.
#include "grid/foldernavigation.h"
#include "session/appcontext.h"
#include "ui/edits/propertieswindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The compiler joins the two literals into one, so QUILLON_TEST_DATA has to be a string literal
// and not an expression.
const QString kMenu =
    QStringLiteral(QUILLON_TEST_DATA "/phone/menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");
} // namespace

class PropertiesWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    FolderState m_state;
    QStringList m_messages;

    template<typename T>
    static T *child(QWidget *w, const char *name)
    {
        return windowtest::control<T>(w, name);
    }

    std::unique_ptr<PropertiesWindow> open(int tile)
    {
        auto w = std::make_unique<PropertiesWindow>(*m_app, m_state, tile, QStringLiteral("Tile"));
        windowtest::recordBoxes(m_messages, QMessageBox::Yes);
        w->show();
        return w;
    }

    // A check box takes clicks on its indicator and text only, not on the
    // rest of its row.
    static void click(QWidget *w, const char *name)
    {
        // Looked up as a plain QWidget, so the same helper serves buttons, check boxes and labels.
        QWidget *c = child<QWidget>(w, name);
        // Six pixels from the left edge lies on a check box's indicator; the centre of a wide one
        // may lie beyond its text, where a click does nothing.
        const QPoint at =
            qobject_cast<QCheckBox *>(c) ? QPoint(6, c->height() / 2) : c->rect().center();
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        m_app = windowtest::startApp(m_data.path());
        const OpenReport opened = m_app->session.open(kMenu);
        QVERIFY2(opened.menuOpened,
                 qPrintable(messages::renderAll(opened.messages, QStringLiteral("\n"))));
        QCOMPARE(m_app->hidden.text(), HiddenUidList::matrixTemplate());
        m_state = m_app->session.shownFolder();
        m_messages.clear();
    }

    void hidingIsImmediateAndCancelTakesItBack()
    {
        // Hiding changes both the tag and the hidden list, so both texts are kept for the
        // comparison after Cancel.
        const QString menu = m_app->document.text();
        const QString hidden = m_app->hidden.text();
        auto w = open(0); // <menu:application uid="0x10005901"/>
        QVERIFY(child<QCheckBox>(w.get(), "CheckBox4")->isVisible());
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox5")->isVisible());
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox3")->isChecked());

        click(w.get(), "CheckBox3");
        QVERIFY(child<QPlainTextEdit>(w.get(), "Memo1")
                    ->toPlainText()
                    .contains(QLatin1String("flags=\"hidden\"")));
        QCOMPARE(m_app->hidden.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::KeyA);
        // A uid stands in one list at a time: ticking CheckBox4 clears CheckBox3 and moves
        // 10005901 from KeyA to Key8.
        click(w.get(), "CheckBox4");
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox3")->isChecked());
        QCOMPARE(m_app->hidden.listOf(QStringLiteral("10005901")), HiddenUidList::ListKey::Key8);

        // Button5 is Cancel. The hidden list was already changed by the clicks, so it has to be
        // put back, not merely left alone.
        click(w.get(), "Button5");
        QCOMPARE(m_app->hidden.text(), hidden);
        QCOMPARE(m_app->document.text(), menu);
        QVERIFY(!w->outcome().textChanged);
        QVERIFY(!w->isVisible());
    }

    void linkedIconFieldsAreWrittenOnSave()
    {
        auto w = open(0);
        QLineEdit *iconId = child<QLineEdit>(w.get(), "Edit3");
        iconId->setFocus();
        // The mask follows the icon id as the next number: 16384 typed here gives 16385 in Edit4.
        QTest::keyClicks(iconId, QStringLiteral("16384"));
        QCOMPARE(child<QLineEdit>(w.get(), "Edit4")->text(), QStringLiteral("16385"));
        click(w.get(), "Button4");
        QVERIFY(w->outcome().textChanged);
        // The uid keeps its place, and the new attributes are added behind it, the mask before the
        // icon.
        QVERIFY(m_app->document.text().contains(QStringLiteral(
            "<menu:application uid=\"0x10005901\" mask_id=\"16385\" icon_id=\"16384\"/>")));
        QVERIFY(m_app->document.modified());

        // A refused value keeps the window open and the tag as it was.
        init();
        auto refused = open(0);
        QLineEdit *skin = child<QLineEdit>(refused.get(), "Edit1");
        skin->setFocus();
        QTest::keyClicks(skin, QStringLiteral("zz"));
        // The skin field holds zz, which is refused with a single message, and the tag shown in
        // Memo1 must not get an icon_skin.
        click(refused.get(), "Button2");
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(!child<QPlainTextEdit>(refused.get(), "Memo1")
                     ->toPlainText()
                     .contains(QLatin1String("icon_skin")));
    }

    void escAppliesTheTag()
    {
        auto w = open(0);
        click(w.get(), "CheckBox1");
        // Esc normally rejects a Qt dialog. Here it has to write the tag, so the flag set by the
        // click must be in the document; Button5 is the way to discard.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(m_app->document.text().contains(
            QStringLiteral("<menu:application uid=\"0x10005901\" flags=\"missing\"/>")));
    }

    // "Сохранить" on a blank folder tag asks the blank-tag question and takes
    // the folder with its children, as Esc does: the icon file in its box
    // does not turn the blank text into a tag of its own.
    void blankTagWithSaveDeletesTheFolderWholeAsEscDoes()
    {
        for (const char *closeBy : {"Button4", "Esc"}) {
            init();
            int folder = -1;
            for (int i = 0; i < m_state.tiles.size() && folder < 0; ++i) {
                if (properties::blankTagDeletesContent(m_app->document, m_state, i, QString()))
                    folder = i;
            }
            QVERIFY(folder >= 0);
            const QString whole = changing::elementExtent(m_app->document, m_state, folder).text;
            const QString before = m_app->document.text();
            auto w = open(folder);
            child<QComboBox>(w.get(), "ComboBox1")->setEditText(QStringLiteral("menu.mif"));
            child<QPlainTextEdit>(w.get(), "Memo1")->setPlainText(QString());
            if (QByteArray(closeBy) == "Esc")
                QTest::keyClick(w.get(), Qt::Key_Escape);
            else
                click(w.get(), closeBy);
            QCOMPARE(m_messages, QStringList{messages::render(Message(msg::EditBlankTagQuestion),
                                                              MessageLanguage::Russian)});
            QVERIFY(!w->isVisible());
            // The element goes with its line (its indentation and line break).
            const qsizetype wholeAt = before.indexOf(whole);
            const qsizetype lineStart = before.lastIndexOf(u'\n', wholeAt) + 1;
            QCOMPARE(m_app->document.text(),
                     before.left(lineStart) + before.mid(wholeAt + whole.size() + 2));
            QVERIFY(!m_app->document.text().contains(whole));
            // No closing tag is left without its start tag.
            auto balance = [](const QString &t) {
                return t.count(QLatin1String("<menu:folder")) -
                       t.count(QLatin1String("</menu:folder>"));
            };
            QCOMPARE(balance(m_app->document.text()), balance(before));
            QVERIFY(!m_app->document.text().contains(QLatin1String("icon_file=\"menu.mif\"")));
        }
    }

    // "hidden" on an item hidden everywhere hides it from the menu only:
    // its UID moves from 0x8 to 0xa and the boxes say so.
    void hiddenOnAnEverywhereHiddenItemMovesItToTheMenuList()
    {
        const QString uid = QStringLiteral("10005901");
        QVERIFY(m_app->session.hideUid(uid, true, HiddenUidList::Kind::Matrix));
        auto w = open(0);
        QVERIFY(child<QCheckBox>(w.get(), "CheckBox4")->isChecked());
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox3")->isChecked());
        click(w.get(), "CheckBox3");
        QVERIFY(child<QCheckBox>(w.get(), "CheckBox3")->isChecked());
        QVERIFY(!child<QCheckBox>(w.get(), "CheckBox4")->isChecked());
        QCOMPARE(m_app->hidden.listOf(uid), HiddenUidList::ListKey::KeyA);
        QCOMPARE(m_app->hidden.text().count(uid), 1);
        click(w.get(), "Button4");
        QVERIFY(m_app->document.text().contains(
            QStringLiteral("<menu:application uid=\"0x10005901\" flags=\"hidden\"/>")));
    }

    void aSkinIdTypedWithCapitalXIsWrittenWithOne()
    {
        auto w = open(0);
        QLineEdit *minor = child<QLineEdit>(w.get(), "Edit1");
        minor->setFocus();
        QTest::keyClicks(minor, QStringLiteral("0X1327"));
        click(w.get(), "Button4");
        QVERIFY2(m_app->document.text().contains(QStringLiteral(
                     "<menu:application uid=\"0x10005901\" icon_skin_minor_id=\"0x1327\" "
                     "icon_skin_major_id=\"0x101F86E3\"/>")),
                 qPrintable(m_app->document.text().left(400)));
    }

    // The hiding click and the tag written back on closing are one step:
    // one undo takes the flag out of the tag and the UID out of the lists.
    void oneUndoTakesBackTheHidingAndTheTag()
    {
        const QString menu = m_app->document.text();
        const QString hidden = m_app->hidden.text();
        const int before = m_app->session.history().index();
        for (const char *closeBy : {"Button4", "Esc"}) {
            auto w = open(0);
            click(w.get(), "CheckBox3");
            click(w.get(), "CheckBox1");
            if (QByteArray(closeBy) == "Esc")
                QTest::keyClick(w.get(), Qt::Key_Escape);
            else
                click(w.get(), closeBy);
            QVERIFY(m_app->hidden.containsUid(u"10005901"));
            QVERIFY(m_app->document.text().contains(QLatin1String("flags=\"missing hidden\"")) ||
                    m_app->document.text().contains(QLatin1String("flags=\"hidden missing\"")));
            QCOMPARE(m_app->session.history().index(), before + 1);
            QVERIFY(m_app->session.undo());
            QCOMPARE(m_app->hidden.text(), hidden);
            QCOMPARE(m_app->document.text(), menu);
            QVERIFY(m_app->session.redo());
            QVERIFY(m_app->hidden.containsUid(u"10005901"));
            QVERIFY(m_app->session.undo());
            m_state = m_app->session.shownFolder();
        }
    }

    void tilePictureSetAndDeleted()
    {
        const QString picked = m_data.filePath(QStringLiteral("pick.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picked));
        auto w = open(0);
        QVERIFY(child<QLabel>(w.get(), "Label4")->isVisible());
        // Stands in for the file dialog. The lambda refers to picked, which is declared before w
        // and so outlives the window.
        w->choosePictureFile = [&] { return picked; };
        click(w.get(), "Label4");
        QVERIFY(m_messages.isEmpty());
        QVERIFY(child<QLabel>(w.get(), "Image1")->isVisible());
        QVERIFY(QFile::exists(QDir(m_app->dataFolder).filePath(IconArchive::kFileName)));
        // A right click on the picture deletes it and brings Label4 back. click() sends left
        // clicks only, hence the direct call.
        QTest::mouseClick(child<QLabel>(w.get(), "Image1"), Qt::RightButton);
        QVERIFY(child<QLabel>(w.get(), "Label4")->isVisible());
        // Set even though the tile ends without a picture, as it began: the outcome tells that the
        // archive was touched.
        QVERIFY(w->outcome().pictureChanged);
    }

    // With the English pack the window shows no Russian text for a shortcut
    // or a folder, nor its rename's refusals.
    void englishPackLeavesNoRussianText()
    {
        windowtest::chooseEnglish(*m_app);
        LanguageApplier applier(m_app->strings);
        // Stays -1 when the menu has no folder, which the check after the loop catches before the
        // value is used as an index.
        int folder = -1;
        for (int i = 0; i < m_state.tiles.size() && folder < 0; ++i) {
            if (m_state.tiles[i].kind == ElementKind::Folder)
                folder = i;
        }
        QVERIFY(folder >= 0);
        for (const int tile : {0, folder}) {
            auto w = open(tile);
            QUILLON_VERIFY_NO_CYRILLIC(w.get());
            QStringList answers{QStringLiteral("a|b"), QStringLiteral(" ")};
            // Each refused name makes the window ask again within the same click. The two bad
            // answers are used up in turn, and the empty optional then ends the asking.
            w->askName = [&answers](const QString &) -> std::optional<QString> {
                if (answers.isEmpty())
                    return std::nullopt;
                return answers.takeFirst();
            };
            click(w.get(), "Button1");
            click(w.get(), "Button5");
        }
        // Two refusals for each of the two tiles make four messages.
        QCOMPARE(m_messages.size(), 4);
        for (const QString &m : m_messages)
            QVERIFY2(!windowtest::hasCyrillic(m), qPrintable(m));
    }
};

// Qt Test runs the private slots in the order they are declared, calling init() before each rather
// than as a test.
QTEST_MAIN(PropertiesWindowTest)
#include "propertieswindow_qtest.moc"
