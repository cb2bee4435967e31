// Requests made one after the other by a worker (or the command line),
// each waiting for its reply in a local event loop. Every reply is capped in
// size and time, and a stop request aborts the request in flight.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <atomic>

class QHttpMultiPart;
class QNetworkReply;

class BlockingHttp
{
public:
    // A whole request may take this many transfer timeouts.
    static constexpr int kWholeRequestFactor = 4;

    // The manager belongs to the thread that calls the requests.
    explicit BlockingHttp(int timeoutMs, const std::atomic_bool *stop = nullptr);

    // Redirects are refused until this is switched on; then they are followed
    // within the same scheme or to a safer one (never https to http).
    void setFollowRedirects(bool follow) { m_followRedirects = follow; }
    bool followsRedirects() const { return m_followRedirects; }

    // A failure carries a one-line reason (status, timeout, too large, stop).
    Result<QByteArray> get(const QUrl &url, qint64 maxBytes);
    Result<QByteArray> postForm(const QUrl &url, const QByteArray &urlEncodedBody,
                                qint64 maxReplyBytes);
    // Takes ownership of parts.
    Result<QByteArray> postMultipart(const QUrl &url, QHttpMultiPart *parts, qint64 maxReplyBytes);

    bool stopped() const { return m_stop && m_stop->load(); }

private:
    QNetworkRequest request(const QUrl &url) const;
    Result<QByteArray> finish(QNetworkReply *reply, qint64 maxBytes);

    QNetworkAccessManager m_manager;
    int m_timeoutMs;
    const std::atomic_bool *m_stop;
    bool m_followRedirects = false;
};
