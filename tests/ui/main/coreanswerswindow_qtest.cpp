// The core answers in Russian; the main window shows its answers in the
// interface language (offscreen): a broken archive's error, the reason a text
// is no menu, the Edit menu's command names and a save's notice, each in
// English with the English pack and word for word the core's text without one.
#include "ui/main/mainwindow.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace windowtest;

class CoreAnswersWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_files; // each case writes its own
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<MainWindow> m_w;

    void start(bool english)
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        m_app = startApp(m_data->path());
        if (english)
            chooseEnglish(*m_app);
        m_w = std::make_unique<MainWindow>(*m_app);
        m_w->resize(700, 600);
        m_w->show();
    }

    // The text of the next message box, which is then closed.
    void readNextBox(QString *text)
    {
        QTimer::singleShot(0, this, [text] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            *text = box->text();
            QAbstractButton *close = box->button(QMessageBox::Cancel);
            (close ? close : box->button(QMessageBox::Ok))->click();
        });
    }

    QString undoText() { return m_w->findChild<QAction *>(QStringLiteral("editUndo"))->text(); }
    QString redoText() { return m_w->findChild<QAction *>(QStringLiteral("editRedo"))->text(); }

private slots:
    void cleanup()
    {
        m_w.reset();
        m_app.reset();
    }

    void answersFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("brokenZipStart");
        QTest::addColumn<QString>("brokenZipEnd");
        QTest::addColumn<QString>("noRootTitle");
        QTest::addColumn<QString>("noRootLastLine");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        QTest::addColumn<QString>("saved");
        QTest::newRow("English pack")
            << true << QStringLiteral("Could not open the archive \"%1\": ")
            << QStringLiteral(". The archive is damaged or is not a zip archive.")
            << QStringLiteral("The root folder was not found")
            << QStringLiteral("The text is loaded into the text field (the \"Extended mode\" check "
                              "box): it can be corrected there and applied with the green arrow "
                              "beside it.")
            << QStringLiteral("Undo: Deleting") << QStringLiteral("Redo: Deleting")
            << QStringLiteral("The XML menu file was saved to %1");
        QTest::newRow("built-in Russian")
            << false << QStringLiteral("Не удалось открыть архив \"%1\": ")
            << QStringLiteral(". Архив повреждён или не является zip-архивом.")
            << QStringLiteral("Корневая папка не найдена")
            << QStringLiteral("Текст загружен в текстовое поле (флажок \"Расширенный режим\"): его "
                              "можно исправить там и применить зелёной стрелочкой рядом с ним.")
            << QStringLiteral("Отменить: Удаление") << QStringLiteral("Повторить: Удаление")
            << QStringLiteral("XML Файл меню сохранен в %1");
    }
    void answersFollowTheInterfaceLanguage()
    {
        QFETCH(bool, english);
        start(english);

        // The archive's reader adds its own reason between the two parts.
        const QString broken = m_files->filePath(QStringLiteral("broken.zip"));
        QVERIFY(windowtest::writeFile(broken, "not a zip archive"));
        QString shown;
        readNextBox(&shown);
        QVERIFY(!m_w->openMenuFile(broken));
        QFETCH(QString, brokenZipStart);
        QFETCH(QString, brokenZipEnd);
        QVERIFY2(shown.startsWith(brokenZipStart.arg(broken)), qPrintable(shown));
        QVERIFY2(shown.endsWith(brokenZipEnd), qPrintable(shown));

        // A text with no root folder: the title and the reason's two lines.
        const QString notMenu = m_files->filePath(QStringLiteral("notmenu.xml"));
        QVERIFY(windowtest::writeFile(notMenu, "<data><item/></data>"));
        m_w->openMenuFile(notMenu);
        auto *title = control<QLabel>(m_w.get(), "label8");
        QTEST(title->text(), "noRootTitle");
        // A pack's line break is CR LF, the built-in table's LF.
        const QStringList reason = QString(title->toolTip())
                                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .split(u'\n');
        QCOMPARE(reason.size(), 2);
        QTEST(reason.at(1), "noRootLastLine");
        QCOMPARE(hasCyrillic(reason.at(0)), !english);

        const QString menu = m_files->filePath(QStringLiteral("matrixmenudata.xml"));
        QVERIFY(QFile::copy(kExample, menu));
        QVERIFY(m_w->openMenuFile(menu));
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        m_w->deleteSelected();
        QTEST(undoText(), "undo");
        m_w->findChild<QAction *>(QStringLiteral("editUndo"))->trigger();
        QTEST(redoText(), "redo");

        // The save's notice: its lines are translated one by one.
        const QString target = m_files->filePath(QStringLiteral("saved.xml"));
        readNextBox(&shown);
        QVERIFY(m_w->saveTo(saving::SaveForm::PlainXml, target));
        QFETCH(QString, saved);
        QCOMPARE(shown.section(QLatin1Char('\n'), 0, 0), saved.arg(target));
        QCOMPARE(hasCyrillic(shown), !english);
    }
};

QTEST_MAIN(CoreAnswersWindowTest)
#include "coreanswerswindow_qtest.moc"
