#include "edits/properties.h"

#include "base/textops.h"
#include "document/flagwords.h"
#include "localisation/dtdcatalog.h"

#include <QRegularExpression>
#include <algorithm>

namespace properties {

namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The value after the first opening text (up to the next double quote), or
// empty when the opening text is absent.
QString valueAfter(QStringView tag, QStringView opening)
{
    // The opening text matches anywhere, even as the tail of a longer attribute name, so callers
    // that care pass a leading blank or a slice that starts at the attribute.
    const int at = text::find(tag, opening);
    if (at < 0)
        return {};
    const int start = at + int(opening.size());
    const int close = text::find(tag, u"\"", start);
    // Without a closing quote the value runs to the end of the tag.
    return close < 0 ? text::rest(tag, start) : text::copy(tag, start, close - start);
}

// [start, end) of the first attribute name="..." that follows white space,
// the white space not included; start is -1 when there is none.
std::pair<int, int> attributeSpan(QStringView tag, QStringView name)
{
    const QString opening = name.toString() + QStringLiteral("=\"");
    // A hit inside a longer name is passed over: looking for icon_file skips the one in
    // m3g_icon_file, since the character before it is no blank. A hit at 0 is skipped too, so a
    // returned start is at least 1 and removeAttribute can step back one character.
    for (int at = text::find(tag, opening); at >= 0; at = text::find(tag, opening, at + 1)) {
        if (at == 0 || !isBlank(tag[at - 1]))
            continue;
        const int close = text::find(tag, u"\"", at + int(opening.size()));
        return {at, close < 0 ? int(tag.size()) : close + 1};
    }
    return {-1, -1};
}

HiddenUidList::Kind kindOf(const Facts &facts)
{
    return facts.matrix ? HiddenUidList::Kind::Matrix : HiddenUidList::Kind::Appshell;
}

bool isDecimal(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(s).hasMatch();
}

bool isHex(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^(0[xX])?[0-9A-Fa-f]+$"));
    return re.match(s).hasMatch();
}

// Replaces one attribute: the old one goes, a non-empty value comes in.
QString replaceAttribute(QString tag, const QString &name, const QString &value)
{
    // An empty value therefore removes the attribute, and a new value moves to the end of the tag
    // instead of keeping its old place.
    tag = removeAttribute(tag, name);
    if (!value.isEmpty())
        tag = insertAttribute(tag, QStringLiteral(" %1=\"%2\"").arg(name, value));
    return tag;
}

} // namespace

Facts readFacts(QStringView elementText, MenuDialect dialect)
{
    Facts f;
    const int gt = text::find(elementText, u">");
    // An unclosed tag takes the whole text as the start tag.
    f.startTag = gt < 0 ? elementText.toString() : text::copy(elementText, 0, gt + 1);
    f.matrix = dialect == MenuDialect::Matrix;
    const DialectTags &tags = DialectTags::of(dialect);
    const int uidAt = text::find(elementText, u"uid=\"");
    // Matrix values already carry "0x", so 10 characters are taken; otherwise 8 digits are taken
    // and "0x" is put in front. Both give the same shape, such as 0x101F86E3, which uidDigits
    // relies on when it skips two characters.
    if (uidAt >= 0)
        f.itemUid = f.matrix ? text::copy(elementText, uidAt + 5, 10)
                             : QStringLiteral("0x") + text::copy(elementText, uidAt + 5, 8);
    f.isFolder = text::has(f.startTag, tags.folderOpen);
    f.isSuite = text::has(f.startTag, kSuiteTag);
    f.isUrl = text::has(f.startTag, tags.urlTag);

    f.archiveKey = f.itemUid;
    if (f.archiveKey.isEmpty())
        f.archiveKey = text::has(elementText, u"short_name=\"")
                           ? valueAfter(elementText, u"short_name=\"")
                           : valueAfter(elementText, u"long_name=\"");
    if (f.isSuite) {
        // The order is the priority: the first name attribute present wins, even when its value is
        // empty.
        for (QStringView name : {u"short_name", u"long_name", u"title_name"}) {
            const auto [start, end] = attributeSpan(f.startTag, name);
            if (start >= 0) {
                // The slice begins at the attribute's name, so its first double quote is the one
                // that opens the value.
                f.pictureKey = valueAfter(QStringView(f.startTag).mid(start), u"\"").toLower();
                break;
            }
        }
    } else {
        f.pictureKey = text::lowerAscii(f.itemUid);
    }
    return f;
}

Boxes readBoxes(const Facts &f, const HiddenUidList &hidden)
{
    Boxes b;
    const QString &tag = f.startTag;
    b.missing = flagwords::hasFlag(tag, kMissing);
    b.lockDelete = flagwords::hasFlag(tag, kLockDelete);
    // The prefix search alone would accept a longer name ending in "default", so a real default
    // attribute must exist as well.
    b.defaultFolder = valueAfter(tag, u"default=\"").startsWith(u'1') &&
                      attributeSpan(tag, u"default").first >= 0;
    const QString digits = f.uidDigits();
    b.hidden = flagwords::hasFlag(tag, kHidden) || hidden.containsUid(digits);
    // clickEverywhere also sets the hidden flag, so the flag alone would tick the wrong box here.
    // Being in the Key8 list decides: such an item shows "everywhere" and not "hidden", which
    // keeps the two boxes exclusive.
    if (!f.isFolder && f.matrix && !digits.isEmpty() &&
        hidden.listOf(digits) == HiddenUidList::ListKey::Key8) {
        b.everywhere = true;
        b.hidden = false;
    }

    b.showDefault = f.isFolder;
    // Outside Matrix a folder has no hidden box, and a suite has none in either dialect.
    b.showHidden = !f.isSuite && !(f.isFolder && !f.matrix);
    b.showMissing = b.showLockDelete = f.matrix && !f.isSuite && !f.isFolder;
    b.showEverywhere = f.matrix && !f.isFolder;
    // Has to come last, as it overrides the choices made above for URL elements.
    if (f.isUrl)
        b.showMissing = b.showLockDelete = b.showHidden = b.showEverywhere = b.showDefault = false;
    return b;
}

IconFields readIconFields(QStringView tag)
{
    IconFields f;
    // With m3g_icon_file in the tag, the leading blank keeps its value from being taken for that
    // of icon_file.
    f.iconFile.value = text::has(tag, u"m3g_icon_file") ? valueAfter(tag, u" icon_file=\"")
                                                        : valueAfter(tag, u"icon_file=\"");
    if (text::has(tag, u"minor_id=\""))
        f.minorId.value = valueAfter(tag, u"icon_skin_minor_id=\"");
    f.majorId.value = valueAfter(tag, u"icon_skin_major_id=\"");
    f.iconId.value = valueAfter(tag, u"icon_id=\"");
    f.maskId.value = valueAfter(tag, u"mask_id=\"");
    return f;
}

IconFields clearedIconFields()
{
    IconFields f;
    // The modified mark is what makes applyIconFields act on the empty ids and remove their
    // attributes; without it they would stay in the tag.
    for (IconField *field : {&f.minorId, &f.majorId, &f.iconFile, &f.iconId, &f.maskId})
        field->modified = true;
    return f;
}

Status checkIconFields(const IconFields &f)
{
    for (const IconField *field : {&f.iconId, &f.maskId}) {
        if (field->modified && !field->value.isEmpty() && !isDecimal(field->value))
            return Status::failure(Message(msg::EditIconNotDecimal, field->value));
    }
    for (const IconField *field : {&f.minorId, &f.majorId}) {
        if (field->modified && !field->value.isEmpty() && !isHex(field->value))
            return Status::failure(Message(msg::EditThemeNotHex, field->value));
    }
    for (QChar c : {u'"', u'<', u'>'}) {
        if (f.iconFile.value.contains(c))
            return Status::failure(Message(msg::EditIconPathChars));
    }
    return Status::success();
}

Result<QString> applyIconFields(const QString &tag, const IconFields &f, bool matrix)
{
    // A blank tag deletes the element when written back: an attribute put
    // into it would make it a tag of its own.
    if (text::trimmed(tag).isEmpty())
        return tag;
    if (Status checked = checkIconFields(f); !checked)
        return Result<QString>::failure(checked);
    QString s = tag;
    // Typed with "0x" or "0X", written with "0x" (matrix files always have it).
    auto skin = [matrix](QString v) {
        if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            v.replace(0, 2, QLatin1String("0x"));
        else if (matrix && !v.isEmpty())
            v.prepend(QLatin1String("0x"));
        return v;
    };
    if (f.minorId.modified)
        s = replaceAttribute(s, QStringLiteral("icon_skin_minor_id"), skin(f.minorId.value));
    if (f.majorId.modified)
        s = replaceAttribute(s, QStringLiteral("icon_skin_major_id"), skin(f.majorId.value));
    if (f.maskId.modified)
        s = replaceAttribute(s, QStringLiteral("mask_id"), f.maskId.value);
    if (f.iconId.modified)
        s = replaceAttribute(s, QStringLiteral("icon_id"), f.iconId.value);
    if (f.iconFile.value.isEmpty() || !text::has(s, f.iconFile.value))
        s = replaceAttribute(s, QStringLiteral("icon_file"), f.iconFile.value);
    return s;
}

std::optional<QString> maskIdFor(const QString &iconId)
{
    if (iconId.size() != 5 || !isDecimal(iconId))
        return std::nullopt;
    // "28160" gives "28161". "99999" gives "100000", which has six characters and so brings no
    // icon id back through iconIdFor.
    return QString::number(iconId.toLongLong() + 1);
}

std::optional<QString> iconIdFor(const QString &maskId)
{
    if (maskId.size() != 5 || !isDecimal(maskId))
        return std::nullopt;
    return QString::number(maskId.toLongLong() - 1);
}

// ---- Edits of the tag copy ------------------------------------------------------

QString insertAttribute(const QString &tag, const QString &text)
{
    // "/>" is tried first so that the attribute lands before the slash: <a/> with x="1" becomes <a
    // x="1"/>.
    int at = text::find(tag, u"/>");
    if (at < 0)
        at = text::find(tag, u">");
    if (at < 0)
        at = int(tag.size());
    QString s = tag;
    s.insert(at, text);
    return s;
}

QString removeAttribute(const QString &tag, QStringView name)
{
    auto [start, end] = attributeSpan(tag, name);
    if (start < 0)
        return tag;
    int from = start;
    bool lineBreak = false;
    // Walks back over the whole run of white space and notes whether a line break is in it.
    while (from > 0 && isBlank(tag[from - 1])) {
        --from;
        lineBreak = lineBreak || tag[from] == u'\n' || tag[from] == u'\r';
    }
    // Only one blank goes when the attribute shares its line: with two blanks before it, one
    // remains.
    if (!lineBreak)
        from = start - 1;
    QString s = tag;
    s.remove(from, end - from);
    return s;
}

QString setFlag(const QString &tag, const QString &word, bool on)
{
    // Leaving early keeps the tag identical, character for character; the code below would also
    // tidy the blanks between the words.
    if (flagwords::hasFlag(tag, word) == on)
        return tag;
    const flagwords::FlagsValue v = flagwords::findFlags(tag);
    if (v.start < 0)
        return on ? insertAttribute(tag, QStringLiteral(" flags=\"%1\"").arg(word)) : tag;
    // Empty parts are dropped, so "a  b" with the word c added becomes "a b c".
    QStringList words = tag.mid(v.start, v.length).split(u' ', Qt::SkipEmptyParts);
    if (on)
        words << word;
    else
        words.removeAll(word);
    // An attribute with no words left is removed whole, which undoes the insertion made above for
    // a tag that had no flags.
    if (words.isEmpty())
        return removeAttribute(tag, u"flags");
    QString s = tag;
    s.replace(v.start, v.length, words.join(u' '));
    return s;
}

QString setDefaultFolder(const QString &tag, bool on)
{
    const auto [start, end] = attributeSpan(tag, u"default");
    if (!on)
        return removeAttribute(tag, u"default");
    if (start < 0)
        return insertAttribute(tag, QStringLiteral(" default=\"1\""));
    QString s = tag;
    // Replaced in place, so the attribute keeps its position and the white space before it.
    s.replace(start, end - start, QStringLiteral("default=\"1\""));
    return s;
}

Status checkNewName(const QString &name)
{
    if (text::trimmed(name).isEmpty())
        return Status::failure(Message(msg::EditEmptyName));
    for (QChar c : changing::kForbiddenNameChars) {
        if (name.contains(c))
            return Status::failure(Message(msg::EditBadNameChars, changing::kForbiddenNameChars));
    }
    return Status::success();
}

QString renamedTag(const QString &tag, const QString &name)
{
    changing::RenameRequest r;
    r.longName = name;
    r.shortName = name;
    // One typed name serves as both long and short name; the tag is rebuilt by the shared rename
    // code.
    return changing::renamedStartTag(tag, r, true);
}

// ---- The hiding boxes ---------------------------------------------------------------

Result<Hiding> clickHidden(const Facts &facts, const QString &tag, bool checked,
                           bool everywhereChecked, HiddenUidList &hidden)
{
    Hiding h{tag, checked, everywhereChecked, false};
    const QString digits = facts.uidDigits();
    if (checked) {
        h.everywhere = false;
        if (facts.matrix)
            h.tag = setFlag(h.tag, kHidden, true);
        // Hidden from the menu only now: out of the everywhere list first.
        if (facts.matrix && !facts.isFolder && !digits.isEmpty() &&
            hidden.listOf(digits) == HiddenUidList::ListKey::Key8) {
            auto removed = hidden.removeFrom(HiddenUidList::ListKey::Key8, digits);
            if (!removed)
                return Result<Hiding>::failure(removed.status());
            h.listsChanged = removed.value() == Outcome::Changed;
        }
        if (!facts.isFolder && !digits.isEmpty() && !hidden.containsUid(digits)) {
            auto inserted = hidden.hideUid(digits, false, kindOf(facts));
            if (!inserted)
                return Result<Hiding>::failure(inserted.status());
            h.listsChanged = h.listsChanged || inserted.value() == Outcome::Changed;
        }
    } else if (!everywhereChecked) {
        if (facts.matrix)
            h.tag = setFlag(h.tag, kHidden, false);
        if (!digits.isEmpty() && hidden.containsUid(digits)) {
            auto removed = hidden.unhideUid(digits);
            if (!removed)
                return Result<Hiding>::failure(removed.status());
            h.listsChanged = removed.value() == Outcome::Changed;
        }
    }
    return h;
}

Result<Hiding> clickEverywhere(const Facts &facts, const QString &tag, bool checked,
                               HiddenUidList &hidden)
{
    Hiding h{tag, false, checked, false};
    const QString digits = facts.uidDigits();
    if (digits.isEmpty())
        return Result<Hiding>::failure(Message(msg::EditNoUid));
    // The UID leaves whichever list held it before it goes to 0x8.
    HiddenUidList changed = hidden;
    auto removed = changed.unhideUid(digits);
    if (!removed)
        return Result<Hiding>::failure(removed.status());
    if (checked) {
        auto inserted = changed.hideUid(digits, true, kindOf(facts));
        if (!inserted)
            return Result<Hiding>::failure(inserted.status());
    }
    h.tag = setFlag(tag, kHidden, checked);
    h.listsChanged = changed.text() != hidden.text();
    if (h.listsChanged)
        hidden.setText(changed.text());
    return h;
}

// ---- Closing -----------------------------------------------------------------------

bool blankTagDeletesContent(const MenuDocument &doc, const FolderState &state, int index,
                            const QString &newTag)
{
    if (index < 0 || index >= state.tiles.size() || !text::trimmed(newTag).isEmpty())
        return false;
    const TileRecord &tile = state.tiles[index];
    // A folder counts as having content when its element is longer than its start tag, so even a
    // bare closing tag is enough, while a folder that is only its start tag is not.
    return tile.kind == ElementKind::Folder &&
           changing::elementExtent(doc, state, index).text.size() >
               readFacts(changing::elementExtent(doc, state, index).text, doc.dialect())
                   .startTag.size();
}

Result<changing::EditOutcome> writeBack(MenuDocument &doc, FolderState &state,
                                        const WriteBack &request, DtdCatalog *catalog)
{
    using R = Result<changing::EditOutcome>;
    int p = request.position;
    const int length = int(request.initialTag.size());
    if (p < 0 || text::copy(doc.text(), p, length) != request.initialTag)
        return R::failure(Message(msg::EditTagChanged));
    int index = -1;
    for (int i = 0; i < state.tiles.size() && index < 0; ++i) {
        if (state.tiles[i].position == p)
            index = i;
    }
    if (blankTagDeletesContent(doc, state, index, request.newTag))
        return changing::deleteElements(doc, state, index, {}, catalog);

    RangeTracker tracker(doc, state);
    tracker.trackPosition(&p);
    const Facts facts = readFacts(request.initialTag, doc.dialect());
    if (facts.isFolder && request.defaultFolder &&
        !text::has(request.initialTag, u"default=\"1\"")) {
        // The first default mark outside this start tag, with the white
        // space before it; positions after it move by what really goes.
        static const QRegularExpression mark(QStringLiteral("[ \\t\\r\\n]+default=\"1\""));
        for (auto it = mark.globalMatch(doc.text()); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedStart() < p + length && m.capturedEnd() > p)
                continue;
            tracker.replace(int(m.capturedStart()), int(m.capturedLength()), QString());
            break;
        }
    }
    tracker.replace(p, length, request.newTag);
    changing::EditOutcome out;
    out.select = std::max(index, 0);
    // A tile hidden while the dialog was open is no longer in the folder.
    out.rescan = index < 0 || text::trimmed(request.newTag).isEmpty();
    return out;
}

} // namespace properties
