// The rename window's placement on screens of a given size: an offscreen
// platform with a 1280 x 800 screen and a small 1024 x 480 one beside it.
#include "localisation/dtdcatalog.h"
#include "session/session.h"
#include "ui/localisation/renamewindow.h"
#include "ui/windowtestsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace windowtest;

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

class RenamePlacementTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Session m_session;

    QScreen *screenOfSize(const QSize &size)
    {
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->geometry().size() == size)
                return s;
        }
        return nullptr;
    }

    // Shows the window for the office folder, asked to sit at top beside
    // a main window on screen, and returns where it showed.
    QRect showAt(QScreen *screen, int top, bool extended)
    {
        const QRect area = screen->availableGeometry();
        QWidget mainWindow;
        mainWindow.setScreen(screen);
        mainWindow.setGeometry(area.left() + 100, area.top() + 40, 900, 600);
        mainWindow.show();
        if (!QTest::qWaitForWindowExposed(&mainWindow))
            return {};
        RenameWindow form(&mainWindow);
        form.placeNear(area.top() + top, &mainWindow);
        QRect shown;
        bool scrolls = false;
        QTimer::singleShot(50, &form, [&] {
            shown = form.frameGeometry();
            auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("FaceScroll"));
            scrolls = scroll && scroll->verticalScrollBar()->isVisible();
            form.reject();
        });
        form.execRename(windowtest::officeFolderRenameSetup(), extended ? &m_session : nullptr);
        m_scrolled = scrolls;
        return shown;
    }
    bool m_scrolled = false;

private slots:
    void initTestCase()
    {
        QVERIFY(screenOfSize(QSize(1280, 800)));
        QVERIFY(screenOfSize(QSize(1024, 480)));
        QDir().mkpath(m_dir.filePath(QStringLiteral("dtd")));
        QList<DtdSource> sources;
        for (const char *n : {"01", "16"}) {
            const QString folder = QStringLiteral("%1/dtd/%2").arg(m_dir.path(), QLatin1String(n));
            QDir().mkpath(folder);
            const QString file = folder + QStringLiteral("/matrixmenudata.dtd");
            QVERIFY(QFile::copy(QStringLiteral("%1/dtd/%2/matrixmenudata.dtd")
                                    .arg(kExampleContent, QLatin1String(n)),
                                file));
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            sources.append({QString::fromLatin1(n), file});
        }
        for (const DtdSource &source : std::as_const(sources))
            QVERIFY(m_session.addLanguageFile(source.code, source.path).ok());
        QCOMPARE(m_session.dtd().size(), 2);
    }

    // On 1280 x 800 the window opened beside a tile at y = 211 ends inside
    // the work area: it moves up as far as needed, not further.
    void staysInsideA1280x800Screen_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("top");
        QTest::newRow("extended, tile at 211") << true << 211;
        QTest::newRow("extended, tile at 700") << true << 700;
        QTest::newRow("simple, tile at 780") << false << 780;
        QTest::newRow("extended, tile at 20") << true << 20;
    }
    void staysInsideA1280x800Screen()
    {
        QFETCH(bool, extended);
        QFETCH(int, top);
        QScreen *screen = screenOfSize(QSize(1280, 800));
        const QRect area = screen->availableGeometry();
        const QRect shown = showAt(screen, top, extended);
        QVERIFY(shown.isValid());
        QVERIFY2(area.contains(shown), qPrintable(rectText(shown)));
        QCOMPARE(shown.top(), qMin(area.top() + top, area.bottom() + 1 - shown.height()));
        QVERIFY(!m_scrolled);
    }

    // Where the work area is lower than the extended face, the window fills
    // the height of the work area and its face scrolls.
    void scrollsWhereTheScreenIsTooLow()
    {
        QScreen *screen = screenOfSize(QSize(1024, 480));
        const QRect area = screen->availableGeometry();
        const QRect shown = showAt(screen, 211, true);
        QVERIFY(shown.isValid());
        QVERIFY2(area.contains(shown), qPrintable(rectText(shown)));
        QVERIFY(m_scrolled);
        QVERIFY(shown.height() > area.height() - 40);
    }
};

int main(int argc, char **argv)
{
    // Two screens of known sizes; the frame margins of the offscreen windows
    // stand for a window system's frames.
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 800,
         "logicalDpi": 96, "logicalBpi": 96, "dpr": 1},
        {"name": "low", "x": 1280, "y": 0, "width": 1024, "height": 480,
         "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toLocal8Bit());
    QApplication app(argc, argv);
    RenamePlacementTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "renameplacementwindow_qtest.moc"
