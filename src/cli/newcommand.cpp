// quillon-cli new-folder, new-app and new-url: create an item as the last
// child of one folder, write the menu file back in place (with the hidden-UID
// companion and the DTD languages when they changed) and list the folder.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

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

    const opening::OpenTarget target = opening::resolveOpenPath(args.file);
    if (target.route != opening::OpenRoute::MenuFile)
        return fail(cli::notAMenuFile(args.file));
    cli::CommandSession command(args.dataDir);
    Session &session = command.session();
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return fail(opened.status.error());
    if (!opened.menuOpened)
        return fail(cli::notAMenuFile(args.file));

    if (kind == NewKind::Folder && args.fields.hidden && !session.document().isMatrix())
        return fail(QStringLiteral("--hidden is a flag of matrix menus only"));
    if (!opened.languages)
        return fail(opened.languages.error());

    if (const auto entered = session.enterFolder(args.folderPath); !entered)
        return fail(entered.error());
    auto created = session.create(args.fields);
    if (!created)
        return fail(created.error());
    for (const Message &notice : created.value().notices)
        cli::err(name + cli::oneLine(messages::render(notice, MessageLanguage::English)));

    // The hidden-UID companion goes where it was found, else beside the
    // menu file, where the next opening looks for it.
    if (const Status written = session.saveInPlace(); !written)
        return fail(written.error(), 1);
    if (const Status reread = command.reopenAt(args.folderPath); !reread)
        return fail(reread.error(), 1);
    cli::printFolder(session, args.json);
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
