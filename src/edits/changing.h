// The structural edits on existing tiles of the shown folder: deleting,
// renaming (plain names or entity names of one DTD language), moving into
// another folder and reordering inside the folder by key or by dragging.
// Each edit replaces ranges of the menu text and keeps the FolderState true;
// the result says whether the folder must be re-scanned (deleting, moving)
// or whether the tiles were updated in place (renaming, reordering).
#pragma once

#include "base/result.h"
#include "edits/rangeupdate.h"
#include "grid/gridlayout.h"

#include <QString>
#include <QStringList>
#include <QVector>

class AppNameDatabase;
class DtdCatalog;
class NameResolver;

// One chosen tile of a multi-selection: element position and extent length.
struct SelectionEntry
{
    int position = 0;
    int length = 0;
    bool operator==(const SelectionEntry &o) const = default;
};

namespace changing {

// The nine characters the rename window refuses in a name, in this order.
inline const QString kForbiddenNameChars = QStringLiteral("<>\\/\"|:*?");
inline const QString kUnnamedFolder = QStringLiteral("==unnamed folder==");
inline const QString kRootTargetName = QStringLiteral("<-в корень");

// The full text of a tile's element (an item's start tag; a folder through
// its own closing tag), from the state's tiles.
ElementText elementExtent(const MenuDocument &doc, const FolderState &state, int index);

// What the caller does after an edit.
struct EditOutcome
{
    // The folder must be re-scanned (rescanFolder) before its tiles are used.
    bool rescan = false;
    // The tile to select afterwards; -1 for none (empty folder).
    int select = 0;
};

// Re-scans the shown folder after an edit and refreshes the state. When the
// scan overflows, the root is shown instead (the whole text taken afresh).
ScanOutcome rescanFolder(const MenuDocument &doc, MenuScanner &scanner, FolderState &state);

// ---- Deleting -------------------------------------------------------------

// The entity identifiers an element's name attributes refer to: values of
// the form "&name;" of short_name, long_name and title_name.
QStringList entityIdentifiers(QStringView elementText);

// Deletes tile index, or every entry of a non-empty multi-selection (highest
// position first). With a catalogue, the declarations of the deleted names go
// from every language unless the remaining text still refers to them. (DeleteIco)
Result<EditOutcome> deleteElements(MenuDocument &doc, FolderState &state, int index,
                                   const QVector<SelectionEntry> &multi = {},
                                   DtdCatalog *catalog = nullptr);

// ---- Renaming -------------------------------------------------------------

// What the rename window opens with.
struct RenameSetup
{
    QString startTag;
    QString caption;     // the UID for a Java item
    QString windowTitle; // "Renaming Folder", "Renaming Application" or empty (keep)
    bool isFolder = false;
    bool isApplication = false;
    bool showRemoveTags = false;        // "Удалить теги"
    QString shortName, longName, title; // Edit1..Edit3
    QString shortId, longId, titleId;   // Edit4..Edit6
};
RenameSetup prepareRename(const MenuDocument &doc, const FolderState &state, int index,
                          const QString &caption);

// The rename window's "Ок" check of one name: blank passes, else the first of
// the nine forbidden characters fails with EditNameCharsRefused. (ValidateName)
Status checkName(const QString &name);

struct RenameRequest
{
    QString shortName; // Edit1
    QString longName;  // Edit2
    QString title;     // Edit3
    bool removeNameTags = false;
};

// The start tag with its name attributes replaced: long_name, short_name,
// title_name and applicationgroup_name go, each with the white space before
// it; the new ones go before "/>" (or the first ">").
QString renamedStartTag(const QString &startTag, const RenameRequest &request, bool isApplication);

struct RenameOutcome
{
    QString newStartTag;
    QString elementText; // the new SelectedElementText
    QString caption;     // the tile's new caption
    bool learnedUid = false;
};

// Rewrites the names of tile index in place (tiles and ranges follow). With
// names, the new caption is resolveCaption(short name) and an unnamed application
// shown by its UID teaches uids.txt its name (the caller saves the list).
// (RenameIco)
Result<RenameOutcome> renameElement(MenuDocument &doc, FolderState &state, int index,
                                    const RenameRequest &request, const QString &caption = {},
                                    const NameResolver *resolver = nullptr,
                                    AppNameDatabase *names = nullptr);

// Appends "uid:name" to uids.txt's lines when the UID (caption beginning
// "0x") is not in the list yet and the short name is not blank (the caption
// is taken when the short name is an entity). True when a line was added.
bool learnUidName(AppNameDatabase &names, const QString &uid, const QString &shortName,
                  const QString &newCaption);

// The extended face's result for one language.
struct EntityRename
{
    QString shortId, longId, titleId;
    QString shortText, longText, titleText;
    int language = 0; // catalogue index
};
// Checks the identifiers and texts, renames changed identifiers in every
// language, sets the texts in the language, and writes "&id;" names into
// the element. Languages changed are marked modified; nothing is written.
Result<RenameOutcome> renameWithEntities(MenuDocument &doc, FolderState &state, int index,
                                         const EntityRename &rename, DtdCatalog &catalog,
                                         const NameResolver *resolver = nullptr);

// ---- Moving ---------------------------------------------------------------

// One entry of the "Переместить в:" menu.
struct MoveTarget
{
    QString name;
    int position = 0; // just after the target folder's closing tag ("/>")
    bool enabled = true;
    // Top-level folders with subfolders: the folder itself ("//" + name)
    // first, then every nested folder in text order.
    QVector<MoveTarget> children;
};

// The targets: "<-в корень" when a folder is open, then every top-level
// folder of the root. Disabled: the shown folder, the selected folders
// themselves and every folder inside an element being moved.
QVector<MoveTarget> moveTargets(const MenuDocument &doc, const FolderState &state,
                                const QVector<SelectionEntry> &moving,
                                const NameResolver *resolver = nullptr);
// Whether a target position may receive these elements.
bool targetAllowed(const FolderState &state, const QVector<SelectionEntry> &moving, int target,
                   int folderCloseLength);

// Moves tile index (or the multi-selection, in the order chosen) before the
// closing tag of the folder that ends at target; a self-closing target is
// opened first. (MoveContnt)
Result<EditOutcome> moveElements(MenuDocument &doc, FolderState &state, int index, int target,
                                 const QVector<SelectionEntry> &multi = {});

// ---- Reordering -----------------------------------------------------------

struct ReorderOutcome
{
    bool moved = false;
    int select = 0;
    // The tiles whose pictures and captions changed place: the inclusive
    // index span [first, last] (the grid rotates them by one).
    int first = 0;
    int last = 0;
};

// A navigation key in grab style: moves the element one place or one row.
Result<ReorderOutcome> reorderByKey(MenuDocument &doc, FolderState &state, int index,
                                    gridlayout::NavKey key, int perRow);
// Drags tile from onto tile to.
Result<ReorderOutcome> dragReorder(MenuDocument &doc, FolderState &state, int from, int to);

} // namespace changing
