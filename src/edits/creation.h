// Creating folders, application shortcuts and URL items in the shown folder:
// what the creation window's fields hold, the checks of its OK button, the
// exact element texts of both dialects, and the insertion as the folder's
// last child with every stored position kept true, so that the window can
// build and select the new tile without scanning the folder again.
#pragma once

#include "base/result.h"
#include "edits/rangeupdate.h"
#include "localisation/nametemplates.h"

#include <QList>
#include <QString>
#include <QStringList>

class DtdCatalog;
class HiddenUidList;

namespace creation {

enum class CreationMode { Folder, Application };

// The nine characters refused in the grid name and the icon ids, in this order.
inline const QString kForbiddenChars = QStringLiteral("<>\\/\"|:*?");
// Any other typed attribute value: these would end the value or the tag.
inline const QString kAttributeChars = QStringLiteral("<>\"");

using ::NameTemplates;

// One language group of the DTD face: the catalogue language and the texts
// of the three names in it.
struct NameGroup
{
    int language = -1;
    QString shortText;
    QString listText;
    QString titleText;
};

// What the creation window's fields hold when OK is pressed.
struct NewItemFields
{
    CreationMode mode = CreationMode::Folder;

    // Simple face. Folder mode: Edit1, Edit2, Edit3; application mode:
    // Edit2, Edit3 (no title).
    QString shortName;
    QString longName;
    QString titleName;
    QString groupName;        // Edit4, folders
    QString uidOrUrl;         // Edit1, application mode
    bool makeDefault = false; // CheckBox1, folders
    bool hidden = false;      // CheckBox2, folders in matrix documents

    QString iconFile;  // Edit5
    QString iconId;    // Edit7
    QString maskId;    // Edit6
    QString skinMinor; // Edit8
    QString skinMajor; // Edit9
    // The chosen line of the standard list (the icon check reads it).
    QString selectedListLine;

    // DTD face (languages loaded): the names become "&" + identifier + ";".
    bool dtdFace = false;
    QString shortId; // Edit10
    QString listId;  // Edit11
    QString titleId; // Edit12, folders
    // The enabled groups: group 1 (language 0), group 2 (language 1), group 3.
    QList<NameGroup> groups;
    // The user answered every missingNameQuestions() question with OK.
    bool confirmedMissingNames = false;
};

// The icon fields after OK's trimming and consistency rules.
struct IconFields
{
    QString iconFile, iconId, maskId, skinMinor, skinMajor;
};
IconFields consistentIconFields(const NewItemFields &fields);

// The element texts, from fields that passed the checks.
QString composeFolderElement(const NewItemFields &fields, const DialectTags &tags, bool matrix);
// uid: the final UID ("0x" + 8 upper-case digits in matrix, 8 digits in
// appshell) or empty for a URL item, whose address is url.
QString composeAppElement(const NewItemFields &fields, const DialectTags &tags, bool matrix,
                          const QString &uid, const QString &url);

// OK's UID rule: the typed text lower-cased; matrix: "0x" + 8 hexadecimal
// digits (an 8-digit entry gets "0x"); appshell: 8 hexadecimal digits.
Result<QString> normaliseTypedUid(const QString &typed, bool matrix);
// "http:\\" (or "https:\\") at the start becomes "http://" ("https://").
QString mendUrl(const QString &typed);
bool isUrl(const QString &typed);

// The questions OK asks before going on (DTD face, groups in which neither
// a grid nor a list text was typed), in order. Each Cancel keeps the window open.
QList<Message> missingNameQuestions(const NewItemFields &fields, const DtdCatalog &catalog);

// Everything OK checks, without changing anything. notices receives the
// messages shown on the way (the empty folder name).
Status checkFields(const NewItemFields &fields, bool matrix, const DtdCatalog *catalog,
                   QList<Message> *notices = nullptr);

// The "&&qtn.." button: identifiers from the templates with every "1"
// replaced by n; for folders "apps" becomes "folder" in the grid and list ones.
using ::EntityIdentifiers;
EntityIdentifiers newEntityIdentifiers(int n, CreationMode mode,
                                       const NameTemplates &templates = NameTemplates());
// The "&&q" button of the simple folder face; clears the group name.
struct SimpleNames
{
    QString shortName, longName, titleName;
};
SimpleNames quickEntityNames(int n, const QString &currentShortName,
                             const NameTemplates &templates = NameTemplates());

// What the program-wide objects the creation touches are.
struct CreationContext
{
    MenuDocument &document;
    // The shown folder as the last scan left it; kept true by the creation.
    FolderState &state;
    // Its filters decide whether the new item is a tile; its ranges are
    // stored back and its tiles refreshed.
    MenuScanner &scanner;
    HiddenUidList &hidden;
    DtdCatalog *catalog = nullptr; // null or empty: no languages
};

struct CreatedItem
{
    QString element;
    TileRecord tile;
    // Index of the new tile in state.tiles (the last one); -1 when the
    // folder's scan does not admit it (a system UID while those are hidden).
    int tileIndex = -1;
    int growth = 0; // characters the text grew by at the insertion
    // Where the inserted text starts: the element's line (its indentation
    // before the element) when it got a line of its own, else the element.
    int insertedAt = 0;
    bool openedSelfClosing = false; // the shown folder was "<folder .../>"
    bool removedDefault = false;    // an old default="1" went
    bool hiddenUidRemoved = false;  // the UID left the hidden-UID lists
    // Tiles other than the new one changed (positions moved by the default
    // removal, items shown now that their UID is no longer hidden): rebuild
    // them from state.tiles instead of only adding the new one.
    bool otherTilesChanged = false;
    QList<int> changedLanguages;
    QList<Message> notices; // messages to show after the creation
};

// OK in folder mode and in application mode (URL when the UID field holds
// an address). Checks first and changes nothing on a failure.
// (CreateFolder, CreateApps)
Result<CreatedItem> createFolder(CreationContext &context, const NewItemFields &fields);
Result<CreatedItem> createApplication(CreationContext &context, const NewItemFields &fields);

} // namespace creation
