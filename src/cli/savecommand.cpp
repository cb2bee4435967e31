// quillon-cli save: opens a menu file, folder or zip as the editor does and
// saves it in one of the three forms without asking anything.
#include "cli/commands.h"
#include "cli/listing.h"
#include "cli/output.h"

#include <QDir>
#include <QFileInfo>

namespace {

int runSave(const cli::CommandLine &line)
{
    const QString source = line.positional(0);
    for (const char *needed : {"form", "to"}) {
        if (!line.isSet(QLatin1String(needed)))
            return cli::fail(QStringLiteral("save"),
                             Message(msg::CliNeedsOption, QStringLiteral("--") + needed));
    }
    const QString form = line.value(QStringLiteral("form"));
    const saving::SaveForm saveForm = form == QLatin1String("zip") ? saving::SaveForm::ZipArchive
                                      : form == QLatin1String("xml")
                                          ? saving::SaveForm::PlainXml
                                          : saving::SaveForm::FolderStructure;
    const QString to = line.value(QStringLiteral("to"));

    // The DTD languages as the editor loads them: the files a zip brought
    // along (extracted into the temporary folder), else the language folders
    // beside the menu file.
    cli::CommandSession command(line.value(QStringLiteral("data")));
    // Saving needs no folder on show: the root is not scanned.
    const OpenReport opened = command.open(opening::resolveOpenPath(source), Session::View::None);
    if (!opened.status)
        return cli::fail(source, opened.status, 1);
    if (!opened.menuOpened)
        return cli::fail(source, Message(msg::CliHoldsNoMenu));
    // A language that cannot be read would be missing from the saved set.
    if (!opened.languages)
        return cli::fail(source, opened.languages, 1);

    // The plain form puts a hidden-UID file that is due beside the XML.
    QString hiddenPath;
    if (saveForm == saving::SaveForm::PlainXml) {
        const QString xml = saving::withDefaultExtension(to, QStringLiteral("xml"));
        hiddenPath = QDir(QFileInfo(xml).absolutePath()).filePath(HiddenUidList::kFileName);
    }
    const saving::SaveReport report = command.session().save(saveForm, to, hiddenPath);
    if (!report.status.ok())
        return cli::fail(to, report.status, 1);
    cli::out(report.path + u'\n');
    if (report.keptEntries > 0)
        cli::say(report.path, Message(msg::CliKeptEntries, report.keptEntries));
    for (const Message &failure : report.failures)
        cli::say(report.path, failure);
    return report.failures.isEmpty() ? 0 : 1;
}

} // namespace

void cli::addSaveCommands(QList<Command> &to)
{
    to.append({QStringLiteral("save"),
               [] {
                   return CommandLine(QStringLiteral("save"), QStringLiteral("SOURCE"),
                                      QStringLiteral("open a menu file, folder or zip and save it "
                                                     "in one of the three forms"))
                       .choice(
                           QStringLiteral("form"),
                           {QStringLiteral("folder"), QStringLiteral("zip"), QStringLiteral("xml")},
                           QStringLiteral("the phone's folder structure, a zip or the plain "
                                          "menu file (needed)"))
                       .value(QStringLiteral("to"), QStringLiteral("PATH"),
                              QStringLiteral("where to save (needed)"))
                       .dataOption()
                       .operandCount(1, 1);
               },
               runSave});
}
