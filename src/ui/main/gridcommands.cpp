// MainWindow's item commands on the grid: context menu, delete, create, rename, move and reorder.
#include "base/textops.h"
#include "options/uitexts.h"
#include "ui/edits/creationwindow.h"
#include "ui/localisation/renamewindow.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/online/onlinecontroller.h"

#include <QApplication>
#include <QScrollBar>

// Offers and carries out the item commands on the tiles: the menus, deleting, creating, renaming,
// moving and reordering. Each command lets the session change the document, shows a warning if
// that fails, and otherwise redraws through showEditResult, which takes the session's last scan
// and keeps the scroll position. Creating a last tile is the exception and appends it without a
// redraw. Tile indexes and text positions hold only until the next edit, so they are collected
// just before the session call and the multi-selection is cleared after deleting or moving.
void MainWindow::tileContextMenu(int index, const QPoint &globalPos)
{
    if (index < 0 || index >= m_app.scanner.tiles().size())
        return;
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    const int multi = int(tileGrid->multiSelection().size());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    // Commands for a single tile disappear when Ctrl is held or several tiles are marked. The
    // limits differ: with one marked tile, opening and renaming are offered but properties are
    // not.
    if (m_app.scanner.tiles()[index].kind == ElementKind::Folder && !ctrl && multi <= 1) {
        QAction *open = menu.addAction(str(ui::text::OpenFolder) + QStringLiteral(" (Ctrl+Enter)"));
        open->setObjectName(QStringLiteral("OpenFolder"));
        connect(open, &QAction::triggered, this, [this, index] { enterFolder(index); });
    }
    if (!ctrl && multi <= 1) {
        QAction *rename = menu.addAction(str(ui::text::Rename) + QStringLiteral(" (F2)"));
        rename->setObjectName(QStringLiteral("RenameTile"));
        connect(rename, &QAction::triggered, this, &MainWindow::renameSelected);
    }
    if (!ctrl && multi == 0) {
        QAction *propertiesEntry = menu.addAction(str(ui::text::Properties));
        propertiesEntry->setObjectName(QStringLiteral("TileProperties"));
        connect(propertiesEntry, &QAction::triggered, this, &MainWindow::showProperties);
    }
    menu.addSeparator();
    addNewItemEntries(&menu, false);
    menu.addSeparator();
    QAction *heading = menu.addAction(str(ui::text::MoveTo));
    heading->setEnabled(false);
    const FolderState state = m_app.session.shownFolder();
    QVector<SelectionEntry> moving = multiEntries();
    // Without marked tiles the clicked one is moved, described by its position and length in the
    // text.
    if (moving.isEmpty()) {
        const ElementText e = m_app.scanner.elementExtent(m_app.document, index);
        moving.append({e.position, int(e.text.size())});
    }
    const NameResolver resolver(m_app.names, m_app.document.dialect(), &m_app.dtd);
    const QVector<changing::MoveTarget> targets =
        changing::moveTargets(m_app.document, state, moving, &resolver);
    // A std::function because the lambda calls itself for nested folders, which a plain auto
    // variable could not do. Its references to locals are good only during this call, in which the
    // whole menu is filled.
    std::function<void(QMenu *, const QVector<changing::MoveTarget> &)> addTargets =
        [&](QMenu *into, const QVector<changing::MoveTarget> &list) {
            for (const changing::MoveTarget &t : list) {
                // A target with children becomes a submenu and gets no action of its own; only the
                // entries without children start a move.
                if (!t.children.isEmpty()) {
                    QMenu *sub = into->addMenu(text::literalCaption(t.name));
                    sub->setEnabled(t.enabled || !t.children.isEmpty());
                    addTargets(sub, t.children);
                    continue;
                }
                QAction *a = into->addAction(text::literalCaption(t.name));
                a->setEnabled(t.enabled);
                // Copied so that the action owns its number and does not refer to an element of
                // the target list.
                const int position = t.position;
                connect(a, &QAction::triggered, this,
                        [this, index, position] { moveItem(index, position); });
            }
        };
    addTargets(&menu, targets);
    menu.addSeparator();
    QAction *del = menu.addAction(str(ui::text::Delete) + QStringLiteral(" (Del)"));
    del->setObjectName(QStringLiteral("DeleteTile"));
    connect(del, &QAction::triggered, this, &MainWindow::deleteSelected);
    menu.exec(globalPos);
}

// Empty when no tile is marked, in which case the session calls work with the single index passed
// beside it. An element of 35 characters at position 120 becomes {120, 35}.
QVector<SelectionEntry> MainWindow::multiEntries() const
{
    QVector<SelectionEntry> entries;
    for (int i : tileGrid->multiSelection()) {
        const ElementText e = m_app.scanner.elementExtent(m_app.document, i);
        entries.append({e.position, int(e.text.size())});
    }
    return entries;
}

// Pass sameNames only for edits that leave the captions of the remaining tiles valid, such as
// delete, move and reorder; a rename or a changed text needs fresh views.
void MainWindow::showEditResult(int select, TileGrid::FrameStyle style, bool sameNames)
{
    // Read first, because filling the grid and selecting a tile can scroll it.
    const int scroll = tileGrid->verticalScrollBar()->value();
    const ScanOutcome &outcome = m_app.session.lastScan();
    upButton->setEnabled(m_app.session.canGoUp());
    showTextInPane();
    const int count = int(m_app.scanner.tiles().size());
    // The wanted index is fitted to the new tile count, as a delete may have removed the last
    // tiles. After an overflow the old views are not reused.
    showScan(outcome, gridlayout::selectionAfterRefresh(select, count), str(ui::text::EmptyFolder),
             sameNames && !outcome.overflow);
    // showScan selects in the normal style, so the requested one, such as Grab after a reorder, is
    // applied afterwards, and only if there is a tile to frame.
    if (tileGrid->count() > 0)
        tileGrid->setFrameStyle(style);
    // The grid stays where it was; only a selection outside it scrolls.
    tileGrid->verticalScrollBar()->setValue(scroll);
    tileGrid->scrollIntoView(tileGrid->selectedIndex());
}

void MainWindow::deleteSelected()
{
    if (m_app.scanner.tiles().isEmpty() || confirmHandEdits())
        return;
    const auto done = m_app.session.deleteTiles(tileGrid->selectedIndex(), multiEntries());
    if (!done) {
        MessageBox::warn(this, m_app.strings, done);
        return;
    }
    // The marks are indexes into the old tiles and would point at other items after the edit. A
    // failed delete returns earlier and leaves them in place.
    tileGrid->clearMultiSelection();
    showEditResult(done.value().select, TileGrid::FrameStyle::Normal, true);
}

// Shared by both menus: a tile's menu leaves out the URL entry, the menu of the grid itself
// includes it.
void MainWindow::addNewItemEntries(QMenu *menu, bool withUrl)
{
    auto entry = [&](int text, const char *name, CreationWindow::Mode mode) {
        QAction *a = menu->addAction(str(text));
        a->setObjectName(QString::fromLatin1(name));
        // The mode is captured by value, because the action fires after the helper's parameter is
        // gone.
        connect(a, &QAction::triggered, this, [this, mode] { createItem(int(mode)); });
    };
    entry(ui::text::NewFolder, "NewFolder", CreationWindow::Mode::Folder);
    entry(ui::text::NewShortcut, "NewShortcut", CreationWindow::Mode::Application);
    if (withUrl)
        entry(ui::text::NewUrl, "NewUrl", CreationWindow::Mode::Url);
}

void MainWindow::showNewItemMenu(const QPoint &globalPos)
{
    // A new item needs a folder to go into, so blank text or an invalid current range shows no
    // menu.
    if (text::trimmed(m_app.document.text()).isEmpty() || !m_app.scanner.currentRange().valid)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu2"));
    addNewItemEntries(&menu, true);
    menu.exec(globalPos);
}

// The mode arrives as an int and is turned back into CreationWindow::Mode; addNewItemEntries is
// the matching sender.
void MainWindow::createItem(int mode)
{
    if (confirmHandEdits() || !m_app.scanner.currentRange().valid)
        return;
    // The window shows its own notices.
    const auto created = CreationWindow::execCreate(CreationWindow::Mode(mode), m_app, this,
                                                    shownCaptions(), mifManager());
    if (!created)
        return;
    if (created->removedDefault) {
        // The old default folder may lie anywhere: show the whole menu afresh.
        showDocument(m_app.session.showRoot());
        return;
    }
    const int index = created->tileIndex;
    // Appending works only if the new tile comes right after the existing views and no other tile
    // changed. With eight tiles, index 8 is appended, while index 3 redraws the folder; a negative
    // index redraws too and selects the first tile.
    if (created->otherTilesChanged || index < 0 || index != m_views.size() ||
        index >= m_app.scanner.tiles().size()) {
        showEditResult(index >= 0 ? index : 0, TileGrid::FrameStyle::Grab);
        return;
    }
    // Only the new tile is new: it joins the grid as its last tile.
    const TileView view = buildTiles(index).constFirst();
    // The list and the grid must grow together, and before selectTile, so that the new index is
    // valid in both.
    m_views.append(view);
    tileGrid->appendTile(view);
    showTextInPane();
    // The folder may have been empty until now, with both buttons off.
    deleteButton->setEnabled(true);
    selectTile(index, TileGrid::FrameStyle::Grab);
    refreshEditMenu();
}

QStringList MainWindow::shownCaptions() const
{
    QStringList captions;
    for (const TileView &v : std::as_const(m_views))
        captions << v.caption;
    return captions;
}

void MainWindow::renameSelected()
{
    const int index = tileGrid->selectedIndex();
    if (index < 0 || index >= m_app.scanner.tiles().size() || confirmHandEdits())
        return;
    // Taken before the window opens, since its Applies can change the document and the rename
    // needs the caption the user started from.
    const QString caption = captionOf(index);
    RenameWindow form(this);
    prepareRenameWindow(form, index);
    // Marks where the undo history stood, to tell later whether the window's Applies added steps.
    // If it was 4 and is now 6, everything after 4 belongs to this rename.
    const int historyBefore = m_app.session.history().index();
    const changing::RenameSetup setup =
        changing::prepareRename(m_app.document, m_app.session.shownFolder(), index, caption);
    // False means the window ended without a rename, but Applies made earlier remain in the
    // document.
    if (!form.execRename(setup, &m_app.session)) {
        // The names stay, but the window's Applies may have changed what they say.
        if (m_app.session.history().index() > historyBefore) {
            m_app.session.finishEntityRename(historyBefore);
            showEditResult(index, tileGrid->frameStyle());
        }
        return;
    }
    // The result is checked only after the steps are joined, so Applies already made are wrapped
    // up even when the rename itself fails.
    const auto done = m_app.session.rename(index, form.request(), caption);
    // The window's Applies and this rename: one undoable step.
    if (m_app.session.history().index() > historyBefore)
        m_app.session.finishEntityRename(historyBefore);
    if (!done) {
        MessageBox::warn(this, m_app.strings, done);
        return;
    }
    // The rename stands even if the names could not be saved; the user is told, and the online
    // part hears of a learned name only when saving worked.
    if (!done.value().namesSaved)
        MessageBox::warn(this, m_app.strings, done.value().namesSaved);
    else if (done.value().outcome.learnedUid)
        m_online->afterNameLearned();
    showEditResult(index, tileGrid->frameStyle());
}

void MainWindow::prepareRenameWindow(RenameWindow &form, int index)
{
    form.setStrings(&m_app.strings);
    followSearchKeys(form.dtdMemo);
    connect(&form, &RenameWindow::searchChosen, this, &MainWindow::setSearchText);
    form.setTileCaptions(shownCaptions());
    // The tile's top edge is converted to screen coordinates for placing the window; if the grid
    // has no such tile, the window keeps its default place.
    if (MenuItemView *t = tileGrid->tile(index))
        form.placeNear(t->mapToGlobal(QPoint(0, 0)).y(), this);
    form.setTemplates(m_app.templates);
}

// The target is the position taken from a MoveTarget, not a tile index. Marked tiles are passed
// along with the clicked one.
void MainWindow::moveItem(int index, int target)
{
    const auto done = m_app.session.move(index, target, multiEntries());
    if (!done) {
        MessageBox::warn(this, m_app.strings, done);
        return;
    }
    tileGrid->clearMultiSelection();
    showEditResult(done.value().select, TileGrid::FrameStyle::Normal, true);
}

void MainWindow::dragReorder(int from, int to)
{
    showReorder(m_app.session.dragReorder(from, to));
}

void MainWindow::reorderByKey(int index, int key)
{
    // The row length goes with the key because a step up or down spans a whole row: with four
    // tiles per row, that is four places.
    showReorder(m_app.session.reorderByKey(index, gridlayout::NavKey(key),
                                           tileGrid->options().geometry.perRow));
}

// Common end of dragging and keyboard moves. A reorder that succeeded without moving anything,
// such as a drop on the same place, leaves grid and selection untouched.
void MainWindow::showReorder(const Result<changing::ReorderOutcome> &done)
{
    if (!done) {
        MessageBox::warn(this, m_app.strings, done);
        return;
    }
    // The grid keeps the widgets of unchanged tiles (the dragged one too),
    // so this may run inside the dragged tile's release.
    if (done.value().moved)
        showEditResult(done.value().select, TileGrid::FrameStyle::Grab, true);
}
