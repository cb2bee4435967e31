// A whole editing session on every real phone menu, driven through the
// session as the editor and quillon-cli drive it: the real English DTD as
// language 01 and a small Russian one of our own as 16; a folder with entity
// names in both languages gets a shortcut, a URL item and an empty folder;
// items are renamed per language, moved into the self-closing folder,
// reordered and deleted; the result is saved in place and in the three
// forms, and each reopens (in a fresh session) to the same menu and
// languages.
#include "document/tilebuilder.h"
#include "persistence/settingsfile.h"
#include "persistence/tempfolders.h"
#include "session/session.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using testsupport::phonePath;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

const QByteArray kRussian = "<!ENTITY qtn_apps_internet_grid \"Интернет\">\r\n"
                            "<!ENTITY qtn_apps_photos_grid \"Фото\">\r\n";

// One tile as the grid shows it, without its text position.
QStringList rowsOf(const Session &s)
{
    QStringList rows;
    for (const TileView &t :
         TileBuilder(s.document(), s.names(), s.scanner(), nullptr, &s.dtd()).buildAll())
        rows << t.caption + QLatin1Char('|') + QString::number(int(t.kind)) + QLatin1Char('|') +
                    t.iconKey;
    return rows;
}

QStringList captionsOf(const QStringList &rows)
{
    QStringList out;
    for (const QString &r : rows)
        out << r.section(QLatin1Char('|'), 0, 0);
    return out;
}

struct Phone
{
    QTemporaryDir work;
    QString data01, data16; // data folders whose set.ini picks the default language
    QString menu;

    explicit Phone(const QString &realMenu)
    {
        const QString content = work.filePath(QStringLiteral("in/Private/200113dd/content"));
        menu = content + QStringLiteral("/matrixmenudata.xml");
        writeAll(menu, readAll(realMenu));
        writeAll(content + QStringLiteral("/dtd/01/matrixmenudata.dtd"),
                 readAll(phonePath(
                     QStringLiteral("dtd/sf.app.homescreen@c764ae4__matrixmenudata.dtd"))));
        writeAll(content + QStringLiteral("/dtd/16/matrixmenudata.dtd"), kRussian);
        data01 = work.filePath(QStringLiteral("data01"));
        data16 = work.filePath(QStringLiteral("data16"));
        writeAll(data01 + QStringLiteral("/set.ini"), "[Settings]\r\ndeflngid=01\r\n");
        writeAll(data16 + QStringLiteral("/set.ini"), "[Settings]\r\ndeflngid=16\r\n");
    }
};

// A session set up on a data folder, with the temporary folder a zip's
// languages are extracted into.
struct Opened
{
    InstanceTempFolder temp;
    Session session;
    QString error;

    Opened(const QString &path, const QString &data)
    {
        session.applySettings(settingsfile::loadSettings(data, settingsfile::Machine()).settings);
        session.loadNames(data, {}, false);
        if (const Status made = temp.create(data); !made) {
            error = made.error();
            return;
        }
        session.setTempFolder(&temp);
        const OpenReport r = session.open(path);
        if (!r.status || !r.menuOpened || !r.languages)
            error = QStringLiteral("not opened: ") +
                    messages::renderAll(r.messages, QStringLiteral(" "));
        else if (r.languageNumbers != QStringList{QStringLiteral("01"), QStringLiteral("16")})
            error = QStringLiteral("languages ") + r.languageNumbers.join(u',');
    }
};

// The tiles of the folder at path in a fresh session on file.
QStringList listing(const QString &file, const QString &data, const QList<int> &path)
{
    Opened o(file, data);
    EXPECT_EQ(o.error, QString()) << file.toStdString();
    auto entered = o.session.enterFolder(path);
    EXPECT_TRUE(entered.ok()) << entered.error().toStdString();
    return rowsOf(o.session);
}

QString entity(const QString &file, const QString &data, const QString &id, const char *lang)
{
    Opened o(file, data);
    EXPECT_EQ(o.error, QString()) << file.toStdString();
    const int language = o.session.dtd().indexOf(QString::fromLatin1(lang));
    return o.session.dtd().findEntity(language, id).value_or(QStringLiteral("<none>"));
}

QStringList realMenus()
{
    QStringList menus;
    QDirIterator it(phonePath(QStringLiteral("menu")), {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext())
        menus << it.next();
    menus.sort();
    return menus;
}

} // namespace

TEST(SessionRoundTrip, EditSaveAndReopenEveryRealMenuWithTwoLanguages)
{
    const QStringList menus = realMenus();
    ASSERT_EQ(menus.size(), 7);
    for (const QString &real : menus) {
        SCOPED_TRACE(real.toStdString());
        Phone phone(real);
        Opened o(phone.menu, phone.data01);
        ASSERT_EQ(o.error, QString());
        Session &s = o.session;
        auto show = [&](const QList<int> &path) {
            auto entered = s.enterFolder(path);
            EXPECT_TRUE(entered.ok()) << entered.error().toStdString();
            return rowsOf(s);
        };
        auto ok = [](const auto &result) { return result.status().error().toStdString(); };
        const int en = s.dtd().indexOf(QStringLiteral("01"));
        const int ru = s.dtd().indexOf(QStringLiteral("16"));

        // Entity names show in the default language the settings choose.
        ASSERT_TRUE(captionsOf(show({})).contains(QStringLiteral("Internet")));
        ASSERT_TRUE(
            captionsOf(listing(phone.menu, phone.data16, {})).contains(QStringLiteral("Интернет")));
        const int rootCount = int(show({}).size());

        // A folder named by entities in both languages, with three children.
        creation::NewItemFields games;
        games.shortName = QStringLiteral("&qtn_quillon_games_grid;");
        games.longName = QStringLiteral("&qtn_quillon_games_list;");
        games.titleName = QStringLiteral("&qtn_quillon_games_title;");
        ASSERT_EQ(ok(s.create(games)), "");
        for (const auto &[id, english, russian] :
             {std::tuple{"qtn_quillon_games_grid", "Games", "Игры"},
              std::tuple{"qtn_quillon_games_list", "Games list", "Список игр"},
              std::tuple{"qtn_quillon_games_title", "Games title", "Заголовок игр"}}) {
            ASSERT_TRUE(s.setEntityText(en, QString::fromLatin1(id), QString::fromUtf8(english)));
            ASSERT_TRUE(s.setEntityText(ru, QString::fromLatin1(id), QString::fromUtf8(russian)));
        }
        ASSERT_EQ(captionsOf(show({})).value(rootCount), QStringLiteral("Games"));
        show({rootCount});
        creation::NewItemFields notes;
        notes.mode = creation::CreationMode::Application;
        notes.uidOrUrl = QStringLiteral("0x10005901");
        notes.shortName = QStringLiteral("Notes");
        ASSERT_EQ(ok(s.create(notes)), "");
        creation::NewItemFields site;
        site.mode = creation::CreationMode::Application;
        site.uidOrUrl = QStringLiteral("http://example.com/");
        site.shortName = QStringLiteral("Site");
        ASSERT_EQ(ok(s.create(site)), "");
        creation::NewItemFields empty;
        empty.shortName = QStringLiteral("Empty");
        ASSERT_EQ(ok(s.create(empty)), "");
        ASSERT_EQ(captionsOf(rowsOf(s)),
                  (QStringList{QStringLiteral("Notes"), QStringLiteral("Site"),
                               QStringLiteral("Empty")}));
        ASSERT_TRUE(s.document().text().contains("<menu:folder short_name=\"Empty\" />"));

        // Renaming: the folder's Russian names through the entity face, the
        // shortcut with a plain name.
        show({});
        const changing::EntityRename russianNames{QStringLiteral("qtn_quillon_games_grid"),
                                                  QStringLiteral("qtn_quillon_games_list"),
                                                  QStringLiteral("qtn_quillon_games_title"),
                                                  QStringLiteral("Мои игры"),
                                                  QStringLiteral("Мои игры списком"),
                                                  QStringLiteral("Мои игры"),
                                                  ru};
        ASSERT_EQ(ok(s.renameWithEntities(rootCount, russianNames)), "");
        show({rootCount});
        ASSERT_EQ(ok(s.rename(0, {QStringLiteral("Заметки"), {}, {}, false})), "");

        // Moving the URL item into the self-closing folder, reordering and
        // deleting the first item of the root.
        auto target = s.moveTargetOf({rootCount, 2});
        ASSERT_TRUE(target.ok()) << target.error().toStdString();
        ASSERT_EQ(ok(s.move(1, target.value())), "");
        ASSERT_EQ(captionsOf(rowsOf(s)),
                  (QStringList{QStringLiteral("Заметки"), QStringLiteral("Empty")}));
        ASSERT_EQ(captionsOf(show({rootCount, 1})), QStringList{QStringLiteral("Site")});
        show({rootCount});
        ASSERT_EQ(ok(s.reorderByKey(1, gridlayout::NavKey::Left, s.iconsPerRow())), "");
        ASSERT_EQ(captionsOf(rowsOf(s)),
                  (QStringList{QStringLiteral("Empty"), QStringLiteral("Заметки")}));
        const QStringList beforeDelete = show({});
        ASSERT_EQ(ok(s.deleteTiles(0)), "");
        const QStringList root = rowsOf(s);
        ASSERT_EQ(root, beforeDelete.mid(1));
        const int gamesNow = rootCount - 1;
        const QStringList inGames = show({gamesNow});
        const QStringList inEmpty = show({gamesNow, 0});

        // Written in place, the menu reopens as the session shows it.
        ASSERT_TRUE(s.saveInPlace());
        EXPECT_FALSE(s.document().modified());
        EXPECT_EQ(listing(phone.menu, phone.data01, {}), root);
        const QStringList root16 = listing(phone.menu, phone.data16, {});
        ASSERT_EQ(captionsOf(root16).value(gamesNow), QStringLiteral("Мои игры"));
        ASSERT_EQ(entity(phone.menu, phone.data01, QStringLiteral("qtn_quillon_games_list"), "01"),
                  QStringLiteral("Games list"));

        const QString folderForm = phone.work.filePath(QStringLiteral("saved-folder"));
        const QString zipForm = phone.work.filePath(QStringLiteral("saved.zip"));
        const QString xmlForm = phone.work.filePath(QStringLiteral("saved-xml/menu.xml"));
        QDir().mkpath(phone.work.filePath(QStringLiteral("saved-xml")));
        const QString hiddenBesideXml = QFileInfo(xmlForm).dir().filePath(HiddenUidList::kFileName);
        for (const auto &[form, to, hidden] :
             {std::tuple{saving::SaveForm::FolderStructure, folderForm, QString()},
              std::tuple{saving::SaveForm::ZipArchive, zipForm, QString()},
              std::tuple{saving::SaveForm::PlainXml, xmlForm, hiddenBesideXml}}) {
            const saving::SaveReport saved = s.save(form, to, hidden);
            ASSERT_TRUE(saved.status.ok()) << saved.status.error().toStdString();
            EXPECT_TRUE(saved.failures.isEmpty());
        }

        for (const QString &reopened : {folderForm, zipForm, xmlForm}) {
            SCOPED_TRACE(reopened.toStdString());
            EXPECT_EQ(listing(reopened, phone.data01, {}), root);
            EXPECT_EQ(listing(reopened, phone.data16, {}), root16);
            EXPECT_EQ(listing(reopened, phone.data01, {gamesNow}), inGames);
            EXPECT_EQ(listing(reopened, phone.data01, {gamesNow, 0}), inEmpty);
        }
        // The plain form keeps both languages beside the menu, every
        // character intact.
        for (const auto &[id, lang, text] :
             {std::tuple{"qtn_quillon_games_grid", "16", "Мои игры"},
              std::tuple{"qtn_apps_internet_grid", "16", "Интернет"},
              std::tuple{"qtn_quillon_games_title", "01", "Games title"},
              std::tuple{"qtn_apps_photos_grid", "01", "Photos"}})
            EXPECT_EQ(entity(xmlForm, phone.data01, QString::fromLatin1(id), lang),
                      QString::fromUtf8(text))
                << id;
    }
}
