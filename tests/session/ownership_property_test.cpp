// Seeded random interleavings of menu edits, language commands (the
// language list's and the rename window's), hidden-UID edits, undo, redo,
// forced saves, synchronisation barriers and saves: after every step the disk holds exactly what
// the session last saved or force-wrote (nothing else is ever written), and a view that redraws
// only when the session announces a change shows the session's state.
#include "session/phonecopy.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".lock")))
            files.insert(QDir(root).relativeFilePath(path), testsupport::readAll(path));
    }
    return files;
}

// What a window showing the session holds: copied only on announcements.
struct View
{
    QString menu;
    QString hidden;
    QList<QPair<QString, QStringList>> languages;
    bool canUndo = false;

    void copy(const Session &s)
    {
        menu = s.document().text();
        hidden = s.hidden().text();
        languages.clear();
        for (const DtdLanguage &l : s.dtd().languages())
            languages.append({l.number, l.lines()});
        canUndo = s.history().canUndo();
    }
    bool shows(const Session &s) const
    {
        View now;
        now.copy(s);
        return now.menu == menu && now.hidden == hidden && now.languages == languages &&
               now.canUndo == canUndo;
    }
};

} // namespace

TEST(SessionOwnershipProperty, DiskHoldsOnlyWhatWasSavedAndViewsFollowEveryStep)
{
    for (quint32 seed : {1u, 7u, 2027u}) {
        SCOPED_TRACE(seed);
        PhoneCopy phone;
        ASSERT_EQ(phone.make(), QString());
        Session s;
        ASSERT_EQ(phone.open(s), QString());
        View view;
        view.copy(s);
        QObject::connect(&s.announcer(), &SessionAnnouncer::changed,
                         [&](SessionChanges) { view.copy(s); });
        QMap<QString, QByteArray> disk = filesUnder(phone.dir.path());
        QRandomGenerator random(seed);

        for (int step = 0; step < 120; ++step) {
            const int op = int(random.bounded(12));
            const int languages = s.dtd().size();
            const int language = languages > 0 ? int(random.bounded(languages)) : -1;
            SCOPED_TRACE(QStringLiteral("step %1, op %2").arg(step).arg(op).toStdString());
            switch (op) {
            case 0:
                if (!s.scanner().tiles().isEmpty())
                    (void)s.deleteTiles(int(random.bounded(int(s.scanner().tiles().size()))));
                break;
            case 1:
                if (language >= 0)
                    (void)s.setEntityText(language, QStringLiteral("qtn_apps_office_grid"),
                                          QStringLiteral("Офис %1").arg(step));
                break;
            case 2:
                (void)s.addNewLanguage(QString::number(10 + random.bounded(90)));
                break;
            case 3:
                if (language >= 0) {
                    QStringList lines = s.dtd().language(language).lines();
                    lines << QStringLiteral("<!-- list %1 -->").arg(step);
                    (void)s.setLanguageLines(language, lines);
                }
                break;
            case 4:
                if (language >= 0)
                    (void)s.removeLanguage(language, random.bounded(2) == 0);
                break;
            case 5:
            case 6:
                (void)(op == 5 ? s.undo() : s.redo());
                break;
            case 7:
                (void)s.hideUid(QStringLiteral("0x2001%1").arg(step, 4, 10, QLatin1Char('0')),
                                random.bounded(2) == 0, HiddenUidList::Kind::Matrix);
                break;
            case 8:
                if (language >= 0) {
                    QStringList lines = s.dtd().language(language).lines();
                    lines << QStringLiteral("<!ENTITY qtn_forced_%1 \"x\u00a0y\">").arg(step);
                    const QString path = s.dtd().language(language).path;
                    ASSERT_TRUE(s.forceSaveLanguage(language, lines).ok());
                    // The one write before Save: exactly that language, now.
                    EXPECT_EQ(testsupport::readAll(path), DtdCatalog::fileBytes(lines));
                    disk.insert(QDir(phone.dir.path()).relativeFilePath(path),
                                DtdCatalog::fileBytes(lines));
                }
                break;
            case 9: {
                // A synchronisation rewrote uids.txt: undo stops there, and
                // changes nothing when it does.
                ASSERT_TRUE(s.takeSynchronisedNames().ok());
                const QString menu = s.document().text();
                EXPECT_FALSE(s.undo().ok());
                EXPECT_EQ(s.document().text(), menu);
                break;
            }
            default: {
                ASSERT_TRUE(s.saveInPlace().ok());
                EXPECT_FALSE(s.hasUnsavedWork());
                // Every language's file reads back as the session holds it.
                for (const DtdLanguage &l : s.dtd().languages()) {
                    DtdCatalog read;
                    ASSERT_TRUE(read.addLanguageFromFile(l.number, l.path).ok())
                        << l.path.toStdString();
                    EXPECT_EQ(read.language(0).lines(), l.lines()) << l.path.toStdString();
                }
                disk = filesUnder(phone.dir.path());
                break;
            }
            }
            ASSERT_EQ(filesUnder(phone.dir.path()), disk);
            ASSERT_TRUE(view.shows(s));
        }
        // The last save holds the session's languages: a fresh session reads
        // each back (the menu file gets the program's modified-by comment).
        ASSERT_TRUE(s.saveInPlace().ok());
        Session again;
        ASSERT_TRUE(again.open(phone.menu).menuOpened);
        QStringList saved, read;
        for (const DtdLanguage &l : s.dtd().languages())
            saved << l.number + u':' + l.lines().join(u'|');
        for (const DtdLanguage &l : again.dtd().languages())
            read << l.number + u':' + l.lines().join(u'|');
        // A language removed without its file comes back from that file.
        for (const QString &language : std::as_const(saved))
            EXPECT_TRUE(read.contains(language)) << language.left(40).toStdString();
    }
}
