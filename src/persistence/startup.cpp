#include "persistence/startup.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"
#include "document/appnamedatabase.h"
#include "persistence/settingsfile.h"
#include "persistence/tempfolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The defaults are packs and name lists of a few hundred kilobytes.
constexpr qint64 kMaxDefaultFileBytes = 16LL * 1024 * 1024;

bool hasFileCaseInsensitive(const QStringList &entries, const QString &name)
{
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Top-level files of the defaults (a language pack, for instance) join a
// new data folder before its interface language is chosen.
void copyMissingDefaults(const QString &dataFolder, const QString &root, QList<Message> &problems)
{
    const QStringList present = QDir(dataFolder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden);
    const QStringList defaults = QDir(root).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : defaults) {
        if (hasFileCaseInsensitive(present, name))
            continue;
        // Written whole or not at all: a half-copied pack or list would be
        // taken for the user's own file on the next start and never replaced.
        const cappedfile::CappedRead read =
            cappedfile::readFile(QDir(root).filePath(name), kMaxDefaultFileBytes);
        if (!read) {
            problems << Message(msg::StartupCannotCopy, name, read.message);
            continue;
        }
        if (Status written =
                textcodec::writeBytesAtomically(QDir(dataFolder).filePath(name), read.bytes);
            !written)
            problems << Message(msg::StartupCannotCopy, name, written.message());
    }
}

// A data folder has started before when it holds set.ini and the name list:
// a set.ini written by hand before the first start (to choose the interface
// language, say) does not count as a start.
bool seeded(const QString &dataFolder)
{
    const QStringList files = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden);
    return hasFileCaseInsensitive(files, settingsfile::kFileName) &&
           hasFileCaseInsensitive(files, AppNameDatabase::kUidsFile);
}

// The starter lists follow the interface language: the pack a set.ini
// already names, else the one the system language chooses.
bool englishStarter(const QString &dataFolder, QLocale::Language systemLanguage)
{
    if (const std::optional<QString> named = settingsfile::namedLanguageFile(dataFolder))
        return !named->isEmpty();
    return !settingsfile::firstStartLanguageFile(dataFolder, systemLanguage).isEmpty();
}

} // namespace

QString starterListsFolder(const QString &dataFolder, const StarterDefaults &defaults)
{
    if (defaults.root.isEmpty() || seeded(dataFolder))
        return {};
    const bool english = englishStarter(dataFolder, defaults.systemLanguage);
    const QString folder =
        QDir(defaults.root).filePath(english ? QStringLiteral("eng") : QStringLiteral("rus"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

StartupReport prepareDataFolder(const QString &dataFolder, InstanceTempFolder &temp,
                                AppNameDatabase &names, const StarterDefaults &defaults)
{
    StartupReport report;
    if (!QFileInfo(dataFolder).isDir() && !QDir().mkpath(dataFolder))
        report.writeProblems << Message(msg::StartupCannotCreateDataFolder,
                                        QDir::toNativeSeparators(dataFolder));

    report.cleanupFailures = tempfolders::removeStaleTempFolders(dataFolder).failures;
    if (const Status created = temp.create(dataFolder); !created)
        report.writeProblems << created.message();

    QString starter;
    if (!defaults.root.isEmpty() && !seeded(dataFolder) && QFileInfo(dataFolder).isDir()) {
        copyMissingDefaults(dataFolder, defaults.root, report.writeProblems);
        starter = starterListsFolder(dataFolder, defaults);
    }
    names.load(dataFolder, starter);
    report.writeProblems << names.writeErrors();
    return report;
}
