// Downloads the release: first its manifest and the manifest's signature,
// checked (signature, product, a newer version) before the archive itself is
// asked for; then the archive, with progress, pause and cancel. Every
// request has an inactivity limit and a deadline (paused time not counted).
// Works on the manager it is given, in that manager's thread.
#pragma once

#include "online/onlinesettings.h"
#include "online/release.h"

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
    const QByteArray &manifestBytes() const { return m_manifestBytes; }
    // The checked manifest, once finished(true).
    const release::Manifest &manifest() const { return m_manifest; }
    // The archive's progress as a fraction, 0 before it began.
    double fractionDone() const;

signals:
    void progress(qint64 received, qint64 total); // total -1 when unknown
    // ok: archive() and manifest() hold what came; else error says why.
    void finished(bool ok, const Message &error);

private:
    enum class Stage { Manifest, Signature, Archive };
    void request(const QUrl &url, qint64 maxBytes);
    void readAvailable();
    void onFinished();
    void fail(const Message &why);

    QNetworkAccessManager &m_manager;
    OnlineSettings m_online;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Stage::Archive;
    QByteArray *m_target = nullptr;
    qint64 m_max = 0;
    QByteArray m_archive;
    QByteArray m_manifestBytes;
    QByteArray m_signature;
    release::Manifest m_manifest;
    qint64 m_total = -1;
    Message m_refusal;
    bool m_paused = false;
    QTimer m_inactivity;
    QTimer m_deadline; // the whole request's, stopped while paused
    int m_deadlineLeftMs = 0;
};
