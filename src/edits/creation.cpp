#include "edits/creation.h"

#include "base/textops.h"
#include "document/hiddenuidlist.h"
#include "edits/textlayout.h"
#include "localisation/dtdcatalog.h"

#include <algorithm>

namespace creation {

namespace {

// Matched as exact text, so an attribute with other quotes or with blanks around the equals sign
// is not found. Its size also gives the length that gets cut out.
constexpr QStringView kDefaultAttribute = u"default=\"1\"";

// An empty s gives false, which is what lets optional fields stay empty.
bool containsAny(const QString &s, const QString &chars)
{
    for (QChar c : chars) {
        if (s.contains(c))
            return true;
    }
    return false;
}

// Knows lower-case letters only, so the caller lower-cases first. The x is let through for the
// "0x" prefix; normaliseTypedUid() decides afterwards where it may stand.
bool isHexOrX(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || c == u'x';
}

// The skin ids are written with "0x" in matrix documents; a typed "0x" must
// not be doubled.
QString withoutHexPrefix(const QString &s)
{
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return s.mid(2);
    return s;
}

// Each attribute ends with one blank, so the parts join in any combination; the callers trim the
// blank left at the end. Only the skin ids get the matrix prefix: a minor id typed as "1234" or
// "0x1234" becomes "0x1234" in matrix and "1234" otherwise, while icon and mask ids are written as
// they are.
QString iconPart(const IconFields &icon, bool matrix)
{
    const QString prefix = matrix ? QStringLiteral("0x") : QString();
    QString part;
    if (!icon.skinMinor.isEmpty())
        part += QStringLiteral("icon_skin_minor_id=\"") + prefix +
                withoutHexPrefix(icon.skinMinor) + QStringLiteral("\" ");
    if (!icon.skinMajor.isEmpty())
        part += QStringLiteral("icon_skin_major_id=\"") + prefix +
                withoutHexPrefix(icon.skinMajor) + QStringLiteral("\" ");
    if (!icon.maskId.isEmpty())
        part += QStringLiteral("mask_id=\"") + icon.maskId + QStringLiteral("\" ");
    if (!icon.iconId.isEmpty())
        part += QStringLiteral("icon_id=\"") + icon.iconId + QStringLiteral("\" ");
    if (!icon.iconFile.isEmpty())
        part += QStringLiteral("icon_file=\"") + icon.iconFile + QStringLiteral("\" ");
    return part;
}

// A blank identifier gives an empty string rather than "&;", so the attribute is left out of the
// element.
QString entityReference(const QString &identifier)
{
    const QString id = text::trimmed(identifier);
    return id.isEmpty() ? QString() : QStringLiteral("&") + id + QStringLiteral(";");
}

// The three names that go into the element: the simple face's fields, or
// the DTD face's entity references.
NewItemFields withNames(NewItemFields f)
{
    // A set identifier names the element; without one the name field keeps
    // what it holds (a URL item's address tail, for one).
    if (f.dtdFace) {
        if (!text::trimmed(f.shortId).isEmpty())
            f.shortName = entityReference(f.shortId);
        if (!text::trimmed(f.listId).isEmpty())
            f.longName = entityReference(f.listId);
        if (f.mode == CreationMode::Folder && !text::trimmed(f.titleId).isEmpty())
            f.titleName = entityReference(f.titleId);
    }
    // An application element has no title, so whatever the field still holds must not reach the
    // checks or the text.
    if (f.mode == CreationMode::Application)
        f.titleName.clear();
    return f;
}

// The catalogue may be null. Group language numbers come from the caller and start at -1, so they
// are tested here before they index the catalogue.
bool validLanguage(const DtdCatalog *catalog, int index)
{
    return catalog && index >= 0 && index < catalog->size();
}

// The DTD step runs only with languages loaded; in application mode it is
// left out while the grid or list identifier is empty.
bool dtdStepRuns(const NewItemFields &f, const DtdCatalog *catalog)
{
    if (!f.dtdFace || !catalog || catalog->isEmpty())
        return false;
    if (f.mode == CreationMode::Application)
        return !text::trimmed(f.shortId).isEmpty() && !text::trimmed(f.listId).isEmpty();
    return true;
}

// The declarations one group adds: (identifier, text) in order. A grid or
// list text typed alone names both, as its double click would copy it: the
// element refers to both identifiers.
QList<std::pair<QString, QString>> groupDeclarations(const NewItemFields &f, const NameGroup &g)
{
    QList<std::pair<QString, QString>> lines;
    const QString shortId = text::trimmed(f.shortId);
    const QString listId = text::trimmed(f.listId);
    const QString titleId = text::trimmed(f.titleId);
    lines.append({shortId, g.shortText.isEmpty() ? g.listText : g.shortText});
    if (listId != shortId)
        lines.append({listId, g.listText.isEmpty() ? g.shortText : g.listText});
    if (f.mode == CreationMode::Folder && !g.titleText.isEmpty() && !titleId.isEmpty() &&
        titleId != shortId)
        lines.append({titleId, g.titleText});
    return lines;
}

// The group names the item: a grid or a list text was typed in it.
bool groupTyped(const NameGroup &g)
{
    return !g.shortText.isEmpty() || !g.listText.isEmpty();
}

bool anyGroupTyped(const NewItemFields &f)
{
    return std::any_of(f.groups.begin(), f.groups.end(),
                       [](const NameGroup &g) { return groupTyped(g) || !g.titleText.isEmpty(); });
}

// Every real default="1" attribute of the text (outside comments, after
// white space), as (start of the white space before it, length through the
// attribute), in text order.
QList<std::pair<int, int>> defaultAttributes(const QString &t)
{
    QList<std::pair<int, int>> found;
    int pos = 0;
    while (true) {
        // The search works on plain text, so each hit still has to prove that it lies outside a
        // comment and inside a tag.
        const int at = text::find(t, kDefaultAttribute, pos);
        if (at < 0)
            break;
        // If a comment opens before the hit, the search restarts behind that comment, since the
        // hit may lie in it. Looking for the end from four characters on keeps the dashes of
        // "<!--" from counting as part of "-->". A comment that never closes hides the rest of the
        // text, so the loop ends.
        const int comment = text::find(t, u"<!--", pos);
        if (comment >= 0 && comment < at) {
            const int close = text::find(t, u"-->", comment + 4);
            if (close < 0)
                break;
            pos = close + 3;
            continue;
        }
        // Moved on before the tests below, so that a rejected hit is not found again. It also
        // marks the end of the attribute for the length.
        pos = at + int(kDefaultAttribute.size());
        int ws = at;
        while (ws > 0 && t.at(ws - 1).unicode() <= 32)
            --ws;
        // Inside a tag: the last "<" before it is after the last ">".
        const int lt = int(t.lastIndexOf(u'<', at));
        // In <f default="1"/> the hit is at 3 and the blank at 2, so pos is 14 and the pair is (2,
        // 12). Taking the white space along leaves <f/> after the cut. A hit with no white space
        // before it is the tail of a longer attribute name or part of a value, and is passed over.
        const int gt = int(t.lastIndexOf(u'>', at));
        if (ws == at || lt < 0 || gt > lt)
            continue;
        found.append({ws, pos - ws});
    }
    return found;
}

Status checkAttributeValue(const QString &value)
{
    if (containsAny(value, kAttributeChars))
        return Status::failure(Message(msg::EditCharsRefused, kAttributeChars));
    return Status::success();
}

// What the checks hand to the creation, so that it works on the same values that were tested. For
// a folder uid and url both stay empty; for an application exactly one of them is filled.
struct Checked
{
    NewItemFields fields; // names filled, icon fields consistent
    QString uid;          // applications
    QString url;          // URL items
};

Result<Checked> check(const NewItemFields &input, bool matrix, const DtdCatalog *catalog,
                      QList<Message> *notices)
{
    Checked c;
    NewItemFields &f = c.fields;
    f = withNames(input);
    const IconFields icon = consistentIconFields(f);
    f.iconFile = icon.iconFile;
    f.iconId = icon.iconId;
    f.maskId = icon.maskId;
    f.skinMinor = icon.skinMinor;
    f.skinMajor = icon.skinMajor;
    const bool folder = f.mode == CreationMode::Folder;

    if (f.dtdFace && folder &&
        (text::trimmed(f.shortId).isEmpty() || text::trimmed(f.listId).isEmpty()))
        return Result<Checked>::failure(Message(msg::EditMissingIdentifiers));
    // Every identifier given becomes a name, so each must be an XML name,
    // also when no language receives it.
    if (f.dtdFace) {
        for (const QString &id : {f.shortId, f.listId, f.titleId}) {
            const QString trimmedId = text::trimmed(id);
            if (trimmedId.isEmpty())
                continue;
            if (Status s = DtdCatalog::checkEntityIdentifier(trimmedId); !s)
                return Result<Checked>::failure(s);
        }
    }
    // Names typed for languages that no identifier could carry would be
    // lost without a word.
    if (f.dtdFace && catalog && !catalog->isEmpty() && !dtdStepRuns(f, catalog) && anyGroupTyped(f))
        return Result<Checked>::failure(Message(msg::EditNamesWithoutIdentifiers));
    if (dtdStepRuns(f, catalog)) {
        for (const NameGroup &g : f.groups) {
            if (!validLanguage(catalog, g.language))
                return Result<Checked>::failure(Message(msg::EditNoDtdLanguage, g.language));
            if (!groupTyped(g)) {
                if (!f.confirmedMissingNames)
                    return Result<Checked>::failure(Message(
                        msg::EditMissingNameRefused,
                        DtdCatalog::languageDisplayName(catalog->language(g.language).number)));
                continue;
            }
            for (const auto &line : groupDeclarations(f, g)) {
                if (Status s = DtdCatalog::checkEntityText(line.second); !s)
                    return Result<Checked>::failure(s);
            }
        }
    }

    if (folder && f.shortName.isEmpty() && f.longName.isEmpty() && f.titleName.isEmpty() && notices)
        notices->append(Message(msg::EditEmptyFolderName));

    // Each field by itself, so that the message can say which one to mend.
    const std::pair<const QString *, const char *> gridAndIds[] = {
        {&f.shortName, "short_name"}, {&f.iconId, "icon_id"},  {&f.maskId, "mask_id"},
        {&f.skinMinor, "minor"},      {&f.skinMajor, "major"},
    };
    for (const auto &[value, field] : gridAndIds) {
        if (containsAny(*value, kForbiddenChars))
            return Result<Checked>::failure(Message(msg::EditRefusedField,
                                                    Message(msg::EditCharsRefused, kForbiddenChars),
                                                    QString::fromLatin1(field)));
    }
    const std::pair<const QString *, const char *> attributes[] = {
        {&f.longName, "long_name"},
        {&f.titleName, "title_name"},
        {&f.groupName, "applicationgroup_name"},
        {&f.iconFile, "icon_file"},
    };
    for (const auto &[value, field] : attributes) {
        if (Status s = checkAttributeValue(*value); !s)
            return Result<Checked>::failure(
                Message(msg::EditRefusedField, s.message(), QString::fromLatin1(field)));
    }

    if (folder)
        return c;
    const QString typed = mendUrl(text::trimmed(f.uidOrUrl));
    if (isUrl(typed)) {
        if (Status s = checkAttributeValue(typed); !s)
            return Result<Checked>::failure(Message(msg::EditRefusedField, s.message(), "url"));
        c.url = typed;
        return c;
    }
    auto uid = normaliseTypedUid(typed, matrix);
    if (!uid)
        return Result<Checked>::failure(uid.status());
    c.uid = uid.value();
    return c;
}

Result<CreatedItem> create(CreationContext &ctx, const NewItemFields &input, CreationMode mode)
{
    MenuDocument &doc = ctx.document;
    FolderState &state = ctx.state;
    if (!state.currentRange.valid)
        return Result<CreatedItem>::failure(Message(msg::EditNoRoot));

    NewItemFields asked = input;
    asked.mode = mode;
    CreatedItem item;
    auto checked = check(asked, doc.isMatrix(), ctx.catalog, &item.notices);
    if (!checked)
        return Result<CreatedItem>::failure(checked.status());
    const Checked &c = checked.value();
    const NewItemFields &f = c.fields;
    const DialectTags &tags = doc.tags();
    const bool folder = mode == CreationMode::Folder;

    // Nothing has changed so far; from here on every step succeeds.
    if (dtdStepRuns(f, ctx.catalog)) {
        for (const NameGroup &g : f.groups) {
            if (!groupTyped(g))
                continue;
            // An identifier already declared in the language gets the new
            // text instead of a second declaration that no reader would see.
            for (const auto &line : groupDeclarations(f, g)) {
                // check() has refused every identifier, text and language
                // that setEntity is known to refuse; anything else still
                // stops the creation before the element goes in (the
                // session takes back the languages changed so far).
                if (const Status set = ctx.catalog->setEntity(g.language, line.first, line.second);
                    !set)
                    return Result<CreatedItem>::failure(set);
            }
            if (!item.changedLanguages.contains(g.language))
                item.changedLanguages.append(g.language);
        }
    }

    const QVector<TileRecord> tilesBefore = state.tiles;
    RangeTracker tracker(doc, state);
    if (folder && f.makeDefault) {
        const auto defaults = defaultAttributes(doc.text());
        // Back to front, so that the earlier positions stay valid.
        for (auto it = defaults.crbegin(); it != defaults.crend(); ++it)
            tracker.replace(it->first, it->second, QString());
        item.removedDefault = !defaults.isEmpty();
    }

    QString element;
    ElementKind kind = ElementKind::Folder;
    if (folder) {
        element = composeFolderElement(f, tags, doc.isMatrix());
    } else {
        QString uid = c.uid;
        if (!uid.isEmpty()) {
            const QString digits = doc.isMatrix() ? uid.mid(2) : uid;
            if (doc.isMatrix())
                uid = QStringLiteral("0x") + text::upperAscii(digits);
            if (doc.isMatrix() && ctx.hidden.containsUid(digits)) {
                const auto removed = ctx.hidden.unhideUid(digits);
                if (removed.ok() && removed.value() == Outcome::Changed) {
                    item.hiddenUidRemoved = true;
                    ctx.hidden.setChanged(true);
                    ctx.scanner.setHiddenText(ctx.hidden.text());
                }
            }
        }
        element = composeAppElement(f, tags, doc.isMatrix(), uid, c.url);
        kind = uid.isEmpty() ? ElementKind::Url : ElementKind::Item;
    }

    FolderRange &range = state.currentRange;
    const int len = int(element.size());
    int at = range.end;
    if (range.start > range.end) {
        // An entered self-closing folder: its range ends at the ">" of "/>".
        const int gt = range.end;
        tracker.replace(gt - 1, 2, QStringLiteral(">") + element + tags.folderClose);
        range = FolderRange::of(gt, gt + len);
        at = gt;
        item.insertedAt = gt - 1;
        item.openedSelfClosing = true;
        item.growth = len + int(tags.folderClose.size()) - 1;
    } else {
        // A folder child that ends exactly where the element goes (no white
        // space before the closing tag) ends before the element: its end
        // must not move with the insertion.
        const std::optional<textlayout::LineSlot> slot =
            textlayout::lineSlotBefore(doc.text(), at, range.start);
        if (slot) {
            // A line of its own in front of the closing tag's line, indented
            // as the folder's children are.
            const QString line = slot->indent + element + textlayout::lineBreakOf(doc.text());
            tracker.replace(slot->lineStart, 0, line);
            at = slot->lineStart + int(slot->indent.size());
            item.growth = int(line.size());
            item.insertedAt = slot->lineStart;
        } else {
            const int lastEnd = state.lastFolderEnd;
            QVector<int> endsHere;
            for (int i = 0; i < state.tiles.size(); ++i) {
                if (state.tiles[i].folderEnd == at)
                    endsHere.append(i);
            }
            tracker.replace(at, 0, element);
            item.insertedAt = at;
            if (lastEnd == at)
                state.lastFolderEnd = at;
            for (int i : endsHere)
                state.tiles[i].folderEnd = at;
            item.growth = len;
        }
    }
    doc.setModified(true);

    item.element = element;
    item.tile = TileRecord{at, kind, folder ? at + len : -1};
    if (folder)
        state.lastFolderEnd = at + len;

    const bool shown = folder || ctx.scanner.admits(element, doc);
    const QVector<TileRecord> shiftedBefore = state.tiles;
    if (shown) {
        state.tiles.append(item.tile);
        item.tileIndex = int(state.tiles.size()) - 1;
    }

    // The scanner learns the ranges; its tiles come from a records-only scan
    // of the shown folder (nothing is drawn), which also tells whether other
    // tiles changed.
    state.storeRanges(ctx.scanner);
    ctx.scanner.resetScan(false);
    ctx.scanner.scanFolder(doc, state.currentRange);
    QVector<TileRecord> others = ctx.scanner.tiles();
    if (shown && !others.isEmpty())
        others.removeLast();
    item.otherTilesChanged = shiftedBefore != tilesBefore || others != shiftedBefore;
    if (item.otherTilesChanged) {
        state.tiles = ctx.scanner.tiles();
        item.tileIndex = shown ? int(state.tiles.size()) - 1 : -1;
    }
    return item;
}

} // namespace

// Icon file, icon id and mask id survive only together, and so do the two skin ids.
IconFields consistentIconFields(const NewItemFields &f)
{
    IconFields i{text::trimmed(f.iconFile), text::trimmed(f.iconId), text::trimmed(f.maskId),
                 text::trimmed(f.skinMinor), text::trimmed(f.skinMajor)};
    // The rules are applied until they change nothing more, so that an icon
    // file never stays without its ids, nor an id without the other.
    for (bool changed = true; changed;) {
        const IconFields before = i;
        if (i.iconId.isEmpty() && i.maskId.isEmpty() &&
            !text::has(f.selectedListLine.toLower(), i.iconFile.toLower()))
            i.iconFile.clear();
        if (i.iconId.isEmpty()) {
            i.maskId.clear();
            i.iconFile.clear();
        }
        if (i.maskId.isEmpty())
            i.iconId.clear();
        if (i.iconFile.isEmpty()) {
            i.iconId.clear();
            i.maskId.clear();
        }
        if (i.skinMinor.isEmpty())
            i.skinMajor.clear();
        if (i.skinMajor.isEmpty())
            i.skinMinor.clear();
        changed = before.iconFile != i.iconFile || before.iconId != i.iconId ||
                  before.maskId != i.maskId || before.skinMinor != i.skinMinor ||
                  before.skinMajor != i.skinMajor;
    }
    return i;
}

// Writes a self-closing element. The tail is built from back to front, which gives the order
// names, group, default, flags, icon attributes. Names go in unescaped, so they must have passed
// the checks.
QString composeFolderElement(const NewItemFields &f, const DialectTags &tags, bool matrix)
{
    const IconFields icon = consistentIconFields(f);
    const QString flags = matrix && f.hidden ? QStringLiteral(" flags=\"hidden\"") : QString();
    // Trimming removes the joining blanks when flags or icon part is missing; with neither, the
    // tail is just " />".
    QString tail = QStringLiteral(" ") +
                   text::trimmed(flags + QStringLiteral(" ") + iconPart(icon, matrix)) +
                   QStringLiteral("/>");
    if (f.makeDefault)
        tail = QStringLiteral(" default=\"1\"") + tail;
    const QString group = text::trimmed(f.groupName);
    if (!group.isEmpty())
        tail = QStringLiteral(" applicationgroup_name=\"") + group + QStringLiteral("\"") + tail;
    QString element = tags.folderOpen;
    if (!f.shortName.isEmpty())
        element += QStringLiteral(" short_name=\"") + f.shortName + QStringLiteral("\"");
    if (!f.longName.isEmpty())
        element += QStringLiteral(" long_name=\"") + f.longName + QStringLiteral("\"");
    if (!f.titleName.isEmpty())
        element += QStringLiteral(" title_name=\"") + f.titleName + QStringLiteral("\"");
    return element + tail;
}

QString composeAppElement(const NewItemFields &f, const DialectTags &tags, bool matrix,
                          const QString &uid, const QString &url)
{
    const IconFields icon = consistentIconFields(f);
    const bool isUrlItem = uid.isEmpty();
    const QString head0 =
        isUrlItem ? tags.urlTag + QStringLiteral(" ") : tags.appTag + QStringLiteral(" ");
    // The value's quote is left open here and closed by the "/>" text in both returns.
    const QString u = isUrlItem ? QStringLiteral(" url=\"") + url : QStringLiteral("uid=\"") + uid;
    const QString head = text::trimmed(head0 + iconPart(icon, matrix)) + QStringLiteral(" ");
    const QString l = f.longName.isEmpty()
                          ? QString()
                          : QStringLiteral(" long_name=\"") + f.longName + QStringLiteral("\"");
    if (!f.shortName.isEmpty())
        return head + l + QStringLiteral(" short_name=\"") + f.shortName + QStringLiteral("\" ") +
               u + QStringLiteral("\"/>");
    return head + l + QStringLiteral(" ") + u + QStringLiteral("\"/>");
}

Result<QString> normaliseTypedUid(const QString &typed, bool matrix)
{
    QString uid = text::trimmed(typed).toLower();
    if (uid.isEmpty() || !std::all_of(uid.begin(), uid.end(), isHexOrX))
        return Result<QString>::failure(Message(msg::EditBadUid));
    if (matrix && uid.size() == 8)
        uid.prepend(QStringLiteral("0x"));
    const bool ok = matrix ? uid.size() == 10 && uid.startsWith(QLatin1String("0x")) &&
                                 !uid.mid(2).contains(u'x')
                           : uid.size() == 8 && !uid.contains(u'x');
    if (!ok)
        return Result<QString>::failure(Message(msg::EditBadUid));
    return uid;
}

QString mendUrl(const QString &typed)
{
    for (const auto &[bad, good] :
         {std::pair{QStringLiteral("http:\\\\"), QStringLiteral("http://")},
          std::pair{QStringLiteral("https:\\\\"), QStringLiteral("https://")}}) {
        if (typed.startsWith(bad, Qt::CaseInsensitive))
            return good + typed.mid(bad.size());
    }
    return typed;
}

bool isUrl(const QString &typed)
{
    return typed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           typed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QList<Message> missingNameQuestions(const NewItemFields &input, const DtdCatalog &catalog)
{
    QList<Message> questions;
    const NewItemFields f = withNames(input);
    if (!dtdStepRuns(f, &catalog))
        return questions;
    for (const NameGroup &g : f.groups) {
        if (validLanguage(&catalog, g.language) && !groupTyped(g))
            questions << Message(msg::EditMissingName, DtdCatalog::languageDisplayName(
                                                           catalog.language(g.language).number));
    }
    return questions;
}

Status checkFields(const NewItemFields &fields, bool matrix, const DtdCatalog *catalog,
                   QList<Message> *notices)
{
    auto checked = check(fields, matrix, catalog, notices);
    return checked.status();
}

EntityIdentifiers newEntityIdentifiers(int n, CreationMode mode, const NameTemplates &t)
{
    return numberedIdentifiers(t, n, mode == CreationMode::Folder);
}

// With a number the template supplies the name: "qtn_apps_%N%_short" and 7 give
// "&qtn_fldr_7_short;", and the list and title names follow by exchanging "short". With 0 the
// current name is built in.
SimpleNames quickEntityNames(int n, const QString &currentShortName, const NameTemplates &t)
{
    SimpleNames names;
    if (n != 0) {
        const QString name = QString(t.shortName).replace(QLatin1String("%N%"), QString::number(n));
        names.shortName = QStringLiteral("&") + name + QStringLiteral(";");
        names.shortName.replace(QLatin1String("apps"), QLatin1String("fldr"));
        names.longName =
            QString(names.shortName).replace(QLatin1String("short"), QLatin1String("list"));
        names.titleName =
            QString(names.shortName).replace(QLatin1String("short"), QLatin1String("title"));
        return names;
    }
    // An empty name, a reference or the default folder name is no use as a base, so "NAME" stands
    // in; "Foo" gives "&qtn_fldr_Foo_short;".
    const QString base = currentShortName.isEmpty() || currentShortName.startsWith(u'&') ||
                                 currentShortName == QStringLiteral("Новая папка")
                             ? QStringLiteral("NAME")
                             : currentShortName;
    names.shortName = QStringLiteral("&qtn_fldr_") + base + QStringLiteral("_short;");
    names.longName = QStringLiteral("&qtn_fldr_") + base + QStringLiteral("_list;");
    names.titleName = QStringLiteral("&qtn_fldr_") + base + QStringLiteral("_title;");
    return names;
}

Result<CreatedItem> createFolder(CreationContext &context, const NewItemFields &fields)
{
    return create(context, fields, CreationMode::Folder);
}

Result<CreatedItem> createApplication(CreationContext &context, const NewItemFields &fields)
{
    return create(context, fields, CreationMode::Application);
}

} // namespace creation
