// quillon-cli delete, rename, rename-entity, move and reorder: change tiles of
// one folder, write the menu file back in place (with the DTD languages and
// uids.txt when they changed) and list the folder as ls does.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

#include <QHash>

namespace {

// The values index the summaries in changeLine(), so a new change needs its text there at the same
// position.
enum class Change { Delete, Rename, RenameEntity, Move, Reorder };

QString commandName(Change c)
{
    switch (c) {
    case Change::Delete:
        return QStringLiteral("delete");
    case Change::Rename:
        return QStringLiteral("rename");
    case Change::RenameEntity:
        return QStringLiteral("rename-entity");
    case Change::Move:
        return QStringLiteral("move");
    case Change::Reorder:
        return QStringLiteral("reorder");
    }
    return {};
}

// The options each change needs besides --tile.
QStringList neededOptions(Change c)
{
    switch (c) {
    case Change::RenameEntity:
        return {QStringLiteral("short-id"), QStringLiteral("long-id"), QStringLiteral("lang"),
                QStringLiteral("short"), QStringLiteral("long")};
    case Change::Move:
        return {QStringLiteral("to")};
    case Change::Reorder:
        return {QStringLiteral("key")};
    // Rename needs no single option but at least one out of several, which checkOptions() tests
    // itself.
    case Change::Delete:
    case Change::Rename:
        break;
    }
    return {};
}

// Declares what runChange() reads later. An option that is read there but not declared here comes
// back as unset and empty, without an error, so the two functions have to be changed together.
cli::CommandLine changeLine(Change c)
{
    const char *summaries[] = {
        "delete tiles of a folder", "rename a tile (its names in the menu or the lists)",
        "rename a tile through DTD identifiers in one language", "move tiles into another folder",
        "move a tile one place as an arrow key does"};
    cli::CommandLine line(commandName(c), QStringLiteral("FILE"),
                          QString::fromLatin1(summaries[int(c)]));
    // The same condition in runChange() tells tileSelectors() whether one tile or a list is meant:
    // the help text and the reading of --tile must agree.
    const bool many = c == Change::Delete || c == Change::Move;
    line.value(QStringLiteral("folder"), QStringLiteral("PATH"),
               QStringLiteral("the folder (indexes, uid: or name: steps)"))
        .value(QStringLiteral("tile"), many ? QStringLiteral("K[,K2...]") : QStringLiteral("K"),
               QStringLiteral("the tile: its index, uid:UID or name:TEXT (needed)"));
    const auto text = [&](const char *name, const char *help) {
        line.value(QLatin1String(name), QStringLiteral("TEXT"), QLatin1String(help));
    };
    switch (c) {
    case Change::Delete:
        break;
    case Change::Rename:
        text("short", "short name");
        text("long", "long name");
        text("title", "title");
        line.flag(QStringLiteral("remove-names"), QStringLiteral("remove the names"));
        break;
    case Change::RenameEntity:
        text("short-id", "identifier of the short name (needed)");
        text("long-id", "identifier of the long name (needed)");
        text("title-id", "identifier of the title");
        line.value(QStringLiteral("lang"), QStringLiteral("CODE"),
                   QStringLiteral("the language of the texts (needed)"));
        text("short", "short name (needed)");
        text("long", "long name (needed)");
        text("title", "title");
        break;
    case Change::Move:
        line.value(QStringLiteral("to"), QStringLiteral("PATH"),
                   QStringLiteral("the target folder (needed)"));
        break;
    case Change::Reorder:
        line.choice(QStringLiteral("key"),
                    {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"),
                     QStringLiteral("down")},
                    QStringLiteral("the direction (needed)"));
        line.value(QStringLiteral("per-row"), QStringLiteral("C"),
                   QStringLiteral("tiles per row (else as the settings say)"));
        break;
    }
    // Exactly one operand, the menu file: this is what lets runChange() take positional(0) without
    // looking at the count.
    return line.filterOptions().dataOption().jsonOption().operandCount(1, 1);
}

// Checks what the parser cannot know: which options a change needs and which exclude each other.
// --tile heads the list, so it is the first one reported missing. Only presence is tested, so an
// option given with an empty text counts as given.
Status checkOptions(Change c, const cli::CommandLine &line)
{
    for (const QString &needed : QStringList{QStringLiteral("tile")} + neededOptions(c)) {
        if (!line.isSet(needed))
            return Status::failure(Message(msg::CliNeedsOption, QStringLiteral("--") + needed));
    }
    // Rename wants either new names or their removal: --title X alone passes and so does
    // --remove-names alone, while both together, or neither, are refused.
    if (c == Change::Rename) {
        const bool names = line.isSet(QStringLiteral("short")) ||
                           line.isSet(QStringLiteral("long")) ||
                           line.isSet(QStringLiteral("title"));
        if (line.isSet(QStringLiteral("remove-names")) && names)
            return Status::failure(Message(msg::CliRemoveNamesAlone));
        if (!line.isSet(QStringLiteral("remove-names")) && !names)
            return Status::failure(Message(msg::CliRenameNeedsName));
    }
    return Status::success();
}

// Works from the cheap checks to the costly ones: the options first, then opening the menu,
// entering the folder and resolving the tiles, then the edit in memory, the save, and the listing
// of the reopened folder. Each step uses the results of the ones before it, and a failure up to
// and including the edit returns before saveInPlace() is reached.
int runChange(Change c, const cli::CommandLine &line)
{
    const QString name = commandName(c);
    if (Status checked = checkOptions(c, line); !checked)
        return cli::fail(name, checked);
    const QString file = line.positional(0);
    auto folder =
        cli::folderSteps(QStringLiteral("--folder"), line.value(QStringLiteral("folder")));
    if (!folder)
        return cli::fail(name, folder.status());
    const bool many = c == Change::Delete || c == Change::Move;
    auto selectors = cli::tileSelectors(line.value(QStringLiteral("tile")), !many);
    if (!selectors)
        return cli::fail(name, selectors.status());
    // The steps of --to are only parsed here, so a malformed path is refused before the menu is
    // opened. Turning them into a position needs the open document and follows further down.
    cli::Steps toSteps;
    if (c == Change::Move) {
        auto to = cli::folderSteps(QStringLiteral("--to"), line.value(QStringLiteral("to")));
        if (!to)
            return cli::fail(name, to.status());
        toSteps = to.value();
    }
    // An option that was not given reads as an empty string, so the requests built from this below
    // do not tell --title "" from a missing --title.
    auto arg = [&](const char *option) { return line.value(QString::fromLatin1(option)); };

    const opening::OpenTarget target = opening::resolveOpenPath(file);
    if (target.route == opening::OpenRoute::Missing)
        return cli::fail(file, Message(msg::FileNotFound, file));
    if (target.route != opening::OpenRoute::MenuFile)
        return cli::fail(file, Message(msg::CliNotAMenuFile));
    cli::CommandSession command(line.value(QStringLiteral("data")));
    Session &session = command.session();
    // The filters decide which tiles an index counts, so they are set before any folder step or
    // tile index is resolved.
    command.setFilters(line);
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return cli::fail(file, opened.status, 2);
    if (!opened.menuOpened)
        return cli::fail(file, Message(msg::CliNotAMenuFile));
    // A menu can open while its languages fail. That ends the command as well, before any edit.
    if (!opened.languages)
        return cli::fail(file, opened.languages, 2);

    // tiles() takes no folder of its own, so the folder has to be entered before the selectors are
    // resolved.
    if (Status shown = command.enter(folder.value()); !shown)
        return cli::fail(file, shown, 2);
    auto resolved = command.tiles(selectors.value());
    if (!resolved)
        return cli::fail(file, resolved.status());
    // The target of a move is resolved before the move: the position just
    // after the target folder's closing tag.
    int moveTarget = -1;
    if (c == Change::Move) {
        // Kept to notice whether indexPath() changes the filter. An index counts the shown tiles
        // only: once a hidden tile in front of it is shown, the third tile becomes the fourth, and
        // numbers resolved earlier would mean other tiles.
        const bool everyTile = !session.scanner().options.hideHidden;
        auto to = command.indexPath(toSteps);
        if (!to)
            return cli::fail(file, to.status());
        // Counting the target's path may have shown every tile: the tiles again.
        if (everyTile != !session.scanner().options.hideHidden)
            resolved = command.tiles(selectors.value());
        auto position = session.moveTargetOf(to.value());
        if (!position)
            return cli::fail(file, position.status(), 2);
        moveTarget = position.value();
    }
    const QList<int> tiles = resolved.value();
    const FolderState state = session.shownFolder();
    // Filled for two or more tiles only. A single tile is passed by its index alone, with this
    // list left empty.
    QVector<SelectionEntry> chosen;
    if (tiles.size() > 1) {
        for (int k : tiles) {
            // Start and length of the tile in the document text, taken while the document is still
            // unedited: the positions hold for the text as it is now.
            const ElementText e = changing::elementExtent(session.document(), state, k);
            chosen.append({e.position, int(e.text.size())});
        }
    }
    const int tile = tiles.first();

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
        const changing::RenameRequest request{arg("short"), arg("long"), arg("title"),
                                              line.isSet(QStringLiteral("remove-names"))};
        auto r = session.rename(tile, request);
        // The rename has two results: whether the edit worked, which goes to done, and whether the
        // name list was written, which exists only when the edit worked and is kept for after the
        // save.
        if (r)
            namesSaved = r.value().namesSaved;
        done = r.status();
        break;
    }
    case Change::RenameEntity: {
        // The code is looked up in the languages of the opened menu, so it cannot be checked along
        // with the other options. A negative index means an unknown language and stops the command
        // before the edit.
        const int language = session.dtd().indexOf(arg("lang"));
        if (language < 0)
            return cli::fail(file, Message(msg::CliNoLanguage, arg("lang")));
        const changing::EntityRename er{arg("short-id"), arg("long-id"), arg("title-id"),
                                        arg("short"),    arg("long"),    arg("title"),
                                        language};
        done = session.renameWithEntities(tile, er).status();
        break;
    }
    case Change::Reorder: {
        // The parser admits only the words declared for --key in changeLine(), so the lookup finds
        // its entry. A word added there but not here would silently give the NavKey whose value is
        // 0.
        static const QHash<QString, gridlayout::NavKey> keys = {
            {QStringLiteral("left"), gridlayout::NavKey::Left},
            {QStringLiteral("right"), gridlayout::NavKey::Right},
            {QStringLiteral("up"), gridlayout::NavKey::Up},
            {QStringLiteral("down"), gridlayout::NavKey::Down}};
        // A given number must lie between 1 and kMaxIconsPerRow. Without the option the session's
        // own number is used as it is, since number() does not check its fallback.
        const auto perRow = line.number(QStringLiteral("per-row"), 1, settingsfile::kMaxIconsPerRow,
                                        session.iconsPerRow());
        if (!perRow)
            return cli::fail(name, perRow.status());
        done = session.reorderByKey(tile, keys.value(arg("key")), perRow.value()).status();
        break;
    }
    }
    // A failed edit ends here, ahead of the save, so the menu file is not written.
    if (!done)
        return cli::fail(file, done, 2);
    // An edit that left the document unmodified writes no menu file but still counts as done, and
    // the folder is listed all the same.
    if (session.document().modified()) {
        if (const Status written = session.saveInPlace(); !written)
            return cli::fail(file, written, 1);
    }
    // From here on a failure no longer means that nothing changed: a modified menu is already
    // saved, and only the name list or the reopening for the listing went wrong.
    if (!namesSaved)
        return cli::fail(file, namesSaved, 1);
    if (const Status reread = command.reopenAt(folder.value()); !reread)
        return cli::fail(file, reread, 1);
    cli::printFolder(session, line.isSet(QStringLiteral("json")));
    return 0;
}

} // namespace

void cli::addChangeCommands(QList<Command> &to)
{
    // The lambdas are stored in the list and run after this loop has ended, so they capture c by
    // value. A reference would point to a loop variable that no longer exists.
    for (Change c :
         {Change::Delete, Change::Rename, Change::RenameEntity, Change::Move, Change::Reorder})
        to.append({commandName(c), [c] { return changeLine(c); },
                   [c](const CommandLine &l) { return runChange(c, l); }});
}
