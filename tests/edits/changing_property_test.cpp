// A long seeded sequence of creations, deletes, renames, moves and reorders on the real
// menus: the text stays well-formed, comments stay whole, nothing outside the
// edited folder changes, and the positions kept in place equal a fresh scan's.
#include "document/hiddenuidlist.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "edits/changing.h"
#include "edits/creation.h"
#include "grid/foldernavigation.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <random>

using namespace changing;

namespace {

// Empty when every folder start tag that is not self-closing (outside
// comments) has its closing tag and every comment is closed; the comments
// found go into comments.
QString wellFormedProblem(const QString &t, const DialectTags &tags, QStringList *comments)
{
    // depth counts the folders open at pos. A closing tag that brings it below zero is reported at
    // once, so a stray closing tag cannot be balanced by a start tag further on.
    int depth = 0;
    int pos = 0;
    for (;;) {
        const int lt = int(t.indexOf(u'<', pos));
        if (lt < 0)
            break;
        // A comment is stepped over whole, so a folder tag written inside one does not count
        // towards depth.
        if (QStringView(t).mid(lt, 4) == QLatin1String("<!--")) {
            const int close = int(t.indexOf(QLatin1String("-->"), lt + 4));
            if (close < 0)
                return QStringLiteral("unterminated comment at %1").arg(lt);
            comments->append(t.mid(lt, close + 3 - lt));
            pos = close + 3;
            continue;
        }
        // The tag is taken to end at the first '>', even one inside an attribute value. The names
        // used here hold no '>', so the edits cannot mislead this search.
        const int gt = int(t.indexOf(u'>', lt));
        if (gt < 0)
            return QStringLiteral("unterminated tag at %1").arg(lt);
        const QStringView tag = QStringView(t).mid(lt, gt + 1 - lt);
        // A self-closing folder opens and closes itself, so it leaves depth alone. The decrement
        // sits behind &&, so depth falls only at a closing tag.
        if (tag.startsWith(tags.folderOpen) && !tag.endsWith(QLatin1String("/>")))
            ++depth;
        else if (tag.startsWith(tags.folderClose) && --depth < 0)
            return QStringLiteral("closing tag without start tag at %1").arg(lt);
        pos = gt + 1;
    }
    return depth == 0 ? QString() : QStringLiteral("%1 folders not closed").arg(depth);
}

// A menu together with the state the edits keep up to date. Since path alone is enough to find the
// shown folder again, that state can be compared with one scanned from nothing.
struct Walk
{
    MenuDocument doc;
    FolderState state;
    // Tile indexes from the root down to the shown folder, one for each level; empty while the
    // root is shown.
    QList<int> path;

    // Shows the folder at path from a fresh scan.
    MenuScanner freshScan() const
    {
        MenuScanner s;
        FolderNavigation nav(s);
        nav.showRoot(doc);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one. A step that fails is recorded and the walk goes on.
        for (int i : path)
            EXPECT_TRUE(nav.enterFolder(doc, i).ok());
        return s;
    }
    void showPath() { state = FolderState::of(freshScan()); }
    // Empty when the kept state equals a fresh scan's.
    QString staleness() const
    {
        // Compares field by field and returns the first difference as text, so that a failing run
        // says which part of the state went stale.
        const MenuScanner s = freshScan();
        if (s.currentRange() != state.currentRange)
            return QStringLiteral("currentRange %1,%2, fresh %3,%4")
                .arg(state.currentRange.start)
                .arg(state.currentRange.end)
                .arg(s.currentRange().start)
                .arg(s.currentRange().end);
        if (s.folderStack() != state.folderStack)
            return QStringLiteral("folder stack");
        if (s.tiles() != state.tiles)
            return QStringLiteral("tiles");
        // LastFolderEnd is compared only when a folder is among the tiles; without one a
        // difference is not reported.
        for (const TileRecord &t : state.tiles) {
            if (t.kind == ElementKind::Folder && s.lastFolderEnd() != state.lastFolderEnd)
                return QStringLiteral("LastFolderEnd");
        }
        return {};
    }
};

int lineStartOf(const QString &text, int position)
{
    // The search starts one character before position, so a line break at position itself is not
    // taken. In "ab\ncd", position 4 finds the break at 2 and gives 3; with no break found, -1 + 1
    // gives 0. Position 0 is handled apart because a start of -1 would make lastIndexOf search
    // from the end of the text.
    return position > 0 ? int(text.lastIndexOf(u'\n', position - 1)) + 1 : 0;
}

bool sameOutside(const QString &before, const QString &after, int lo, int hi)
{
    // lo and hi are indexes into before. The part after hi is compared from the end, since an edit
    // may change the length. With before "abXYcd", lo 2 and hi 4, tail is 2: "abcd" passes, but
    // "abc" is shorter than lo + tail, where head and tail would overlap, and fails.
    const int tail = int(before.size()) - hi;
    return after.size() >= lo + tail && before.left(lo) == after.left(lo) &&
           before.right(tail) == after.right(tail);
}

// Names that a rename must accept: several scripts, an entity reference and a bare ampersand. None
// holds a character that checkName refuses, so a refusal in the run is a failure.
const QStringList kNames = {"Игры", "Office", "&qtn_apps_1_short;", "TV&Video", "Ελληνικά",
                            "中文", "x"};

} // namespace

// Each menu gets 400 random steps. After every step that counts as an edit, the text is checked
// against the text before it, and the kept state against a fresh walk from the root. An error in
// keeping positions therefore shows at the step that caused it, not at some later edit.
TEST(ChangingProperty, RandomEditsKeepRealMenusWellFormedAndPositionsTrue)
{
    const QDir dir(testsupport::phonePath(QStringLiteral("menu")));
    // Sorted by name because the index of a file goes into its seed; another order would give the
    // files other sequences.
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    int edits = 0;
    for (int f = 0; f < files.size(); ++f) {
        Walk w;
        ASSERT_TRUE(w.doc.loadFile(dir.filePath(files[f])).ok());
        w.showPath();
        ASSERT_TRUE(w.state.currentRange.valid) << files[f].toStdString();
        QStringList originalComments;
        ASSERT_EQ(wellFormedProblem(w.doc.text(), w.doc.tags(), &originalComments), QString());
        // The fixed seed repeats the same steps on every run with the same standard library;
        // another library may map the generator's numbers to ranges differently.
        std::mt19937 rng(20240615u + unsigned(f));
        // Gives 0 to n - 1 and needs n of at least 1.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

        for (int step = 0; step < 400; ++step) {
            const QString before = w.doc.text();
            const int n = int(w.state.tiles.size());
            // The number picks the edit by range, and a condition that fails falls through to a
            // later branch. With 22 and two tiles, both deletes are passed over and the step
            // becomes a rename.
            const int op = pick(100);
            // An edit of an element on a line of its own takes the line along:
            // the line of the folder's first child may change from its start.
            int lo = lineStartOf(before, w.state.currentRange.start);
            // lo and hi bound the part of before that the step may change. Branches that touch
            // less or more than the shown folder adjust them.
            int hi = w.state.currentRange.end;
            QString what;
            bool changed = false;
            // Set by deletes and moves, after which the tiles are scanned again. Renames, reorders
            // and creations must leave the whole state right by themselves.
            bool rescan = false;
            if (op < 12) { // enter a folder
                QList<int> folders;
                for (int i = 0; i < n; ++i)
                    if (w.state.tiles[i].kind == ElementKind::Folder)
                        folders << i;
                if (!folders.isEmpty()) {
                    w.path << folders[pick(int(folders.size()))];
                    w.showPath();
                }
                continue;
            }
            // An empty folder also leads here, since pick(n) further down needs at least one tile.
            if (op < 20 || n == 0) { // up
                if (!w.path.isEmpty()) {
                    w.path.removeLast();
                    w.showPath();
                }
                continue;
            }
            const int a = pick(n);
            int b = pick(n);
            // A single delete needs three tiles and a double one four, so at least two are left
            // and the folder is not emptied by deleting.
            if (op < 26 && n >= 3) {
                what = QStringLiteral("delete %1").arg(a);
                ASSERT_TRUE(deleteElements(w.doc, w.state, a).ok());
                changed = rescan = true;
            } else if (op < 30 && n >= 4 && a != b) {
                what = QStringLiteral("delete %1,%2").arg(a).arg(b);
                // A selection entry is the position and length of an element's text, both taken
                // before the edit.
                const ElementText ea = elementExtent(w.doc, w.state, a),
                                  eb = elementExtent(w.doc, w.state, b);
                ASSERT_TRUE(deleteElements(w.doc, w.state, a,
                                           {{ea.position, int(ea.text.size())},
                                            {eb.position, int(eb.text.size())}})
                                .ok());
                changed = rescan = true;
            } else if (op < 46) {
                RenameRequest r;
                if (pick(8) == 0) {
                    r.removeNameTags = true;
                } else {
                    r.shortName = kNames[pick(int(kNames.size()))];
                    r.longName = pick(2) ? kNames[pick(int(kNames.size()))] : QString();
                    r.title = pick(2) ? kNames[pick(int(kNames.size()))] : QString();
                }
                what = QStringLiteral("rename %1").arg(a);
                // A rename may change nothing but the start tag, so the bounds shrink to the text
                // from '<' to just past its '>'.
                const int p = w.state.tiles[a].position;
                lo = p;
                hi = int(before.indexOf(u'>', p)) + 1;
                ASSERT_TRUE(renameElement(w.doc, w.state, a, r).ok());
                changed = true;
            } else if (op < 66) {
                QVector<SelectionEntry> moving;
                const ElementText ea = elementExtent(w.doc, w.state, a);
                moving.append({ea.position, int(ea.text.size())});
                if (op >= 60 && a != b) {
                    const ElementText eb = elementExtent(w.doc, w.state, b);
                    moving.append({eb.position, int(eb.text.size())});
                }
                QVector<int> allowed;
                // An entry with children only opens a submenu, so its children's positions are
                // taken in its place. Disabled targets are left out, because a move to one may be
                // refused.
                for (const MoveTarget &t : moveTargets(w.doc, w.state, moving)) {
                    if (t.children.isEmpty() && t.enabled)
                        allowed << t.position;
                    for (const MoveTarget &c : t.children)
                        if (c.enabled)
                            allowed << c.position;
                }
                if (allowed.isEmpty())
                    continue;
                const int target = allowed[pick(int(allowed.size()))];
                what =
                    QStringLiteral("move %1 (of %2) to %3").arg(a).arg(moving.size()).arg(target);
                // A target lies just past the closing tag of the receiving folder, and
                // "</menu:folder>" has 14 characters. The elements go in before that tag, perhaps
                // on a line of their own, so the line where the tag starts may change too.
                lo = std::min(lo, lineStartOf(before, target - 14));
                hi = std::max(hi, target);
                auto r = moveElements(w.doc, w.state, a, target,
                                      moving.size() > 1 ? moving : QVector<SelectionEntry>{});
                ASSERT_TRUE(r.ok()) << what.toStdString() << " " << r.error().toStdString();
                changed = rescan = true;
            } else if (op < 84) {
                // The row width runs from 1 to 5, so up and down also meet rows that do not exist;
                // then moved is false and the text must be unchanged.
                const auto key = gridlayout::NavKey(pick(4));
                what = QStringLiteral("key %1 on %2").arg(int(key)).arg(a);
                auto r = reorderByKey(w.doc, w.state, a, key, 1 + pick(5));
                ASSERT_TRUE(r.ok());
                changed = r.value().moved;
            } else if (op < 90) {
                creation::NewItemFields fields;
                fields.mode =
                    pick(2) ? creation::CreationMode::Folder : creation::CreationMode::Application;
                fields.shortName = kNames[pick(int(kNames.size()))];
                // Seven hex digits padded with zeros follow "0x2", so 0xabc becomes 0x20000abc.
                fields.uidOrUrl =
                    QStringLiteral("0x2%1").arg(pick(0x1000000), 7, 16, QLatin1Char('0'));
                what = QStringLiteral("create %1")
                           .arg(fields.mode == creation::CreationMode::Folder ? "folder" : "app");
                // The smaller and the larger of the two range ends are used, so the bounds also
                // hold for a range whose end lies before its start.
                lo = std::min(lo, hi) - 2;
                hi = std::max(w.state.currentRange.start, w.state.currentRange.end) + 2;
                // The creation gets a scanner that has just scanned the edited text, as the kept
                // state has no scanner of its own.
                MenuScanner scanner = w.freshScan();
                HiddenUidList hidden;
                creation::CreationContext context{w.doc, w.state, scanner, hidden, nullptr};
                auto r = fields.mode == creation::CreationMode::Folder
                             ? creation::createFolder(context, fields)
                             : creation::createApplication(context, fields);
                ASSERT_TRUE(r.ok()) << what.toStdString() << " " << r.error().toStdString();
                changed = true;
            } else {
                what = QStringLiteral("drag %1 to %2").arg(a).arg(b);
                auto r = dragReorder(w.doc, w.state, a, b);
                ASSERT_TRUE(r.ok());
                changed = r.value().moved;
            }
            // Entering, going up and a move without an allowed target are left by continue above
            // and do not count.
            ++edits;
            const std::string context = files[f].toStdString() + " step " + std::to_string(step) +
                                        ": " + what.toStdString();
            if (!changed) {
                ASSERT_EQ(w.doc.text(), before) << context;
                continue;
            }
            // The new scanner knows nothing of the folder, so the rescan can find it only through
            // the kept state. A wrong range would therefore still show against the walk from the
            // root below.
            if (rescan) {
                MenuScanner scanner;
                rescanFolder(w.doc, scanner, w.state);
            }
            QStringList comments;
            ASSERT_EQ(wellFormedProblem(w.doc.text(), w.doc.tags(), &comments), QString())
                << context;
            // A delete may take comments away, so a count may fall, but no edit may double a
            // comment or make a new one.
            for (const QString &c : comments)
                ASSERT_LE(comments.count(c), originalComments.count(c)) << context;
            ASSERT_TRUE(sameOutside(before, w.doc.text(), lo, hi)) << context;
            ASSERT_EQ(w.staleness(), QString()) << context;
        }
    }
    // Guards against a run in which nearly all steps find nothing to do and the checks above prove
    // little.
    EXPECT_GT(edits, 1000);
}
