// The item properties dialog's work on one element: what it reads from the
// start tag and the hidden-UID text when it opens (box states, which boxes
// show, the five icon values, the UID and picture keys), the edits of its
// copy of the start tag (flags, default folder, rename, icon attributes),
// the hiding boxes' changes of the hidden-UID lists, and the closing
// write-back into the menu text. All of it works on texts, so the dialog,
// the session and quillon-cli give the same results.
#pragma once

#include "base/result.h"
#include "document/hiddenuidlist.h"
#include "document/menudialect.h"
#include "edits/changing.h"
#include "edits/rangeupdate.h"

#include <QString>
#include <QStringView>

class DtdCatalog;

namespace properties {

inline const QString kRenameTitle = QStringLiteral("Rename Application");
// The skin major id a 4-character minor id brings along.
inline const QString kDefaultSkinMajor = QStringLiteral("101F86E3");

// The flag words the dialog's boxes stand for.
inline const QString kMissing = QStringLiteral("missing");
inline const QString kLockDelete = QStringLiteral("lock_delete");
inline const QString kHidden = QStringLiteral("hidden");

// What the dialog knows of its element from the start tag.
struct Facts
{
    QString startTag;
    // "0x" + 8 characters, or empty without a uid attribute.
    QString itemUid;
    // The picture looked up in the archive when the dialog opens: the UID,
    // else the short name, else the long name.
    QString archiveKey;
    // The key a picture is set under: a suite's lower-cased short, long or
    // title name; any other element's lower-cased UID. Empty: no picture.
    QString pictureKey;
    bool matrix = true;
    bool isFolder = false;
    bool isSuite = false;
    bool isUrl = false;

    // The 8 UID digits, as the hidden lists hold them.
    QString uidDigits() const { return itemUid.mid(2, 8); }
};
// elementText: the element's text (its start tag, at least).
Facts readFacts(QStringView elementText, MenuDialect dialect);

// The five check boxes: states read from the tag and the hidden-UID text,
// and which of them the element shows.
struct Boxes
{
    bool missing = false;       // CheckBox1
    bool lockDelete = false;    // CheckBox2
    bool hidden = false;        // CheckBox3
    bool everywhere = false;    // CheckBox4
    bool defaultFolder = false; // CheckBox5
    bool showMissing = true, showLockDelete = true, showHidden = true, showEverywhere = true,
         showDefault = false;
};
Boxes readBoxes(const Facts &facts, const HiddenUidList &hidden);

// The icon group's five fields; modified: changed since the dialog opened.
struct IconField
{
    QString value;
    bool modified = false;
};
struct IconFields
{
    IconField minorId;  // Edit1
    IconField majorId;  // Edit2
    IconField iconFile; // ComboBox1
    IconField iconId;   // Edit3
    IconField maskId;   // Edit4
};
IconFields readIconFields(QStringView tag);
// "Clear all": every field empty and modified.
IconFields clearedIconFields();
// Refuses ids that are not decimal numbers, skin ids that are not
// hexadecimal ("0x" allowed) and an icon file holding '"', '<' or '>'.
Status checkIconFields(const IconFields &fields);
// "Ok": the attributes of the modified fields replaced in the order minor,
// major, mask, icon id, icon file. Refused (tag unchanged) when a field fails
// the check. A blank tag (the element is to go) stays as it is.
Result<QString> applyIconFields(const QString &tag, const IconFields &fields, bool matrix);

// The linked fields: a 5-character icon id brings its mask id (+1), a
// 5-character mask id its icon id (-1); nothing for other values.
std::optional<QString> maskIdFor(const QString &iconId);
std::optional<QString> iconIdFor(const QString &maskId);

// ---- Edits of the tag copy ---------------------------------------------------

// Inserts text (which starts with a blank) before the first "/>", else
// before the first ">", else at the end.
QString insertAttribute(const QString &tag, const QString &text);
// Removes the first attribute name="..." that follows white space, with the
// white space before it when that holds a line break (the attribute stood on
// its own line), else with one character of it (the blank an insertion put
// there), so that an insertion followed by a removal gives the tag back.
QString removeAttribute(const QString &tag, QStringView name);
// Adds or removes one word of the flags attribute; a flags value left empty
// goes with its attribute. The tag is returned as it is when nothing changes.
QString setFlag(const QString &tag, const QString &word, bool on);
// default="1" on, or the default attribute removed; an existing default
// attribute gets the value 1 rather than a second one.
QString setDefaultFolder(const QString &tag, bool on);

// The rename's check of a typed name.
Status checkNewName(const QString &name);
// The name attributes replaced by long_name and short_name, both the name.
QString renamedTag(const QString &tag, const QString &name);

// ---- The hiding boxes --------------------------------------------------------

// What a click on a hiding box leaves: the tag copy and both boxes' states.
// The hidden-UID lists are changed in place.
struct Hiding
{
    QString tag;
    bool hidden = false;
    bool everywhere = false;
    bool listsChanged = false;
};
// A click on CheckBox3 ("hidden") that leaves it checked or not.
Result<Hiding> clickHidden(const Facts &facts, const QString &tag, bool checked,
                           bool everywhereChecked, HiddenUidList &hidden);
// A click on CheckBox4 ("hidden from the other places").
Result<Hiding> clickEverywhere(const Facts &facts, const QString &tag, bool checked,
                               HiddenUidList &hidden);

// ---- Closing -----------------------------------------------------------------

struct WriteBack
{
    // The element's position when the dialog opened: hiding it meanwhile may
    // have taken its tile out of the shown folder.
    int position = -1;
    QString initialTag;
    QString newTag;
    // CheckBox5 is checked: another element's default mark goes.
    bool defaultFolder = false;
};
// Writes the tag copy back at the element's position. A folder made default takes the
// mark from the element that had it (the positions after it move by what was
// really removed); a blank tag deletes a folder with content whole (with its
// names in the catalogue) and re-scans, a blank tag of any other element
// leaves nothing of its start tag and re-scans too. Refused when the tag
// in the text is no longer the one the dialog opened with.
Result<changing::EditOutcome> writeBack(MenuDocument &doc, FolderState &state,
                                        const WriteBack &request, DtdCatalog *catalog = nullptr);

// Whether closing with this tag text needs the question EditBlankTagQuestion.
bool blankTagDeletesContent(const MenuDocument &doc, const FolderState &state, int index,
                            const QString &newTag);

} // namespace properties
