// The one command dispatch of quillon-cli: main() and the tests both run
// commands through it, so a test runs exactly the program's command line.
#include "cli/runner.h"

#include "base/version.h"
#include "cli/modules.h"
#include "cli/output.h"

#include <QLocale>

namespace cli {

namespace {

// Matches these two spellings exactly. A plain function, so run() can also hand it to std::any_of
// as the predicate.
bool isHelp(const QString &a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h");
}

// Builds the table in two passes: the first collects the left-hand texts and their greatest width,
// the second pads them to that width plus two. help() reuses the result for a group by cutting the
// rows out of it, so the "commands:" heading and the shape of the closing lines are part of what
// that caller relies on.
QString topHelp(const QList<Command> &table)
{
    QString text = QStringLiteral(
        "usage: quillon-cli [--lang FILE.lng] COMMAND [ARGS] [options]\n"
        "       quillon-cli help [COMMAND] | --help | --version\n"
        "Reads and edits the main menu of Nokia S60 phones, its hidden-UID list, DTD names\n"
        "and MIF icons. Tiles are named by index (as ls lists them), uid:0x... or name:TEXT;\n"
        "folders by such steps separated by / (\\/ and \\, for a slash or comma in a name).\n"
        "--lang FILE.lng prints messages in a language pack's words; else they are in\n"
        "Russian under a Russian or Ukrainian locale and in English elsewhere.\n"
        "Exit codes: 0 done, 1 a file that cannot be read, is damaged or a step that\n"
        "failed, 2 a wrong argument or a refused value.\n\ncommands:\n");
    qsizetype width = 0;
    QList<std::pair<QString, QString>> rows;
    for (const Command &c : table) {
        const CommandLine line = c.declare();
        QString left = c.path;
        if (!line.operands().isEmpty()) {
            // "hidden FILE add UID": the file stands before the action word.
            QStringList words = c.path.split(u' ');
            // With path "hidden add" and operands "FILE UID", FILE is taken off the list and put
            // between the two words, giving "hidden FILE add"; the operands still left are then
            // joined on as " UID". With another actionAt the path stays whole and the operands
            // follow it.
            QStringList operands = line.operands().split(u' ');
            if (c.actionAt == 1 && words.size() == 2 && !operands.isEmpty())
                left = words[0] + u' ' + operands.takeFirst() + u' ' + words[1];
            if (!operands.isEmpty())
                left += u' ' + operands.join(u' ');
        }
        rows.append({left, line.summary()});
        width = std::max(width, left.size());
    }
    for (const auto &[left, summary] : rows)
        text += QStringLiteral("  ") + left.leftJustified(width + 2) + summary + u'\n';
    text += QStringLiteral("\n\"quillon-cli help COMMAND\" or \"quillon-cli COMMAND --help\" "
                           "shows a command's options; every command takes --data DIR.\n");
    return text;
}

// The space added to the word keeps "mif" from matching a longer first word that merely begins
// with those letters. A command whose path is the bare word is not part of the group either.
QList<Command> groupOf(const QList<Command> &table, const QString &word)
{
    QList<Command> group;
    for (const Command &c : table) {
        if (c.path.startsWith(word + u' '))
            group.append(c);
    }
    return group;
}

// Keeps what follows the first space of a path, so "update check" gives "check"; run() lists these
// in its error messages.
QStringList actionsOf(const QList<Command> &group)
{
    QStringList actions;
    for (const Command &c : group)
        actions << c.path.section(u' ', 1);
    return actions;
}

// "help", "help ls", "help mif", "help mif pack".
int help(const QList<Command> &table, const QStringList &words)
{
    if (words.isEmpty()) {
        out(topHelp(table));
        return 0;
    }
    const QString path = words.join(u' ');
    for (const Command &c : table) {
        if (c.path == path) {
            CommandLine line = c.declare();
            // run() makes the same adjustment before it parses, so the help describes the command
            // line as it will be read.
            if (c.actionAt == 1)
                line.actionAfterFirstOperand();
            out(line.helpText());
            return 0;
        }
    }
    const QList<Command> group = groupOf(table, path);
    if (!group.isEmpty()) {
        // Takes the rows from topHelp(group): the first section() drops the header up to
        // "commands:", the second drops the tail. Split at line breaks, the text ends in a blank
        // line, the hint line and an empty piece, which are fields -3, -2 and -1, so -4 is the
        // last row. A further line in topHelp's closing text would need a different number here.
        // The cut also removes the last row's line break, which is added back.
        out(QStringLiteral("usage: quillon-cli %1 %2 [ARGS] [options]\nactions:\n")
                .arg(path, group.first().actionAt == 1 ? QStringLiteral("FILE ACTION")
                                                       : QStringLiteral("ACTION")) +
            topHelp(group).section(QStringLiteral("commands:\n"), 1).section(u'\n', 0, -4) +
            QStringLiteral("\n"));
        return 0;
    }
    return fail(QString(), Message(msg::CliUnknownCommand, path));
}

// A function passed in by the caller is used directly; a null one is looked up in the online
// module by symbol name when the command runs, not when the table is built. The cast is unchecked,
// so the exported function must have exactly the type OnlineCommandFunction. A lookup that yields
// null ends in exit code 1.
int onlineCommand(OnlineCommandFunction given, const char *symbol, const QString &path,
                  const CommandLine &line)
{
    OnlineCommandFunction runOnline = given;
    if (!runOnline)
        runOnline = reinterpret_cast<OnlineCommandFunction>(
            loadModuleFunction(kOnlineModule, symbol, path));
    return runOnline ? runOnline(line) : 1;
}

} // namespace

// The order of these calls is the order of the rows in the help, and the searches in help() and
// run() take the first path that matches.
QList<Command> commandTable(const OnlineCommands &online)
{
    QList<Command> table;
    addLsCommands(table);
    addHiddenCommands(table);
    addSaveCommands(table);
    addMifCommands(table);
    addDrawingCommands(table);
    addSettingsCommands(table);
    addLangCommands(table);
    addDtdCommands(table);
    addNewItemCommands(table);
    addChangeCommands(table);
    addNamesCommands(table);
    addPropsCommands(table);
    addDocumentCommands(table);
    const struct
    {
        const char *path;
        CommandLine (*declare)();
        OnlineCommandFunction given;
        const char *symbol;
    } onlines[] = {
        {"sync", syncLine, online.sync, kSyncSymbol},
        {"update check", updateCheckLine, online.update, kUpdateSymbol},
        {"release keygen", releaseKeygenLine, online.releaseKeygen, kReleaseKeygenSymbol},
        {"release sign", releaseSignLine, online.releaseSign, kReleaseSignSymbol},
    };
    for (const auto &o : onlines) {
        const QString path = QString::fromLatin1(o.path);
        // The lambda copies the function, the symbol pointer and the path, because the array and
        // the loop's path are gone once this function returns. Capturing by reference would leave
        // the stored command with dangling references.
        table.append(
            {path, o.declare, [given = o.given, symbol = o.symbol, path](const CommandLine &line) {
                 return onlineCommand(given, symbol, path, line);
             }});
    }
    return table;
}

int run(QStringList args, const OnlineCommands &online)
{
    // Set up before anything can print, so errors about the program-wide options already have a
    // language; a pack given with --lang takes over from there.
    MessageVoice voice(messages::languageFor(QLocale::system().language()));
    const QList<Command> table = commandTable(online);
    // Program-wide options stand before the command ("--lang" after it is
    // the language number of dtd, new and rename-entity).
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        // Options take effect in the order given: "--lang FILE.lng --help" loads the pack before
        // the help is printed, while "--help --lang FILE.lng" never reaches the pack.
        const QString option = args.takeFirst();
        if (isHelp(option))
            return help(table, {});
        if (option == QLatin1String("--version")) {
            out(QStringLiteral("quillon-cli " QUILLON_VERSION "\n"));
            return 0;
        }
        if (option == QLatin1String("--lang")) {
            if (args.isEmpty())
                return fail(QString(), Message(msg::CliNeedsValue, option));
            const QString pack = args.takeFirst();
            if (Status loaded = voice.usePack(pack); !loaded)
                return fail(pack, loaded, 2);
            continue;
        }
        return fail(QString(), Message(msg::CliUnknownOption, option));
    }
    if (args.isEmpty())
        return fail(QString(), Message(msg::CliNeedsCommand));
    const QString word = args.takeFirst();
    if (word == QLatin1String("help"))
        return help(table, args);
    // Commands of a single word are settled here; a word that is only the first half of longer
    // paths falls through to the group search below.
    for (const Command &c : table) {
        if (c.path == word) {
            CommandLine line = c.declare();
            return runParsed(line, args, c.run);
        }
    }
    const QList<Command> group = groupOf(table, word);
    if (group.isEmpty())
        return fail(QString(), Message(msg::CliUnknownCommand, word));
    // The position is read from the first member, so the commands of one group must agree on
    // actionAt. For "hidden FILE add UID" the arguments left are FILE, add, UID; position 1 holds
    // "add", and removing it leaves FILE, UID for the parser. value() gives an empty string when
    // there are too few arguments, which matches no path.
    const int at = group.first().actionAt;
    const QString action = args.value(at);
    for (const Command &c : group) {
        if (!action.startsWith(u'-') && c.path == word + u' ' + action) {
            args.removeAt(at);
            CommandLine line = c.declare();
            if (at == 1)
                line.actionAfterFirstOperand();
            return runParsed(line, args, c.run);
        }
    }
    // Reached when no action matched, so "hidden --help" shows the group's help instead of an
    // error about the missing action. With a known action, --help stays among the arguments passed
    // to runParsed().
    if (std::any_of(args.begin(), args.end(), isHelp))
        return help(table, {word});
    const QString actions = actionsOf(group).join(QStringLiteral(", "));
    // An option standing in the action's place counts as a missing action, not as an unknown one;
    // both messages list the valid actions.
    if (action.isEmpty() || action.startsWith(u'-'))
        return fail(word, Message(msg::CliNeedsAction, actions));
    return fail(word, Message(msg::CliUnknownAction, action, actions));
}

} // namespace cli
