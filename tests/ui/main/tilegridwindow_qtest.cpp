// The tile grid inside the real main window (offscreen): the selection after
// edits and re-scans, greyed pictures, captions at every tile size, the live
// drag with its scrolling, and tiles kept across re-scans.
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/windowtestsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace {

// A root of count applications; with a hidden untitled folder and an item
// whose caption is one long word in front of them when extras is set.
QByteArray menuOf(int count, bool extras)
{
    QByteArray t = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                   "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n";
    if (extras) {
        t += "<menu:folder flags=\"hidden\">\r\n</menu:folder>\r\n";
        t += "<menu:application uid=\"0x20000abc\" short_name=\"&qtn_apps_music_player;\"/>\r\n";
    }
    for (int i = 0; i < count; ++i)
        t += "<menu:application uid=\"0x" + QByteArray::number(0x20100000 + i, 16) + "\"/>\r\n";
    t += "</menu:folder>\r\n";
    return t;
}

} // namespace

using namespace windowtest;

class TileGridWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_app;
    MainWindow *m_w = nullptr;

    TileGrid *grid() { return m_w->grid(); }
    MenuItemView *tile(int i) { return grid()->tile(i); }
    QScrollBar *bar() { return grid()->verticalScrollBar(); }

    void open(int count, bool extras = false, int iconSize = 72)
    {
        const QString path = m_dir.filePath(QStringLiteral("matrixmenudata.xml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(menuOf(count, extras));
        f.close();
        Settings settings = m_app->settings;
        settings.iconSize = iconSize;
        m_w->applySettings(settings, true);
        m_w->resize(560, 420);
        m_w->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))
            ->setChecked(false); // hidden items stay, greyed
        QVERIFY(m_w->openMenuFile(path));
        QCOMPARE(grid()->count(), count + (extras ? 2 : 0));
    }

    void send(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
    {
        const QPoint local = w->mapFromGlobal(global);
        QMouseEvent e(type, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // Presses a tile at (10, 10); pressing may scroll it into view.
    void press(MenuItemView *dragged)
    {
        send(dragged, QEvent::MouseButtonPress, dragged->mapToGlobal(QPoint(10, 10)),
             Qt::LeftButton);
    }

    // Moves the pressed tile's pointer to a point of the grid's content, in steps.
    void dragTo(MenuItemView *dragged, QPoint contentPoint)
    {
        const QPoint start = dragged->mapToGlobal(QPoint(10, 10));
        const QPoint global = grid()->widget()->mapToGlobal(contentPoint);
        for (int step = 1; step <= 4; ++step)
            send(dragged, QEvent::MouseMove, start + (global - start) * step / 4, Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_app = startApp(m_dir.filePath(QStringLiteral("data")));
        m_w = new MainWindow(*m_app);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
    }

    void cleanup()
    {
        delete m_w;
        m_app.reset();
    }

    // One notch scrolls one row of tiles at the default speed; the setting
    // scales it, and a fine wheel's part-notches add up to the same.
    void aWheelNotchScrollsOneRowOfTiles()
    {
        open(200);
        const int row =
            grid()->tileRect(grid()->geometry().perRow).top() - grid()->tileRect(0).top();
        QVERIFY(row > 50);
        auto turn = [this](int delta) {
            const QPoint at = grid()->viewport()->rect().center();
            QWheelEvent e(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid()->viewport(), &e);
        };
        bar()->setValue(0);
        turn(-120);
        QCOMPARE(bar()->value(), row);
        for (int i = 0; i < 8; ++i)
            turn(-15);
        QCOMPARE(bar()->value(), 2 * row);
        turn(120);
        QCOMPARE(bar()->value(), row);

        Settings faster = m_app->settings;
        faster.scrollSpeed = 10;
        m_w->applySettings(faster, true);
        bar()->setValue(0);
        turn(-120);
        QCOMPARE(bar()->value(), 2 * row);
    }

    void deletingOrMovingTheLastTileSelectsTheNewLastAndKeepsTheScroll_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("delete") << false;
        QTest::newRow("move into a folder") << true;
    }

    void deletingOrMovingTheLastTileSelectsTheNewLastAndKeepsTheScroll()
    {
        QFETCH(bool, move);
        // 2 + 37 tiles: 13 full rows, so one tile less keeps the height.
        open(37, true);
        const int last = grid()->count() - 1;
        m_w->selectTile(last, TileGrid::FrameStyle::Normal);
        bar()->setValue(bar()->maximum());
        const int scroll = bar()->value();
        QVERIFY(scroll > 0);
        if (move)
            m_w->moveItem(last, m_app->scanner.tiles()[0].folderEnd);
        else
            QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(grid()->count(), last);
        QCOMPARE(grid()->selectedIndex(), last - 1);
        QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("Label3"))->text(),
                 QString::number(last - 1));
        QCOMPARE(bar()->value(), scroll);
        QVERIFY(grid()->frameVisible());

        // A middle tile keeps its index.
        m_w->selectTile(20, TileGrid::FrameStyle::Normal);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(grid()->selectedIndex(), 20);
    }

    void everyRescanReturnsTheFrameToTheNormalStyle_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Обновить") << QStringLiteral("Button4");
        QTest::newRow("system icons box") << QStringLiteral("CheckBox3");
        QTest::newRow("hidden items box") << QStringLiteral("CheckBox2");
    }

    void everyRescanReturnsTheFrameToTheNormalStyle()
    {
        QFETCH(QString, control);
        open(6);
        QTest::mouseClick(tile(1), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Grab);
        if (auto *box = m_w->findChild<QCheckBox *>(control))
            box->click();
        else
            m_w->findChild<QPushButton *>(control)->click();
        QCOMPARE(grid()->selectedIndex(), 1);
        QCOMPARE(grid()->frameStyle(), TileGrid::FrameStyle::Normal);
        // So the next arrow selects and does not reorder the file.
        const QString text = m_app->document.text();
        QTest::keyClick(grid(), Qt::Key_Right);
        QCOMPARE(grid()->selectedIndex(), 2);
        QCOMPARE(m_app->document.text(), text);
        QVERIFY(!m_app->document.modified());
    }

    void greyedPicturesKeepTheirTransparency()
    {
        open(3, true);
        MenuItemView *folder = tile(0);
        QVERIFY(m_app->scanner.tiles()[0].kind == ElementKind::Folder);
        const QImage picture = folder->picture()->pixmap().toImage();
        QVERIFY(picture.hasAlphaChannel());
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        // Drawn, the transparent corner shows the grid's background, not black.
        const QImage shown = folder->grab().toImage();
        const QPoint corner = folder->picture()->geometry().topLeft();
        const QColor background = grid()->widget()->grab(QRect(2, 2, 1, 1)).toImage().pixel(0, 0);
        QCOMPARE(QColor(shown.pixel(corner)), background);
    }

    void captionsFitTheirTilesAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("smallest") << 10;
        QTest::newRow("default") << 72;
        QTest::newRow("largest automatic") << 240;
    }

    void captionsFitTheirTilesAtEverySize()
    {
        QFETCH(int, size);
        open(4, true, size);
        const int perRow = grid()->geometry().perRow;
        for (int i = 0; i < grid()->count(); ++i) {
            MenuItemView *t = tile(i);
            QLabel *caption = t->caption();
            const QFontMetrics fm(caption->font());
            const QStringList lines = caption->text().split(QLatin1Char('\n'));
            // Each line fits the tile's width and every line has its full height.
            for (const QString &line : lines)
                QVERIFY2(fm.horizontalAdvance(line) <= caption->width(), qPrintable(line));
            QVERIFY(caption->height() >= int(lines.size()) * fm.lineSpacing());
            QVERIFY(caption->geometry().bottom() <= t->height() - 1);
            // The tile below starts under this one's caption.
            if (i + perRow < grid()->count())
                QVERIFY(grid()->tileRect(i).bottom() < grid()->tileRect(i + perRow).top());
        }
        // "<untitled folder>" on two whole lines from 72 up; a long word shows
        // its start, elided at the end, with the whole name in the hint.
        if (size == 72)
            QCOMPARE(tile(0)->caption()->text(), QStringLiteral("<untitled\nfolder>"));
        const QString word = tile(1)->caption()->text();
        if (size <= 72)
            QVERIFY2(word.endsWith(QChar(0x2026)), qPrintable(word));
        if (size >= 72)
            QVERIFY2(word.startsWith(QStringLiteral("&qtn")), qPrintable(word));
        QCOMPARE(tile(1)->toolTip(), QStringLiteral("&qtn_apps_music_player"));
    }

    void draggingMakesRoomAndChangesTheTextOnceAtTheRelease()
    {
        open(9);
        MenuItemView *dragged = tile(0);
        MenuItemView *second = tile(1);
        const QString caption = dragged->caption()->text();
        QVector<QPoint> places;
        for (int i = 0; i < 9; ++i)
            places << tile(i)->pos();
        const QString text = m_app->document.text();
        // Onto the right half of tile 4 (the middle of the second row).
        press(dragged);
        dragTo(dragged, places[4] + QPoint(25, 10));
        // Tiles 1 to 4 moved one place back to make room, the rest stayed;
        // nothing is written yet.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(tile(i)->pos(), places[i - 1]);
        QCOMPARE(tile(5)->pos(), places[5]);
        QCOMPARE(m_app->document.text(), text);
        send(dragged, QEvent::MouseButtonRelease, dragged->mapToGlobal(QPoint(10, 10)),
             Qt::NoButton);
        QCOMPARE(grid()->selectedIndex(), 4);
        QCOMPARE(tile(4)->caption()->text(), caption);
        QVERIFY2(tile(4) == dragged, "the dragged tile's widget is kept");
        QCOMPARE(tile(0)->caption()->text(), second->caption()->text());
        QVERIFY(m_app->document.modified());
        const QString after = m_app->document.text();
        const QString uid = QStringLiteral("0x20100000");
        QVERIFY(after.indexOf(uid) > after.indexOf(QStringLiteral("0x20100004")));
        QVERIFY(after.indexOf(uid) < after.indexOf(QStringLiteral("0x20100005")));
    }

    void aReleaseBetweenTilesDropsAtTheNearestGap()
    {
        open(9);
        MenuItemView *dragged = tile(8);
        // In the gap between tiles 3 and 4, a little nearer 4.
        const QRect left = grid()->tileRect(3);
        const QRect right = grid()->tileRect(4);
        const QPoint gap((left.right() + right.left()) / 2 + 1, right.center().y());
        // The grip is at (10, 10): the tile's centre lies that far from it.
        const QPoint centreOffset(3 + 72 / 2 - 10, 3 + 72 / 2 - 10);
        press(dragged);
        dragTo(dragged, gap - centreOffset);
        send(dragged, QEvent::MouseButtonRelease, dragged->mapToGlobal(QPoint(10, 10)),
             Qt::NoButton);
        QCOMPARE(grid()->selectedIndex(), 4);
        QCOMPARE(tile(4)->caption()->text(), QStringLiteral("0x20100008"));
        QCOMPARE(tile(3)->caption()->text(), QStringLiteral("0x20100003"));
    }

    void aDragNearTheBottomEdgeScrollsTheGrid()
    {
        open(60);
        QCOMPARE(bar()->value(), 0);
        MenuItemView *dragged = tile(0);
        press(dragged);
        const QPoint nearBottom = grid()->widget()->mapFrom(
            grid()->viewport(), QPoint(40, grid()->viewport()->height() - 3));
        dragTo(dragged, nearBottom);
        QTRY_VERIFY(bar()->value() >= 400);
        // The tiles that came into view while scrolling are built and making room.
        send(dragged, QEvent::MouseButtonRelease, dragged->mapToGlobal(QPoint(10, 10)),
             Qt::NoButton);
        const int landed = grid()->selectedIndex();
        QVERIFY2(landed > 9, qPrintable(QString::number(landed)));
        QCOMPARE(tile(landed)->caption()->text(), QStringLiteral("0x20100000"));
        QCOMPARE(tile(0)->caption()->text(), QStringLiteral("0x20100001"));
    }

    void theRubberBandScrollsNearTheTopEdge()
    {
        open(60);
        bar()->setValue(bar()->maximum());
        const int bottom = bar()->value();
        QWidget *content = grid()->widget();
        const QPoint empty = grid()->viewport()->mapToGlobal(
            QPoint(grid()->viewport()->width() - 8, grid()->viewport()->height() / 2));
        send(content, QEvent::MouseButtonPress, empty, Qt::LeftButton);
        send(content, QEvent::MouseMove, grid()->viewport()->mapToGlobal(QPoint(30, 2)),
             Qt::LeftButton);
        QTRY_VERIFY(bar()->value() < bottom - 100);
        send(content, QEvent::MouseButtonRelease, grid()->viewport()->mapToGlobal(QPoint(30, 2)),
             Qt::NoButton);
        // The band reached from its origin up to the scrolled-in rows.
        QVERIFY(grid()->multiSelection().size() > 9);
    }

    void widgetsAreBuiltWhenSeenAndKeptAcrossEdits()
    {
        open(300);
        QVERIFY2(grid()->builtCount() < 60, qPrintable(QString::number(grid()->builtCount())));
        MenuItemView *fifth = tile(5);
        m_w->selectTile(2, TileGrid::FrameStyle::Normal);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QVERIFY(tile(4) == fifth);
        QCOMPARE(fifth->objectName(), QStringLiteral("tile4"));
        QCOMPARE(fifth->caption()->text(), QStringLiteral("0x20100005"));
        // Scrolling builds the tiles that come into view.
        bar()->setValue(bar()->maximum());
        const QRect seen(grid()->widget()->mapFrom(grid()->viewport(), QPoint(0, 0)),
                         grid()->viewport()->size());
        int built = 0;
        for (QObject *child : grid()->widget()->children()) {
            auto *t = qobject_cast<MenuItemView *>(child);
            if (t && t->isVisible() && seen.intersects(t->geometry()))
                ++built;
        }
        QVERIFY(built >= 3);
        QVERIFY(grid()->builtCount() < grid()->count());
    }
};

QTEST_MAIN(TileGridWindowTest)
#include "tilegridwindow_qtest.moc"
