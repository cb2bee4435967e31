// Every edit of the changing and creation cores on a fuzzed menu text, in a
// folder the input chooses, with names and targets the input chooses. Each
// edit either succeeds, leaving the folders balanced when they were before,
// or is refused and leaves the text exactly as it was.
#include "document/hiddenuidlist.h"
#include "document/menudocument.h"
#include "document/scanner.h"
#include "edits/changing.h"
#include "edits/creation.h"
#include "fuzzsupport.h"
#include "grid/foldernavigation.h"
#include "localisation/dtdcatalog.h"

#include <QRegularExpression>
#include <cstdio>
#include <fuzzer/FuzzedDataProvider.h>

using namespace changing;

namespace {

// The document being edited and the place in it. The path holds tile indexes from the root down,
// and state is the tile list of the folder they lead to. State is derived from the text, so
// showPath has to run after each change of text or path before state is used again.
struct Walk
{
    MenuDocument doc;
    FolderState state;
    QList<int> path;

    // Scans from the root and enters the folders of the path one by one. It stops at the first
    // index that can't be entered, which happens when an edit has deleted or moved a folder on the
    // way. With the path {2, 0} and tile 2 no longer a folder, the result is the root; the path
    // itself keeps both entries.
    MenuScanner freshScan() const
    {
        MenuScanner s;
        FolderNavigation nav(s);
        nav.showRoot(doc);
        for (int i : path) {
            if (!nav.enterFolder(doc, i))
                break;
        }
        return s;
    }
    void showPath() { state = FolderState::of(freshScan()); }
};

QString nameFrom(FuzzedDataProvider &in)
{
    // The fixed names cover non-ASCII letters, a reference to an entity the fixed languages
    // declare, a bare ampersand that XML needs escaped, a plain letter and an empty name.
    static const QStringList names = {QStringLiteral("Игры"), QStringLiteral("&qtn_apps_1;"),
                                      QStringLiteral("TV&Video"), QStringLiteral("x"), QString()};
    if (in.ConsumeBool())
        return names[in.ConsumeIntegralInRange<int>(0, int(names.size()) - 1)];
    return QString::fromUtf8(in.ConsumeRandomLengthString(20));
}

// The comments of a text, each whole ("<!--" through "-->", an unclosed one
// to the end) but for the indentation of its lines, sorted.
QStringList commentsOf(const QString &t)
{
    QStringList out;
    // The search goes on from the end of each comment, so a "<!--" inside a comment belongs to it
    // and isn't counted again. An unclosed comment ends at the end of the text, which also ends
    // the loop.
    for (qsizetype at = t.indexOf(QLatin1String("<!--")); at >= 0;
         at = t.indexOf(QLatin1String("<!--"), at)) {
        // Starting 4 characters on keeps the dashes of the opening mark from serving as part of
        // the closing one: "<!-->" is still an open comment.
        const qsizetype close = t.indexOf(QLatin1String("-->"), at + 4);
        const qsizetype end = close < 0 ? t.size() : close + 3;
        // Moved lines are indented as their new folder's children are; a
        // comment that moves whole may change its lines' indentation only.
        static const QRegularExpression indentation(QStringLiteral("\\n[ \\t]*"));
        // Drops the spaces and tabs after each line break, so "<!--a", a break and "    b-->"
        // equals the same comment with "b-->" at the line start. Other changes still show.
        out << t.mid(at, end - at).replace(indentation, QStringLiteral("\n"));
        at = end;
    }
    out.sort();
    return out;
}

// Whether every comment of after was a comment of before: an edit that only
// takes out and puts back whole elements never makes or changes one.
bool commentsKept(const QString &before, const QString &after)
{
    // Each match is taken out of the old list, so copies count: a comment found once before and
    // twice after fails. Comments left over in the old list are fine, since a deleted element
    // takes the comments inside it along.
    QStringList old = commentsOf(before);
    for (const QString &c : commentsOf(after)) {
        if (!old.removeOne(c))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 512 * 1024)
        return 0;
    // The menu, then the plan of edits.
    const QList<QByteArray> parts = fuzzsupport::splitParts(data, size, 2);
    const std::vector<uint8_t> plan = fuzzsupport::planBytes(
        parts[1], QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzedDataProvider p(plan.data(), plan.size());
    // The step loop doesn't check for the end of the plan. Once the bytes run out, each draw gives
    // its lowest value, so op is 0 and the choice to enter a folder is false: the remaining steps
    // climb to the root and edit nothing.
    const int steps = p.ConsumeIntegralInRange<int>(1, 12);

    // Two languages that name the real menus' usual folders, so that deleting
    // and renaming through entities find declarations to change.
    static const QByteArray kDtd =
        "<!ENTITY qtn_apps_games_grid \"Games\">\r\n<!ENTITY qtn_apps_games_list \"Games\">\r\n"
        "<!ENTITY qtn_apps_games_title \"Games\">\r\n<!ENTITY qtn_apps_1 \"One\">\r\n";
    // Made anew for each input, so entities changed by one run don't reach the next and a failing
    // input can be replayed alone.
    DtdCatalog catalog;
    FUZZ_ASSERT(catalog
                    .loadLanguages(QList<DtdSource>{
                        {QStringLiteral("01"),
                         fuzzsupport::writeScratch(QStringLiteral("dtd/01/m.dtd"), kDtd)},
                        {QStringLiteral("16"),
                         fuzzsupport::writeScratch(QStringLiteral("dtd/16/m.dtd"), kDtd)}})
                    .ok(),
                "the fixed languages load");

    Walk w;
    w.doc.loadText(MenuDocument::decodeMenuBytes(parts[0]), QStringLiteral("fuzz.xml"));
    w.showPath();
    // Measured once, before any edit. A menu that starts unbalanced isn't held to the balance
    // check later; one that starts balanced has to stay so after every step, which keeps this flag
    // true for the whole run.
    const bool balanced = fuzzsupport::folderBalanceProblem(w.doc.text(), w.doc.tags()).isEmpty();

    for (int step = 0; step < steps; ++step) {
        const int n = int(w.state.tiles.size());
        const int op = p.ConsumeIntegralInRange<int>(0, 10);
        // Mostly a tile of the folder, now and then one past either end.
        const auto tileIndex = [&] { return p.ConsumeIntegralInRange<int>(-1, n); };
        if (op == 0) { // enter a folder or go up
            // An empty folder can only be left, so no choice is drawn for it. A chosen tile that
            // isn't a folder leaves the path as it is.
            if (n > 0 && p.ConsumeBool()) {
                const int i = p.ConsumeIntegralInRange<int>(0, n - 1);
                if (w.state.tiles[i].kind == ElementKind::Folder)
                    w.path << i;
            } else if (!w.path.isEmpty()) {
                w.path.removeLast();
            }
            w.showPath();
            continue;
        }
        const QString before = w.doc.text();
        // Copied before the edit, because the edits that are given the catalogue can change
        // entities as well as the menu, and a refusal has to leave both untouched.
        QList<QStringList> languagesBefore;
        for (const DtdLanguage &l : catalog.languages())
            languagesBefore << l.lines();
        bool ok = false;
        QString what;
        // Both indexes are drawn for every op, though some use only one or neither. They are
        // independent, so they can be equal.
        const int a = tileIndex();
        const int b = tileIndex();
        switch (op) {
        case 1: {
            what = QStringLiteral("delete %1").arg(a);
            // A single tile, named by its index with an empty selection, and with the catalogue
            // passed along. The next case goes through the selection instead and passes no
            // catalogue.
            ok = deleteElements(w.doc, w.state, a, {}, &catalog).ok();
            break;
        }
        case 2: {
            what = QStringLiteral("delete %1 and %2").arg(a).arg(b);
            QVector<SelectionEntry> multi;
            // Indexes outside the folder are left out, so the selection can be empty or hold one
            // entry. When a equals b, the same element is entered twice, which tries the delete on
            // a duplicate.
            for (int i : {a, b}) {
                if (i >= 0 && i < n) {
                    // A selection entry is a position in the text and a length, both in QString
                    // characters. It holds only as long as the text isn't edited.
                    const ElementText e = elementExtent(w.doc, w.state, i);
                    multi.append({e.position, int(e.text.size())});
                    if (qEnvironmentVariableIsSet("FUZZ_TRACE"))
                        fprintf(stderr, "  tile %d at %d, %d chars: %s ... %s\n", i, e.position,
                                int(e.text.size()), qPrintable(e.text.left(60)),
                                qPrintable(e.text.right(60)));
                }
            }
            ok = deleteElements(w.doc, w.state, a, multi).ok();
            break;
        }
        case 3: {
            what = QStringLiteral("rename %1").arg(a);
            RenameRequest r;
            // True for one value in eight, so that most renames go through with the names drawn
            // below.
            r.removeNameTags = p.ConsumeIntegralInRange<int>(0, 7) == 0;
            r.shortName = nameFrom(p);
            r.longName = nameFrom(p);
            r.title = nameFrom(p);
            ok = renameElement(w.doc, w.state, a, r).ok();
            break;
        }
        case 4:
        // Op 4 moves one tile. Op 5 adds a second one if b is in the folder and differs from a, so
        // no element is listed twice.
        case 5: {
            QVector<SelectionEntry> moving;
            if (a >= 0 && a < n) {
                const ElementText e = elementExtent(w.doc, w.state, a);
                moving.append({e.position, int(e.text.size())});
            }
            if (op == 5 && b >= 0 && b < n && b != a) {
                const ElementText e = elementExtent(w.doc, w.state, b);
                moving.append({e.position, int(e.text.size())});
            }
            QVector<int> targets;
            // Takes the offered folders and their direct children, two levels in all, into one
            // flat list of text positions.
            for (const MoveTarget &t : moveTargets(w.doc, w.state, moving)) {
                targets << t.position;
                for (const MoveTarget &c : t.children)
                    targets << c.position;
            }
            // Targets the list offers (enabled or not), or any position.
            const int target =
                !targets.isEmpty() && p.ConsumeBool()
                    ? targets[p.ConsumeIntegralInRange<int>(0, int(targets.size()) - 1)]
                    : p.ConsumeIntegralInRange<int>(-1, int(before.size()) + 1);
            what =
                QStringLiteral("move %1 (%2 entries) to %3").arg(a).arg(moving.size()).arg(target);
            // A single tile is passed by its index alone, with an empty selection; the list is
            // passed only when it has two entries. With a = 2 and b = 4, op 5 sends both; with a =
            // b = 2, it sends just the index 2.
            ok = moveElements(w.doc, w.state, a, target,
                              moving.size() > 1 ? moving : QVector<SelectionEntry>{})
                     .ok();
            break;
        }
        case 6: {
            const auto key = gridlayout::NavKey(p.ConsumeIntegralInRange<int>(0, 3));
            // Half of the draws give a row of 1 to 6 tiles, the rest anything up to a million, so
            // that a row far longer than the folder is tried too.
            const int perRow = p.ConsumeBool() ? p.ConsumeIntegralInRange<int>(1, 6)
                                               : p.ConsumeIntegralInRange<int>(1, 1000000);
            what = QStringLiteral("key %1 on %2, %3 per row").arg(int(key)).arg(a).arg(perRow);
            ok = reorderByKey(w.doc, w.state, a, key, perRow).ok();
            break;
        }
        case 7: {
            what = QStringLiteral("drag %1 to %2").arg(a).arg(b);
            ok = dragReorder(w.doc, w.state, a, b).ok();
            break;
        }
        case 10: {
            // Identifiers and texts come from the same source, so an identifier can be empty or
            // hold characters that no entity name may have.
            EntityRename rename;
            rename.shortId = nameFrom(p);
            rename.longId = nameFrom(p);
            rename.titleId = nameFrom(p);
            rename.shortText = nameFrom(p);
            rename.longText = nameFrom(p);
            rename.titleText = nameFrom(p);
            // With two languages loaded, this draws -1 to 2, of which 0 and 1 are real indexes.
            rename.language = p.ConsumeIntegralInRange<int>(-1, catalog.size());
            what = QStringLiteral("rename %1 through the DTD").arg(a);
            ok = renameWithEntities(w.doc, w.state, a, rename, catalog).ok();
            break;
        }
        // Reached by ops 8 and 9 only: 0 has left the loop body above, and the others have their
        // own cases.
        default: {
            creation::NewItemFields fields;
            fields.mode =
                op == 8 ? creation::CreationMode::Folder : creation::CreationMode::Application;
            fields.shortName = nameFrom(p);
            fields.longName = nameFrom(p);
            fields.makeDefault = p.ConsumeBool();
            fields.hidden = p.ConsumeBool();
            // Half of the draws give a well-formed UID, padded to eight hex digits: 255 becomes
            // 0x000000ff. The rest use a name in its place.
            fields.uidOrUrl = p.ConsumeBool()
                                  ? QStringLiteral("0x%1").arg(p.ConsumeIntegral<quint32>(), 8, 16,
                                                               QLatin1Char('0'))
                                  : nameFrom(p);
            what = QStringLiteral("create %1").arg(op == 8 ? "folder" : "application");
            // Creation takes a scanner as well as the folder state. Neither text nor path has
            // changed since state was read, so this scan shows the same folder.
            MenuScanner scanner = w.freshScan();
            // A new list for each creation, loaded from the template that fits the menu's kind, so
            // a UID hidden in one step isn't already hidden in the next.
            HiddenUidList hidden;
            hidden.loadTemplate(w.doc.isMatrix() ? HiddenUidList::Kind::Matrix
                                                 : HiddenUidList::Kind::Appshell);
            creation::CreationContext context{w.doc, w.state, scanner, hidden, &catalog};
            ok = (op == 8 ? creation::createFolder(context, fields)
                          : creation::createApplication(context, fields))
                     .ok();
            break;
        }
        }
        // Comes before the checks, so that a step that fails them already has its texts before and
        // after on disk.
        if (qEnvironmentVariableIsSet("FUZZ_TRACE")) {
            fprintf(stderr, "step %d: %s -> %s\n", step, qPrintable(what), ok ? "done" : "refused");
            fuzzsupport::writeScratch(QStringLiteral("trace/step%1-before.xml").arg(step),
                                      before.toUtf8());
            fuzzsupport::writeScratch(QStringLiteral("trace/step%1-after.xml").arg(step),
                                      w.doc.text().toUtf8());
            fprintf(stderr, "  texts in %s/trace\n", qPrintable(fuzzsupport::scratchFolder()));
        }
        if (!ok) {
            FUZZ_ASSERT(w.doc.text() == before,
                        QStringLiteral("refused %1 changed the text").arg(what));
            // Compares by index, which relies on the edits changing only the lines of a language,
            // not adding or removing languages.
            for (int i = 0; i < catalog.size(); ++i)
                FUZZ_ASSERT(catalog.language(i).lines() == languagesBefore[i],
                            QStringLiteral("refused %1 changed DTD language %2").arg(what).arg(i));
        } else if ((op == 1 || op == 2 || (op >= 4 && op <= 7)) &&
                   !commentsKept(before, w.doc.text())) {
            fuzzsupport::fail(what + QStringLiteral(": a comment was cut or entered"));
        } else if (balanced) {
            const QString problem = fuzzsupport::folderBalanceProblem(w.doc.text(), w.doc.tags());
            if (!problem.isEmpty()) {
                // Finds the first character where the two texts differ, or the end of the shorter
                // one. The report starts 200 characters before it, or at 0 when it is nearer to
                // the start: a difference at 1000 shows the old text from 800 to 2000 and the new
                // one from 800 to 1400.
                qsizetype at = 0;
                while (at < before.size() && at < w.doc.text().size() &&
                       before[at] == w.doc.text()[at])
                    ++at;
                fuzzsupport::fail(what + QStringLiteral(": ") + problem +
                                  QStringLiteral("\n--- before, from the first change:\n") +
                                  before.mid(std::max<qsizetype>(0, at - 200), 1200) +
                                  QStringLiteral("\n--- after:\n") +
                                  w.doc.text().mid(std::max<qsizetype>(0, at - 200), 600));
            }
        }
        // What the next edit sees is a fresh scan of the same folder, as the
        // editor's re-scan would give.
        w.showPath();
    }
    return 0;
}
