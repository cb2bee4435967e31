// The editor's online services: the synchronisation (ServerSync, the
// interface the settings and properties windows call), the update check
// with its questions, the update window, and the hooks of the main window
// (offers on opening, automatic runs, start-up, exit).
#pragma once

#include "online/serversync.h"
#include "online/sharedfiles.h"
#include "online/updatecheck.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>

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
    // Exit: stops a run and waits (bounded) for it to leave the archive.
    void shutdown();

    UpdateWindow *updateWindow() const { return m_updateWindow; }

    // Asks a Yes/No question of the user; true for Yes.
    using Asker = std::function<bool(const QString &question)>;
    // Replaces the message box that asks (tests answer the questions).
    void setAsker(Asker ask);

signals:
    // The user accepted an installed update: the caller quits.
    void quitForUpdate();

private:
    void onCheckFinished(const update::CheckResult &result);
    void onUpdateFailed(const QString &why);
    void onUpdateInstalled();
    bool askConsentOnce();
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
    Asker m_ask;
};
