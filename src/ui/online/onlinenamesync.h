// The settings window's synchronisation controls driving the online
// synchronisation: the window speaks NameSync, the online part SyncService.
#pragma once

#include "online/network/syncservice.h"
#include "online/sharedfiles.h"
#include "options/namesync.h"

class LanguagePack;

// How a run ended, in words for a status line: stopped, failed (naming the
// first failing request and its reason), failed in a step, or done.
QString syncOutcomeText(const SyncOutcome &outcome, const LanguagePack &strings);

class OnlineNameSync final : public NameSync
{
    Q_OBJECT
public:
    // strings: the interface texts of the messages (outlives this object).
    OnlineNameSync(SyncService &service, SharedFiles &files, const LanguagePack &strings,
                   QObject *parent = nullptr);

    bool available() const override;
    QString unavailableText() const override;
    Status start(const QString &nameList) override;
    void stop() override;
    bool running() const override;
    QMutex *nameListLock() override { return &m_files.nameListLock; }

private:
    SyncService &m_service;
    SharedFiles &m_files;
    const LanguagePack &m_strings;
};
