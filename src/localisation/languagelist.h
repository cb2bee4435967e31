// What the language-list window does over the DTD catalogue: show the
// languages, save one language's text, make a new language, add an existing
// file as a language, drop a language (and, when asked, its file).
#pragma once

#include "base/result.h"
#include "localisation/dtdcatalog.h"

#include <QString>
#include <QStringList>

namespace languagelist {

// The list's entries: each language's display name, in catalogue order.
QStringList displayNames(const DtdCatalog &catalog);

// The language's text replaced by lines and written to its path; the
// message to show on success (DtdSavedIn with the path).
Result<Message> save(DtdCatalog &catalog, int language, const QStringList &lines);

// A typed number checked (trimmed, one digit gets its 0, 2-3 digits, not yet
// listed) and a new language made with the generated header in the scratch
// folder. The new index; -1 when the answer was empty (nothing to do).
Result<int> addNew(DtdCatalog &catalog, const QString &answer);
// The same for an existing file, copied to the scratch folder first.
Result<int> addFile(DtdCatalog &catalog, const QString &answer, const QString &file);
// The same, but the file is copied to target (a language folder beside a
// menu file) and read from there; an existing target is refused.
Result<int> addFileAt(DtdCatalog &catalog, const QString &answer, const QString &file,
                      const QString &target);

struct Removal
{
    // The language's file was deleted from disk.
    bool fileDeleted = false;
    // Why a requested deletion did not happen; empty when none was asked or
    // it went through.
    Message fileProblem;
};

// Drops a language, the last one taking its place. With deleteFile, its file
// is deleted only when it lies inside one of ownFolders (the document's
// language folders and the scratch folder); a failed deletion does not stop
// the removal.
Result<Removal> remove(DtdCatalog &catalog, int language, bool deleteFile,
                       const QStringList &ownFolders);

// path lies in one of ownFolders as a language file (<folder>/<code>/<file>,
// links and ".." resolved).
bool isOwnFile(const QString &path, const QStringList &ownFolders);

// The folders whose files the list may delete for a menu file.
QStringList ownFolders(const QString &menuPath, const DtdCatalog &catalog);

} // namespace languagelist
