// A long seeded random sequence of edits (the grid's, the rename window's,
// entity texts, hidden-UID lists, text pane Applies), navigation, undos and
// redos through the session on every real menu with two DTD languages: a refused
// edit changes nothing, undoing all gives the original menu, hidden-UID
// and language texts (and language files) byte for byte, and redoing all
// gives the final ones; the shown folder's stored positions stay true.
#include "session/phonecopy.h"

#include <gtest/gtest.h>
#include <random>

using namespace sessiontest;

namespace {

// The names mix letters outside ASCII, an entity reference, a bare ampersand that XML text cannot
// hold as it stands, and a single character.
const QStringList kNames = {"Игры", "Office", "&qtn_apps_office_grid;", "TV&Video", "Ελληνικά",
                            "中文", "x"};
// Only six values, so that repeated picks also hide a UID already hidden, or unhide one that is
// not listed, and the Unchanged outcome gets its turn.
const QStringList kUids = {"0x10008D5E", "0x10207A28", "0x101F8543",
                           "0x2000BB53", "0x20012345", "0x2ABCDEF0"};

// Empty when the scanner's tiles are those a fresh scan of its range gives.
QString stalePositions(const Session &s)
{
    if (!s.scanner().currentRange().valid)
        return {};
    // The fresh scanner gets the session's own options, system UIDs and hidden text before it
    // scans, so that a difference points at stored tiles out of step with the text and not at
    // other settings.
    MenuScanner fresh;
    fresh.options = s.scanner().options;
    fresh.setSystemUids(s.names().systemUids());
    fresh.setHiddenText(s.hidden().text());
    fresh.scanFolder(s.document(), s.scanner().currentRange());
    return fresh.tiles() == s.scanner().tiles() ? QString() : QStringLiteral("stale tiles");
}

template<typename T>
bool succeeded(const Result<T> &r)
{
    return r.ok();
}
bool succeeded(const Status &s)
{
    return s.ok();
}

} // namespace

TEST(SessionProperty, UndoingAllRandomEditsGivesTheOriginalTextsAndRedoingAllTheFinalOnes)
{
    const QDir dir(testsupport::phonePath(QStringLiteral("menu")));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // A fixed count, because a missing menu would otherwise only shorten the loop below without
    // failing anything by itself.
    ASSERT_EQ(files.size(), 7);
    int edits = 0;
    int refused = 0;
    int languageWrites = 0;
    int hiddenEdits = 0;
    for (int f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f].toStdString());
        // A new copy for each menu keeps one run's edits out of the next; declared before the
        // session, it also outlives it.
        PhoneCopy phone;
        ASSERT_EQ(phone.make(files[f]), QString());
        Session s;
        ASSERT_EQ(phone.open(s), QString());
        const Texts original = textsOf(s, phone);
        // The seed differs per menu but is fixed, so a failing step can be replayed with the same
        // build. Another standard library may draw other numbers, since the distribution's
        // algorithm is not standardized. pick(n) gives 0 to n - 1 and needs n of at least 1.
        std::mt19937 rng(20261215u + unsigned(f));
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

        for (int step = 0; step < 150; ++step) {
            const std::string at = "step " + std::to_string(step);
            const QVector<TileRecord> tiles = s.scanner().tiles();
            const int n = int(tiles.size());
            // The widths of the ranges are the weights: of 112 values, 0 to 27 navigate, undo or
            // redo, and the other 84, three in four, try an edit.
            const int op = pick(112);
            if (op < 10) {
                QList<int> folders;
                for (int i = 0; i < n; ++i) {
                    if (tiles[i].kind == ElementKind::Folder)
                        folders << i;
                }
                if (!folders.isEmpty())
                    (void)s.openFolder(
                        folders[pick(int(folders.size()))]); // a refusal is fine here
                continue;
            }
            // With no tiles shown there is no index to pick for an edit, so such a step leaves the
            // folder instead; at the root it does nothing.
            if (op < 16 || n == 0) {
                if (!s.scanner().folderStack().isEmpty()) {
                    ASSERT_TRUE(s.goUp().ok()) << at;
                }
                continue;
            }
            if (op < 24) {
                if (s.history().canUndo()) {
                    ASSERT_TRUE(s.undo().ok()) << at;
                }
                // The step undone may have been made while another folder was shown, so the
                // positions of the folder shown now have to follow a change elsewhere in the text.
                ASSERT_EQ(stalePositions(s), QString()) << at;
                continue;
            }
            if (op < 28) {
                if (s.history().canRedo()) {
                    ASSERT_TRUE(s.redo().ok()) << at;
                }
                ASSERT_EQ(stalePositions(s), QString()) << at;
                continue;
            }

            const Texts before = textsOf(s, phone);
            const int a = pick(n);
            const int b = pick(n);
            bool ok = false;
            std::string what;
            if (op < 38) {
                what = "delete";
                QVector<SelectionEntry> multi;
                // About one delete in three of two different tiles passes a selection. Its entries
                // are positions and lengths in the text as it stands before the delete.
                if (a != b && pick(3) == 0) {
                    for (int i : {a, b}) {
                        const ElementText e =
                            changing::elementExtent(s.document(), s.shownFolder(), i);
                        multi.append({e.position, int(e.text.size())});
                    }
                }
                ok = succeeded(s.deleteTiles(a, multi));
            } else if (op < 50) {
                what = "rename";
                changing::RenameRequest r;
                r.removeNameTags = pick(8) == 0;
                if (!r.removeNameTags) {
                    r.shortName = kNames[pick(int(kNames.size()))];
                    r.longName = pick(2) ? kNames[pick(int(kNames.size()))] : QString();
                }
                ok = succeeded(s.rename(a, r, QStringLiteral("caption")));
            } else if (op < 64) {
                what = "move";
                const ElementText e = changing::elementExtent(s.document(), s.shownFolder(), a);
                // A target with children only groups them, so its enabled children are collected;
                // a target without children is taken itself when enabled. With none allowed the
                // step ends uncounted.
                QVector<int> allowed;
                for (const changing::MoveTarget &t : changing::moveTargets(
                         s.document(), s.shownFolder(), {{e.position, int(e.text.size())}})) {
                    if (t.children.isEmpty() && t.enabled)
                        allowed << t.position;
                    for (const changing::MoveTarget &c : t.children) {
                        if (c.enabled)
                            allowed << c.position;
                    }
                }
                if (allowed.isEmpty())
                    continue;
                ok = succeeded(s.move(a, allowed[pick(int(allowed.size()))]));
            } else if (op < 74) {
                what = "reorder";
                ok = succeeded(s.reorderByKey(a, gridlayout::NavKey(pick(4)), 1 + pick(4)));
            } else if (op < 80) {
                what = "drag";
                // a and b may be equal; success and refusal both pass, as long as a refusal leaves
                // the texts alone.
                ok = succeeded(s.dragReorder(a, b));
            } else if (op < 88) {
                what = "create";
                creation::NewItemFields fields;
                fields.mode =
                    pick(2) ? creation::CreationMode::Folder : creation::CreationMode::Application;
                fields.shortName = kNames[pick(int(kNames.size()))];
                fields.uidOrUrl = kUids[pick(int(kUids.size()))];
                ok = succeeded(s.create(fields));
            } else if (op < 94) {
                what = "rename with entities";
                // Four sets of identifiers, so later steps meet entities that earlier ones have
                // already declared, with other texts.
                const int k = pick(4);
                // Now and then an identifier that is no XML name: refused.
                changing::EntityRename er{pick(5) ? QStringLiteral("qtn_p%1_short").arg(k)
                                                  : QStringLiteral("1p"),
                                          QStringLiteral("qtn_p%1_list").arg(k),
                                          QStringLiteral("qtn_p%1_title").arg(k),
                                          kNames[pick(int(kNames.size()))],
                                          kNames[pick(int(kNames.size()))],
                                          QStringLiteral("T"),
                                          pick(2)};
                ok = succeeded(s.renameWithEntities(a, er));
                languageWrites += ok;
            } else if (op >= 100 && op < 105) {
                what = "hidden-UID list";
                const QString uid = kUids[pick(int(kUids.size()))];
                auto changed = pick(2) ? s.hideUid(uid, pick(2), HiddenUidList::Kind(pick(2)))
                                       : s.unhideUid(uid);
                // Nothing to change is no refusal, but it changes nothing either.
                ok = succeeded(changed);
                // The common check at the end of the step compares texts only after a refusal, so
                // a success that reports Unchanged is compared here.
                if (ok && changed.value() == Outcome::Unchanged) {
                    ASSERT_EQ(difference(textsOf(s, phone), before), QString()) << at;
                }
                hiddenEdits += ok && changed.value() == Outcome::Changed;
            } else if (op >= 105 && op < 109) {
                what = "entity text";
                ok = succeeded(s.setEntityText(pick(2), QStringLiteral("qtn_r%1").arg(pick(4)),
                                               kNames[pick(int(kNames.size()))]));
                languageWrites += ok;
            } else if (op >= 109) {
                what = "text pane";
                // A comment at the start of a random line of the menu.
                QString text = s.document().text();
                // Searches from a random offset for the next line end and inserts behind it. In
                // "ab\r\ncd" offset 1 finds 2 and inserts at 4; offset 5 finds nothing and inserts
                // at 0.
                const qsizetype line = text.indexOf(QLatin1String("\r\n"), pick(int(text.size())));
                text.insert(line < 0 ? 0 : line + 2, QStringLiteral("<!-- %1 -->\r\n").arg(step));
                auto applied = s.applyText(text);
                // Unchanged counts as a refusal here, so it too must leave the texts equal to
                // before.
                ok = applied && applied.value() == Outcome::Changed;
            } else {
                what = "entity names";
                // Only 94 to 99 arrive here, as the branches above take the rest. The snapshot has
                // to be taken before the Apply, because the cancel below goes back to it.
                const changing::RenameSetup setup =
                    changing::prepareRename(s.document(), s.shownFolder(), a, QString());
                EntityRenameSnapshot snap =
                    s.beginEntityRename({setup.shortId, setup.longId, setup.titleId});
                const int k = pick(4);
                EntityNamesRequest r;
                r.identifiers = {
                    QStringLiteral("qtn_q%1_short").arg(k), QStringLiteral("qtn_q%1_list").arg(k),
                    setup.isFolder ? QStringLiteral("qtn_q%1_title").arg(k) : QString()};
                r.isFolder = setup.isFolder;
                r.groups = {{pick(2), true, kNames[pick(int(kNames.size()))],
                             pick(5) ? QStringLiteral("L") : QStringLiteral("L\"") /* refused */,
                             QStringLiteral("T")}};
                ok = succeeded(s.applyEntityNames(snap, r));
                languageWrites += ok;
                if (ok && pick(3) == 0) {
                    what = "entity names cancelled";
                    ASSERT_TRUE(s.cancelEntityRename(snap).ok()) << at;
                    ASSERT_EQ(difference(textsOf(s, phone), before, false), QString())
                        << at << " " << what;
                }
            }
            ++edits;
            if (!ok) {
                ++refused;
                ASSERT_EQ(difference(textsOf(s, phone), before), QString())
                    << at << " refused " << what;
            }
            ASSERT_EQ(stalePositions(s), QString()) << at << " " << what;
            // Nothing is saved in this test, so the clean point stays at the opened state and the
            // flag must agree with the history after each attempted edit.
            ASSERT_EQ(s.document().modified(), !s.history().isClean()) << at;
        }

        const Texts final = textsOf(s, phone);
        // The index, not the count: the run may end with undone commands still waiting to be
        // redone, and redoing those as well would go past the final texts.
        const int done = s.history().index();
        for (int i = 0; i < done; ++i)
            ASSERT_TRUE(s.undo().ok()) << "undo " << i;
        EXPECT_EQ(difference(textsOf(s, phone), original, false), QString());
        EXPECT_FALSE(s.document().modified());
        EXPECT_EQ(stalePositions(s), QString());
        for (int i = 0; i < done; ++i)
            ASSERT_TRUE(s.redo().ok()) << "redo " << i;
        EXPECT_EQ(difference(textsOf(s, phone), final, false), QString());
        // If the run ended at index 0, the loops did nothing and the menu is still unmodified.
        EXPECT_EQ(s.document().modified(), done > 0);
        EXPECT_EQ(stalePositions(s), QString());
    }
    // These floors keep the test from passing on idle steps or refusals alone. Seven menus of 150
    // steps make 1050, of which about 787 draw an edit, so 500 leaves room for moves without a
    // target and empty folders.
    EXPECT_GT(edits, 500);
    EXPECT_GT(edits - refused, 400);
    EXPECT_GT(refused, 10);
    EXPECT_GT(languageWrites, 20);
    EXPECT_GT(hiddenEdits, 10);
}
