// The one command dispatch of quillon-cli: main() and the tests both run
// commands through it, so a test runs exactly the program's command line.
#include "cli/runner.h"

#include "base/version.h"
#include "cli/commands.h"
#include "cli/modules.h"
#include "cli/output.h"

namespace cli {

namespace {
const char *kUsage =
    "usage: quillon-cli COMMAND [ARGS] | --help | --version\n"
    "commands:\n"
    "  ls FILE [--folder I/J/...] [--show-hidden] [--show-system] [--data DIR] [--json]\n"
    "  hidden FILE list | add UID [--everywhere] [--dialect matrix|appshell] | remove UID\n"
    "  hidden FILE new --template matrix|appshell\n"
    "  save SOURCE --form folder|zip|xml --to PATH [--data DIR]\n"
    "  mif unpack FILE.mif OUTDIR              (the payloads and OUTDIR/mif.json)\n"
    "  mif pack OUT.mif --from DIR             (the MIF that DIR/mif.json describes)\n"
    "  mif pack OUT.mif [--depth c32] [--compress-svg] FILE... | --list svgs.lst\n"
    "  mif list FILE.mif [--json]\n"
    "  mif render FILE.mif OUTDIR [--size N]\n"
    "  svgb decode FILE.svgb OUT.svg | encode FILE.svg OUT.svgb\n"
    "  nvg decode FILE.nvg OUT.svg [--size N]\n"
    "  settings [--data DIR] [--json] [--screen W:H:WORKAREA_H]\n"
    "  settings --data DIR --write [--set SECTION/KEY=VALUE]... [--screen W:H:WORKAREA_H]\n"
    "  lang list [--data DIR] [--json] | check FILE.lng [--json]\n"
    "  dtd FILE list [--json] | get ID [--lang CODE] | set ID TEXT --lang CODE | add-lang CODE\n"
    "  new-folder FILE [--folder P] [--short T] [--long T] [--title T] [--group T] [--default]\n"
    "             [--hidden] [--icon-file F --icon-id N --mask-id N] [--skin-minor H --skin-major "
    "H]\n"
    "  new-app FILE [--folder P] --uid UID [--short T] [--long T] [icon options]\n"
    "  new-url FILE [--folder P] --url URL [--short T] [--long T]\n"
    "  delete FILE [--folder P] --tile K[,K2,...]\n"
    "  rename FILE [--folder P] --tile K [--short T] [--long T] [--title T] [--remove-names]\n"
    "  rename-entity FILE [--folder P] --tile K --short-id ID --long-id ID [--title-id ID]\n"
    "             --lang CODE --short T --long T [--title T]\n"
    "  move FILE [--folder P] --tile K[,K2,...] --to P2\n"
    "  reorder FILE [--folder P] --tile K --key left|right|up|down [--per-row C]\n"
    "  names list [--data DIR] [--json] | get UID [--data DIR] [--json]\n"
    "  names learn FILE [--data DIR] [--dry-run] [--json]\n"
    "  props FILE [--folder P] --tile K [--flag +|-missing|lock_delete|hidden|everywhere]...\n"
    "             [--default on|off] [--icon-file F] [--icon-id N] [--mask-id N]\n"
    "             [--skin-minor H] [--skin-major H] [--clear-icons] [--hidden-file PATH]\n"
    "  icon MENUFILE set KEY PICTURE | get KEY OUT | remove KEY [--data DIR]\n"
    "  new OUT_FOLDER --dialect matrix|appshell [--lang CODE]... [--with-hidden-list]\n"
    "  convert FILE --to matrix|appshell [--out PATH] [--dry-run] [--keep-hidden]\n"
    "  info FILE [--json]\n"
    "  clean FILE --list [--json] | --apply [--category N]... [--entry K]...\n"
    "  dtd FILE remove-lang CODE --delete-file | add-file CODE PATH\n"
    "  sync [--data DIR] [--server URL] [--dry-run] [--json]\n"
    "  update check [--server URL] [--data DIR] [--json]\n"
    "  release keygen --out PREFIX | release sign FOLDER --version V --key SECRET --out DIR\n"
    "  (tiles as ls lists them; --show-hidden, --show-system, --data DIR and --json as for ls)\n"
    "every command takes --data DIR (else QUILLON_DATA_DIR, else the default data folder)\n";

// hidden, mif, svgb and nvg read nothing of the data folder; --data is accepted there
// all the same, so that one option works with every command.
QStringList withoutDataOption(QStringList args)
{
    for (qsizetype i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--data") && i + 1 < args.size())
            args.remove(i, 2);
        else
            ++i;
    }
    return args;
}
} // namespace

int run(QStringList args, const OnlineCommands &online)
{
    auto isHelp = [](const QString &a) {
        return a == QLatin1String("--help") || a == QLatin1String("-h");
    };
    // "quillon-cli --help" and "quillon-cli COMMAND --help" ask for the usage.
    if ((args.size() >= 1 && isHelp(args.first())) || (args.size() == 2 && isHelp(args.last()))) {
        out(QString::fromLatin1(kUsage));
        return 0;
    }
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        out(QStringLiteral("quillon-cli " QUILLON_VERSION "\n"));
        return 0;
    }
    if (args.isEmpty()) {
        err(QString::fromLatin1(kUsage));
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("ls"))
        return runLs(args);
    if (command == QLatin1String("hidden"))
        return runHidden(withoutDataOption(args));
    if (command == QLatin1String("mif"))
        return runMif(withoutDataOption(args));
    if (command == QLatin1String("svgb"))
        return runSvgb(withoutDataOption(args));
    if (command == QLatin1String("nvg"))
        return runNvg(withoutDataOption(args));
    if (command == QLatin1String("settings"))
        return runSettings(args);
    if (command == QLatin1String("lang"))
        return runLang(args);
    if (command == QLatin1String("save"))
        return runSave(args);
    if (command == QLatin1String("dtd")) {
        const QString action = args.value(1);
        if (action == QLatin1String("remove-lang") || action == QLatin1String("add-file"))
            return runDtdLanguageFiles(args);
        return runDtd(args);
    }
    if (command == QLatin1String("new-folder"))
        return runNewFolder(args);
    if (command == QLatin1String("new-app"))
        return runNewApp(args);
    if (command == QLatin1String("new-url"))
        return runNewUrl(args);
    if (command == QLatin1String("delete"))
        return runDelete(args);
    if (command == QLatin1String("rename"))
        return runRename(args);
    if (command == QLatin1String("rename-entity"))
        return runRenameEntity(args);
    if (command == QLatin1String("move"))
        return runMove(args);
    if (command == QLatin1String("reorder"))
        return runReorder(args);
    if (command == QLatin1String("names"))
        return runNames(args);
    if (command == QLatin1String("props"))
        return runProps(args);
    if (command == QLatin1String("icon"))
        return runIcon(args);
    if (command == QLatin1String("new"))
        return runNewFile(args);
    if (command == QLatin1String("convert"))
        return runConvert(args);
    if (command == QLatin1String("info"))
        return runInfo(args);
    if (command == QLatin1String("clean"))
        return runClean(args);
    if (command == QLatin1String("sync") || command == QLatin1String("update") ||
        command == QLatin1String("release")) {
        const char *symbol = command == QLatin1String("sync")     ? kSyncSymbol
                             : command == QLatin1String("update") ? kUpdateSymbol
                                                                  : kReleaseSymbol;
        OnlineCommandFunction runOnline = command == QLatin1String("sync")     ? online.sync
                                          : command == QLatin1String("update") ? online.update
                                                                               : online.release;
        if (!runOnline)
            runOnline = reinterpret_cast<OnlineCommandFunction>(
                loadModuleFunction(kOnlineModule, symbol, command));
        return runOnline ? runOnline(args) : 1;
    }
    err(QStringLiteral("unknown command: %1\n%2").arg(command, QString::fromLatin1(kUsage)));
    return 2;
}

} // namespace cli
