// The one synchronisation interface the windows call (the settings
// window's "sync" and its stop button, the properties window's new picture,
// the rename command, the start-up): start a run, stop it, follow it.
#pragma once

#include "online/network/syncrun.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SyncService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Empty when a run can start; else the text to show (no server set).
    virtual QString unavailableReason() const = 0;
    // Starts a run over the given name list; uploadIconName: the picture the
    // user has just set. False when a run is already active or no server is
    // set (nothing is sent then).
    virtual bool startSync(const QStringList &nameLines, const QString &uploadIconName = {}) = 0;
    virtual void stopSync() = 0;
    virtual bool isSyncRunning() const = 0;

signals:
    // A run has started, whoever started it: every view of runs follows it.
    void syncStarted();
    void logLine(const Message &line);
    void progress(int done, int total, const Message &stage);
    // uids.txt now holds these lines: the windows show them.
    void nameListSaved(const QStringList &lines);
    void syncFinished(const SyncOutcome &outcome);
};
