/*
 * Fetches the server's version file and turns it into a CheckResult for the user. start() sends
 * one request, its handlers collect the body under a size limit, and the end of the request leads
 * to evaluate() or failed(), whose result goes out through finished(). m_reply is both the request
 * in flight and the mark that a check is running.
 */
#include "online/updatecheck.h"

#include "base/textcodec.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace update {

CheckResult failed(const QString &why)
{
    CheckResult r;
    r.outcome = CheckOutcome::Failed;
    r.detail = why;
    r.message = QStringLiteral("При проверке обновления произошла неизвестная ошибка!\r\nЗайдите "
                               "на сайт вручную и узнайте в чём дело =)");
    return r;
}

CheckResult evaluate(const QString &v, const std::function<QString(int)> &text)
{
    // Calling an empty std::function throws, so a missing text source gives empty strings instead.
    auto t = [&](int n) { return text ? text(n) : QString(); };
    CheckResult r;
    // Only the text before the first blank is compared: "1.23b x" gives "1.23b" and UpToDate,
    // "1.24 x" gives Available. Without a blank, published stays empty and the result is
    // Available.
    const qsizetype blank = v.indexOf(QLatin1Char(' '));
    r.published = blank < 0 ? QString() : v.left(blank);
    if (r.published != kOwnVersion) {
        r.outcome = CheckOutcome::Available;
        const QString mark =
            v.contains(QLatin1Char('b')) ? QString() : QStringLiteral("\rRelease: ");
        r.message = t(12) + QLatin1Char(' ') + kOwnVersion + QStringLiteral("\r\r\n") + t(43) +
                    QLatin1Char(' ') + mark + v + QStringLiteral("\r\r\n") + t(172);
    } else {
        r.outcome = CheckOutcome::UpToDate;
        r.message = t(11) + QLatin1Char(' ') + r.published + QStringLiteral("\r\r\n") + t(171) +
                    QStringLiteral("\r\r\n") + t(12) + QLatin1Char(' ') + kOwnVersion;
    }
    return r;
}

UpdateChecker::UpdateChecker(QNetworkAccessManager &manager, std::function<QString(int)> text,
                             QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_text(std::move(text))
{
}

bool UpdateChecker::start(const OnlineSettings &online)
{
    if (m_reply)
        return false;
    if (!online.hasServer()) {
        // With no server set, finished() is emitted before start() returns, so receivers must be
        // connected beforehand. The reason itself replaces the general error message.
        CheckResult r = failed(online.noServerText());
        r.message = r.detail;
        emit finished(r);
        return true;
    }
    QNetworkRequest request(online.url(kVersionPath));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(online.timeoutMs);
    QNetworkReply *reply = m_manager.get(request);
    m_reply = reply;
    // Shared by both handlers. Each read stops at most one byte past the limit, which is enough to
    // tell a body of exactly 4096 bytes from a larger one.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, tooLarge] {
        *body += reply->read(kMaxVersionBytes + 1 - body->size());
        // The flag is set before abort(), because aborting finishes the reply and the handler
        // below must report the size, not the cancellation.
        if (body->size() > kMaxVersionBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge] {
        reply->deleteLater();
        // Cleared before the result is emitted, so that a receiver can start the next check at
        // once.
        m_reply.clear();
        // Is 0 when no HTTP answer came; the reply's own error text is used then.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge) {
            emit finished(failed(
                QStringLiteral("the version file is larger than %1 bytes").arg(kMaxVersionBytes)));
        } else if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            emit finished(
                failed(status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString()));
        } else {
            *body += reply->read(kMaxVersionBytes + 1 - body->size());
            if (body->size() > kMaxVersionBytes)
                emit finished(failed(QStringLiteral("the version file is too large")));
            else
                emit finished(evaluate(textcodec::decodeUtf8OrCp1251(*body), m_text));
        }
    });
    return true;
}

} // namespace update
