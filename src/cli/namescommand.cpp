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

// The choice depends on the data folder, the defaults folder of the platform and the system
// language, so the same command can show different starter names on systems set to different
// languages.
QString starterFolderOf(const QString &dataFolder)
{
    const StarterDefaults defaults{platform::defaultsFolder(), QLocale::system().language()};
    return starterListsFolder(dataFolder, defaults);
}

// The starter folder is worked out on each call and handed to the database together with the data
// folder; write is passed on unchanged.
void loadNameLists(AppNameDatabase &names, const QString &dataFolder, bool write)
{
    names.load(dataFolder, starterFolderOf(dataFolder), write);
}

} // namespace cli

namespace {

// The options of the three names commands in one plain struct. A command that does not declare an
// option leaves its field at the default, such as "matrix" for the dialect.
struct NamesArgs
{
    QString operand; // the key of get, the file of learn
    QString dataDir;
    QString dialect = QStringLiteral("matrix");
    bool json = false;
    bool dryRun = false;
};

NamesArgs namesArgs(const cli::CommandLine &line)
{
    NamesArgs a;
    a.operand = line.positional(0);
    a.dataDir = line.value(QStringLiteral("data"));
    // The test keeps the default: names list and names learn declare no dialect option, and an
    // unconditional assignment would replace "matrix" with whatever an absent option yields.
    if (line.isSet(QStringLiteral("dialect")))
        a.dialect = line.value(QStringLiteral("dialect"));
    a.json = line.isSet(QStringLiteral("json"));
    a.dryRun = line.isSet(QStringLiteral("dry-run"));
    return a;
}

// One output line, shared by names list and names learn. The list field holds the file name of the
// list the key belongs to.
struct NameRow
{
    QString list;
    QString key;
    QString name;
};

// head is taken by value because the rows are inserted into it under arrayName. Its fields appear
// in the JSON form alone; the text form prints just the rows, one per line with tabs between list,
// key and name.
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
    // Which sign comes first decides the form of the line. In Games "Fun & Play" the ampersand
    // stands after the quote, so it belongs to the name and the line has no entity.
    const int amp = text::find(line, u"&");
    const int quote = text::find(line, u"\"");
    if (amp >= 0 && (quote < 0 || amp < quote)) {
        // The entity ends at a semicolon, a quote, a space or control character, or the end of the
        // line. For #12 &abc; "Music" the scan starts at index 5 and stops at 8, so "&abc" goes to
        // folderKeyOfLabel.
        int end = amp + 1;
        while (end < line.size() && line.at(end) != u';' && line.at(end) != u'"' &&
               line.at(end).unicode() > 32)
            ++end;
        return folderKeyOfLabel(line.mid(amp, end - amp).toString());
    }
    // Without an entity the key is the text before the quote, less one leading "#": # Games "A &
    // B" gives "Games".
    QString key = text::trimmed(quote < 0 ? line : line.left(quote));
    if (key.startsWith(u'#'))
        key = text::trimmed(QStringView(key).mid(1));
    return key;
}

// Keys are compared in lower case, and the prefixes a:, m: and s: keep the three lists apart in
// one set. A key in both folder lists therefore gives two rows, while a repeat within one list
// gives one, spelled as it was first met.
QList<NameRow> resolvedNames(const AppNameDatabase &names)
{
    QList<NameRow> rows;
    QSet<QString> seen;
    for (const QString &line : names.uidLines()) {
        if (line.startsWith(u';') || line.startsWith(u"//"))
            continue;
        const int colon = text::find(line, u":");
        // Skips lines without a colon and lines that begin with one, as neither has a key.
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
            // A folder key that resolves to nothing is left out, whereas an application key
            // without a name gets a row with an empty one. The key is marked as seen after this
            // test, so a failed lookup does not block a later line.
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

// The first character of the key picks the list: "&" means the folder list of the dialect,
// anything else the application list. The lookup there just settles whether the key was found; the
// name printed comes from NameResolver, the way tiles get theirs.
int runGet(const NamesArgs &args)
{
    const QString dataFolder = platform::resolveDataFolder(args.dataDir);
    AppNameDatabase names;
    cli::loadNameLists(names, dataFolder, false);
    const bool matrix = args.dialect == QLatin1String("matrix");
    const QString &label = args.operand;
    // Stays empty when no list names the key, and so serves as the "found" flag for the JSON
    // fields and the exit code below.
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
    // Tested after the output, so a caller gets the caption the resolver falls back to and also
    // exit code 1.
    if (list.isEmpty()) {
        cli::say(QString(), Message(msg::CliNoListNames, label, caption));
        return 1;
    }
    return 0;
}

// Proposals drawn from the comments are reduced to the new ones, then to the sure ones, and those
// are learned unless this is a dry run. The dialect comes from the document, not from the
// arguments.
int runLearn(const NamesArgs &args)
{
    cli::CommandSession command(args.dataDir, !args.dryRun);
    const QString &dataFolder = command.dataFolder();
    // The languages play no part in the names of the comments: one that
    // cannot be read is no reason to refuse.
    const OpenReport opened = command.open(opening::resolveOpenPath(args.operand));
    if (!opened.status)
        return cli::fail(args.operand, opened.status, 1);
    if (!opened.menuOpened)
        return cli::fail(args.operand, Message(msg::CliHoldsNoMenu));
    const MenuDocument &doc = command.session().document();
    const bool matrix = doc.dialect() == MenuDialect::Matrix;
    const AppNameDatabase &names = command.session().names();
    const QList<NameProposal> proposals = proposeNamesFromComments(doc.text(), doc.dialect());
    // A comment that may describe rather than name its element is left for
    // the editor's window, where the user sees it before it is learned.
    QList<NameProposal> learned;
    int unsure = 0;
    // Both arms of the conditional must have the same type. append returns void, so the count is
    // cast to void as well.
    for (const NameProposal &p : newNameProposals(proposals, names, matrix))
        p.sure ? learned.append(p) : void(++unsure);
    // learnNames returns the names it took, and these replace the candidates, so the rows below
    // show its result. A dry run skips the call and prints the candidates.
    if (!args.dryRun) {
        auto done = command.session().learnNames(learned, matrix);
        if (!done)
            return cli::fail(dataFolder, done.status(), 1);
        learned = done.value();
    }
    QList<NameRow> rows;
    for (const NameProposal &p : learned)
        rows.append({p.forFolderList() ? AppNameDatabase::folderListFile(matrix)
                                       : AppNameDatabase::kUidsFile,
                     p.key, p.name});
    // commentNames counts the proposals before any filtering. With ten proposals, four of them new
    // and three of those sure, it is 10, unsure is 1 and the array holds three rows, provided
    // learnNames takes them all.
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

// The handlers are small lambdas because a Command passes a CommandLine while the functions above
// take NamesArgs; namesArgs converts between them.
void cli::addNamesCommands(QList<Command> &to)
{
    to.append({QStringLiteral("names list"),
               [] {
                   return CommandLine(QStringLiteral("names list"), QString(),
                                      QStringLiteral("every name of uids.txt and the folder lists, "
                                                     "one per key, as the tiles resolve it"))
                       .dataOption()
                       .jsonOption()
                       .operandCount(0, 0);
               },
               [](const CommandLine &l) { return runList(namesArgs(l)); }});
    // The choice limits the dialect to two words. runGet depends on it, since it treats any word
    // other than "matrix" as appshell.
    to.append({QStringLiteral("names get"),
               [] {
                   return CommandLine(QStringLiteral("names get"), QStringLiteral("UID|&ENTITY;"),
                                      QStringLiteral("the name one key resolves to (exit 1 when no "
                                                     "list names it)"))
                       .choice(QStringLiteral("dialect"),
                               {QStringLiteral("matrix"), QStringLiteral("appshell")},
                               QStringLiteral("the folder list to look in (matrix unless given)"))
                       .dataOption()
                       .jsonOption()
                       .operandCount(1, 1);
               },
               [](const CommandLine &l) { return runGet(namesArgs(l)); }});
    to.append({QStringLiteral("names learn"),
               [] {
                   return CommandLine(QStringLiteral("names learn"), QStringLiteral("FILE"),
                                      QStringLiteral("add the names the menu's comments give that "
                                                     "the lists lack"))
                       .flag(QStringLiteral("dry-run"),
                             QStringLiteral("print them and write nothing"))
                       .dataOption()
                       .jsonOption()
                       .operandCount(1, 1);
               },
               [](const CommandLine &l) { return runLearn(namesArgs(l)); }});
}
