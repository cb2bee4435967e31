// MainWindow's folder view: showing a scan as tiles, selection and moving between folders.
#include "base/textops.h"
#include "document/iconarchive.h"
#include "document/pictures/tilepictures.h"
#include "options/uitexts.h"
#include "ui/main/mainwindow.h"
#include "ui/messagebox.h"

#include <QScrollBar>

// Turns the scanner's current tiles into views for the grid and moves between folders. Each move
// asks the session for a new scan and hands it to showScan, which builds the views, fills the grid
// and selects a tile; the selection then updates the text pane and the position labels. m_views,
// the grid and the scanner's tiles share one index order, on which the methods here rely. Phone
// icons are requested while building and put in later, when they have arrived. Methods that would
// leave the shown text first call confirmHandEdits and stop when it returns true.
QVector<TileView> MainWindow::buildTiles(int only, bool sameNames)
{
    // All tiles of one scan share one open archive.
    IconArchive archive;
    (void)archive.openInDataFolder(m_app.dataFolder); // none: the built-in pictures
    const int size = tileGrid->options().geometry.iconSize;
    const bool phoneIcons = m_app.settings.phoneIcons;
    // A new document: its icons are drawn at once, the shown folder's first.
    const bool newDocument = phoneIcons && m_phoneIcons.files() != m_app.session.phoneIcons();
    // Must follow the comparison above, which needs the files of the previous document still in
    // place.
    if (phoneIcons)
        m_phoneIcons.setFiles(m_app.session.phoneIcons());
    // Lives on the stack beside the builder, which holds a pointer to the chosen source, so both
    // have to last until the views are built.
    const PhoneIconTileSource withPhoneIcons(tilePictures(), m_phoneIcons, size);
    const TilePictureSource &pictures =
        phoneIcons ? static_cast<const TilePictureSource &>(withPhoneIcons) : tilePictures();
    const TileBuilder builder(m_app.document, m_app.names, m_app.scanner, &archive, &m_app.dtd,
                              &pictures);
    // With only at 0 or above, a single view is built for that tile; -1 builds them all. Handing
    // over the old m_views allows their reuse, so sameNames may be true only while captions built
    // earlier still hold.
    QVector<TileView> views =
        only >= 0 ? QVector<TileView>{builder.buildTile(only, m_app.scanner.tiles().at(only))}
                  : builder.buildAll(sameNames ? m_views : QVector<TileView>());
    if (phoneIcons) {
        // Views taken over from the last scan were built before their icons came.
        takeArrivedPhoneIcons(views, m_phoneIcons, size, tilePictures());
        for (const TileView &view : std::as_const(views)) {
            // Asks only for icons that are still missing; a tile already showing its phone picture
            // needs no new request.
            if (view.phoneIcon.valid() && view.picture != TilePicture::Phone)
                m_phoneIcons.request(view.phoneIcon, size);
        }
        // The rest of the document is queued after the shown tiles, so that folders not yet
        // visited find their icons ready.
        if (newDocument) {
            for (const PhoneIconRef &ref : phoneIconRefsIn(m_app.document.text()))
                m_phoneIcons.request(ref, size);
        }
        m_phoneIcons.start();
    }
    // The explanation of the mark in the interface's language; the name
    // before it is the menu's own text.
    const QString dtdHint = u'\r' + m_app.strings.text(Message(msg::ScanDtdHint));
    for (TileView &view : views) {
        // Built from the caption each time rather than added to the hint, so a reused view does
        // not collect the explanation twice.
        if (view.dtdMark)
            view.hint = view.caption + dtdHint;
    }
    return views;
}

void MainWindow::showArrivedPhoneIcons()
{
    if (!m_app.settings.phoneIcons)
        return;
    const int size = tileGrid->options().geometry.iconSize;
    // The call updates m_views and returns the indexes that changed, so only those tiles are
    // touched and selection and scrolling stay as they are.
    for (int i : takeArrivedPhoneIcons(m_views, m_phoneIcons, size, tilePictures()))
        tileGrid->updateView(i, m_views[i]);
}

void MainWindow::showScan(const ScanOutcome &outcome, int select, const QString &emptyText,
                          bool sameNames)
{
    GridOptions &o = tileGrid->options();
    // Comes before buildTiles, which reads the icon size from this geometry.
    o.geometry =
        gridlayout::startOfScan(o.geometry, o.automaticSize, tileGrid->viewport()->width());
    // The old m_views are read during the call and replaced only by its result.
    m_views = buildTiles(-1, sameNames);
    tileGrid->setTiles(m_views, emptyText);
    reportOverflow(outcome);
    refreshEditMenu();
    if (m_views.isEmpty()) {
        // With no tile to select, tileSelected will not run, so the text of the last selection has
        // to be dropped here.
        m_selectedText.clear();
        deleteButton->setEnabled(false);
        propertiesButton->setEnabled(false);
        return;
    }
    deleteButton->setEnabled(true);
    propertiesButton->setEnabled(true);
    // An index outside the views falls back to the first tile: 7 with five tiles selects 0.
    selectTile(select >= 0 && select < m_views.size() ? select : 0, TileGrid::FrameStyle::Normal);
}

void MainWindow::reportOverflow(const ScanOutcome &outcome)
{
    if (!outcome.overflow)
        return;
    const QString title = windowTitle();
    // The title carries the step count only while the message is up, for example "Error!12", and
    // is put back afterwards.
    setWindowTitle(QStringLiteral("Error!%1").arg(outcome.overflowSteps));
    MessageBox::warn(this, m_app.strings, m_app.strings.text(MenuScanner::overflowMessage()));
    setWindowTitle(title);
}

// Use this rather than the grid's own select when the text pane and labels should follow the
// selection.
void MainWindow::selectTile(int index, TileGrid::FrameStyle style)
{
    tileGrid->select(index, style);
    tileSelected(index);
}

void MainWindow::tileSelected(int index)
{
    if (index < 0 || index >= m_app.scanner.tiles().size())
        return;
    const ElementText e = m_app.scanner.elementExtent(m_app.document, index);
    // Kept for openSelected, which looks in this text to tell a folder from other items.
    m_selectedText = e.text;
    indexLabel->setText(QString::number(index));
    positionLabel->setText(m_app.strings.extra(QStringLiteral("TForm1.PositionInText")) + u' ' +
                           QString::number(e.position));
    highlightElement(e.position, e.text);
}

QString MainWindow::captionOf(int index) const
{
    return index >= 0 && index < m_views.size() ? m_views[index].caption : QString();
}

void MainWindow::enterFolder(int index)
{
    // Only one position is remembered, that of the latest folder entered; onUpClicked puts it
    // back.
    m_upScroll = tileGrid->verticalScrollBar()->value();
    // Read before the scan changes, because showScan replaces the views that the index refers to.
    const QString title = captionOf(index);
    auto entered = m_app.session.openFolder(index);
    if (!entered) {
        MessageBox::warn(this, m_app.strings, entered);
        return;
    }
    tileGrid->verticalScrollBar()->setValue(0);
    folderTitle->setText(title);
    folderTitle->setToolTip(title);
    upButton->setEnabled(true);
    showScan(entered.value(), 0, str(ui::text::EmptyFolder));
}

// Call after the session has gone up: an empty folder stack then means the root, otherwise the
// title comes from the start tag of the folder now shown.
QString MainWindow::folderTitleAfterUp() const
{
    if (m_app.scanner.folderStack().isEmpty())
        return str(ui::text::RootFolder);
    const QString tag =
        FolderNavigation::parentStartTag(m_app.document, m_app.scanner.currentRange());
    QString raw = text::attributeValue(tag, u"short_name");
    // Some folders carry their name in the other attribute: an empty short_name with
    // applicationgroup_name "Tools" gives "Tools", which is then resolved like a tile caption.
    if (raw.isEmpty())
        raw = text::attributeValue(tag, u"applicationgroup_name");
    return NameResolver(m_app.names, m_app.document.dialect(), &m_app.dtd).resolveCaption(raw);
}

void MainWindow::onUpClicked()
{
    if (confirmHandEdits())
        return;
    int select = 0;
    // Besides the scan, goUp fills in which tile to select in the parent folder.
    auto up = m_app.session.goUp(&select);
    if (!up)
        return;
    upButton->setEnabled(m_app.session.canGoUp());
    showScan(up.value(), select, str(ui::text::EmptyFolder));
    // Follows showScan, since filling the grid and selecting a tile can move the scroll bar.
    tileGrid->verticalScrollBar()->setValue(m_upScroll);
    const QString title = folderTitleAfterUp();
    folderTitle->setText(title);
    folderTitle->setToolTip(title);
    tileGrid->setFocus();
}

void MainWindow::onToRootClicked()
{
    if (confirmHandEdits())
        return;
    if (m_app.document.text().isEmpty())
        return;
    // The plain title goes first; rootEmptyText below may overwrite it.
    folderTitle->setText(str(ui::text::RootFolder));
    folderTitle->setToolTip(str(ui::text::RootFolder));
    const ScanOutcome outcome = m_app.session.toRoot();
    upButton->setEnabled(false);
    showScan(outcome, 0, rootEmptyText());
}

void MainWindow::onRefreshClicked()
{
    if (confirmHandEdits())
        return;
    if (m_app.document.text().isEmpty())
        return;
    // Scroll position and selection are read before the re-scan replaces the tiles, then restored
    // against the new count, which the filters may have changed.
    const int scroll = tileGrid->verticalScrollBar()->value();
    const int index = tileGrid->selectedIndex();
    takeScanOptions();
    const ScanOutcome outcome = m_app.session.refresh();
    const int count = int(m_app.scanner.tiles().size());
    // The frame comes back in the normal style: a grab must not outlive the re-scan.
    showScan(outcome, gridlayout::selectionAfterRefresh(index, count), str(ui::text::EmptyFolder));
    tileGrid->verticalScrollBar()->setValue(scroll);
}

void MainWindow::onScanOptionsToggled()
{
    // Without a document the boxes change nothing yet; openPath reads them when a menu is opened.
    if (!text::trimmed(m_app.document.text()).isEmpty())
        onRefreshClicked();
}

void MainWindow::openSelected()
{
    if (m_app.scanner.tiles().isEmpty())
        return;
    if (text::has(m_selectedText, m_app.document.tags().folderOpen))
        enterFolder(tileGrid->selectedIndex());
    else
        showProperties();
}

void MainWindow::onSplitterMoved()
{
    GridOptions &o = tileGrid->options();
    // With both size and tiles per row fixed by the user, the new width has no effect on the
    // layout.
    if (!o.automaticSize && !o.automaticPerRow)
        return;
    o.geometry = gridlayout::splitterMoved(o.geometry, tileGrid->viewport()->width(),
                                           o.automaticSize, o.automaticPerRow);
    rebuildTiles();
}

void MainWindow::rebuildTiles()
{
    if (m_app.document.text().isEmpty())
        return;
    // Tiles are rebuilt from the last scan's views at the new size.
    const int selected = tileGrid->selectedIndex();
    // Filling the grid loses the selection frame, so index and style are kept. The grid's own
    // select is used afterwards because the selected element, and with it the text pane, has not
    // changed.
    const auto style = tileGrid->frameStyle();
    tileGrid->setTiles(m_views, str(ui::text::EmptyFolder));
    if (selected >= 0)
        tileGrid->select(selected, style);
    // The phone's icons are drawn again at the new size; until then the old
    // ones are stretched.
    if (m_app.settings.phoneIcons) {
        const int size = tileGrid->options().geometry.iconSize;
        for (const TileView &view : std::as_const(m_views)) {
            if (view.phoneIcon.valid())
                m_phoneIcons.request(view.phoneIcon, size);
        }
        m_phoneIcons.start();
        showArrivedPhoneIcons();
    }
}
