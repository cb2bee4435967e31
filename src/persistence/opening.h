// What a path given to the editor is and what opening it loads: a menu file,
// a hidden-UID file, icon files for the MIF manager, a zip archive of phone
// files, or a firmware / Private folder searched for the phone's files. The
// functions here only read (the zip's DTD files are the one thing written,
// into the instance temporary folder); the caller asks about unsaved work,
// then hands the result to applyOpenResult. Window and CLI share them.
#pragma once

#include "base/result.h"
#include "document/hiddenuidlist.h"
#include "document/menudialect.h"
#include "document/menudocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace opening {

enum class OpenRoute {
    Missing,       // no file or folder under the path (or not a regular file), then the open window
    MenuFile,      // any file not routed below: a menu XML
    HiddenUidFile, // any ".txt": the hidden-UID editor; the menu stays
    MifFile,       // ".mif": the MIF manager opens it
    IconPicture,   // ".svg", ".svgb", ".nvg", ".png": the MIF manager starts a pack with it
    ZipArchive,    // ".zip": menu, 101F8847.txt and DTD files from inside
    FolderMenu,    // a folder whose probes found a menu file
    FolderHiddenOnly, // a folder whose probes found only 101F8847.txt
    IconFolder,       // a folder of .svg/.svgb or .png files: the MIF manager loads it
    NothingFound,     // a folder without any of those files
};

// Where a path leads, decided without loading anything.
struct OpenTarget
{
    OpenRoute route = OpenRoute::Missing;
    QString path;       // as given
    QString file;       // the file to load (path itself, or what a probe found)
    QString baseFolder; // folder routes: the folder the probes ran in
    int probe = 0;      // folder routes: the probe that hit, 1 to 10

    bool isFolder() const;
    // A folder that led to something openable (the main window's OpenFile gave true).
    bool resolved() const;
    // Opening replaces the menu document, so unsaved work must be asked about
    // first. A zip counts: whether it holds a menu is known only once read.
    bool replacesMenu() const;
    // Opening replaces the hidden-UID text (user edits there count too).
    bool replacesHiddenText() const;
};

// What must be asked before a target is opened over the current work: the
// menu question (the document or the hidden-UID text has unsaved changes and
// opening replaces the menu), the hidden-UID question (a route that replaces
// only the hidden-UID text, which has unsaved edits; the menu stays, so it is
// not asked about), or nothing.
enum class UnsavedQuestion { None, Menu, HiddenUids };
UnsavedQuestion unsavedQuestionBefore(const OpenTarget &target, const MenuDocument &document,
                                      const HiddenUidList &hidden);

// The probes of a folder, in order; first existing wins. Phone spelling.
extern const QStringList kFolderProbes;

OpenTarget resolveOpenPath(const QString &path);

// The hidden-UID file that belongs to a menu file, or the template.
struct HiddenCompanion
{
    enum class Origin {
        Unchanged, // the path was the template marker: nothing to load
        File,      // read from a file beside the menu or under Private\10202be9
        Archive,   // read from the opened zip archive
        Template,  // the dialect's template stands in (source state "not load")
    };
    Origin origin = Origin::Unchanged;
    HiddenUidList list; // ready to take over: text, source state, path
    QString foundPath;  // File: the file read; Template: the file that failed, if any
    Message error;      // a companion that exists but could not be read
    // No companion was found: the window may offer to pick one by hand
    // (interface string 19). Never set after a read failure.
    bool chooseByHandDue = false;
};

// Looks for the 101F8847.txt of menuPath: in 10202be9 under the nearest
// folder named Private, then beside the file, then in 10202be9 beside it. dialect picks the
// template when none is found or it cannot be read.
HiddenCompanion loadHiddenCompanion(const QString &menuPath, MenuDialect dialect);

// Entry caps of the zip import, checked on the declared size before any
// inflating and enforced again while inflating.
struct ZipLimits
{
    qint64 menuBytes = MenuDocument::kMaxFileBytes;
    qint64 dtdBytes = 8LL * 1024 * 1024;
    qint64 hiddenBytes = HiddenUidList::maxFileBytes;
    // Real XML and DTD text packs far below this; bombs far above it.
    double maxRatio = 200.0;
};

// What a zip archive holds for the editor.
struct ZipContents
{
    bool hasMenu = false;
    QString menuEntry;    // the entry the menu text came from (the last one)
    QByteArray menuBytes; // as stored, undecoded
    bool hasHidden = false;
    QString hiddenEntry;
    QByteArray hiddenBytes; // byte form of 101F8847.txt
    // Extracted DTD files, <temp>/<code>/loc_tmp.dtd, in archive order, one
    // per language code; and their codes, index by index.
    QStringList dtdPaths;
    QStringList dtdCodes;
    // Entries passed over (unsafe names, bad language folders); for the user.
    QList<Message> skipped;
};

// The language code of a DTD entry: the last two or three characters of its
// folder path ("/" and "\" both separate), accepted only when they are two
// or three ASCII digits. Empty otherwise.
QString dtdLanguageCode(const QString &entryName);

// Reads the archive; the DTD files land in tempFolder as <code>/loc_tmp.dtd
// only when the whole archive was read without error, so a damaged or hostile
// archive changes nothing. With an empty tempFolder DTD entries are skipped.
// (OpenZipArchive)
Result<ZipContents> readZipArchive(const QString &archivePath, const QString &tempFolder,
                                   const ZipLimits &limits = ZipLimits());

struct OpenOptions
{
    // The instance temporary folder (the zip's DTD files go there).
    QString tempFolder;
    // The settings' "Переопределить вручную": the dialect is not detected.
    bool fixedDialect = false;
    MenuDialect dialect = MenuDialect::Matrix;
    ZipLimits zipLimits;
};

// Everything an opening produced, for the window and the CLI alike.
struct OpenResult
{
    OpenTarget target;
    // Failure: nothing may be applied; status.error() is the message.
    Status status;
    // Paths to enter into the history, in order (even when nothing exists).
    QStringList historyPaths;
    // What the path box shows afterwards.
    QString pathBoxText;

    bool hasMenu = false;
    MenuDocument menu; // text, path and dialect; not modified

    HiddenCompanion hidden;
    // The changed flag the hidden-UID list gets: cleared by loading a menu,
    // set by the zip import (so saving writes it out again); none when only
    // the hidden-UID file was read (the flag stays as it was).
    std::optional<bool> hiddenChanged;

    // The zip import replaces the DTD list with these files.
    bool replacesDtdList = false;
    QStringList dtdPaths;
    QStringList dtdCodes; // the language code of each path, index by index

    // Messages to show, in order (one box may hold them all).
    QList<Message> messages;
    // Missing: the message is a confirmation whose OK opens the open window.
    bool offerOpenWindow = false;
    // HiddenUidFile and FolderHiddenOnly: show the hidden-UID editor.
    bool showHiddenEditor = false;
};

// Resolves and loads; touches no program-wide object. (OpenFile)
OpenResult resolveAndLoad(const QString &path, const OpenOptions &options = OpenOptions());
OpenResult loadTarget(const OpenTarget &target, const OpenOptions &options = OpenOptions());

// Takes a successful result over into the program-wide objects. The caller
// then rescans (scanner.setHiddenText) and shows the document.
void applyOpenResult(const OpenResult &result, MenuDocument &document, HiddenUidList &hidden);

} // namespace opening

// The recent-path history of the path box, kept in hstr.txt in the data
// folder: at most ten entries, newest first, compared exactly.
class RecentPaths
{
public:
    static constexpr int kMaxEntries = 10;
    static const QString kFileName;

    explicit RecentPaths(QString dataFolder = {})
        : m_dataFolder(std::move(dataFolder))
    {
    }

    // Reads hstr.txt; a missing or unreadable file leaves the list empty.
    void load();
    const QStringList &items() const { return m_items; }

    // An exact match moves to the top; anything not blank goes in at the top;
    // the list is cut to ten and written (a write failure only comes back in
    // the status: the history is optional). (AddToHistory)
    Status addPath(const QString &path);

private:
    QString m_dataFolder;
    QStringList m_items;
};
