/*
 * Lets a window drive the online synchronisation through the NameSync interface, with the results
 * in the interface language. Calls go straight down to the SyncService; its signals come back
 * through the constructor's connections, which translate the messages and send them on as NameSync
 * signals. No state of a run is kept here: the service is asked each time whether it is available
 * or running.
 */
#include "ui/online/onlinenamesync.h"

#include "base/textcodec.h"
#include "options/languagepack.h"

// The order of the tests decides which notice wins: a run that was stopped and also carries a
// failure text reads as stopped.
QString syncOutcomeText(const SyncOutcome &outcome, const LanguagePack &strings)
{
    if (outcome.stopped)
        return strings.extra(QStringLiteral("TForm1.SyncStoppedNotice"));
    if (!outcome.failure.isEmpty())
        return strings.extra(QStringLiteral("TForm1.SyncFailedNotice"))
            .arg(strings.text(outcome.failure));
    if (outcome.stepFailed || outcome.nameListFailed)
        return strings.extra(QStringLiteral("TForm2.SyncFailed"));
    return strings.extra(QStringLiteral("TForm1.SyncDoneNotice"));
}

OnlineNameSync::OnlineNameSync(SyncService &service, SharedFiles &files,
                               const LanguagePack &strings, QObject *parent)
    : NameSync(parent)
    , m_service(service)
    , m_files(files)
    , m_strings(strings)
{
    // The run reports in the built-in Russian; the window shows the
    // interface language.
    connect(&service, &SyncService::logLine, this,
            [this](const Message &line) { emit logLine(m_strings.text(line)); });
    connect(&service, &SyncService::progress, this,
            [this](int done, int total, const Message &stage) {
                emit progress(done, total);
                emit statusText(m_strings.text(stage));
            });
    connect(&service, &SyncService::syncStarted, this, &NameSync::started);
    // statusText goes out before finished, because the settings window may put a status of its own
    // in place of this one when it handles finished.
    connect(&service, &SyncService::syncFinished, this, [this](const SyncOutcome &outcome) {
        // The status says how the run ended; the stage of its last step
        // ("Synchronising…") never stays.
        emit statusText(syncOutcomeText(outcome, m_strings));
        // A run that lost a step is not reported as a good one.
        if (outcome.stepFailed || outcome.nameListFailed)
            emit finished(
                Status::failure(windowText(m_strings.extra(QStringLiteral("TForm2.SyncFailed")))));
        else
            emit finished(Status::success());
    });
}

bool OnlineNameSync::available() const
{
    return m_service.unavailableReason().isEmpty();
}

QString OnlineNameSync::unavailableText() const
{
    return m_service.unavailableReason();
}

// The running state is asked only after startSync refused, to choose between the two explanations.
Status OnlineNameSync::start(const QString &nameList)
{
    if (!m_service.startSync(textcodec::splitLines(nameList)))
        return Status::failure(windowText(
            m_service.isSyncRunning() ? m_strings.extra(QStringLiteral("TForm2.SyncAlreadyRunning"))
                                      : m_service.unavailableReason()));
    return Status::success();
}

void OnlineNameSync::stop()
{
    m_service.stopSync();
}

bool OnlineNameSync::running() const
{
    return m_service.isSyncRunning();
}
