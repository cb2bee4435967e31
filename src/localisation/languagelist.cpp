/*
 * Carries out edits on a DtdCatalog that the caller owns and hands back either a value or a
 * message to show. New text is undone in memory when writing it fails, and a file copied to a
 * target is taken away again when the catalogue refuses it. The adding functions put the typed
 * number through one shared check before they touch the disk. Removal and isOwnFile use the same
 * path test, meant to be fed with the folders that ownFolders collects.
 */
#include "localisation/languagelist.h"

#include "base/cappedfile.h"
#include "base/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace languagelist {

namespace {

// A language file of folder: <folder>/<code>/<file>, after resolving links
// and "..", so a crafted path cannot reach a file elsewhere.
bool liesInside(const QString &path, const QString &folder)
{
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    const QString root = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath gives an empty string for a path that does not exist, so a missing file or
    // folder ends here.
    if (file.filePath().isEmpty() || root.isEmpty())
        return false;
    const QDir languageFolder = file.absoluteDir();
    // Exactly one level is accepted: with root /d and 16 as a language code, /d/16/a.dtd passes
    // because the parent of its folder is /d, while /d/16/x/a.dtd does not.
    return DtdCatalog::isLanguageCode(languageFolder.dirName()) &&
           QFileInfo(languageFolder.absolutePath()).absolutePath() == root;
}

Result<QString> checkedNumber(const DtdCatalog &catalog, const QString &answer)
{
    return catalog.checkNewLanguageNumber(answer);
}

} // namespace

QStringList displayNames(const DtdCatalog &catalog)
{
    QStringList names;
    for (const DtdLanguage &l : catalog.languages())
        names << DtdCatalog::languageDisplayName(l.number);
    return names;
}

Result<Message> save(DtdCatalog &catalog, int language, const QStringList &lines)
{
    if (language < 0 || language >= catalog.size())
        return Result<Message>::failure(Message(msg::DtdNoLanguage, language));
    // Taken before the replacement so that a failed write can put the old text back; otherwise the
    // catalogue would keep lines reported as not saved.
    const QStringList before = catalog.language(language).lines();
    catalog.replaceLines(language, lines);
    if (Status saved = catalog.saveLanguage(language); !saved) {
        catalog.replaceLines(language, before);
        return Result<Message>::failure(saved);
    }
    return Message(msg::DtdSavedIn, catalog.language(language).path);
}

Result<int> addNew(DtdCatalog &catalog, const QString &answer)
{
    auto number = checkedNumber(catalog, answer);
    if (!number)
        return Result<int>::failure(number.status());
    // An empty answer is no error here: the caller gets -1 and must not use it as an index.
    if (number.value().isEmpty())
        return -1;
    if (Status added = catalog.createLanguage(number.value()); !added)
        return Result<int>::failure(added);
    return catalog.size() - 1;
}

Result<int> addFile(DtdCatalog &catalog, const QString &answer, const QString &file)
{
    auto number = checkedNumber(catalog, answer);
    if (!number)
        return Result<int>::failure(number.status());
    if (number.value().isEmpty())
        return -1;
    if (Status added = catalog.addLanguageCopy(number.value(), file); !added)
        return Result<int>::failure(added);
    return catalog.size() - 1;
}

Result<int> addFileAt(DtdCatalog &catalog, const QString &answer, const QString &file,
                      const QString &target)
{
    auto number = checkedNumber(catalog, answer);
    if (!number)
        return Result<int>::failure(number.status());
    // Unlike in addNew and addFile, an empty number is a failure here, not -1.
    if (number.value().isEmpty())
        return Result<int>::failure(Message(msg::DtdNumberEmpty));
    if (QFileInfo::exists(target))
        return Result<int>::failure(Message(msg::DtdTargetExists, target));
    // The source is read whole, up to the size limit, before a folder is made, so an unreadable
    // file leaves nothing behind at the target.
    const cappedfile::CappedRead read = cappedfile::readFile(file, DtdCatalog::kMaxFileBytes);
    if (!read)
        return Result<int>::failure(read.message);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return Result<int>::failure(Message(msg::DtdCopyFailed));
    if (Status written = textcodec::writeFileAtomically(target, read.bytes); !written)
        return Result<int>::failure(written);
    if (Status added = catalog.addLanguageFromFile(number.value(), target); !added) {
        // The target was found absent above, so what goes is the copy just written; the source
        // file stays.
        QFile::remove(target);
        return Result<int>::failure(added);
    }
    return catalog.size() - 1;
}

Result<Removal> remove(DtdCatalog &catalog, int language, bool deleteFile,
                       const QStringList &ownFolders)
{
    if (language < 0 || language >= catalog.size())
        return Result<Removal>::failure(Message(msg::DtdNoLanguage, language));
    Removal removal;
    // Copied out because moveLastInto below changes what this index refers to.
    const QString path = catalog.language(language).path;
    if (deleteFile) {
        const bool own = std::any_of(ownFolders.begin(), ownFolders.end(),
                                     [&](const QString &f) { return liesInside(path, f); });
        if (!own)
            removal.fileProblem = Message(msg::DtdFileOutside, path);
        else if (!QFile::remove(path))
            removal.fileProblem = Message(msg::DtdFileNotDeleted, path);
        else
            removal.fileDeleted = true;
    }
    // Reached whether or not the file was deleted. Indices held by the caller go stale: dropping 1
    // of four languages puts the former 3 at 1.
    catalog.moveLastInto(language);
    return removal;
}

bool isOwnFile(const QString &path, const QStringList &ownFolders)
{
    return std::any_of(ownFolders.begin(), ownFolders.end(),
                       [&](const QString &f) { return liesInside(path, f); });
}

QStringList ownFolders(const QString &menuPath, const DtdCatalog &catalog)
{
    QStringList folders;
    // A relative menu path (a command line's) names its folder all the same.
    if (!menuPath.isEmpty())
        folders << DtdCatalog::dtdSearchFolder(QFileInfo(menuPath).absoluteFilePath());
    if (!catalog.scratchFolder().isEmpty())
        folders << catalog.scratchFolder();
    return folders;
}

} // namespace languagelist
