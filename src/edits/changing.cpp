/*
 * Edits the menu by cutting and inserting spans of its text. Deletes, moves and reorders first
 * refuse an overflowed state or a bad index, then work out their spans, have commentguard check
 * them and only then touch the document; a rename replaces just the start tag. Most replacements
 * go through a RangeTracker built on the document and the state, while reorders use moveSpan,
 * which remaps the tiles itself. Deletes and moves therefore ask for a rescan in their outcome,
 * and reorders report the range of tiles that changed.
 */
#include "edits/changing.h"

#include "base/textops.h"
#include "document/appnamedatabase.h"
#include "document/tilebuilder.h"
#include "edits/commentguard.h"
#include "edits/textlayout.h"
#include "localisation/dtdcatalog.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace changing {

namespace {

bool validIndex(const FolderState &state, int index)
{
    return index >= 0 && index < state.tiles.size();
}

QString startTagAt(const QString &t, int p)
{
    // The first ">" ends the tag, even one inside an attribute value; without one the tag runs to
    // the end of the text.
    const int gt = text::find(t, u">", p);
    return gt >= 0 ? text::copy(t, p, gt + 1 - p) : text::rest(t, p);
}

// [start, end) of tile k's block: an item's start tag, or a folder up to the
// next tile (what follows it that is no tile goes with it).
std::pair<int, int> itemOrFolderBlock(const MenuDocument &doc, const FolderState &s, int k)
{
    const QString &t = doc.text();
    const int p = s.tiles[k].position;
    const QString tag = startTagAt(t, p);
    if (!text::has(tag, doc.tags().folderOpen))
        return {p, p + int(tag.size())};
    if (k + 1 < s.tiles.size())
        return {p, s.tiles[k + 1].position};
    // The last tile has no next tile to stop at. Its own folderEnd is used, or the state's
    // lastFolderEnd when that is -1, and the block is never shorter than the start tag.
    const int end = s.tiles[k].folderEnd >= 0 ? s.tiles[k].folderEnd : s.lastFolderEnd;
    return {p, std::max(end, p + int(tag.size()))};
}

std::pair<int, int> neighbourBlock(const MenuDocument &doc, const FolderState &s, int k)
{
    // Here an item also runs up to the next tile, so whatever stands between the two travels with
    // it. Only the last tile falls back to its own block.
    if (k + 1 < s.tiles.size())
        return {s.tiles[k].position, s.tiles[k + 1].position};
    return itemOrFolderBlock(doc, s, k);
}

Status refuseWhenOverflowed(const FolderState &state)
{
    if (state.overflowed)
        return Status::failure(MenuScanner::overflowMessage());
    return Status::success();
}

// The entity identifier of an attribute value "&name;", else empty.
QString entityOf(const QString &value)
{
    // "&qtn_apps;" gives "qtn_apps". A value with other text around the entity, or with two
    // entities, does not match.
    static const QRegularExpression re(QStringLiteral("^&([^;&\\s]+);$"));
    const auto m = re.match(value);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Has to run after the elements are cut: an identifier goes only when "&id;" stands nowhere in the
// text any more, so one that another element shares is kept.
void removeUnreferencedEntities(const MenuDocument &doc, DtdCatalog *catalog,
                                const QStringList &ids)
{
    if (!catalog || catalog->isEmpty())
        return;
    QStringList gone;
    for (const QString &id : ids) {
        if (!text::has(doc.text(), QString(u'&' + id + u';')) && !gone.contains(id))
            gone << id;
    }
    catalog->removeEntities(gone);
}

// Whether the text [from, from + len) may be moved to index to.
Status checkSpanMove(const MenuDocument &doc, int from, int len, int to)
{
    return commentguard::checkEdit(doc.text(), {{from, len}}, {to});
}

// Moves the text [from, from + len) to index to of the old text (to < from,
// or to >= from + len) and keeps the tiles true; tile fromIndex becomes
// tile toIndex.
void moveSpan(MenuDocument &doc, FolderState &s, int from, int len, int to, int fromIndex,
              int toIndex)
{
    const QString &t = doc.text();
    const QString moved = t.mid(from, len);
    // Either way two neighbouring stretches change places in one replace, so the text keeps its
    // length and nothing outside them shifts. With from 20, len 5 and to 10, the range [10, 25) is
    // rewritten: the moved five characters stand at 10 and the ten between follow at 15.
    if (to < from) {
        const QString between = t.mid(to, from - to);
        doc.replace(to, from + len - to, moved + between);
    } else {
        const QString between = t.mid(from + len, to - from - len);
        doc.replace(from, to - from, between + moved);
    }
    // A start belongs to the character it points at, so the intervals include their left side and
    // leave out the right. With from 20, len 5 and to 10, a start at 10 goes to 15 and one at 20
    // goes to 10. A value of -1 stays as it is.
    auto mapStart = [&](int x) {
        if (x < 0)
            return x;
        if (to < from) {
            if (x >= to && x < from)
                return x + len;
            if (x >= from && x < from + len)
                return x - from + to;
        } else {
            // Moving down, with from 10, len 5 and to 30, a start at 15 goes to 10 and the moved
            // one at 10 goes to 25. The subtraction of len is needed because to is an index of the
            // old text.
            if (x >= from + len && x < to)
                return x - len;
            if (x >= from && x < from + len)
                return x - from + to - len;
        }
        return x;
    };
    // An end points just after its last character, so the sides of the intervals are the other way
    // round. With from 20, len 5 and to 10, an end at 20 belongs to the text before the moved span
    // and goes to 25, where mapStart would send it to 10 with the wrong element.
    auto mapEnd = [&](int x) {
        if (x < 0)
            return x;
        if (to < from) {
            if (x > to && x <= from)
                return x + len;
            if (x > from && x <= from + len)
                return x - from + to;
        } else {
            if (x > from + len && x <= to)
                return x - len;
            if (x > from && x <= from + len)
                return x - from + to - len;
        }
        return x;
    };
    for (TileRecord &r : s.tiles) {
        r.position = mapStart(r.position);
        r.folderEnd = mapEnd(r.folderEnd);
    }
    // The element that began the folder's children moved on.
    if (s.currentRange.start == from && to > from)
        RangeTracker::restoreStart(doc.text(), s.currentRange);
    // The record is taken out before it is put back, so toIndex is its final place in the list:
    // taking tile 1 and inserting it at 3 makes it tile 3.
    const TileRecord rec = s.tiles.takeAt(fromIndex);
    s.tiles.insert(toIndex, rec);
    // What a fresh scan leaves: the end of the last folder child.
    s.lastFolderEnd = s.lastFolderTileEnd();
}

} // namespace

ElementText elementExtent(const MenuDocument &doc, const FolderState &state, int index)
{
    return MenuScanner::elementExtentOf(doc, state.tiles, state.lastFolderEnd, index);
}

namespace {

// The lines an element takes along (textlayout::elementLines; without the
// comment above for a deletion), or its own line, or the element alone: the
// first of them that leaves every comment whole (a "<!--x-->" line can be
// the tail of a longer comment).
textlayout::Span linesKeepingComments(const QString &t, const commentguard::Comments &comments,
                                      int position, int length, bool withNameComment = true)
{
    const textlayout::Span line = textlayout::wholeLineOf(t, position, length);
    for (const textlayout::Span &sp :
         {withNameComment ? textlayout::elementLines(t, position, length) : line, line}) {
        if (!comments.cuts(sp.position, sp.position + sp.length))
            return sp;
    }
    // A span that starts where the element starts means that no line in front was taken; tileLines
    // and moveElements test for exactly that.
    return {position, length};
}

// The lines tile k stands on, with a comment line above that names it, when
// nothing else shares them: what a reorder moves, so that the element keeps
// its own comment and takes no other item's along.
std::optional<textlayout::Span> tileLines(const MenuDocument &doc, const FolderState &state,
                                          const commentguard::Comments &comments, int k)
{
    const ElementText e = elementExtent(doc, state, k);
    const textlayout::Span lines =
        linesKeepingComments(doc.text(), comments, e.position, int(e.text.size()));
    if (lines.position == e.position)
        return std::nullopt;
    return lines;
}

// The line-wise twin of the blocks above: from the start of tile k's lines
// to the start of the next tile's (the items and comments between that are
// no tiles go along, the next tile's own comment does not), or to the end of
// k's lines when followers is false or k is the last tile.
std::optional<std::pair<int, int>> lineBlock(const MenuDocument &doc, const FolderState &state,
                                             const commentguard::Comments &comments, int k,
                                             bool followers)
{
    const auto lines = tileLines(doc, state, comments, k);
    if (!lines)
        return std::nullopt;
    const int end = lines->position + lines->length;
    if (!followers || k + 1 >= state.tiles.size())
        return std::pair{lines->position, end};
    const auto next = tileLines(doc, state, comments, k + 1);
    // If the next tile has no lines of its own, or they begin inside this block, there is no clean
    // cut between the two, and the callers keep their character-wise block.
    if (!next || next->position < end)
        return std::nullopt;
    return std::pair{lines->position, next->position};
}

bool isFolderTile(const FolderState &state, int k)
{
    return state.tiles[k].kind == ElementKind::Folder;
}

} // namespace

ScanOutcome rescanFolder(const MenuDocument &doc, MenuScanner &scanner, FolderState &state)
{
    // The edits keep the ranges in the state, so the scanner is given those first. After the scan
    // it goes the other way and the state is rebuilt from the scanner.
    state.storeRanges(scanner);
    ScanOutcome outcome = scanner.scanFolder(doc, state.currentRange);
    if (outcome.overflow) {
        // The shown folder no longer scans: take the whole text afresh.
        scanner.resetScan(true);
        outcome = scanner.scanRoot(doc);
    }
    // Marks the state overflowed only when the root scan passed its limit too; deletes, moves and
    // reorders then refuse to run. When just the folder failed, the state now shows the root,
    // since the full reset dropped the folder stack.
    state = FolderState::of(scanner, outcome.overflow);
    return outcome;
}

// ---- Deleting ---------------------------------------------------------------

QStringList entityIdentifiers(QStringView elementText)
{
    // Cut down to the start tag, so a folder yields its own identifiers and not those of the
    // elements inside it.
    const int gt = text::find(elementText, u">");
    const QStringView tag = gt >= 0 ? elementText.left(gt + 1) : elementText;
    QStringList ids;
    for (const char *attr : {"short_name", "long_name", "title_name"}) {
        const QString name = QString::fromLatin1(attr);
        if (!text::hasAttributeValue(tag, name))
            continue;
        const QString id = entityOf(text::attributeValue(tag, name));
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Uses multi when it holds entries, otherwise the tile at index. Every test that can refuse comes
// before the first replace, so a failure leaves the text, the state and the catalog as they were.
Result<EditOutcome> deleteElements(MenuDocument &doc, FolderState &state, int index,
                                   const QVector<SelectionEntry> &multi, DtdCatalog *catalog)
{
    if (Status s = refuseWhenOverflowed(state); !s)
        return Result<EditOutcome>::failure(s);
    QVector<SelectionEntry> entries = multi;
    if (entries.isEmpty()) {
        if (!validIndex(state, index))
            return Result<EditOutcome>::failure(Message(msg::EditNoTile));
        const ElementText e = elementExtent(doc, state, index);
        entries.append({e.position, int(e.text.size())});
    }
    const FolderRange &r = state.currentRange;
    // Each entry must lie inside the shown folder and start at a "<", otherwise nothing at all is
    // deleted. The range tests stand before at() so that it gets an index within the folder. In an
    // entered self-closing folder, where start is greater than end, no entry can pass.
    for (const SelectionEntry &e : entries) {
        if (e.length <= 0 || e.position < r.start || e.position + e.length > r.end ||
            doc.text().at(e.position) != u'<')
            return Result<EditOutcome>::failure(Message(msg::EditNoTile));
    }
    // Sorted from back to front: cutting a later element leaves the positions of the earlier ones
    // valid.
    std::sort(entries.begin(), entries.end(), [](const SelectionEntry &a, const SelectionEntry &b) {
        return a.position > b.position;
    });
    // Entry i has to end at or before the start of entry i - 1: with one at 25, another from 10 to
    // 30 is refused. An entry listed twice fails as well, since its end lies past its own start.
    for (int i = 1; i < entries.size(); ++i) {
        if (entries[i].position + entries[i].length > entries[i - 1].position)
            return Result<EditOutcome>::failure(Message(msg::EditNoTile)); // overlapping entries
    }
    // An element alone on its line takes the line with it: no blank line is
    // left where it stood.
    QVector<textlayout::Span> lines;
    QList<commentguard::Range> taken;
    const commentguard::Comments comments(doc.text());
    for (const SelectionEntry &e : entries) {
        lines.append(linesKeepingComments(doc.text(), comments, e.position, e.length, false));
        taken.append({lines.last().position, lines.last().length});
    }
    if (Status s = commentguard::checkEdit(doc.text(), taken); !s)
        return Result<EditOutcome>::failure(s);
    QStringList ids;
    RangeTracker tracker(doc, state);
    for (int i = 0; i < entries.size(); ++i) {
        const SelectionEntry &e = entries[i];
        // The identifiers have to be read before the cut, while the element still stands at its
        // position.
        ids += entityIdentifiers(QStringView(doc.text()).mid(e.position, e.length));
        tracker.replace(lines[i].position, lines[i].length, QString());
    }
    removeUnreferencedEntities(doc, catalog, ids);
    EditOutcome out;
    out.rescan = true;
    // After a single delete the same index belongs to the tile that followed; a multiple selection
    // has no such place and goes back to the first tile.
    out.select = multi.isEmpty() ? index : 0;
    return out;
}

// ---- Renaming -----------------------------------------------------------------

RenameSetup prepareRename(const MenuDocument &doc, const FolderState &state, int index,
                          const QString &caption)
{
    RenameSetup s;
    if (!validIndex(state, index))
        return s;
    const DialectTags &tags = doc.tags();
    s.startTag = startTagAt(doc.text(), state.tiles[index].position);
    s.isFolder = text::has(s.startTag, tags.folderOpen);
    s.isApplication = text::has(s.startTag, tags.appTag);
    s.caption = caption;
    // These are the captions resolveCaption makes up for Java applications it has no name for.
    // They are no names to edit, so the uid is offered instead; the texts must match those in
    // NameResolver exactly.
    if (caption == QLatin1String("Java Midlet") || caption == QLatin1String("maybe its Java(?)"))
        s.caption = text::attributeValue(s.startTag, u"uid");
    if (s.isFolder)
        s.windowTitle = QStringLiteral("Renaming Folder");
    else if (s.isApplication)
        s.windowTitle = QStringLiteral("Renaming Application");
    s.showRemoveTags = text::has(s.startTag, u"short_name=\"") ||
                       text::has(s.startTag, u"long_name=\"") ||
                       text::has(s.startTag, u"title_name=\"");
    s.shortName = text::attributeValue(s.startTag, u"short_name");
    s.longName = text::attributeValue(s.startTag, u"long_name");
    if (s.isFolder)
        s.title = text::attributeValue(s.startTag, u"title_name");
    // An element with neither name offers its caption as the short name. This precedes the
    // identifiers below, so they are derived from the filled-in value.
    if (s.shortName.isEmpty() && s.longName.isEmpty())
        s.shortName = s.caption;
    auto idOf = [](const QString &name) {
        // Drops the first and the last character: "&qtn_apps;" gives "qtn_apps". A plain name
        // gives an empty identifier, which renameWithEntities takes as nothing to rename.
        return name.startsWith(u'&') && name.size() >= 2 ? name.mid(1, name.size() - 2) : QString();
    };
    s.shortId = idOf(s.shortName);
    s.longId = idOf(s.longName);
    s.titleId = idOf(s.title);
    return s;
}

Status checkName(const QString &name)
{
    // A blank name is no error: renamedStartTag leaves its attribute out.
    if (text::trimmed(name).isEmpty())
        return Status::success();
    for (QChar c : name) {
        if (kForbiddenNameChars.contains(c))
            return Status::failure(Message(msg::EditNameCharsRefused, kForbiddenNameChars));
    }
    return Status::success();
}

QString renamedStartTag(const QString &startTag, const RenameRequest &request, bool isApplication)
{
    QString s = startTag;
    // Each name attribute goes with the white space before it, so that one on
    // its own line is replaced rather than left beside the new one.
    for (const char *attr : {"long_name", "short_name", "title_name", "applicationgroup_name"}) {
        // At least one blank is required in front, so that an attribute whose name merely ends in
        // one of these is not cut in the middle.
        const QRegularExpression re(
            QStringLiteral("[ \\t\\r\\n]+%1=\"[^\"]*\"").arg(QLatin1String(attr)));
        s.remove(re);
    }
    QString a;
    // With removeNameTags the old names are gone and nothing is written in their place. Otherwise
    // a blank request drops that one attribute, and an application never gets a title_name.
    if (!request.removeNameTags) {
        if (!text::trimmed(request.longName).isEmpty())
            a += QStringLiteral(" long_name=\"%1\"").arg(request.longName);
        if (!text::trimmed(request.shortName).isEmpty())
            a += QStringLiteral(" short_name=\"%1\"").arg(request.shortName);
        if (!isApplication && !text::trimmed(request.title).isEmpty())
            a += QStringLiteral(" title_name=\"%1\"").arg(request.title);
    }
    // The slash form is looked for first so that the names go in front of the slash of a
    // self-closing tag. Otherwise they go before the ">", or at the very end of a tag that has
    // none.
    int at = text::find(s, u"/>");
    if (at < 0)
        at = text::find(s, u">");
    if (at < 0)
        at = int(s.size());
    s.insert(at, a);
    return s;
}

bool learnUidName(AppNameDatabase &names, const QString &uid, const QString &shortName,
                  const QString &newCaption)
{
    // The caller passes the caption as uid, so a name is learned only when the element was shown
    // as a bare number beginning with "0x".
    if (!uid.startsWith(QLatin1String("0x")) || text::trimmed(shortName).isEmpty())
        return false;
    // The joined list is searched in lower case, so a UID written in other letters counts as
    // known, wherever in a line it stands.
    const QString list = names.uidLines().join(QStringLiteral("\r\n")).toLower();
    if (text::has(list, uid.toLower()))
        return false;
    QStringList lines = names.uidLines();
    // A line reads like 0x1000ABCD:Notes. For a short name that holds an entity the resolved
    // caption is stored, because the list is meant to give a readable name.
    lines << uid + u':' + (shortName.contains(u'&') ? newCaption : shortName);
    names.setUidLines(lines);
    return true;
}

Result<RenameOutcome> renameElement(MenuDocument &doc, FolderState &state, int index,
                                    const RenameRequest &request, const QString &caption,
                                    const NameResolver *resolver, AppNameDatabase *names)
{
    if (!validIndex(state, index))
        return Result<RenameOutcome>::failure(Message(msg::EditNoTile));
    // Names that are about to be removed are not written, so their characters do not matter.
    if (!request.removeNameTags) {
        for (const QString *n : {&request.shortName, &request.longName, &request.title}) {
            if (Status s = checkName(*n); !s)
                return Result<RenameOutcome>::failure(s);
        }
    }
    // The setup and the extent are taken from the old text before the replace. The outcome is put
    // together from these copies, as the old length of the tag no longer fits the text afterwards.
    const RenameSetup setup = prepareRename(doc, state, index, caption);
    const ElementText extent = elementExtent(doc, state, index);
    const int p = state.tiles[index].position;
    const QString newTag = renamedStartTag(setup.startTag, request, setup.isApplication);

    RangeTracker tracker(doc, state);
    tracker.replace(p, int(setup.startTag.size()), newTag);

    RenameOutcome out;
    out.newStartTag = newTag;
    out.elementText = newTag + extent.text.mid(setup.startTag.size());
    const QString shortName = request.removeNameTags ? QString() : request.shortName;
    out.caption = resolver ? resolver->resolveCaption(shortName) : shortName;
    // setup.caption is the caption passed in, or the uid for a Java guess, which is what lets
    // learnUidName recognise an unnamed application.
    if (names && !request.removeNameTags)
        out.learnedUid = learnUidName(*names, setup.caption, shortName, out.caption);
    return out;
}

// Identifiers, language index and texts are all checked before the catalog is changed for the
// first time. The catalog is then brought up to date before the element, so that the caption is
// resolved from the new texts.
Result<RenameOutcome> renameWithEntities(MenuDocument &doc, FolderState &state, int index,
                                         const EntityRename &rename, DtdCatalog &catalog,
                                         const NameResolver *resolver)
{
    using R = Result<RenameOutcome>;
    if (!validIndex(state, index))
        return R::failure(Message(msg::EditNoTile));
    // The caption is left empty on purpose: prepareRename would otherwise fill it in as the short
    // name of an unnamed element, and it would pass for a name found in the tag.
    const RenameSetup setup = prepareRename(doc, state, index, QString());
    const QString shortId = text::trimmed(rename.shortId);
    const QString longId = text::trimmed(rename.longId);
    // For anything but a folder the title identifier stays empty, and the loops below pass over
    // empty identifiers.
    const QString titleId = setup.isFolder ? text::trimmed(rename.titleId) : QString();
    if (shortId.isEmpty() || longId.isEmpty() || (setup.isFolder && titleId.isEmpty()))
        return R::failure(Message(msg::EditIdentifiersIncomplete));
    for (const QString *id : {&shortId, &longId, &titleId}) {
        if (!id->isEmpty())
            if (Status s = DtdCatalog::checkEntityIdentifier(*id); !s)
                return R::failure(s);
    }
    if (catalog.isEmpty())
        return R::failure(Message(msg::EditNoLanguages));
    if (rename.language < 0 || rename.language >= catalog.size())
        return R::failure(Message(msg::EditNoLanguages));
    for (const QString *t : {&rename.shortText, &rename.longText, &rename.titleText}) {
        if (Status s = DtdCatalog::checkEntityText(*t); !s)
            return R::failure(s);
    }
    // Changed identifiers are renamed in every language first, as the window
    // does when its identifier edits change.
    const std::pair<QString, QString> renames[] = {
        {setup.shortId, shortId}, {setup.longId, longId}, {setup.titleId, titleId}};
    for (const auto &[oldId, newId] : renames) {
        // An empty old identifier means the element had a plain name or none, so there is nothing
        // to rename and setEntity below gets the new identifier directly.
        if (!oldId.isEmpty() && !newId.isEmpty() && oldId != newId)
            if (Status s = catalog.renameEntity(oldId, newId); !s)
                return R::failure(s);
    }
    // The texts go into the chosen language alone, whereas the renames above take no language.
    for (const auto &[id, value] :
         {std::pair{shortId, rename.shortText}, std::pair{longId, rename.longText},
          std::pair{titleId, rename.titleText}}) {
        if (id.isEmpty())
            continue;
        if (Status s = catalog.setEntity(rename.language, id, value); !s)
            return R::failure(s);
    }
    RenameRequest request;
    request.shortName = u'&' + shortId + u';';
    request.longName = u'&' + longId + u';';
    if (setup.isFolder)
        request.title = u'&' + titleId + u';';
    if (request.shortName == setup.shortName && request.longName == setup.longName &&
        request.title == setup.title) {
        // Only the texts changed: the element keeps its names.
        RenameOutcome out;
        out.newStartTag = setup.startTag;
        out.elementText = elementExtent(doc, state, index).text;
        out.caption = resolver ? resolver->resolveCaption(request.shortName) : request.shortName;
        return out;
    }
    // No name list is passed, so an entity rename teaches the UID list nothing.
    return renameElement(doc, state, index, request, QString(), resolver, nullptr);
}

// ---- Moving -------------------------------------------------------------------

bool targetAllowed(const FolderState &state, const QVector<SelectionEntry> &moving, int target,
                   int folderCloseLength)
{
    // A target is the index just after a folder's closing tag, while the range ends just before
    // that tag. With a range ending at 200 and a closing tag of 9 characters, target 209 is the
    // shown folder.
    if (state.currentRange.valid && target == state.currentRange.end + folderCloseLength)
        return false; // the folder being shown
    for (const SelectionEntry &e : moving) {
        // The target is an end, so the lower bound is left out and the upper one included. For a
        // folder at 50 with length 40, target 90 is the folder itself, but 50 is the end of
        // whatever stands in front of it.
        if (target > e.position && target <= e.position + e.length)
            return false; // the element itself or a folder inside it
    }
    return true;
}

// Builds a menu of two levels from the folder reports of the root: each top folder is an entry,
// and the folders reported as nested go into one flat list under it, whatever their depth.
// Positions start at -1 and are filled in when the matching end is reported, so a folder that is
// never closed can be told apart and dropped.
QVector<MoveTarget> moveTargets(const MenuDocument &doc, const FolderState &state,
                                const QVector<SelectionEntry> &moving, const NameResolver *resolver)
{
    QVector<MoveTarget> result;
    const FolderRange root = state.rootRange();
    if (!root.valid)
        return result;
    const int k = int(doc.tags().folderClose.size());
    auto nameOf = [&](const QString &tag) {
        const QString shortName = text::attributeValue(tag, u"short_name");
        // Only the short name goes through the resolver; the other two attributes are shown as
        // written, and the constant stands in when all are empty.
        if (!shortName.isEmpty()) {
            const QString resolved = resolver ? resolver->resolveCaption(shortName) : shortName;
            if (!resolved.isEmpty())
                return resolved;
        }
        for (const char *attr : {"applicationgroup_name", "long_name"}) {
            const QString v = text::attributeValue(tag, QString::fromLatin1(attr));
            if (!v.isEmpty())
                return v;
        }
        return kUnnamedFolder;
    };
    // The root is offered only from within a subfolder; at the top it would be the folder already
    // shown.
    if (!state.folderStack.isEmpty())
        result.append({kRootTargetName, root.end + k, true, {}});

    // A scanner of its own, so that listing the targets leaves the caller's tiles and step counts
    // alone.
    MenuScanner scanner;
    const QVector<FolderReport> reports = scanner.menuScan(doc, root);
    QVector<int> open; // indexes into the current top entry's children
    for (const FolderReport &r : reports) {
        switch (r.kind) {
        case FolderReport::TopStart:
            result.append({nameOf(r.tag), -1, true, {}});
            // Indexes left over from an unclosed nested folder point into the previous entry's
            // children and must not be used for the new one.
            open.clear();
            break;
        case FolderReport::NestedStart:
            if (!result.isEmpty()) {
                result.last().children.append({nameOf(r.tag), -1, true, {}});
                open.append(int(result.last().children.size()) - 1);
            }
            break;
        case FolderReport::NestedEnd:
            // Nested folders close in the reverse order of their opening, so the index added last
            // belongs to this end.
            if (!open.isEmpty() && !result.isEmpty())
                result.last().children[open.takeLast()].position = r.position;
            break;
        case FolderReport::TopEnd:
            if (!result.isEmpty())
                result.last().position = r.position;
            break;
        }
    }
    QVector<MoveTarget> kept;
    for (MoveTarget &top : result) {
        // Unclosed folders (a broken text) offer no place to move into.
        top.children.erase(std::remove_if(top.children.begin(), top.children.end(),
                                          [](const MoveTarget &t) { return t.position < 0; }),
                           top.children.end());
        if (top.position < 0)
            continue;
        if (!top.children.isEmpty()) {
            // An entry with a submenu only opens it, so the folder itself is offered again as the
            // first child. It is added before the loop below, which sets its enabled flag like
            // that of the others.
            top.children.prepend({QStringLiteral("//") + top.name, top.position, true, {}});
            for (MoveTarget &c : top.children)
                c.enabled = targetAllowed(state, moving, c.position, k);
            // The entry that only opens the submenu: off when the whole
            // folder is being moved.
            bool inside = false;
            for (const SelectionEntry &e : moving)
                inside =
                    inside || (top.position > e.position && top.position <= e.position + e.length);
            top.enabled = !inside;
        } else {
            top.enabled = targetAllowed(state, moving, top.position, k);
        }
        kept.append(top);
    }
    return kept;
}

// The target is the index just after the closing tag, or the "/>", of the receiving folder, as
// moveTargets reports it. All refusals come before the first replace, so a failed move changes
// nothing.
Result<EditOutcome> moveElements(MenuDocument &doc, FolderState &state, int index, int target,
                                 const QVector<SelectionEntry> &multi)
{
    using R = Result<EditOutcome>;
    if (Status s = refuseWhenOverflowed(state); !s)
        return R::failure(s);
    QVector<SelectionEntry> entries = multi;
    if (entries.isEmpty()) {
        if (!validIndex(state, index))
            return R::failure(Message(msg::EditNoTile));
        const ElementText e = elementExtent(doc, state, index);
        entries.append({e.position, int(e.text.size())});
    }
    const QString &t = doc.text();
    const FolderRange &r = state.currentRange;
    for (const SelectionEntry &e : entries) {
        if (e.length <= 0 || e.position < r.start || e.position + e.length > r.end ||
            t.at(e.position) != u'<')
            return R::failure(Message(msg::EditNoTile));
    }
    const DialectTags &tags = doc.tags();
    const int k = int(tags.folderClose.size());
    bool selfClosing = false;
    // The text in front of target decides how to insert: a closing tag gets the elements in front
    // of it, a "/>" has to be opened up first. The length tests keep mid from starting at a
    // negative index.
    if (target >= k && target <= t.size() && t.mid(target - k, k) == tags.folderClose) {
        selfClosing = false;
    } else if (target >= 2 && target <= t.size() && t.mid(target - 2, 2) == QLatin1String("/>")) {
        // The "/>" may belong to an item, so the tag is followed back to its "<" and must open a
        // folder.
        const int lt = int(t.lastIndexOf(u'<', target - 1));
        if (lt < 0 || !text::has(QStringView(t).mid(lt, target - lt), tags.folderOpen))
            return R::failure(Message(msg::EditTargetNotFolder));
        selfClosing = true;
    } else {
        return R::failure(Message(msg::EditTargetNotFolder));
    }
    if (r.valid && target == r.end + k)
        return R::failure(Message(msg::EditAlreadyThere));
    if (!targetAllowed(state, entries, target, k))
        return R::failure(Message(msg::EditTargetInside));

    QString moved;
    // Gathered before the sort below, so the elements arrive in the order in which multi lists
    // them, not in text order. givenOrder keeps that order for the line-wise way.
    for (const SelectionEntry &e : entries)
        moved += t.mid(e.position, e.length);

    const QVector<SelectionEntry> givenOrder = entries;
    std::sort(entries.begin(), entries.end(), [](const SelectionEntry &a, const SelectionEntry &b) {
        return a.position > b.position;
    });
    for (int i = 1; i < entries.size(); ++i) {
        if (entries[i].position + entries[i].length > entries[i - 1].position)
            return R::failure(Message(msg::EditNoTile));
    }
    // Elements that stand on lines of their own move with their lines (and a
    // comment line above that names them), into a line of their own in front
    // of a closing tag that stands alone on its line, indented as the
    // target's children are.
    const std::optional<textlayout::LineSlot> slot =
        selfClosing ? std::nullopt
                    : textlayout::lineSlotBeforeClosing(t, target - k, tags.folderOpen);
    QVector<textlayout::Span> spans;
    QHash<int, textlayout::Span> spanAt; // by the element's position
    bool lineWise = slot.has_value();
    const commentguard::Comments comments(t);
    for (const SelectionEntry &e : entries) {
        const textlayout::Span lines = linesKeepingComments(t, comments, e.position, e.length);
        // A single element that shares its line turns this off for the whole selection, so that
        // all of it is cut and inserted in the same way.
        lineWise = lineWise && lines.position != e.position;
        spans.append(lines);
        spanAt.insert(e.position, lines);
    }
    // What is taken out and where it goes, as they will be cut: line-wise
    // before a closing tag's line, else before the target's closing tag or
    // in place of a self-closing target's "/>".
    QList<commentguard::Range> taken;
    for (int i = 0; i < entries.size(); ++i) {
        taken.append(lineWise ? commentguard::Range{spans[i].position, spans[i].length}
                              : commentguard::Range{entries[i].position, entries[i].length});
    }
    const int receiving = lineWise ? slot->lineStart : selfClosing ? target - 2 : target - k;
    if (Status s = commentguard::checkEdit(t, taken, {receiving}); !s)
        return R::failure(s);
    if (lineWise) {
        QVector<textlayout::Span> inTextOrder = spans;
        std::sort(inTextOrder.begin(), inTextOrder.end(),
                  [](const auto &a, const auto &b) { return a.position < b.position; });
        QString movedLines;
        for (const SelectionEntry &e : givenOrder) {
            const textlayout::Span sp = spanAt.value(e.position);
            movedLines += textlayout::reindented(t.mid(sp.position, sp.length), slot->indent);
        }
        int insertAt = slot->lineStart;
        RangeTracker tracker(doc, state);
        // Cuts in front of the slot shift it. The tracked index follows them, so the insertion
        // still lands at the start of the closing tag's line.
        tracker.trackPosition(&insertAt);
        // From back to front, because the spans themselves are not tracked: those still to be cut
        // keep their positions.
        for (auto it = inTextOrder.crbegin(); it != inTextOrder.crend(); ++it)
            tracker.replace(it->position, it->length, QString());
        tracker.replace(insertAt, 0, movedLines);
    } else {
        int insertEnd = target;
        RangeTracker tracker(doc, state);
        tracker.trackEnd(&insertEnd);
        QVector<int> positions;
        for (const SelectionEntry &e : entries)
            positions.append(e.position);
        // The tracker holds pointers into this vector, so it must not grow from here on. Tracking
        // is needed because opening up a self-closing target in front of the elements shifts them.
        for (int &p : positions)
            tracker.trackPosition(&p);
        // Done before the cuts, so that the insertion below finds a closing tag in either case.
        // With target 60 and a closing tag of 9 characters, the two characters at 58 become ten,
        // insertEnd moves to 68 and the elements go in at 59, right after the new ">".
        if (selfClosing)
            tracker.replace(insertEnd - 2, 2, u'>' + tags.folderClose);
        for (int i = 0; i < entries.size(); ++i)
            tracker.replace(positions[i], entries[i].length, QString());
        tracker.replace(insertEnd - k, 0, moved);
    }

    EditOutcome out;
    out.rescan = true;
    out.select = multi.isEmpty() ? index : 0;
    return out;
}

// ---- Reordering ---------------------------------------------------------------

Result<ReorderOutcome> reorderByKey(MenuDocument &doc, FolderState &state, int index,
                                    gridlayout::NavKey key, int perRow)
{
    using R = Result<ReorderOutcome>;
    using gridlayout::NavKey;
    if (Status s = refuseWhenOverflowed(state); !s)
        return R::failure(s);
    if (!validIndex(state, index))
        return R::failure(Message(msg::EditNoTile));
    const gridlayout::NavResult nav =
        gridlayout::navigate(key, index, int(state.tiles.size()), std::max(1, perRow), true);
    ReorderOutcome out;
    out.select = nav.index;
    // Nothing to move is a success: only the selection changes, and moved stays false.
    if (!nav.move)
        return out;
    const int j = nav.index;
    const int b = index;
    int from = 0, end = 0, to = 0, fromIndex = b, toIndex = j;
    // Left and Up put tile b in front of tile j. Right leaves b where it is and puts j in front of
    // it, which is why the two indexes are exchanged there. Down puts b behind the block of j.
    switch (key) {
    case NavKey::Left:
    case NavKey::Up:
        std::tie(from, end) = neighbourBlock(doc, state, b);
        to = state.tiles[j].position;
        break;
    case NavKey::Right:
        std::tie(from, end) = neighbourBlock(doc, state, j);
        to = state.tiles[b].position;
        fromIndex = j;
        toIndex = b;
        break;
    case NavKey::Down:
        std::tie(from, end) = itemOrFolderBlock(doc, state, b);
        to = itemOrFolderBlock(doc, state, j).second;
        break;
    }
    // Elements on lines of their own move by whole lines, each keeping the
    // comment line that names it.
    const bool down = key == NavKey::Down;
    const commentguard::Comments comments(doc.text());
    // What follows the tile goes along except when Down moves an item, just as itemOrFolderBlock
    // above takes an item alone.
    const auto moved = lineBlock(doc, state, comments, fromIndex, !down || isFolderTile(state, b));
    // The tile of the pair that stays put: b for Right, j for the other keys.
    const int place = fromIndex == b ? j : b;
    const auto placed = lineBlock(doc, state, comments, place, down && isFolderTile(state, place));
    // Both must have lines of their own. With only one of them, whole lines would land in the
    // middle of another line, so the character-wise span from the switch is kept.
    if (moved && placed) {
        std::tie(from, end) = *moved;
        to = down ? placed->second : placed->first;
    }
    if (Status s = checkSpanMove(doc, from, end - from, to); !s)
        return R::failure(s);
    moveSpan(doc, state, from, end - from, to, fromIndex, toIndex);
    out.moved = true;
    // Tiles outside first to last keep their index and content: a move from 5 to 2 gives 2 and 5.
    out.first = std::min(b, j);
    out.last = std::max(b, j);
    return out;
}

Result<ReorderOutcome> dragReorder(MenuDocument &doc, FolderState &state, int from, int to)
{
    using R = Result<ReorderOutcome>;
    if (Status s = refuseWhenOverflowed(state); !s)
        return R::failure(s);
    if (!validIndex(state, from) || !validIndex(state, to))
        return R::failure(Message(msg::EditNoTile));
    ReorderOutcome out;
    out.select = to;
    if (from == to)
        return out;
    auto [start, end] = itemOrFolderBlock(doc, state, from);
    // Going up, the tile lands in front of tile to; going down, behind its block. Either way it
    // ends up at index to.
    int dest = to < from ? state.tiles[to].position : itemOrFolderBlock(doc, state, to).second;
    const commentguard::Comments comments(doc.text());
    const auto moved = lineBlock(doc, state, comments, from, isFolderTile(state, from));
    // The followers of tile to matter only on the way down, where the end of its block is the
    // destination; on the way up only its start is used.
    const auto placed = lineBlock(doc, state, comments, to, to > from && isFolderTile(state, to));
    if (moved && placed) {
        std::tie(start, end) = *moved;
        dest = to < from ? placed->first : placed->second;
    }
    // Checked after the choice between lines and characters, so that the guard sees the very span
    // that moveSpan will cut.
    if (Status s = checkSpanMove(doc, start, end - start, dest); !s)
        return R::failure(s);
    moveSpan(doc, state, start, end - start, dest, from, to);
    out.moved = true;
    out.first = std::min(from, to);
    out.last = std::max(from, to);
    return out;
}

} // namespace changing
