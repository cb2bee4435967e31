// quillon-cli ls: lists the tiles of one menu folder as the grid shows them.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

namespace {

void reportOverflow(const QString &file, const ScanOutcome &outcome)
{
    if (outcome.overflow)
        cli::say(file, Message(msg::CliMenuOverflow, outcome.overflowSteps));
}

int runLs(const cli::CommandLine &line)
{
    const QString file = line.positional(0);
    auto steps = cli::folderSteps(QStringLiteral("--folder"), line.value(QStringLiteral("folder")));
    if (!steps)
        return cli::fail(QStringLiteral("ls"), steps.status());

    cli::CommandSession command(line.value(QStringLiteral("data")));
    Session &session = command.session();
    command.setFilters(line);
    const OpenReport opened = command.open(opening::resolveOpenPath(file));
    if (!opened.status)
        return cli::fail(file, opened.status, 1);
    if (!opened.menuOpened)
        return cli::fail(file, Message(msg::CliHoldsNoMenu));
    // Names from a language that could not be read would list as raw
    // identifiers: refuse as dtd does rather than print a wrong listing.
    if (!opened.languages)
        return cli::fail(file, opened.languages, 1);
    if (!session.scanner().currentRange().valid) {
        reportOverflow(file, opened.scan);
        // A damaged menu file is a result to look at, not a wrong argument.
        return cli::fail(
            file, Status::failure(MenuScanner::diagnoseRoot(session.document()).message()), 1);
    }
    if (Status entered = command.enter(steps.value()); !entered)
        return cli::fail(file, entered, 2);
    cli::printFolder(session, line.isSet(QStringLiteral("json")));
    reportOverflow(file, session.lastScan());
    return 0;
}

} // namespace

void cli::addLsCommands(QList<Command> &to)
{
    to.append({QStringLiteral("ls"),
               [] {
                   return CommandLine(QStringLiteral("ls"), QStringLiteral("FILE|FOLDER|ZIP"),
                                      QStringLiteral("list the tiles of one menu folder as the "
                                                     "editor's grid shows them"))
                       .value(QStringLiteral("folder"), QStringLiteral("PATH"),
                              QStringLiteral("the folder: steps from the root, each a tile "
                                             "index, uid:UID or name:TEXT, separated by /"))
                       .filterOptions()
                       .dataOption()
                       .jsonOption()
                       .operandCount(1, 1);
               },
               runLs});
}
