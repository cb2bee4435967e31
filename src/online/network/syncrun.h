// One synchronisation run with the server: the name list both ways, then
// the pictures both ways. run() works in the calling thread, request after
// request; SyncWorker runs it on a thread of its own.
#pragma once

#include "base/message.h"
#include "online/onlinesettings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class BlockingHttp;
class SharedFiles;

struct SyncOptions
{
    QString dataFolder;
    OnlineSettings online;
    // The user's name list as it stands when the run starts.
    QStringList nameLines;
    // The picture the user has just given a tile: sent even when the server
    // lists it.
    QString uploadIconName;
    // GET requests only: report what would change and be sent.
    bool dryRun = false;
    // Numbered interface strings (the loaded language pack): the dated
    // marker written into uids.txt above new lines is in the user's language.
    std::function<QString(int)> text;
    // Where pictures can be decoded (the editor): a full decode under an
    // allocation limit; a picture it refuses does not enter the archive.
    // Without it only the header is checked.
    std::function<bool(const QByteArray &)> pictureDecodes;
};

struct SyncOutcome
{
    bool stopped = false;    // ended by a stop request
    bool capReached = false; // the picture downloads ended at a cap of the run
    bool stepFailed = false; // some step logged a failure
    bool nameListFailed = false;
    // The first request that failed, with its reason ("GET URL", HTTP 404),
    // for the status line; the log has every one.
    Message failure;
    QStringList nameLinesAfter; // the list as saved (the same list when nothing came)
    QStringList appendedLines;  // lines new to the user (dry run: would be)
    QStringList sentLines;      // (dry run: would be sent)
    QStringList fetchedPictures;
    QStringList sentPictures;
};

class SyncRun : public QObject
{
    Q_OBJECT
public:
    // Paths on the server, after its base address.
    static const QString kBasePath; // "/downloads/files/quillon/"
    static const QString kIconPath; // "/downloads/files/quillon/icons/"
    static constexpr qint64 kMaxNameListBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kMaxPictureListBytes = 1024 * 1024;
    static constexpr int kMaxPictureNames = 20000;
    static constexpr qint64 kMaxPictureBytes = 2LL * 1024 * 1024;
    static constexpr qint64 kMaxUploadReplyBytes = 64 * 1024;

    SyncRun(SyncOptions options, SharedFiles &files);

    SyncOutcome run();
    // Any thread: the request in flight is aborted, and the run ends at the
    // next picture (keeping the pictures already fetched) or, before the
    // pictures, skips the steps left.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop.load(); }

signals:
    void logLine(const Message &line);
    void progress(int done, int total, const Message &stage);
    // The name list was written to uids.txt with these lines.
    void nameListSaved(const QStringList &lines);

private:
    // The user's lines the server lacks, sent; whether there were any.
    bool sendLines(BlockingHttp &http, const QStringList &user, const QString &ignoreText,
                   const QStringList &serverLines, SyncOutcome &out);
    // The picture steps, after the names.
    struct PictureLists
    {
        bool failed = true;
        QStringList server;  // names the server lists, lower-cased
        QStringList archive; // names of icons.zpk as stored
    };
    PictureLists fetchPictureLists(BlockingHttp &http, SyncOutcome &out);
    void fetchPictures(BlockingHttp &http, const PictureLists &lists, SyncOutcome &out);
    // One picture into folder; false when it failed (logged). Adds its size
    // to bytesSoFar; sets out.capReached when the byte cap ended it.
    bool fetchPicture(BlockingHttp &http, const QString &name, qsizetype number,
                      const QString &folder, qint64 &bytesSoFar, SyncOutcome &out);
    // Returns whether something was to be sent.
    bool sendPictures(BlockingHttp &http, const PictureLists &lists, SyncOutcome &out);
    // Logs a failed request with its reason and keeps the first for the
    // outcome; a request the stop ended is no failure.
    void requestFailed(SyncOutcome &out, const char *method, const QUrl &url,
                       const Message &reason);
    QString zipPath() const;
    QString text(int n) const;
    void log(const Message &line);
    template<typename... Args>
    void log(msg::Key key, Args &&...args)
    {
        log(Message(key, std::forward<Args>(args)...));
    }

    SyncOptions m_options;
    SharedFiles &m_files;
    std::atomic_bool m_stop{false};
};
