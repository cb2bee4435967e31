// quillon-cli props: what the item properties dialog shows for one tile, and
// its box and icon edits applied as the dialog applies them (the menu file and
// the hidden-UID file written back). quillon-cli icon: the tile pictures of
// the data folder's icons.zpk.
#include "base/textcodec.h"
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"
#include "document/iconarchive.h"
#include "edits/tilepicture.h"
#include "persistence/settingsfile.h"
#include "persistence/startup.h"
#include "platform/datafolder.h"
#include "session/session.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// The options of props after checking. Empty or absent values mean "leave as it is", and changes()
// relies on that to tell showing from editing.
struct PropsArgs
{
    QString file;
    QString dataDir;
    cli::Steps folder;
    cli::Steps tile;
    bool json = false;
    bool showHidden = false;
    bool showSystem = false;
    // Each entry keeps its sign, as in "+hidden", and the order of the command line, in which
    // applyFlags() works through them.
    QStringList flags;
    // "on", "off" or empty when the option was not given; the empty state must stay distinct from
    // "off", which is an edit.
    QString defaultFolder;
    bool clearIcons = false;
    QString hiddenFile;
    QHash<QString, QString> icons; // --icon-file ... as given
};

// Spelled with the dashes, as they also serve as keys of PropsArgs::icons. The command line wants
// bare names, hence mid(2): "--icon-id" becomes "icon-id".
const QStringList kIconOptions = {QStringLiteral("--icon-file"), QStringLiteral("--icon-id"),
                                  QStringLiteral("--mask-id"), QStringLiteral("--skin-minor"),
                                  QStringLiteral("--skin-major")};
const QStringList kFlags = {QStringLiteral("missing"), QStringLiteral("lock_delete"),
                            QStringLiteral("hidden"), QStringLiteral("everywhere")};

// Refuses wrong options before any file is opened. What needs the document, such as whether the
// tile has a certain box, is left to applyFlags().
Result<PropsArgs> parseProps(const cli::CommandLine &line)
{
    using R = Result<PropsArgs>;
    PropsArgs a;
    a.file = line.positional(0);
    a.dataDir = line.value(QStringLiteral("data"));
    a.json = line.isSet(QStringLiteral("json"));
    a.clearIcons = line.isSet(QStringLiteral("clear-icons"));
    a.hiddenFile = line.value(QStringLiteral("hidden-file"));
    if (!line.isSet(QStringLiteral("tile")))
        return R::failure(Message(msg::CliNeedsOption, QStringLiteral("--tile")));
    auto folder =
        cli::folderSteps(QStringLiteral("--folder"), line.value(QStringLiteral("folder")));
    if (!folder)
        return R::failure(folder.status());
    a.folder = folder.value();
    auto tile = cli::tileSelectors(line.value(QStringLiteral("tile")), true);
    if (!tile)
        return R::failure(tile.status());
    a.tile = tile.value();
    for (const QString &flag : line.values(QStringLiteral("flag"))) {
        // A flag is a sign followed by a known word: "+hidden" passes, while "hidden" and "+" are
        // refused. applyFlags() relies on this and does not check the words again.
        if (flag.size() < 2 || !(flag.startsWith(u'+') || flag.startsWith(u'-')) ||
            !kFlags.contains(flag.mid(1)))
            return R::failure(Message(msg::CliUnknownFlag, flag));
        a.flags << flag;
    }
    a.defaultFolder = line.value(QStringLiteral("default"));
    for (const QString &option : kIconOptions) {
        // Only given options enter the hash, so an icon option given with an empty value stays
        // distinct from one left out.
        if (line.isSet(option.mid(2)))
            a.icons.insert(option, line.value(option.mid(2)));
    }
    return a;
}

// Decides whether runProps() only prints or also writes. --hidden-file is not counted, since it
// changes what is read and not the tile, so alone it leads to a plain listing.
bool changes(const PropsArgs &a)
{
    return !a.flags.isEmpty() || !a.defaultFolder.isEmpty() || a.clearIcons || !a.icons.isEmpty();
}

// The dialog's view of the element: boxes (state and whether shown) and icons.
void printProps(const properties::Facts &facts, const properties::Boxes &b,
                const properties::IconFields &icons, bool json)
{
    // The arrays fix names and order for both output forms, so a box or field added here shows up
    // in the text and in the JSON alike.
    const std::tuple<const char *, bool, bool> boxes[] = {
        {"missing", b.missing, b.showMissing},
        {"lock_delete", b.lockDelete, b.showLockDelete},
        {"hidden", b.hidden, b.showHidden},
        {"everywhere", b.everywhere, b.showEverywhere},
        {"default", b.defaultFolder, b.showDefault}};
    const std::pair<const char *, QString> values[] = {{"icon_file", icons.iconFile.value},
                                                       {"icon_id", icons.iconId.value},
                                                       {"mask_id", icons.maskId.value},
                                                       {"icon_skin_minor_id", icons.minorId.value},
                                                       {"icon_skin_major_id", icons.majorId.value}};
    if (json) {
        QJsonObject o, boxObject, iconObject;
        o.insert(QStringLiteral("uid"), facts.itemUid);
        o.insert(QStringLiteral("tag"), facts.startTag);
        // JSON gives the state and the visibility of a box separately, whereas the text form below
        // prints "-" for a box that is not shown and so drops its state.
        for (const auto &[name, checked, shown] : boxes)
            boxObject.insert(QLatin1String(name), QJsonObject{{QStringLiteral("checked"), checked},
                                                              {QStringLiteral("shown"), shown}});
        for (const auto &[name, value] : values)
            iconObject.insert(QLatin1String(name), value);
        o.insert(QStringLiteral("boxes"), boxObject);
        o.insert(QStringLiteral("icons"), iconObject);
        cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return;
    }
    QString out;
    for (const auto &[name, checked, shown] : boxes) {
        // One box a line, the name and the state parted by a tab; icon values follow in the same
        // shape.
        out += QLatin1String(name) + u'\t' +
               (shown ? (checked ? QStringLiteral("on") : QStringLiteral("off"))
                      : QStringLiteral("-")) +
               u'\n';
    }
    for (const auto &[name, value] : values)
        out += QLatin1String(name) + u'\t' + value + u'\n';
    cli::out(out);
}

// The dialog's icon fields after the options: only the given ones count as typed.
properties::IconFields typedIcons(const PropsArgs &a, const QString &tag)
{
    // The starting point is either blank fields or those of the tag, and typed options go on top.
    // So --clear-icons with --icon-id 5 clears the rest and sets that one, wherever the two stand
    // on the command line.
    properties::IconFields f =
        a.clearIcons ? properties::clearedIconFields() : properties::readIconFields(tag);
    // Ties each option to the member it fills through a pointer to member, so that one loop serves
    // all five.
    const std::pair<QString, properties::IconField properties::IconFields::*> map[] = {
        {QStringLiteral("--icon-file"), &properties::IconFields::iconFile},
        {QStringLiteral("--icon-id"), &properties::IconFields::iconId},
        {QStringLiteral("--mask-id"), &properties::IconFields::maskId},
        {QStringLiteral("--skin-minor"), &properties::IconFields::minorId},
        {QStringLiteral("--skin-major"), &properties::IconFields::majorId}};
    for (const auto &[option, field] : map) {
        // Tests for presence and not for text, so an empty value still counts as typed; the true
        // marks the field as such.
        if (a.icons.contains(option))
            f.*field = {a.icons.value(option), true};
    }
    return f;
}

// The boxes' edits in the order given; hiding goes through the session.
Result<QString> applyFlags(Session &s, const PropsArgs &a, const properties::Facts &facts,
                           properties::Boxes &boxes)
{
    // The running start tag: each edit takes the result of the one before, so several flags add
    // up.
    QString tag = facts.startTag;
    for (const QString &flag : a.flags) {
        const bool on = flag.startsWith(u'+');
        const QString word = flag.mid(1);
        // The last branch needs no test, because parseProps() lets only the four known words
        // through and the other three are handled above it.
        const bool shown = word == QLatin1String("missing")       ? boxes.showMissing
                           : word == QLatin1String("lock_delete") ? boxes.showLockDelete
                           : word == QLatin1String("hidden")      ? boxes.showHidden
                                                                  : boxes.showEverywhere;
        // A box the dialog does not show for this element cannot be changed here either. The
        // failure ends the whole command before runProps() has written the properties back.
        if (!shown)
            return Result<QString>::failure(Message(msg::CliNoSuchBox, flag));
        // These two are plain edits of the tag's text, unlike the hiding boxes, which need the
        // session.
        if (word == QLatin1String("missing") || word == QLatin1String("lock_delete")) {
            tag = properties::setFlag(tag, word, on);
            continue;
        }
        const auto box = word == QLatin1String("hidden") ? Session::HidingBox::Hidden
                                                         : Session::HidingBox::Everywhere;
        // The session gets the current state of the everywhere box, which an earlier flag may have
        // changed.
        auto hiding = s.clickHidingBox(facts, tag, box, on, boxes.everywhere);
        if (!hiding)
            return Result<QString>::failure(hiding.status());
        tag = hiding.value().tag;
        // Carried over for the next flag: with "+everywhere" and then "-hidden", the second call
        // sees the state that the first one left.
        boxes.hidden = hiding.value().hidden;
        boxes.everywhere = hiding.value().everywhere;
    }
    // Handled after all the flags, wherever it stood on the command line.
    if (!a.defaultFolder.isEmpty()) {
        if (!boxes.showDefault)
            return Result<QString>::failure(Message(msg::CliDefaultNeedsFolder));
        tag = properties::setDefaultFolder(tag, a.defaultFolder == QLatin1String("on"));
    }
    return tag;
}

} // namespace

// Opens the menu, finds one tile and reads its start tag. Without edits it prints and returns.
// Otherwise it derives a new tag step by step, flags first and then icons, hands it to the session
// in one piece, saves and prints the new state.
int runProps(const cli::CommandLine &line)
{
    auto parsed = parseProps(line);
    if (!parsed)
        return cli::fail(line.path(), parsed.status());
    const PropsArgs &a = parsed.value();
    const QString &file = a.file;
    // Messages without a key count as refusals with code 2 by default; the write steps pass 1
    // instead.
    auto fail = [&file](const Status &status, int unkeyedCode = 2) {
        return cli::fail(file, status, unkeyedCode);
    };

    cli::CommandSession command(a.dataDir);
    Session &s = command.session();
    command.setFilters(line);
    // Only a missing path is refused at this point. Other paths that are no menu file go on to
    // open() and are caught by menuOpened.
    const opening::OpenTarget target = opening::resolveOpenPath(file);
    if (target.route == opening::OpenRoute::Missing)
        return cli::fail(file, Message(msg::FileNotFound, file));
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return fail(opened.status);
    if (!opened.menuOpened)
        return cli::fail(file, Message(msg::CliNotAMenuFile));
    if (!a.hiddenFile.isEmpty()) {
        // Has to come before readBoxes(), which works out the boxes from s.hidden(). The subject
        // of the message is this file, not the menu.
        if (Status read = s.useHiddenFile(a.hiddenFile); !read)
            return cli::fail(a.hiddenFile, read, 2);
    }
    if (Status entered = command.enter(a.folder); !entered)
        return fail(entered);
    auto tiles = command.tiles(a.tile);
    if (!tiles)
        return fail(tiles.status());
    // Props works on one tile: should the selector yield several, the first is taken.
    const int tile = tiles.value().first();
    // The tile number is an index into this state's tiles, so the same copy serves for reading the
    // element here and for its position at the write.
    const FolderState shown = s.shownFolder();

    const properties::Facts facts = properties::readFacts(
        changing::elementExtent(s.document(), shown, tile).text, s.document().dialect());
    properties::Boxes boxes = properties::readBoxes(facts, s.hidden());
    // The reading path ends here without a save, so looking at a tile leaves the menu file as it
    // is.
    if (!changes(a)) {
        printProps(facts, boxes, properties::readIconFields(facts.startTag), a.json);
        return 0;
    }

    // boxes is passed by reference and is updated along the way, while the changed tag is the
    // return value.
    auto flagged = applyFlags(s, a, facts, boxes);
    if (!flagged)
        return fail(flagged.status());
    // The icon fields are read from the tag the flags produced, not from facts.startTag; starting
    // from the old tag would lose the flag edits.
    auto tag =
        properties::applyIconFields(flagged.value(), typedIcons(a, flagged.value()), facts.matrix);
    if (!tag)
        return fail(tag.status());
    // False both for "off" and when the option was not given. That is enough here, as clearing has
    // already been done in the tag by applyFlags().
    const bool defaultOn = a.defaultFolder == QLatin1String("on");
    // Passes the old start tag next to the new one, together with the element's position from the
    // state taken before the edits.
    auto written =
        s.writeBackProperties({shown.tiles[tile].position, facts.startTag, tag.value(), defaultOn});
    if (!written)
        return fail(written.status(), 1);
    if (Status saved = s.saveInPlace(); !saved)
        return fail(saved, 1);
    // Facts and boxes are worked out afresh from the new tag, because a change may also alter
    // which boxes are shown.
    const properties::Facts after = properties::readFacts(tag.value(), s.document().dialect());
    printProps(after, properties::readBoxes(after, s.hidden()),
               properties::readIconFields(tag.value()), a.json);
    return 0;
}

// Serves icon set, get and remove. The menu file is only read, for its dialect; the picture work
// is done on the archive in the data folder.
int runIcon(const cli::CommandLine &line, const QString &action)
{
    // Puts the action second, so the places are the same for all three: 0 menu, 1 action, 2 key, 3
    // picture or output path. remove has no place 3, and only the set and get branches read it.
    const QStringList args = QStringList{line.positional(0), action} + line.positional().mid(1);
    const QString menu = args[0];
    QString key = args[2];
    auto fail = [&menu](const Status &status, int unkeyedCode = 2) {
        return cli::fail(menu, status, unkeyedCode);
    };
    const QString dataDir = line.value(QStringLiteral("data"));
    // The menu's dialect decides the key's form: UIDs are stored lower-cased
    // with "0x" in both dialects.
    // Opened as every command opens its document: through a session.
    cli::CommandSession command(dataDir);
    // Only the dialect is wanted from the document, so it is opened without a view and no folder
    // is entered.
    const OpenReport opened = command.open(opening::resolveOpenPath(menu), Session::View::None);
    if (!opened.status)
        return fail(opened.status);
    if (!opened.menuOpened)
        return cli::fail(menu, Message(msg::CliNotAMenuFile));
    const bool matrix = command.session().document().isMatrix();
    // Outside the matrix dialect "1020ABCD" becomes "0x1020abcd", because eight characters are
    // taken as a bare UID. In matrix it becomes just "1020abcd". A prefix already there is kept
    // and lower-cased, so "0X1020ABCD" gives "0x1020abcd" in both.
    if (key.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || (!matrix && key.size() == 8))
        key = (key.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? QString()
                                                                        : QStringLiteral("0x")) +
              key.toLower();
    else
        key = key.toLower();
    // Checks the key in its final form, and before the archive is read or changed.
    if (Status checked = tilepicture::checkKey(key); !checked)
        return fail(checked);

    const QString archive = QDir(command.dataFolder()).filePath(IconArchive::kFileName);
    if (action == QLatin1String("set")) {
        // Working space for setPicture(). Its destructor removes the folder on leaving this block,
        // on success and on failure alike.
        QTemporaryDir staging;
        auto set = tilepicture::setPicture(archive, key, args[3], staging.path());
        if (!set)
            return fail(set.status(), 1);
        cli::out(set.value() + u'\n');
        return 0;
    }
    if (action == QLatin1String("get")) {
        auto bytes = tilepicture::picture(archive, key);
        if (!bytes)
            return fail(bytes.status(), 1);
        // A write failure is reported with the output path as its subject, since the menu file
        // named by the local fail() is not at fault.
        if (Status w = textcodec::writeFileAtomically(args[3], bytes.value()); !w)
            return cli::fail(args[3], w, 1);
        return 0;
    }
    // Reached for "remove", the one remaining action that addPropsCommands() registers.
    auto removed = tilepicture::removePicture(archive, key);
    if (!removed)
        return fail(removed.status(), 1);
    // Finding nothing under the key is told to the user but is no failure: the exit code stays 0.
    if (removed.value() == 0)
        cli::say(archive, Message(msg::CliNoPictureUnder, key));
    return 0;
}

// Registers props and the three icon commands. The icon ones come from a table and share
// runIcon(), each passing its own action word.
void cli::addPropsCommands(QList<Command> &to)
{
    to.append(
        {QStringLiteral("props"),
         [] {
             CommandLine line(QStringLiteral("props"), QStringLiteral("FILE"),
                              QStringLiteral("a tile's properties, or its boxes and icons "
                                             "changed as the properties window does"));
             line.value(QStringLiteral("folder"), QStringLiteral("PATH"),
                        QStringLiteral("the folder (indexes, uid: or name: steps)"))
                 .value(QStringLiteral("tile"), QStringLiteral("K"),
                        QStringLiteral("the tile: its index, uid:UID or name:TEXT (needed)"))
                 .repeated(QStringLiteral("flag"), QStringLiteral("+|-FLAG"),
                           QStringLiteral("set or clear missing, lock_delete, hidden or "
                                          "everywhere"))
                 .choice(QStringLiteral("default"), {QStringLiteral("on"), QStringLiteral("off")},
                         QStringLiteral("the default folder box"))
                 .iconOptions()
                 .flag(QStringLiteral("clear-icons"), QStringLiteral("clear every icon field"))
                 .value(QStringLiteral("hidden-file"), QStringLiteral("PATH"),
                        QStringLiteral("the hidden-UID file to use"));
             return line.filterOptions().dataOption().jsonOption().operandCount(1, 1);
         },
         runProps});
    const struct
    {
        const char *action;
        const char *operands;
        const char *summary;
        // Counts all operands, the menu file included, and is required exactly. runIcon() indexes
        // its arguments unchecked on the strength of it: 3 operands for set make places 0 to 3
        // once the action is inserted.
        int count;
    } icons[] = {
        {"set", "MENUFILE KEY PICTURE", "a tile picture put into the data folder's icons.zpk", 3},
        {"get", "MENUFILE KEY OUT", "a tile picture of icons.zpk written to OUT", 3},
        {"remove", "MENUFILE KEY", "a tile picture removed from icons.zpk", 2},
    };
    for (const auto &i : icons) {
        const QString action = QString::fromLatin1(i.action);
        to.append({QStringLiteral("icon ") + action,
                   [i, action] {
                       // The lambdas run after this function has returned, so they hold copies of
                       // the table row and the action. The row's pointers stay valid because they
                       // point to string literals.
                       return CommandLine(QStringLiteral("icon ") + action,
                                          QString::fromLatin1(i.operands),
                                          QString::fromLatin1(i.summary))
                           .dataOption()
                           .operandCount(i.count, i.count);
                   },
                   [action](const CommandLine &l) { return runIcon(l, action); }, 1});
    }
}
