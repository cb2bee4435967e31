// Drives the MIF manager (offscreen) by its controls' object names: the real
// theme pack opened and drawn, tiles deleted, added and replaced, the pack
// saved with and without compression, and an icon chosen for a new item.
#include "mif/mifkinds.h"
#include "mif/mifunpacker.h"
#include "session/appcontext.h"
#include "ui/edits/creationwindow.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString kPhone = QStringLiteral(QUILLON_TEST_DATA "/phone/");
const QString kTheme = kPhone + QStringLiteral("mif/sf.mw.uiresources@8f4f71e__themepackage.mif");
const QString kDesktop =
    kPhone + QStringLiteral("mif/sf.app.homescreen__desktop_20026f4f_icon.mif");

} // namespace

class MifManagerWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_app;
    QStringList m_messages;

    QString copyOf(const QString &path)
    {
        const QString to = m_dir.filePath(QFileInfo(path).fileName());
        QFile::remove(to);
        QFile::copy(path, to);
        return to;
    }

    std::unique_ptr<MifManagerWindow> window(bool english = false)
    {
        m_app = windowtest::startApp(m_dir.filePath(QStringLiteral("data")));
        if (english &&
            !m_app->strings.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")))
            qFatal("no English pack");
        auto w = std::make_unique<MifManagerWindow>(*m_app);
        w->setWorkRoot(m_dir.filePath(QStringLiteral("work")));
        w->messenger = [this](QMessageBox::Icon, const QString &text) { m_messages << text; };
        w->askPath = [](const QString &kind, const QString &) -> QString {
            qFatal("unexpected file dialog %s", qPrintable(kind));
        };
        m_messages.clear();
        return w;
    }

    template<typename T>
    static T *child(QWidget *w, const QString &name)
    {
        return windowtest::control<T>(w, qPrintable(name));
    }

    static void click(QWidget *w, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(w, QString::fromLatin1(name)), Qt::LeftButton);
    }

    static QString labelText(QWidget *w, int tile)
    {
        return child<QLabel>(w, QStringLiteral("TileLabel%1").arg(tile))->text();
    }

    // A right click on the tile, then the context menu's item.
    static void tileMenu(QWidget *w, int tile, const char *item)
    {
        QTest::mouseClick(child<QFrame>(w, QStringLiteral("Tile%1").arg(tile)), Qt::RightButton);
        child<QAction>(w, QString::fromLatin1(item))->trigger();
    }

    static void openPack(MifManagerWindow &w, const QString &mif)
    {
        w.setNextPath(mif);
        click(&w, "Button1");
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading() && !w.tiles().isEmpty(), 60000);
    }

private slots:
    void themePackOpensWithEveryIconDrawnOrNamed()
    {
        auto w = window();
        w->show();
        openPack(*w, copyOf(kTheme));
        QCOMPARE(w->tiles().size(), 760);
        QCOMPARE(labelText(w.get(), 0), QStringLiteral("icon_id:16384"));
        QCOMPARE(labelText(w.get(), 759), QStringLiteral("icon_id:%1").arg(16384 + 2 * 759));
        // Every NVG icon is drawn too; the 20 empty ones as empty pictures.
        int drawn = 0, empty = 0;
        for (int i = 0; i < w->tiles().size(); ++i) {
            const QLabel *picture = child<QLabel>(w.get(), QStringLiteral("TilePicture%1").arg(i));
            drawn += !picture->pixmap().isNull() && picture->text().isEmpty();
            const QImage image = picture->pixmap().toImage();
            bool blank = !image.isNull();
            for (int y = 0; blank && y < image.height(); ++y)
                for (int x = 0; blank && x < image.width(); ++x)
                    blank = qAlpha(image.pixel(x, y)) == 0;
            empty += blank;
        }
        QCOMPARE(drawn, 760);
        QCOMPARE(empty, 20);
        QVERIFY(child<QPushButton>(w.get(), "Button2")->isEnabled());
        QCOMPARE(child<QPushButton>(w.get(), "Button3")->text(), m_app->strings.str(147));
        QVERIFY(w->windowTitle().endsWith("themepackage.mif\""));
        QVERIFY(m_messages.isEmpty());

        // Clearing deletes the work folder and the tiles.
        const QString work = w->workFolder();
        click(w.get(), "Button5");
        QVERIFY(w->tiles().isEmpty());
        QVERIFY(!QDir(work).exists());
        QCOMPARE(w->windowTitle(), QStringLiteral("MIF Manager"));
    }

    void deleteRenumbersAddContinuesReplaceAndSave()
    {
        auto w = window();
        w->show();
        QDir source(m_dir.filePath(QStringLiteral("icons")));
        source.mkpath(QStringLiteral("."));
        const QStringList svgs =
            QDir(kPhone + QStringLiteral("svg")).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (int i = 0; i < 4; ++i)
            QFile::copy(kPhone + QStringLiteral("svg/") + svgs[i + 1],
                        source.filePath(QStringLiteral("i%1.svg").arg(i)));
        w->setNextPath(source.path());
        click(w.get(), "Button4");
        QTRY_VERIFY(!w->loading() && w->tiles().size() == 4);
        QCOMPARE(w->mifPath(), QStringLiteral("icons.mif"));

        tileMenu(w.get(), 1, "N2");
        QVERIFY(!child<QFrame>(w.get(), "Tile1")->isVisible());
        QCOMPARE(labelText(w.get(), 1), QString());
        QCOMPARE(labelText(w.get(), 2), QStringLiteral("16386"));
        QCOMPARE(labelText(w.get(), 3), QStringLiteral("16388"));
        QVERIFY(!w->mifSaved());

        w->setNextPath(kPhone +
                       QStringLiteral("svgb/EXTRACTED_sf.mw.uiresources@1466438__themepackage_"
                                      "idx1038_qgn_indi_submenu.svgb"));
        click(w.get(), "Button3");
        QCOMPARE(w->tiles().size(), 4 + 1);
        QCOMPARE(labelText(w.get(), 4), QStringLiteral("16390"));
        QVERIFY(w->tiles()[4].path.endsWith(".svg")); // converted on adding
        QVERIFY(!child<QLabel>(w.get(), "TilePicture4")->pixmap().isNull());

        // Replacing the first SVG by a PNG drawn from the theme pack.
        const QString png = m_dir.filePath(QStringLiteral("red.png"));
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(png));
        w->setNextPath(png);
        tileMenu(w.get(), 0, "N1");
        QVERIFY(w->tiles()[0].path.endsWith("Entry0000.png"));
        QVERIFY(!QFile::exists(QDir(w->workFolder()).filePath("Entry0000.svg")));
        QVERIFY(!child<QLabel>(w.get(), "TilePicture0")->pixmap().isNull());

        const QString plain = m_dir.filePath(QStringLiteral("plain.mif"));
        w->setNextPath(plain);
        click(w.get(), "Button2");
        QCOMPARE(m_messages.last(), QStringLiteral("Save complete"));
        QCOMPARE(mifkinds::of(plain), QStringList({".png", ".svg", ".svg", ".svg"}));
        QVERIFY(w->mifSaved());

        child<QCheckBox>(w.get(), "CheckBox1")->setChecked(true);
        w->setNextPath(m_dir.filePath(QStringLiteral("small"))); // ".mif" is added
        click(w.get(), "Button2");
        QCOMPARE(m_messages.last(), QStringLiteral("Save complete"));
        QCOMPARE(mifkinds::of(m_dir.filePath(QStringLiteral("small.mif"))),
                 QStringList({".png", ".svgb", ".svgb", ".svgb"}));
        QVERIFY(!child<QPushButton>(w.get(), "Button6")->isVisible());
        QVERIFY(child<QPushButton>(w.get(), "Button1")->isEnabled());
        QCOMPARE(m_app->settings.compressSvg, true);
    }

    void chooseModeFillsTheNewItemAndStagesThePack()
    {
        auto w = window();
        const OpenReport opened = m_app->session.open(windowtest::kExample);
        QVERIFY2(opened.menuOpened, qPrintable(opened.messages.join('\n')));
        CreationWindow creation(*m_app, CreationWindow::Mode::Application);
        creation.messenger = [](QMessageBox::Icon, const QString &, QMessageBox::StandardButtons) {
            return QMessageBox::Ok;
        };
        creation.setMifManager(w.get());
        creation.show();
        const QString mif = copyOf(kDesktop);

        w->setNextPath(mif);
        click(&creation, "ButtonMifPick");
        QTRY_VERIFY(!w->loading() && w->tiles().size() == 1);
        QVERIFY(w->chooseMode());
        QVERIFY(child<QLabel>(w.get(), "StaticText3")->text().startsWith(m_app->strings.str(142)));

        QTest::mouseDClick(child<QFrame>(w.get(), "Tile0"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(child<QLineEdit>(&creation, "Edit7")->text(), QStringLiteral("16384"));
        QCOMPARE(child<QLineEdit>(&creation, "Edit6")->text(), QStringLiteral("16385"));
        QCOMPARE(child<QComboBox>(&creation, "Edit5")->currentText(), QFileInfo(mif).fileName());
        const QString entry = QStringLiteral("Resource\\apps\\") + QFileInfo(mif).fileName();
        QCOMPARE(m_app->session.mifList(), QStringList{entry});
        QVERIFY(
            QFile::exists(QDir(m_app->temp.path()).filePath(QString(entry).replace('\\', '/'))));

        // With unsaved changes in the pack nothing is handed over.
        click(&creation, "ButtonMifPick");
        tileMenu(w.get(), 0, "N2");
        w->setNextPath(kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg"));
        click(w.get(), "Button3");
        child<QLineEdit>(&creation, "Edit7")->clear();
        QTest::mouseDClick(child<QFrame>(w.get(), "Tile1"), Qt::LeftButton);
        QCOMPARE(m_messages.last(), m_app->strings.str(155));
        QVERIFY(child<QLineEdit>(&creation, "Edit7")->text().isEmpty());
        QCOMPARE(m_app->session.mifList().size(), 1);
    }

    void droppedPathsGoWhereTheirKindSays()
    {
        auto w = window();
        QVERIFY(!w->openPath(m_dir.filePath(QStringLiteral("notes.txt"))));
        QVERIFY(w->openPath(kPhone + QStringLiteral("svg/sf.app.homescreen__qgn_move_frame.svg")));
        QCOMPARE(w->tiles().size(), 1);
        QCOMPARE(labelText(w.get(), 0), QStringLiteral("16384"));
        QVERIFY(QFileInfo(w->workFolder()).fileName().startsWith(QStringLiteral("NewMif")));
        QVERIFY(w->openPath(copyOf(kDesktop)));
        QTRY_VERIFY(!w->loading() && w->tiles().size() == 1);
        QCOMPARE(labelText(w.get(), 0), QStringLiteral("icon_id:16384"));
    }

    // A .nvg file opened or dropped joins the pack drawn; one that does not
    // decode says "NVG not sup" with the decoder's reason in its tooltip.
    void nvgFilesAreAddedDrawnOrExplained()
    {
        auto w = window();
        MifUnpacker unpacker;
        const QString icons = m_dir.filePath(QStringLiteral("theme-icons"));
        QVERIFY(unpacker.unpack(kTheme, icons, 123)); // the help icon, a "?"
        const QString good = QDir(icons).filePath(QStringLiteral("Entry0123.nvg"));
        QVERIFY(QFile::exists(good));
        const QString broken = m_dir.filePath(QStringLiteral("broken.NVG"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        f.write(in.read(60)); // the header and part of the offsets
        f.close();

        QVERIFY(w->openPath(good));
        QVERIFY(w->openPath(broken));
        QCOMPARE(w->tiles().size(), 2);
        const QLabel *drawn = child<QLabel>(w.get(), QStringLiteral("TilePicture0"));
        QVERIFY(!drawn->pixmap().isNull());
        QVERIFY(drawn->text().isEmpty());
        const QLabel *refused = child<QLabel>(w.get(), QStringLiteral("TilePicture1"));
        QVERIFY(refused->pixmap().isNull());
        QCOMPARE(refused->text(), QStringLiteral("NVG not sup"));
        const QString tip = child<QFrame>(w.get(), QStringLiteral("Tile1"))->toolTip();
        QVERIFY2(tip.startsWith(QDir::toNativeSeparators(w->tiles()[1].path) + u'\n'),
                 qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("ends early")), qPrintable(tip));
    }

    // With the English pack the window shows no Russian text, in choose mode
    // too, nor its log after opening a pack.
    void englishPackLeavesNoRussianText()
    {
        auto w = window(true);
        LanguageApplier applier(m_app->strings);
        w->show();
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        openPack(*w, copyOf(kDesktop));
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        const QString log = child<QPlainTextEdit>(w.get(), QStringLiteral("Memo1"))->toPlainText();
        QVERIFY(!log.isEmpty());
        QVERIFY2(!windowtest::hasCyrillic(log), qPrintable(log));
        w->startChoosing(QStringLiteral("C:\\Resource\\Apps\\"),
                         MifManagerWindow::Caller::Creation);
        QUILLON_VERIFY_NO_CYRILLIC(w.get());
        for (const QString &m : m_messages)
            QVERIFY2(!windowtest::hasCyrillic(m), qPrintable(m));
    }

    // The unpacker's refusal of a file without icons reaches the user in the
    // interface language, and as the core wrote it without a pack.
    void refusedPackIsReportedInTheInterfaceLanguage()
    {
        const QString empty = m_dir.filePath(QStringLiteral("empty.mif"));
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        for (const bool english : {false, true}) {
            auto w = window(english);
            w->setNextPath(empty);
            click(w.get(), "Button1");
            QTRY_VERIFY_WITH_TIMEOUT(!w->loading(), 60000);
            QCOMPARE(m_messages.size(), 1);
            const QStringList lines = m_messages.first().split(QStringLiteral("\r\n"));
            if (english) {
                QVERIFY2(!windowtest::hasCyrillic(m_messages.first()),
                         qPrintable(m_messages.first()));
                QVERIFY(lines.contains(QStringLiteral("No icons were found in the MIF file!")));
            } else {
                QVERIFY(m_messages.first().startsWith(MifUnpacker::corruptedMessage()));
            }
        }
    }
};

QTEST_MAIN(MifManagerWindowTest)
#include "mifmanagerwindow_qtest.moc"
