// The editor's online services: the synchronisation (ServerSync, the
// interface the settings and properties windows call), the update check
// with its questions, the update window, and the hooks of the main window
// (offers on opening, automatic runs, start-up, exit).
#pragma once

#include "online/network/serversync.h"
#include "online/network/updatecheck.h"
#include "online/sharedfiles.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

struct AppContext;
struct Settings;
class QAbstractButton;
class UpdateWindow;
class QWidget;

class OnlineController : public QObject
{
    Q_OBJECT
public:
    OnlineController(AppContext &app, QWidget *window);
    ~OnlineController() override;

    SyncService &sync() { return m_sync; }
    SharedFiles &sharedFiles() { return m_files; }

    // CheckForUpdClick: button, when given, is disabled while the check runs.
    void checkForUpdates(QAbstractButton *button = nullptr, bool silent = false);
    // A run the user asked for starts at once; an automatic one (start-up,
    // after a rename, after a tile picture) asks once whether to synchronise
    // automatically at all. False when nothing started.
    bool startSync(bool automatic, const QString &uploadIconName = {});
    // After a menu opened: the offers for an empty name list and a missing
    // picture archive.
    void offerSyncAfterOpen();
    // A rename added a name, or a tile got a new picture: with "Autosync".
    void afterNameLearned();
    void afterTilePicture(const QString &pictureName);
    // Start-up: the daily synchronisation when due, the update check when on.
    void atStartup();
    // The start-up sequence (the start-up's own run and update check, the
    // menu given on the command line) asks at most one modal question; the
    // others wait in the status row. modalShown: the start-up has already
    // shown a box of its own.
    void beginStartup(bool modalShown = false);
    void endStartup() { m_startup = false; }
    // Exit: stops a run and waits (bounded) for it to leave the archive.
    void shutdown();

    UpdateWindow *updateWindow() const { return m_updateWindow; }

    // Where the program lives (the running executable's folder unless set)
    // and how its new copy is started: tests update a copy of their own.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    using Restarter = std::function<bool(const QString &program, const QStringList &args)>;
    void setRestarter(Restarter restart) { m_restart = std::move(restart); }
    // Where a question goes that may not open a box: the status row shows
    // it with a button captioned `button` that runs `act`.
    using Offerer = std::function<void(const QString &question, const QString &button,
                                       std::function<void()> act)>;
    void setOfferer(Offerer offer) { m_offer = std::move(offer); }

signals:
    // A check started or ended: the menu item shows that it can stop it.
    void updateCheckRunning(bool running);

private:
    void onCheckFinished(const update::CheckResult &result);
    void onReadyToInstall();
    void onUpdateFailed(const QString &why);
    // A Yes/No question of the message-box service; true for Yes.
    bool ask(const QString &question) const;
    void tell(const QString &text) const;
    void onUpdateInstalled();
    void resetCheckButton();
    bool askConsentOnce(bool startup);
    // Asks question with a box, or, once a start-up question has had its
    // box (startup), offers it in the status row (nullopt then); Yes runs onYes.
    std::optional<bool> askOrOffer(const QString &question, const QString &button,
                                   const std::function<void()> &onYes, bool startup);
    void startUpdate(const OnlineSettings &online, const QString &programFolder);
    // Sets one of the program's on/off settings (written at exit).
    void setOption(bool Settings::*option, bool on);
    QString text(int n) const;
    QString extra(const char *key) const;

    AppContext &m_app;
    QWidget *m_window;
    SharedFiles m_files;
    ServerSync m_sync;
    QNetworkAccessManager m_manager;
    update::UpdateChecker m_checker;
    QPointer<QAbstractButton> m_checkButton;
    bool m_silentCheck = false;
    bool m_offeredNames = false;
    bool m_offeredPictures = false;
    UpdateWindow *m_updateWindow = nullptr;
    QString m_programFolder;
    Restarter m_restart;
    Offerer m_offer;
    bool m_startup = false;      // between beginStartup and endStartup
    bool m_startupCheck = false; // the start-up's update check has not answered yet
    bool m_startupModalUsed = false;
};
