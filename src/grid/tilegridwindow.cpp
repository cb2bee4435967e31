/*
 * Shows the tiles as child widgets of a scrolled content widget and turns mouse and key input into
 * signals; opening, deleting and reordering are left to whoever receives them. Tiles hand their
 * mouse events to the grid, while an event filter catches those on the empty area, where a rubber
 * band can start. The selected index, the multi-selection and the frame style are shared by all
 * input paths. The single selection frame and the multi-selection frames exclude each other, and
 * sizes come from the current options whenever tiles are built or laid out.
 */
#include "grid/tilegridwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The new-item menu opens this far right of the press.
constexpr int kMenuOffset = 15;

QString frameSheet(TileGrid::FrameStyle style)
{
    return style == TileGrid::FrameStyle::Grab
               ? QStringLiteral("QFrame { border: 3px solid red; background: transparent; }")
               : QStringLiteral("QFrame { border: 1px dotted black; background: transparent; }");
}

} // namespace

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
    // The pixmap is stretched to the label, which makeTile sizes to the icon size, so an image of
    // another size still fills the square.
    m_picture->setScaledContents(true);
    // Clicks on the picture reach the frame.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setWordWrap(true);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // setTint changes the palette's Window colour, which is painted only when the background is
    // filled automatically.
    setAutoFillBackground(true);
}

// Qt sends the moves and the release to the widget that took the press, so all three handlers pass
// the same tile to the grid during a drag.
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
    // layoutTiles sets the content's size itself; a resizable widget would be resized by the
    // scroll area instead.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    m_content->setObjectName(QStringLiteral("gridContent"));
    m_content->setAutoFillBackground(true);
    // Presses between the tiles arrive at the content widget, not at the grid, and are picked up
    // in eventFilter.
    m_content->installEventFilter(this);
    m_content->resize(300, 300);

    m_frame->setObjectName(QStringLiteral("SelectionFrame"));
    // The frame lies on top of the selected tile and would otherwise take the clicks meant for it.
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->setStyleSheet(frameSheet(FrameStyle::Normal));
    m_frame->hide();

    m_band->setObjectName(QStringLiteral("Sh2"));
    m_band->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_band->setStyleSheet(QStringLiteral("QFrame { border: 1px dashed #303030; background: transparent; }"));
    m_band->hide();

    m_empty->setObjectName(QStringLiteral("Label13"));
    m_empty->setGeometry(10, 30, 280, 295);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->installEventFilter(this);
    m_empty->hide();

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    // One shot per series of clicks: tilePress starts it on the first press, and the timeout
    // judges how many were counted.
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(kDoubleClickMs);
    connect(&m_timer1, &QTimer::timeout, this, &TileGrid::doubleClickTimeout);
}

MenuItemView *TileGrid::tile(int index) const
{
    // Null for an index outside the list, including -1 for no selection; other methods use this as
    // their validity check.
    return index >= 0 && index < m_tiles.size() ? m_tiles[index] : nullptr;
}

void TileGrid::clearTiles()
{
    // The multi-selection holds tile indexes, which mean nothing once the list is emptied. The
    // tiles are deleted at once, so no pointer to one may be used after this call.
    clearMultiSelection();
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_selected = -1;
    m_frame->hide();
    m_empty->hide();
}

void TileGrid::setTiles(const QVector<TileView> &views, const QString &emptyText)
{
    clearTiles();
    const int s = m_options.geometry.iconSize;
    QFont font(m_options.captionFont);
    font.setPointSize(captionFontSize(s, m_options.captionFontSize));
    const QFontMetrics fm(font);

    // With updates off, the tiles are created, placed and shown without intermediate repaints.
    m_content->setUpdatesEnabled(false);
    for (const TileView &v : views)
        m_tiles.append(makeTile(v, font, fm));
    layoutTiles();
    // Children added to a parent that is already visible stay hidden until shown; by now they have
    // their positions.
    for (MenuItemView *t : std::as_const(m_tiles))
        t->show();
    m_content->setUpdatesEnabled(true);

    if (m_tiles.isEmpty() && !emptyText.isEmpty()) {
        m_empty->setText(emptyText);
        m_empty->show();
        m_empty->raise();
    }
}

MenuItemView *TileGrid::makeTile(const TileView &v, const QFont &font, const QFontMetrics &fm)
{
    const int s = m_options.geometry.iconSize;
    // The index is the current length of the list, so a caller has to append each tile before
    // making the next one.
    auto *t = new MenuItemView(this, m_content, int(m_tiles.size()));
    t->position = v.position;
    t->kind = v.kind;
    t->setFrameStyle(m_options.border ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    t->picture()->setPixmap(QPixmap::fromImage(v.image));
    t->picture()->setGeometry(3, 3, s, s);
    t->picture()->setToolTip(v.hint);
    t->setToolTip(v.hint);
    t->caption()->setFont(font);
    t->caption()->setText(v.caption);
    // The height comes from wrapping the text at the icon width. With size 72 and a caption 30
    // high, the tile becomes 78 by 105.
    const int captionHeight =
        fm.boundingRect(QRect(0, 0, s, 10000), Qt::AlignHCenter | Qt::TextWordWrap, v.caption)
            .height();
    t->caption()->setGeometry(1, s + 3, s, captionHeight);
    t->resize(s + 6, s + 3 + captionHeight);
    return t;
}

void TileGrid::appendTile(const TileView &view)
{
    QFont font(m_options.captionFont);
    font.setPointSize(captionFontSize(m_options.geometry.iconSize, m_options.captionFontSize));
    MenuItemView *t = makeTile(view, font, QFontMetrics(font));
    m_tiles.append(t);
    m_empty->hide();
    layoutTiles();
    t->show();
    // Drops a click series in progress, so its timeout cannot open a tile after the list has
    // changed.
    m_clicks = 0;
    m_timer1.stop();
    // Read after layoutTiles, because resizing the content is what changes the scroll range.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TileGrid::layoutTiles()
{
    const GridGeometry &g = m_options.geometry;
    // The first tile's height sets the row step for the whole grid; 0 stands in when there are no
    // tiles to place.
    const int firstHeight = m_tiles.isEmpty() ? 0 : m_tiles.first()->height();
    const QVector<QPoint> points = gridlayout::placeTiles(int(m_tiles.size()), g, firstHeight);
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->move(points[i]);
        right = std::max(right, m_tiles[i]->geometry().right());
        bottom = std::max(bottom, m_tiles[i]->geometry().bottom());
    }
    // The content is kept at least as large as the viewport, so presses anywhere in the visible
    // empty area reach it and can start a band.
    const int width = std::max({viewport()->width(), right + 10,
                                g.perRow * g.iconSize + (g.gap + 10) * g.perRow + 10});
    m_content->resize(width, std::max(viewport()->height(), bottom + 20));
    // Needed after the tiles have moved, since the selection frame is a separate widget that does
    // not follow its tile.
    placeFrame();
}

void TileGrid::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    layoutTiles();
}

void TileGrid::placeFrame()
{
    MenuItemView *t = tile(m_selected);
    // A multi-selection has its own frames, so the single frame stays hidden while one exists.
    if (!t || !m_multi.isEmpty()) {
        m_frame->hide();
        return;
    }
    const int s = m_options.geometry.iconSize;
    // Covers the picture and leaves the caption outside: 77 by 77 pixels for size 72.
    m_frame->setGeometry(t->x(), t->y(), s + 5, s + 5);
    m_frame->setStyleSheet(frameSheet(m_style));
    m_frame->show();
    m_frame->raise();
}

bool TileGrid::frameVisible() const
{
    return m_frame->isVisible();
}

void TileGrid::select(int index, FrameStyle style)
{
    // An invalid index leaves the old selection in place, so passing -1 does not clear it.
    if (!tile(index))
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
    if (MenuItemView *t = tile(index))
        ensureWidgetVisible(t, 0, 10);
}

void TileGrid::clearMultiSelection()
{
    // The two lists run in parallel: the same position means the same tile, and every change has
    // to be made to both.
    qDeleteAll(m_multiFrames);
    m_multiFrames.clear();
    m_multi.clear();
}

void TileGrid::toggleMultiSelection(int index)
{
    MenuItemView *t = tile(index);
    if (!t)
        return;
    const int at = int(m_multi.indexOf(index));
    if (at >= 0) {
        // The last entry takes the freed place; the others keep theirs.
        delete m_multiFrames[at];
        // Removing tile 4 from 4, 7, 9 gives 9, 7, so the order is not the order of choosing. For
        // the last entry the assignment changes nothing.
        m_multi[at] = m_multi.last();
        m_multiFrames[at] = m_multiFrames.last();
        m_multi.removeLast();
        m_multiFrames.removeLast();
    } else {
        const int s = m_options.geometry.iconSize;
        auto *f = new QFrame(m_content);
        f->setObjectName(QStringLiteral("multiFrame"));
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        f->setStyleSheet(QStringLiteral("QFrame { border: 3px solid blue; background: transparent; }"));
        f->setGeometry(t->x(), t->y(), s + 6, s + 6);
        f->show();
        f->raise();
        m_multi.append(index);
        m_multiFrames.append(f);
    }
    // Applies to switching off as well: after the last tile is toggled off, the single frame stays
    // hidden until placeFrame runs again.
    m_frame->hide();
}

void TileGrid::tilePress(MenuItemView *t, QMouseEvent *e)
{
    // A right press on the caption asks for a new item, as on the empty
    // grid; the tile itself is not chosen by it.
    if (e->button() == Qt::RightButton
        && t->caption()->geometry().contains(e->position().toPoint())) {
        // Without this the release of the same press would also ask for the tile's own context
        // menu.
        m_swallowRelease = true;
        emit backgroundMenuRequested(e->globalPosition().toPoint() + QPoint(kMenuOffset, 0));
        return;
    }
    bool proceed = true;
    // Receivers answer through the pointer to this local variable, so they must be connected
    // directly; a queued call would run too late.
    emit confirmBeforeUse(&proceed);
    if (!proceed) {
        // Only a left release is swallowed. After a refused right press, the release still asks
        // for the context menu.
        m_swallowRelease = e->button() == Qt::LeftButton;
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int i = t->index();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const Qt::MouseButton b = e->button();
    // Ctrl with the left button toggles the tile. A right press with Ctrl, or on a tile already in
    // the multi-selection, keeps the set so that a menu can act on it. Other presses drop the set
    // and choose this tile alone.
    if (!ctrl || b != Qt::LeftButton) {
        if (b != Qt::RightButton || (!m_multi.contains(i) && !ctrl)) {
            clearMultiSelection();
            // A left press on the tile already framed in grab style returns it to normal. Another
            // tile, another button or a hidden frame gives grab style.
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
    // The tile is still read below, so it must outlive whatever receivers do with this signal.
    emit tileSelected(i);
    m_mouseDown = b == Qt::LeftButton && !ctrl;
    m_dragging = false;
    // Kept in global coordinates, because the tile moves under the pointer and its local
    // coordinates move with it.
    m_pressPos = e->globalPosition().toPoint();
    m_home = t->pos();
    if (b == Qt::LeftButton && !ctrl) {
        // Later presses do not restart the timer, so the whole series has to fall within one
        // interval that starts at the first press.
        if (m_clicks == 0)
            m_timer1.start();
        ++m_clicks;
    }
}

void TileGrid::tileMove(MenuItemView *t, QMouseEvent *e)
{
    if (!m_mouseDown || !m_multi.isEmpty() || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint delta = e->globalPosition().toPoint() - m_pressPos;
    // The threshold applies only until the drag begins; afterwards the tile can also be brought
    // back close to its start.
    if (!m_dragging && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    // The tile follows the pointer; the drop decides where it goes.
    m_dragging = true;
    // A drag does not count as a click; the timer may still fire, but it then finds 0.
    m_clicks = 0;
    t->move(m_home + delta);
    t->raise();
    m_frame->hide();
}

int TileGrid::dragHit(const MenuItemView *dragged) const
{
    const int s = m_options.geometry.iconSize;
    // Half the icon size is the overlap needed on both axes. With size 72 a tile counts as hit
    // while the offset is at most 36 pixels each way. If several qualify, the lowest index wins.
    const int h = int(std::nearbyint(s / 2.0));
    const QPoint p = dragged->pos();
    for (const MenuItemView *t : m_tiles) {
        if (t == dragged)
            continue;
        const QPoint q = t->pos();
        if (p.x() + s >= q.x() + h && p.x() + h <= q.x() + s && p.y() + s >= q.y() + h
            && p.y() + h <= q.y() + s)
            return t->index();
    }
    return -1;
}

void TileGrid::tileRelease(MenuItemView *t, QMouseEvent *e)
{
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    if (m_mouseDown && m_dragging) {
        m_mouseDown = false;
        m_dragging = false;
        const int target = dragHit(t);
        // The tile goes back to its slot before the signal, so receivers find the grid in its
        // laid-out order. A drop that hits no tile ends here as a cancelled drag.
        t->move(m_home);
        placeFrame();
        if (target >= 0)
            emit dragReorderRequested(t->index(), target);
        return;
    }
    m_mouseDown = false;
    if (e->button() == Qt::RightButton)
        emit contextMenuRequested(t->index(), e->globalPosition().toPoint());
}

void TileGrid::doubleClickTimeout()
{
    // Copied and zeroed before the signal, so clicks made while a receiver is running start a new
    // series.
    const int clicks = m_clicks;
    m_clicks = 0;
    // The selection is checked again because the tiles may have been cleared since the press.
    if (clicks > 1 && tile(m_selected))
        emit openRequested(m_selected);
}

void TileGrid::keyPressEvent(QKeyEvent *e)
{
    // Without tiles every key goes to the scroll area, Backspace included.
    if (m_tiles.isEmpty()) {
        QScrollArea::keyPressEvent(e);
        return;
    }
    const bool grab = m_style == FrameStyle::Grab;
    auto arrow = [&](gridlayout::NavKey key) {
        if (!m_multi.isEmpty())
            return;
        const auto r = gridlayout::navigate(key, m_selected, int(m_tiles.size()),
                                            m_options.geometry.perRow, grab);
        // In grab style the selection is not changed here: the receiver gets the old index and the
        // direction as a number, 0 to 3 for left, right, up and down.
        if (r.move) {
            emit reorderRequested(m_selected, int(key));
            return;
        }
        // Also reached when the key leads nowhere; the same index is then selected and announced
        // again.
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
        // Shift+F12 works like the menu key, and the menu is asked for at the tile's centre
        // because there is no pointer position. F12 alone is consumed without effect.
        if (e->key() == Qt::Key_Menu || (e->modifiers() & Qt::ShiftModifier)) {
            if (MenuItemView *t = tile(m_selected)) {
                emit contextMenuRequested(m_selected, t->mapToGlobal(t->rect().center()));
                setFrameStyle(FrameStyle::Normal);
            }
        }
        break;
    default:
        QScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TileGrid::wheelEvent(QWheelEvent *e)
{
    // One wheel notch is 120 units. Smaller deltas, as from a touchpad, truncate to 0 and are left
    // to the base class.
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) {
        QScrollArea::wheelEvent(e);
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // The bar limits the new value to its range, so the distance really scrolled is known only by
    // comparing with this one.
    const int before = bar->value();
    bar->setValue(before - steps * m_options.scrollSpeed * m_wheelBoost);
    if (m_banding)
        m_bandOrigin.ry() -= bar->value() - before;
    e->accept();
}

bool TileGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content || watched == m_empty) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            // The empty-text label takes no left presses here, so a band starts only on the
            // content itself. Presses on tiles are handled by the tiles and do not arrive.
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
                // Asked for on release and for the label too, so an empty folder also offers the
                // new-item menu.
                emit backgroundMenuRequested(me->globalPosition().toPoint()
                                             + QPoint(kMenuOffset, 0));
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
    // The base class has to see the remaining events: it watches the content's resizes to update
    // the scroll bars.
    return QScrollArea::eventFilter(watched, event);
}

void TileGrid::setTint(MenuItemView *t, bool tinted)
{
    QPalette p = t->palette();
    // The plain colour is taken from the grid's palette, not from the tile's, which may still hold
    // the tint.
    p.setColor(QPalette::Window, tinted ? QColor(kBandTint) : palette().color(QPalette::Base));
    t->setPalette(p);
}

void TileGrid::bandPress(QMouseEvent *e)
{
    bool proceed = true;
    emit confirmBeforeUse(&proceed);
    if (!proceed)
        return;
    // An existing multi-selection is not cleared here; the first move without Ctrl drops the tiles
    // outside the band.
    m_banding = true;
    m_bandOrigin = e->position().toPoint();
    m_band->setGeometry(QRect(m_bandOrigin, QSize(1, 1)));
    m_band->show();
    m_band->raise();
}

void TileGrid::bandMove(QMouseEvent *e)
{
    // Dragging up or left gives a negative width or height, which normalized() turns into a proper
    // rectangle for the intersection test.
    const QRect band = QRect(m_bandOrigin, e->position().toPoint()).normalized();
    m_band->setGeometry(band);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    for (MenuItemView *t : std::as_const(m_tiles)) {
        const bool hit = t->geometry().intersects(band);
        const bool chosen = m_multi.contains(t->index());
        // The toggle runs only where band and set disagree, so it acts as a plain add or remove
        // and repeated moves do not flicker.
        if (hit && !chosen) {
            toggleMultiSelection(t->index());
            setTint(t, true);
            m_selected = t->index();
            emit tileSelected(t->index());
        } else if (!hit && chosen && !ctrl) {
            toggleMultiSelection(t->index());
            setTint(t, false);
        }
    }
    // Newly chosen tiles raise their own frames, which would otherwise cover the band.
    m_band->raise();
}

void TileGrid::bandRelease(QMouseEvent *)
{
    m_banding = false;
    m_band->hide();
    // The tint lasts only for the drag; the chosen tiles and their blue frames remain.
    for (MenuItemView *t : std::as_const(m_tiles))
        setTint(t, false);
}
