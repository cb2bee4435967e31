// The synchronisation with the configured server, each run on a worker
// thread of its own.
#pragma once

#include "online/network/syncservice.h"
#include "online/network/syncworker.h"

#include <functional>

class ServerSync : public SyncService
{
    Q_OBJECT
public:
    // text: the numbered interface strings of the loaded language pack.
    ServerSync(QString dataFolder, SharedFiles &files, std::function<QString(int)> text,
               QObject *parent = nullptr);

    QString unavailableReason() const override;
    bool startSync(const QStringList &nameLines, const QString &uploadIconName = {}) override;
    void stopSync() override;
    bool isSyncRunning() const override;
    // Program exit: stop and wait, bounded, for the run to leave its archive
    // write.
    bool stopAndWait(int timeoutMs = 10000);
    // Called on the worker thread for each downloaded picture.
    void setPictureDecoder(std::function<bool(const QByteArray &)> decodes)
    {
        m_pictureDecodes = std::move(decodes);
    }

private:
    QString m_dataFolder;
    std::function<QString(int)> m_text;
    std::function<bool(const QByteArray &)> m_pictureDecodes;
    SyncWorker m_worker;
};
