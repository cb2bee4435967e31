// quillon-cli ls: lists the tiles of one menu folder as the grid shows them.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/namelists.h"
#include "cli/output.h"
#include "document/appnamedatabase.h"
#include "document/iconarchive.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "document/tilebuilder.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"
#include "persistence/opening.h"
#include "persistence/settingsfile.h"
#include "persistence/tempfolders.h"
#include "platform/datafolder.h"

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
        cli::err(QStringLiteral("Error! %1\n%2")
                     .arg(outcome.overflowSteps)
                     .arg(MenuScanner::kOverflowMessage));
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

    const QString dataFolder = platform::resolveDataFolder(args.dataDir);
    const opening::OpenTarget target = opening::ResolveOpenPath(args.file);
    // A zip's DTD files go into a temporary folder of our own, as in the editor.
    InstanceTempFolder temp;
    if (target.route == opening::OpenRoute::ZipArchive) {
        if (const Status made = temp.create(dataFolder); !made) {
            cli::err(QStringLiteral("ls: ") + made.error);
            return 2;
        }
    }
    opening::OpenOptions options;
    options.tempFolder = temp.path();
    const opening::OpenResult opened = opening::LoadTarget(target, options);
    if (!opened.status) {
        cli::err(QStringLiteral("ls: ") + cli::oneLine(opened.status.error));
        return 2;
    }
    if (!opened.hasMenu) {
        cli::err(QStringLiteral("ls: \"%1\" не файл меню и не содержит его").arg(args.file));
        return 2;
    }
    const MenuDocument &doc = opened.menu;

    AppNameDatabase names;
    cli::loadNameLists(names, dataFolder, false);
    // Entity names resolve through the DTD languages as in the editor, with
    // the editor's settings (dtdtake, dtdlabel, deflngid).
    const Settings settings =
        settingsfile::LoadSettings(dataFolder, settingsfile::Machine()).settings;
    DtdCatalog dtd;
    dtd.setLookupOptions(DtdLookupOptions::fromSettings(settings));
    Status loaded;
    if (opened.replacesDtdList) {
        QList<DtdSource> sources;
        for (int i = 0; i < opened.dtdPaths.size() && i < opened.dtdCodes.size(); ++i)
            sources.append({opened.dtdCodes[i], opened.dtdPaths[i]});
        loaded = dtd.LoadDtdCatalog(sources);
    } else {
        loaded = dtd.LoadDtdCatalog(doc.path(), doc.dialect());
    }
    // Names from a language that could not be read would list as raw
    // identifiers: refuse as dtd does rather than print a wrong listing.
    if (!loaded) {
        cli::err(QStringLiteral("ls: ") + cli::oneLine(loaded.error));
        return 2;
    }
    dtd.SelectDefaultLanguage();

    MenuScanner scanner;
    scanner.options.hideHidden = !args.showHidden;
    scanner.options.hideSystem = !args.showSystem;
    scanner.setSystemUids(names.systemUids());
    // The companion, or the dialect's template when none was found.
    scanner.setHiddenText(opened.hidden.list.text());

    FolderNavigation nav(scanner);
    ScanOutcome outcome = nav.showRoot(doc);
    if (!scanner.currentRange().valid) {
        reportOverflow(outcome);
        // A damaged menu file is a result to look at, not a wrong argument.
        cli::err(QStringLiteral("ls: \"%1\": ").arg(args.file) +
                 cli::oneLine(MenuScanner::diagnoseRoot(doc).message()));
        return 1;
    }
    for (int index : args.folderPath) {
        reportOverflow(outcome);
        auto entered = nav.OpenFolder(doc, index);
        if (!entered) {
            cli::err(QStringLiteral("ls: ") + entered.error());
            return 2;
        }
        outcome = entered.value();
    }

    cli::printFolder(doc, names, scanner, &dtd, args.json);
    reportOverflow(outcome);
    return 0;
}
