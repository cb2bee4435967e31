// quillon-cli ls: lists the tiles of one menu folder as the grid shows them.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

namespace {

struct LsArgs
{
    QString file;
    QList<int> folderPath;
    bool showHidden = false;
    bool showSystem = false;
    bool json = false;
    QString dataDir;
};

Result<LsArgs> parseArgs(QStringList args)
{
    LsArgs a;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        auto value = [&](const QString &name) -> std::optional<QString> {
            if (args.isEmpty())
                return std::nullopt;
            Q_UNUSED(name);
            return args.takeFirst();
        };
        if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--show-hidden")) {
            a.showHidden = true;
        } else if (arg == QLatin1String("--show-system")) {
            a.showSystem = true;
        } else if (arg == QLatin1String("--folder") || arg == QLatin1String("--data")) {
            const auto v = value(arg);
            if (!v)
                return Result<LsArgs>::failure(QStringLiteral("%1 needs a value").arg(arg));
            if (arg == QLatin1String("--data")) {
                a.dataDir = *v;
            } else {
                auto path = cli::parseIndexPath(*v);
                if (!path)
                    return Result<LsArgs>::failure(path.error());
                a.folderPath = path.value();
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Result<LsArgs>::failure(QStringLiteral("unknown option %1").arg(arg));
        } else if (a.file.isEmpty()) {
            a.file = arg;
        } else {
            return Result<LsArgs>::failure(QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (a.file.isEmpty())
        return Result<LsArgs>::failure(
            QStringLiteral("usage: quillon-cli ls FILE|FOLDER|ZIP [--folder I/J/...] "
                           "[--show-hidden] [--show-system] [--data DIR] [--json]"));
    return a;
}

void reportOverflow(const ScanOutcome &outcome)
{
    if (outcome.overflow)
        cli::err(
            QStringLiteral("Error! %1\n%2")
                .arg(outcome.overflowSteps)
                .arg(messages::render(MenuScanner::overflowMessage(), MessageLanguage::English)));
}

} // namespace

int runLs(const QStringList &rawArgs)
{
    auto parsed = parseArgs(rawArgs);
    if (!parsed) {
        cli::err(QStringLiteral("ls: ") + parsed.error());
        return 2;
    }
    const LsArgs &args = parsed.value();

    cli::CommandSession command(args.dataDir);
    Session &session = command.session();
    session.setScanFilters(!args.showSystem, !args.showHidden);
    const OpenReport opened = command.open(opening::resolveOpenPath(args.file));
    if (!opened.status) {
        cli::err(QStringLiteral("ls: ") + cli::oneLine(opened.status.error()));
        return 2;
    }
    if (!opened.menuOpened) {
        cli::err(QStringLiteral("ls: ") + cli::holdsNoMenu(args.file));
        return 2;
    }
    // Names from a language that could not be read would list as raw
    // identifiers: refuse as dtd does rather than print a wrong listing.
    if (!opened.languages) {
        cli::err(QStringLiteral("ls: ") + cli::oneLine(opened.languages.error()));
        return 2;
    }
    ScanOutcome outcome = opened.scan;
    if (!session.scanner().currentRange().valid) {
        reportOverflow(outcome);
        // A damaged menu file is a result to look at, not a wrong argument.
        cli::err(
            QStringLiteral("ls: \"%1\": ").arg(args.file) +
            cli::oneLine(messages::render(MenuScanner::diagnoseRoot(session.document()).reason(),
                                          MessageLanguage::English)));
        return 1;
    }
    for (int index : args.folderPath) {
        reportOverflow(outcome);
        auto entered = session.openFolder(index);
        if (!entered) {
            cli::err(QStringLiteral("ls: ") + entered.error());
            return 2;
        }
        outcome = entered.value();
    }

    cli::printFolder(session, args.json);
    reportOverflow(outcome);
    return 0;
}
