// Windows open inside the work area and where they were last closed: the
// rule, and the real windows (the new-folder window with three languages) on
// 1024x768 and 1280x800 screens, with the default font and two points more.
#include "options/namesync.h"
#include "session/appcontext.h"
#include "ui/edits/creationwindow.h"
#include "ui/edits/propertieswindow.h"
#include "ui/localisation/languagelistwindow.h"
#include "ui/localisation/renamewindow.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/online/updatewindow.h"
#include "ui/options/associationswindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/wholedocument/cleaningwindow.h"
#include "ui/wholedocument/newfilewindow.h"
#include "ui/windowplacer.h"
#include "ui/windowtestsupport.h"

#include <QApplication>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace windowtest;

// The placement rule is checked first on plain rectangles, then through real windows that a
// WindowPlacer handles whenever they are shown. The second test builds the windows once per font
// size and takes them through two work areas, showing each one too large and partly off the area,
// then closing and reopening it. The rule itself, windowplacement::fitted(), supplies the expected
// place on reopening, so the second test rests on the first. Windows are never registered with the
// placer; the test only tells it the work area.
class WindowPlacerTest : public QObject
{
    Q_OBJECT

private slots:
    void theRuleKeepsWindowsInsideTheWorkArea()
    {
        // A 1024x768 screen less 40 pixels of height.
        const QRect avail(0, 0, 1024, 728);
        // Rectangles are x, y, width, height. In the first case 952 is cut to 728 and the top
        // moves to 0, while 379 + 600 = 979 fits and x stays. In the second only the position
        // changes: 1024 - 400 = 624 and 728 - 300 = 428.
        const struct
        {
            QRect wanted;
            QSize minimum;
            QRect expected;
        } cases[] = {
            {{379, 100, 600, 952}, {300, 300}, {379, 0, 600, 728}}, // too tall
            {{900, 600, 400, 300}, {0, 0}, {624, 428, 400, 300}},   // off the right and bottom
            {{-50, -20, 200, 100}, {0, 0}, {0, 0, 200, 100}},       // off the left and top
            {{10, 10, 2000, 900}, {100, 100}, {0, 0, 1024, 728}},   // larger than the screen
            {{100, 100, 300, 200}, {0, 0}, {100, 100, 300, 200}},   // fits: unchanged
        };
        for (const auto &c : cases)
            QCOMPARE(windowplacement::fitted(c.wanted, c.minimum, avail), c.expected);
    }

    void ourWindowsFitAndReopenWhereTheyWereClosed()
    {
        QTemporaryDir dir;
        for (int extraPoints : {0, 2}) {
            QFont font = QApplication::font();
            font.setPointSizeF(font.pointSizeF() + extraPoints);
            // Set before the windows are built, so that their least sizes come from the larger
            // font.
            QApplication::setFont(font);
            auto app = startApp(dir.filePath(QStringLiteral("data%1").arg(extraPoints)));
            // Keeps the associations window on paths inside the temporary folder.
            associations::Places places;
            places.dataHome = dir.filePath(QStringLiteral("share"));
            places.configHome = dir.filePath(QStringLiteral("config"));
            places.executable = dir.filePath(QStringLiteral("bin/quillon"));
            AssociationsWindow associations(app->strings, places);
            // The new-folder window with three DTD languages.
            const QString content = dir.filePath(QStringLiteral("content%1").arg(extraPoints));
            // Each pass has a content folder of its own, because copyTree() fails on files that
            // already exist.
            QVERIFY(copyTree(kExampleContent, content));
            QVERIFY(
                copyTree(content + QStringLiteral("/dtd/01"), content + QStringLiteral("/dtd/02")));
            QVERIFY(app->session.open(content + QStringLiteral("/matrixmenudata.xml")).menuOpened);
            // The copied folder 02 counts as a language of its own beside those of the example.
            QCOMPARE(app->dtd.size(), 3);
            auto creation = std::make_unique<CreationWindow>(*app, CreationWindow::Mode::Folder);
            MifManagerWindow mif(*app);
            HiddenUidWindow hidden(*app);
            NewFileWindow wizard(app->strings);
            LanguageListWindow languages(app->session, app->strings);
            RenameWindow rename;
            QNetworkAccessManager network;
            UpdateWindow update(network, app->strings);
            Session &session = app->session;
            CleaningWindow cleaning(
                app->document.dialect(),
                [&session](const bool(&c)[cleaning::kCategoryCount]) {
                    // The scan is the real one, while deleting is a stub that reports 0, as this
                    // test never deletes.
                    return session.scanForCleaning(c);
                },
                [](const QList<cleaning::Entry> &) { return Result<int>(0); }, app->strings);
            UnavailableNameSync noSync;
            LanguageApplier applier(app->strings);
            SettingsWindow settings(*app, noSync, applier);
            const FolderState shown = FolderState::of(app->scanner);
            PropertiesWindow properties(*app, shown, 0, QStringLiteral("Tile"));
            const QList<QWidget *> windows = {&settings, &properties, &associations, creation.get(),
                                              &mif,      &hidden,     &wizard,       &languages,
                                              &rename,   &update,     &cleaning};
            WindowPlacer placer;
            for (const QRect &area : {QRect(0, 0, 1024, 728), QRect(0, 0, 1280, 760)}) {
                placer.setWorkArea(area);
                for (QWidget *w : windows) {
                    // The bytes are kept in a variable because name points into them.
                    const QByteArray nameBytes = w->objectName().toLatin1();
                    const char *name = nameBytes.constData();
                    // Both sizes exceed the area by 300 and the left edge lies 50 pixels from its
                    // last column, so the placer has to shrink the window and move it too.
                    w->resize(area.width() + 300, area.height() + 300);
                    w->move(area.right() - 50, 0);
                    w->show();
                    if (w == creation.get()) {
                        // OK and Cancel are inside the window, so on the screen.
                        for (const char *button : {"Button2", "Button3"}) {
                            auto *b = control<QPushButton>(w, button);
                            QVERIFY2(w->rect().contains(QRect(b->mapTo(w, QPoint()), b->size())),
                                     button);
                        }
                    }
                    // The failure text gives the least size as well, which tells a misplaced
                    // window from one that cannot fit the area at all.
                    QVERIFY2(area.contains(QRect(w->pos(), w->size())),
                             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 min %6x%7")
                                            .arg(QLatin1String(name))
                                            .arg(w->x())
                                            .arg(w->y())
                                            .arg(w->width())
                                            .arg(w->height())
                                            .arg(w->minimumSizeHint().width())
                                            .arg(w->minimumSizeHint().height())));
                    // Closed elsewhere, it opens there again (inside the area).
                    w->move(area.left() + 17, area.top() + 23);
                    w->resize(400, 300); // no smaller than its least size
                    // A window with a large least size may not keep its top at 23. With a least
                    // height of 720 in an area of 728, the rule moves it up to 728 - 720 = 8.
                    const QRect closed = windowplacement::fitted(
                        QRect(w->pos(), w->size()),
                        w->layout() ? w->layout()->minimumSize() : QSize(), area);
                    w->hide();
                    // Moved away while hidden, so the old place can come back only from what the
                    // placer remembered on closing.
                    w->move(0, 0);
                    w->show();
                    QCOMPARE(w->pos(), closed.topLeft());
                    // If the expected place were the corner itself, the comparison above would
                    // hold without anything being remembered.
                    QVERIFY(closed.topLeft() != QPoint(0, 0));
                    w->hide();
                }
            }
            // Puts the application font back, so the enlarged one does not outlast its pass.
            QApplication::setFont(QFont());
        }
    }
};

QTEST_MAIN(WindowPlacerTest)
#include "windowplacer_qtest.moc"
