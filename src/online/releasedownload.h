// Downloads the release and its signature, with progress, pause and
// cancel. Works on the manager it is given, in that manager's thread.
#pragma once

#include "online/onlinesettings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

class ReleaseDownload : public QObject
{
    Q_OBJECT
public:
    explicit ReleaseDownload(QNetworkAccessManager &manager, QObject *parent = nullptr);

    void start(const OnlineSettings &online);
    // While paused nothing is read, so the transfer stalls; the inactivity
    // limit does not run.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Ends the transfer quietly: no finished() follows.
    void cancel();
    bool isRunning() const { return !m_reply.isNull(); }

    const QByteArray &archive() const { return m_archive; }
    const QByteArray &signature() const { return m_signature; }

signals:
    void progress(qint64 received, qint64 total); // total -1 when unknown
    // ok: archive() and signature() hold what came; else error says why.
    void finished(bool ok, const QString &error);

private:
    enum class Stage { Archive, Signature };
    void request(const QUrl &url, qint64 maxBytes);
    void readAvailable();
    void onFinished();
    void fail(const QString &why);

    QNetworkAccessManager &m_manager;
    OnlineSettings m_online;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Stage::Archive;
    QByteArray *m_target = nullptr;
    qint64 m_max = 0;
    QByteArray m_archive;
    QByteArray m_signature;
    QString m_refusal;
    bool m_paused = false;
    QTimer m_inactivity;
};
