// quillon-cli save: opens a menu file, folder or zip as the editor does and
// saves it in one of the three forms without asking anything.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kUsage =
    QStringLiteral("usage: quillon-cli save SOURCE --form folder|zip|xml --to PATH [--data DIR]");

struct SaveArgs
{
    QString source;
    saving::SaveForm form = saving::SaveForm::FolderStructure;
    bool formGiven = false;
    QString to;
    QString dataDir;
};

int usageError(const QString &why)
{
    cli::err(QStringLiteral("save: ") + why + u'\n' + kUsage);
    return 2;
}

Result<SaveArgs> parseArgs(QStringList args)
{
    SaveArgs a;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--form") || arg == QLatin1String("--to") ||
            arg == QLatin1String("--data")) {
            if (args.isEmpty())
                return Result<SaveArgs>::failure(QStringLiteral("%1 needs a value").arg(arg));
            const QString value = args.takeFirst();
            if (arg == QLatin1String("--to")) {
                a.to = value;
                continue;
            }
            if (arg == QLatin1String("--data")) {
                a.dataDir = value;
                continue;
            }
            a.formGiven = true;
            if (value == QLatin1String("folder"))
                a.form = saving::SaveForm::FolderStructure;
            else if (value == QLatin1String("zip"))
                a.form = saving::SaveForm::ZipArchive;
            else if (value == QLatin1String("xml"))
                a.form = saving::SaveForm::PlainXml;
            else
                return Result<SaveArgs>::failure(QStringLiteral("unknown form %1").arg(value));
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Result<SaveArgs>::failure(QStringLiteral("unknown option %1").arg(arg));
        } else if (a.source.isEmpty()) {
            a.source = arg;
        } else {
            return Result<SaveArgs>::failure(QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (a.source.isEmpty() || !a.formGiven || a.to.isEmpty())
        return Result<SaveArgs>::failure(QStringLiteral("SOURCE, --form and --to are needed"));
    return a;
}

} // namespace

int runSave(const QStringList &rawArgs)
{
    auto parsed = parseArgs(rawArgs);
    if (!parsed)
        return usageError(parsed.error());
    const SaveArgs &args = parsed.value();

    // The DTD languages as the editor loads them: the files a zip brought
    // along (extracted into the temporary folder), else the language folders
    // beside the menu file.
    cli::CommandSession command(args.dataDir);
    // Saving needs no folder on show: the root is not scanned.
    const OpenReport opened =
        command.open(opening::resolveOpenPath(args.source), Session::View::None);
    if (!opened.status) {
        cli::err(QStringLiteral("save: ") + cli::oneLine(opened.status.error()));
        return 2;
    }
    if (!opened.menuOpened) {
        cli::err(QStringLiteral("save: ") + cli::holdsNoMenu(args.source));
        return 2;
    }
    // A language that cannot be read would be missing from the saved set.
    if (!opened.languages) {
        cli::err(QStringLiteral("save: ") + cli::oneLine(opened.languages.error()));
        return 2;
    }

    // The plain form puts a hidden-UID file that is due beside the XML.
    QString hiddenPath;
    if (args.form == saving::SaveForm::PlainXml) {
        const QString xml = saving::withDefaultExtension(args.to, QStringLiteral("xml"));
        hiddenPath = QDir(QFileInfo(xml).absolutePath()).filePath(HiddenUidList::kFileName);
    }
    const saving::SaveReport report = command.session().save(args.form, args.to, hiddenPath);
    if (!report.status.ok()) {
        cli::err(QStringLiteral("save: ") + cli::oneLine(report.status.error()));
        return 1;
    }
    cli::out(report.path + u'\n');
    if (report.keptEntries > 0)
        cli::err(QStringLiteral("save: kept %1 other entries of the archive as they were\n")
                     .arg(report.keptEntries));
    for (const Message &failure : report.failures)
        cli::err(QStringLiteral("save: ") +
                 cli::oneLine(messages::render(failure, MessageLanguage::English)));
    return report.failures.isEmpty() ? 0 : 1;
}
