/*
 * Sends an HTTP request and blocks the caller until the body or a reason for failure is there. The
 * public calls check the stop flag, build their request in request() and hand the reply to
 * finish(), which collects the body, watches the limits from callbacks in its local loop and
 * deletes the reply. A broken limit goes through refuse, and the first reason given is the one
 * returned.
 */
#include "online/blockinghttp.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

BlockingHttp::BlockingHttp(int timeoutMs, const std::atomic_bool *stop)
    : m_timeoutMs(timeoutMs)
    , m_stop(stop)
{
}

QNetworkRequest BlockingHttp::request(const QUrl &url) const
{
    QNetworkRequest r(url);
    // Under the manual policy a redirect comes back as a plain 3xx reply, which finish() turns
    // into a failure such as "HTTP 302".
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   m_followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                     : QNetworkRequest::ManualRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setTransferTimeout(m_timeoutMs);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillon"));
    return r;
}

Result<QByteArray> BlockingHttp::get(const QUrl &url, qint64 maxBytes)
{
    if (stopped())
        return Result<QByteArray>::failure(QStringLiteral("stopped"));
    return finish(m_manager.get(request(url)), maxBytes);
}

Result<QByteArray> BlockingHttp::postForm(const QUrl &url, const QByteArray &body,
                                          qint64 maxReplyBytes)
{
    if (stopped())
        return Result<QByteArray>::failure(QStringLiteral("stopped"));
    QNetworkRequest r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader,
                QStringLiteral("application/x-www-form-urlencoded"));
    return finish(m_manager.post(r, body), maxReplyBytes);
}

Result<QByteArray> BlockingHttp::postMultipart(const QUrl &url, QHttpMultiPart *parts,
                                               qint64 maxReplyBytes)
{
    if (stopped()) {
        delete parts;
        return Result<QByteArray>::failure(QStringLiteral("stopped"));
    }
    QNetworkReply *reply = m_manager.post(request(url), parts);
    // The upload reads from parts while it runs; as a child of the reply they are deleted with it
    // in finish().
    parts->setParent(reply);
    return finish(reply, maxReplyBytes);
}

Result<QByteArray> BlockingHttp::finish(QNetworkReply *reply, qint64 maxBytes)
{
    QByteArray body;
    QString refusal;
    QEventLoop loop;
    // abort() makes the reply emit finished, which ends the loop. Only the first reason is kept,
    // so a later callback cannot replace it.
    auto refuse = [&](const QString &why) {
        if (refusal.isEmpty())
            refusal = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse(QStringLiteral("reply too large (%1 bytes announced, at most %2)")
                       .arg(length.toLongLong())
                       .arg(maxBytes));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Asks for one byte beyond the limit: with a limit of 100 and 100 bytes held, one more
        // byte is enough to refuse the reply.
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            refuse(QStringLiteral("reply too large (more than %1 bytes)").arg(maxBytes));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The stop flag is set from another thread; the reply belongs to this one.
    QTimer stopPoll;
    if (m_stop) {
        QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
            if (m_stop->load())
                refuse(QStringLiteral("stopped"));
        });
        stopPoll.start(50);
    }
    // The transfer timeout restarts with every byte; a peer that drips its
    // reply would hold the run for ever without a limit on the whole request.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { refuse(QStringLiteral("timed out")); });
    // With a transfer timeout of 30000 ms the whole request gets 120000 ms.
    deadline.start(m_timeoutMs * kWholeRequestFactor);
    // A reply that is already finished may have sent its signal, and then nothing would quit the
    // loop.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    stopPoll.stop();
    // Picks up bytes that no readyRead callback has taken, under the same limit.
    if (refusal.isEmpty() && reply->bytesAvailable() > 0) {
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            refusal = QStringLiteral("reply too large (more than %1 bytes)").arg(maxBytes);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    delete reply;
    // Looked at before the error, because abort() also sets OperationCanceledError and a stop or
    // an oversized reply would be reported as a timeout.
    if (!refusal.isEmpty())
        return Result<QByteArray>::failure(refusal);
    if (error == QNetworkReply::OperationCanceledError)
        return Result<QByteArray>::failure(QStringLiteral("timed out"));
    // status is 0 when no HTTP answer came, and then Qt's error text gives the reason.
    if (error != QNetworkReply::NoError)
        return Result<QByteArray>::failure(status ? QStringLiteral("HTTP %1").arg(status)
                                                  : errorText);
    if (status < 200 || status >= 300)
        return Result<QByteArray>::failure(QStringLiteral("HTTP %1").arg(status));
    return body;
}
