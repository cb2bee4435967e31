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

CheckResult failed(const QString &why)
{
    CheckResult r;
    r.outcome = CheckOutcome::Failed;
    r.detail = why;
    r.message = QStringLiteral("При проверке обновления произошла неизвестная ошибка!\r\nЗайдите "
                               "на сайт вручную и узнайте в чём дело =)");
    return r;
}

CheckResult evaluate(const QString &rawText, const std::function<QString(int)> &text)
{
    auto t = [&](int n) { return text ? text(n) : QString(); };
    CheckResult r;
    const QString v = servertext::withoutControls(rawText).trimmed();
    r.published = v.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const std::optional<int> order = versionorder::compare(r.published, kOwnVersion);
    if (!order)
        return failed(QStringLiteral("the server's version \"%1\" is not a version number")
                          .arg(r.published.left(64)));
    if (*order > 0) {
        r.outcome = CheckOutcome::Available;
        r.downloadable = true;
        const QString mark = r.published.contains(QLatin1Char('b'), Qt::CaseInsensitive)
                                 ? QString()
                                 : QStringLiteral("\rRelease: ");
        r.message = t(12) + QLatin1Char(' ') + kOwnVersion + QStringLiteral("\r\r\n") + t(43) +
                    QLatin1Char(' ') + mark + r.published + QStringLiteral("\r\r\n") + t(172);
    } else {
        r.outcome = CheckOutcome::UpToDate;
        r.message = t(11) + QLatin1Char(' ') + r.published + QStringLiteral("\r\r\n") + t(171) +
                    QStringLiteral("\r\r\n") + t(12) + QLatin1Char(' ') + kOwnVersion;
    }
    return r;
}

CheckResult withInstallRoute(CheckResult r, const QByteArray &releaseKey,
                             const QString &programFolder)
{
    if (r.outcome != CheckOutcome::Available)
        return r;
    const QString head = r.message.section(QStringLiteral("\r\r\n"), 0, 1);
    if (platform::installedByPackageManager(programFolder)) {
        r.downloadable = false;
        r.message = head + QStringLiteral("\r\r\n") +
                    QStringLiteral("This copy of Quillon was installed by the system's package "
                                   "manager (in \"%1\"): update it through the package manager "
                                   "(for example: sudo apt update && sudo apt upgrade).")
                        .arg(programFolder);
    } else if (!programFolder.isEmpty() && !release::canUpdateInPlace(programFolder)) {
        r.downloadable = false;
        r.message = head + QStringLiteral("\r\r\n") +
                    QStringLiteral("This copy of Quillon is installed in \"%1\" and cannot "
                                   "replace itself: install the new version the way this one "
                                   "was installed.")
                        .arg(programFolder);
    } else if (releaseKey.size() != release::kPublicKeyBytes) {
        r.downloadable = false;
        r.message = head + QStringLiteral("\r\r\n") +
                    QStringLiteral("No release key is set, so the update cannot be verified and "
                                   "is not downloaded. Set ReleaseKey in the [Online] section of "
                                   "set.ini to the project's release key (base64).");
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

void UpdateChecker::stop()
{
    if (m_reply) {
        m_stopped = true;
        m_refusal = QStringLiteral("stopped");
        m_reply->abort();
    }
}

bool UpdateChecker::start(const OnlineSettings &online)
{
    if (m_reply)
        return false;
    if (!online.hasServer()) {
        CheckResult r = failed(online.noServerText());
        r.message = r.detail;
        emit finished(r);
        return true;
    }
    m_refusal.clear();
    m_stopped = false;
    QNetworkReply *reply =
        m_manager.get(netrules::request(online.url(kVersionPath), online.timeoutMs));
    m_reply = reply;
    auto body = std::make_shared<QByteArray>();
    const QUrl first = reply->url();
    auto refuse = [this, reply](const QString &why) {
        if (m_refusal.isEmpty())
            m_refusal = why;
        reply->abort();
    };
    connect(reply, &QNetworkReply::redirected, this, [reply, first, refuse](const QUrl &to) {
        const QString refused = netrules::refusedRedirect(first, to);
        if (refused.isEmpty())
            emit reply->redirectAllowed();
        else
            refuse(refused);
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, refuse] {
        *body += reply->read(kMaxVersionBytes + 1 - body->size());
        if (body->size() > kMaxVersionBytes)
            refuse(
                QStringLiteral("the version file is larger than %1 bytes").arg(kMaxVersionBytes));
    });
    // The inactivity limit restarts with every byte: the whole check has a
    // deadline of its own.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    const int deadlineMs = online.effectiveDeadlineMs();
    connect(deadline, &QTimer::timeout, this, [refuse, deadlineMs] {
        refuse(QStringLiteral("timed out after %1").arg(netrules::seconds(deadlineMs)));
    });
    deadline->start(deadlineMs);
    const int inactivityMs = online.timeoutMs;
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, inactivityMs] {
        reply->deleteLater();
        m_reply.clear();
        QString why = m_refusal;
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
            emit finished(failed(QStringLiteral("the version file is too large")));
        else
            emit finished(evaluate(textcodec::decodeUtf8OrCp1251(*body), m_text));
    });
    return true;
}

} // namespace update
