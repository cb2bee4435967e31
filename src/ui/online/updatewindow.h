// UpdateWindow (TForm12, "Downloading update"): downloads the release with
// progress, pause and cancel (the button, Esc or the close button; past half
// way after a question), verifies it, and installs it when told to.
#pragma once

#include "online/network/releasedownload.h"
#include "online/onlinesettings.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

class LanguagePack;
class QNetworkAccessManager;

class UpdateWindow : public QDialog
{
    Q_OBJECT
public:
    UpdateWindow(QNetworkAccessManager &manager, const LanguagePack &strings,
                 QWidget *parent = nullptr);

    // Shows the window and starts the download into programFolder.
    void startUpdate(const OnlineSettings &online, const QString &programFolder);

    QPushButton *startButton;  // Button1, "Start" (hidden, pressed on showing)
    QPushButton *cancelButton; // Button2, "Отмена"
    QPushButton *pauseButton;  // Button3, "pause"
    QProgressBar *progressBar; // ProgressBar1
    QLabel *sizeLabel;         // Label2
    QLabel *waitLabel;         // Label1, "Please wait..."
    QLabel *progressCaption;   // Label3, "Downloading progress"

    // The question before stopping a download past half way (the language
    // pack's TForm12.StopPastHalf).
    QString pastHalfQuestion =
        QStringLiteral("More than half of the update has arrived. Stop the download?");

    // After readyToInstall: all or nothing, then installed() or failed().
    void installPrepared();
    // After readyToInstall, when the user keeps the running program: nothing
    // of the download is written.
    void discardPrepared();
    // Stops the download (a question first when it is past half way); false
    // when the user let it go on.
    bool cancelDownload();

signals:
    // Downloaded and verified, nothing written yet: the caller settles the
    // unsaved work, then calls installPrepared() or discardPrepared().
    void readyToInstall();
    // The new program is in place: the caller starts it with "/u" and quits.
    void installed();
    // The update failed (the window is hidden); why is the detail.
    void failed(const QString &why);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onProgress(qint64 received, qint64 total);
    void onDownloaded(bool ok, const Message &error);
    void onPause();

    const LanguagePack &m_strings;
    ReleaseDownload m_download;
    OnlineSettings m_online;
    QString m_programFolder;
    QList<release::PlannedFile> m_prepared;
};
