#include "cli/listing.h"

#include "base/textcodec.h"
#include "cli/output.h"
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"
#include "persistence/saving.h"
#include "platform/datafolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace cli {

Result<QList<int>> parseIndexPath(const QString &path)
{
    QList<int> indexes;
    if (path.isEmpty())
        return indexes;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        bool ok = false;
        const int i = part.toInt(&ok);
        if (!ok || i < 0)
            return Result<QList<int>>::failure(
                QStringLiteral("неверный путь папки \"%1\": ожидаются номера иконок через /")
                    .arg(path));
        indexes << i;
    }
    return indexes;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

void printTiles(const QVector<TileView> &tiles, bool json)
{
    if (json) {
        QJsonArray array;
        for (const TileView &t : tiles) {
            array.append(QJsonObject{{QStringLiteral("index"), t.index},
                                     {QStringLiteral("kind"), int(t.kind)},
                                     {QStringLiteral("position"), t.position},
                                     {QStringLiteral("caption"), t.caption},
                                     {QStringLiteral("iconKey"), t.iconKey},
                                     {QStringLiteral("greyed"), t.greyed},
                                     {QStringLiteral("hint"), t.hint},
                                     {QStringLiteral("picture"), pictureName(t.picture)}});
        }
        out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return;
    }
    static const char *kinds[] = {"item", "folder", "url"};
    for (const TileView &t : tiles) {
        out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                .arg(t.index)
                .arg(QLatin1String(kinds[int(t.kind)]))
                .arg(t.position)
                .arg(t.caption, t.iconKey,
                     t.greyed ? QStringLiteral("greyed") : QStringLiteral("normal"),
                     pictureName(t.picture)));
    }
}

void printFolder(const MenuDocument &doc, const AppNameDatabase &names, const MenuScanner &scanner,
                 const DtdCatalog *dtd, bool json)
{
    IconArchive archive;
    archive.OpenMyArchive(names.dataFolder());
    const QVector<TileView> tiles = TileBuilder(doc, names, scanner, &archive, dtd).buildAll();
    archive.close();
    printTiles(tiles, json);
}

Status saveChangedLanguages(DtdCatalog &dtd)
{
    for (int i = 0; i < dtd.size(); ++i) {
        if (!dtd.language(i).modified)
            continue;
        if (const Status saved = dtd.SaveOnecDTD(i); !saved)
            return saved;
    }
    return Status::success();
}

Status writeMenu(const MenuDocument &doc)
{
    const Status written =
        textcodec::writeFileAtomically(doc.path(), saving::menuFileBytes(doc.text()));
    if (!written)
        return Status::failure(
            QStringLiteral("\"%1\" не записан: %2").arg(doc.path(), written.error));
    return written;
}

Result<OpenedMenuFile> openMenuFile(const QString &file, const QString &dataDir)
{
    using R = Result<OpenedMenuFile>;
    const QString notAMenu = QStringLiteral("\"%1\" не файл меню").arg(file);
    const opening::OpenTarget target = opening::ResolveOpenPath(file);
    if (target.route != opening::OpenRoute::MenuFile)
        return R::failure(notAMenu);
    OpenedMenuFile m;
    m.opened = opening::LoadTarget(target);
    if (!m.opened.status)
        return R::failure(m.opened.status.error);
    if (!m.opened.hasMenu)
        return R::failure(notAMenu);
    m.dataFolder = platform::resolveDataFolder(dataDir);
    m.settings = settingsfile::LoadSettings(m.dataFolder, settingsfile::Machine()).settings;
    return m;
}

Status loadLanguages(DtdCatalog &dtd, const MenuDocument &doc, const Settings &settings)
{
    dtd.setLookupOptions(DtdLookupOptions::fromSettings(settings));
    if (const Status loaded = dtd.LoadDtdCatalog(doc.path(), doc.dialect()); !loaded)
        return loaded;
    dtd.SelectDefaultLanguage();
    return Status::success();
}

Result<ScanOutcome> enterFolder(FolderNavigation &nav, const MenuDocument &doc,
                                const QList<int> &path, const QString &file)
{
    ScanOutcome outcome = nav.showRoot(doc);
    if (!nav.scanner().currentRange().valid)
        return Result<ScanOutcome>::failure(QStringLiteral("\"%1\": ").arg(file) +
                                            MenuScanner::diagnoseRoot(doc).message());
    for (int index : path) {
        auto entered = nav.OpenFolder(doc, index);
        if (!entered)
            return entered;
        outcome = entered.value();
    }
    return outcome;
}

} // namespace cli
