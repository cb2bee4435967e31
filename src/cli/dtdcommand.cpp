// quillon-cli dtd: lists, reads and edits the localisation languages that
// belong to a menu file, writing changed language files back in place.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"
#include "platform/pathresolver.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kUsage = QStringLiteral(
    "usage: quillon-cli dtd FILE list [--json] | get ID [--lang CODE] | set ID TEXT --lang CODE"
    " | add-lang CODE [--data DIR]");

struct DtdArgs
{
    QString file;
    QString action;
    QStringList operands;
    QString lang;
    QString dataDir;
    bool json = false;
};

int fail(const QString &message, int code = 2)
{
    cli::err(QStringLiteral("dtd: ") + cli::oneLine(message));
    return code;
}

Result<DtdArgs> parseArgs(QStringList args)
{
    DtdArgs a;
    QStringList positional;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--lang") || arg == QLatin1String("--data")) {
            if (args.isEmpty())
                return Result<DtdArgs>::failure(QStringLiteral("%1 needs a value").arg(arg));
            (arg == QLatin1String("--lang") ? a.lang : a.dataDir) = args.takeFirst();
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Result<DtdArgs>::failure(QStringLiteral("unknown option %1").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.size() < 2)
        return Result<DtdArgs>::failure(kUsage);
    a.file = positional.takeFirst();
    a.action = positional.takeFirst();
    a.operands = positional;
    static const QList<std::pair<QString, qsizetype>> arity = {
        {QStringLiteral("list"), 0},
        {QStringLiteral("get"), 1},
        {QStringLiteral("set"), 2},
        {QStringLiteral("add-lang"), 1},
    };
    for (const auto &[name, count] : arity) {
        if (a.action == name) {
            if (a.operands.size() != count)
                return Result<DtdArgs>::failure(kUsage);
            if (name == QLatin1String("set") && a.lang.isEmpty())
                return Result<DtdArgs>::failure(QStringLiteral("set needs --lang CODE"));
            return a;
        }
    }
    return Result<DtdArgs>::failure(QStringLiteral("unknown action %1; %2").arg(a.action, kUsage));
}

// "qtn_x" and "&qtn_x;" both name the entity qtn_x.
QString identifierOf(const QString &id)
{
    if (id.size() > 2 && id.startsWith(u'&') && id.endsWith(u';'))
        return id.mid(1, id.size() - 2);
    return id;
}

Result<int> languageOf(const DtdCatalog &catalog, const QString &code)
{
    if (!DtdCatalog::isLanguageCode(code))
        return Result<int>::failure(
            QStringLiteral("\"%1\" is not a language number (two or three digits)").arg(code));
    const int index = catalog.indexOf(code);
    if (index < 0)
        return Result<int>::failure(QStringLiteral("the menu file has no language %1").arg(code));
    return index;
}

// archive: the zip the languages came from, shown as their path (their
// extracted copies go when the command ends).
int list(const DtdCatalog &catalog, bool json, const QString &archive)
{
    auto pathOf = [&](const DtdLanguage &lang) { return archive.isEmpty() ? lang.path : archive; };
    if (json) {
        QJsonArray array;
        for (const DtdLanguage &lang : catalog.languages()) {
            array.append(
                QJsonObject{{QStringLiteral("code"), lang.number},
                            {QStringLiteral("name"), DtdCatalog::languageDisplayName(lang.number)},
                            {QStringLiteral("path"), pathOf(lang)}});
        }
        cli::out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return 0;
    }
    for (const DtdLanguage &lang : catalog.languages()) {
        cli::out(QStringLiteral("%1\t%2\t%3\n")
                     .arg(lang.number, DtdCatalog::languageDisplayName(lang.number), pathOf(lang)));
    }
    return 0;
}

} // namespace

int runDtd(const QStringList &rawArgs)
{
    auto parsed = parseArgs(rawArgs);
    if (!parsed)
        return fail(parsed.error());
    const DtdArgs &args = parsed.value();

    // FILE is read as ls reads it: a menu file, a folder searched for the
    // phone's menu, or a zip whose languages are read from inside (there
    // they can be listed and read, not changed in place).
    const opening::OpenTarget target = opening::resolveOpenPath(args.file);
    const bool archive = target.route == opening::OpenRoute::ZipArchive;
    if (target.route == opening::OpenRoute::Missing)
        return fail(QStringLiteral("Файл не найден: \"%1\"").arg(args.file));
    if (target.route != opening::OpenRoute::MenuFile &&
        target.route != opening::OpenRoute::FolderMenu && !archive)
        return fail(cli::holdsNoMenu(args.file));
    if (archive && args.action != QLatin1String("list") && args.action != QLatin1String("get"))
        return fail(QStringLiteral("languages inside the archive \"%1\" cannot be changed in "
                                   "place; save it as a folder first (quillon-cli save %1 "
                                   "--form folder --to DIR)")
                        .arg(args.file));

    cli::CommandSession command(args.dataDir);
    Session &session = command.session();
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return fail(opened.status.error(), archive ? 1 : 2);
    if (!opened.menuOpened)
        return fail(cli::holdsNoMenu(args.file));
    const MenuDocument &doc = session.document();
    const QString menuFile = archive ? args.file : doc.path();
    // Text without any menu folder (an empty or binary file) is no menu
    // whose languages could be listed; a damaged menu still has them.
    const RootDiagnosis root = MenuScanner::diagnoseRoot(doc);
    if (root.problem == RootDiagnosis::Problem::EmptyText ||
        root.problem == RootDiagnosis::Problem::NoRoot)
        return fail(QStringLiteral("\"%1\": ").arg(args.file) +
                        messages::render(root.reason(), MessageLanguage::English),
                    1);
    if (!opened.languages)
        return fail(opened.languages.error());
    const DtdCatalog &catalog = session.dtd();

    if (args.action == QLatin1String("list"))
        return list(catalog, args.json, archive ? args.file : QString());

    if (args.action == QLatin1String("get")) {
        int index = catalog.defaultLanguageIndex();
        if (!args.lang.isEmpty()) {
            auto chosen = languageOf(catalog, args.lang);
            if (!chosen)
                return fail(chosen.error());
            index = chosen.value();
        }
        if (index < 0)
            return fail(QStringLiteral("the menu file has no DTD languages"));
        const QString id = identifierOf(args.operands[0]);
        const auto text = catalog.findEntity(index, id);
        if (!text)
            return fail(QStringLiteral("%1 is not declared in language %2")
                            .arg(id, catalog.language(index).number),
                        1);
        cli::out(*text + QLatin1Char('\n'));
        return 0;
    }

    if (args.action == QLatin1String("set")) {
        auto chosen = languageOf(catalog, args.lang);
        if (!chosen)
            return fail(chosen.error());
        const QString id = identifierOf(args.operands[0]);
        if (id.trimmed().isEmpty())
            return fail(QStringLiteral("the identifier is empty"));
        if (const Status set = session.setEntityText(chosen.value(), id, args.operands[1]); !set)
            return fail(set.error());
        if (const Status saved = session.saveLanguagesInPlace(); !saved)
            return fail(saved.error(), 1);
        cli::out(catalog.language(chosen.value()).path + QLatin1Char('\n'));
        return 0;
    }

    // add-lang: the new file goes where the next opening looks for it (the
    // session puts a new language into the menu's language folder).
    const auto added = session.addNewLanguage(args.operands[0]);
    if (!added)
        return fail(added.error());
    if (added.value() < 0)
        return fail(QStringLiteral("the language number is empty"));
    const QString path = catalog.language(added.value()).path;
    const QString number = catalog.language(added.value()).number;
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("\"%1\" already exists").arg(path));
    if (const Status saved = session.saveLanguagesInPlace(); !saved)
        return fail(saved.error(), 1);
    cli::out(
        QStringLiteral("%1\t%2\t%3\n").arg(number, DtdCatalog::languageDisplayName(number), path));
    return 0;
}
