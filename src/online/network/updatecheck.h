// The version check: the published version against the program's own, and
// the text the user is shown for each of the three outcomes.
#pragma once

#include "base/version.h"
#include "online/onlinesettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace update {

inline const QString kOwnVersion = QStringLiteral(QUILLON_VERSION);
inline const QString kVersionPath = QStringLiteral("/downloads/files/quillon/version.txt");
inline const QString kReleasePath =
    QStringLiteral("/downloads/download.php?file=quillon/Quillon.zip");
// The release's signed manifest and its detached signature lie beside it.
inline const QString kManifestPath =
    QStringLiteral("/downloads/download.php?file=quillon/Quillon.manifest");
inline const QString kSignaturePath =
    QStringLiteral("/downloads/download.php?file=quillon/Quillon.manifest.sig");
constexpr qint64 kMaxVersionBytes = 4 * 1024;
constexpr qint64 kMaxSignatureBytes = 4 * 1024;
constexpr qint64 kMaxReleaseBytes = 200LL * 1024 * 1024;

enum class CheckOutcome { Failed, UpToDate, Available };

struct CheckResult
{
    CheckOutcome outcome = CheckOutcome::Failed;
    QString published; // the version file's first word, control characters removed
    Message message;   // what the user is shown (or asked, when downloadable)
    Message detail;    // why a check failed
    // Available and this copy may download and install it; else message
    // says why not (no release key, a copy installed by a package).
    bool downloadable = false;
    bool stopped = false; // ended by UpdateChecker::stop()
};

// The result for a version file's text: an update is offered only when its
// first word is a version newer than the own one. Only that word is shown.
CheckResult evaluate(const QString &versionText);
CheckResult failed(const Message &why);
// Whether an available update can be downloaded here: a release key is set
// and the program is a portable copy (programFolder empty: not asked).
// Otherwise the message names what is missing and downloadable stays false.
CheckResult withInstallRoute(CheckResult result, const QByteArray &releaseKey,
                             const QString &programFolder);

// Asks the server once, on the given manager (the user interface's own).
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    explicit UpdateChecker(QNetworkAccessManager &manager, QObject *parent = nullptr);
    // False when a check is already running.
    bool start(const OnlineSettings &online);
    bool isRunning() const { return !m_reply.isNull(); }
    // Ends a running check; finished() follows with a failure saying so.
    void stop();

signals:
    void finished(const update::CheckResult &result);

private:
    QNetworkAccessManager &m_manager;
    QPointer<QNetworkReply> m_reply;
    Message m_refusal;
    bool m_stopped = false;
};

} // namespace update
