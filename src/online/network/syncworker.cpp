/*
 * Runs one SyncRun at a time on a fresh QThread and reports its outcome once the thread has ended.
 * m_thread marks an active run from start() until onThreadFinished() has cleaned up.
 */
#include "online/network/syncworker.h"

#include <QThread>

SyncWorker::SyncWorker(SharedFiles &files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{
}

SyncWorker::~SyncWorker()
{
    (void)stopAndWait(10000);
}

bool SyncWorker::start(SyncOptions options)
{
    if (m_thread)
        return false;
    m_run = std::make_shared<SyncRun>(std::move(options), m_files);
    m_outcome = std::make_shared<SyncOutcome>();
    // Passed on in the worker thread: each receiver's own connection decides
    // whether it hears them there (direct) or in its own thread (queued).
    connect(m_run.get(), &SyncRun::logLine, this, &SyncWorker::logLine, Qt::DirectConnection);
    connect(m_run.get(), &SyncRun::progress, this, &SyncWorker::progress, Qt::DirectConnection);
    connect(m_run.get(), &SyncRun::nameListSaved, this, &SyncWorker::nameListSaved,
            Qt::DirectConnection);
    // The thread holds its own references, so the run and its outcome outlive the members being
    // reset.
    auto run = m_run;
    auto outcome = m_outcome;
    m_thread = QThread::create([run, outcome] { *outcome = run->run(); });
    connect(m_thread, &QThread::finished, this, &SyncWorker::onThreadFinished);
    m_thread->start();
    return true;
}

void SyncWorker::requestStop()
{
    if (m_run)
        m_run->requestStop();
}

bool SyncWorker::stopAndWait(int timeoutMs)
{
    if (!m_thread)
        return true;
    requestStop();
    if (!m_thread->wait(QDeadlineTimer(timeoutMs)))
        return false;
    // Called directly because a queued finished signal cannot arrive while this thread is waiting.
    onThreadFinished();
    return true;
}

void SyncWorker::onThreadFinished()
{
    if (!m_thread)
        return;
    QThread *thread = m_thread;
    m_thread = nullptr;
    thread->wait();
    thread->deleteLater();
    // Copied before the reset; the signal comes last, so its receivers can already start the next
    // run.
    const SyncOutcome outcome = *m_outcome;
    m_run.reset();
    m_outcome.reset();
    emit finished(outcome);
}
