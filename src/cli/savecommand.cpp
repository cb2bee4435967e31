// quillon-cli save: opens a menu file, folder or zip as the editor does and
// saves it in one of the three forms without asking anything.
#include "cli/commands.h"
#include "cli/output.h"
#include "localisation/dtdcatalog.h"
#include "persistence/opening.h"
#include "persistence/saving.h"
#include "persistence/tempfolders.h"
#include "platform/datafolder.h"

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

// Messages for a terminal: one line each.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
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

// The DTD languages as the editor loads them: the files a zip brought along
// (extracted into the temporary folder), else the language folders beside
// the menu file.
Result<QList<saving::DtdFile>> languagesOf(const opening::OpenResult &opened,
                                           const MenuDocument &document)
{
    DtdCatalog catalog;
    Status loaded;
    if (opened.replacesDtdList) {
        QList<DtdSource> sources;
        for (const QString &path : opened.dtdPaths)
            sources.append({QFileInfo(path).dir().dirName(), path});
        loaded = catalog.LoadDtdCatalog(sources);
    } else {
        loaded = catalog.LoadDtdCatalog(document.path(), document.dialect());
    }
    // A language that cannot be read would be missing from the saved set.
    if (!loaded)
        return Result<QList<saving::DtdFile>>::failure(loaded.error);
    QList<saving::DtdFile> dtds;
    for (const DtdLanguage &language : catalog.languages())
        dtds.append(saving::DtdFile::of(language));
    return dtds;
}

} // namespace

int runSave(const QStringList &rawArgs)
{
    auto parsed = parseArgs(rawArgs);
    if (!parsed)
        return usageError(parsed.error());
    const SaveArgs &args = parsed.value();

    const opening::OpenTarget target = opening::ResolveOpenPath(args.source);
    // A zip's DTD files are extracted into a temporary folder of our own.
    InstanceTempFolder temp;
    if (target.route == opening::OpenRoute::ZipArchive) {
        if (const Status made = temp.create(platform::resolveDataFolder(args.dataDir)); !made) {
            cli::err(QStringLiteral("save: ") + oneLine(made.error));
            return 2;
        }
    }
    opening::OpenOptions options;
    options.tempFolder = temp.path();
    const opening::OpenResult opened = opening::LoadTarget(target, options);
    if (!opened.status) {
        cli::err(QStringLiteral("save: ") + oneLine(opened.status.error));
        return 2;
    }
    if (!opened.hasMenu) {
        cli::err(QStringLiteral("save: \"%1\" не файл меню и не содержит его").arg(args.source));
        return 2;
    }
    MenuDocument document;
    HiddenUidList hidden;
    opening::ApplyOpenResult(opened, document, hidden);

    saving::SaveCompanions companions;
    companions.stagingFolder = temp.path();
    auto languages = languagesOf(opened, document);
    if (!languages) {
        cli::err(QStringLiteral("save: ") + oneLine(languages.error()));
        return 2;
    }
    companions.dtds = languages.take();

    // The plain form puts a hidden-UID file that is due beside the XML.
    QString hiddenPath;
    if (args.form == saving::SaveForm::PlainXml) {
        const QString xml = saving::withDefaultExtension(args.to, QStringLiteral("xml"));
        hiddenPath = QDir(QFileInfo(xml).absolutePath()).filePath(HiddenUidList::kFileName);
    }
    const saving::SaveReport report =
        saving::saveDocument(args.form, document, hidden, companions, args.to, hiddenPath);
    if (!report.saved) {
        cli::err(QStringLiteral("save: ") + oneLine(report.error));
        return 1;
    }
    cli::out(report.path + u'\n');
    for (const QString &failure : report.failures)
        cli::err(QStringLiteral("save: ") + oneLine(failure));
    return report.failures.isEmpty() ? 0 : 1;
}
