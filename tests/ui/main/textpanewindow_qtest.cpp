// Drives the main window (offscreen) on what a user meets around the text
// pane and the document: hand edits, the apply button, the question before
// the grid is used, closing, menu captions and the file dialogs' titles.
#include "base/textops.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/persistence/openwindow.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace windowtest;

namespace {

// A caption as Qt shows it in a menu or on a button: "&&" is one "&", a
// lone "&" marks the access key and is not shown.
QString shownCaption(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += u'&';
            else
                continue;
            ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

} // namespace

class TextPaneWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_files;
    std::unique_ptr<AppContext> m_app;
    MainWindow *m_w = nullptr;

    template<typename T = QWidget>
    T *child(const char *name)
    {
        return windowtest::control<T>(m_w, name);
    }
    QPlainTextEdit *pane() { return child<QPlainTextEdit>("Re1"); }

    // A copy of the example menu with text put in place of "Quillon", the
    // caption of its URL item.
    QString exampleWith(const QString &urlCaption)
    {
        QString text = QString::fromUtf8(readAll(kExample));
        text.replace(QStringLiteral("short_name=\"Quillon\""),
                     QStringLiteral("short_name=\"%1\"").arg(urlCaption));
        const QString path = m_files.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(text.toUtf8());
        return path;
    }

    // Runs act on the next modal widget once it shows; a box that nobody
    // answers is closed so that no test stays blocked.
    void onModal(std::function<void(QWidget *)> act, int tries = 200)
    {
        QTimer::singleShot(10, this, [this, act, tries] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) {
                if (tries > 0)
                    onModal(act, tries - 1);
                return;
            }
            act(w);
        });
    }

    // Types one character at the end of the pane: a hand edit.
    void typeInPane(Qt::Key k = Qt::Key_X)
    {
        pane()->setFocus();
        pane()->moveCursor(QTextCursor::End);
        QTest::keyClick(pane(), k);
    }

private slots:
    void init()
    {
        m_app = startApp(m_data.path());
        m_w = new MainWindow(*m_app);
        m_w->resize(800, 600);
        m_w->setExtendedMode(true);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        QVERIFY(m_w->openMenuFile(kExample));
    }

    void cleanup()
    {
        delete m_w;
        m_app.reset();
    }

    // The apply button has two clearly different looks while hand edits
    // wait, changing every 500 ms, and its resting look once they are gone.
    void applyButtonBlinksVisibly()
    {
        auto *button = child<QToolButton>("BitBtn3");
        const QImage resting = button->grab().toImage();
        typeInPane();
        QVERIFY(m_w->handEditsPending());
        QCOMPARE(child<QTimer>("Timer3")->interval(), 500);
        QTRY_COMPARE(button->width(), 32);
        const QImage large = button->grab().toImage();
        // Both looks around the same centre: the middle 26 x 26 of the large
        // look must not be the small look again.
        QCOMPARE(button->geometry().center(), QRect(3, 3, 26, 26).center());
        const QImage middle =
            large.copy(QRect(QPoint(3, 3) * large.devicePixelRatio(), resting.size()));
        QVERIFY(middle != resting);
        QTRY_COMPARE(button->width(), 26);
        QCOMPARE(button->grab().toImage(), resting);

        QTest::keyClick(pane(), Qt::Key_Backspace);
        QVERIFY(!m_w->handEditsPending());
        QCOMPARE(button->width(), 26);
        QCOMPARE(button->grab().toImage(), resting);
    }

    // Esc or the close button on "apply hand edits?" keeps the edits; No
    // still throws them away.
    void escapeOnTheQuestionKeepsTheHandEdits_data()
    {
        QTest::addColumn<int>("how"); // 0 Esc, 1 the close button, 2 No
        QTest::newRow("Esc") << 0;
        QTest::newRow("close button") << 1;
        QTest::newRow("No") << 2;
    }
    void escapeOnTheQuestionKeepsTheHandEdits()
    {
        QFETCH(int, how);
        const QString before = pane()->toPlainText();
        typeInPane();
        const QString edited = pane()->toPlainText();
        QVERIFY(edited != before);
        QString asked;
        onModal([&asked, how](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box) {
                w->close();
                return;
            }
            asked = box->text();
            if (how == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == 1)
                box->close();
            else
                box->button(QMessageBox::No)->click();
        });
        child<QPushButton>("ToRoot")->click();
        QVERIFY(asked.startsWith(QStringLiteral("Файл был отредактирован вручную")));
        if (how == 2) {
            QCOMPARE(pane()->toPlainText(), before);
            QVERIFY(!m_w->handEditsPending());
        } else {
            QCOMPARE(pane()->toPlainText(), edited);
            QVERIFY(m_w->handEditsPending());
            QVERIFY(!m_app->document.text().contains(QStringLiteral("</menu:data>x")));
        }
    }

    // A no-break space and a line separator of the document are the
    // document's own characters: they neither look like a hand edit nor get
    // replaced when a real hand edit is applied.
    void noBreakSpaceAndLineSeparatorSurviveThePane()
    {
        const QString caption = QStringLiteral("Quil\u00A0lon\u2028Web");
        QVERIFY(m_w->openMenuFile(exampleWith(caption)));
        QVERIFY(m_app->document.text().contains(caption));
        typeInPane(Qt::Key_Shift);
        QVERIFY(!m_w->handEditsPending());
        typeInPane();
        QTest::keyClick(pane(), Qt::Key_Backspace);
        QVERIFY(!m_w->handEditsPending());

        // A real hand edit: the Contacts element goes.
        const QString contacts = QStringLiteral("<menu:application uid=\"0x101F4CCE\"/>");
        QTextCursor c(pane()->document());
        const int at = int(pane()->document()->toRawText().indexOf(contacts));
        QVERIFY(at > 0);
        c.setPosition(at);
        c.setPosition(at + int(contacts.size()), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        QTest::keyClick(pane(), Qt::Key_Shift);
        QVERIFY(m_w->handEditsPending());
        m_w->applyPaneText();
        const QString text = m_app->document.text();
        QVERIFY(!text.contains(contacts));
        QVERIFY(text.contains(QStringLiteral("short_name=\"") + caption + QLatin1Char('"')));
        QVERIFY(text.contains(QStringLiteral("\r\n")));
        QVERIFY(!text.contains(QChar::ParagraphSeparator));
        QVERIFY(!m_w->handEditsPending());
    }

    // A search finds the text, or says in the status row that it is not
    // there and flashes the box; the notice names what was searched.
    void aSearchThatFindsNothingSaysSo()
    {
        auto *box = child<QLineEdit>("Edit4");
        auto *notice = child<QLabel>("StatusNotice");
        box->setText(QStringLiteral("no-such-text-here"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(notice->text().contains(QStringLiteral("no-such-text-here")));
        QVERIFY(!box->styleSheet().isEmpty());
        QTRY_VERIFY(box->styleSheet().isEmpty());

        notice->clear();
        box->setText(QStringLiteral("menu:folder"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(notice->text().isEmpty());
        QCOMPARE(pane()->textCursor().selectedText(), QStringLiteral("menu:folder"));
    }

    // Closing resets what belongs to the document: the grid, the pane, the
    // search box, the selection and every button that acts on it.
    void closingResetsTheDocumentsControls()
    {
        m_w->selectTile(1, TileGrid::FrameStyle::Normal);
        child<QLineEdit>("Edit4")->setText(QStringLiteral("menu"));
        QVERIFY(child<QPushButton>("Button1")->isEnabled());
        m_w->enterFolder(2);
        QVERIFY(child<QPushButton>("Button12")->isEnabled());
        m_w->closeDocument();
        for (const char *name : {"Button1", "Button2", "ToRoot", "Button4", "Button12"})
            QVERIFY2(!child<QPushButton>(name)->isEnabled(), name);
        QVERIFY(child<QLineEdit>("Edit4")->text().isEmpty());
        QVERIFY(pane()->toPlainText().isEmpty());
        QCOMPARE(m_w->grid()->count(), 0);
        QCOMPARE(m_w->grid()->selectedIndex(), -1);
        QVERIFY(child<QLabel>("label8")->text().isEmpty());
        QCOMPARE(child<QLabel>("Label3")->text(), QStringLiteral("0"));
        QVERIFY(m_w->selectedElementText().isEmpty());
        QVERIFY(!m_app->document.modified());
        auto *empty = child<QLabel>("Label13");
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), m_app->strings.str(82));
        // Delete on the empty grid does nothing.
        child<QPushButton>("Button1")->click();
        QVERIFY(m_app->document.text().isEmpty());
    }

    // A name with "&" shows its "&" in the move-target menu instead of
    // turning the next letter into an access key.
    void ampersandsShowInTheMoveTargetMenu()
    {
        // The URL item becomes a folder named by an unresolved entity.
        QString text = QString::fromUtf8(readAll(exampleWith(QStringLiteral("Quillon"))));
        text.replace(QStringLiteral(
                         "<menu:url short_name=\"Quillon\" url=\"http://example.com/quillon/\"/>"),
                     QStringLiteral("<menu:folder short_name=\"&qtn_apps_music;\"></menu:folder>"
                                    "<menu:folder short_name=\"Rock&amp;Roll\">"
                                    "<menu:folder short_name=\"A&amp;B\"/></menu:folder>"));
        const QString path = m_files.filePath(QStringLiteral("amp/matrixmenudata.xml"));
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("amp"))));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        QVERIFY(m_w->openMenuFile(path));
        QStringList captions;
        for (int i = 0; i < m_w->grid()->count(); ++i)
            captions << m_w->grid()->captionText(i);
        const QString music = captions.value(3);
        QVERIFY2(music.contains(QStringLiteral("&qtn_apps_music")), qPrintable(captions.join('|')));
        const QString rock = captions.value(4);
        QVERIFY2(rock.contains(QLatin1Char('&')), qPrintable(captions.join('|')));

        QStringList shown;
        QTimer::singleShot(0, this, [this, &shown] { collectMenu(&shown, 100); });
        emit m_w->grid()->contextMenuRequested(0, m_w->grid()->mapToGlobal(QPoint(20, 20)));
        QVERIFY2(shown.contains(music), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains(rock), qPrintable(shown.join('|')));
    }

    // Every file dialog is titled in the program's interface language, from
    // the language pack's own strings.
    void fileDialogsHaveTitlesOfTheLanguagePack()
    {
        // A pack that names every dialog in its own way.
        QString pack = QStringLiteral("[Quillon]\r\n");
        for (int n = 0; n < LanguagePack::kOwnCount; ++n)
            pack +=
                LanguagePack::ownKey(LanguagePack::Own(n)) + QStringLiteral("=title %1\r\n").arg(n);
        m_app->strings.loadOwnStrings(pack);
        // Every message box on the way is answered OK; the first file
        // dialog's title is taken and the dialog cancelled.
        auto expectTitle = [this](LanguagePack::Own which, const std::function<void()> &open) {
            QStringList titles;
            QTimer answer;
            answer.setInterval(10);
            connect(&answer, &QTimer::timeout, this, [&titles] {
                QWidget *w = QApplication::activeModalWidget();
                if (auto *box = qobject_cast<QMessageBox *>(w)) {
                    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                        ok->click();
                    else
                        box->close();
                } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                    titles << dialog->windowTitle();
                    dialog->reject();
                }
            });
            answer.start();
            open();
            answer.stop();
            QCOMPARE(titles, QStringList{m_app->strings.own(which)});
        };
        OpenWindow fr(m_w, m_app->strings, kExample, [](const QString &) { return false; });
        expectTitle(LanguagePack::Own::OpenFileDialog, [&] { fr.onChooseFileClicked(); });
        expectTitle(LanguagePack::Own::OpenFolderDialog, [&] { fr.onChooseFolderClicked(); });

        Settings settings = m_app->settings;
        settings.structureDir = true;
        m_app->session.applySettings(settings);
        expectTitle(LanguagePack::Own::SaveFolderDialog, [&] { m_w->saveAsChosen(); });
        settings.structureDir = false;
        settings.saveInZip = true;
        m_app->session.applySettings(settings);
        expectTitle(LanguagePack::Own::SaveZipDialog, [&] { m_w->saveAsChosen(); });
        settings.saveInZip = false;
        m_app->session.applySettings(settings);
        expectTitle(LanguagePack::Own::SaveXmlDialog, [&] { m_w->saveAsChosen(); });

        // After a plain save with a changed hidden list, its own save dialog.
        QVERIFY(
            m_app->session.hideUid(QStringLiteral("0x12345678"), false, HiddenUidList::Kind::Matrix)
                .ok());
        expectTitle(LanguagePack::Own::SaveHiddenUidDialog, [&] {
            QVERIFY(m_w->saveTo(saving::SaveForm::PlainXml,
                                m_files.filePath(QStringLiteral("matrixmenudata.xml"))));
        });
    }

private:
    // Collects the shown captions of the open popup menu and its sub-menus.
    void collectMenu(QStringList *shown, int tries)
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (tries > 0)
                QTimer::singleShot(10, this,
                                   [this, shown, tries] { collectMenu(shown, tries - 1); });
            return;
        }
        std::function<void(QMenu *)> walk = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                shown->append(shownCaption(a->text()));
                if (a->menu())
                    walk(a->menu());
            }
        };
        walk(menu);
        menu->close();
    }
};

QTEST_MAIN(TextPaneWindowTest)
#include "textpanewindow_qtest.moc"
