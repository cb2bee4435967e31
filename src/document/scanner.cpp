/*
 * Finds the root folder in the menu text and lists what lies directly inside a folder as tile
 * records: start, kind and, for a folder, its end. scanRoot gets the root's content range from
 * walkRoot and passes it to scanFolder. Both walks go from "<" to "<", step over comments and
 * count folder depth, and they share one step counter that is set back to zero when a scan
 * finishes. Extents and content ranges are then worked out from the tiles of the last scan, so
 * their positions hold only until the text is edited.
 */
#include "document/scanner.h"

#include "base/textops.h"
#include "document/flagwords.h"

#include <algorithm>

Message MenuScanner::overflowMessage()
{
    return Message(msg::ScanHang);
}

namespace {
constexpr QStringView kCommentOpen = u"<!--";
constexpr QStringView kCommentClose = u"-->";
// The match includes the closing ">", because the root's content is taken to start right after the
// marker.
constexpr QStringView kRootMarker = u"root_level;\">";

// A tag met by the walks: it starts with "<", and in nearly every tag that is
// its only "<", so a needle starting with "<" can stand only at the start.
// One look for a second "<" then replaces a search per needle.
class TagText
{
public:
    // A tag with "<" inside an attribute value has a second "<", found by the search from index 1;
    // has() then looks through the whole tag.
    explicit TagText(QStringView tag)
        : m_tag(tag)
        , m_oneOpen(tag.startsWith(u'<') && text::find(tag, u"<", 1) < 0)
    {
    }
    bool has(QStringView needle) const
    {
        if (m_oneOpen && needle.startsWith(u'<'))
            return m_tag.startsWith(needle);
        return text::has(m_tag, needle);
    }

private:
    QStringView m_tag;
    bool m_oneOpen;
};
} // namespace

void MenuScanner::setSystemUids(const QString &list)
{
    // Lowered once here, so each check has to lower only the tag's own uid.
    m_systemUids = text::lowerAscii(list);
}

void MenuScanner::setHiddenText(const QString &text)
{
    m_hiddenText = text::lowerAscii(text);
}

// With a base of 1000, say, a text with 3000 "<" gets a limit of 6000, and one with 200 keeps
// 1000.
int MenuScanner::stepLimit(const MenuDocument &doc, int base)
{
    // A legitimate large menu needs about two steps per tag; the fixed limits
    // alone would report it as hung.
    return std::max(base, 2 * doc.tagCount());
}

bool MenuScanner::isItemElement(QStringView tag, const DialectTags &tags)
{
    return text::has(tag, tags.appTag) || text::has(tag, kShortcutTag) ||
           text::has(tag, kSuiteTag) || text::has(tag, tags.urlTag);
}

bool MenuScanner::isHiddenSystemUid(QStringView tag, MenuDialect dialect) const
{
    if (!options.hideSystem)
        return false;
    return text::has(m_systemUids, text::lowerAscii(uidDigits(tag, dialect)));
}

bool MenuScanner::isShownByFlags(QStringView tag) const
{
    if (!options.hideHidden)
        return true;
    return !(flagwords::hasFlag(tag, u"hidden") || flagwords::hasFlag(tag, u"missing"));
}

bool MenuScanner::isInHiddenList(QStringView tag, MenuDialect dialect) const
{
    // The sense is opposite to isShownByFlags: here true means the element is hidden, so the
    // switched-off option answers false.
    if (!options.hideHidden)
        return false;
    return text::has(m_hiddenText, text::lowerAscii(uidDigits(tag, dialect)));
}

bool MenuScanner::admits(QStringView tag, const MenuDocument &doc) const
{
    // The element test stands first so that closing tags and other markup are turned away before
    // any uid is extracted or searched for.
    return isItemElement(tag, doc.tags()) && !isHiddenSystemUid(tag, doc.dialect()) &&
           isShownByFlags(tag) && !isInHiddenList(tag, doc.dialect());
}

namespace {

// The walk from the root marker to the root's own closing tag, shared by the
// scan and the diagnosis.
struct RootWalk
{
    int start = -1; // just after the marker's ">"; -1 without a marker
    int end = -1;   // the "<" of the root's closing tag; -1 when not reached
    RootDiagnosis::Problem problem = RootDiagnosis::Problem::None;
    int problemAt = -1; // the "<" the problem starts at
    // Set while problem is still None and end still -1, so a caller has to test it separately to
    // tell a stopped walk from a finished one.
    bool overflow = false;
};

RootWalk walkRoot(const QString &t, const DialectTags &tags, int limit, int &steps)
{
    using P = RootDiagnosis::Problem;
    RootWalk w;
    const int marker = text::find(t, kRootMarker);
    if (!text::has(t, u"root_level") || marker < 0) {
        w.problem = P::NoRoot;
        return w;
    }
    w.start = marker + int(kRootMarker.size());
    // The root's own opening tag lies before start, so it is counted here. With one folder inside,
    // depth runs 1, 2, 1, 0, and the tag that brings 0 closes the root.
    int depth = 1;
    int pos = w.start;
    while (true) {
        const int lt = text::find(t, u"<", pos);
        if (lt < 0) {
            w.problem = P::UnclosedRoot;
            // The marker begins inside the root's opening tag, so the nearest "<" at or before it
            // is where that tag starts.
            w.problemAt = int(t.lastIndexOf(u'<', marker));
            return w;
        }
        const int gt = text::find(t, u">", lt);
        const bool comment = QStringView(t).mid(lt).startsWith(kCommentOpen);
        if (gt < 0) {
            // Without any ">" left, a comment cannot be closed either, so the start of the tag
            // decides which of the two problems is named.
            w.problem = comment ? P::UnclosedComment : P::UnclosedTag;
            w.problemAt = lt;
            return w;
        }
        ++steps;
        const TagText tag(QStringView(t).mid(lt, gt + 1 - lt));
        if (tag.has(kCommentOpen)) {
            const int close = text::find(t, kCommentClose, lt);
            if (close < 0) {
                // An unterminated comment runs to the end of the text.
                w.problem = P::UnclosedComment;
                // The comment mark can follow an earlier "<" that had no ">" of its own, so the
                // position reported is that of the mark and not lt.
                w.problemAt = int(t.indexOf(kCommentOpen, lt));
                return w;
            }
            pos = close + int(kCommentClose.size());
        } else {
            pos = gt + 1;
            const bool opens = tag.has(tags.folderOpen);
            if (opens)
                ++depth;
            // A self-closing folder was counted up just above and is counted down here, which
            // leaves depth unchanged. A "/>" on other elements does not touch depth.
            if (tag.has(tags.folderClose) || (opens && tag.has(u"/>")))
                --depth;
            if (depth == 0) {
                w.end = lt;
                return w;
            }
        }
        // Tested after the depth check, so a walk that reaches the root's closing tag on the step
        // past the limit still succeeds.
        if (steps > limit) {
            w.overflow = true;
            return w;
        }
    }
}

int lineAt(const QString &t, int position)
{
    return position < 0 ? 1 : int(QStringView(t).left(position).count(u'\n')) + 1;
}

} // namespace

Message RootDiagnosis::title() const
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::EmptyText:
        return Message(msg::ScanEmptyTitle);
    case Problem::NoRoot:
        return Message(msg::ScanNoRootTitle);
    case Problem::UnclosedComment:
    case Problem::UnclosedTag:
    case Problem::UnclosedRoot:
        return Message(msg::ScanNotReadTitle, line);
    }
    return {};
}

Message RootDiagnosis::reason() const
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::EmptyText:
        return Message(msg::ScanEmpty);
    case Problem::NoRoot:
        return Message(msg::ScanNoRoot);
    case Problem::UnclosedComment:
        return Message(msg::ScanUnclosedComment, line);
    case Problem::UnclosedTag:
        return Message(msg::ScanUnclosedTag, line);
    case Problem::UnclosedRoot:
        return Message(msg::ScanUnclosedRoot, line, closingTag);
    }
    return {};
}

Message RootDiagnosis::message() const
{
    // The reason is passed as an argument, so the pane's message wraps the same wording that
    // reason() gives alone.
    return ok() ? Message() : Message(msg::ScanProblemInPane, reason());
}

RootDiagnosis MenuScanner::diagnoseRoot(const MenuDocument &doc)
{
    RootDiagnosis d;
    const QString &t = doc.text();
    if (text::trimmed(t).isEmpty()) {
        d.problem = RootDiagnosis::Problem::EmptyText;
        return d;
    }
    // A local counter keeps a diagnosis from adding steps to m_scanSteps, which scanRoot and scan
    // share.
    int steps = 0;
    const RootWalk w = walkRoot(t, doc.tags(), stepLimit(doc, kRootStepLimit), steps);
    // Passing the limit says nothing about the menu's structure, so no problem is set here;
    // scanRoot reports the overflow in its outcome.
    if (w.overflow)
        return d;
    d.problem = w.problem;
    // NoRoot has no position to count lines to, so line is left as it was.
    if (w.problem != RootDiagnosis::Problem::NoRoot && w.problem != RootDiagnosis::Problem::None)
        d.line = lineAt(t, w.problemAt);
    if (w.problem == RootDiagnosis::Problem::UnclosedRoot)
        d.closingTag = doc.tags().folderClose;
    return d;
}

ScanOutcome MenuScanner::scanRoot(const MenuDocument &doc)
{
    m_rootRange = {};
    ScanOutcome outcome;
    const RootWalk w =
        walkRoot(doc.text(), doc.tags(), stepLimit(doc, kRootStepLimit), m_scanSteps);
    // Ranges and tiles of an earlier scan are dropped, since their positions need not fit this
    // text.
    if (w.start < 0) {
        m_currentRange = {};
        m_tiles.clear();
        m_lastScanSteps = m_scanSteps;
        m_scanSteps = 0;
        return outcome;
    }
    // On overflow walkRoot leaves end at -1, so the next branch clears the tiles and returns this
    // outcome without a folder scan.
    if (w.overflow) {
        outcome.overflow = true;
        outcome.overflowSteps = m_scanSteps;
    }
    const int start = w.start;
    const int end = w.end;
    if (end < 0) {
        // No safe root: show nothing and let edits that need a range refuse.
        m_currentRange = {};
        m_tiles.clear();
        outcome.steps = m_scanSteps;
        m_lastScanSteps = m_scanSteps;
        m_scanSteps = 0;
        return outcome;
    }
    m_rootRange = FolderRange::of(start, end);
    // The root search's steps count towards the folder scan's limit.
    return scanFolder(doc, m_rootRange);
}

ScanOutcome MenuScanner::scanFolder(const MenuDocument &doc, const FolderRange &range)
{
    m_currentRange = range;
    return scan(doc, range, false, nullptr);
}

QVector<FolderReport> MenuScanner::menuScan(const MenuDocument &doc, const FolderRange &range,
                                            ScanOutcome *outcome)
{
    QVector<FolderReport> reports;
    // scan overwrites m_lastFolderEnd, but menu mode leaves m_tiles alone. The old value is put
    // back because elementExtent uses it together with those tiles.
    const int savedLastFolderEnd = m_lastFolderEnd;
    const ScanOutcome o = scan(doc, range, true, &reports);
    m_lastFolderEnd = savedLastFolderEnd;
    if (outcome)
        *outcome = o;
    return reports;
}

ScanOutcome MenuScanner::scan(const MenuDocument &doc, const FolderRange &range, bool menuMode,
                              QVector<FolderReport> *reports)
{
    ScanOutcome outcome;
    if (!menuMode)
        m_tiles.clear();
    const QString &t = doc.text();
    const DialectTags &tags = doc.tags();
    const int limit = stepLimit(doc, kFolderStepLimit);

    // The range is clamped to the text, and an invalid one becomes 0 to 0, which gives an empty
    // view and a scan without steps.
    int start = range.valid ? std::max(0, range.start) : 0;
    const int end = range.valid ? std::min(int(t.size()), range.end) : 0;
    // Searches run inside this slice, so nothing past the folder is seen. Their results count from
    // the slice's start: with start 100, a "<" at 20 stands at 120 in the text, hence the start +
    // in stored positions.
    const QStringView r = end > start ? QStringView(t).mid(start, end - start) : QStringView();
    const int len = int(r.size());

    auto report = [&](FolderReport::Kind kind, QStringView tag, int position) {
        if (reports)
            reports->append({kind, tag.toString(), position});
    };
    auto overflowed = [&]() {
        if (m_scanSteps > limit) {
            outcome.overflow = true;
            outcome.overflowSteps = m_scanSteps;
            return true;
        }
        return false;
    };

    int b = text::find(r, u"<");
    while (b >= 0) {
        ++m_scanSteps;
        const int gt = text::find(r, u">", b);
        // A tag without ">" runs to the end of the range and ends the scan.
        const int p = gt >= 0 ? gt + 1 : len;
        const QStringView tag = r.mid(b, p - b);
        int next = -1;
        bool tile = false;
        TileRecord record{start + b, ElementKind::Item, -1};

        const TagText probe(tag);
        if (probe.has(kCommentOpen)) {
            const int close = text::find(r, kCommentClose, b);
            // An unterminated comment swallows the rest of the range.
            next = close < 0 ? -1 : text::find(r, u"<", close);
        } else if (probe.has(tags.folderOpen)) {
            report(FolderReport::TopStart, tag, 0);
            // q moves through the folder's content and ends just after its closing tag. The outer
            // scan goes on from there, which keeps nested elements out of the tile list.
            int q = p;
            if (text::has(tag, u"/>")) {
                m_lastFolderEnd = start + p;
                record.folderEnd = m_lastFolderEnd;
            } else {
                int depth = 1;
                while (depth > 0) {
                    ++m_scanSteps;
                    if (overflowed())
                        break;
                    const int nb = text::find(r, u"<", q);
                    // The folder is not closed within the range: depth stays above 0, folderEnd
                    // stays -1, and elementExtentOf has to work out the extent another way.
                    if (nb < 0)
                        break;
                    const int ngt = text::find(r, u">", nb);
                    if (ngt < 0) {
                        // Moving q to the end of the range leaves the outer scan no further "<" to
                        // find.
                        q = len;
                        break;
                    }
                    const TagText inner(r.mid(nb, ngt + 1 - nb));
                    if (inner.has(kCommentOpen)) {
                        const int close = text::find(r, kCommentClose, nb);
                        if (close < 0) {
                            q = len;
                            break;
                        }
                        q = close + int(kCommentClose.size());
                        continue;
                    }
                    q = ngt + 1;
                    const bool opens = inner.has(tags.folderOpen);
                    if (opens) {
                        ++depth;
                        report(FolderReport::NestedStart, r.mid(nb, ngt + 1 - nb), 0);
                    }
                    if (inner.has(tags.folderClose) || (opens && inner.has(u"/>"))) {
                        --depth;
                        // The tag that brings depth to 0 closes the outer folder and is reported
                        // as TopEnd below, so NestedEnd is sent only for folders inside it.
                        if (depth > 0)
                            report(FolderReport::NestedEnd, {}, start + q);
                    }
                }
                if (depth == 0) {
                    m_lastFolderEnd = start + q;
                    record.folderEnd = m_lastFolderEnd;
                }
            }
            report(FolderReport::TopEnd, {}, m_lastFolderEnd);
            record.kind = ElementKind::Folder;
            tile = true;
            next = text::find(r, u"<", q);
        } else {
            if (admits(tag, doc)) {
                tile = true;
                record.kind = text::has(tag, tags.urlTag) ? ElementKind::Url : ElementKind::Item;
            }
            next = text::find(r, u"<", p);
        }

        // Also catches an overflow that broke off the nested walk. It comes before the append, so
        // the element being read at that moment is not listed.
        if (overflowed())
            break;
        if (tile && !menuMode)
            m_tiles.append(record);
        if (gt < 0)
            break;
        b = next;
    }

    outcome.steps = m_scanSteps;
    m_lastScanSteps = m_scanSteps;
    m_scanSteps = 0;
    return outcome;
}

ElementText MenuScanner::elementExtent(const MenuDocument &doc, int tileIndex) const
{
    return elementExtentOf(doc, m_tiles, m_lastFolderEnd, tileIndex);
}

ElementText MenuScanner::elementExtentOf(const MenuDocument &doc, const QVector<TileRecord> &tiles,
                                         int lastFolderEnd, int tileIndex)
{
    ElementText result;
    if (tileIndex < 0 || tileIndex >= tiles.size())
        return result;
    const QString &t = doc.text();
    const TileRecord &rec = tiles[tileIndex];
    const int p = rec.position;
    result.position = p;
    const int gt = text::find(t, u">", p);
    const QString startTag = gt >= 0 ? text::copy(t, p, gt + 1 - p) : text::rest(t, p);
    const DialectTags &tags = doc.tags();
    // An element that is no folder consists of its start tag alone.
    if (!text::has(startTag, tags.folderOpen)) {
        result.text = startTag;
        return result;
    }
    result.isFolder = true;
    if (rec.folderEnd >= 0) {
        // The folder's own closing tag, found by the comment-aware walk, so a
        // commented-out closing tag after the folder is never cut in half.
        result.text = text::copy(t, p, rec.folderEnd - p);
        return result;
    }
    const bool selfClosing = text::has(startTag, u"/>");
    QString extent;
    // Used when the scan recorded no end. The last tile reaches to the last folder end known, any
    // other to the start of the next tile.
    if (tileIndex == tiles.size() - 1)
        extent = text::copy(t, p, lastFolderEnd - p);
    else if (selfClosing)
        extent = startTag;
    else
        extent = text::copy(t, p, tiles[tileIndex + 1].position - p);
    if (!selfClosing) {
        // Cuts off what follows the last closing tag, such as line breaks or comments before the
        // next tile.
        const int lastClose = int(extent.lastIndexOf(tags.folderClose));
        if (lastClose >= 0)
            extent.truncate(lastClose + tags.folderClose.size());
    }
    result.text = extent;
    return result;
}

FolderRange MenuScanner::folderContentRange(const MenuDocument &doc, int tileIndex) const
{
    if (tileIndex < 0 || tileIndex >= m_tiles.size())
        return {};
    const QString &t = doc.text();
    const int p = m_tiles[tileIndex].position;
    // The content starts at the first tag after the folder's opening "<", not at the blanks before
    // that tag. In an empty folder this is the closing tag itself, so start and end come out
    // equal.
    const int start = text::find(t, u"<", p + 1);
    const int gt = text::find(t, u">", p);
    const QStringView startTag =
        gt >= 0 ? QStringView(t).mid(p, gt + 1 - p) : QStringView(t).mid(p);
    // A self-closing folder has no content. With the next "<" lying after gt the range runs
    // backwards, and scan reads such a range as empty.
    if (text::has(startTag, u"/>"))
        return FolderRange::of(start < 0 ? int(t.size()) : start, gt);
    const ElementText extent = elementExtent(doc, tileIndex);
    // The last "<" of the extent opens the folder's closing tag, and the range ends before it: a
    // folder at 100 with that "<" at 40 in its extent ends at 140.
    const int lastLt = int(extent.text.lastIndexOf(QLatin1Char('<')));
    if (start < 0 || lastLt < 0)
        return FolderRange::of(int(t.size()), p);
    return FolderRange::of(start, p + lastLt);
}

void MenuScanner::resetScan(bool full)
{
    m_scanSteps = 0;
    m_tiles.clear();
    // A partial reset keeps the folder stack and both ranges, so the current folder can be scanned
    // again; a full one forgets the place in the menu as well.
    if (full) {
        m_folderStack.clear();
        m_currentRange = {};
        m_rootRange = {};
        m_lastFolderEnd = -1;
    }
}
