// Every window speaks the interface's language: walked with the built-in
// Russian texts and with the English pack (offscreen), no window shows a
// text of the other language's table where this language has its own.
#include "options/namesync.h"
#include "ui/edits/creationwindow.h"
#include "ui/edits/propertieswindow.h"
#include "ui/localisation/languagelistwindow.h"
#include "ui/localisation/renamewindow.h"
#include "ui/main/infowindow.h"
#include "ui/main/mainwindow.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/online/updatewindow.h"
#include "ui/options/associationswindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/persistence/hiddenuidwindow.h"
#include "ui/persistence/openwindow.h"
#include "ui/wholedocument/cleaningwindow.h"
#include "ui/wholedocument/newfilewindow.h"
#include "ui/windowtestsupport.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPointer>

using namespace windowtest;

namespace {

// Every text of a table by its key: numbered strings, menu captions, own texts.
QHash<QString, QString> tableOf(const LanguagePack &pack)
{
    // The prefix keeps the three groups apart, so string 5 is "str/5" and can't collide with a
    // menu or own-text key. Both languages' tables are built with the same key scheme, which lets
    // foreignTexts() pair a text with its counterpart by key.
    QHash<QString, QString> table;
    for (int n = 0; n < pack.size(); ++n)
        table.insert(QStringLiteral("str/%1").arg(n), pack.str(n));
    for (const QString &key : LanguagePack::menuKeys())
        table.insert(QStringLiteral("Menu/") + key, pack.menuCaption(key));
    for (const QString &key : LanguagePack::extraKeys())
        table.insert(QStringLiteral("Extra/") + key, pack.extra(key));
    return table;
}

// Brings table texts and widget texts to one form, since the hash lookups compare exactly:
// "&Open\r\n" and "Open" both become "Open". Every ampersand goes, not just the one marking a
// shortcut letter.
QString normalised(QString text)
{
    return text.remove(u'&').replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
}

// The other language's texts that this language words differently (or not
// at all), by text.
QHash<QString, QString> foreignTexts(const QHash<QString, QString> &mine,
                                     const QHash<QString, QString> &other)
{
    // Maps a normalised text to its key, which only serves the failure message. If two keys share
    // a text, the one inserted last stays.
    QHash<QString, QString> foreign;
    for (auto it = other.cbegin(); it != other.cend(); ++it) {
        const QString text = normalised(it.value());
        // Empty and one-character texts say nothing about a language and are skipped. For a key
        // missing from mine, value() gives an empty string, so the other language's text counts as
        // foreign.
        if (text.size() > 1 && text != normalised(mine.value(it.key())))
            foreign.insert(text, it.key());
    }
    // A text both tables hold under some key is no sign of either language.
    for (const QString &text : mine)
        foreign.remove(normalised(text));
    return foreign;
}

} // namespace

// Texts are matched whole: a caption with its %1 filled in, or joined to other words, equals no
// table entry and goes unnoticed.
class InterfaceLanguageWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("built-in Russian") << false;
        QTest::newRow("English pack") << true;
    }
    void everyWindowSpeaksTheInterfaceLanguage()
    {
        QFETCH(bool, english);
        LanguagePack russian;
        russian.loadBuiltIn();
        LanguagePack englishPack;
        englishPack.loadBuiltIn();
        QVERIFY(englishPack.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")));
        const QHash<QString, QString> ru = tableOf(russian);
        const QHash<QString, QString> en = tableOf(englishPack);
        // The first argument is the language on screen, so the English row hunts for Russian texts
        // and the Russian row for English ones.
        const QHash<QString, QString> foreign =
            english ? foreignTexts(en, ru) : foreignTexts(ru, en);

        // Declared before the application and the windows, so it is destroyed after them and their
        // files exist as long as they do.
        QTemporaryDir dir;
        auto app = startApp(dir.filePath(QStringLiteral("data")));
        // The language is set before any window is built, so the test covers windows created in a
        // language, not a switch while they are open.
        if (english)
            chooseEnglish(*app);
        LanguageApplier applier(app->strings);
        const QString content = dir.filePath(QStringLiteral("content"));
        QVERIFY(copyTree(kExampleContent, content));
        MainWindow main(*app);
        main.setExtendedMode(true);
        main.show();
        QVERIFY(main.openMenuFile(content + QStringLiteral("/matrixmenudata.xml")));

        associations::Places places;
        places.dataHome = dir.filePath(QStringLiteral("share"));
        places.configHome = dir.filePath(QStringLiteral("config"));
        places.executable = dir.filePath(QStringLiteral("bin/quillon"));
        AssociationsWindow associations(app->strings, places);
        OpenWindow open(&main, app->strings, QString(), [](const QString &) { return false; });
        CreationWindow folder(*app, CreationWindow::Mode::Folder);
        CreationWindow shortcut(*app, CreationWindow::Mode::Application);
        MifManagerWindow mif(*app);
        HiddenUidWindow hidden(*app);
        NewFileWindow wizard(app->strings);
        LanguageListWindow languages(app->session, app->strings);
        RenameWindow rename;
        rename.setStrings(&app->strings);
        rename.openRename(officeFolderRenameSetup(), &app->session);
        QNetworkAccessManager network;
        UpdateWindow update(network, app->strings);
        Session &session = app->session;
        // The window gets callbacks in place of the document: the scan goes to the real session,
        // while the cleaning step changes nothing and reports 0.
        CleaningWindow cleaning(
            app->document.dialect(),
            [&session](const bool(&c)[cleaning::kCategoryCount]) {
                return session.scanForCleaning(c);
            },
            [](const QList<cleaning::Entry> &) { return Result<int>(0); }, app->strings);
        UnavailableNameSync noSync;
        SettingsWindow settings(*app, noSync, applier);
        PropertiesWindow properties(*app, FolderState::of(app->scanner), 0, QStringLiteral("Tile"));
        QList<QWidget *> windows = {&main,      &settings, &properties, &associations, &open,
                                    &folder,    &shortcut, &mif,        &hidden,       &wizard,
                                    &languages, &rename,   &update,     &cleaning};
        // Unlike the windows above, this one isn't a local variable, hence the delete at the end.
        // QPointer turns null if the widget goes earlier, and deleting null does nothing.
        QPointer<QWidget> about = InfoWindow::show(&main, 0);
        QVERIFY(about);
        windows << about;

        // Findings are gathered over all windows, so one failing run lists every wrong text.
        QStringList found;
        for (QWidget *w : windows) {
            w->show();
            visitShownTexts(w, [&](const QObject *o, const QString &text) {
                const QString shown = normalised(text);
                // The four-argument arg() fills all places in one pass, so a "%1" inside the shown
                // text isn't replaced in turn.
                if (foreign.contains(shown))
                    found << QStringLiteral("%1/%2: \"%3\" (%4)")
                                 .arg(w->objectName(), o->objectName(), shown,
                                      foreign.value(shown));
            });
            w->hide();
        }
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
        delete about;
    }
};

// The Q_OBJECT class lives in this source file, so moc's output must be included after it.
QTEST_MAIN(InterfaceLanguageWindowTest)
#include "interfacelanguagewindow_qtest.moc"
