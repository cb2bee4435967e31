// A synchronisation run on a thread of its own (with its own network
// manager), reporting to the thread that started it.
#pragma once

#include "online/network/syncrun.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QThread;

class SyncWorker : public QObject
{
    Q_OBJECT
public:
    explicit SyncWorker(SharedFiles &files, QObject *parent = nullptr);
    ~SyncWorker() override;

    // False when a run is already active (only one at a time).
    bool start(SyncOptions options);
    bool isRunning() const { return m_thread != nullptr; }
    // Aborts the request in flight; the run takes its stop path.
    void requestStop();
    // Stops and waits (bounded) for the run to leave its archive write; true
    // when it has ended.
    bool stopAndWait(int timeoutMs);

signals:
    void logLine(const Message &line);
    void progress(int done, int total, const Message &stage);
    void nameListSaved(const QStringList &lines);
    void finished(const SyncOutcome &outcome);

private:
    void onThreadFinished();

    SharedFiles &m_files;
    QThread *m_thread = nullptr;
    std::shared_ptr<SyncRun> m_run;
    std::shared_ptr<SyncOutcome> m_outcome;
};
