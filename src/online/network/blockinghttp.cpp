/*
 * Holds the request rules shared with other downloaders (netrules) and a client that turns Qt's
 * asynchronous replies into blocking calls. The get and post methods build a request and hand the
 * reply to finish(), which runs a local event loop until the reply ends. Signal handlers and two
 * timers watch the reply meanwhile and abort it with a reason of their own. Where they gave none,
 * replyFailure() judges the reply by its error code and status.
 */
#include "online/network/blockinghttp.h"

#include "base/servertext.h"
#include "online/network/updatecheck.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace netrules {

Message noServerMessage(const OnlineSettings &online)
{
    return online.noServerMessage();
}

QString userAgent()
{
    return QStringLiteral("Quillon/") + update::kOwnVersion;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

// Three significant digits: 1500 gives "1.5" and 12345 gives "12.3".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

// An inactivityMs of 0 turns Qt's transfer timeout off, for a caller that runs its own timer.
// Under the user-verified policy a redirect waits until redirectAllowed is emitted, so the caller
// must handle the redirected signal.
QNetworkRequest request(const QUrl &url, int inactivityMs)
{
    QNetworkRequest r(url);
    // Every redirect is checked by the caller: only the server's own origin.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setTransferTimeout(inactivityMs);
    r.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    return r;
}

Message refusedRedirect(const QUrl &from, const QUrl &to)
{
    if (sameOrigin(from, to))
        return {};
    // The target is shown without user name and password, which must not end up in a message.
    return Message(msg::NetRedirectRefused,
                   servertext::withoutControls(to.toString(QUrl::RemoveUserInfo)));
}

namespace {
// A failure of the connection itself, by Qt's error code; Qt's own text
// (it may quote the server) only where no code of ours says it.
Message networkFailure(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return Message(msg::NetConnectionRefused);
    case QNetworkReply::HostNotFoundError:
        return Message(msg::NetHostNotFound, servertext::withoutControls(reply->url().host()));
    case QNetworkReply::RemoteHostClosedError:
        return Message(msg::NetConnectionClosed);
    case QNetworkReply::SslHandshakeFailedError:
        return Message(msg::NetSecureFailed, servertext::withoutControls(reply->errorString()));
    default:
        return Message(msg::NetOtherError, servertext::withoutControls(reply->errorString()));
    }
}
} // namespace

// Callers must look at their own reason first: an abort of theirs also arrives here as
// OperationCanceledError and would be reported as a stall.
Message replyFailure(QNetworkReply *reply, int inactivityMs, Failure *kind)
{
    Failure why = Failure::Http;
    Message failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Without a reason of ours, the inactivity limit has ended it.
        why = Failure::Stalled;
        failure = Message(msg::NetStalled, seconds(inactivityMs));
        break;
    default:
        // Qt reports HTTP error statuses as errors too, so the status decides: 404 becomes an Http
        // failure, while status 0 means no HTTP answer came and the network error is described.
        if (status >= 300 && status < 400) {
            failure = Message(msg::NetRedirectNotFollowed, status);
        } else if (status) {
            failure = Message(msg::NetHttpStatus, status);
        } else {
            why = Failure::Network;
            failure = networkFailure(reply);
        }
    }
    // Qt can end a reply without an error although the status is no success, such as 304. Anything
    // outside 200 to 299 fails here, a missing status (0) included.
    if (failure.isEmpty() && status >= 300 && status < 400)
        failure = Message(msg::NetRedirectNotFollowed, status);
    else if (failure.isEmpty() && (status < 200 || status >= 300))
        failure = Message(msg::NetHttpStatus, status);
    if (kind)
        *kind = failure.isEmpty() ? Failure::None : why;
    return failure;
}

} // namespace netrules

// With a deadlineMs of 0 or less, a timeout of 10000 ms gives 40000 ms for the whole request.
BlockingHttp::BlockingHttp(int timeoutMs, int deadlineMs, const std::atomic_bool *stop)
    : m_timeoutMs(timeoutMs)
    , m_deadlineMs(deadlineMs > 0 ? deadlineMs : timeoutMs * 4)
    , m_stop(stop)
{
}

Result<QByteArray> BlockingHttp::get(const QUrl &url, qint64 maxBytes)
{
    if (stopped()) {
        m_lastFailure = netrules::Failure::Stopped;
        return Result<QByteArray>::failure(Message(msg::NetStopped));
    }
    return finish(m_manager.get(netrules::request(url, m_timeoutMs)), maxBytes);
}

Result<QByteArray> BlockingHttp::postForm(const QUrl &url, const QByteArray &body,
                                          qint64 maxReplyBytes)
{
    if (stopped()) {
        m_lastFailure = netrules::Failure::Stopped;
        return Result<QByteArray>::failure(Message(msg::NetStopped));
    }
    QNetworkRequest r = netrules::request(url, m_timeoutMs);
    r.setHeader(QNetworkRequest::ContentTypeHeader,
                QStringLiteral("application/x-www-form-urlencoded"));
    return finish(m_manager.post(r, body), maxReplyBytes);
}

Result<QByteArray> BlockingHttp::postMultipart(const QUrl &url, QHttpMultiPart *parts,
                                               qint64 maxReplyBytes)
{
    // The caller has already given parts away, so they are deleted even though nothing is sent.
    if (stopped()) {
        delete parts;
        m_lastFailure = netrules::Failure::Stopped;
        return Result<QByteArray>::failure(Message(msg::NetStopped));
    }
    QNetworkReply *reply = m_manager.post(netrules::request(url, m_timeoutMs), parts);
    // Qt reads the parts while it sends, so they must live as long as the reply; as its child they
    // are deleted with it.
    parts->setParent(reply);
    return finish(reply, maxReplyBytes);
}

// Waits for the reply, collects its body and deletes it. The handlers capture locals by reference
// and use the loop as context, so their connections end with this call.
Result<QByteArray> BlockingHttp::finish(QNetworkReply *reply, qint64 maxBytes)
{
    QByteArray body;
    Message refusal;
    netrules::Failure kind = netrules::Failure::None;
    QEventLoop loop;
    // The first reason wins, since aborting can set off further signals. The abort makes the reply
    // emit finished, which ends the loop.
    auto refuse = [&](netrules::Failure why, const Message &text) {
        if (refusal.isEmpty()) {
            refusal = text;
            kind = why;
        }
        reply->abort();
    };
    const QUrl first = reply->url();
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &to) {
        const Message refused = netrules::refusedRedirect(first, to);
        if (refused.isEmpty())
            emit reply->redirectAllowed();
        else
            refuse(netrules::Failure::Redirect, refused);
    });
    // Refuses by the announced length before the body is transferred. A reply without that header
    // is caught by the count in readyRead.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse(netrules::Failure::TooLarge,
                   Message(msg::NetReplyAnnouncedTooLarge, length.toLongLong(), maxBytes));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // One byte beyond the limit is enough to prove the excess. With maxBytes 100 and 90 bytes
        // held, at most 11 are read, and 101 triggers the refusal.
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            refuse(netrules::Failure::TooLarge, Message(msg::NetReplyTooLarge, maxBytes));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The stop flag is set from another thread; the reply belongs to this one.
    QTimer stopPoll;
    if (m_stop) {
        QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
            if (m_stop->load())
                refuse(netrules::Failure::Stopped, Message(msg::NetStopped));
        });
        // The flag sends no signal, so it is polled; a stop is noticed after about 50 ms.
        stopPoll.start(50);
    }
    // The inactivity limit restarts with every byte; a peer that drips its
    // reply would hold the run for ever without a limit on the whole request.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        refuse(netrules::Failure::TimedOut,
               Message(msg::NetTimedOut, netrules::seconds(m_deadlineMs)));
    });
    deadline.start(m_deadlineMs);
    // A reply that has already finished will not signal again, and the loop would wait until the
    // deadline.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    stopPoll.stop();
    // Takes what arrived without a readyRead being handled, under the same limit.
    if (refusal.isEmpty() && reply->bytesAvailable() > 0) {
        body += reply->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes) {
            refusal = Message(msg::NetReplyTooLarge, maxBytes);
            kind = netrules::Failure::TooLarge;
        }
    }
    if (refusal.isEmpty())
        refusal = netrules::replyFailure(reply, m_timeoutMs, &kind);
    delete reply;
    // A success stores None, so lastFailure() describes the latest request, not an older failure.
    m_lastFailure = kind;
    if (!refusal.isEmpty())
        return Result<QByteArray>::failure(refusal);
    return body;
}
