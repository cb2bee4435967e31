// quillon-cli new-folder, new-app and new-url: create an item as the last
// child of one folder, write the menu file back in place (with the hidden-UID
// companion and the DTD languages when they changed) and list the folder.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

namespace {

// Decides which options a command offers, which address option it demands and which creation mode
// it uses. Url has no mode of its own: it is created as an Application whose address is a URL.
enum class NewKind { Folder, App, Url };

struct NewArgs
{
    QString file;
    cli::Steps folder;
    QString dataDir;
    bool json = false;
    // Filled straight from the options. Its uidOrUrl takes --uid for new-app and --url for
    // new-url, so the kind tells which sort of address it holds.
    creation::NewItemFields fields;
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

// Reads and checks the options before any file is opened, so a refusal here leaves the menu file
// alone. The first problem found is the one reported: the folder path, then a missing address
// option, then the form of the address.
Result<NewArgs> parseArgs(NewKind kind, const cli::CommandLine &line)
{
    NewArgs a;
    a.file = line.positional(0);
    a.dataDir = line.value(QStringLiteral("data"));
    a.json = line.isSet(QStringLiteral("json"));
    auto steps = cli::folderSteps(QStringLiteral("--folder"), line.value(QStringLiteral("folder")));
    if (!steps)
        return Result<NewArgs>::failure(steps.status());
    a.folder = steps.value();
    creation::NewItemFields &f = a.fields;
    f.mode = kind == NewKind::Folder ? creation::CreationMode::Folder
                                     : creation::CreationMode::Application;
    f.makeDefault = line.isSet(QStringLiteral("default"));
    f.hidden = line.isSet(QStringLiteral("hidden"));
    // Pairs each option with the field it fills. "uid" and "url" share a target without clashing,
    // because each command line declares at most one of them.
    const std::pair<const char *, QString *> valued[] = {
        {"short", &f.shortName}, {"long", &f.longName},        {"title", &f.titleName},
        {"group", &f.groupName}, {"icon-file", &f.iconFile},   {"icon-id", &f.iconId},
        {"mask-id", &f.maskId},  {"skin-minor", &f.skinMinor}, {"skin-major", &f.skinMajor},
        {"uid", &f.uidOrUrl},    {"url", &f.uidOrUrl},
    };
    // An option that was not given leaves its field at the default, while one given with an empty
    // text does overwrite it.
    for (const auto &[name, target] : valued) {
        if (line.isSet(QLatin1String(name)))
            *target = line.value(QLatin1String(name));
    }
    if (kind == NewKind::App && !line.isSet(QStringLiteral("uid")))
        return Result<NewArgs>::failure(Message(msg::CliNeedsOption, QStringLiteral("--uid")));
    if (kind == NewKind::Url && !line.isSet(QStringLiteral("url")))
        return Result<NewArgs>::failure(Message(msg::CliNeedsOption, QStringLiteral("--url")));
    // The trimmed and mended copy serves this test only. The field keeps the text as typed, and
    // session.create() receives it in that form.
    if (kind == NewKind::Url && !creation::isUrl(creation::mendUrl(f.uidOrUrl.trimmed())))
        return Result<NewArgs>::failure(Message(msg::CliUrlNeedsScheme));
    // The mirror of the test above: text that reads as a URL once mended is refused for new-app,
    // so a web address has to go through new-url.
    if (kind == NewKind::App && creation::isUrl(creation::mendUrl(f.uidOrUrl.trimmed())))
        return Result<NewArgs>::failure(Message(msg::CliAddressIsUrl));
    return a;
}

// Opens the file, enters the folder, creates the item, saves, reopens and lists, stopping at the
// first step that fails. Failures before the save pass 2 as the code for messages without a key,
// the later ones 1.
int runNew(NewKind kind, const cli::CommandLine &line)
{
    auto parsed = parseArgs(kind, line);
    if (!parsed)
        return cli::fail(commandName(kind), parsed.status());
    // A reference into parsed, as file is in turn, so parsed has to stay alive and unmoved until
    // the function returns.
    NewArgs &args = parsed.value();
    const QString &file = args.file;

    const opening::OpenTarget target = opening::resolveOpenPath(file);
    if (target.route == opening::OpenRoute::Missing)
        return cli::fail(file, Message(msg::FileNotFound, file));
    if (target.route != opening::OpenRoute::MenuFile)
        return cli::fail(file, Message(msg::CliNotAMenuFile));
    cli::CommandSession command(args.dataDir);
    Session &session = command.session();
    command.setFilters(line);
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return cli::fail(file, opened.status, 2);
    // Opening can succeed without yielding a menu, so this is asked separately from the status.
    if (!opened.menuOpened)
        return cli::fail(file, Message(msg::CliNotAMenuFile));

    // The dialect is known only once the document is open, which is why parseArgs() cannot make
    // this check. It has to come before create(), so that no item is made for a refused option.
    if (kind == NewKind::Folder && args.fields.hidden && !session.document().isMatrix())
        return cli::fail(file, Message(msg::CliHiddenMatrixOnly));
    if (!opened.languages)
        return cli::fail(file, opened.languages, 2);

    // create() below is given no folder, so the one entered here decides where the item goes.
    if (const Status entered = command.enter(args.folder); !entered)
        return cli::fail(file, entered, 2);
    auto created = session.create(args.fields);
    if (!created)
        return cli::fail(file, created.status(), 2);
    // Notices go to standard error, which keeps the JSON on standard output parseable, and they do
    // not change the exit code.
    for (const Message &notice : created.value().notices)
        cli::say(file, notice);

    // The hidden-UID companion goes where it was found, else beside the
    // menu file, where the next opening looks for it.
    if (const Status written = session.saveInPlace(); !written)
        return cli::fail(file, written, 1);
    // Reads the saved file again, so the listing shows what was written and not just the session's
    // state. A failure here returns an error although the save has already been made.
    if (const Status reread = command.reopenAt(args.folder); !reread)
        return cli::fail(file, reread, 1);
    cli::printFolder(session, args.json);
    return 0;
}

} // namespace

// Each entry joins a name, a function that builds the command line and a function that runs it.
// The three commands share newLine and runNew() and differ in the NewKind they pass.
void cli::addNewItemCommands(QList<Command> &to)
{
    // Captures nothing, so the [=] lambdas below can hold their own copy and still be called after
    // this function has returned.
    const auto newLine = [](NewKind kind, const char *summary) {
        CommandLine line(commandName(kind), QStringLiteral("FILE"), QString::fromLatin1(summary));
        line.value(QStringLiteral("folder"), QStringLiteral("PATH"),
                   QStringLiteral("the folder it goes into (indexes, uid: or name: steps)"))
            .value(QStringLiteral("short"), QStringLiteral("TEXT"), QStringLiteral("short name"))
            .value(QStringLiteral("long"), QStringLiteral("TEXT"), QStringLiteral("long name"));
        if (kind == NewKind::Folder)
            line.value(QStringLiteral("title"), QStringLiteral("TEXT"), QStringLiteral("title"))
                .value(QStringLiteral("group"), QStringLiteral("TEXT"),
                       QStringLiteral("application group name"))
                .flag(QStringLiteral("default"), QStringLiteral("the default folder"))
                .flag(QStringLiteral("hidden"), QStringLiteral("flagged hidden (matrix)"));
        if (kind == NewKind::App)
            line.value(QStringLiteral("uid"), QStringLiteral("UID"),
                       QStringLiteral("the application's UID (needed)"));
        if (kind == NewKind::Url)
            line.value(QStringLiteral("url"), QStringLiteral("URL"),
                       QStringLiteral("the address, http:// or https:// (needed)"));
        // new-url offers no icon options, so the icon entries of the table in parseArgs() stay
        // untouched for it.
        if (kind != NewKind::Url)
            line.iconOptions();
        // Exactly one operand is accepted, which is what lets parseArgs() take positional(0)
        // without a check.
        return line.filterOptions().dataOption().jsonOption().operandCount(1, 1);
    };
    to.append({QStringLiteral("new-folder"),
               [=] { return newLine(NewKind::Folder, "a new folder as the folder's last item"); },
               [](const CommandLine &l) { return runNew(NewKind::Folder, l); }});
    to.append({QStringLiteral("new-app"),
               [=] { return newLine(NewKind::App, "a new application as the folder's last item"); },
               [](const CommandLine &l) { return runNew(NewKind::App, l); }});
    to.append({QStringLiteral("new-url"),
               [=] { return newLine(NewKind::Url, "a new web address as the folder's last item"); },
               [](const CommandLine &l) { return runNew(NewKind::Url, l); }});
}
