/*
 * Searches the menu as plain text, without building an XML tree. The scan runs the wanted
 * categories one after another and records each hit as its start position and an exact copy of its
 * text. Deletion checks the chosen copies against the text, merges overlapping ranges and builds a
 * new string from what lies between them. Positions count in the text that was scanned, so once a
 * deletion has changed it, a new scan is needed before the next.
 */
#include "wholedocument/cleaning.h"

#include "base/textops.h"
#include "document/menuflags.h"
#include "document/tilebuilder.h"

#include <algorithm>

namespace cleaning {

namespace {

// A start tag from its "<" through its first ">": nothing when unclosed.
struct Tag
{
    int start = -1;
    QString text;
    bool selfClosing() const { return text.endsWith(QLatin1String("/>")); }
};

// A start of -1, as when no "<" stands before a flag, gives a Tag whose start stays -1; callers
// test for that.
Tag tagFrom(const QString &t, int start)
{
    const int end = text::find(t, u">", start);
    if (start < 0 || end < 0)
        return {};
    return {start, t.mid(start, end - start + 1)};
}

QString resolve(const ScanInput &in, const QString &key)
{
    return in.resolver ? in.resolver->resolveCaption(key) : key;
}

QString uidKey(const QString &tag)
{
    // Ten characters are the length of "0x" and eight digits, the form of key scanListed builds.
    // Without a uid attribute the key is empty.
    const int at = text::find(tag, u"uid=\"");
    return at < 0 ? QString() : text::copy(tag, at + 5, 10);
}

void scanFlag(const ScanInput &in, int category, QStringView word, QList<Entry> &out)
{
    const QString &t = in.text;
    const QString &folderOpen = DialectTags::of(in.dialect).folderOpen;
    const QStringView opening = u"flags=\"";
    for (int at = text::find(t, opening); at >= 0; at = text::find(t, opening, at + 1)) {
        if (!menuflags::hasWord(menuflags::valueAt(t, at), word))
            continue;
        // The search hits the attribute, not the tag, so the tag's start is the nearest "<" before
        // it.
        const Tag tag = tagFrom(t, int(QStringView(t).left(at).lastIndexOf(u'<')));
        if (tag.start < 0 || !tag.selfClosing() || text::has(tag.text, folderOpen))
            continue;
        // Only missing entries start checked; hidden ones wait for the user to choose them.
        out.append({category, tag.start, tag.text,
                    Message(msg::CleanName, resolve(in, uidKey(tag.text))), category == Missing});
    }
}

// Calls f with every self-closing application start tag.
template<typename F>
void forEachApplication(const ScanInput &in, F &&f)
{
    const QString &appTag = DialectTags::of(in.dialect).appTag;
    for (int at = text::find(in.text, appTag); at >= 0;
         at = text::find(in.text, appTag, at + appTag.size())) {
        // An unclosed or not self-closing tag is skipped without ending the search, which goes on
        // right after the opening found.
        const Tag tag = tagFrom(in.text, at);
        if (tag.start >= 0 && tag.selfClosing())
            f(tag);
    }
}

void scanListed(const ScanInput &in, QList<Entry> &out)
{
    const QString lists[2] = {text::lowerAscii(in.systemUids), text::lowerAscii(in.hiddenText)};
    const msg::Key marks[2] = {msg::CleanSystemMark, msg::CleanHiddenMark};
    // All system hits come before the hidden-list hits, and an application in both lists gives two
    // entries at one position; deleteEntries merges them.
    for (int pass = 0; pass < 2; ++pass) {
        forEachApplication(in, [&](const Tag &tag) {
            const QString digits = uidDigits(tag.text, in.dialect);
            // The lists are searched as raw text, so a shorter or empty uid could match by
            // accident; only a full eight digits counts. Both sides are lowered, so 10ABCDEF
            // matches 10abcdef.
            if (digits.size() == 8 && text::has(lists[pass], text::lowerAscii(digits)))
                out.append({Listed, tag.start, tag.text,
                            Message(marks[pass], resolve(in, QStringLiteral("0x") + digits)),
                            false});
        });
    }
}

void scanUnnamed(const ScanInput &in, QList<Entry> &out)
{
    forEachApplication(in, [&](const Tag &tag) {
        const QString key = in.dialect == MenuDialect::Matrix
                                ? uidKey(tag.text)
                                : QStringLiteral("0x") + uidDigits(tag.text, in.dialect);
        const QString name = resolve(in, key);
        // A name equal to the key means that no name was found. Without a resolver, resolve()
        // returns the key itself, so each self-closing application is listed here.
        if (name == key || name == QLatin1String("maybe its Java(?)"))
            out.append({Unnamed, tag.start, tag.text, Message(msg::CleanName, key), false});
    });
}

void scanComments(const ScanInput &in, QList<Entry> &out)
{
    const QString &t = in.text;
    for (int at = text::find(t, u"<!--"); at >= 0;) {
        // The search starts after the four characters of the opening, so its own dashes cannot
        // serve as the closing ones.
        const int close = text::find(t, u"-->", at + 4);
        if (close < 0)
            break;
        int end = close + 3;
        // Only a line break is taken with it: a tag right after the comment
        // must keep its "<".
        if (end < t.size() && t[end] == u'\r') {
            // A carriage return goes with the comment, and a line feed directly after it; a line
            // feed alone stays.
            ++end;
            if (end < t.size() && t[end] == u'\n')
                ++end;
        }
        out.append({Comments, at, t.mid(at, end - at), Message(), true});
        // Comments do not nest: the next one starts after this one.
        at = text::find(t, u"<!--", end);
    }
}

} // namespace

bool categoryApplies(int category, MenuDialect dialect)
{
    return dialect == MenuDialect::Matrix || (category != Missing && category != Hidden);
}

QList<Entry> scan(const ScanInput &input)
{
    QList<Entry> out;
    auto wanted = [&](int c) { return input.categories[c] && categoryApplies(c, input.dialect); };
    if (wanted(Missing))
        scanFlag(input, Missing, u"missing", out);
    if (wanted(Hidden))
        scanFlag(input, Hidden, u"hidden", out);
    if (wanted(Listed))
        scanListed(input, out);
    if (wanted(Unnamed))
        scanUnnamed(input, out);
    if (wanted(Comments))
        scanComments(input, out);
    return out;
}

Result<Deleted> deleteEntries(const QString &text, const QList<Entry> &chosen)
{
    struct Range
    {
        int start, end;
    };
    QList<Range> ranges;
    for (const Entry &e : chosen) {
        // Each entry is checked before anything is removed, so one stale entry fails the whole
        // call and leaves no partial result.
        if (e.position < 0 || QStringView(text).mid(e.position, e.text.size()) != e.text ||
            e.text.isEmpty())
            return Result<Deleted>::failure(Message(msg::CleanChangedSinceScan));
        ranges.append({e.position, e.position + int(e.text.size())});
    }
    // Widest first among equal starts, so that a range inside another one
    // (the same element listed twice, a tag inside a chosen comment) goes
    // with the outer one.
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    QList<Range> merged;
    for (const Range &r : ranges) {
        // Ranges that only touch stay separate: 0 to 5 and 5 to 9 count as two, while 0 to 20 and
        // 5 to 9 count as one.
        if (!merged.isEmpty() && r.start < merged.last().end) {
            // Partly overlapping ranges join: 0 to 10 and 5 to 15 become 0 to 15.
            merged.last().end = std::max(merged.last().end, r.end);
            continue;
        }
        merged.append(r);
    }
    // One pass that keeps what lies between the ranges: removing them one by
    // one would move the rest of the text each time.
    Deleted out{QString(), int(merged.size())};
    out.text.reserve(text.size());
    int kept = 0;
    // The ranges are sorted and disjoint here, so r.start is never before kept. Removing 1 to 3
    // from "abcdef" appends "a", then "def" after the loop.
    for (const Range &r : merged) {
        out.text.append(QStringView(text).mid(kept, r.start - kept));
        kept = r.end;
    }
    // With nothing chosen, this copies the whole text and the count is 0.
    out.text.append(QStringView(text).mid(kept));
    return out;
}

Message deletedMessage(int count)
{
    return Message(msg::CleanDeleted, count);
}

} // namespace cleaning
