// The main window's tiles with the phone's own icons: a firmware folder and a
// zip that hold the MIF an element names show its icon on the tile, a
// missing MIF leaves the usual picture, and the setting turns it all off.
#include "document/iconarchive.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/windowtestsupport.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>

using namespace windowtest;

namespace {

QByteArray word(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// A MIF of one green square, its icon and mask entries on the same record,
// as the platform's packer writes them.
QByteArray greenMif()
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                           "<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>";
    const QByteArray record = word(0x34232343) + word(1) + word(32) + word(quint32(svg.size())) +
                              word(1) + word(11) + word(0) + word(0) + svg;
    const quint32 at = 16 + 16;
    return word(0x34232342) + word(2) + word(16) + word(2) + word(at) +
           word(quint32(record.size())) + word(at) + word(quint32(record.size())) + record;
}

const QByteArray kMenu =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<menu:data>\r\n"
    "<menu:folder short_name=\"&qtn_fldr_root_level;\">\r\n"
    "<menu:folder short_name=\"Office\" icon_file=\"z:\\resource\\apps\\matrixmenudata.mif\" "
    "icon_id=\"16384\" mask_id=\"16385\"/>\r\n"
    "<menu:folder short_name=\"Games\" icon_file=\"z:\\resource\\apps\\elsewhere.mif\" "
    "icon_id=\"16384\" mask_id=\"16385\"/>\r\n"
    "</menu:folder>\r\n</menu:data>\r\n";

} // namespace

class PhoneIconsWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_app;
    MainWindow *m_w = nullptr;

    // The colour at the middle of a tile's picture.
    QColor middleOf(int tile)
    {
        const QPixmap pixmap = m_w->grid()->tile(tile)->picture()->pixmap();
        const QImage image = pixmap.toImage();
        return image.isNull() ? QColor()
                              : QColor(image.pixel(image.width() / 2, image.height() / 2));
    }

    QString firmwareTree()
    {
        const QString tree = m_dir.filePath(QStringLiteral("fw"));
        const QString content = tree + QStringLiteral("/ROFS2/Private/200113dd/Content");
        const QString apps = tree + QStringLiteral("/ROFS/Resource/Apps");
        if (!QDir().mkpath(content) || !QDir().mkpath(apps) ||
            !writeFile(content + QStringLiteral("/matrixmenudata.xml"), kMenu) ||
            !writeFile(apps + QStringLiteral("/MatrixMenuData.mif"), greenMif()))
            return {};
        return tree;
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

    void firmwareFolderTilesShowTheIcon()
    {
        const QString tree = firmwareTree();
        QVERIFY(!tree.isEmpty());
        QVERIFY(m_w->openPath(tree));
        QCOMPARE(m_w->grid()->count(), 2);
        QTRY_COMPARE(middleOf(0), QColor(Qt::green));
        QVERIFY(middleOf(1) != QColor(Qt::green)); // no such MIF: the folder picture
        QVERIFY(middleOf(1).isValid());

        // Another tile size: the icon is drawn again at it.
        m_w->grid()->options().geometry.iconSize = 40;
        m_w->rebuildTiles();
        QTRY_COMPARE(m_w->grid()->tile(0)->picture()->pixmap().width(), 40);
        QCOMPARE(middleOf(0), QColor(Qt::green));
    }

    void zipEntriesShowTheIcon()
    {
        const QString zip = m_dir.filePath(QStringLiteral("phone.zip"));
        QFile::remove(zip);
        QVERIFY(IconArchive::addEntries(
                    zip, {{QStringLiteral("Private/200113dd/content/matrixmenudata.xml"), kMenu},
                          {QStringLiteral("resource/apps/matrixmenudata.mif"), greenMif()}})
                    .ok());
        m_w->openPath(zip); // a zip is no folder the path box resolves: no true here
        QCOMPARE(m_w->grid()->count(), 2);
        QTRY_COMPARE(middleOf(0), QColor(Qt::green));
    }

    void settingOffShowsTheUsualPictures()
    {
        Settings off = m_app->settings;
        off.phoneIcons = false;
        m_app->session.applySettings(off);
        QVERIFY(m_w->openPath(firmwareTree()));
        QTest::qWait(200);
        QVERIFY(middleOf(0) != QColor(Qt::green));
        // On again: the refresh shows the icon.
        off.phoneIcons = true;
        m_app->session.applySettings(off);
        m_w->onRefreshClicked();
        QTRY_COMPARE(middleOf(0), QColor(Qt::green));
    }
};

QTEST_MAIN(PhoneIconsWindowTest)
#include "phoneiconswindow_qtest.moc"
