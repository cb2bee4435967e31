/*
 * Connects the windows' synchronisation interface to a single worker that does each run on its own
 * thread. startSync reads the settings from the data folder, packs them with the stored callbacks
 * into options and hands these to the worker. The worker's signals are passed on unchanged, and
 * stopping and state queries go straight to it.
 */
#include "online/network/serversync.h"

ServerSync::ServerSync(QString dataFolder, SharedFiles &files, std::function<QString(int)> text,
                       QObject *parent)
    : SyncService(parent)
    , m_dataFolder(std::move(dataFolder))
    , m_text(std::move(text))
    , m_worker(files)
{
    connect(&m_worker, &SyncWorker::logLine, this, &SyncService::logLine);
    connect(&m_worker, &SyncWorker::progress, this, &SyncService::progress);
    connect(&m_worker, &SyncWorker::nameListSaved, this, &SyncService::nameListSaved);
    connect(&m_worker, &SyncWorker::finished, this, &SyncService::syncFinished);
}

QString ServerSync::unavailableReason() const
{
    // Read afresh: the settings window may have just set the server.
    const OnlineSettings online = OnlineSettings::load(m_dataFolder);
    return online.hasServer() ? QString() : online.noServerText();
}

bool ServerSync::startSync(const QStringList &nameLines, const QString &uploadIconName)
{
    SyncOptions options;
    options.dataFolder = m_dataFolder;
    options.online = OnlineSettings::load(m_dataFolder);
    if (!options.online.hasServer())
        return false;
    options.nameLines = nameLines;
    options.uploadIconName = uploadIconName;
    options.text = m_text;
    options.pictureDecodes = m_pictureDecodes;
    if (!m_worker.start(std::move(options)))
        return false;
    // Signals from the worker thread reach this object queued, so views hear syncStarted before
    // the run's first line. A refused start has returned above without it.
    emit syncStarted();
    return true;
}

void ServerSync::stopSync()
{
    m_worker.requestStop();
}

bool ServerSync::isSyncRunning() const
{
    return m_worker.isRunning();
}

bool ServerSync::stopAndWait(int timeoutMs)
{
    return m_worker.stopAndWait(timeoutMs);
}
