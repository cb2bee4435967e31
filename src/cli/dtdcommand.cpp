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

// What runDtd needs from the parsed line, with the file split from the operands that follow it.
struct DtdArgs
{
    QString file;
    QString action;
    // Without the file: for set, element 0 is the identifier and element 1 the text.
    QStringList operands;
    QString lang;
    QString dataDir;
    bool json = false;
};

// For failed steps; unkeyedCode is handed on for a message that carries no key. Refusals that are
// a plain Message take the overload below.
int fail(const QString &subject, const Status &status, int unkeyedCode = 2)
{
    return cli::fail(subject, status, unkeyedCode);
}

int fail(const QString &subject, const Message &message)
{
    return cli::fail(subject, message);
}

// "qtn_x" and "&qtn_x;" both name the entity qtn_x.
QString identifierOf(const QString &id)
{
    // The length test leaves a bare "&;" as it is, because there is no name inside; "&a;" has
    // length 3 and gives "a".
    if (id.size() > 2 && id.startsWith(u'&') && id.endsWith(u';'))
        return id.mid(1, id.size() - 2);
    return id;
}

// Tells two mistakes apart: text that is no language code, and a valid code this menu has no
// language for. On success the value is an index into the catalogue.
Result<int> languageOf(const DtdCatalog &catalog, const QString &code)
{
    if (!DtdCatalog::isLanguageCode(code))
        return Result<int>::failure(Message(msg::CliNotALanguageCode, code));
    const int index = catalog.indexOf(code);
    if (index < 0)
        return Result<int>::failure(Message(msg::CliNoLanguage, code));
    return index;
}

// archive: the zip the languages came from, shown as their path (their
// extracted copies go when the command ends).
int list(const DtdCatalog &catalog, bool json, const QString &archive)
{
    // For a zip each language shows the archive's path, since the path in the catalogue points to
    // a temporary copy.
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

// Runs all four actions: the checks and the opening are shared, then list, get and set each return
// from their own block and add-lang is what remains.
int runDtd(const cli::CommandLine &line, const QString &action)
{
    DtdArgs args;
    args.file = line.positional(0);
    args.action = action;
    args.operands = line.positional().mid(1);
    // Empty for the actions that do not declare --lang.
    args.lang = line.value(QStringLiteral("lang"));
    args.dataDir = line.value(QStringLiteral("data"));
    args.json = line.isSet(QStringLiteral("json"));
    // Refused before the file is opened, because set has no default language to fall back on,
    // unlike get.
    if (action == QLatin1String("set") && args.lang.isEmpty())
        return fail(line.path(), Message(msg::CliNeedsOption, QStringLiteral("--lang")));
    const QString &file = args.file;

    // FILE is read as ls reads it: a menu file, a folder searched for the
    // phone's menu, or a zip whose languages are read from inside (there
    // they can be listed and read, not changed in place).
    const opening::OpenTarget target = opening::resolveOpenPath(args.file);
    const bool archive = target.route == opening::OpenRoute::ZipArchive;
    if (target.route == opening::OpenRoute::Missing)
        return fail(file, Message(msg::FileNotFound, file));
    if (target.route != opening::OpenRoute::MenuFile &&
        target.route != opening::OpenRoute::FolderMenu && !archive)
        return fail(file, Message(msg::CliHoldsNoMenu));
    // Also before opening: set and add-lang save in place, and a zip's languages are only read
    // from extracted copies.
    if (archive && args.action != QLatin1String("list") && args.action != QLatin1String("get"))
        return fail(file, Message(msg::CliArchiveLanguagesFixed, file));

    // Owns the session, so the session, document and catalogue references below are valid only
    // while it lives.
    cli::CommandSession command(args.dataDir);
    Session &session = command.session();
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return fail(file, opened.status, archive ? 1 : 2);
    if (!opened.menuOpened)
        return fail(file, Message(msg::CliHoldsNoMenu));
    const MenuDocument &doc = session.document();
    const QString menuFile = archive ? args.file : doc.path();
    // Text without any menu folder (an empty or binary file) is no menu
    // whose languages could be listed; a damaged menu still has them.
    const RootDiagnosis root = MenuScanner::diagnoseRoot(doc);
    // Comes before the language check, so that text which is no menu is reported as such and not
    // as a language problem.
    if (root.problem == RootDiagnosis::Problem::EmptyText ||
        root.problem == RootDiagnosis::Problem::NoRoot)
        return fail(file, Status::failure(root.message()), 1);
    if (!opened.languages)
        return fail(file, opened.languages);
    // Refers to the session's catalogue, so it shows the edits made through the session further
    // down.
    const DtdCatalog &catalog = session.dtd();

    if (args.action == QLatin1String("list"))
        return list(catalog, args.json, archive ? args.file : QString());

    if (args.action == QLatin1String("get")) {
        // --lang, when given, replaces the default index. Only a menu without a default language
        // and no --lang given reaches the refusal below with a negative index.
        int index = catalog.defaultLanguageIndex();
        if (!args.lang.isEmpty()) {
            auto chosen = languageOf(catalog, args.lang);
            if (!chosen)
                return fail(file, chosen.status());
            index = chosen.value();
        }
        if (index < 0)
            return fail(file, Message(msg::CliNoLanguages));
        const QString id = identifierOf(args.operands[0]);
        const auto text = catalog.findEntity(index, id);
        if (!text)
            return fail(file, Message(msg::CliNotDeclared, id, catalog.language(index).number));
        cli::out(*text + QLatin1Char('\n'));
        return 0;
    }

    if (args.action == QLatin1String("set")) {
        auto chosen = languageOf(catalog, args.lang);
        if (!chosen)
            return fail(file, chosen.status());
        const QString id = identifierOf(args.operands[0]);
        // Trimming is only for the test; the identifier is handed on as typed.
        if (id.trimmed().isEmpty())
            return fail(file, Message(msg::CliEmptyIdentifier));
        // Changes the text in the session; the language file is written by the save that follows,
        // so a refused text leaves the file alone.
        if (const Status set = session.setEntityText(chosen.value(), id, args.operands[1]); !set)
            return fail(file, set);
        if (const Status saved = session.saveLanguagesInPlace(); !saved)
            return fail(file, saved, 1);
        cli::out(catalog.language(chosen.value()).path + QLatin1Char('\n'));
        return 0;
    }

    // add-lang: the new file goes where the next opening looks for it (the
    // session puts a new language into the menu's language folder).
    const auto added = session.addNewLanguage(args.operands[0]);
    if (!added)
        return fail(file, added.status());
    if (added.value() < 0)
        return fail(file, Message(msg::CliEmptyLanguageNumber));
    const QString path = catalog.language(added.value()).path;
    const QString number = catalog.language(added.value()).number;
    // Checked after the language was added, when its path is known, and before the save that would
    // write to that path.
    if (QFileInfo::exists(path))
        return fail(path, Message(msg::CliAlreadyExists));
    if (const Status saved = session.saveLanguagesInPlace(); !saved)
        return fail(path, saved, 1);
    cli::out(
        QStringLiteral("%1\t%2\t%3\n").arg(number, DtdCatalog::languageDisplayName(number), path));
    return 0;
}

void cli::addDtdCommands(QList<Command> &to)
{
    // One row for each action. count is the number of operands after FILE, and a null lang means
    // the action has no --lang option.
    const struct
    {
        const char *action;
        const char *operands;
        const char *summary;
        int count;
        bool json;
        const char *lang;
    } actions[] = {
        {"list", "FILE", "the DTD languages of a menu file, folder or zip", 0, true, nullptr},
        {"get", "FILE ID", "an entity's text", 1, false, "the language (else the default one)"},
        {"set", "FILE ID TEXT", "an entity's text set and its language file written", 2, false,
         "the language (needed)"},
        {"add-lang", "FILE CODE", "a new language file beside the menu's languages", 1, false,
         nullptr},
    };
    for (const auto &a : actions) {
        const QString action = QString::fromLatin1(a.action);
        // The row is captured by copy because the table is gone when the declaration is built; its
        // pointers stay valid, as they point to string literals.
        to.append({QStringLiteral("dtd ") + action,
                   [a, action] {
                       CommandLine line(QStringLiteral("dtd ") + action,
                                        QString::fromLatin1(a.operands),
                                        QString::fromLatin1(a.summary));
                       // The 1 is for FILE: set has count 2 and so takes exactly 3 operands.
                       // runDtd indexes its operands without checking and relies on this.
                       line.dataOption().operandCount(1 + a.count, 1 + a.count);
                       if (a.json)
                           line.jsonOption();
                       if (a.lang)
                           line.value(QStringLiteral("lang"), QStringLiteral("CODE"),
                                      QString::fromLatin1(a.lang));
                       return line;
                   },
                   [action](const CommandLine &l) { return runDtd(l, action); }, 1});
    }
}
