// quillon-cli lang: the interface language packs of the data folder, and a
// check of one pack against the keys the program reads.
#include "cli/commands.h"
#include "cli/output.h"
#include "options/languagepack.h"
#include "platform/datafolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *kUsage = "usage: quillon-cli lang list [--data DIR] [--json]\n"
                     "       quillon-cli lang check FILE.lng [--json]";

// Prints the problem followed by the usage text and gives 2, which keeps wrong arguments apart
// from the 1 of a failed or incomplete check.
int usage(const QString &problem)
{
    cli::err(QStringLiteral("lang: %1\n%2").arg(problem, QString::fromLatin1(kUsage)));
    return 2;
}

// A pack is looked up by position as well as by name, so entries must stay in the order
// listEntries returned them; sorting or filtering first would pair a name with the wrong index.
int list(const QString &dataDir, bool json)
{
    const QString folder = platform::resolveDataFolder(dataDir);
    const QStringList entries = languagepacks::listEntries(folder);
    if (json) {
        QJsonArray arr;
        for (int i = 0; i < entries.size(); ++i) {
            arr.append(
                QJsonObject{{QStringLiteral("entry"), entries[i]},
                            {QStringLiteral("file"), languagepacks::packForEntry(i, entries[i])}});
        }
        cli::out(QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Indented)));
        return 0;
    }
    QString text;
    for (int i = 0; i < entries.size(); ++i) {
        const QString file = languagepacks::packForEntry(i, entries[i]);
        // The file column appears only when it adds something: an entry with no file, or with a
        // file of the same name, is printed alone. The JSON form gives the file value in every
        // case, even when empty.
        text += file.isEmpty() || file == entries[i]
                    ? entries[i] + QLatin1Char('\n')
                    : entries[i] + QStringLiteral("\t") + file + QLatin1Char('\n');
    }
    cli::out(text);
    return 0;
}

// The exit code is the verdict in both output forms: 0 for a complete pack, 1 for an incomplete
// one and also for one that could not be checked.
int check(const QString &path, bool json)
{
    const auto result = languagepacks::checkPack(path);
    if (!result) {
        cli::err(QStringLiteral("lang: %1").arg(result.error()));
        return 1;
    }
    const languagepacks::PackCheck &c = result.value();
    if (json) {
        cli::out(QString::fromUtf8(
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("encoding"), c.encoding},
                    {QStringLiteral("missing"), QJsonArray::fromStringList(c.missingKeys)},
                    {QStringLiteral("unknown"), QJsonArray::fromStringList(c.unknownKeys)},
                    {QStringLiteral("unknownSections"),
                     QJsonArray::fromStringList(c.unknownSections)},
                })
                .toJson(QJsonDocument::Indented)));
    } else {
        QString text = QStringLiteral("encoding: %1\n").arg(c.encoding);
        for (const QString &k : c.missingKeys)
            text += QStringLiteral("missing: %1\n").arg(k);
        for (const QString &k : c.unknownKeys)
            text += QStringLiteral("unknown: %1\n").arg(k);
        for (const QString &k : c.unknownSections)
            text += QStringLiteral("unknown section: %1\n").arg(k);
        // The same complete() call decides the exit code below, so this line and a result of 0 go
        // together.
        if (c.complete())
            text += QStringLiteral("complete\n");
        cli::out(text);
    }
    return c.complete() ? 0 : 1;
}

} // namespace

// Takes --json and --data from any position and collects everything else in rest. An unknown
// option therefore lands there too and is reported as an unexpected argument.
int runLang(const QStringList &rawArgs)
{
    QStringList args = rawArgs;
    bool json = false;
    QString dataDir;
    QStringList rest;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--data")) {
            if (args.isEmpty())
                return usage(QStringLiteral("--data needs a value"));
            dataDir = args.takeFirst();
        } else {
            rest.append(arg);
        }
    }
    // The word count must match exactly, so "list extra" or a check without a file drops through
    // to the usage error.
    if (rest.size() == 1 && rest[0] == QLatin1String("list"))
        return list(dataDir, json);
    if (rest.size() == 2 && rest[0] == QLatin1String("check"))
        return check(rest[1], json);
    return usage(rest.isEmpty() ? QStringLiteral("missing sub-command")
                                : QStringLiteral("unexpected arguments %1").arg(rest.join(u' ')));
}
