// A real menu copied into a temporary folder with two DTD languages beside
// it (the real English file as 01, a Russian one of ours as 16), opened in
// a session; and the texts an edit may change, taken together, so that a
// test can say which of them differ.
#pragma once

#include "session/session.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace sessiontest {

inline const QString kDefaultMenu = QStringLiteral("sf.app.homescreen@c764ae4__matrixmenudata.xml");

inline QStringList russianLines()
{
    return {QStringLiteral("<!-- Названия меню, язык 16 -->"),
            QStringLiteral("<!ENTITY qtn_fldr_root_level \"Корень\">"),
            QStringLiteral("<!ENTITY qtn_apps_office_grid \"Офис\">"),
            QStringLiteral("<!ENTITY qtn_apps_music_grid \"Музыка\">"),
            QStringLiteral("<!ENTITY qtn_apps_internet_grid \"Интернет\">"),
            QStringLiteral("")};
}

struct PhoneCopy
{
    QTemporaryDir dir;
    QString menu;
    QString dtd01;
    QString dtd16;

    // Empty when the copy is in place.
    QString make(const QString &fixture = kDefaultMenu)
    {
        if (!dir.isValid())
            return QStringLiteral("no temporary folder");
        menu = dir.filePath(QStringLiteral("matrixmenudata.xml"));
        if (!QFile::copy(testsupport::phonePath(QStringLiteral("menu/") + fixture), menu))
            return QStringLiteral("cannot copy ") + fixture;
        QFile::setPermissions(menu, QFile::ReadOwner | QFile::WriteOwner);
        dtd01 = dir.filePath(QStringLiteral("dtd/01/matrixmenudata.dtd"));
        dtd16 = dir.filePath(QStringLiteral("dtd/16/matrixmenudata.dtd"));
        testsupport::writeAll(dtd01, testsupport::readAll(testsupport::phonePath(QStringLiteral(
                                         "dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"))));
        testsupport::writeAll(dtd16, DtdCatalog::fileBytes(russianLines()));
        return {};
    }

    // Empty when the session opened the copy with both languages.
    QString open(Session &session)
    {
        session.loadNames(dir.filePath(QStringLiteral("data")), {}, false);
        const OpenReport r = session.open(menu);
        if (!r.status)
            return r.status.error();
        if (!r.menuOpened || !r.languages)
            return QStringLiteral("menu or languages not opened: ") +
                   messages::renderAll(r.messages, QStringLiteral(" "));
        if (r.languageNumbers != QStringList{QStringLiteral("01"), QStringLiteral("16")})
            return QStringLiteral("languages ") + r.languageNumbers.join(u',');
        return {};
    }

    // The language folder 16 turns into a regular file: nothing can be
    // written under it any more (chmod would not stop root).
    void breakLanguage16() const
    {
        QDir(dir.filePath(QStringLiteral("dtd/16"))).removeRecursively();
        testsupport::writeAll(dir.filePath(QStringLiteral("dtd/16")), "not a folder");
    }
};

struct Texts
{
    QString menu;
    bool matrix = true;
    QString hidden;
    bool hiddenChanged = false;
    QList<QStringList> languages;
    QList<QByteArray> disk; // the language files as they are on disk
    FolderRange shown;
    QVector<FolderRange> stack;
    QVector<TileRecord> tiles;
};

inline Texts textsOf(const Session &s, const PhoneCopy &phone)
{
    Texts t;
    t.menu = s.document().text();
    t.matrix = s.document().isMatrix();
    t.hidden = s.hidden().text();
    t.hiddenChanged = s.hidden().isChanged();
    for (const DtdLanguage &l : s.dtd().languages())
        t.languages << l.lines();
    for (const QString &path : {phone.dtd01, phone.dtd16}) {
        QFile f(path);
        t.disk << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>"));
    }
    t.shown = s.scanner().currentRange();
    t.stack = s.scanner().folderStack();
    t.tiles = s.scanner().tiles();
    return t;
}

// Which texts differ, or empty when none does; withFolder: the shown
// folder and its tiles count too.
inline QString difference(const Texts &a, const Texts &b, bool withFolder = true)
{
    QStringList d;
    if (a.menu != b.menu)
        d << QStringLiteral("menu");
    if (a.matrix != b.matrix)
        d << QStringLiteral("dialect");
    if (a.hidden != b.hidden || a.hiddenChanged != b.hiddenChanged)
        d << QStringLiteral("hidden-UID text");
    for (int i = 0; i < std::max(a.languages.size(), b.languages.size()); ++i) {
        if (a.languages.value(i) != b.languages.value(i))
            d << QStringLiteral("language %1").arg(i);
    }
    for (int i = 0; i < std::max(a.disk.size(), b.disk.size()); ++i) {
        if (a.disk.value(i) != b.disk.value(i))
            d << QStringLiteral("language file %1 on disk").arg(i);
    }
    if (withFolder && (a.shown != b.shown || a.stack != b.stack))
        d << QStringLiteral("shown folder");
    if (withFolder && a.tiles != b.tiles)
        d << QStringLiteral("tiles");
    return d.join(QStringLiteral(", "));
}

} // namespace sessiontest
