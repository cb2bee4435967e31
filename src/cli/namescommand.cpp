// quillon-cli names: the application and folder name lists as the tiles
// resolve them, and learning names from a menu file's comments.
#include "base/textops.h"
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/namelists.h"
#include "cli/output.h"
#include "document/appnamedatabase.h"
#include "document/commentnames.h"
#include "document/menudocument.h"
#include "document/tilebuilder.h"
#include "persistence/opening.h"
#include "persistence/startup.h"
#include "persistence/tempfolders.h"
#include "platform/datafolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

namespace cli {

QString starterFolderOf(const QString &dataFolder)
{
    const StarterDefaults defaults{platform::defaultsFolder(), QLocale::system().language()};
    return starterListsFolder(dataFolder, defaults);
}

void loadNameLists(AppNameDatabase &names, const QString &dataFolder, bool write)
{
    names.load(dataFolder, starterFolderOf(dataFolder), write);
}

} // namespace cli

namespace {

const char *kNamesUsage =
    "usage: quillon-cli names list [--data DIR] [--json]\n"
    "       quillon-cli names get UID|&ENTITY; [--dialect matrix|appshell] [--data DIR] [--json]\n"
    "       quillon-cli names learn FILE [--data DIR] [--dry-run] [--json]\n"
    "list: every name of uids.txt, matrix_folders.txt and appshell_folders.txt, one per key,\n"
    "      as the tiles resolve it; get: the name one key resolves to (exit 1 when no list\n"
    "      names it); learn: adds the names the menu's comments give its applications and\n"
    "      folders that the lists do not name yet (--dry-run prints them and writes nothing).\n";

struct NamesArgs
{
    QString action;
    QString operand; // the key of get, the file of learn
    QString dataDir;
    QString dialect = QStringLiteral("matrix");
    bool json = false;
    bool dryRun = false;
};

Result<NamesArgs> parseArgs(QStringList args)
{
    NamesArgs a;
    a.action = args.takeFirst();
    const bool takesOperand =
        a.action == QLatin1String("get") || a.action == QLatin1String("learn");
    if (!takesOperand && a.action != QLatin1String("list"))
        return Result<NamesArgs>::failure(QStringLiteral("unknown action %1").arg(a.action));
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--dry-run") && a.action == QLatin1String("learn")) {
            a.dryRun = true;
        } else if (arg == QLatin1String("--data") ||
                   (arg == QLatin1String("--dialect") && a.action == QLatin1String("get"))) {
            if (args.isEmpty())
                return Result<NamesArgs>::failure(QStringLiteral("%1 needs a value").arg(arg));
            (arg == QLatin1String("--data") ? a.dataDir : a.dialect) = args.takeFirst();
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Result<NamesArgs>::failure(QStringLiteral("unknown option %1").arg(arg));
        } else if (takesOperand && a.operand.isEmpty()) {
            a.operand = arg;
        } else {
            return Result<NamesArgs>::failure(QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (takesOperand && a.operand.isEmpty())
        return Result<NamesArgs>::failure(a.action == QLatin1String("get")
                                              ? QStringLiteral("get needs a UID or an entity")
                                              : QStringLiteral("learn needs a menu file"));
    if (a.dialect != QLatin1String("matrix") && a.dialect != QLatin1String("appshell"))
        return Result<NamesArgs>::failure(
            QStringLiteral("--dialect is matrix or appshell, not %1").arg(a.dialect));
    return a;
}

struct NameRow
{
    QString list;
    QString key;
    QString name;
};

void printRows(const QList<NameRow> &rows, bool json, QJsonObject head, const QString &arrayName)
{
    if (json) {
        QJsonArray array;
        for (const NameRow &r : rows)
            array.append(QJsonObject{{QStringLiteral("list"), r.list},
                                     {QStringLiteral("key"), r.key},
                                     {QStringLiteral("name"), r.name}});
        head.insert(arrayName, array);
        cli::out(QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Indented)));
        return;
    }
    for (const NameRow &r : rows)
        cli::out(r.list + u'\t' + r.key + u'\t' + r.name + u'\n');
}

// The key a folder-list line is found by: its entity without suffix and
// ";", or the text before its name when it has no entity.
QString folderLineKey(QStringView line)
{
    const int amp = text::find(line, u"&");
    const int quote = text::find(line, u"\"");
    if (amp >= 0 && (quote < 0 || amp < quote)) {
        int end = amp + 1;
        while (end < line.size() && line.at(end) != u';' && line.at(end) != u'"' &&
               line.at(end).unicode() > 32)
            ++end;
        return folderKeyOfLabel(line.mid(amp, end - amp).toString());
    }
    QString key = text::trimmed(quote < 0 ? line : line.left(quote));
    if (key.startsWith(u'#'))
        key = text::trimmed(QStringView(key).mid(1));
    return key;
}

QList<NameRow> resolvedNames(const AppNameDatabase &names)
{
    QList<NameRow> rows;
    QSet<QString> seen;
    for (const QString &line : names.uidLines()) {
        if (line.startsWith(u';') || line.startsWith(u"//"))
            continue;
        const int colon = text::find(line, u":");
        if (colon <= 0)
            continue;
        const QString key = line.left(colon);
        if (seen.contains(QStringLiteral("a:") + key.toLower()))
            continue;
        seen.insert(QStringLiteral("a:") + key.toLower());
        // The first line of a key names it, as the tiles look it up.
        rows.append(
            {AppNameDatabase::kUidsFile, key, names.applicationName(key).value_or(QString())});
    }
    for (bool matrix : {true, false}) {
        const QString prefix = matrix ? QStringLiteral("m:") : QStringLiteral("s:");
        for (const QString &line : names.folderListLines(matrix)) {
            // "#" lines without an entity are notes of the list's own.
            if (!text::has(line, u"\"") || (line.startsWith(u'#') && !text::has(line, u"&")))
                continue;
            const QString key = folderLineKey(line);
            if (key.isEmpty() || seen.contains(prefix + key.toLower()))
                continue;
            const auto name = names.folderName(key, matrix);
            if (!name)
                continue;
            seen.insert(prefix + key.toLower());
            rows.append({AppNameDatabase::folderListFile(matrix), key, *name});
        }
    }
    return rows;
}

int runList(const NamesArgs &args)
{
    const QString dataFolder = platform::resolveDataFolder(args.dataDir);
    AppNameDatabase names;
    cli::loadNameLists(names, dataFolder, false);
    printRows(resolvedNames(names), args.json,
              QJsonObject{{QStringLiteral("dataFolder"), dataFolder}}, QStringLiteral("names"));
    return 0;
}

int runGet(const NamesArgs &args)
{
    const QString dataFolder = platform::resolveDataFolder(args.dataDir);
    AppNameDatabase names;
    cli::loadNameLists(names, dataFolder, false);
    const bool matrix = args.dialect == QLatin1String("matrix");
    const QString &label = args.operand;
    QString list;
    if (label.startsWith(u'&')) {
        if (names.folderName(folderKeyOfLabel(label), matrix))
            list = AppNameDatabase::folderListFile(matrix);
    } else if (names.applicationName(label)) {
        list = AppNameDatabase::kUidsFile;
    }
    const NameResolver resolver(names, matrix ? MenuDialect::Matrix : MenuDialect::Appshell);
    const QString caption = resolver.resolveCaption(label);
    if (args.json) {
        const QJsonObject o{{QStringLiteral("key"), label},
                            {QStringLiteral("name"), caption},
                            {QStringLiteral("found"), !list.isEmpty()},
                            {QStringLiteral("list"), list.isEmpty() ? QJsonValue() : list}};
        cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    } else {
        cli::out(caption + u'\n');
    }
    if (list.isEmpty()) {
        cli::err(
            QStringLiteral("names: no list names %1; a tile shows \"%2\"").arg(label, caption));
        return 1;
    }
    return 0;
}

int runLearn(const NamesArgs &args)
{
    cli::CommandSession command(args.dataDir, !args.dryRun);
    const QString &dataFolder = command.dataFolder();
    // The languages play no part in the names of the comments: one that
    // cannot be read is no reason to refuse.
    const OpenReport opened = command.open(opening::resolveOpenPath(args.operand));
    if (!opened.status) {
        cli::err(QStringLiteral("names: ") + cli::oneLine(opened.status.error()));
        return 1;
    }
    if (!opened.menuOpened) {
        cli::err(QStringLiteral("names: ") + cli::holdsNoMenu(args.operand));
        return 1;
    }
    const MenuDocument &doc = command.session().document();
    const bool matrix = doc.dialect() == MenuDialect::Matrix;
    const AppNameDatabase &names = command.session().names();
    const QList<NameProposal> proposals = proposeNamesFromComments(doc.text(), doc.dialect());
    // A comment that may describe rather than name its element is left for
    // the editor's window, where the user sees it before it is learned.
    QList<NameProposal> learned;
    int unsure = 0;
    for (const NameProposal &p : newNameProposals(proposals, names, matrix))
        p.sure ? learned.append(p) : void(++unsure);
    if (!args.dryRun) {
        auto done = command.session().learnNames(learned, matrix);
        if (!done) {
            cli::err(QStringLiteral("names: ") + cli::oneLine(done.error()));
            return 1;
        }
        learned = done.value();
    }
    QList<NameRow> rows;
    for (const NameProposal &p : learned)
        rows.append({p.forFolderList() ? AppNameDatabase::folderListFile(matrix)
                                       : AppNameDatabase::kUidsFile,
                     p.key, p.name});
    printRows(rows, args.json,
              QJsonObject{{QStringLiteral("file"), doc.path()},
                          {QStringLiteral("dataFolder"), dataFolder},
                          {QStringLiteral("dryRun"), args.dryRun},
                          {QStringLiteral("commentNames"), int(proposals.size())},
                          {QStringLiteral("unsure"), unsure}},
              args.dryRun ? QStringLiteral("wouldLearn") : QStringLiteral("learned"));
    return 0;
}

} // namespace

int runNames(const QStringList &rawArgs)
{
    if (!rawArgs.isEmpty() &&
        (rawArgs.first() == QLatin1String("--help") || rawArgs.first() == QLatin1String("-h"))) {
        cli::out(QString::fromLatin1(kNamesUsage));
        return 0;
    }
    if (rawArgs.isEmpty()) {
        cli::err(QString::fromLatin1(kNamesUsage));
        return 2;
    }
    auto parsed = parseArgs(rawArgs);
    if (!parsed) {
        cli::err(QStringLiteral("names: ") + parsed.error() + u'\n' +
                 QString::fromLatin1(kNamesUsage));
        return 2;
    }
    const NamesArgs &args = parsed.value();
    if (args.action == QLatin1String("list"))
        return runList(args);
    if (args.action == QLatin1String("get"))
        return runGet(args);
    return runLearn(args);
}
