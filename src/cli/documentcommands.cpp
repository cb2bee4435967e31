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

const char *kNewUsage = "usage: quillon-cli new OUT_FOLDER --dialect matrix|appshell "
                        "[--lang CODE]... [--with-hidden-list] [--data DIR]";
const char *kConvertUsage = "usage: quillon-cli convert FILE --to matrix|appshell [--out PATH] "
                            "[--dry-run] [--keep-hidden] [--data DIR]";
const char *kInfoUsage = "usage: quillon-cli info FILE [--json] [--data DIR]";
const char *kCleanUsage = "usage: quillon-cli clean FILE --list [--json] [--data DIR]\n"
                          "       quillon-cli clean FILE --apply [--category N]... [--entry K]... "
                          "[--data DIR]\n"
                          "categories: 0 missing flag, 1 hidden flag, 2 system or hidden UID, "
                          "3 unnamed application, 4 comment";
const char *kDtdFilesUsage = "usage: quillon-cli dtd FILE remove-lang CODE --delete-file "
                             "[--data DIR] | add-file CODE PATH [--data DIR]";

// A refusal or failure: its message and the exit code.
struct Failure
{
    QString message;
    int code = 2;
};

int fail(const QString &command, const Failure &f)
{
    QString message = f.message;
    message.replace(QLatin1String("\r\n"), QLatin1String(" "));
    message.replace(u'\r', u' ');
    cli::err(command + QStringLiteral(": ") + message);
    return f.code;
}

// Options with values, flags and positionals, in the order given.
struct Parsed
{
    QStringList positional;
    QMultiHash<QString, QString> values;
    QSet<QString> flags;
    QString error;

    QString value(const QString &name) const { return values.value(name); }
    QStringList all(const QString &name) const
    {
        QStringList v = values.values(name);
        std::reverse(v.begin(), v.end());
        return v;
    }
};

Parsed parse(QStringList args, const QStringList &withValue, const QStringList &flags)
{
    Parsed p;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (withValue.contains(a)) {
            if (args.isEmpty()) {
                p.error = QStringLiteral("%1 needs a value").arg(a);
                return p;
            }
            p.values.insert(a, args.takeFirst());
        } else if (flags.contains(a)) {
            p.flags.insert(a);
        } else if (a.startsWith(QLatin1String("--"))) {
            p.error = QStringLiteral("unknown option %1").arg(a);
            return p;
        } else {
            p.positional << a;
        }
    }
    return p;
}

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
    const opening::OpenTarget target = opening::resolveOpenPath(file);
    if (target.route == opening::OpenRoute::Missing)
        return Failure{QStringLiteral("Файл не найден: \"%1\"").arg(file)};
    if (target.route != opening::OpenRoute::MenuFile &&
        target.route != opening::OpenRoute::FolderMenu)
        return Failure{QStringLiteral("\"%1\" не файл меню и не содержит его").arg(file)};
    const OpenReport opened = command.open(target);
    if (!opened.status)
        return Failure{opened.status.error(), 1};
    if (!opened.menuOpened)
        return Failure{QStringLiteral("\"%1\" не файл меню и не содержит его").arg(file)};
    if (!opened.languages)
        return Failure{opened.languages.error()};
    return std::nullopt;
}

// Everything under folder (itself included), to tell afterwards what a
// failed command made.
QSet<QString> entriesUnder(const QString &folder)
{
    QSet<QString> entries;
    if (!QFileInfo::exists(folder))
        return entries;
    entries.insert(QDir(folder).absolutePath());
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.insert(QFileInfo(it.next()).absoluteFilePath());
    return entries;
}

// Removes what was made under folder since before was taken, deepest first.
void removeMadeSince(const QString &folder, const QSet<QString> &before)
{
    QStringList made;
    for (const QString &e : entriesUnder(folder)) {
        if (!before.contains(e))
            made << e;
    }
    std::sort(made.begin(), made.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &e : made) {
        if (QFileInfo(e).isDir())
            QDir().rmdir(e);
        else
            QFile::remove(e);
    }
}

QString menuPathUnder(const QString &folder, MenuDialect dialect)
{
    const QString relative = dialect == MenuDialect::Matrix
                                 ? QStringLiteral("Private/200113dd/content/matrixmenudata.xml")
                                 : QStringLiteral("Private/101f4cd2/content/appshelldata.xml");
    return platform::resolvePath(folder, relative, platform::EntryType::Any);
}

} // namespace

int runNewFile(const QStringList &args)
{
    const QString cmd = QStringLiteral("new");
    const Parsed p = parse(
        args, {QStringLiteral("--dialect"), QStringLiteral("--lang"), QStringLiteral("--data")},
        {QStringLiteral("--with-hidden-list")});
    if (!p.error.isEmpty() || p.positional.size() != 1)
        return fail(cmd, {p.error.isEmpty() ? QString::fromLatin1(kNewUsage)
                                            : p.error + u'\n' + QString::fromLatin1(kNewUsage)});
    const auto dialect = dialectNamed(p.value(QStringLiteral("--dialect")));
    if (!dialect)
        return fail(cmd, {QString::fromLatin1(kNewUsage)});
    newfile::Request request;
    request.dialect = *dialect;
    request.writeHiddenList = p.flags.contains(QStringLiteral("--with-hidden-list"));
    QStringList codes;
    for (const QString &lang : p.all(QStringLiteral("--lang"))) {
        const auto code = newfile::checkTypedNumber(lang);
        if (!code || code.value().isEmpty())
            return fail(cmd, {code ? QStringLiteral("the language number is empty")
                                   : code.error() + QStringLiteral(": ") + lang});
        if (codes.contains(code.value()))
            return fail(cmd, {messages::render(Message(msg::NewFileDuplicateLanguage, code.value()),
                                               MessageLanguage::English)});
        codes << code.value();
        request.languages.append({code.value(), {}});
    }

    const QString out = QDir(p.positional.first()).absolutePath();
    if (const QString existing = menuPathUnder(out, *dialect); !existing.isEmpty())
        return fail(cmd, {QStringLiteral("\"%1\" already exists").arg(existing)});
    if (QFileInfo::exists(out) && !QFileInfo(out).isDir())
        return fail(cmd, {QStringLiteral("\"%1\" is no folder").arg(out)});

    Session session;
    session.applySettings(
        settingsfile::loadSettings(dataFolderOf(p.value(QStringLiteral("--data"))),
                                   settingsfile::Machine())
            .settings);
    if (auto made = session.newFile(request); !made)
        return fail(cmd, {made.error(), 1});
    const QSet<QString> before = entriesUnder(out);
    const saving::SaveReport saved =
        session.save(saving::SaveForm::FolderStructure, out, QString());
    if (!saved.status || !saved.failures.isEmpty()) {
        removeMadeSince(out, before);
        QList<Message> why = saved.failures;
        if (!saved.status)
            why.prepend(saved.status.message());
        return fail(cmd, {messages::renderAll(why, QStringLiteral("; ")), 1});
    }
    cli::out(saved.path + u'\n');
    return 0;
}

// What a conversion drops, one line each, in the command line's words.
QStringList dropLines(const conversion::Drops &d)
{
    QStringList out;
    for (const auto &[word, n] : d.flagWords)
        out << QStringLiteral("%1 flags=\"%2\"").arg(n).arg(word);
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
        if (n > 0)
            out << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    }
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
    for (QDir up = dir;;) {
        if (up.dirName().compare(QLatin1String("Private"), Qt::CaseInsensitive) == 0) {
            const QString existing = platform::resolveName(up.path(), QStringLiteral("10202be9"));
            return existing.isEmpty() ? up.filePath(QStringLiteral("10202be9")) : existing;
        }
        if (!up.cdUp())
            break;
    }
    return dir.path();
}

int runConvert(const QStringList &args)
{
    const QString cmd = QStringLiteral("convert");
    const Parsed p =
        parse(args, {QStringLiteral("--to"), QStringLiteral("--out"), QStringLiteral("--data")},
              {QStringLiteral("--dry-run"), QStringLiteral("--keep-hidden")});
    const auto to = dialectNamed(p.value(QStringLiteral("--to")));
    if (!p.error.isEmpty() || p.positional.size() != 1 || !to)
        return fail(cmd, {QString::fromLatin1(kConvertUsage)});
    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    const QString source = session.document().path();
    if (session.document().dialect() == *to)
        return fail(
            cmd,
            {QStringLiteral("\"%1\" is already %2").arg(source, p.value(QStringLiteral("--to")))});
    // What goes is said before anything is written, and is all a dry run does.
    const auto drops = session.conversionDrops();
    if (!drops)
        return fail(cmd, {drops.error(), 1});
    const bool dryRun = p.flags.contains(QStringLiteral("--dry-run"));
    const QStringList lost = dropLines(drops.value());
    cli::err(lost.isEmpty()
                 ? QStringLiteral("convert: nothing is removed")
                 : QStringLiteral("convert: %1: %2")
                       .arg(dryRun ? QStringLiteral("would remove") : QStringLiteral("removes"),
                            lost.join(QStringLiteral(", "))));
    const bool keepHidden = p.flags.contains(QStringLiteral("--keep-hidden"));
    const auto converted = dryRun ? Result<Message>(Message()) : session.convert(keepHidden);
    if (!converted)
        return fail(cmd, {converted.error(), 1});
    const QString target = p.values.contains(QStringLiteral("--out"))
                               ? QFileInfo(p.value(QStringLiteral("--out"))).absoluteFilePath()
                           : dryRun ? conversion::convertedPath(source, *to)
                                    : session.document().path();
    const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
    if (QFileInfo(target).canonicalFilePath() == sourceCanonical || target == source)
        return fail(
            cmd,
            {QStringLiteral("\"%1\" is the file converted; choose another --out").arg(target)});
    if (QFileInfo::exists(target))
        return fail(cmd, {QStringLiteral("\"%1\" already exists").arg(target)});
    const QString keptPath =
        keepHidden && drops.value().hiddenEntries > 0
            ? QDir(hiddenFolderFor(target)).filePath(conversion::kOldHiddenFileName)
            : QString();
    if (!keptPath.isEmpty() && QFileInfo::exists(keptPath))
        return fail(cmd, {QStringLiteral("\"%1\" already exists").arg(keptPath)});
    if (dryRun)
        return 0;
    if (Status written = textcodec::writeFileAtomically(
            target, saving::menuFileBytes(session.document().text()));
        !written)
        return fail(cmd, {written.error(), 1});
    if (!keptPath.isEmpty()) {
        QDir().mkpath(QFileInfo(keptPath).absolutePath());
        if (Status kept = textcodec::writeFileAtomically(
                keptPath, HiddenUidList::toByteForm(session.keptHiddenList()));
            !kept)
            return fail(cmd, {kept.error(), 1});
        cli::err(QStringLiteral("convert: the replaced hidden-UID list is kept in %1")
                     .arg(QDir::toNativeSeparators(keptPath)));
    }
    cli::out(target + u'\n');
    return 0;
}

int runInfo(const QStringList &args)
{
    const QString cmd = QStringLiteral("info");
    const Parsed p = parse(args, {QStringLiteral("--data")}, {QStringLiteral("--json")});
    if (!p.error.isEmpty() || p.positional.size() != 1)
        return fail(cmd, {QString::fromLatin1(kInfoUsage)});
    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    const fileinfo::Counts c = session.fileInfo();
    if (p.flags.contains(QStringLiteral("--json"))) {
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

int runClean(const QStringList &args)
{
    const QString cmd = QStringLiteral("clean");
    const Parsed p = parse(
        args, {QStringLiteral("--category"), QStringLiteral("--entry"), QStringLiteral("--data")},
        {QStringLiteral("--list"), QStringLiteral("--apply"), QStringLiteral("--json")});
    const bool list = p.flags.contains(QStringLiteral("--list"));
    const bool apply = p.flags.contains(QStringLiteral("--apply"));
    const QStringList categories = p.all(QStringLiteral("--category"));
    const QStringList entryNumbers = p.all(QStringLiteral("--entry"));
    if (!p.error.isEmpty() || p.positional.size() != 1 || list == apply ||
        (apply && categories.isEmpty() && entryNumbers.isEmpty()) ||
        (list && (!categories.isEmpty() || !entryNumbers.isEmpty())))
        return fail(cmd, {QString::fromLatin1(kCleanUsage)});

    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    const bool all[cleaning::kCategoryCount] = {true, true, true, true, true};
    const QList<cleaning::Entry> entries = session.scanForCleaning(all);

    if (list) {
        if (p.flags.contains(QStringLiteral("--json"))) {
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
        for (int k = 0; k < entries.size(); ++k)
            cli::out(QStringLiteral("%1\t%2\t%3\t%4\n")
                         .arg(k)
                         .arg(entries[k].category)
                         .arg(messages::render(entries[k].detail, MessageLanguage::English),
                              entries[k].text));
        return 0;
    }

    QSet<int> chosen;
    for (const QString &c : categories) {
        bool ok = false;
        const int category = c.toInt(&ok);
        if (!ok || category < 0 || category >= cleaning::kCategoryCount)
            return fail(cmd, {QStringLiteral("no category %1 (0-4)").arg(c)});
        for (int k = 0; k < entries.size(); ++k) {
            if (entries[k].category == category)
                chosen.insert(k);
        }
    }
    for (const QString &e : entryNumbers) {
        bool ok = false;
        const int k = e.toInt(&ok);
        if (!ok || k < 0 || k >= entries.size())
            return fail(
                cmd, {QStringLiteral("no entry %1 (the list has %2)").arg(e).arg(entries.size())});
        chosen.insert(k);
    }
    QList<int> order(chosen.begin(), chosen.end());
    std::sort(order.begin(), order.end());
    QList<cleaning::Entry> picked;
    for (int k : order)
        picked << entries[k];
    const auto cleaned = session.clean(picked);
    if (!cleaned)
        return fail(cmd, {cleaned.error(), 1});
    if (cleaned.value().count > 0) {
        if (Status saved = session.saveInPlace(); !saved)
            return fail(cmd, {saved.error(), 1});
    }
    cli::out(
        messages::render(cleaning::deletedMessage(cleaned.value().count), MessageLanguage::English)
            .section(u'\n', 0, 0) +
        u'\n');
    return 0;
}

int runDtdLanguageFiles(const QStringList &args)
{
    const QString cmd = QStringLiteral("dtd");
    const Parsed p = parse(args, {QStringLiteral("--data")}, {QStringLiteral("--delete-file")});
    const QString action = p.positional.value(1);
    const bool remove = action == QLatin1String("remove-lang");
    if (!p.error.isEmpty() || p.positional.size() != (remove ? 3 : 4))
        return fail(cmd, {QString::fromLatin1(kDtdFilesUsage)});
    // Without deleting the file the next opening finds the language again.
    if (remove && !p.flags.contains(QStringLiteral("--delete-file")))
        return fail(cmd, {QStringLiteral("remove-lang needs --delete-file: the language's file "
                                         "would bring it back at the next opening")});
    cli::CommandSession command(p.value(QStringLiteral("--data")));
    Session &session = command.session();
    if (auto failed = openSession(command, p.positional.first()))
        return fail(cmd, *failed);
    const DtdCatalog &dtd = session.dtd();
    const QString code = p.positional[2];

    // Both go through the session's language commands, then the save in
    // place writes the languages (and deletes a removed language's file).
    if (remove) {
        const int index = DtdCatalog::isLanguageCode(code) ? dtd.indexOf(code) : -1;
        if (index < 0)
            return fail(cmd, {QStringLiteral("the menu file has no language %1").arg(code)});
        const QString path = dtd.language(index).path;
        const auto removed = session.removeLanguage(index, true);
        if (!removed)
            return fail(cmd, {removed.error(), 1});
        if (!removed.value().fileProblem.isEmpty())
            return fail(
                cmd, {messages::render(removed.value().fileProblem, MessageLanguage::English), 1});
        if (Status saved = session.saveLanguagesInPlace(); !saved)
            return fail(cmd, {saved.error(), 1});
        cli::out(path + u'\n');
        return 0;
    }

    const QString source = p.positional[3];
    if (!QFileInfo(source).isFile())
        return fail(cmd, {QStringLiteral("Файл не найден: \"%1\"").arg(source)});
    const auto added = session.addLanguageFile(code, source);
    if (!added)
        return fail(cmd, {added.error()});
    if (added.value() < 0)
        return fail(cmd, {QStringLiteral("the language number is empty")});
    const DtdLanguage &l = dtd.language(added.value());
    if (QFileInfo::exists(l.path))
        return fail(cmd, {QStringLiteral("\"%1\" already exists").arg(l.path)});
    if (Status saved = session.saveLanguagesInPlace(); !saved)
        return fail(cmd, {saved.error(), 1});
    cli::out(QStringLiteral("%1\t%2\t%3\n")
                 .arg(l.number, DtdCatalog::languageDisplayName(l.number), l.path));
    return 0;
}
