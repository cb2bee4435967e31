/*
 * Brings the local name list and picture archive level with a server in one blocking pass, names
 * first, pictures after. run() hands one BlockingHttp and one SyncOutcome from step to step; a
 * failed step is recorded there, and the later steps that do not need its result still go on. The
 * picture steps share the two lists taken by fetchPictureLists. m_stop may be set from another
 * thread and is never cleared, so a stopped object cannot serve for another run. A dry run makes
 * the same comparisons but posts nothing and leaves the name file and the archive alone.
 */
#include "online/network/syncrun.h"

#include "base/textcodec.h"
#include "document/appnamedatabase.h"
#include "online/memoryzip.h"
#include "online/network/blockinghttp.h"
#include "online/pictureheader.h"
#include "online/sharedfiles.h"
#include "online/syncsets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLockFile>
#include <QTemporaryDir>

const QString SyncRun::kBasePath = QStringLiteral("/downloads/files/quillon/");
const QString SyncRun::kIconPath = QStringLiteral("/downloads/files/quillon/icons/");

namespace {
const QString kUploadPath = QStringLiteral("/downloads/files/quillon/adduids.php");

QStringList decodedLines(const QByteArray &bytes)
{
    return textcodec::splitLines(textcodec::decodeUtf8OrCp1251(bytes));
}
} // namespace

SyncRun::SyncRun(SyncOptions options, SharedFiles &files)
    : m_options(std::move(options))
    , m_files(files)
{
}

// Calling an empty std::function would throw, so options without a text function give an empty
// string.
QString SyncRun::text(int n) const
{
    return m_options.text ? m_options.text(n) : QString();
}

void SyncRun::log(const Message &line)
{
    emit logLine(line);
}

// The stop is looked at first because an aborted request fails as well, and that must not be shown
// as an error. Later failures are only logged: out.failure keeps the one that came first.
void SyncRun::requestFailed(SyncOutcome &out, const char *method, const QUrl &url,
                            const Message &reason)
{
    if (m_stop)
        return;
    out.stepFailed = true;
    // A user name and password in the address are cut off before the URL reaches the log and the
    // outcome.
    const Message failed(msg::SyncRequestFailed,
                         QString::fromLatin1(method) + QLatin1Char(' ') +
                             url.toString(QUrl::RemoveUserInfo),
                         reason);
    log(failed);
    if (out.failure.isEmpty())
        out.failure = failed;
}

SyncOutcome SyncRun::run()
{
    SyncOutcome out;
    const OnlineSettings &net = m_options.online;
    const QStringList user = m_options.nameLines;
    // Preset to the list as given, so a run that fails to fetch or save the names still reports a
    // full list.
    out.nameLinesAfter = user;
    bool hadSomethingToSend = false;
    // The flag goes in by address: a stop set by another thread then reaches a request that is
    // already waiting.
    BlockingHttp http(net.timeoutMs, net.effectiveDeadlineMs(), &m_stop);
    // What a run killed before this one left behind.
    (void)SharedFiles::removeLeftovers(m_options.dataFolder);

    // 1. The server's name list and the lines it will not take.
    const QUrl uidsUrl = net.url(kBasePath + QStringLiteral("uids.txt"));
    log(msg::SyncDownloadingFrom, uidsUrl.toString());
    const Result<QByteArray> serverBytes = http.get(uidsUrl, kMaxNameListBytes);
    // Failing to get this list does not fail the run; the ignore text is then simply empty.
    const Result<QByteArray> ignoreBytes =
        http.get(net.url(kBasePath + QStringLiteral("ignore_uids.txt")), kMaxNameListBytes);
    // "Loaded" only when it was: a refused connection is named as such.
    if (serverBytes)
        log(msg::SyncNamesLoaded);
    else
        requestFailed(out, "GET", uidsUrl, serverBytes.message());
    const QStringList serverLines = serverBytes ? decodedLines(serverBytes.value()) : QStringList();
    const QString ignoreText =
        ignoreBytes ? textcodec::decodeUtf8OrCp1251(ignoreBytes.value()) : QString();

    // 2. New lines for the user, appended below a dated marker.
    out.nameListFailed = !serverBytes;
    out.stepFailed = out.stepFailed || out.nameListFailed;
    // After a failed request serverLines is empty, which would look like a server without names.
    // So neither the merge here nor sendLines below runs in that case.
    if (!out.nameListFailed) {
        log(msg::SyncComparingNames);
        out.appendedLines = syncsets::newLinesForUser(user, serverLines);
        if (const qsizetype refused = syncsets::refusedServerLines(serverLines))
            log(msg::SyncRefusedControlLines, refused);
        QStringList after = user;
        if (out.appendedLines.isEmpty()) {
            log(msg::SyncNoNewNames);
        } else {
            log(msg::SyncNamesToAdd, out.appendedLines.size());
            after.append(syncsets::markerLine(
                text(113),
                QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
            for (const QString &line : out.appendedLines)
                after.append(line.trimmed());
            log(msg::SyncNamesAppended);
        }
        if (!m_options.dryRun) {
            // Merged into the file as it is now: a name learned while the run
            // talked to the server (here or in another process) stays.
            QMutexLocker lock(&m_files.nameListLock);
            // Only the tail is taken over, not the run's whole copy of the list. With 3 user lines
            // and 2 new ones, after holds 6 lines, and mid(3) gives the marker and the 2 new
            // lines; with nothing new the tail is empty.
            const QStringList added = after.mid(user.size());
            const QString uidsPath =
                QDir(m_options.dataFolder).filePath(QStringLiteral("uids.txt"));
            // No file yet: the list the run was given is the one to keep.
            const bool existed = QFileInfo::exists(uidsPath);
            const Result<QStringList> saved =
                AppNameDatabase::updateUidFile(uidsPath, [&](const QStringList &now) {
                    QStringList merged = existed ? now : user;
                    // Lines are compared whole and exactly. If the file now holds A, B, X and the
                    // tail is marker, X, Y, the result is A, B, X, marker, Y: X was learned
                    // meanwhile and is not doubled.
                    for (const QString &line : added) {
                        if (!merged.contains(line))
                            merged << line;
                    }
                    return merged;
                });
            // The lock covers reading, merging and writing as one step. It is given back before
            // the signal and the log line, so that no receiver runs while it is held.
            lock.unlock();
            if (saved) {
                // These are the lines really written, which can be more than the run's own list
                // when the file grew in the meantime.
                out.nameLinesAfter = saved.value();
                emit nameListSaved(saved.value());
            } else {
                out.stepFailed = true;
                log(saved.message());
            }
        } else {
            out.nameLinesAfter = after;
        }
    }

    // 3. The user's lines the server lacks.
    if (!out.nameListFailed && !m_stop && sendLines(http, user, ignoreText, serverLines, out))
        hadSomethingToSend = true;

    // 4. Pictures the user lacks; 5. the user's pictures the server lacks.
    const PictureLists pictures = m_stop ? PictureLists() : fetchPictureLists(http, out);
    if (!pictures.failed && !m_stop)
        fetchPictures(http, pictures, out);
    // By now fetchPictures has put what it fetched into the archive, so a stop loses none of the
    // pictures that were added. Only the upload is skipped.
    if (m_stop) {
        out.stopped = true;
        (void)SharedFiles::removeLeftovers(m_options.dataFolder);
        return out;
    }
    // The lists date from before the downloads, so a picture fetched in this run does not count as
    // one of the user's own to send back.
    if (!pictures.failed && sendPictures(http, pictures, out))
        hadSomethingToSend = true;

    // 6.
    if (!hadSomethingToSend)
        log(msg::SyncNothingToSend);
    (void)SharedFiles::removeLeftovers(m_options.dataFolder);
    return out;
}

// Narrows the user's lines in two passes. The second list is requested only when the first pass
// leaves something, and if it cannot be had, the first result is sent as it is. The return value
// says whether there were lines to send, not whether they arrived: it is also true for a dry run
// and after a failed upload.
bool SyncRun::sendLines(BlockingHttp &http, const QStringList &user, const QString &ignoreText,
                        const QStringList &serverLines, SyncOutcome &out)
{
    const OnlineSettings &net = m_options.online;
    QStringList toSend = syncsets::linesToSend(user, ignoreText, serverLines);
    if (!toSend.isEmpty()) {
        const Result<QByteArray> considered =
            http.get(net.url(kBasePath + QStringLiteral("consider_uids.txt")), kMaxNameListBytes);
        if (considered)
            toSend = syncsets::withoutConsidered(toSend, decodedLines(considered.value()));
    }
    if (toSend.isEmpty())
        return false;
    log(msg::SyncUidsToSend, toSend.size());
    out.sentLines = toSend;
    if (m_options.dryRun)
        return true;
    // Every line ends in CR LF, the last one too, and the whole is percent-encoded, so that an &
    // or = inside a line cannot break up the form field. The lines a and b&c become
    // a%0D%0Ab%26c%0D%0A.
    const QByteArray value =
        (toSend.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    const Result<QByteArray> posted = http.postForm(
        net.url(kUploadPath), "uids=" + value.toPercentEncoding(), kMaxUploadReplyBytes);
    // A lost upload is worth a line: the user would otherwise believe the
    // lines had gone.
    if (!posted) {
        out.stepFailed = true;
        requestFailed(out, "POST", net.url(kUploadPath), posted.message());
        out.sentLines.clear();
        log(msg::SyncUidsSendFailed, posted.message());
    }
    return true;
}

QString SyncRun::zipPath() const
{
    return QDir(m_options.dataFolder).filePath(QStringLiteral("icons.zpk"));
}

// PictureLists starts out as failed and is marked good only at the end, so the early return needs
// no flag of its own. Both lists must be there: one without the other would make every picture
// look new to one side.
SyncRun::PictureLists SyncRun::fetchPictureLists(BlockingHttp &http, SyncOutcome &out)
{
    PictureLists lists;
    log(msg::SyncFetchingList);
    const QUrl listUrl = m_options.online.url(kIconPath + QStringLiteral("icons.txt"));
    const Result<QByteArray> listBytes = http.get(listUrl, kMaxPictureListBytes);
    if (!listBytes)
        requestFailed(out, "GET", listUrl, listBytes.message());
    QStringList server;
    if (listBytes) {
        for (const QString &line : decodedLines(listBytes.value())) {
            // Trimming and lower-casing come before the empty check, so lines holding only spaces
            // do not count towards the name limit.
            const QString name = line.trimmed().toLower();
            if (!name.isEmpty())
                server.append(name);
        }
    }
    Result<QStringList> names = m_files.pictureNames(zipPath());
    // The limit is inclusive: 20000 names pass, 20001 fail the whole step instead of being cut.
    if (!listBytes || server.size() > kMaxPictureNames || !names) {
        out.stepFailed = true;
        // The reason: the request's, the archive's, or the list's length.
        if (!listBytes)
            log(msg::SyncFetchFailedBecause, listBytes.message());
        else if (!names)
            log(msg::SyncFetchFailedBecause, names.message());
        else
            log(msg::SyncListFailed);
        return lists;
    }
    lists.failed = false;
    lists.server = server;
    lists.archive = names.take();
    return lists;
}

// Downloads into a folder of the run's own and adds the pictures to the archive in one call at the
// end. The folder and its lock are local objects that clean up when the function returns, so the
// archive has to be filled before that.
void SyncRun::fetchPictures(BlockingHttp &http, const PictureLists &lists, SyncOutcome &out)
{
    log(msg::SyncListLoaded);
    log(msg::SyncComparing);
    QStringList fetch = syncsets::picturesToFetch(lists.server, lists.archive);
    const qsizetype before = fetch.size();
    // Each name later becomes a file name in the run's folder, so those the check refuses must be
    // gone before the first download. They are logged by number and do not make the step fail.
    fetch.removeIf([](const QString &n) { return !syncsets::isSafePictureName(n); });
    if (fetch.size() != before)
        log(msg::SyncSkippedNames, before - fetch.size());
    log(msg::SyncNewOnServer, fetch.size());
    if (fetch.isEmpty()) {
        log(msg::SyncDone);
        return;
    }
    // The names are fetched from the last to the first; the count cap keeps
    // the ones fetched first.
    const int cap = m_options.online.syncPictureCap;
    const bool countCapped = fetch.size() > cap;
    // With 5 names and a cap of 3, mid(2) keeps the indexes 2, 3 and 4, and the loop below then
    // fetches them as 4, 3, 2.
    if (countCapped)
        fetch = fetch.mid(fetch.size() - cap);
    if (m_options.dryRun) {
        // Turned round so that a dry run lists the names in the order in which a real run would
        // fetch them.
        std::reverse(fetch.begin(), fetch.end());
        out.fetchedPictures = fetch;
        out.capReached = countCapped;
        return;
    }
    // Each run its own folder: two editors never share one. The lock beside
    // it tells the start-up's clean-up that a live run works there.
    QTemporaryDir temp(QDir(m_options.dataFolder)
                           .filePath(SharedFiles::kSyncFolderPrefix + QStringLiteral("XXXXXX")));
    QLockFile folderLock(temp.path() + QStringLiteral(".lock"));
    // The lock is tried without waiting. A folder that could not be made or locked ends the step
    // before any picture is requested.
    if (!temp.isValid() || !folderLock.tryLock(0)) {
        out.stepFailed = true;
        log(msg::SyncFetchFailedBecause, Message(msg::SyncNoTempFolder, m_options.dataFolder));
        return;
    }
    log(msg::SyncDownloadingToFolder, QDir::toNativeSeparators(temp.path()));
    const int total = int(fetch.size());
    const Message stage(msg::SyncFetchingIcons);
    emit progress(0, total, stage);
    // Only the picture in flight is held in memory; the others wait in the
    // folder until they go into the archive together.
    QList<std::pair<QString, QString>> fetched;
    qint64 bytes = 0;
    int done = 0;
    // A picture that fails does not end the loop, and it counts as done in the progress too. Only
    // a stop or the byte cap ends it early.
    for (qsizetype i = fetch.size() - 1; i >= 0; --i) {
        if (m_stop)
            break;
        const QString &name = fetch.at(i);
        if (fetchPicture(http, name, i + 1, temp.path(), bytes, out)) {
            fetched.append({name, QDir(temp.path()).filePath(name)});
            out.fetchedPictures.append(name);
        }
        if (out.capReached)
            break;
        emit progress(++done, total, stage);
    }
    // Reported only when the loop ran to its end: after a stop or the byte cap, that was the
    // reason the run ended, not the number of pictures.
    if (countCapped && !m_stop && !out.capReached) {
        out.capReached = true;
        log(msg::SyncPictureCapReached, cap);
    }
    if (m_stop)
        log(msg::SyncStoppedKeeping, fetched.size());
    else
        log(msg::SyncAddingIcons);
    // Reached after a stop or a cap as well, so the pictures already in the folder are kept. If
    // adding fails, the outcome must not name any of them as fetched, hence the clearing below.
    if (const Status added = m_files.addPictureFiles(zipPath(), fetched); added) {
        if (!fetched.isEmpty())
            log(msg::SyncIconsAdded);
    } else {
        out.stepFailed = true;
        out.fetchedPictures.clear();
        log(msg::SyncAddFailed, added.message());
    }
}

// Fetches, checks and writes one picture. The failures share one exit: each leaves its reason in
// why, which is logged at the end unless a stop caused it. Reaching the byte cap is no failure and
// leaves early through capped().
bool SyncRun::fetchPicture(BlockingHttp &http, const QString &name, qsizetype number,
                           const QString &folder, qint64 &bytesSoFar, SyncOutcome &out)
{
    const qint64 capBytes = m_options.online.syncByteCap();
    const qint64 left = capBytes - bytesSoFar;
    auto capped = [&] {
        out.capReached = true;
        log(msg::SyncByteCapReached, m_options.online.syncByteCapMb);
        return false;
    };
    if (left <= 0)
        return capped();
    // The name is encoded before it joins the path, so that its characters are not read as URL
    // syntax: 50%.png becomes 50%25.png.
    const QUrl url =
        m_options.online.url(kIconPath + QString::fromLatin1(QUrl::toPercentEncoding(name)));
    // The smaller limit applies. With 1.5 MiB left for the run, a picture may take 1.5 MiB and not
    // the usual 2 MiB.
    Result<QByteArray> picture = http.get(url, std::min(kMaxPictureBytes, left));
    // Too large can mean two things. When less than the usual limit was left, it was the run's cap
    // that was hit; otherwise the picture itself is over its limit and fails like any other.
    if (!picture && http.lastFailure() == netrules::Failure::TooLarge && left < kMaxPictureBytes)
        return capped();
    if (picture) {
        // Counted before the checks: a picture refused below has still used up the run's bytes.
        bytesSoFar += picture.value().size();
        // The header is checked first, and only a picture that passes goes on to the full decode.
        // A refusal replaces the result, so the code below treats it like a failed download.
        if (const Result<QSize> size = pictureheader::checkedSize(picture.value()); !size)
            picture = Result<QByteArray>::failure(size.status());
        else if (m_options.pictureDecodes && !m_options.pictureDecodes(picture.value()))
            picture = Result<QByteArray>::failure(Message(msg::SyncNotAPicture));
    }
    const QString path = QDir(folder).filePath(name);
    Message why;
    if (!picture) {
        requestFailed(out, "GET", url, picture.message());
        why = picture.message();
    } else if (Status written = textcodec::writeBytesAtomically(path, picture.value()); !written) {
        why = Message(msg::CannotWriteFile, QDir::toNativeSeparators(path), written.message());
    } else {
        return true;
    }
    if (!m_stop) {
        out.stepFailed = true;
        log(msg::SyncIconFailed, number, name, why);
    }
    return false;
}

// Returns false only when there was nothing to send. A dry run, a failed upload and an upload cut
// down to nothing all return true, since the caller uses the answer just for its closing log line.
bool SyncRun::sendPictures(BlockingHttp &http, const PictureLists &lists, SyncOutcome &out)
{
    QStringList send =
        syncsets::picturesToSend(lists.archive, lists.server, m_options.uploadIconName);
    if (send.isEmpty())
        return false;
    log(msg::SyncSendingIcons);
    log(msg::SyncIconsToSend, send.size());
    out.sentPictures = send;
    if (m_options.dryRun)
        return true;
    // The upload is built in memory: the caps of the run bound it too, and
    // what does not fit goes with the next run.
    if (send.size() > m_options.online.syncPictureCap)
        send = send.mid(0, m_options.online.syncPictureCap);
    Result<memoryzip::Entries> entries =
        m_files.readPictures(zipPath(), send, m_options.online.syncByteCap());
    // The number before the cut by count, because sentPictures was filled earlier. With 300
    // pictures, a cap of 200 and all 200 read, 200 is less than 300: the run is marked as capped
    // and the outcome is rewritten to those 200.
    const qsizetype wanted = out.sentPictures.size();
    if (entries && entries.value().size() < wanted) {
        out.capReached = true;
        out.sentPictures.clear();
        for (const auto &entry : entries.value())
            out.sentPictures.append(entry.first.toLower());
        log(msg::SyncUploadCapped, entries.value().size(), wanted);
        // Nothing was read within the limits, so no empty archive is posted.
        if (entries.value().isEmpty())
            return true;
    }
    // A failed read is carried over into zip, so that reading and packing errors share the branch
    // below.
    Result<QByteArray> zip =
        entries ? memoryzip::build(entries.value()) : Result<QByteArray>::failure(entries.status());
    if (!zip) {
        out.stepFailed = true;
        out.sentPictures.clear();
        log(msg::SyncSendFailedCancelled, zip.message());
        return true;
    }
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart flag;
    flag.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"newicons\""));
    flag.setBody("1");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"icons\"; filename=\"newico.zip\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    file.setBody(zip.value());
    parts->append(flag);
    parts->append(file);
    const Result<QByteArray> posted =
        http.postMultipart(m_options.online.url(kUploadPath), parts, kMaxUploadReplyBytes);
    if (posted) {
        log(msg::SyncSendDone);
    } else {
        // The names were entered before the upload; they are taken out again so that the outcome
        // does not claim pictures that failed to go.
        out.stepFailed = true;
        requestFailed(out, "POST", m_options.online.url(kUploadPath), posted.message());
        out.sentPictures.clear();
        log(msg::SyncSendFailed, posted.message());
    }
    return true;
}
