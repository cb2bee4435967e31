// quillon-cli new-folder, new-app and new-url: create an item as the last
// child of one folder, write the menu file back in place (with the hidden-UID
// companion and the DTD languages when they changed) and list the folder.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/namelists.h"
#include "cli/output.h"
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "edits/creation.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"
#include "persistence/opening.h"
#include "persistence/saving.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

enum class NewKind { Folder, App, Url };

struct NewArgs
{
    NewKind kind = NewKind::Folder;
    QString file;
    QList<int> folderPath;
    QString dataDir;
    bool json = false;
    creation::NewItemFields fields;
    bool haveUid = false;
    bool haveUrl = false;
};

QString commandName(NewKind kind)
{
    switch (kind) {
    case NewKind::Folder:
        return QStringLiteral("new-folder");
    case NewKind::App:
        return QStringLiteral("new-app");
    case NewKind::Url:
        return QStringLiteral("new-url");
    }
    return {};
}

QString usage(NewKind kind)
{
    const QString icon = QStringLiteral("[--icon-file F --icon-id N --mask-id N]");
    switch (kind) {
    case NewKind::Folder:
        return QStringLiteral(
                   "usage: quillon-cli new-folder FILE [--folder P] [--short T] [--long T] "
                   "[--title T] [--group T] [--default] [--hidden] %1 "
                   "[--skin-minor H --skin-major H] [--data DIR] [--json]")
            .arg(icon);
    case NewKind::App:
        return QStringLiteral("usage: quillon-cli new-app FILE [--folder P] --uid UID [--short T] "
                              "[--long T] %1 [--skin-minor H --skin-major H] [--data DIR] [--json]")
            .arg(icon);
    case NewKind::Url:
        return QStringLiteral("usage: quillon-cli new-url FILE [--folder P] --url URL [--short T] "
                              "[--long T] [--data DIR] [--json]");
    }
    return {};
}

Result<NewArgs> parseArgs(NewKind kind, QStringList args)
{
    NewArgs a;
    a.kind = kind;
    creation::NewItemFields &f = a.fields;
    f.mode = kind == NewKind::Folder ? creation::CreationMode::Folder
                                     : creation::CreationMode::Application;
    const bool folder = kind == NewKind::Folder;
    const bool icons = kind != NewKind::Url;
    // Options that take a value, and where it goes.
    const QList<std::pair<QString, QString *>> valued = {
        {QStringLiteral("--short"), &f.shortName},
        {QStringLiteral("--long"), &f.longName},
        {QStringLiteral("--title"), folder ? &f.titleName : nullptr},
        {QStringLiteral("--group"), folder ? &f.groupName : nullptr},
        {QStringLiteral("--icon-file"), icons ? &f.iconFile : nullptr},
        {QStringLiteral("--icon-id"), icons ? &f.iconId : nullptr},
        {QStringLiteral("--mask-id"), icons ? &f.maskId : nullptr},
        {QStringLiteral("--skin-minor"), icons ? &f.skinMinor : nullptr},
        {QStringLiteral("--skin-major"), icons ? &f.skinMajor : nullptr},
        {QStringLiteral("--uid"), kind == NewKind::App ? &f.uidOrUrl : nullptr},
        {QStringLiteral("--url"), kind == NewKind::Url ? &f.uidOrUrl : nullptr},
        {QStringLiteral("--data"), &a.dataDir},
    };
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--json")) {
            a.json = true;
            continue;
        }
        if (folder && arg == QLatin1String("--default")) {
            f.makeDefault = true;
            continue;
        }
        if (folder && arg == QLatin1String("--hidden")) {
            f.hidden = true;
            continue;
        }
        if (arg == QLatin1String("--folder")) {
            if (args.isEmpty())
                return Result<NewArgs>::failure(QStringLiteral("--folder needs a value"));
            auto path = cli::parseIndexPath(args.takeFirst());
            if (!path)
                return Result<NewArgs>::failure(path.error());
            a.folderPath = path.value();
            continue;
        }
        bool known = false;
        for (const auto &[name, target] : valued) {
            if (arg != name || !target)
                continue;
            if (args.isEmpty())
                return Result<NewArgs>::failure(QStringLiteral("%1 needs a value").arg(arg));
            *target = args.takeFirst();
            a.haveUid = a.haveUid || name == QLatin1String("--uid");
            a.haveUrl = a.haveUrl || name == QLatin1String("--url");
            known = true;
        }
        if (known)
            continue;
        if (arg.startsWith(QLatin1String("--")))
            return Result<NewArgs>::failure(
                QStringLiteral("unknown option %1; %2").arg(arg, usage(kind)));
        if (!a.file.isEmpty())
            return Result<NewArgs>::failure(QStringLiteral("unexpected argument %1").arg(arg));
        a.file = arg;
    }
    if (a.file.isEmpty() || (kind == NewKind::App && !a.haveUid) ||
        (kind == NewKind::Url && !a.haveUrl))
        return Result<NewArgs>::failure(usage(kind));
    if (kind == NewKind::Url && !creation::isUrl(creation::mendUrl(f.uidOrUrl.trimmed())))
        return Result<NewArgs>::failure(
            QStringLiteral("the address must start with http:// or https://"));
    if (kind == NewKind::App && creation::isUrl(creation::mendUrl(f.uidOrUrl.trimmed())))
        return Result<NewArgs>::failure(QStringLiteral("an address is made with new-url"));
    return a;
}

// Where a changed hidden-UID text goes: its own file, or (a template stood
// in) beside the menu file, where the next opening looks for it.
QString hiddenTarget(const opening::HiddenCompanion &companion, const MenuDocument &doc)
{
    if (companion.origin == opening::HiddenCompanion::Origin::File &&
        !companion.foundPath.isEmpty())
        return companion.foundPath;
    return QFileInfo(doc.path()).absoluteDir().filePath(HiddenUidList::kFileName);
}

int runNew(NewKind kind, const QStringList &rawArgs)
{
    const QString name = commandName(kind) + QStringLiteral(": ");
    auto fail = [&](const QString &message, int code = 2) {
        cli::err(name + cli::oneLine(message));
        return code;
    };
    auto parsed = parseArgs(kind, rawArgs);
    if (!parsed)
        return fail(parsed.error());
    NewArgs &args = parsed.value();

    auto file = cli::openMenuFile(args.file, args.dataDir);
    if (!file)
        return fail(file.error());
    const QString &dataFolder = file.value().dataFolder;
    opening::OpenResult &opened = file.value().opened;
    MenuDocument &doc = opened.menu;
    HiddenUidList &hidden = opened.hidden.list;
    hidden.setChanged(false);

    if (kind == NewKind::Folder && args.fields.hidden && !doc.isMatrix())
        return fail(QStringLiteral("--hidden is a flag of matrix menus only"));

    DtdCatalog dtd;
    if (const Status loaded = cli::loadLanguages(dtd, doc, file.value().settings); !loaded)
        return fail(loaded.error);

    AppNameDatabase names;
    cli::loadNameLists(names, dataFolder, false);
    MenuScanner scanner;
    scanner.setSystemUids(names.systemUids());
    scanner.setHiddenText(hidden.text());
    FolderNavigation nav(scanner);
    const auto entered = cli::enterFolder(nav, doc, args.folderPath, args.file);
    if (!entered)
        return fail(entered.error());
    const ScanOutcome outcome = entered.value();

    FolderState state = FolderState::of(scanner, outcome.overflow);
    creation::CreationContext context{doc, state, scanner, hidden, &dtd};
    auto created = kind == NewKind::Folder ? creation::CreateFolder(context, args.fields)
                                           : creation::CreateApps(context, args.fields);
    if (!created)
        return fail(created.error());
    for (const QString &notice : created.value().notices)
        cli::err(name + cli::oneLine(notice));

    if (const Status written = cli::writeMenu(doc); !written)
        return fail(written.error, 1);
    if (hidden.isChanged()) {
        if (const Status saved = hidden.SaveToUnicode(hiddenTarget(opened.hidden, doc)); !saved)
            return fail(saved.error, 1);
    }
    if (const Status saved = cli::saveChangedLanguages(dtd); !saved)
        return fail(saved.error, 1);

    // The listing is read back from the file as written (the modified-by
    // comment moves every position), so that it is what ls prints.
    MenuDocument written;
    if (const Status reread = written.loadFile(doc.path()); !reread)
        return fail(reread.error, 1);
    nav.showRoot(written);
    for (int index : args.folderPath) {
        if (!nav.OpenFolder(written, index))
            return fail(QStringLiteral("the written file lost folder %1").arg(index), 1);
    }
    cli::printFolder(written, names, scanner, &dtd, args.json);
    return 0;
}

} // namespace

int runNewFolder(const QStringList &args)
{
    return runNew(NewKind::Folder, args);
}

int runNewApp(const QStringList &args)
{
    return runNew(NewKind::App, args);
}

int runNewUrl(const QStringList &args)
{
    return runNew(NewKind::Url, args);
}
