#include "ui/online/onlinecontroller.h"

#include "online/release.h"
#include "options/uitexts.h"
#include "session/appcontext.h"
#include "ui/messagebox.h"
#include "ui/online/updatewindow.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>

namespace {
// A tile picture never needs more; a hostile one asking for more is refused.
constexpr int kPictureAllocationMb = 64;
} // namespace

OnlineController::OnlineController(AppContext &app, QWidget *window)
    : QObject(window)
    , m_app(app)
    , m_window(window)
    , m_sync(app.dataFolder, m_files, [this](int n) { return text(n); })
    , m_checker(m_manager)
{
    connect(&m_checker, &update::UpdateChecker::finished, this, &OnlineController::onCheckFinished);
    // What a killed run left: the next start removes it.
    (void)SharedFiles::removeLeftovers(app.dataFolder);
    m_programFolder = QCoreApplication::applicationDirPath();
    m_restart = [](const QString &program, const QStringList &args) {
        return QProcess::startDetached(program, args);
    };
    m_sync.setPictureDecoder([](const QByteArray &bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(kPictureAllocationMb);
        return !reader.read().isNull();
    });
    // A run changes uids.txt: the program's list follows it.
    connect(&m_sync, &SyncService::nameListSaved, this,
            [this](const QStringList &) { (void)m_app.session.takeSynchronisedNames(); });
}

OnlineController::~OnlineController()
{
    // Done in the destructor body, while m_sync, m_files and the signal handlers still exist. The
    // caller may already have called shutdown at exit.
    shutdown();
}

// Takes a pointer to member, so one function serves each bool of Settings. The whole settings
// object is copied, one field changed and the copy applied through the session, which keeps the
// other options as they were.
void OnlineController::setOption(bool Settings::*option, bool on)
{
    Settings settings = m_app.settings;
    settings.*option = on;
    m_app.session.applySettings(settings);
}

QString OnlineController::text(int n) const
{
    return m_app.strings.str(n);
}

QString OnlineController::extra(const char *key) const
{
    return m_app.strings.extra(QString::fromLatin1(key));
}

bool OnlineController::ask(const QString &question) const
{
    return MessageBox::ask(m_window, m_app.strings, question);
}

void OnlineController::tell(const QString &text) const
{
    MessageBox::inform(m_window, m_app.strings, text);
}

void OnlineController::checkForUpdates(QAbstractButton *button, bool silent)
{
    // A second press while a check runs stops it.
    if (m_checker.isRunning()) {
        m_checker.stop();
        return;
    }
    m_silentCheck = silent;
    m_checkButton = button;
    if (button)
        button->setText(extra("TForm1.StopUpdateCheck"));
    (void)m_checker.start(OnlineSettings::load(m_app.dataFolder));
    if (m_checker.isRunning())
        emit updateCheckRunning(true);
}

void OnlineController::resetCheckButton()
{
    if (m_checkButton) {
        m_checkButton->setEnabled(true);
        m_checkButton->setText(text(ui::text::CheckForNewVersion));
    }
}

std::optional<bool> OnlineController::askOrOffer(const QString &question, const QString &button,
                                                 const std::function<void()> &onYes, bool startup)
{
    if (startup && m_startupModalUsed && m_offer) {
        m_offer(question, button, onYes);
        return std::nullopt;
    }
    // Marked before the box opens: an answer arriving while it is open
    // (the update check) must not open a second one.
    if (startup)
        m_startupModalUsed = true;
    const bool yes = ask(question);
    if (yes && onYes)
        onYes();
    return yes;
}

void OnlineController::beginStartup(bool modalShown)
{
    m_startup = true;
    m_startupModalUsed = modalShown;
}

void OnlineController::startUpdate(const OnlineSettings &online, const QString &programFolder)
{
    if (!m_updateWindow) {
        m_updateWindow = new UpdateWindow(m_manager, m_app.strings, m_window);
        m_updateWindow->pastHalfQuestion = extra("TForm12.StopPastHalf");
        connect(m_updateWindow, &UpdateWindow::readyToInstall, this,
                &OnlineController::onReadyToInstall);
        connect(m_updateWindow, &UpdateWindow::failed, this, &OnlineController::onUpdateFailed);
        connect(m_updateWindow, &UpdateWindow::installed, this,
                &OnlineController::onUpdateInstalled);
    }
    m_updateWindow->startUpdate(online, programFolder);
}

void OnlineController::onCheckFinished(const update::CheckResult &result)
{
    const bool silent = m_silentCheck;
    m_silentCheck = false;
    const bool startup = m_startupCheck;
    m_startupCheck = false;
    emit updateCheckRunning(false);
    if (result.stopped) {
        // The user stopped it: nothing to tell or ask.
        resetCheckButton();
        return;
    }
    bool declined = false;
    const OnlineSettings online = OnlineSettings::load(m_app.dataFolder);
    const QString programFolder = m_programFolder;
    // Without a release key, or in a copy a package installed, the update is
    // named but never downloaded.
    const update::CheckResult offer =
        update::withInstallRoute(result, online.releaseKey, programFolder);
    if (offer.outcome == update::CheckOutcome::Available && !offer.downloadable) {
        const QString shown = m_app.strings.text(offer.message);
        if (startup && m_startupModalUsed && m_offer) {
            m_offer(shown, extra("TForm1.OfferDetails"), [this, shown] { tell(shown); });
        } else {
            m_startupModalUsed = m_startupModalUsed || startup;
            tell(shown);
        }
        declined = true;
    } else if (result.outcome == update::CheckOutcome::Available) {
        const std::optional<bool> yes = askOrOffer(
            m_app.strings.text(result.message), extra("TForm1.OfferUpdate"),
            [this, online, programFolder] { startUpdate(online, programFolder); }, startup);
        if (yes.value_or(true)) {
            resetCheckButton();
            return;
        }
        declined = true;
    } else if (!silent) {
        QString shown = m_app.strings.text(result.message);
        if (!result.detail.isEmpty() && !(result.detail == result.message))
            shown += QStringLiteral("\n\n") + m_app.strings.text(result.detail);
        tell(shown);
    } else if (result.outcome == update::CheckOutcome::Failed && m_offer) {
        // A quiet check that failed is not swallowed: it waits in the status
        // row, its reason one press away.
        QString shown = m_app.strings.text(result.message);
        if (!result.detail.isEmpty() && !(result.detail == result.message))
            shown += QStringLiteral("\n\n") + m_app.strings.text(result.detail);
        m_offer(shown, extra("TForm1.OfferDetails"), [this, shown] { tell(shown); });
    }
    // Whatever ended the check (an answer, a failure, the deadline), its
    // button works again.
    resetCheckButton();
    // At start-up this would be a second question: the setting stays as the
    // user set it.
    if (!startup && (!silent || declined))
        setOption(&Settings::autoCheckUpd, ask(text(ui::text::CheckUpdatesAtStart)));
}

void OnlineController::onUpdateFailed(const QString &why)
{
    const QUrl page = OnlineSettings::load(m_app.dataFolder).url(QStringLiteral("/"));
    MessageBox::warn(m_window, m_app.strings,
                     extra("TForm1.UpdateFailed").arg(page.toString(), why));
    if (page.isValid() && !page.isEmpty())
        QDesktopServices::openUrl(page);
}

void OnlineController::onReadyToInstall()
{
    // Closing asks about unsaved work (and saves it) and writes the
    // settings; Cancel keeps this program running and nothing is installed.
    if (!m_window->close()) {
        m_updateWindow->discardPrepared();
        tell(extra("TForm1.UpdateNotInstalled"));
        return;
    }
    m_updateWindow->installPrepared();
}

void OnlineController::onUpdateInstalled()
{
#ifdef Q_OS_WIN
    if (const Status s = release::startReplacementBatch(m_programFolder); !s) {
        onUpdateFailed(s.error());
        return;
    }
#else
    // The new program is already in place: it starts now and shows the
    // update message; this one has closed.
    const QString program =
        QDir(m_programFolder)
            .filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!m_restart(program, {QStringLiteral("/u")})) {
        onUpdateFailed(QStringLiteral("The new program could not be started: start it by hand."));
        return;
    }
#endif
}

bool OnlineController::askConsentOnce(bool startup)
{
    if (OnlineSettings::load(m_app.dataFolder).autosyncAsked)
        return m_app.settings.autoSync;
    // Offered in the status row, Yes turns "Autosync" on and runs; put
    // aside, the question comes again at the next start.
    if (startup && m_startupModalUsed && m_offer) {
        m_offer(extra("TForm1.AutosyncQuestion"), extra("TForm1.OfferAutosyncOn"), [this] {
            setOption(&Settings::autoSync, true);
            (void)OnlineSettings::saveAutosyncAsked(m_app.dataFolder, true);
            startSync(false);
        });
        return false;
    }
    m_startupModalUsed = m_startupModalUsed || startup;
    const bool yes = ask(extra("TForm1.AutosyncQuestion"));
    setOption(&Settings::autoSync, yes);
    if (const Status s = OnlineSettings::saveAutosyncAsked(m_app.dataFolder, true); !s)
        MessageBox::warn(m_window, m_app.strings, s);
    return yes;
}

bool OnlineController::startSync(bool automatic, const QString &uploadIconName)
{
    if (m_sync.isSyncRunning())
        return false;
    const QString reason = m_sync.unavailableReason();
    if (!reason.isEmpty()) {
        // An automatic run has no one waiting for it: it stays quiet.
        if (!automatic)
            tell(reason);
        return false;
    }
    if (automatic && !askConsentOnce(m_startup))
        return false;
    return m_sync.startSync(m_app.names.uidLines(), uploadIconName);
}

void OnlineController::offerSyncAfterOpen()
{
    // Without a server there is nothing to offer; the question would only
    // lead to "no server" at every first open.
    if (!m_sync.unavailableReason().isEmpty())
        return;
    const bool fewNames = m_app.names.uidLines().size() <= 3;
    const bool noPictures =
        !QFileInfo::exists(QDir(m_app.dataFolder).filePath(QStringLiteral("icons.zpk")));
    // Asked once a run each: a user who said No is not asked at every open.
    // One box at most: after one, the other waits in the status row.
    const QString button = extra("TForm1.OfferSyncNow");
    const auto sync = [this] { startSync(false); };
    bool boxShown = false;
    if (fewNames && !m_offeredNames) {
        m_offeredNames = true;
        const std::optional<bool> yes =
            askOrOffer(extra("TForm1.EmptyNameListQuestion"), button, sync, m_startup);
        if (yes.value_or(false))
            return;
        boxShown = yes.has_value();
    }
    if (noPictures && !m_offeredPictures) {
        m_offeredPictures = true;
        if (boxShown && m_offer)
            m_offer(extra("TForm1.NoIconArchiveQuestion"), button, sync);
        else
            (void)askOrOffer(extra("TForm1.NoIconArchiveQuestion"), button, sync, m_startup);
    }
}

void OnlineController::afterNameLearned()
{
    if (m_app.settings.autoSync)
        startSync(true);
}

void OnlineController::afterTilePicture(const QString &pictureName)
{
    if (m_app.settings.autoSync)
        startSync(true, pictureName);
}

void OnlineController::atStartup()
{
    if (m_app.loaded.autoSyncDue)
        startSync(true);
    if (m_app.settings.autoCheckUpd && OnlineSettings::load(m_app.dataFolder).hasServer()) {
        checkForUpdates(nullptr, true);
        m_startupCheck = m_checker.isRunning();
    }
}

void OnlineController::shutdown()
{
    (void)m_sync.stopAndWait(10000);
}
