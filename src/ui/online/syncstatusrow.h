// The main window's status row for synchronisations, whoever started them
// (the settings window, the start-up, Autosync): while one runs, its stage
// and count, a bar and Stop; afterwards how it ended, a failure naming the
// failing request, until the next run.
#pragma once

#include <QWidget>

class LanguagePack;
class Message;
class QLabel;
class QProgressBar;
class QToolButton;
class SyncService;
struct SyncOutcome;

class SyncStatusRow : public QWidget
{
    Q_OBJECT
public:
    SyncStatusRow(SyncService &sync, const LanguagePack &strings, QWidget *parent = nullptr);

    QLabel *statusLabel;     // SyncStatus: stage and count, then the outcome
    QProgressBar *bar;       // SyncProgress
    QToolButton *stopButton; // SyncStop

private:
    void onStarted();
    void onProgress(int done, int total, const Message &stage);
    void onFinished(const SyncOutcome &outcome);
    void onStopClicked();
    QString extra(const char *key) const;

    SyncService &m_sync;
    const LanguagePack &m_strings;
};
