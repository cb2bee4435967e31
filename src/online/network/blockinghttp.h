// Requests made one after the other by a worker (or the command line),
// each waiting for its reply in a local event loop. Every reply is capped in
// size and time (an inactivity limit and a deadline for the whole request),
// redirects are followed only within the server's own origin, and a stop
// request aborts the request in flight.
#pragma once

#include "base/result.h"
#include "online/onlinesettings.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <atomic>

class QHttpMultiPart;
class QNetworkReply;

namespace netrules {

// What ended a failed request, for callers whose handling depends on it.
enum class Failure { None, Stopped, TooLarge, TimedOut, Stalled, Redirect, Http, Network };

// Why nothing can be asked of the server: none is set, or its address was
// refused (the reason).
Message noServerMessage(const OnlineSettings &online);
// "Quillon/<version>", sent with every request.
QString userAgent();
// Same scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b);
// A number of milliseconds as the seconds a message shows ("2", "0.5").
QString seconds(int ms);
// A request as every part of the program makes it: user agent, inactivity
// limit, redirects left to the caller's check (see refusedRedirect).
QNetworkRequest request(const QUrl &url, int inactivityMs);
// Empty when a redirect from `from` to `to` may be followed, else the reason.
Message refusedRedirect(const QUrl &from, const QUrl &to);
// The reason of a failed reply (status or network error), empty for a good
// one; kind, when given, says what ended it.
Message replyFailure(QNetworkReply *reply, int inactivityMs, Failure *kind = nullptr);

} // namespace netrules

class BlockingHttp
{
public:
    // The manager belongs to the thread that calls the requests. deadlineMs:
    // the whole request's limit (0: four inactivity limits).
    BlockingHttp(int timeoutMs, int deadlineMs, const std::atomic_bool *stop = nullptr);

    // A failure carries a one-line reason (status, timeout, too large, stop).
    Result<QByteArray> get(const QUrl &url, qint64 maxBytes);
    Result<QByteArray> postForm(const QUrl &url, const QByteArray &urlEncodedBody,
                                qint64 maxReplyBytes);
    // Takes ownership of parts.
    Result<QByteArray> postMultipart(const QUrl &url, QHttpMultiPart *parts, qint64 maxReplyBytes);

    bool stopped() const { return m_stop && m_stop->load(); }
    // What ended the last failed request.
    netrules::Failure lastFailure() const { return m_lastFailure; }

private:
    Result<QByteArray> finish(QNetworkReply *reply, qint64 maxBytes);

    QNetworkAccessManager m_manager;
    int m_timeoutMs;
    int m_deadlineMs;
    const std::atomic_bool *m_stop;
    netrules::Failure m_lastFailure = netrules::Failure::None;
};
