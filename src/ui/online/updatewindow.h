// UpdateWindow (TForm12, "Downloading update"): downloads the release with
// progress, pause and cancel, then verifies and installs it.
#pragma once

#include "online/onlinesettings.h"
#include "online/releasedownload.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class QNetworkAccessManager;

class UpdateWindow : public QDialog
{
    Q_OBJECT
public:
    UpdateWindow(QNetworkAccessManager &manager, QWidget *parent = nullptr);

    // Shows the window and starts the download into programFolder.
    void startUpdate(const OnlineSettings &online, const QString &programFolder);

    QPushButton *startButton;  // Button1, "Start" (hidden, pressed on showing)
    QPushButton *cancelButton; // Button2, "Отмена"
    QPushButton *pauseButton;  // Button3, "pause"
    QProgressBar *progressBar; // ProgressBar1
    QLabel *sizeLabel;         // Label2
    QLabel *waitLabel;         // Label1, "Please wait..."
    QLabel *progressCaption;   // Label3, "Downloading progress"

signals:
    // The new program is in place: the caller starts it with "/u" and quits.
    void installed();
    // The update failed (the window is hidden); why is the detail.
    void failed(const QString &why);

private:
    void onProgress(qint64 received, qint64 total);
    void onDownloaded(bool ok, const QString &error);
    void onCancel();
    void onPause();

    ReleaseDownload m_download;
    OnlineSettings m_online;
    QString m_programFolder;
};
