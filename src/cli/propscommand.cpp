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

const QString kPropsUsage = QStringLiteral(
    "usage: quillon-cli props FILE [--folder P] --tile K [--json]\n"
    "       quillon-cli props FILE [--folder P] --tile K [--flag +missing|-missing|+lock_delete|"
    "-lock_delete|+hidden|-hidden|+everywhere|-everywhere]... [--default on|off]\n"
    "             [--icon-file F] [--icon-id N] [--mask-id N] [--skin-minor H] [--skin-major H]"
    " [--clear-icons] [--hidden-file PATH]\n"
    "       (tiles as ls lists them; --show-hidden, --show-system, --data DIR as for ls)");
const QString kIconUsage =
    QStringLiteral("usage: quillon-cli icon MENUFILE set KEY PICTURE | get KEY OUT | remove KEY "
                   "[--data DIR]");

struct PropsArgs
{
    QString file;
    QString dataDir;
    QString folder;
    int tile = -1;
    bool json = false;
    bool showHidden = false;
    bool showSystem = false;
    QStringList flags;
    QString defaultFolder;
    bool clearIcons = false;
    QString hiddenFile;
    QHash<QString, QString> icons; // --icon-file ... as given
};

const QStringList kIconOptions = {QStringLiteral("--icon-file"), QStringLiteral("--icon-id"),
                                  QStringLiteral("--mask-id"), QStringLiteral("--skin-minor"),
                                  QStringLiteral("--skin-major")};
const QStringList kFlags = {QStringLiteral("missing"), QStringLiteral("lock_delete"),
                            QStringLiteral("hidden"), QStringLiteral("everywhere")};

Result<PropsArgs> parseProps(QStringList args)
{
    using R = Result<PropsArgs>;
    PropsArgs a;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        auto value = [&]() -> std::optional<QString> {
            if (args.isEmpty())
                return std::nullopt;
            return args.takeFirst();
        };
        if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--show-hidden")) {
            a.showHidden = true;
        } else if (arg == QLatin1String("--show-system")) {
            a.showSystem = true;
        } else if (arg == QLatin1String("--clear-icons")) {
            a.clearIcons = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            const auto v = value();
            if (!v)
                return R::failure(QStringLiteral("%1 needs a value").arg(arg));
            if (arg == QLatin1String("--folder")) {
                a.folder = *v;
            } else if (arg == QLatin1String("--data")) {
                a.dataDir = *v;
            } else if (arg == QLatin1String("--hidden-file")) {
                a.hiddenFile = *v;
            } else if (arg == QLatin1String("--tile")) {
                bool ok = false;
                a.tile = v->toInt(&ok);
                if (!ok || a.tile < 0)
                    return R::failure(QStringLiteral("--tile takes one tile index"));
            } else if (arg == QLatin1String("--flag")) {
                if (v->size() < 2 || !(v->startsWith(u'+') || v->startsWith(u'-')) ||
                    !kFlags.contains(v->mid(1)))
                    return R::failure(QStringLiteral("--flag: unknown flag %1").arg(*v));
                a.flags << *v;
            } else if (arg == QLatin1String("--default")) {
                if (*v != QLatin1String("on") && *v != QLatin1String("off"))
                    return R::failure(QStringLiteral("--default takes on or off"));
                a.defaultFolder = *v;
            } else if (kIconOptions.contains(arg)) {
                a.icons.insert(arg, *v);
            } else {
                return R::failure(QStringLiteral("unknown option %1").arg(arg));
            }
        } else if (a.file.isEmpty()) {
            a.file = arg;
        } else {
            return R::failure(QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (a.file.isEmpty() || a.tile < 0)
        return R::failure(kPropsUsage);
    return a;
}

bool changes(const PropsArgs &a)
{
    return !a.flags.isEmpty() || !a.defaultFolder.isEmpty() || a.clearIcons || !a.icons.isEmpty();
}

// The dialog's view of the element: boxes (state and whether shown) and icons.
void printProps(const properties::Facts &facts, const properties::Boxes &b,
                const properties::IconFields &icons, bool json)
{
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
    properties::IconFields f =
        a.clearIcons ? properties::clearedIconFields() : properties::readIconFields(tag);
    const std::pair<QString, properties::IconField properties::IconFields::*> map[] = {
        {QStringLiteral("--icon-file"), &properties::IconFields::iconFile},
        {QStringLiteral("--icon-id"), &properties::IconFields::iconId},
        {QStringLiteral("--mask-id"), &properties::IconFields::maskId},
        {QStringLiteral("--skin-minor"), &properties::IconFields::minorId},
        {QStringLiteral("--skin-major"), &properties::IconFields::majorId}};
    for (const auto &[option, field] : map) {
        if (a.icons.contains(option))
            f.*field = {a.icons.value(option), true};
    }
    return f;
}

// The boxes' edits in the order given; hiding goes through the session.
Result<QString> applyFlags(Session &s, const PropsArgs &a, const properties::Facts &facts,
                           properties::Boxes &boxes)
{
    QString tag = facts.startTag;
    for (const QString &flag : a.flags) {
        const bool on = flag.startsWith(u'+');
        const QString word = flag.mid(1);
        const bool shown = word == QLatin1String("missing")       ? boxes.showMissing
                           : word == QLatin1String("lock_delete") ? boxes.showLockDelete
                           : word == QLatin1String("hidden")      ? boxes.showHidden
                                                                  : boxes.showEverywhere;
        if (!shown)
            return Result<QString>::failure(
                QStringLiteral("--flag %1: the dialog shows no such box for this element")
                    .arg(flag));
        if (word == QLatin1String("missing") || word == QLatin1String("lock_delete")) {
            tag = properties::setFlag(tag, word, on);
            continue;
        }
        const auto box = word == QLatin1String("hidden") ? Session::HidingBox::Hidden
                                                         : Session::HidingBox::Everywhere;
        auto hiding = s.clickHidingBox(facts, tag, box, on, boxes.everywhere);
        if (!hiding)
            return Result<QString>::failure(hiding.error());
        tag = hiding.value().tag;
        boxes.hidden = hiding.value().hidden;
        boxes.everywhere = hiding.value().everywhere;
    }
    if (!a.defaultFolder.isEmpty()) {
        if (!boxes.showDefault)
            return Result<QString>::failure(
                QStringLiteral("--default: the element is not a folder"));
        tag = properties::setDefaultFolder(tag, a.defaultFolder == QLatin1String("on"));
    }
    return tag;
}

} // namespace

int runProps(const QStringList &rawArgs)
{
    auto fail = [](const QString &message, int code = 2) {
        cli::err(QStringLiteral("props: ") + cli::oneLine(message));
        return code;
    };
    auto parsed = parseProps(rawArgs);
    if (!parsed)
        return fail(parsed.error());
    const PropsArgs &a = parsed.value();
    auto path = cli::parseIndexPath(a.folder);
    if (!path)
        return fail(path.error());

    Session s;
    const QString dataFolder = platform::resolveDataFolder(a.dataDir);
    s.applySettings(settingsfile::loadSettings(dataFolder, settingsfile::Machine()).settings);
    const StarterDefaults defaults{platform::defaultsFolder(), QLocale::system().language()};
    s.loadNames(dataFolder, starterListsFolder(dataFolder, defaults), false);
    s.setScanFilters(!a.showSystem, !a.showHidden);
    const OpenReport opened = s.open(a.file);
    if (!opened.status || !opened.menuOpened)
        return fail(opened.status ? QStringLiteral("\"%1\" не файл меню").arg(a.file)
                                  : opened.status.error());
    if (!a.hiddenFile.isEmpty()) {
        if (Status read = s.useHiddenFile(a.hiddenFile); !read)
            return fail(read.error());
    }
    if (auto entered = s.enterFolder(path.value()); !entered)
        return fail(entered.error());
    const FolderState shown = s.shownFolder();
    if (a.tile >= shown.tiles.size())
        return fail(QStringLiteral("--tile %1: the folder has %2 tiles")
                        .arg(a.tile)
                        .arg(shown.tiles.size()));

    const properties::Facts facts = properties::readFacts(
        changing::elementExtent(s.document(), shown, a.tile).text, s.document().dialect());
    properties::Boxes boxes = properties::readBoxes(facts, s.hidden());
    if (!changes(a)) {
        printProps(facts, boxes, properties::readIconFields(facts.startTag), a.json);
        return 0;
    }

    auto flagged = applyFlags(s, a, facts, boxes);
    if (!flagged)
        return fail(flagged.error());
    auto tag =
        properties::applyIconFields(flagged.value(), typedIcons(a, flagged.value()), facts.matrix);
    if (!tag)
        return fail(tag.error());
    const bool defaultOn = a.defaultFolder == QLatin1String("on");
    auto written = s.writeBackProperties(
        {shown.tiles[a.tile].position, facts.startTag, tag.value(), defaultOn});
    if (!written)
        return fail(written.error(), 1);
    if (Status saved = s.saveInPlace(); !saved)
        return fail(saved.error(), 1);
    const properties::Facts after = properties::readFacts(tag.value(), s.document().dialect());
    printProps(after, properties::readBoxes(after, s.hidden()),
               properties::readIconFields(tag.value()), a.json);
    return 0;
}

int runIcon(const QStringList &rawArgs)
{
    auto fail = [](const QString &message, int code = 2) {
        cli::err(QStringLiteral("icon: ") + cli::oneLine(message));
        return code;
    };
    QStringList args;
    QString dataDir;
    for (qsizetype i = 0; i < rawArgs.size(); ++i) {
        if (rawArgs[i] == QLatin1String("--data")) {
            if (i + 1 >= rawArgs.size())
                return fail(QStringLiteral("--data needs a value"));
            dataDir = rawArgs[++i];
        } else {
            args << rawArgs[i];
        }
    }
    if (args.size() < 3)
        return fail(kIconUsage);
    const QString menu = args[0], action = args[1];
    QString key = args[2];
    const qsizetype needed = action == QLatin1String("remove") ? 3 : 4;
    if ((action != QLatin1String("set") && action != QLatin1String("get") &&
         action != QLatin1String("remove")) ||
        args.size() != needed)
        return fail(kIconUsage);
    // The menu's dialect decides the key's form: UIDs are stored lower-cased
    // with "0x" in both dialects.
    // Opened as every command opens its document: through a session.
    cli::CommandSession command(dataDir);
    const OpenReport opened = command.open(opening::resolveOpenPath(menu), Session::View::None);
    if (!opened.status || !opened.menuOpened)
        return fail(QStringLiteral("\"%1\" не файл меню").arg(menu));
    const bool matrix = command.session().document().isMatrix();
    if (key.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || (!matrix && key.size() == 8))
        key = (key.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? QString()
                                                                        : QStringLiteral("0x")) +
              key.toLower();
    else
        key = key.toLower();
    if (Status checked = tilepicture::checkKey(key); !checked)
        return fail(checked.error());

    const QString archive = QDir(command.dataFolder()).filePath(IconArchive::kFileName);
    if (action == QLatin1String("set")) {
        QTemporaryDir staging;
        auto set = tilepicture::setPicture(archive, key, args[3], staging.path());
        if (!set)
            return fail(set.error(), set.kind() == MessageKind::Refused ? 2 : 1);
        cli::out(set.value() + u'\n');
        return 0;
    }
    if (action == QLatin1String("get")) {
        auto bytes = tilepicture::picture(archive, key);
        if (!bytes)
            return fail(bytes.error(), 1);
        if (Status w = textcodec::writeFileAtomically(args[3], bytes.value()); !w)
            return fail(w.error(), 1);
        return 0;
    }
    auto removed = tilepicture::removePicture(archive, key);
    if (!removed)
        return fail(removed.error(), 1);
    if (removed.value() == 0)
        cli::err(QStringLiteral("icon: no picture under %1: archive unchanged").arg(key));
    return 0;
}
