// The settings window's synchronisation controls driving the online
// synchronisation: the window speaks NameSync, the online part SyncService.
#pragma once

#include "online/syncservice.h"
#include "options/namesync.h"

class OnlineNameSync final : public NameSync
{
    Q_OBJECT
public:
    explicit OnlineNameSync(SyncService &service, QObject *parent = nullptr);

    bool available() const override;
    QString unavailableText() const override;
    Status start(const QString &nameList) override;
    void stop() override;
    bool running() const override;

private:
    SyncService &m_service;
};
