/*
 * Fetches a release in three requests, one after the other: manifest, signature, archive.
 * request() starts a transfer, readAvailable() appends to the buffer m_target points to, and
 * onFinished() judges the reply and starts the next stage. The archive is requested only after the
 * manifest has passed its check against the signature and the release key. Handlers that abort a
 * reply first store the reason in m_refusal, which onFinished() prefers to Qt's own error.
 * Everything runs on signals, so start() returns while the transfer goes on.
 */
#include "online/network/releasedownload.h"

#include "online/network/blockinghttp.h"
#include "online/network/updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
constexpr qint64 kReadBuffer = 64 * 1024;
}

ReleaseDownload::ReleaseDownload(QNetworkAccessManager &manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] {
        // The reason must be set before abort(), because abort() emits finished at once and
        // onFinished() reads it there.
        if (m_reply && !m_paused) {
            m_refusal = Message(msg::NetStalled, netrules::seconds(m_online.timeoutMs));
            m_reply->abort();
        }
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply && !m_paused) {
            m_refusal =
                Message(msg::NetTimedOut, netrules::seconds(m_online.effectiveDeadlineMs()));
            m_reply->abort();
        }
    });
}

// Stays 0 through the manifest and signature stages and while the length is unknown (m_total -1).
// With 5 of 20 million bytes held it gives 0.25.
double ReleaseDownload::fractionDone() const
{
    if (m_stage != Stage::Archive || m_total <= 0)
        return 0;
    return double(m_archive.size()) / double(m_total);
}

void ReleaseDownload::start(const OnlineSettings &online)
{
    m_online = online;
    m_archive.clear();
    m_manifestBytes.clear();
    m_signature.clear();
    m_manifest = {};
    m_total = -1;
    m_paused = false;
    // These refusals emit finished from within start(), so the receiver must be connected before
    // the call.
    if (!online.hasServer()) {
        emit finished(false, netrules::noServerMessage(online));
        return;
    }
    // Nothing is downloaded that could not be verified.
    if (online.releaseKey.size() != release::kPublicKeyBytes) {
        emit finished(false, Message(msg::UpdateNoReleaseKeyDownload));
        return;
    }
    m_stage = Stage::Manifest;
    m_target = &m_manifestBytes;
    request(online.url(update::kManifestPath), release::kMaxManifestBytes);
}

// Expects m_stage and m_target to be set for the new transfer. The inactivity limit and the
// deadline begin afresh, so they apply to each of the three requests separately.
void ReleaseDownload::request(const QUrl &url, qint64 maxBytes)
{
    m_max = maxBytes;
    m_refusal = Message();
    // Qt's own transfer timeout is off (0) because it would also run during a pause; m_inactivity
    // can be stopped.
    QNetworkReply *reply = m_manager.get(netrules::request(url, 0));
    // A small buffer: while paused it fills and the transfer stalls.
    reply->setReadBufferSize(kReadBuffer);
    m_reply = reply;
    const QUrl first = url;
    connect(reply, &QNetworkReply::redirected, this, [this, reply, first](const QUrl &to) {
        const Message refused = netrules::refusedRedirect(first, to);
        if (refused.isEmpty()) {
            emit reply->redirectAllowed();
        } else {
            m_refusal = refused;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_max) {
            m_refusal = Message(msg::NetReplyAnnouncedTooLarge, length.toLongLong(), m_max);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &ReleaseDownload::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &ReleaseDownload::onFinished);
    m_inactivity.start(m_online.timeoutMs);
    m_deadlineLeftMs = m_online.effectiveDeadlineMs();
    m_deadline.start(m_deadlineLeftMs);
}

// While paused the bytes stay in the reply, which lets its small buffer fill up.
void ReleaseDownload::readAvailable()
{
    if (!m_reply || m_paused)
        return;
    m_inactivity.start(m_online.timeoutMs);
    *m_target += m_reply->read(m_max + 1 - m_target->size());
    // The read takes up to one byte more than allowed, so a size of m_max + 1 shows the excess.
    // The abort may already have run onFinished() and cleared m_reply, hence the immediate return.
    if (m_target->size() > m_max) {
        m_refusal = Message(msg::NetReplyTooLarge, m_max);
        m_reply->abort();
        return;
    }
    if (m_stage == Stage::Archive) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_total = length.isValid() ? length.toLongLong() : -1;
        emit progress(m_archive.size(), m_total);
    }
}

void ReleaseDownload::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        m_inactivity.stop();
        // Keeps the unused part of the deadline: paused 20 s into a 60 s limit, the transfer has
        // 40 s left on resuming. The minimum of 1 keeps the value a valid interval when the timer
        // has just run out.
        m_deadlineLeftMs = std::max(1, m_deadline.remainingTime());
        m_deadline.stop();
    } else if (m_reply) {
        m_inactivity.start(m_online.timeoutMs);
        m_deadline.start(m_deadlineLeftMs);
        // Data or an end that came during the pause was ignored and may not be signalled again, so
        // both are handled by hand. m_reply is tested anew because reading can end the transfer.
        if (m_reply->bytesAvailable() > 0 || m_reply->isFinished())
            readAvailable();
        if (m_reply && m_reply->isFinished())
            onFinished();
    }
}

// Ends the transfer without emitting finished. Disconnecting comes before abort(), whose finished
// signal would otherwise reach onFinished().
void ReleaseDownload::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    m_inactivity.stop();
    m_deadline.stop();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// The buffers are emptied before the signal, so a receiver finds no partial download.
void ReleaseDownload::fail(const Message &why)
{
    m_archive.clear();
    m_manifestBytes.clear();
    m_signature.clear();
    emit finished(false, why);
}

void ReleaseDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_paused) // a paused reply is finished when resumed
        return;
    // The last bytes may not have been read yet. If they exceed the limit, readAvailable() sets
    // m_refusal, which is tested below.
    if (reply->bytesAvailable() > 0 && m_refusal.isEmpty())
        readAvailable();
    // Cleared before the next request() stores its reply. deleteLater() keeps the old one usable
    // for the checks below and is needed because this may run inside its own signal.
    m_reply.clear();
    m_inactivity.stop();
    m_deadline.stop();
    reply->deleteLater();
    if (!m_refusal.isEmpty())
        return fail(m_refusal);
    const Message failure = netrules::replyFailure(reply, m_online.timeoutMs);
    // A 404 at this stage means the manifest was found but its signature was not, which gets a
    // message of its own.
    if (m_stage == Stage::Signature && !failure.isEmpty() &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404)
        return fail(Message(msg::UpdateSignatureNotOnServer));
    if (!failure.isEmpty())
        return fail(failure);
    switch (m_stage) {
    case Stage::Manifest:
        m_stage = Stage::Signature;
        m_target = &m_signature;
        request(m_online.url(update::kSignaturePath), update::kMaxSignatureBytes);
        return;
    case Stage::Signature: {
        // A failed check ends the run here, before the archive is asked for.
        Result<release::Manifest> m = release::checkedManifest(
            m_manifestBytes, m_signature, m_online.releaseKey, update::kOwnVersion);
        if (!m)
            return fail(m.message());
        m_manifest = m.take();
        m_stage = Stage::Archive;
        m_target = &m_archive;
        request(m_online.url(update::kReleasePath), update::kMaxReleaseBytes);
        return;
    }
    case Stage::Archive:
        emit finished(true, Message());
        return;
    }
}
