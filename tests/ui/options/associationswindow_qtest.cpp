// Drives the file association window (offscreen) by object name inside a
// temporary XDG data and config home: associate, read back, remove, and a
// failure reported by type rather than "Ok".
#include "options/associations.h"
#include "options/languagepack.h"
#include "ui/options/associationswindow.h"
#include "ui/options/folderpicker.h"
#include "ui/options/languageapplier.h"
#include "ui/windowtestsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the association window with real check box changes and button clicks, then checks the
// outcome twice: in the text of the report box and in what the associations functions and the
// files on disk say. The tests share one temporary home, whose paths and built-in strings
// initTestCase() prepares before the others run. State on disk carries over from test to test in
// declaration order, so the failure tests that block the defaults list with a folder remove that
// folder at their end.
class AssociationsWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    LanguagePack m_strings;
    // Filled in initTestCase() rather than at construction, because the environment has to point
    // into m_home first.
    associations::Places m_places;

    // Searches the application's top-level widgets, since the report is a separate box and not a
    // child the test holds. Returns an empty string when no such box exists, so a missing report
    // fails the caller's comparison.
    QString lastReport()
    {
        QString text;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w);
                box && box->objectName() == QLatin1String("AssociationReport")) {
                // The text is copied before the box is closed. Closing it keeps an old report from
                // being taken for the next one.
                text = box->text();
                box->close();
            }
        }
        return text;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        // The system's folders hold the other program that owns svg.
        qputenv("XDG_DATA_DIRS", m_home.filePath(QStringLiteral("sys")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_home.filePath(QStringLiteral("etc")).toUtf8());
        // With a desktop named here, the XDG rules would let a desktop-specific defaults list come
        // before the plain mimeapps.list that these tests write.
        qunsetenv("XDG_CURRENT_DESKTOP");
        QDir().mkpath(m_home.filePath(QStringLiteral("sys/applications")));
        QFile viewer(m_home.filePath(QStringLiteral("sys/applications/inkscape.desktop")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("[Desktop Entry]\nType=Application\nName=Inkscape\nExec=true %f\n"
                     "MimeType=image/svg+xml;\n");
        // Flushes the buffered entry to disk, so that a later lookup finds it whole.
        viewer.close();
        m_places = associations::Places::forUser(m_home.filePath(QStringLiteral("bin/quillon")));
        m_strings.loadBuiltIn();
    }

    void associateReadBackAndRemove()
    {
        // QFile creates a missing file but not its missing parent folder.
        QDir().mkpath(m_places.configHome);
        QFile list(m_places.mimeAppsList());
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nimage/svg+xml=inkscape.desktop;\n");
        list.close();

        AssociationsWindow window(m_strings, m_places);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("File association"));
        QCOMPARE(window.promptLabel->text(), m_strings.str(21));
        for (QCheckBox *box : {window.mifBox, window.svgbBox, window.svgBox})
            QVERIFY(!box->isChecked());
        window.mifBox->setChecked(true);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btn1")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Each type's default as the desktop reads it now.
        const QStringList report = lastReport().split(u'\n');
        QCOMPARE(report.value(0), QStringLiteral("Ok"));
        QCOMPARE(report.value(1), QStringLiteral("*.MIF: по умолчанию открывается Quillon"));
        QCOMPARE(report.value(3),
                 QStringLiteral("*.svg: по умолчанию открывается inkscape.desktop"));
        QVERIFY(associations::isAssociated(m_places, QStringLiteral(".mif")));

        // The same window is shown again, now that .mif is associated on disk.
        window.show();
        QVERIFY(window.mifBox->isChecked());
        QVERIFY(!window.svgBox->isChecked()); // svg belongs to another program
        window.mifBox->setChecked(false);
        QTest::mouseClick(window.applyButton, Qt::LeftButton);
        QVERIFY(lastReport().startsWith(QStringLiteral("Ok\n")));
        QVERIFY(!associations::isAssociated(m_places, QStringLiteral(".mif")));
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Dropping .mif must leave the other program's svg default as it was written at the start.
        QVERIFY(list.readAll().contains("image/svg+xml=inkscape.desktop;"));
        list.close();
        // With the last association gone, the program's own desktop entry must be gone too.
        QVERIFY(!QFile::exists(m_places.desktopFile()));
    }

    void failureIsReportedByType()
    {
        // The file has to go first: mkpath() cannot make a folder where a file of that name
        // stands.
        QFile::remove(m_places.mimeAppsList());
        QVERIFY(QDir().mkpath(m_places.mimeAppsList())); // cannot be read or replaced
        AssociationsWindow window(m_strings, m_places);
        window.show();
        window.svgbBox->setChecked(true);
        QTest::mouseClick(window.applyButton, Qt::LeftButton);
        const QString report = lastReport();
        QVERIFY2(report.startsWith(m_strings.extra(QStringLiteral("TForm11.Failed"))),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("*.svgb: ")), qPrintable(report));
        // Frees the path again, so later tests can have an ordinary list file there.
        QVERIFY(QDir(m_places.mimeAppsList()).removeRecursively());
    }

    // The English pack leaves no Russian on the window, nor in the report of
    // a change that failed.
    void englishPackLeavesNoRussianText()
    {
        LanguagePack english;
        QVERIFY(windowtest::chooseEnglishPack(english));
        LanguageApplier applier(english);
        QFile::remove(m_places.mimeAppsList());
        QVERIFY(QDir().mkpath(m_places.mimeAppsList()));
        AssociationsWindow window(english, m_places);
        window.show();
        QCOMPARE(window.applyButton->text(), english.str(20));
        // Gathered while the window is still up; the report's text joins it below, so one check
        // covers both.
        const QStringList shown = windowtest::shownTexts(&window);
        window.svgbBox->setChecked(true);
        QTest::mouseClick(window.applyButton, Qt::LeftButton);
        const QString report = lastReport();
        QVERIFY(report.startsWith(english.extra(QStringLiteral("TForm11.Failed"))));
        const QStringList russian = windowtest::cyrillicTexts(shown + QStringList{report});
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'|')));
        QVERIFY(QDir(m_places.mimeAppsList()).removeRecursively());
    }

    void cancelChangesNothing()
    {
        AssociationsWindow window(m_strings, m_places);
        window.show();
        window.mifBox->setChecked(true);
        QTest::mouseClick(window.cancelButton, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // Holds only because associateReadBackAndRemove() took its .mif association away again.
        QVERIFY(!associations::isAssociated(m_places, QStringLiteral(".mif")));
    }

    void folderPickerStartsOnlyInAnExistingFolder()
    {
        QCOMPARE(folderpicker::startFolder(m_home.path()), m_home.path());
        // A missing folder, an empty path and a plain file all give an empty string. QString
        // counts null and empty as equal, so either passes.
        QCOMPARE(folderpicker::startFolder(m_home.filePath(QStringLiteral("gone"))), QString());
        QCOMPARE(folderpicker::startFolder(QString()), QString());
        QFile file(m_home.filePath(QStringLiteral("a file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(folderpicker::startFolder(file.fileName()), QString());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AssociationsWindowTest)
#include "associationswindow_qtest.moc"
