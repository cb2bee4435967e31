#include "ui/online/syncstatusrow.h"

#include "online/network/syncservice.h"
#include "options/languagepack.h"
#include "ui/online/onlinenamesync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace {
constexpr int kShortestText = 60;
} // namespace

SyncStatusRow::SyncStatusRow(SyncService &sync, const LanguagePack &strings, QWidget *parent)
    : QWidget(parent)
    , m_sync(sync)
    , m_strings(strings)
{
    setObjectName(QStringLiteral("SyncStatusRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("SyncStatus"));
    // A long failure (it names the whole address) must not widen the main
    // window: it is cut, and its tool tip holds the whole.
    statusLabel->setMinimumWidth(kShortestText);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("SyncProgress"));
    bar->setTextVisible(false);
    bar->setMaximumWidth(120);
    bar->setMaximumHeight(12);
    stopButton = new QToolButton(this);
    stopButton->setObjectName(QStringLiteral("SyncStop"));
    row->addWidget(statusLabel);
    row->addWidget(bar);
    row->addWidget(stopButton);
    bar->hide();
    stopButton->hide();
    hide();
    connect(&sync, &SyncService::syncStarted, this, &SyncStatusRow::onStarted);
    connect(&sync, &SyncService::progress, this, &SyncStatusRow::onProgress);
    connect(&sync, &SyncService::syncFinished, this, &SyncStatusRow::onFinished);
    connect(stopButton, &QToolButton::clicked, this, &SyncStatusRow::onStopClicked);
}

QString SyncStatusRow::extra(const char *key) const
{
    return m_strings.extra(QString::fromLatin1(key));
}

void SyncStatusRow::onStarted()
{
    statusLabel->setText(extra("TForm1.SyncRunning"));
    statusLabel->setToolTip({});
    // Until the pictures are counted the run cannot say how far it is.
    bar->setRange(0, 0);
    stopButton->setText(extra("TForm1.SyncStop"));
    stopButton->setEnabled(true);
    bar->show();
    stopButton->show();
    show();
}

void SyncStatusRow::onProgress(int done, int total, const Message &stage)
{
    bar->setRange(0, std::max(total, 1));
    bar->setValue(done);
    statusLabel->setText(
        QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(m_strings.text(stage)));
}

void SyncStatusRow::onFinished(const SyncOutcome &outcome)
{
    bar->hide();
    stopButton->hide();
    const QString text = syncOutcomeText(outcome, m_strings);
    statusLabel->setText(text);
    statusLabel->setToolTip(text);
    show();
}

void SyncStatusRow::onStopClicked()
{
    // The run ends at its next step and keeps what was complete; the
    // outcome follows through syncFinished.
    m_sync.stopSync();
    stopButton->setEnabled(false);
    statusLabel->setText(extra("TForm1.SyncStopping"));
}
