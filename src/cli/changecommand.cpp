// quillon-cli delete, rename, rename-entity, move and reorder: change tiles of
// one folder, write the menu file back in place (with the DTD languages and
// uids.txt when they changed) and list the folder as ls does.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

#include <QHash>

namespace {

enum class Change { Delete, Rename, RenameEntity, Move, Reorder };

struct ChangeArgs
{
    QString file;
    QString dataDir;
    QList<int> folderPath;
    QList<int> tiles;
    bool json = false;
    bool showHidden = false;
    bool showSystem = false;
    bool removeNames = false;
    QHash<QString, QString> values; // --short, --long, --to ... as given
};

QString usage(Change c)
{
    const QString common = QStringLiteral(" [--show-hidden] [--show-system] [--data DIR] [--json]");
    switch (c) {
    case Change::Delete:
        return QStringLiteral("usage: quillon-cli delete FILE [--folder P] --tile K[,K2,...]") +
               common;
    case Change::Rename:
        return QStringLiteral(
                   "usage: quillon-cli rename FILE [--folder P] --tile K [--short T] [--long T] "
                   "[--title T] [--remove-names]") +
               common;
    case Change::RenameEntity:
        return QStringLiteral(
                   "usage: quillon-cli rename-entity FILE [--folder P] --tile K --short-id ID "
                   "--long-id ID [--title-id ID] --lang CODE --short T --long T [--title T]") +
               common;
    case Change::Move:
        return QStringLiteral(
                   "usage: quillon-cli move FILE [--folder P] --tile K[,K2,...] --to P2") +
               common;
    case Change::Reorder:
        return QStringLiteral(
                   "usage: quillon-cli reorder FILE [--folder P] --tile K --key left|right|up|down "
                   "[--per-row C]") +
               common;
    }
    return {};
}

QStringList valueOptions(Change c)
{
    QStringList o = {QStringLiteral("--folder"), QStringLiteral("--tile"),
                     QStringLiteral("--data")};
    switch (c) {
    case Change::Delete:
        break;
    case Change::Rename:
        o << QStringLiteral("--short") << QStringLiteral("--long") << QStringLiteral("--title");
        break;
    case Change::RenameEntity:
        o << QStringLiteral("--short") << QStringLiteral("--long") << QStringLiteral("--title")
          << QStringLiteral("--short-id") << QStringLiteral("--long-id")
          << QStringLiteral("--title-id") << QStringLiteral("--lang");
        break;
    case Change::Move:
        o << QStringLiteral("--to");
        break;
    case Change::Reorder:
        o << QStringLiteral("--key") << QStringLiteral("--per-row");
        break;
    }
    return o;
}

Result<ChangeArgs> parseArgs(Change c, QStringList args)
{
    using R = Result<ChangeArgs>;
    ChangeArgs a;
    const QStringList withValue = valueOptions(c);
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--show-hidden")) {
            a.showHidden = true;
        } else if (arg == QLatin1String("--show-system")) {
            a.showSystem = true;
        } else if (c == Change::Rename && arg == QLatin1String("--remove-names")) {
            a.removeNames = true;
        } else if (withValue.contains(arg)) {
            if (args.isEmpty())
                return R::failure(QStringLiteral("%1 needs a value").arg(arg));
            a.values.insert(arg, args.takeFirst());
        } else if (arg.startsWith(QLatin1String("--"))) {
            return R::failure(QStringLiteral("unknown option %1").arg(arg));
        } else if (a.file.isEmpty()) {
            a.file = arg;
        } else {
            return R::failure(QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (a.file.isEmpty() || !a.values.contains(QStringLiteral("--tile")))
        return R::failure(usage(c));
    a.dataDir = a.values.value(QStringLiteral("--data"));
    auto folder = cli::parseIndexPath(a.values.value(QStringLiteral("--folder")));
    if (!folder)
        return R::failure(folder.error());
    a.folderPath = folder.value();
    for (const QString &part : a.values.value(QStringLiteral("--tile")).split(u',')) {
        bool ok = false;
        const int k = part.trimmed().toInt(&ok);
        if (!ok || k < 0)
            return R::failure(QStringLiteral("--tile: expected tile indexes separated by commas"));
        if (a.tiles.contains(k))
            return R::failure(QStringLiteral("--tile: tile %1 given twice").arg(k));
        a.tiles << k;
    }
    const bool many = c == Change::Delete || c == Change::Move;
    if (!many && a.tiles.size() != 1)
        return R::failure(QStringLiteral("--tile takes one index here"));
    auto need = [&](const char *name) { return a.values.contains(QString::fromLatin1(name)); };
    if (c == Change::RenameEntity && !(need("--short-id") && need("--long-id") && need("--lang") &&
                                       need("--short") && need("--long")))
        return R::failure(usage(c));
    if (c == Change::Move && !need("--to"))
        return R::failure(usage(c));
    if (c == Change::Reorder && !need("--key"))
        return R::failure(usage(c));
    if (c == Change::Rename && a.removeNames &&
        (need("--short") || need("--long") || need("--title")))
        return R::failure(QStringLiteral("--remove-names takes no names"));
    if (c == Change::Rename && !a.removeNames && !need("--short") && !need("--long") &&
        !need("--title"))
        return R::failure(usage(c));
    return a;
}

int runChange(Change c, const QString &name, const QStringList &rawArgs)
{
    auto fail = [&](const QString &message, int code = 2) {
        cli::err(name + QStringLiteral(": ") + cli::oneLine(message));
        return code;
    };
    auto parsed = parseArgs(c, rawArgs);
    if (!parsed)
        return fail(parsed.error());
    const ChangeArgs &args = parsed.value();

    const opening::OpenTarget target = opening::resolveOpenPath(args.file);
    if (target.route != opening::OpenRoute::MenuFile)
        return fail(cli::notAMenuFile(args.file));
    cli::CommandSession command(args.dataDir);
    Session &session = command.session();
    session.setScanFilters(!args.showSystem, !args.showHidden);
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return fail(opened.status.error());
    if (!opened.menuOpened)
        return fail(cli::notAMenuFile(args.file));
    if (!opened.languages)
        return fail(opened.languages.error());

    auto shown = session.enterFolder(args.folderPath);
    if (!shown)
        return fail(shown.error());
    // The target of a move is resolved before the move: the position just
    // after the target folder's closing tag.
    int moveTarget = -1;
    if (c == Change::Move) {
        auto to = cli::parseIndexPath(args.values.value(QStringLiteral("--to")));
        if (!to)
            return fail(to.error());
        auto position = session.moveTargetOf(to.value());
        if (!position)
            return fail(position.error());
        moveTarget = position.value();
    }
    const FolderState state = session.shownFolder();
    for (int k : args.tiles) {
        if (k >= state.tiles.size())
            return fail(QStringLiteral("в папке нет иконки %1").arg(k));
    }
    QVector<SelectionEntry> chosen;
    if (args.tiles.size() > 1) {
        for (int k : args.tiles) {
            const ElementText e = changing::elementExtent(session.document(), state, k);
            chosen.append({e.position, int(e.text.size())});
        }
    }
    const int tile = args.tiles.first();
    auto arg = [&](const char *option) { return args.values.value(QString::fromLatin1(option)); };

    // A name learned into uids.txt is no part of the edit: a failed write
    // of the list is told after the menu was written.
    Status namesSaved;
    Status done;
    switch (c) {
    case Change::Delete:
        done = session.deleteTiles(tile, chosen).status();
        break;
    case Change::Move:
        done = session.move(tile, moveTarget, chosen).status();
        break;
    case Change::Rename: {
        const changing::RenameRequest request{arg("--short"), arg("--long"), arg("--title"),
                                              args.removeNames};
        auto r = session.rename(tile, request);
        if (r)
            namesSaved = r.value().namesSaved;
        done = r.status();
        break;
    }
    case Change::RenameEntity: {
        const int language = session.dtd().indexOf(arg("--lang"));
        if (language < 0)
            return fail(QStringLiteral("нет языка %1 рядом с файлом меню").arg(arg("--lang")));
        const changing::EntityRename er{arg("--short-id"), arg("--long-id"), arg("--title-id"),
                                        arg("--short"),    arg("--long"),    arg("--title"),
                                        language};
        done = session.renameWithEntities(tile, er).status();
        break;
    }
    case Change::Reorder: {
        static const QHash<QString, gridlayout::NavKey> keys = {
            {QStringLiteral("left"), gridlayout::NavKey::Left},
            {QStringLiteral("right"), gridlayout::NavKey::Right},
            {QStringLiteral("up"), gridlayout::NavKey::Up},
            {QStringLiteral("down"), gridlayout::NavKey::Down}};
        const QString key = arg("--key").toLower();
        if (!keys.contains(key))
            return fail(usage(c));
        int perRow = session.iconsPerRow();
        if (args.values.contains(QStringLiteral("--per-row"))) {
            bool ok = false;
            perRow = arg("--per-row").toInt(&ok);
            if (!ok || perRow < 1 || perRow > settingsfile::kMaxIconsPerRow)
                return fail(QStringLiteral("--per-row: expected a number from 1 to %1")
                                .arg(settingsfile::kMaxIconsPerRow));
        }
        done = session.reorderByKey(tile, keys.value(key), perRow).status();
        break;
    }
    }
    if (!done)
        return fail(done.error());
    if (session.document().modified()) {
        if (const Status written = session.saveInPlace(); !written)
            return fail(written.error(), 1);
    }
    if (!namesSaved)
        return fail(namesSaved.error(), 1);
    if (const Status reread = command.reopenAt(args.folderPath); !reread)
        return fail(reread.error(), 1);
    cli::printFolder(session, args.json);
    return 0;
}

} // namespace

int runDelete(const QStringList &args)
{
    return runChange(Change::Delete, QStringLiteral("delete"), args);
}

int runRename(const QStringList &args)
{
    return runChange(Change::Rename, QStringLiteral("rename"), args);
}

int runRenameEntity(const QStringList &args)
{
    return runChange(Change::RenameEntity, QStringLiteral("rename-entity"), args);
}

int runMove(const QStringList &args)
{
    return runChange(Change::Move, QStringLiteral("move"), args);
}

int runReorder(const QStringList &args)
{
    return runChange(Change::Reorder, QStringLiteral("reorder"), args);
}
