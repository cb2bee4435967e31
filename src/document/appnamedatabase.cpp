/*
 * Holds the name lists in memory and answers lookups from there, without going back to the files.
 * load() comes first: it sets the data folder, without which the saving and editing methods fail
 * and reloading does nothing. Adding lines, applying an edit and reloading all go through
 * updateUidFile(), which reads, changes and writes uids.txt under a lock file, and its result then
 * replaces the list in memory. The folder lists are kept as single texts joined with CRLF, and
 * both the line splitting and the folder name search depend on that separator.
 */
#include "document/appnamedatabase.h"

#include "base/textcodec.h"
#include "base/textops.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

const QString AppNameDatabase::kUidsFile = QStringLiteral("uids.txt");
const QString AppNameDatabase::kSysUidsFile = QStringLiteral("sysuids.txt");
const QString AppNameDatabase::kMatrixFoldersFile = QStringLiteral("matrix_folders.txt");
const QString AppNameDatabase::kAppshellFoldersFile = QStringLiteral("appshell_folders.txt");
// Must stay in lower case: load() puts it into m_sysUids without lowering it, while isSystemUid()
// lowers the digits it looks for. Entries may stand with or without "0x", since only the digits
// are searched.
const QString AppNameDatabase::kDefaultSysUids = QStringLiteral("10207a28,0xe48a4509,0x2001ae70");

namespace {

const int kMaxNameLength = 255;

// Stands alone as the list when uids.txt exists but can't be read, and is also one of the default
// lines.
QString fallbackUidLine()
{
    return QStringLiteral("0x101f4cce:Контакты");
}

// Looks at the very first characters only, so a line with a blank before its ";" is not a comment.
bool isCommentLine(QStringView line)
{
    return line.startsWith(u';') || line.startsWith(u"//");
}

// Data folders copied from Windows may spell the list files in another
// letter case; the exact name wins when it exists.
QString locateInFolder(const QString &folder, const QString &name)
{
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    // Returned even though no such file exists: callers test for existence themselves and use this
    // path to create the file.
    return exact;
}

// A list file missing from the data folder, taken from the starter folder
// when it has one: copied (when writing) and returned as lines.
std::optional<QStringList> starterList(const QString &starterFolder, const QString &name,
                                       const QString &target, bool write, QList<Message> &errors)
{
    if (starterFolder.isEmpty())
        return std::nullopt;
    const QString source = locateInFolder(starterFolder, name);
    if (!QFileInfo(source).isFile())
        return std::nullopt;
    const Result<QStringList> lines = textcodec::readTextLines(source);
    if (!lines)
        return std::nullopt;
    // A failed copy is only noted in errors; the lines are still returned, so the names work for
    // this run.
    if (write) {
        if (const Status written = textcodec::writeTextLines(target, lines.value()); !written)
            errors << written.message();
    }
    return lines.value();
}

// Gives an empty text both when the list is found nowhere and when it can't be read. A file that
// exists but is unreadable is neither replaced nor looked for in the starter folder.
QString readFolderList(const QString &folder, const QString &name, const QString &starterFolder,
                       bool write, QList<Message> &errors)
{
    const QString path = locateInFolder(folder, name);
    if (!QFileInfo::exists(path)) {
        const auto starter = starterList(starterFolder, name, path, write, errors);
        return starter ? starter->join(QStringLiteral("\r\n")) : QString();
    }
    const Result<QStringList> lines = textcodec::readTextLines(path);
    if (!lines)
        return {};
    return lines.value().join(QStringLiteral("\r\n"));
}

} // namespace

QStringList AppNameDatabase::defaultUidLines()
{
    return {QStringLiteral(";Список имён приложений вида uid:имя | или кодпапки:имя"),
            fallbackUidLine(), QStringLiteral("0x100058C5:Сообщения")};
}

void AppNameDatabase::load(const QString &dataFolder, const QString &starterFolder,
                           bool writeMissing)
{
    m_dataFolder = dataFolder;
    // Cleared before anything is loaded, since the steps below append to it.
    m_writeErrors.clear();

    const QString uidsPath = locateInFolder(dataFolder, kUidsFile);
    if (QFileInfo::exists(uidsPath)) {
        const Result<QStringList> lines = textcodec::readTextLines(uidsPath);
        // An unreadable file is left as it is on disk; only the list in memory falls back to the
        // single line.
        m_uidLines = lines ? lines.value() : QStringList{fallbackUidLine()};
    } else if (const auto starter =
                   starterList(starterFolder, kUidsFile, uidsPath, writeMissing, m_writeErrors)) {
        m_uidLines = *starter;
    } else {
        m_uidLines = defaultUidLines();
        // a read-only folder still runs
        if (writeMissing) {
            if (const Status written = textcodec::writeTextLines(uidsPath, m_uidLines); !written)
                m_writeErrors << written.message();
        }
    }

    const QString sysPath = locateInFolder(dataFolder, kSysUidsFile);
    if (QFileInfo::exists(sysPath)) {
        const Result<QStringList> lines = textcodec::readTextLines(sysPath);
        // An empty file has no first line to read: treated like a read error.
        if (lines && !lines.value().isEmpty())
            m_sysUids = text::lowerAscii(lines.value().constFirst());
        else
            m_sysUids = kDefaultSysUids;
    } else {
        m_sysUids = kDefaultSysUids;
        if (writeMissing) {
            if (const Status written = textcodec::writeTextLines(sysPath, {m_sysUids}); !written)
                m_writeErrors << written.message();
        }
    }

    m_matrixFolders =
        readFolderList(dataFolder, kMatrixFoldersFile, starterFolder, writeMissing, m_writeErrors);
    m_appshellFolders = readFolderList(dataFolder, kAppshellFoldersFile, starterFolder,
                                       writeMissing, m_writeErrors);
}

// Changes the list in memory only; uids.txt follows with saveUidLines().
void AppNameDatabase::setUidLines(const QStringList &lines)
{
    m_uidLines = lines;
}

Status AppNameDatabase::saveUidLines() const
{
    if (m_dataFolder.isEmpty())
        return Status::failure(Message(msg::NamesNoDataFolder, kUidsFile));
    return textcodec::writeTextLines(locateInFolder(m_dataFolder, kUidsFile), m_uidLines);
}

// With an empty data folder this would be a path relative to the current directory, so the methods
// here that use it test m_dataFolder first.
QString AppNameDatabase::uidFilePath() const
{
    return locateInFolder(m_dataFolder, kUidsFile);
}

// Returns the lines the file holds afterwards. The change function runs while the lock is held, so
// it must not call updateUidFile() for the same path: the inner call would wait its 20 seconds and
// fail.
Result<QStringList> AppNameDatabase::updateUidFile(const QString &path,
                                                   const UidLinesChange &change)
{
    // A writer that died leaves its lock behind: after half a minute it no
    // longer counts (a read-merge-write takes milliseconds).
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Result<QStringList>::failure(Message(
            msg::CannotCreateFolder, QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    // The folder has to exist by now, because the lock file is created in it. The lock is released
    // when this object goes out of scope, on the error returns as well.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    // Waits up to 20 seconds. LockFailedError means that another holder kept the lock; other
    // errors mean that the lock file could not be made.
    if (!lock.tryLock(20000))
        return Result<QStringList>::failure(
            lock.error() == QLockFile::LockFailedError
                ? Message(msg::NamesFileLocked, QDir::toNativeSeparators(path))
                : Message(msg::NamesFileNotLockable, QDir::toNativeSeparators(path)));
    QStringList now;
    if (QFileInfo::exists(path)) {
        Result<QStringList> read = textcodec::readTextLines(path);
        // Stopping here keeps an unreadable file from being taken for an empty one and
        // overwritten. Only a file that doesn't exist counts as an empty list.
        if (!read)
            return read;
        now = read.take();
    }
    const QStringList after = change(now);
    // An unchanged list is not written, which lets reloadUidLines() use this function as a plain
    // read under the lock.
    if (after != now) {
        if (const Status written = textcodec::writeTextLines(path, after); !written)
            return Result<QStringList>::failure(written);
    }
    return after;
}

// Testing against the growing list also drops repeats within lines: [a, b] with [b, c, c] added
// gives [a, b, c]. On failure the list in memory stays as it was.
Status AppNameDatabase::addUidLines(const QStringList &lines)
{
    if (m_dataFolder.isEmpty())
        return Status::failure(Message(msg::NamesNoDataFolder, kUidsFile));
    auto written = updateUidFile(uidFilePath(), [&](const QStringList &now) {
        QStringList after = now;
        for (const QString &line : lines) {
            if (!after.contains(line))
                after << line;
        }
        return after;
    });
    if (!written)
        return written.status();
    m_uidLines = written.take();
    return Status::success();
}

// With shown [a, b, c], edited [a, c, d] and now [a, b, c, e], b counts as removed and d as added,
// which gives [a, c, e, d]. Once now differs from shown, a mere reordering by the user has no
// effect, as only removals and additions are carried over.
QStringList AppNameDatabase::mergeListEdit(const QStringList &now, const QStringList &shown,
                                           const QStringList &edited)
{
    if (now == shown)
        return edited;
    // Counts occurrences, so that taking out one of two equal lines removes just one of them from
    // now.
    QHash<QString, int> count;
    for (const QString &line : shown)
        ++count[line];
    QStringList added;
    for (const QString &line : edited) {
        if (count.value(line) > 0)
            --count[line];
        else
            added << line;
    }
    // What is left in count was removed by the user.
    QStringList after;
    for (const QString &line : now) {
        if (count.value(line) > 0) {
            --count[line];
            continue;
        }
        after << line;
    }
    // A line that another writer has added in the meantime is not added twice.
    for (const QString &line : std::as_const(added)) {
        if (!after.contains(line))
            after << line;
    }
    return after;
}

Status AppNameDatabase::applyUidListEdit(const QStringList &shown, const QStringList &edited)
{
    if (m_dataFolder.isEmpty())
        return Status::failure(Message(msg::NamesNoDataFolder, kUidsFile));
    auto written = updateUidFile(
        uidFilePath(), [&](const QStringList &now) { return mergeListEdit(now, shown, edited); });
    if (!written)
        return written.status();
    m_uidLines = written.take();
    return Status::success();
}

// With no data folder or no uids.txt this succeeds and leaves the list in memory alone.
Status AppNameDatabase::reloadUidLines()
{
    if (m_dataFolder.isEmpty() || !QFileInfo::exists(uidFilePath()))
        return Status::success();
    auto read = updateUidFile(uidFilePath(), [](const QStringList &now) { return now; });
    if (!read)
        return read.status();
    m_uidLines = read.take();
    return Status::success();
}

void AppNameDatabase::setSystemUids(const QString &line)
{
    m_sysUids = text::lowerAscii(line);
}

// The digits are searched in the line as a whole, without splitting it at the commas.
bool AppNameDatabase::isSystemUid(QStringView digits) const
{
    return text::has(m_sysUids, text::lowerAscii(digits));
}

const QString &AppNameDatabase::folderListText(bool matrix) const
{
    return matrix ? m_matrixFolders : m_appshellFolders;
}

QStringList AppNameDatabase::folderListLines(bool matrix) const
{
    const QString &all = folderListText(matrix);
    // Splitting an empty text would give one empty line instead of none.
    if (all.isEmpty())
        return {};
    return all.split(QStringLiteral("\r\n"));
}

const QString &AppNameDatabase::folderListFile(bool matrix)
{
    return matrix ? kMatrixFoldersFile : kAppshellFoldersFile;
}

void AppNameDatabase::setFolderListLines(bool matrix, const QStringList &lines)
{
    (matrix ? m_matrixFolders : m_appshellFolders) = lines.join(QStringLiteral("\r\n"));
}

Status AppNameDatabase::saveFolderList(bool matrix) const
{
    if (m_dataFolder.isEmpty())
        return Status::failure(Message(msg::NamesNoDataFolder, folderListFile(matrix)));
    return textcodec::writeTextLines(locateInFolder(m_dataFolder, folderListFile(matrix)),
                                     folderListLines(matrix));
}

std::optional<QString> AppNameDatabase::applicationName(QStringView key) const
{
    // Without this test an empty key would match a line that begins with ":".
    if (key.isEmpty())
        return std::nullopt;
    for (const QString &line : m_uidLines) {
        if (isCommentLine(line))
            continue;
        const int colon = text::find(line, u":");
        if (colon < 0)
            continue;
        // The text before the colon is compared whole and untrimmed, so a blank before the colon
        // prevents a match.
        if (QStringView(line).left(colon).compare(key, Qt::CaseInsensitive) == 0)
            return nameOfLine(line);
    }
    return std::nullopt;
}

// Only the first place where the key occurs is tried: if its line has no quoted name, there is no
// result, even when a later line has one.
std::optional<QString> AppNameDatabase::folderName(QStringView key, bool matrix) const
{
    const QString &all = folderListText(matrix);
    const int at = text::findCi(all, key);
    if (at < 0)
        return std::nullopt;
    // The name belongs to the key's own line: quotes on a later line would
    // give another folder's name.
    int lineEnd = text::find(all, u"\r\n", at + key.size());
    // The last line has no CRLF after it and ends with the text.
    if (lineEnd < 0)
        lineEnd = int(all.size());
    const int open = text::find(all, u"\"", at + key.size());
    if (open < 0 || open >= lineEnd)
        return std::nullopt;
    const int close = text::find(all, u"\"", open + 1);
    if (close < 0 || close >= lineEnd)
        return std::nullopt;
    // For the list text &qtn_games; "Games" and the key &qtn_games; the key covers positions 0 to
    // 10, open is 12 and close is 18, so 5 characters are copied from position 13.
    return text::copy(all, open + 1, close - open - 1);
}

// For "k:Mail;12345;" the text after the colon has semicolons at 4 and 10, and 10 - 4 - 2 keeps 4
// characters, "Mail". With a single semicolon the rule doesn't apply and the semicolon stays in
// the name.
QString AppNameDatabase::nameOfLine(QStringView line)
{
    const int colon = text::find(line, u":");
    QString name = text::rest(line, colon + 1);
    const int first = text::find(name, u";");
    const int second = text::find(name, u";", first + 1);
    // The list's own rule for a name followed by two ";" fields: keep as many
    // leading characters as the distance between the semicolons less two.
    if (first >= 0 && second >= 0)
        name = text::copy(name, 0, second - first - 2);
    return text::copy(name, 0, kMaxNameLength);
}
