/*
 * Runs one update from download to installed files, in steps that the owner of the window
 * confirms. startUpdate stores the settings and the target folder and starts the download;
 * onDownloaded turns the archive into a list of planned files and announces readyToInstall. That
 * list waits in m_prepared until the caller picks installPrepared or discardPrepared. The cancel
 * button, Esc and the window's close button share cancelDownload, so they ask the same question.
 */
#include "ui/online/updatewindow.h"

#include "online/release.h"
#include "ui/messagebox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Rounds to the nearest kilobyte, a half to the even neighbour under the default rounding mode:
// 5000 bytes give 5, while 1536 and 2560 (1.5 and 2.5) both give 2.
qint64 kilobytes(qint64 bytes)
{
    return qint64(std::nearbyint(double(bytes) / 1024.0));
}
} // namespace

UpdateWindow::UpdateWindow(QNetworkAccessManager &manager, const LanguagePack &strings,
                           QWidget *parent)
    : QDialog(parent)
    , m_strings(strings)
    , m_download(manager)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Downloading update"));
    auto *layout = new QVBoxLayout(this);
    waitLabel = new QLabel(QStringLiteral("Please wait..."), this);
    waitLabel->setObjectName(QStringLiteral("Label1"));
    progressCaption = new QLabel(QStringLiteral("Downloading progress"), this);
    progressCaption->setObjectName(QStringLiteral("Label3"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    sizeLabel = new QLabel(QStringLiteral("0Kb"), this);
    sizeLabel->setObjectName(QStringLiteral("Label2"));
    startButton = new QPushButton(QStringLiteral("Start"), this);
    startButton->setObjectName(QStringLiteral("Button1"));
    startButton->hide();
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    pauseButton = new QPushButton(QStringLiteral("pause"), this);
    pauseButton->setObjectName(QStringLiteral("Button3"));
    layout->addWidget(waitLabel);
    layout->addWidget(progressCaption);
    layout->addWidget(progressBar);
    layout->addWidget(sizeLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(pauseButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    // m_online is read at the moment of the click, so startUpdate has to store it before it
    // presses the button.
    connect(startButton, &QPushButton::clicked, this, [this] { m_download.start(m_online); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { (void)cancelDownload(); });
    connect(pauseButton, &QPushButton::clicked, this, &UpdateWindow::onPause);
    connect(&m_download, &ReleaseDownload::progress, this, &UpdateWindow::onProgress);
    connect(&m_download, &ReleaseDownload::finished, this, &UpdateWindow::onDownloaded);
}

void UpdateWindow::startUpdate(const OnlineSettings &online, const QString &programFolder)
{
    m_online = online;
    m_programFolder = programFolder;
    // A range of 0 to 1 shows an empty bar; 0 to 0 would show Qt's busy animation before anything
    // is known.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    sizeLabel->setText(QStringLiteral("0Kb"));
    pauseButton->setText(QStringLiteral("pause"));
    show();
    // click() works on a hidden button as long as it is enabled.
    startButton->click();
}

void UpdateWindow::onProgress(qint64 received, qint64 total)
{
    // The bar counts kilobytes: a release may pass what an int holds in bytes.
    const qint64 max = total > 0 ? kilobytes(total) : 0;
    // An unknown total gives the range 0 to 0, the busy bar. With a known total the value is
    // capped at it, since rounding or a wrong size could otherwise pass the end.
    progressBar->setRange(0, int(max));
    progressBar->setValue(int(std::min(kilobytes(received), max > 0 ? max : kilobytes(received))));
    sizeLabel->setText(QStringLiteral("%1/%2 Kb").arg(kilobytes(received)).arg(max));
}

// A failed download takes the same way out as a failed prepare: the error becomes a failed Result,
// the window hides, and failed is emitted.
void UpdateWindow::onDownloaded(bool ok, const Message &error)
{
    Result<QList<release::PlannedFile>> prepared =
        ok ? release::prepare(m_download.archive(), m_download.manifestBytes(),
                              m_download.manifest(), m_programFolder)
           : Result<QList<release::PlannedFile>>::failure(error);
    hide();
    if (!prepared) {
        emit failed(prepared.error());
        return;
    }
    m_prepared = prepared.take();
    emit readyToInstall();
}

void UpdateWindow::installPrepared()
{
    const Status s = release::install(m_prepared, m_programFolder);
    // The list is dropped whether or not the install worked, and before the signals, so another
    // attempt needs a new download.
    m_prepared.clear();
    if (s)
        emit installed();
    else
        emit failed(s.error());
}

void UpdateWindow::discardPrepared()
{
    m_prepared.clear();
}

// The question comes only while a download runs and is strictly past half: 0.5 exactly stops
// without asking. With nothing running it just hides the window and returns true.
bool UpdateWindow::cancelDownload()
{
    if (m_download.isRunning() && m_download.fractionDone() > 0.5 &&
        !MessageBox::ask(this, m_strings, pastHalfQuestion, windowTitle()))
        return false;
    m_download.cancel();
    hide();
    return true;
}

// QDialog calls this for Esc. The base version is left out on purpose of the question: a refusal
// must keep the dialog open, and cancelDownload does the hiding.
void UpdateWindow::reject()
{
    (void)cancelDownload();
}

// Decides the event itself instead of passing it to QDialog, whose handler would call reject and
// so ask a second time.
void UpdateWindow::closeEvent(QCloseEvent *event)
{
    if (cancelDownload())
        event->accept();
    else
        event->ignore();
}

void UpdateWindow::onPause()
{
    // The new state comes from the download, not from the caption; the caption then names what the
    // next press will do.
    const bool pause = !m_download.isPaused();
    m_download.setPaused(pause);
    pauseButton->setText(pause ? QStringLiteral("resume") : QStringLiteral("pause"));
}
