// The one door of the settings window's synchronisation controls ("sync",
// "Прервать синхронизацию", the progress bar and the two counters) into
// the online name-list synchronisation. The window owns no network code: it
// hands the list to a NameSync and shows what the NameSync reports through
// its signals. The program installs the real implementation; until one
// exists, UnavailableNameSync says so and sends nothing.
#pragma once

#include "base/result.h"

#include <QMutex>
#include <QObject>
#include <QString>

class NameSync : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~NameSync() override = default;

    // False when this build cannot synchronise; the window then tells the
    // user and starts nothing.
    virtual bool available() const = 0;
    // Why available() is false, when the implementation can say (no server
    // set...); empty for the window's own text.
    virtual QString unavailableText() const { return {}; }
    // Starts one synchronisation of nameList (uids.txt's text) in the
    // background; a failure to start is returned, later ones come through
    // finished(). While one runs, a second start fails.
    virtual Status start(const QString &nameList) = 0;
    // Asks the running synchronisation to stop; finished() follows.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Held by the window while it reads or writes uids.txt, which a run
    // also writes; none when nothing else writes it.
    virtual QMutex *nameListLock() { return nullptr; }

signals:
    // A run started, by this window or in the background (start-up, Autosync).
    void started();
    void progress(int done, int total);   // ProgressBar1, Label12 "done/total"
    void statusText(const QString &text); // Label13
    void logLine(const QString &text);    // a line for the log Memo1
    // The synchronisation ended; on success the data folder's uids.txt may
    // have new names, which the window reloads.
    void finished(const Status &outcome);
};

// What the program has before the online synchronisation is built in.
class UnavailableNameSync final : public NameSync
{
    Q_OBJECT
public:
    using NameSync::NameSync;
    bool available() const override { return false; }
    Status start(const QString &) override
    {
        return Status::failure(Message(msg::NameSyncUnavailable));
    }
    void stop() override {}
    bool running() const override { return false; }
};
