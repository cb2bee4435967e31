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

int check(const QString &path, bool json)
{
    const auto result = languagepacks::checkPack(path);
    if (!result)
        return cli::fail(path, result.status(), 1);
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
        if (c.complete())
            text += QStringLiteral("complete\n");
        cli::out(text);
    }
    return c.complete() ? 0 : 1;
}

} // namespace

void cli::addLangCommands(QList<Command> &to)
{
    to.append({QStringLiteral("lang list"),
               [] {
                   return CommandLine(QStringLiteral("lang list"), QString(),
                                      QStringLiteral("the interface language packs of the data "
                                                     "folder"))
                       .dataOption()
                       .jsonOption()
                       .operandCount(0, 0);
               },
               [](const CommandLine &l) {
                   return list(l.value(QStringLiteral("data")), l.isSet(QStringLiteral("json")));
               }});
    to.append({QStringLiteral("lang check"),
               [] {
                   return CommandLine(QStringLiteral("lang check"), QStringLiteral("FILE.lng"),
                                      QStringLiteral("the keys a pack lacks or does not know "
                                                     "(exit 1 unless complete)"))
                       .dataOption()
                       .jsonOption()
                       .operandCount(1, 1);
               },
               [](const CommandLine &l) {
                   return check(l.positional(0), l.isSet(QStringLiteral("json")));
               }});
}
