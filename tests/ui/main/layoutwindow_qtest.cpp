// Every window of the program, built offscreen at the default font and at
// its point size + 2: no label, button, check box or group box caption is
// given less room than its text needs.
#include "session/appcontext.h"
#include "ui/edits/creationwindow.h"
#include "ui/localisation/renamewindow.h"
#include "ui/main/infowindow.h"
#include "ui/main/mainwindow.h"
#include "ui/online/updatewindow.h"
#include "ui/persistence/openwindow.h"
#include "ui/windowtestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace windowtest;

namespace {

// Measures whether captions in the program's windows fit. For each data row, init sets the row's
// font and builds a fresh AppContext and MainWindow, everyTextFits opens one window on top of
// them, check shows it, and cutTexts compares the visible captions with the size hints Qt reports.
// describe turns a misfit into one line of text, so a single failure lists all the cut captions of
// that window. The font has to be set before the windows are built, and cleanup takes them down
// before restoring it.
QString describe(const QWidget *w, const QString &text, const QSize &need)
{
    // Actual size comes before needed size, as in: Button1 "OK": 60x20 for 72x24. A widget without
    // an object name appears under its class name.
    return QStringLiteral("%1 \"%2\": %3x%4 for %5x%6")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName(),
             text)
        .arg(w->width())
        .arg(w->height())
        .arg(need.width())
        .arg(need.height());
}

// The texts of window that get less room than they need. The tile grid is
// left out: its captions are elided by design (the full text is the tooltip).
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // A widget on a hidden page may not have been laid out yet, so its size would prove
        // nothing.
        if (!w->isVisible())
            continue;
        bool inGrid = false;
        // The climb starts at the widget itself, so the grid is skipped along with everything
        // inside it.
        for (QWidget *p = w; p && p != window; p = p->parentWidget())
            inGrid = inGrid || p->objectName() == QLatin1String("ScrollBox2");
        if (inGrid)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            QSize need = label->sizeHint();
            // The size hint of a wrapping label is just one preferred shape. What counts is its
            // minimum width and the height its text takes at the width it really has.
            if (label->wordWrap())
                need =
                    QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
            if (label->width() < need.width() || label->height() < need.height())
                cut << describe(label, label->text(), need);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            // The hint includes the button's padding and, for a check box, its indicator, not the
            // bare text alone.
            const QSize need = button->sizeHint();
            if (button->width() < need.width() || button->height() < need.height())
                cut << describe(button, button->text(), need);
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            if (box->title().isEmpty())
                continue;
            const QSize need = box->minimumSizeHint();
            if (box->width() < need.width() || box->height() < need.height())
                cut << describe(box, box->title(), need);
        }
    }
    return cut;
}

} // namespace

class LayoutWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<AppContext> m_app;
    // Declared after m_app, whose context it is built on, so that it is also destroyed first.
    std::unique_ptr<MainWindow> m_main;
    QFont m_defaultFont;

    // Shows window and returns its cut texts.
    QStringList check(QWidget *window)
    {
        window->show();
        // A non-empty list makes the caller's final check fail, so a window that never appears
        // cannot pass as one without cut texts.
        if (!QTest::qWaitForWindowExposed(window))
            return {QStringLiteral("not shown")};
        // Lets pending layout and resize events run, so that the sizes measured next are settled.
        QApplication::processEvents();
        return cutTexts(window);
    }

private slots:
    void initTestCase() { m_defaultFont = QApplication::font(); }

    void init()
    {
        // init runs once per data row, so the row's columns can already be read here.
        QFETCH(int, larger);
        QFont f = m_defaultFont;
        // Counting from the font saved in initTestCase keeps the +2 from adding up from row to
        // row.
        f.setPointSizeF(m_defaultFont.pointSizeF() + larger);
        QApplication::setFont(f);
        m_app = startApp(m_data.path());
        m_main = std::make_unique<MainWindow>(*m_app);
        m_main->setExtendedMode(true);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(m_main->openMenuFile(kExample));
        QCOMPARE(m_app->dtd.size(), 2); // the DTD faces of the windows show
    }

    void cleanup()
    {
        m_main.reset();
        m_app.reset();
        QApplication::setFont(m_defaultFont);
    }

    void everyTextFits_data()
    {
        QTest::addColumn<int>("larger");
        QTest::addColumn<QString>("window");
        const QStringList windows = {
            QStringLiteral("main"),
            QStringLiteral("open"),
            QStringLiteral("new folder"),
            QStringLiteral("new folder, simple face"),
            QStringLiteral("new shortcut"),
            QStringLiteral("new shortcut, simple face"),
            QStringLiteral("new URL"),
            QStringLiteral("rename, simple face"),
            QStringLiteral("rename, extended face"),
            QStringLiteral("rename help"),
            QStringLiteral("about"),
            QStringLiteral("help"),
            QStringLiteral("update download"),
        };
        // 13 windows at 2 sizes give 26 rows, named like "open, +2".
        for (int larger : {0, 2}) {
            for (const QString &w : windows)
                QTest::addRow("%s, +%d", qPrintable(w), larger) << larger << w;
        }
    }
    void everyTextFits()
    {
        QFETCH(QString, window);
        QStringList cut;
        if (window == QLatin1String("main")) {
            cut = check(m_main.get());
        } else if (window == QLatin1String("open")) {
            OpenWindow fr(m_main.get(), m_app->strings, kExample,
                          [](const QString &) { return false; });
            cut = check(&fr);
        } else if (window.startsWith(QLatin1String("new"))) {
            // The languages go before the form is built, because the form is constructed from the
            // same context.
            if (window.endsWith(QLatin1String("simple face")))
                windowtest::dropLanguages(m_app->session);
            // Prefixes are compared, so "new folder" and "new folder, simple face" share a mode;
            // what is left over is the URL form.
            const CreationWindow::Mode mode = window.startsWith(QLatin1String("new folder"))
                                                  ? CreationWindow::Mode::Folder
                                              : window.startsWith(QLatin1String("new shortcut"))
                                                  ? CreationWindow::Mode::Application
                                                  : CreationWindow::Mode::Url;
            CreationWindow form(*m_app, mode, m_main.get());
            cut = check(&form);
        } else if (window.startsWith(QLatin1String("rename"))) {
            RenameWindow form(m_main.get());
            form.setStrings(&m_app->strings);
            changing::RenameSetup setup = windowtest::officeFolderRenameSetup();
            setup.startTag = QStringLiteral("<menu:folder short_name=\"&qtn_apps_office_grid;\" "
                                            "long_name=\"&qtn_apps_office_list;\" "
                                            "title_name=\"&qtn_apps_office_title;\">");
            const bool extended = window.contains(QLatin1String("extended"));
            // A null session gives the simple face. The help row passes the session too, so its
            // help opens from the extended face.
            form.openRename(setup, extended || window.contains(QLatin1String("help"))
                                       ? &m_app->session
                                       : nullptr);
            if (window.contains(QLatin1String("help"))) {
                form.show();
                form.findChild<QAbstractButton *>(QStringLiteral("BitBtn1"))->click();
                QPointer<QWidget> help = form.findChild<QWidget *>(QStringLiteral("HelpWindow"));
                // Leaves the test before check would use a null pointer.
                QVERIFY(help);
                cut = check(help);
            } else {
                cut = check(&form);
            }
        } else if (window == QLatin1String("update download")) {
            // Declared before the form that refers to it, so it outlives the form.
            QNetworkAccessManager manager;
            UpdateWindow form(manager, m_app->strings, m_main.get());
            cut = check(&form);
        } else {
            QPointer<QWidget> info =
                InfoWindow::show(m_main.get(), window == QLatin1String("about") ? 0 : 1);
            QVERIFY(info);
            cut = check(info);
            // The other windows live on the stack; this one is on the heap and is removed before
            // cleanup.
            delete info;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(LayoutWindowTest)
#include "layoutwindow_qtest.moc"
