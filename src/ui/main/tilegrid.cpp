/*
 * Shows a folder's items as a scrolling grid of tiles and turns mouse and keyboard input into
 * signals; the order of the items changes when the receiver supplies new views through setTiles.
 * The views, widgets, tints and caption measurements are parallel vectors with one shared index. A
 * widget stays null until its row comes near the visible area or someone asks for it. Captions
 * must be measured before the layout, because the row height follows from them. While a tile is
 * dragged, indexes stay as they are and slotOf maps them to the places shown.
 */
#include "ui/main/tilegrid.h"

#include "document/pictures/tilepictures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMultiHash>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The new-item menu opens this far right of the press.
constexpr int kMenuOffset = 15;

// The red frame stands for the grab style, in which an arrow key can ask for the tile to be moved
// instead of moving the selection.
QString frameSheet(TileGrid::FrameStyle style)
{
    return style == TileGrid::FrameStyle::Grab
               ? QStringLiteral("QFrame { border: 3px solid red; background: transparent; }")
               : QStringLiteral("QFrame { border: 1px dotted black; background: transparent; }");
}

} // namespace

// A tile knows the grid and its own index there, and passes mouse events on to the grid. The index
// has to follow when the grid reuses the widget for another place.
MenuItemView::MenuItemView(TileGrid *grid, QWidget *parent, int index)
    : QFrame(parent)
    , m_grid(grid)
    , m_index(index)
    , m_picture(new QLabel(this))
    , m_caption(new QLabel(this))
{
    setObjectName(QStringLiteral("tile%1").arg(index));
    m_picture->setObjectName(QStringLiteral("picture"));
    m_caption->setObjectName(QStringLiteral("caption"));
    m_picture->setScaledContents(true);
    // Clicks on the picture reach the frame.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setWordWrap(true);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
}

// Qt sends the moves and the release to the widget that took the press, even outside its bounds,
// so a whole drag arrives through one tile.
void MenuItemView::mousePressEvent(QMouseEvent *e)
{
    m_grid->tilePress(this, e);
}

void MenuItemView::mouseMoveEvent(QMouseEvent *e)
{
    m_grid->tileMove(this, e);
}

void MenuItemView::mouseReleaseEvent(QMouseEvent *e)
{
    m_grid->tileRelease(this, e);
}

TileGrid::TileGrid(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_frame(new QFrame(m_content))
    , m_band(new QFrame(m_content))
    , m_empty(new QLabel(m_content))
{
    setObjectName(QStringLiteral("ScrollBox2"));
    setWidget(m_content);
    // The grid sizes its content itself in layoutTiles.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    m_content->setObjectName(QStringLiteral("gridContent"));
    m_content->setAutoFillBackground(true);
    // Presses between the tiles reach the content widget; the filter turns them into the selection
    // band or the background menu.
    m_content->installEventFilter(this);
    m_content->resize(300, 300);

    m_frame->setObjectName(QStringLiteral("SelectionFrame"));
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->setStyleSheet(frameSheet(FrameStyle::Normal));
    m_frame->hide();

    m_band->setObjectName(QStringLiteral("Sh2"));
    m_band->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_band->setStyleSheet(
        QStringLiteral("QFrame { border: 1px dashed #303030; background: transparent; }"));
    m_band->hide();

    m_empty->setObjectName(QStringLiteral("Label13"));
    m_empty->setGeometry(10, 30, 280, 295);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // The label lies over the content, so it needs the filter too for the background menu to work
    // on it.
    m_empty->installEventFilter(this);
    m_empty->hide();

    m_doubleClickTimer.setObjectName(QStringLiteral("Timer1"));
    // Single shot: the first press starts it, and the presses counted until it fires decide
    // whether the tile is opened.
    m_doubleClickTimer.setSingleShot(true);
    m_doubleClickTimer.setInterval(kDoubleClickMs);
    connect(&m_doubleClickTimer, &QTimer::timeout, this, &TileGrid::doubleClickTimeout);
    m_scrollTimer.setObjectName(QStringLiteral("autoScrollTimer"));
    m_scrollTimer.setInterval(30);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TileGrid::autoScroll);
}

void MenuItemView::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    setObjectName(QStringLiteral("tile%1").arg(index));
}

// Builds the widget on demand, so null comes back just for an index out of range. Callers may
// therefore reach tiles that were never scrolled into view.
MenuItemView *TileGrid::tile(int index) const
{
    if (index < 0 || index >= m_views.size())
        return nullptr;
    if (!m_tiles[index])
        m_tiles[index] = buildTile(index);
    return m_tiles[index];
}

int TileGrid::builtCount() const
{
    return int(
        std::count_if(m_tiles.cbegin(), m_tiles.cend(), [](auto *t) { return t != nullptr; }));
}

namespace {

// Tiles of one folder are told apart by what they were built from.
QString tileKey(const TileView &v)
{
    // Two items may share a key; the multi-hash in setTiles keeps a widget for each of them.
    return QString::number(int(v.kind)) + v.startTag;
}

} // namespace

void TileGrid::clearTiles()
{
    setTiles({}, QString());
}

// Exchanges one view in place. Caption lines and row heights stay as last measured.
void TileGrid::updateView(int index, const TileView &view)
{
    if (index < 0 || index >= m_views.size())
        return;
    m_views[index] = view;
    // A tile without a widget needs nothing here, as buildTile reads the stored view later.
    if (MenuItemView *t = m_tiles.value(index))
        showView(t, view);
}

// Replaces the whole contents but reuses widgets whose key occurs again, which saves rebuilding
// them after small changes. Selection, drag and multi-selection end here, so the caller has to
// select a tile again.
void TileGrid::setTiles(const QVector<TileView> &views, const QString &emptyText)
{
    // A re-scan ends every gesture and returns the frame to the normal style.
    m_mouseDown = false;
    // tileRelease reads this flag after its signal to learn whether the tiles were renewed.
    m_dragging = false;
    m_dragFrom = -1;
    m_dropAt = -1;
    m_scrollTimer.stop();
    clearMultiSelection();
    m_selected = -1;
    m_style = FrameStyle::Normal;
    m_frame->hide();
    m_empty->hide();

    const int s = m_options.geometry.iconSize;
    m_captionFont = QFont(m_options.captionFont);
    m_captionFont.setPointSize(captionFontSize(s, m_options.captionFontSize));
    // Holds the settings that alter a tile's look or its caption wrapping. When one changes, the
    // new stamp makes showView restyle reused widgets, and cached captions are dropped since they
    // were wrapped for the old font or width.
    const QString stampKey = QStringLiteral("%1|%2|%3|%4")
                                 .arg(s)
                                 .arg(m_captionFont.key())
                                 .arg(m_options.border)
                                 .arg(m_options.captionFontSize);
    if (stampKey != m_stampKey) {
        m_stampKey = stampKey;
        ++m_stamp;
        m_captionCache.clear();
    }

    // Widgets of tiles that stay are kept and move to their new places.
    QMultiHash<QString, MenuItemView *> kept;
    // Must run before m_views is replaced, because the keys come from the old views.
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i])
            kept.insert(tileKey(m_views[i]), m_tiles[i]);
    }
    m_views = views;
    m_tiles = QVector<MenuItemView *>(views.size(), nullptr);
    m_tinted = QVector<bool>(views.size(), false);
    measureCaptions();
    for (int i = 0; i < views.size() && !kept.isEmpty(); ++i) {
        auto it = kept.find(tileKey(views[i]));
        if (it == kept.end())
            continue;
        MenuItemView *t = it.value();
        // Taking the widget out prevents a second view with the same key from claiming it as well.
        kept.erase(it);
        t->setIndex(i);
        m_tiles[i] = t;
        showView(t, views[i]);
    }
    // The pressed tile may be among these: it goes once its events are done.
    for (MenuItemView *t : std::as_const(kept)) {
        t->hide();
        t->deleteLater();
    }

    m_content->setUpdatesEnabled(false);
    layoutTiles();
    m_content->setUpdatesEnabled(true);

    if (m_views.isEmpty() && !emptyText.isEmpty()) {
        m_empty->setText(emptyText);
        m_empty->show();
        m_empty->raise();
    }
}

// Wraps the captions to the icon width and derives the tile heights and the row step. With icon
// size 32, two lines and a line spacing of 13, the caption takes 27, the tile 32 + 3 + 27 = 62
// and, if it is the tallest, the row step is 67.
void TileGrid::measureCaptions()
{
    const QFontMetrics fm(m_captionFont);
    const int s = m_options.geometry.iconSize;
    const auto measure = [&fm](const QString &text) { return fm.horizontalAdvance(text); };
    QHash<QString, QStringList> &known = m_captionCache;
    // With 50 views the cache is emptied once it holds more than 1200 captions.
    if (known.size() > 4 * m_views.size() + 1000)
        known.clear(); // only what recent folders showed is worth keeping
    m_captionLines.resize(m_views.size());
    m_captionHeights.resize(m_views.size());
    int tallest = 0;
    for (int i = 0; i < m_views.size(); ++i) {
        const QString &caption = m_views[i].caption;
        auto it = known.constFind(caption);
        if (it == known.constEnd())
            it = known.insert(caption, gridlayout::captionLines(caption, s, measure));
        m_captionLines[i] = it.value();
        // Every line gets its full height, the last one too.
        m_captionHeights[i] = int(it.value().size()) * fm.lineSpacing() + 1;
        tallest = std::max(tallest, s + 3 + m_captionHeights[i]);
    }
    // Rows take the tallest tile so that no caption runs under the next row.
    m_rowStep = tallest + 5;
}

MenuItemView *TileGrid::buildTile(int index) const
{
    // Tiles are built from const getters as well, yet the widget needs a grid it can send its
    // mouse events to.
    auto *self = const_cast<TileGrid *>(this);
    auto *t = new MenuItemView(self, m_content, index);
    showView(t, m_views[index]);
    t->move(tileRect(index).topLeft());
    // Below the selection frames and the band.
    t->lower();
    t->show();
    return t;
}

// Brings a new or reused widget in line with its view. Picture, hint and caption are set just when
// they differ from what was last shown or when the stamp is outdated, so a re-scan with few
// changes stays cheap. The tile's index must be right beforehand, since caption and tint are
// looked up by it.
void TileGrid::showView(MenuItemView *t, const TileView &v) const
{
    const int s = m_options.geometry.iconSize;
    const int index = t->index();
    const bool restyle = t->m_shownStamp != m_stamp;
    t->position = v.position;
    t->kind = v.kind;
    if (restyle) {
        t->setFrameStyle(m_options.border ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        t->picture()->setGeometry(3, 3, s, s);
        t->caption()->setFont(m_captionFont);
        t->caption()->setWordWrap(false);
    }
    const QImage image = tileImage(v);
    // Image copies that share their data have the same cache key, so an equal key spares the
    // conversion to a pixmap.
    if (restyle || t->m_shownImage != image.cacheKey()) {
        t->picture()->setPixmap(QPixmap::fromImage(image));
        t->m_shownImage = image.cacheKey();
    }
    if (t->m_shownHint != v.hint) {
        t->picture()->setToolTip(v.hint);
        t->setToolTip(v.hint);
        t->m_shownHint = v.hint;
    }
    const int captionHeight = m_captionHeights.value(index);
    if (restyle || t->m_shownCaption != v.caption) {
        t->caption()->setText(m_captionLines.value(index).join(QLatin1Char('\n')));
        t->m_shownCaption = v.caption;
    }
    t->caption()->setGeometry(1, s + 3, s, captionHeight);
    t->resize(s + 6, s + 3 + captionHeight);
    t->m_shownStamp = m_stamp;
    // A reused widget may still carry the tint of its former place, so the colour is always set.
    QPalette p = t->palette();
    p.setColor(QPalette::Window, m_tinted.value(index)
                                     ? QColor(kBandTint)
                                     : m_content->palette().color(QPalette::Window));
    t->setPalette(p);
}

// Adds one tile at the end without ending a selection. The vectors grow together before measuring,
// since the new caption can raise the row step for the whole grid.
void TileGrid::appendTile(const TileView &view)
{
    m_views.append(view);
    m_tiles.append(nullptr);
    m_tinted.append(false);
    measureCaptions();
    m_empty->hide();
    layoutTiles();
    tile(int(m_views.size()) - 1);
    // Presses made before the new tile appeared must not open anything.
    m_clicks = 0;
    m_doubleClickTimer.stop();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Gives the place where a tile is shown during a drag. With 5 tiles and tile 1 held over place 3,
// tile 1 gets 3, tiles 2 and 3 close the gap at 1 and 2, and tiles 0 and 4 stay. Without a drag it
// is the index itself.
int TileGrid::slotOf(int index) const
{
    if (m_dragFrom < 0 || m_dropAt < 0)
        return index;
    if (index == m_dragFrom)
        return m_dropAt;
    const int k = index - (index > m_dragFrom ? 1 : 0);
    return k + (k >= m_dropAt ? 1 : 0);
}

// The inverse of slotOf. In the same example place 3 holds tile 1, place 1 holds tile 2 and place
// 2 holds tile 3. The two must be changed together.
int TileGrid::tileAtSlot(int slot) const
{
    if (m_dragFrom < 0 || m_dropAt < 0)
        return slot;
    if (slot == m_dropAt)
        return m_dragFrom;
    const int k = slot - (slot > m_dropAt ? 1 : 0);
    return k + (k >= m_dragFrom ? 1 : 0);
}

// The place decides the position, but the height belongs to the tile, as captions differ in
// length.
QRect TileGrid::slotRect(int slot, int index) const
{
    const int s = m_options.geometry.iconSize;
    return QRect(gridlayout::slotPoint(slot, m_options.geometry, m_rowStep),
                 QSize(s + 6, s + 3 + m_captionHeights.value(index)));
}

QRect TileGrid::tileRect(int index) const
{
    if (index < 0 || index >= m_views.size())
        return {};
    return slotRect(slotOf(index), index);
}

void TileGrid::layoutTiles()
{
    const GridGeometry &g = m_options.geometry;
    const int perRow = std::max(1, g.perRow);
    // Rounds up, so a part row counts: 10 tiles at 4 per row give (10 + 3) / 4 = 3 rows.
    const int rows = (int(m_views.size()) + perRow - 1) / perRow;
    for (int i = 0; i < m_tiles.size(); ++i) {
        // The dragged tile follows the pointer and must not be pulled into its place.
        if (m_tiles[i] && !(m_dragging && i == m_dragFrom))
            m_tiles[i]->move(tileRect(i).topLeft());
    }
    const int columns = std::min(perRow, int(m_views.size()));
    const int right = columns > 0 ? 10 + columns * (g.gap + g.iconSize + 5) : 0;
    const int bottom = 30 + rows * m_rowStep;
    // At least as large as the viewport, so that the band and the background menu also work beside
    // and below the tiles.
    const int width = std::max({viewport()->width(), right + 10, gridlayout::rowWidth(g)});
    m_content->resize(width, std::max(viewport()->height(), bottom + 20));
    placeFrame();
    for (int k = 0; k < m_multi.size(); ++k)
        m_multiFrames[k]->move(tileRect(m_multi[k]).topLeft());
    buildVisible();
}

// Creates missing widgets for the visible rows and one row on either side. With a row step of 60
// and pixels 330 to 629 in view, these are rows 4 to 10. Widgets that scroll out of view are kept.
void TileGrid::buildVisible()
{
    if (m_views.isEmpty() || m_rowStep <= 0)
        return;
    const int perRow = std::max(1, m_options.geometry.perRow);
    const QRect seen(-m_content->pos(), viewport()->size());
    const int firstRow = std::max(0, (seen.top() - 30) / m_rowStep - 1);
    const int lastRow = std::max(0, (seen.bottom() - 30) / m_rowStep + 1);
    const int last = std::min(int(m_views.size()), (lastRow + 1) * perRow);
    // Goes by place, not by index, because a drag shows tiles away from their own places.
    for (int slot = firstRow * perRow; slot < last; ++slot) {
        const int i = tileAtSlot(slot);
        if (!m_tiles[i])
            m_tiles[i] = buildTile(i);
    }
}

void TileGrid::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    layoutTiles();
}

void TileGrid::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

// Shows the frame around the single selected tile's picture. A multi-selection has frames of its
// own and a dragged tile has none, so both hide it.
void TileGrid::placeFrame()
{
    if (m_selected < 0 || m_selected >= m_views.size() || !m_multi.isEmpty() || m_dragging) {
        m_frame->hide();
        return;
    }
    const int s = m_options.geometry.iconSize;
    m_frame->setGeometry(QRect(tileRect(m_selected).topLeft(), QSize(s + 5, s + 5)));
    m_frame->setStyleSheet(frameSheet(m_style));
    m_frame->show();
    m_frame->raise();
}

bool TileGrid::frameVisible() const
{
    return m_frame->isVisible();
}

// Sets selection and style without a signal; callers that want tileSelected emit it themselves. An
// index out of range changes nothing.
void TileGrid::select(int index, FrameStyle style)
{
    if (index < 0 || index >= m_views.size())
        return;
    m_selected = index;
    m_style = style;
    placeFrame();
    scrollIntoView(index);
}

void TileGrid::setFrameStyle(FrameStyle style)
{
    m_style = style;
    placeFrame();
}

void TileGrid::scrollIntoView(int index)
{
    const QRect r = tileRect(index);
    if (r.isNull())
        return;
    ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2 + 10);
}

void TileGrid::clearMultiSelection()
{
    qDeleteAll(m_multiFrames);
    m_multiFrames.clear();
    // The indexes and their frames are parallel lists and must be emptied together.
    m_multi.clear();
}

void TileGrid::toggleMultiSelection(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    const int at = int(m_multi.indexOf(index));
    if (at >= 0) {
        // The last entry takes the freed place; the others keep theirs.
        delete m_multiFrames[at];
        // From 4, 7, 9 removing 4 leaves 9, 7: the list is not sorted.
        m_multi[at] = m_multi.last();
        m_multiFrames[at] = m_multiFrames.last();
        m_multi.removeLast();
        m_multiFrames.removeLast();
    } else {
        const int s = m_options.geometry.iconSize;
        auto *f = new QFrame(m_content);
        f->setObjectName(QStringLiteral("multiFrame"));
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        f->setStyleSheet(
            QStringLiteral("QFrame { border: 3px solid blue; background: transparent; }"));
        f->setGeometry(QRect(tileRect(index).topLeft(), QSize(s + 6, s + 6)));
        f->show();
        f->raise();
        m_multi.append(index);
        m_multiFrames.append(f);
    }
    m_frame->hide();
}

void TileGrid::tilePress(MenuItemView *t, QMouseEvent *e)
{
    // A right press on the caption asks for a new item, as on the empty
    // grid; the tile itself is not chosen by it.
    if (e->button() == Qt::RightButton &&
        t->caption()->geometry().contains(e->position().toPoint())) {
        m_swallowRelease = true;
        emit backgroundMenuRequested(e->globalPosition().toPoint() + QPoint(kMenuOffset, 0));
        return;
    }
    bool proceed = true;
    // The receiver answers through the pointer, so it has to run before emit returns.
    emit confirmBeforeUse(&proceed);
    if (!proceed) {
        m_swallowRelease = e->button() == Qt::LeftButton;
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Read after the signal, whose receiver may have given the tile another index.
    const int i = t->index();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const Qt::MouseButton b = e->button();
    if (!ctrl || b != Qt::LeftButton) {
        // A right press on a tile of the multi-selection, or with Ctrl, keeps that selection for
        // the context menu. Other plain presses reduce it to this one tile.
        if (b != Qt::RightButton || (!m_multi.contains(i) && !ctrl)) {
            clearMultiSelection();
            // A left press on the tile that already has the red frame returns it to the normal
            // style. A press on another tile, a right press or a hidden frame leads to the grab
            // style.
            if (m_style == FrameStyle::Normal || !m_frame->isVisible())
                m_style = FrameStyle::Grab;
            else if (m_selected != i || b != Qt::LeftButton)
                m_style = FrameStyle::Grab;
            else
                m_style = FrameStyle::Normal;
            m_selected = i;
            placeFrame();
            scrollIntoView(i);
        } else {
            m_frame->hide();
            m_selected = i;
        }
    } else {
        m_selected = i;
        toggleMultiSelection(i);
        scrollIntoView(i);
    }
    emit tileSelected(i);
    // Ctrl and the other buttons select without being able to start a drag.
    m_mouseDown = b == Qt::LeftButton && !ctrl;
    m_dragging = false;
    m_pressPos = e->globalPosition().toPoint();
    // The point inside the tile where it was taken; dragTo subtracts it so that the tile doesn't
    // jump under the pointer.
    m_grip = e->position().toPoint();
    m_dragFrom = i;
    m_dropAt = -1;
    if (b == Qt::LeftButton && !ctrl) {
        // Qt passes a double click on as another press by default, so the second click is counted
        // here too.
        if (m_clicks == 0)
            m_doubleClickTimer.start();
        ++m_clicks;
    }
}

void TileGrid::tileMove(MenuItemView *t, QMouseEvent *e)
{
    // A multi-selection can't be dragged. The index test stops a widget that was given a new place
    // since the press.
    if (!m_mouseDown || !m_multi.isEmpty() || !(e->buttons() & Qt::LeftButton) ||
        t->index() != m_dragFrom)
        return;
    const QPoint global = e->globalPosition().toPoint();
    if (!m_dragging && (global - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_dragging) {
        m_dragging = true;
        // A drag is no click; without this the running timer could open the tile.
        m_clicks = 0;
        // Starting at its own place leaves the other tiles where they are until the pointer
        // reaches a new one.
        m_dropAt = m_dragFrom;
        m_frame->hide();
        t->raise();
        m_scrollTimer.start();
    }
    dragTo(global);
}

// Also called with the last pointer position when the grid scrolls, because the content then moves
// under a resting pointer.
void TileGrid::dragTo(const QPoint &global)
{
    m_lastGlobal = global;
    MenuItemView *dragged = tile(m_dragFrom);
    if (!dragged)
        return;
    // The tile follows the pointer; the others make room where it would land.
    const QPoint topLeft = m_content->mapFromGlobal(global) - m_grip;
    dragged->move(topLeft);
    const int s = m_options.geometry.iconSize;
    // The picture's centre decides the place, not the pointer: for icon size 32 it lies 19 pixels
    // into the tile both ways.
    const QPoint centre = topLeft + QPoint(3 + s / 2, 3 + s / 2);
    const int to = gridlayout::dropIndex(centre, m_dragFrom, int(m_views.size()),
                                         m_options.geometry, m_rowStep);
    if (to == m_dropAt)
        return;
    m_dropAt = to;
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i] && i != m_dragFrom)
            m_tiles[i]->move(tileRect(i).topLeft());
    }
    // Making room can bring a tile into view that has no widget yet.
    buildVisible();
    dragged->raise();
}

void TileGrid::autoScroll()
{
    if (!m_dragging && !m_banding) {
        m_scrollTimer.stop();
        return;
    }
    // Near the top or bottom edge the grid scrolls, faster the further out.
    constexpr int kEdge = 20;
    const int y = viewport()->mapFromGlobal(m_lastGlobal).y();
    const int h = viewport()->height();
    int step = 0;
    // At the top edge itself the step is -(5 + 20 / 4) = -10; 40 pixels above it is -(5 + 60 / 4)
    // = -20.
    if (y < kEdge)
        step = -(5 + (kEdge - y) / 4);
    else if (y > h - kEdge)
        step = 5 + (y - (h - kEdge)) / 4;
    if (step == 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + step);
    // The bar is at its end, so nothing moved under the pointer.
    if (bar->value() == before)
        return;
    if (m_dragging)
        dragTo(m_lastGlobal);
    else
        bandTo(m_lastGlobal);
}

// The drag indexes are cleared before the layout, so slotOf gives the plain order again and the
// dragged tile returns with the others.
void TileGrid::endDrag()
{
    m_dragging = false;
    m_dragFrom = -1;
    m_dropAt = -1;
    m_scrollTimer.stop();
    layoutTiles();
}

void TileGrid::tileRelease(MenuItemView *t, QMouseEvent *e)
{
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    if (m_mouseDown && m_dragging) {
        m_mouseDown = false;
        // Copied because a re-scan during the signal resets both members.
        const int from = m_dragFrom;
        const int to = m_dropAt;
        m_scrollTimer.stop();
        if (to >= 0 && to != from) {
            // The tile stays in the room made for it while the text changes;
            // the new tiles then stand where the drag showed them.
            t->move(slotRect(to, from).topLeft());
            emit dragReorderRequested(from, to);
        }
        // Still set when there was no request or when the receiver supplied no new tiles.
        if (m_dragging)
            endDrag(); // nothing was re-scanned: the tiles go back
        placeFrame();
        return;
    }
    m_mouseDown = false;
    // The tile's menu opens on release, while a right press on the caption was already dealt with
    // in tilePress.
    if (e->button() == Qt::RightButton)
        emit contextMenuRequested(t->index(), e->globalPosition().toPoint());
}

// Opens the tile after the interval has run out, not at the second press. The count is reset
// before the signal so that the receiver's work starts from a fresh count.
void TileGrid::doubleClickTimeout()
{
    const int clicks = m_clicks;
    m_clicks = 0;
    if (clicks > 1 && tile(m_selected))
        emit openRequested(m_selected);
}

void TileGrid::keyPressEvent(QKeyEvent *e)
{
    if (m_views.isEmpty()) {
        QScrollArea::keyPressEvent(e);
        return;
    }
    const bool grab = m_style == FrameStyle::Grab;
    auto arrow = [&](gridlayout::NavKey key) {
        // Arrows do nothing while several tiles are selected.
        if (!m_multi.isEmpty())
            return;
        const auto r = gridlayout::navigate(key, m_selected, int(m_tiles.size()),
                                            m_options.geometry.perRow, grab);
        // A grabbed tile is moved by the receiver, so the selection isn't changed here.
        if (r.move) {
            emit reorderRequested(m_selected, int(key));
            return;
        }
        select(r.index, m_style);
        emit tileSelected(r.index);
    };
    switch (e->key()) {
    case Qt::Key_Backspace:
        emit upRequested();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (e->modifiers() & Qt::ControlModifier)
            emit openRequested(m_selected);
        else
            setFrameStyle(grab ? FrameStyle::Normal : FrameStyle::Grab);
        break;
    case Qt::Key_Left:
        arrow(gridlayout::NavKey::Left);
        break;
    case Qt::Key_Right:
        arrow(gridlayout::NavKey::Right);
        break;
    case Qt::Key_Up:
        arrow(gridlayout::NavKey::Up);
        break;
    case Qt::Key_Down:
        arrow(gridlayout::NavKey::Down);
        break;
    case Qt::Key_Delete:
        emit deleteRequested(m_selected);
        break;
    case Qt::Key_F2:
        emit renameRequested(m_selected);
        break;
    case Qt::Key_Menu:
    case Qt::Key_F12:
        // F12 needs Shift to open the menu; alone it is accepted without effect.
        if (e->key() == Qt::Key_Menu || (e->modifiers() & Qt::ShiftModifier)) {
            if (MenuItemView *t = tile(m_selected)) {
                emit contextMenuRequested(m_selected, t->mapToGlobal(t->rect().center()));
                // The grab style ends with the menu, so the next arrow key moves the selection
                // again.
                setFrameStyle(FrameStyle::Normal);
            }
        }
        break;
    default:
        QScrollArea::keyPressEvent(e);
        // Skips the accept below, leaving the base class's decision about the key in force.
        return;
    }
    e->accept();
}

void TileGrid::wheelEvent(QWheelEvent *e)
{
    if (e->angleDelta().y() == 0) {
        QScrollArea::wheelEvent(e);
        return;
    }
    const gridlayout::WheelScroll step = gridlayout::wheelScroll(
        m_wheelCarry, e->angleDelta().y(), m_rowStep, m_options.scrollSpeed, m_wheelBoost);
    // What this turn of the wheel left over is handed to the next one, so fine wheel steps add up.
    m_wheelCarry = step.carry;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() - step.pixels);
    // The band's origin is held in the grid's own coordinates: it stays
    // on its place while the grid scrolls, and the band follows.
    if (m_banding)
        bandTo(m_lastGlobal);
    else if (m_dragging)
        dragTo(m_lastGlobal);
    e->accept();
}

bool TileGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content || watched == m_empty) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            // A left press on the empty-folder label starts no band, as there is nothing to
            // select.
            if (me->button() == Qt::LeftButton && watched == m_content) {
                setFocus(Qt::MouseFocusReason);
                bandPress(me);
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_banding) {
                bandMove(static_cast<QMouseEvent *>(event));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                emit backgroundMenuRequested(me->globalPosition().toPoint() +
                                             QPoint(kMenuOffset, 0));
                return true;
            }
            if (m_banding) {
                bandRelease(me);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TileGrid::setTint(int index, bool tinted)
{
    if (index < 0 || index >= m_tinted.size() || m_tinted[index] == tinted)
        return;
    m_tinted[index] = tinted;
    // A tile without a widget just stores the flag; showView applies it when the widget is built.
    if (MenuItemView *t = m_tiles[index]) {
        QPalette p = t->palette();
        p.setColor(QPalette::Window,
                   tinted ? QColor(kBandTint) : m_content->palette().color(QPalette::Window));
        t->setPalette(p);
    }
}

void TileGrid::bandPress(QMouseEvent *e)
{
    bool proceed = true;
    emit confirmBeforeUse(&proceed);
    if (!proceed)
        return;
    m_banding = true;
    m_bandCtrl = e->modifiers() & Qt::ControlModifier;
    // In the content's coordinates, so it stays on the same tile while the grid scrolls.
    m_bandOrigin = e->position().toPoint();
    m_lastGlobal = e->globalPosition().toPoint();
    m_band->setGeometry(QRect(m_bandOrigin, QSize(1, 1)));
    m_band->show();
    m_band->raise();
    m_scrollTimer.start();
}

void TileGrid::bandMove(QMouseEvent *e)
{
    // Read again on each move, so Ctrl can be pressed or let go in the middle of a band.
    m_bandCtrl = e->modifiers() & Qt::ControlModifier;
    bandTo(e->globalPosition().toPoint());
}

// Compares the tiles under the band with the multi-selection and toggles just the differences. If
// 2 and 5 are selected and the band touches 5 and 6, then 6 is added and 2 removed; with Ctrl 2
// stays.
void TileGrid::bandTo(const QPoint &global)
{
    m_lastGlobal = global;
    // Normalized because the band may be drawn upwards or to the left.
    const QRect band = QRect(m_bandOrigin, m_content->mapFromGlobal(global)).normalized();
    m_band->setGeometry(band);
    // Taken before the loop, as toggling reorders m_multi while it runs.
    QVector<bool> chosen(m_views.size(), false);
    for (int i : std::as_const(m_multi))
        chosen[i] = true;
    for (int i = 0; i < m_views.size(); ++i) {
        const bool hit = tileRect(i).intersects(band);
        if (hit && !chosen[i]) {
            toggleMultiSelection(i);
            setTint(i, true);
            m_selected = i;
            emit tileSelected(i);
        } else if (!hit && chosen[i] && !m_bandCtrl) {
            toggleMultiSelection(i);
            setTint(i, false);
        }
    }
    m_band->raise();
}

void TileGrid::bandRelease(QMouseEvent *)
{
    m_banding = false;
    m_scrollTimer.stop();
    m_band->hide();
    // The tint lasts as long as the band; the multi-selection and its blue frames stay.
    for (int i = 0; i < m_tinted.size(); ++i)
        setTint(i, false);
}
