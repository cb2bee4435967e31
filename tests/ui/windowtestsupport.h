// The set-up the window tests share: the example phone menu and a real
// menu, a fresh data folder with the program-wide objects on it, fixture
// copies into temporary folders, and an edit that leaves the tiles alone.
#pragma once

#include "edits/changing.h"
#include "options/languagepack.h"
#include "session/appcontext.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace windowtest {

inline const QString kExampleContent =
    QStringLiteral(QUILLON_TEST_DATA "/../../examples/phone/Private/200113dd/content");
inline const QString kExample = kExampleContent + QStringLiteral("/matrixmenudata.xml");
inline const QString kRealMenu =
    QStringLiteral(QUILLON_TEST_DATA "/phone/menu/sf.app.homescreen@c764ae4__matrixmenudata.xml");

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixtures are read-only: a test that writes works on a copy.
inline bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

// The program-wide objects on a data folder of their own (started as the
// editor starts); defaultsRoot: the installed defaults a first start copies.
inline std::unique_ptr<AppContext> startApp(const QString &dataFolder,
                                            const QString &defaultsRoot = {})
{
    auto app = std::make_unique<AppContext>();
    app->load(dataFolder, settingsfile::Machine(), defaultsRoot);
    return app;
}

// A real, undoable edit of the menu text that leaves every tile as it is
// (a comment after the menu): the document then has unsaved changes.
inline void editWithoutChangingTiles(AppContext &app)
{
    const auto applied =
        app.session.applyText(app.document.text() + QStringLiteral("<!-- edited -->\r\n"));
    QVERIFY(applied && applied.value());
    QVERIFY(app.document.modified());
}

// A control found by its object name; a missing one stops the test program
// with its name.
template<typename T>
T *control(QWidget *window, const char *objectName)
{
    T *c = window->findChild<T *>(QString::fromLatin1(objectName));
    if (!c)
        qFatal("no control %s", objectName);
    return c;
}

// The texts a window says, hidden controls included (they show at some
// point), that hold Cyrillic letters, each as "objectName: text". Combo box
// entries are left out: they are data (paths, language names written in
// their own language).
inline QStringList cyrillicTexts(QWidget *window)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList found;
    const auto check = [&found](const QObject *o, const QString &text) {
        if (text.contains(cyrillic))
            found << o->objectName() + QStringLiteral(": ") + text;
    };
    check(window, window->windowTitle());
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        check(w, w->toolTip());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            check(w, b->text());
        else if (auto *l = qobject_cast<QLabel *>(w))
            check(w, l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            check(w, g->title());
        else if (auto *m = qobject_cast<QMenu *>(w))
            check(w, m->title());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            check(w, e->text() + e->placeholderText());
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            check(w, p->toPlainText() + p->placeholderText());
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                check(w, t->tabText(i));
    }
    for (QAction *a : window->findChildren<QAction *>()) {
        check(a, a->text());
        check(a, a->toolTip());
    }
    return found;
}

// The rename window's set-up for the example's "Office" folder, whose
// three names are entities of the DTD languages.
inline changing::RenameSetup officeFolderRenameSetup()
{
    changing::RenameSetup s;
    s.startTag = QStringLiteral("<menu:folder title_name=\"&qtn_apps_office_title;\" "
                                "long_name=\"&qtn_apps_office_list;\" "
                                "short_name=\"&qtn_apps_office_grid;\">");
    s.caption = QStringLiteral("Office");
    s.windowTitle = QStringLiteral("Renaming Folder");
    s.isFolder = true;
    s.showRemoveTags = true;
    s.shortName = QStringLiteral("&qtn_apps_office_grid;");
    s.longName = QStringLiteral("&qtn_apps_office_list;");
    s.title = QStringLiteral("&qtn_apps_office_title;");
    s.shortId = QStringLiteral("qtn_apps_office_grid");
    s.longId = QStringLiteral("qtn_apps_office_list");
    s.titleId = QStringLiteral("qtn_apps_office_title");
    return s;
}

// The English pack as a user who chose it has it; false when it does not read.
inline bool chooseEnglishPack(LanguagePack &pack)
{
    pack.loadBuiltIn();
    return bool(pack.loadPackFile(QStringLiteral(QUILLON_DEFAULTS_DIR "/eng.lng")));
}

// Every text a window can put on screen: its title, the texts and hints of
// its buttons and check boxes, its labels and group boxes, the hints and
// placeholders of its edits. Hidden controls count: the other face of a
// window or a notice shows them later.
inline QStringList shownTexts(QWidget *window)
{
    QStringList out{window->windowTitle(), window->toolTip()};
    for (auto *w : window->findChildren<QWidget *>())
        out << w->toolTip();
    for (auto *b : window->findChildren<QAbstractButton *>())
        out << b->text();
    for (auto *l : window->findChildren<QLabel *>())
        out << l->text();
    for (auto *g : window->findChildren<QGroupBox *>())
        out << g->title();
    for (auto *e : window->findChildren<QLineEdit *>())
        out << e->placeholderText();
    out.removeAll(QString());
    return out;
}

inline bool hasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Those of texts that hold Cyrillic letters once the names in
// ownNames (languages called in their own tongue) are taken out.
inline QStringList cyrillicTexts(const QStringList &texts, const QStringList &ownNames = {})
{
    QStringList out;
    for (QString t : texts) {
        for (const QString &name : ownNames)
            t.remove(name);
        if (hasCyrillic(t))
            out << t;
    }
    return out;
}

} // namespace windowtest
