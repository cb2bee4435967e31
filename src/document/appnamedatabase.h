// The name lists of the data folder: application names by UID (uids.txt),
// system UIDs (sysuids.txt) and standard folder names per dialect
// (matrix_folders.txt, appshell_folders.txt).
#pragma once

#include "base/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppNameDatabase
{
public:
    static const QString kUidsFile;            // "uids.txt"
    static const QString kSysUidsFile;         // "sysuids.txt"
    static const QString kMatrixFoldersFile;   // "matrix_folders.txt"
    static const QString kAppshellFoldersFile; // "appshell_folders.txt"
    static const QString kDefaultSysUids;      // "10207a28,0xe48a4509,0x2001ae70"
    static QStringList defaultUidLines();      // the three default lines

    // Start-up: loads the lists from dataFolder. A list missing there is
    // taken from starterFolder when that folder holds it (a first start with
    // installed starter lists); else uids.txt and sysuids.txt get their
    // built-in defaults and the folder lists stay empty. With writeMissing,
    // what was taken is written into dataFolder (write errors are kept in
    // writeErrors(), the load goes on); an existing file is never replaced.
    void load(const QString &dataFolder, const QString &starterFolder = {},
              bool writeMissing = true);
    // What the last load could not write (one line per file); the load
    // itself goes on with the defaults in memory.
    const QList<Message> &writeErrors() const { return m_writeErrors; }

    // Application name list, one entry per line.
    const QStringList &uidLines() const { return m_uidLines; }
    void setUidLines(const QStringList &lines);
    Status saveUidLines() const; // writes uids.txt atomically

    // uids.txt is shared by the editor, its synchronisation and any other
    // quillon-cli: every change reads the file as it is now, changes it and
    // writes it under one lock (a lock file beside it, honoured by every
    // process), so nobody writes back a copy older than the file.
    // change: the lines as they are now -> the lines to write.
    using UidLinesChange = std::function<QStringList(const QStringList &now)>;
    static Result<QStringList> updateUidFile(const QString &path, const UidLinesChange &change);
    // Lines added to the file as it is now (exact repeats are not added);
    // the list in memory becomes the file as written.
    Status addUidLines(const QStringList &lines);
    // An edit of the list (the settings window's memo): what the user
    // changed between shown and edited is applied to the file as it is now;
    // lines learned since shown stay. The list in memory follows.
    Status applyUidListEdit(const QStringList &shown, const QStringList &edited);
    // The list read again from uids.txt (another writer changed it).
    Status reloadUidLines();
    // The edit of shown into edited, applied to now: removed lines go (one
    // occurrence each), added lines come at the end; when now still is
    // shown, the result is edited itself (its order kept).
    static QStringList mergeListEdit(const QStringList &now, const QStringList &shown,
                                     const QStringList &edited);
    QString uidFilePath() const;

    // Lower-cased first line of sysuids.txt.
    const QString &systemUids() const { return m_sysUids; }
    void setSystemUids(const QString &line);
    // True when the 8 UID digits (any case) occur in the system list.
    bool isSystemUid(QStringView digits) const;

    // Text of the folder name list of one dialect (empty when absent).
    const QString &folderListText(bool matrix) const;
    QStringList folderListLines(bool matrix) const;
    void setFolderListLines(bool matrix, const QStringList &lines);
    // Writes the dialect's folder list atomically (under the spelling its
    // file has in the data folder).
    Status saveFolderList(bool matrix) const;
    static const QString &folderListFile(bool matrix);

    // Name of an application key ("0x" + 8 digits, or a folder code): the
    // first line whose text before its first ":" equals key ignoring case;
    // comment lines (";" or "//") never match. nullopt when none matches.
    std::optional<QString> applicationName(QStringView key) const;
    // Name of a folder key in the dialect's folder list: the text between the
    // first two double quotes after the first case-insensitive occurrence.
    std::optional<QString> folderName(QStringView key, bool matrix) const;

    // The name part of one uids.txt line (text after the first ":"), with
    // the two-semicolon rule applied and cut at 255 characters.
    static QString nameOfLine(QStringView line);

    const QString &dataFolder() const { return m_dataFolder; }

private:
    QString m_dataFolder;
    QStringList m_uidLines;
    QString m_sysUids;
    QString m_matrixFolders;
    QString m_appshellFolders;
    QList<Message> m_writeErrors;
};
