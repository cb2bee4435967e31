// quillon-cli new, convert, info, clean and the language-file actions of
// dtd (remove-lang, add-file): the whole-document commands, each over one
// Session as the editor's windows use it.
#include "base/textcodec.h"
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"
#include "localisation/languagelist.h"
#include "persistence/startup.h"
#include "platform/datafolder.h"
#include "platform/pathresolver.h"
#include "session/session.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// A refusal or failure: its message and the exit code.
// A message without a key yet takes code as its exit code.
struct Failure
{
    Message message;
    // For a message that has no key; a keyed one brings its own exit code, so this number is then
    // not what decides.
    int code = 2;
    // Not explicit, so a bare Message passed to fail() turns into a Failure with code 2, and a
    // braced pair such as {saved, 1} turns into one with its own code.
    Failure(Message m, int c = 2)
        : message(std::move(m))
        , code(c)
    {
    }
    // Has no default code: whoever passes on a failed step has to choose between 1 (the step
    // failed) and 2 (the value was refused).
    Failure(const Status &s, int c)
        : message(s.message())
        , code(c)
    {
    }
    // Goes through status(), so the value type of the failed result does not matter: runConvert
    // passes on results of two different types this way.
    template<typename T>
    Failure(const Result<T> &r, int c)
        : Failure(r.status(), c)
    {
    }
};

int fail(const QString &subject, const Failure &f)
{
    return cli::fail(subject, f.message, f.code);
}

// The parsed line as these commands read it ("--name" spelled out).
struct Parsed
{
    // A reference, so a Parsed must not outlive the command line it reads; each command keeps it
    // as a local variable.
    const cli::CommandLine &line;
    // A copy of the operands, which runDtdLanguageFiles can insert a word into while the parsed
    // line stays as it was.
    QStringList positional = line.positional();

    // mid(2) cuts off the two dashes, so "--data" looks up "data", the name as it was declared. A
    // name passed without dashes would lose its first two letters and find nothing.
    QString value(const QString &name) const { return line.value(name.mid(2)); }
    QStringList all(const QString &name) const { return line.values(name.mid(2)); }
    bool has(const QString &name) const { return line.isSet(name.mid(2)); }
};

// Matches the exact lower-case words that addDocumentCommands offers as choices. Other text, the
// empty value of an unset option included, gives nullopt, which both callers answer with
// CliNeedsOption.
std::optional<MenuDialect> dialectNamed(const QString &name)
{
    if (name == QLatin1String("matrix"))
        return MenuDialect::Matrix;
    if (name == QLatin1String("appshell"))
        return MenuDialect::Appshell;
    return std::nullopt;
}

QString dataFolderOf(const QString &dataDir)
{
    return platform::resolveDataFolder(dataDir);
}

// The session the editor would have after opening file, in the one way
// every command opens one (cli::CommandSession): settings and name lists of
// the data folder, the menu with its languages and hidden-UID companion.
std::optional<Failure> openSession(cli::CommandSession &command, const QString &file)
{
    // The route is decided from the path before anything is opened. Only a menu file or a folder
    // with a menu goes on; a zip is refused here, unlike in the dtd commands that list and read.
    const opening::OpenTarget target = opening::resolveOpenPath(file);
    if (target.route == opening::OpenRoute::Missing)
        return Failure{Message(msg::FileNotFound, file)};
    if (target.route != opening::OpenRoute::MenuFile &&
        target.route != opening::OpenRoute::FolderMenu)
        return Failure{Message(msg::CliHoldsNoMenu)};
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return Failure{opened.status, 1};
    // The open can succeed without a menu in the session, so this is asked separately from the
    // status; the callers go on to use session.document().
    if (!opened.menuOpened)
        return Failure{Message(msg::CliHoldsNoMenu)};
    // The languages report their own status: a menu can be open while its languages failed to
    // load. These commands stop then, so none of them edits or saves with incomplete languages.
    if (!opened.languages)
        return Failure{opened.languages, 2};
    return std::nullopt;
}

// Everything under folder (itself included), to tell afterwards what a
// failed command made.
QSet<QString> entriesUnder(const QString &folder)
{
    QSet<QString> entries;
    // A folder that does not exist yet gives an empty set, so the later comparison counts the
    // folder itself as made.
    if (!QFileInfo::exists(folder))
        return entries;
    // Entries are absolute paths, because the two snapshots are compared as plain strings in
    // removeMadeSince.
    entries.insert(QDir(folder).absolutePath());
    // Hidden and System are asked for explicitly, since QDir filters leave such entries out by
    // default and a leftover of that kind would keep its folder from being removed.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.insert(QFileInfo(it.next()).absoluteFilePath());
    return entries;
}

// Removes what was made under folder since before was taken, deepest first.
void removeMadeSince(const QString &folder, const QSet<QString> &before)
{
    // Whatever is found now and is missing from before; entries that were already there are not
    // touched.
    QStringList made;
    for (const QString &e : entriesUnder(folder)) {
        if (!before.contains(e))
            made << e;
    }
    // A path inside a folder is longer than the folder's own path, so sorting by length puts
    // contents ahead of their folder: "/o/Private/content" goes before "/o/Private". In the other
    // order rmdir would meet folders that are still full.
    std::sort(made.begin(), made.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &e : made) {
        // rmdir removes a folder only when it is empty, so one that still holds something stays.
        if (QFileInfo(e).isDir())
            QDir().rmdir(e);
        else
            QFile::remove(e);
    }
}

// The place of a dialect's menu inside a phone tree rooted at folder. runNewFile takes an empty
// result as "no such menu there yet".
QString menuPathUnder(const QString &folder, MenuDialect dialect)
{
    const QString relative = dialect == MenuDialect::Matrix
                                 ? QStringLiteral("Private/200113dd/content/matrixmenudata.xml")
                                 : QStringLiteral("Private/101f4cd2/content/appshelldata.xml");
    return platform::resolvePath(folder, relative, platform::EntryType::Any);
}

} // namespace

// Settles the options and the output path first, then builds the menu in the session, and only
// then writes. Until the save a refusal leaves the output folder as it was; after a failed save
// the entries that were added are taken away again.
int runNewFile(const cli::CommandLine &line)
{
    const QString cmd = QStringLiteral("new");
    const Parsed p{line};
    const auto dialect = dialectNamed(p.value(QStringLiteral("--dialect")));
    if (!dialect)
        return fail(cmd, Message(msg::CliNeedsOption, QStringLiteral("--dialect")));
    newfile::Request request;
    request.dialect = *dialect;
    request.writeHiddenList = p.has(QStringLiteral("--with-hidden-list"));
    QStringList codes;
    for (const QString &lang : p.all(QStringLiteral("--lang"))) {
        // The check's result is what gets compared and stored, not the text as typed, so two
        // spellings that it turns into the same number count as one language.
        const auto code = newfile::checkTypedNumber(lang);
        // Two refusals meet here: a number the check rejects brings the check's own message, and
        // one that passes but comes out empty gets CliEmptyLanguageNumber.
        if (!code || code.value().isEmpty())
            return fail(lang,
                        code ? Failure(Message(msg::CliEmptyLanguageNumber)) : Failure(code, 2));
        if (codes.contains(code.value()))
            return fail(cmd, Failure(Message(msg::NewFileDuplicateLanguage, code.value())));
        codes << code.value();
        request.languages.append({code.value(), {}});
    }

    // first() relies on operandCount(1, 1) in the declaration: the command runs only with exactly
    // one operand.
    const QString out = QDir(p.positional.first()).absolutePath();
    // Only a menu of the chosen dialect blocks the command. A folder that holds other things, even
    // a menu of the other dialect, is accepted.
    if (const QString existing = menuPathUnder(out, *dialect); !existing.isEmpty())
        return fail(existing, Message(msg::CliAlreadyExists));
    // A path that does not exist passes, as the save may create it; a file of that name is
    // refused.
    if (QFileInfo::exists(out) && !QFileInfo(out).isDir())
        return fail(out, Message(msg::CliNotAFolder));

    // A plain Session will do because no file is opened, but the settings of the data folder are
    // still applied before the menu is made.
    Session session;
    session.applySettings(
        settingsfile::loadSettings(dataFolderOf(p.value(QStringLiteral("--data"))),
                                   settingsfile::Machine())
            .settings);
    if (auto made = session.newFile(request); !made)
        return fail(cmd, {made, 1});
    // Has to be taken right before the save: what is added under out from here on is removed if
    // the save fails.
    const QSet<QString> before = entriesUnder(out);
    const saving::SaveReport saved =
        session.save(saving::SaveForm::FolderStructure, out, QString());
    // A save can return a good status and still list failures, so both are looked at. Either one
    // undoes the whole command instead of leaving half a folder structure.
    if (!saved.status || !saved.failures.isEmpty()) {
        removeMadeSince(out, before);
        QList<Message> why = saved.failures;
        // The overall reason goes in front of the individual failures, which are then joined with
        // "; " into one message.
        if (!saved.status)
            why.prepend(saved.status.message());
        QStringList shown;
        for (const Message &m : why)
            shown << cli::text(m);
        return fail(cmd, {windowText(shown.join(QStringLiteral("; "))), 1});
    }
    cli::out(saved.path + u'\n');
    return 0;
}

// What a conversion drops, one line each, in the command line's words.
QStringList dropLines(const conversion::Drops &d)
{
    // Stays empty when the conversion loses nothing, which runConvert reads as CliNothingRemoved.
    QStringList out;
    for (const auto &[word, n] : d.flagWords)
        out << QStringLiteral("%1 flags=\"%2\"").arg(n).arg(word);
    // Keeps a fixed order and pairs each count with its wording; a new kind of drop needs its line
    // here to be told.
    const std::pair<int, const char *> counted[] = {
        {d.ids, "id attributes"},
        {d.iconFiles, "icon_file values that become Menu.mif"},
        {d.skinIds, "skin ids that lose their 0x"},
        {d.positioned, "positioned attributes"},
        {d.romEntries, "romentry attributes"},
        {d.outsideComments, "comments outside the menu root"},
        {d.languages, "DTD languages closed"},
    };
    for (const auto &[n, what] : counted) {
        // Zero counts are left out, so a menu with 3 id attributes and nothing else to lose gives
        // the single line "3 id attributes".
        if (n > 0)
            out << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    }
    // Zero counts here, unlike above: a list with 0 entries is still replaced and is told, and a
    // negative number leaves the line out.
    if (d.hiddenEntries >= 0)
        out << QStringLiteral("the hidden-UID list (%1 entries) replaced by the template")
                   .arg(d.hiddenEntries);
    return out;
}

// Where the hidden-UID file of a menu at menuPath lives: the 10202be9 folder
// of the phone tree the menu lies in, else the menu's own folder.
QString hiddenFolderFor(const QString &menuPath)
{
    QDir dir = QFileInfo(menuPath).absoluteDir();
    // Climbs with a copy, so that dir still names the menu's own folder when no Private folder is
    // found. For /p/private/101f4cd2/content/appshelldata.xml it passes content and 101f4cd2,
    // stops at private and answers /p/private/10202be9.
    for (QDir up = dir;;) {
        if (up.dirName().compare(QLatin1String("Private"), Qt::CaseInsensitive) == 0) {
            // An existing folder is used under the name it has on disk; the fixed spelling is only
            // for a folder still to be made.
            const QString existing = platform::resolveName(up.path(), QStringLiteral("10202be9"));
            return existing.isEmpty() ? up.filePath(QStringLiteral("10202be9")) : existing;
        }
        // cdUp() returns false at the root, which ends the walk.
        if (!up.cdUp())
            break;
    }
    return dir.path();
}

// Opens the menu, tells what would be lost, converts in memory, checks the target paths and writes
// last. Every refusal about a path therefore comes before the first write.
int runConvert(const cli::CommandLine &line)
{
    const QString cmd = QStringLiteral("convert");
    const Parsed p{line};
    const auto to = dialectNamed(p.value(QStringLiteral("--to")));
    if (!to)
        return fail(cmd, Message(msg::CliNeedsOption, QStringLiteral("--to")));
    // The session belongs to this object, so it has to live as long as the session reference is
    // used.
    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    // Copied before the conversion, because the document's path is read again afterwards as the
    // default target and the two are compared.
    const QString source = session.document().path();
    if (session.document().dialect() == *to)
        return fail(cmd, Message(msg::CliAlreadyDialect, p.value(QStringLiteral("--to"))));
    // What goes is said before anything is written, and is all a dry run does.
    const auto drops = session.conversionDrops();
    if (!drops)
        return fail(cmd, {drops, 1});
    const bool dryRun = p.has(QStringLiteral("--dry-run"));
    const QStringList lost = dropLines(drops.value());
    cli::say(source, lost.isEmpty() ? Message(msg::CliNothingRemoved)
                                    : Message(dryRun ? msg::CliWouldRemove : msg::CliRemoves,
                                              lost.join(QStringLiteral(", "))));
    const bool keepHidden = p.has(QStringLiteral("--keep-hidden"));
    // A dry run puts an empty success in place of the conversion, so the session stays unconverted
    // and the checks below still run.
    const auto converted = dryRun ? Result<Message>(Message()) : session.convert(keepHidden);
    if (!converted)
        return fail(cmd, {converted, 1});
    // The target is --out when given. Otherwise a dry run works the name out with convertedPath,
    // since its document was not converted, and a real run takes the path the document has after
    // the conversion.
    const QString target = p.has(QStringLiteral("--out"))
                               ? QFileInfo(p.value(QStringLiteral("--out"))).absoluteFilePath()
                           : dryRun ? conversion::convertedPath(source, *to)
                                    : session.document().path();
    // The canonical form resolves links and "..", so another spelling of the source is recognised
    // too. It is empty for a target that does not exist, which then cannot match the source.
    const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
    if (QFileInfo(target).canonicalFilePath() == sourceCanonical || target == source)
        return fail(target, Message(msg::CliIsSameAsSource));
    // An existing file is refused, not overwritten, whether the name came from --out or was worked
    // out.
    if (QFileInfo::exists(target))
        return fail(target, Message(msg::CliAlreadyExists));
    // Needs both --keep-hidden and at least one entry. With 0 entries, or the negative count for
    // no list, the path stays empty and the steps below that depend on it are skipped.
    const QString keptPath =
        keepHidden && drops.value().hiddenEntries > 0
            ? QDir(hiddenFolderFor(target)).filePath(conversion::kOldHiddenFileName)
            : QString();
    if (!keptPath.isEmpty() && QFileInfo::exists(keptPath))
        return fail(keptPath, Message(msg::CliAlreadyExists));
    // The dry run ends only here, after the path checks, so it refuses the same targets as the
    // real run.
    if (dryRun)
        return 0;
    // The menu is written before the kept hidden list; if this write fails, the list is not
    // written either.
    if (Status written = textcodec::writeFileAtomically(
            target, saving::menuFileBytes(session.document().text()));
        !written)
        return fail(cmd, {written, 1});
    if (!keptPath.isEmpty()) {
        // The hidden-UID folder may not exist yet, as hiddenFolderFor also names one that is still
        // to be made.
        QDir().mkpath(QFileInfo(keptPath).absolutePath());
        if (Status kept = textcodec::writeFileAtomically(
                keptPath, HiddenUidList::toByteForm(session.keptHiddenList()));
            !kept)
            return fail(cmd, {kept, 1});
        cli::say(source, Message(msg::CliHiddenListKept, QDir::toNativeSeparators(keptPath)));
    }
    cli::out(target + u'\n');
    return 0;
}

// Opens the file, has the session count it and prints the counts, either as raw numbers in JSON or
// as the rendered message. The text is rendered in English whatever language the settings name.
int runInfo(const cli::CommandLine &line)
{
    const QString cmd = QStringLiteral("info");
    const Parsed p{line};

    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    const fileinfo::Counts c = session.fileInfo();
    if (p.has(QStringLiteral("--json"))) {
        const QJsonObject o{
            {QStringLiteral("filetype"), c.kindName()},  {QStringLiteral("folders"), c.folders},
            {QStringLiteral("shortcuts"), c.shortcuts},  {QStringLiteral("hidden"), c.hidden},
            {QStringLiteral("missing"), c.missing},      {QStringLiteral("bytes"), c.bytes},
            {QStringLiteral("kilobytes"), c.kilobytes()}};
        cli::out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return 0;
    }
    cli::out(messages::render(c.message(), MessageLanguage::English) + u'\n');
    return 0;
}

// Either lists the entries that can be cleaned or deletes chosen ones and saves. Contradicting
// options are refused before the file is opened.
int runClean(const cli::CommandLine &line)
{
    const QString cmd = QStringLiteral("clean");
    const Parsed p{line};
    const bool list = p.has(QStringLiteral("--list"));
    const bool apply = p.has(QStringLiteral("--apply"));
    const QStringList categories = p.all(QStringLiteral("--category"));
    const QStringList entryNumbers = p.all(QStringLiteral("--entry"));
    // Equal means both were given or neither was, and list tells which: true gives "not together",
    // false gives "one is needed".
    if (list == apply)
        return fail(cmd, list ? Message(msg::CliOptionsTogether, QStringLiteral("--list"),
                                        QStringLiteral("--apply"))
                              : Message(msg::CliNeedsOption, QStringLiteral("--list | --apply")));
    if (apply && categories.isEmpty() && entryNumbers.isEmpty())
        return fail(cmd, Message(msg::CliCleanNeedsChoice));
    // A listing shows all entries, so a choice makes no sense with it. When both kinds were given,
    // --category is the one named.
    if (list && (!categories.isEmpty() || !entryNumbers.isEmpty()))
        return fail(cmd, Message(msg::CliOptionsTogether, QStringLiteral("--list"),
                                 categories.isEmpty() ? QStringLiteral("--entry")
                                                      : QStringLiteral("--category")));

    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    // One switch for each category. If kCategoryCount grew, the added elements would be false
    // without an error and their entries would not be scanned; if it shrank, this would not
    // compile.
    const bool all[cleaning::kCategoryCount] = {true, true, true, true, true};
    // The index in this list is the number --list prints and --entry takes. Listing and applying
    // both scan with all categories on, so the numbers fit as long as the menu was not changed in
    // between.
    const QList<cleaning::Entry> entries = session.scanForCleaning(all);

    if (list) {
        if (p.has(QStringLiteral("--json"))) {
            QJsonArray array;
            for (int k = 0; k < entries.size(); ++k)
                array.append(
                    QJsonObject{{QStringLiteral("entry"), k},
                                {QStringLiteral("category"), entries[k].category},
                                {QStringLiteral("tag"), entries[k].text},
                                {QStringLiteral("name"),
                                 messages::render(entries[k].detail, MessageLanguage::English)}});
            cli::out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
            return 0;
        }
        // Name and tag go into one arg() call, which fills both places at once; in separate calls
        // a "%4" inside a name would be taken for the next place.
        for (int k = 0; k < entries.size(); ++k)
            cli::out(QStringLiteral("%1\t%2\t%3\t%4\n")
                         .arg(k)
                         .arg(entries[k].category)
                         .arg(messages::render(entries[k].detail, MessageLanguage::English),
                              entries[k].text));
        return 0;
    }

    // A set, so an entry that was chosen by its category and by its number as well is picked once.
    QSet<int> chosen;
    for (const QString &c : categories) {
        bool ok = false;
        const int category = c.toInt(&ok);
        // Refuses text that is no number as well as a number outside the categories. A valid
        // category without entries is accepted and adds nothing.
        if (!ok || category < 0 || category >= cleaning::kCategoryCount)
            return fail(cmd, Message(msg::CliNoCategory, c));
        for (int k = 0; k < entries.size(); ++k) {
            if (entries[k].category == category)
                chosen.insert(k);
        }
    }
    for (const QString &e : entryNumbers) {
        bool ok = false;
        const int k = e.toInt(&ok);
        // Valid numbers run from 0 to one less than the size; with an empty list each number is
        // refused.
        if (!ok || k < 0 || k >= entries.size())
            return fail(cmd, Message(msg::CliNoEntry, e, int(entries.size())));
        chosen.insert(k);
    }
    // A QSet has no defined order, so the numbers are sorted to hand the entries over in scan
    // order: 7, 2 and 5 become 2, 5, 7.
    QList<int> order(chosen.begin(), chosen.end());
    std::sort(order.begin(), order.end());
    QList<cleaning::Entry> picked;
    for (int k : order)
        picked << entries[k];
    const auto cleaned = session.clean(picked);
    if (!cleaned)
        return fail(cmd, {cleaned, 1});
    // The file is written only when something was deleted; with a count of 0 it stays untouched
    // and the command still succeeds.
    if (cleaned.value().count > 0) {
        if (Status saved = session.saveInPlace(); !saved)
            return fail(cmd, {saved, 1});
    }
    // Only the first line of the message is printed, so the output is one line even if the message
    // has more.
    cli::out(
        messages::render(cleaning::deletedMessage(cleaned.value().count), MessageLanguage::English)
            .section(u'\n', 0, 0) +
        u'\n');
    return 0;
}

// Runs both language-file commands: they share the opening and the operand layout and differ in
// the session call and in what is printed.
int runDtdLanguageFiles(const cli::CommandLine &line, bool remove)
{
    const QString cmd = line.path();
    Parsed p{line};
    // Puts the action back behind the file, so FILE CODE PATH becomes FILE, add-file, CODE, PATH.
    // The fixed positions 2 (code) and 3 (path) below count on this.
    p.positional.insert(1, remove ? QStringLiteral("remove-lang") : QStringLiteral("add-file"));
    // Without deleting the file the next opening finds the language again.
    if (remove && !p.has(QStringLiteral("--delete-file")))
        return fail(cmd, Message(msg::CliRemoveNeedsDeleteFile));
    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    // A reference to the session's own catalogue, so a language added through the session can be
    // looked up in it below.
    const DtdCatalog &dtd = session.dtd();
    const QString code = p.positional[2];

    // Both go through the session's language commands, then the save in
    // place writes the languages (and deletes a removed language's file).
    if (remove) {
        // Text that is no language code is not looked up at all and gets the same refusal as a
        // code the menu does not have.
        const int index = DtdCatalog::isLanguageCode(code) ? dtd.indexOf(code) : -1;
        if (index < 0)
            return fail(cmd, Message(msg::CliNoLanguage, code));
        // Copied first: after the removal this index no longer stands for the language, and the
        // path is still to be printed.
        const QString path = dtd.language(index).path;
        const auto removed = session.removeLanguage(index, true);
        if (!removed)
            return fail(cmd, {removed, 1});
        // The removal can succeed and still report a problem with the file; this stops the command
        // before the languages are saved.
        if (!removed.value().fileProblem.isEmpty())
            return fail(cmd, {Status::failure(removed.value().fileProblem), 1});
        if (Status saved = session.saveLanguagesInPlace(); !saved)
            return fail(cmd, {saved, 1});
        cli::out(path + u'\n');
        return 0;
    }

    const QString source = p.positional[3];
    // isFile() is false for a folder as well as for a missing path, so both get this refusal.
    if (!QFileInfo(source).isFile())
        return fail(source, Message(msg::FileNotFound, source));
    const auto added = session.addLanguageFile(code, source);
    if (!added)
        return fail(cmd, {added, 2});
    // A successful result with a negative index means that no language was added because the
    // number was empty.
    if (added.value() < 0)
        return fail(cmd, {Message(msg::CliEmptyLanguageNumber)});
    const DtdLanguage &l = dtd.language(added.value());
    // The path is known only once the language is in the catalogue, so the check comes after
    // adding and before saving, which would otherwise write over that file.
    if (QFileInfo::exists(l.path))
        return fail(l.path, Message(msg::CliAlreadyExists));
    if (Status saved = session.saveLanguagesInPlace(); !saved)
        return fail(cmd, {saved, 1});
    cli::out(QStringLiteral("%1\t%2\t%3\n")
                 .arg(l.number, DtdCatalog::languageDisplayName(l.number), l.path));
    return 0;
}

// Registers each command with a function that builds its declaration on demand and one that runs
// it. The run functions index operands and read options without checking again, so the operand
// counts and option names here must stay in step with them.
void cli::addDocumentCommands(QList<Command> &to)
{
    // The same two words dialectNamed() knows; a new dialect has to be added in both places. The
    // list is captured by copy because the declarations are built after this function has
    // returned.
    const QStringList dialects = {QStringLiteral("matrix"), QStringLiteral("appshell")};
    to.append({QStringLiteral("new"),
               [dialects] {
                   // The chain ends in a reference to a temporary. The lambda's deduced return
                   // type is a plain CommandLine, so a copy leaves it; a reference return type
                   // would dangle.
                   return CommandLine(QStringLiteral("new"), QStringLiteral("OUT_FOLDER"),
                                      QStringLiteral("a new menu in the phone's folder structure"))
                       .choice(QStringLiteral("dialect"), dialects,
                               QStringLiteral("the menu's dialect (needed)"))
                       .repeated(QStringLiteral("lang"), QStringLiteral("CODE"),
                                 QStringLiteral("a DTD language to make"))
                       .flag(QStringLiteral("with-hidden-list"),
                             QStringLiteral("write a hidden-UID file too"))
                       .dataOption()
                       .operandCount(1, 1);
               },
               runNewFile});
    to.append({QStringLiteral("convert"),
               [dialects] {
                   // "(needed)" is only help text here: a missing --to is refused by runConvert
                   // itself.
                   return CommandLine(QStringLiteral("convert"), QStringLiteral("FILE"),
                                      QStringLiteral("the menu in the other dialect; what it "
                                                     "cannot hold is told first"))
                       .choice(QStringLiteral("to"), dialects,
                               QStringLiteral("the dialect to convert to (needed)"))
                       .value(QStringLiteral("out"), QStringLiteral("PATH"),
                              QStringLiteral("where the converted menu goes"))
                       .flag(QStringLiteral("dry-run"),
                             QStringLiteral("tell what would be removed, write nothing"))
                       .flag(QStringLiteral("keep-hidden"),
                             QStringLiteral("keep the replaced hidden-UID list beside it"))
                       .dataOption()
                       .operandCount(1, 1);
               },
               runConvert});
    to.append({QStringLiteral("info"),
               [] {
                   return CommandLine(QStringLiteral("info"), QStringLiteral("FILE"),
                                      QStringLiteral("the menu's kind, folders, shortcuts, "
                                                     "hidden and missing items and size"))
                       .jsonOption()
                       .dataOption()
                       .operandCount(1, 1);
               },
               runInfo});
    to.append({QStringLiteral("clean"),
               [] {
                   // The category numbers in this text are the ones runClean accepts, 0 to 4, and
                   // have to follow the scan's categories.
                   return CommandLine(QStringLiteral("clean"), QStringLiteral("FILE"),
                                      QStringLiteral("entries to clean up (categories: 0 missing "
                                                     "flag, 1 hidden flag, 2 system or hidden "
                                                     "UID, 3 unnamed application, 4 comment)"))
                       .flag(QStringLiteral("list"), QStringLiteral("list the entries"))
                       .flag(QStringLiteral("apply"),
                             QStringLiteral("delete the chosen entries and save"))
                       .repeated(QStringLiteral("category"), QStringLiteral("N"),
                                 QStringLiteral("every entry of a category"))
                       .repeated(QStringLiteral("entry"), QStringLiteral("K"),
                                 QStringLiteral("one entry of the list"))
                       .jsonOption()
                       .dataOption()
                       .operandCount(1, 1);
               },
               runClean});
    // The 1 at the end of this entry is actionAt: the action is typed after the file, as in "dtd
    // FILE remove-lang CODE".
    to.append({QStringLiteral("dtd remove-lang"),
               [] {
                   return CommandLine(QStringLiteral("dtd remove-lang"),
                                      QStringLiteral("FILE CODE"),
                                      QStringLiteral("a language removed with its file"))
                       .flag(QStringLiteral("delete-file"),
                             QStringLiteral("delete the language's file (needed)"))
                       .dataOption()
                       .operandCount(2, 2);
               },
               [](const CommandLine &l) { return runDtdLanguageFiles(l, true); }, 1});
    to.append({QStringLiteral("dtd add-file"),
               [] {
                   // Three operands exactly, as the run function reads the source path from the
                   // last one.
                   return CommandLine(QStringLiteral("dtd add-file"),
                                      QStringLiteral("FILE CODE PATH"),
                                      QStringLiteral("a language file copied in as language CODE"))
                       .dataOption()
                       .operandCount(3, 3);
               },
               [](const CommandLine &l) { return runDtdLanguageFiles(l, false); }, 1});
}
