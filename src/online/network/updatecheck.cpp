/*
 * Asks the server for its published version and turns the answer into a CheckResult with a message
 * for the user. UpdateChecker makes one request at a time and gathers a bounded body, which
 * evaluate() compares with the program's own version. withInstallRoute() then takes such a result
 * and withdraws the download where this installation cannot use it.
 */
#include "online/network/updatecheck.h"

#include "base/servertext.h"
#include "base/textcodec.h"
#include "base/versionorder.h"
#include "online/network/blockinghttp.h"
#include "online/release.h"
#include "platform/installation.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace update {

CheckResult failed(const Message &why)
{
    CheckResult r;
    r.outcome = CheckOutcome::Failed;
    r.detail = why;
    r.message = Message(msg::SyncUpdateCheckFailed);
    return r;
}

namespace {
// The offer of a newer version, ending in the question or in why it cannot
// be downloaded here.
Message offer(const QString &published, const Message &ending)
{
    // A beta is named as it is; a release is marked as one.
    const bool beta = published.contains(QLatin1Char('b'), Qt::CaseInsensitive);
    return Message(msg::UpdateOffer, kOwnVersion,
                   beta ? MessageArg(published)
                        : MessageArg(Message(msg::UpdateReleaseVersion, published)),
                   ending);
}
} // namespace

CheckResult evaluate(const QString &rawText)
{
    CheckResult r;
    const QString v = servertext::withoutControls(rawText).trimmed();
    // Only the first word counts: from " 2.1 extra" the version is 2.1. Text that cannot be
    // compared becomes a failure, quoting at most 64 characters of it.
    r.published = v.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const std::optional<int> order = versionorder::compare(r.published, kOwnVersion);
    if (!order)
        return failed(Message(msg::UpdateBadServerVersion, r.published.left(64)));
    if (*order > 0) {
        r.outcome = CheckOutcome::Available;
        r.downloadable = true;
        r.message = offer(r.published, Message(msg::UpdateDownloadQuestion));
    } else {
        r.outcome = CheckOutcome::UpToDate;
        r.message = Message(msg::UpdateUpToDate, r.published, kOwnVersion);
    }
    return r;
}

// Changes only an available update; other results pass through. The first reason that applies is
// the one shown, and an empty program folder skips the in-place check. The version stays on offer,
// but the question gives way to the reason.
CheckResult withInstallRoute(CheckResult r, const QByteArray &releaseKey,
                             const QString &programFolder)
{
    if (r.outcome != CheckOutcome::Available)
        return r;
    Message whyNot;
    if (platform::installedByPackageManager(programFolder))
        whyNot = Message(msg::UpdateByPackageManager, programFolder);
    else if (!programFolder.isEmpty() && !release::canUpdateInPlace(programFolder))
        whyNot = Message(msg::UpdateCannotReplaceItself, programFolder);
    else if (releaseKey.size() != release::kPublicKeyBytes)
        whyNot = Message(msg::UpdateNoReleaseKey);
    if (!whyNot.isEmpty()) {
        r.downloadable = false;
        r.message = offer(r.published, whyNot);
    }
    return r;
}

UpdateChecker::UpdateChecker(QNetworkAccessManager &manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

// Both fields are set before abort(), which can run the finished handler at once, and that handler
// reads them.
void UpdateChecker::stop()
{
    if (m_reply) {
        m_stopped = true;
        m_refusal = Message(msg::NetStopped);
        m_reply->abort();
    }
}

bool UpdateChecker::start(const OnlineSettings &online)
{
    if (m_reply)
        return false;
    // Without a server, finished() is emitted before start() returns, and the return value is
    // still true: false means only that a check is already running.
    if (!online.hasServer()) {
        CheckResult r = failed(netrules::noServerMessage(online));
        r.message = r.detail;
        emit finished(r);
        return true;
    }
    m_refusal = Message();
    m_stopped = false;
    QNetworkReply *reply =
        m_manager.get(netrules::request(online.url(kVersionPath), online.timeoutMs));
    m_reply = reply;
    auto body = std::make_shared<QByteArray>();
    const QUrl first = reply->url();
    // The first reason stays, so a stop or an earlier refusal is not overwritten by a later one.
    auto refuse = [this, reply](const Message &why) {
        if (m_refusal.isEmpty())
            m_refusal = why;
        reply->abort();
    };
    connect(reply, &QNetworkReply::redirected, this, [reply, first, refuse](const QUrl &to) {
        const Message refused = netrules::refusedRedirect(first, to);
        if (refused.isEmpty())
            emit reply->redirectAllowed();
        else
            refuse(refused);
    });
    // At most one byte beyond the limit is read. With a limit of 100 and 90 bytes held, up to 11
    // are taken, and a size of 101 proves the file too large without storing the rest.
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, refuse] {
        *body += reply->read(kMaxVersionBytes + 1 - body->size());
        if (body->size() > kMaxVersionBytes)
            refuse(Message(msg::UpdateVersionFileTooLarge, kMaxVersionBytes));
    });
    // The inactivity limit restarts with every byte: the whole check has a
    // deadline of its own.
    auto *deadline = new QTimer(reply);
    // The timer is a child of the reply and goes with it.
    deadline->setSingleShot(true);
    const int deadlineMs = online.effectiveDeadlineMs();
    connect(deadline, &QTimer::timeout, this, [refuse, deadlineMs] {
        refuse(Message(msg::NetTimedOut, netrules::seconds(deadlineMs)));
    });
    deadline->start(deadlineMs);
    const int inactivityMs = online.timeoutMs;
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, inactivityMs] {
        reply->deleteLater();
        // Cleared before any result is sent, so a receiver of finished() can start the next check.
        m_reply.clear();
        // A reason set here goes before the reply's own error, which after abort() would only say
        // that it was cancelled.
        Message why = m_refusal;
        if (why.isEmpty())
            why = netrules::replyFailure(reply, inactivityMs);
        if (!why.isEmpty()) {
            CheckResult r = failed(why);
            r.stopped = m_stopped;
            emit finished(r);
            return;
        }
        *body += reply->read(kMaxVersionBytes + 1 - body->size());
        if (body->size() > kMaxVersionBytes)
            emit finished(failed(Message(msg::UpdateVersionFileTooLarge, kMaxVersionBytes)));
        else
            emit finished(evaluate(textcodec::decodeUtf8OrCp1251(*body)));
    });
    return true;
}

} // namespace update
