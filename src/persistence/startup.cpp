#include "persistence/startup.h"

#include "document/appnamedatabase.h"
#include "persistence/tempfolders.h"

#include <QDir>
#include <QFileInfo>

StartupReport prepareDataFolder(const QString &dataFolder, InstanceTempFolder &temp,
                                AppNameDatabase &names)
{
    StartupReport report;
    if (!QFileInfo(dataFolder).isDir() && !QDir().mkpath(dataFolder))
        report.writeProblems
            << QStringLiteral("Cannot create the data folder \"%1\"").arg(dataFolder);

    report.cleanupFailures = tempfolders::removeStaleTempFolders(dataFolder).failures;
    if (const Status created = temp.create(dataFolder); !created)
        report.writeProblems << created.error;

    names.load(dataFolder);
    report.writeProblems << names.writeErrors();
    return report;
}
