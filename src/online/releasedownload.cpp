/*
 * Fetches two files one after the other over a single state machine: start() requests the archive,
 * and onFinished() requests the signature once the archive is complete, then reports success.
 * m_stage, m_target and m_max say which file is in transit, where its bytes go and how many are
 * allowed. Every abort first stores its reason in m_refusal, because aborting a reply makes it
 * emit finished, and onFinished() turns that reason into the final error.
 */
#include "online/releasedownload.h"

#include "online/updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
constexpr qint64 kReadBuffer = 64 * 1024;
}

ReleaseDownload::ReleaseDownload(QNetworkAccessManager &manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    // The timer is started again whenever data is read, so it limits the silence between two
    // pieces and not the length of the whole download.
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] {
        if (m_reply && !m_paused) {
            m_refusal = QStringLiteral("no data for %1 ms").arg(m_online.timeoutMs);
            m_reply->abort();
        }
    });
}

void ReleaseDownload::start(const OnlineSettings &online)
{
    // Kept as a copy because the signature's address and each restart of the timer need it long
    // after this call.
    m_online = online;
    m_archive.clear();
    m_signature.clear();
    m_paused = false;
    // Here finished() is emitted before start() returns, so the receiver must be connected
    // beforehand.
    if (!online.hasServer()) {
        emit finished(false, online.noServerText());
        return;
    }
    m_stage = Stage::Archive;
    m_target = &m_archive;
    request(online.url(update::kReleasePath), update::kMaxReleaseBytes);
}

void ReleaseDownload::request(const QUrl &url, qint64 maxBytes)
{
    m_max = maxBytes;
    // A reason left from an earlier request would make onFinished() fail this one.
    m_refusal.clear();
    QNetworkRequest r(url);
    // Redirects are followed, but not from https to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_manager.get(r);
    // A small buffer: while paused it fills and the transfer stalls.
    reply->setReadBufferSize(kReadBuffer);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized file before its body is read. A server may announce no length, so
        // readAvailable() counts the bytes as well.
        if (length.isValid() && length.toLongLong() > m_max) {
            m_refusal =
                QStringLiteral("reply too large (%1 bytes announced)").arg(length.toLongLong());
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &ReleaseDownload::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &ReleaseDownload::onFinished);
    m_inactivity.start(m_online.timeoutMs);
}

void ReleaseDownload::readAvailable()
{
    if (!m_reply || m_paused)
        return;
    m_inactivity.start(m_online.timeoutMs);
    *m_target += m_reply->read(m_max + 1 - m_target->size());
    // The read above asks for at most one byte over the limit: with a limit of 100 and 90 bytes
    // held it asks for 11, and a size of 101 proves the overrun without taking in more.
    if (m_target->size() > m_max) {
        m_refusal = QStringLiteral("reply too large (more than %1 bytes)").arg(m_max);
        m_reply->abort();
        return;
    }
    if (m_stage == Stage::Archive) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        emit progress(m_archive.size(), length.isValid() ? length.toLongLong() : -1);
    }
}

void ReleaseDownload::setPaused(bool paused)
{
    m_paused = paused;
    if (paused) {
        m_inactivity.stop();
    } else if (m_reply) {
        m_inactivity.start(m_online.timeoutMs);
        // readyRead is not repeated for data that arrived during the pause, so it has to be
        // fetched here.
        if (m_reply->bytesAvailable() > 0 || m_reply->isFinished())
            readAvailable();
        // A finished signal during the pause was ignored by onFinished() and will not come again,
        // so it is made up for here. m_reply is tested once more because readAvailable() may have
        // ended the transfer.
        if (m_reply && m_reply->isFinished())
            onFinished();
    }
}

void ReleaseDownload::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // The pointer is cleared and the signals are cut before abort(), which would otherwise lead
    // into onFinished() and report an error.
    m_reply.clear();
    m_inactivity.stop();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// Both buffers are emptied, so after a failure archive() and signature() never hold part of a
// file.
void ReleaseDownload::fail(const QString &why)
{
    m_archive.clear();
    m_signature.clear();
    emit finished(false, why);
}

void ReleaseDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_paused) // a paused reply is finished when resumed
        return;
    // The last bytes may still be in the reply's buffer. Reading them can set m_refusal, which is
    // why it is tested only afterwards.
    if (reply->bytesAvailable() > 0 && m_refusal.isEmpty())
        readAvailable();
    // Cleared before any signal goes out, so a receiver of finished() sees isRunning() as false.
    m_reply.clear();
    m_inactivity.stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the reply's own error, which after an abort would say only that the operation
    // was cancelled.
    if (!m_refusal.isEmpty())
        return fail(m_refusal);
    // The status is 0 when no HTTP answer came, for example without a connection; then the network
    // error text is used.
    if (reply->error() != QNetworkReply::NoError)
        return fail(status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString());
    if (status < 200 || status >= 300)
        return fail(QStringLiteral("HTTP %1").arg(status));
    if (m_stage == Stage::Archive) {
        // The stage and the target must change before the request, since the data handlers rely on
        // them.
        m_stage = Stage::Signature;
        m_target = &m_signature;
        request(m_online.url(update::kSignaturePath), update::kMaxSignatureBytes);
        return;
    }
    emit finished(true, QString());
}
