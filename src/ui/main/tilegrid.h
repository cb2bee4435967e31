// The icon grid ScrollBox2: one tile (MenuItemView) per child of the folder
// shown, the selection frame in its normal and grab styles, the blue frames of
// the multi-selection, the rubber band, the live drag, the double click and
// the keys. Tile widgets are built when they come into view (or are asked
// for), and a new set of tiles reuses the widgets of the tiles it keeps.
#pragma once

#include "document/tilebuilder.h"
#include "grid/gridlayout.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVector>

class TileGrid;

// One tile: a frame holding the picture and the caption.
class MenuItemView : public QFrame
{
    Q_OBJECT
public:
    MenuItemView(TileGrid *grid, QWidget *parent, int index);
    int index() const { return m_index; }
    void setIndex(int index);
    QLabel *picture() const { return m_picture; }
    QLabel *caption() const { return m_caption; }
    int position = 0;
    ElementKind kind = ElementKind::Item;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TileGrid *m_grid;
    int m_index;
    QLabel *m_picture;
    QLabel *m_caption;
    friend class TileGrid;
    // What the widget shows, to tell whether a new view changes it.
    QString m_shownCaption;
    QString m_shownHint;
    qint64 m_shownImage = 0;
    int m_shownStamp = -1;
};

struct GridOptions
{
    GridGeometry geometry; // icon size, spacing, icons per row
    bool automaticSize = false;
    bool automaticPerRow = false;
    bool border = false; // lowered bevel around tiles
    QString captionFont = QStringLiteral("Times New Roman");
    int captionFontSize = 8;
    int scrollSpeed = 5; // wheel speed: 5 scrolls one row of tiles per notch
};

class TileGrid : public QScrollArea
{
    Q_OBJECT
public:
    enum class FrameStyle { Normal, Grab };
    static constexpr int kDoubleClickMs = 300;
    static constexpr QRgb kBandTint = 0x8080D0; // 13664384 as 0x00BBGGRR

    explicit TileGrid(QWidget *parent = nullptr);

    GridOptions &options() { return m_options; }
    const GridGeometry &geometry() const { return m_options.geometry; }

    // Replaces every tile (a scan finished). The empty label shows when
    // there is no tile and emptyText is not empty.
    void setTiles(const QVector<TileView> &tiles, const QString &emptyText);
    void clearTiles();
    // One tile shows a new picture (its caption and place stay).
    void updateView(int index, const TileView &view);
    // Adds one tile after the others (a new item), scrolled to the bottom.
    void appendTile(const TileView &view);
    int count() const { return int(m_views.size()); }
    // The widget of a tile, built when it was not yet.
    MenuItemView *tile(int index) const;
    // The tile's place in the grid (also for a tile whose widget is not built).
    QRect tileRect(int index) const;
    // Tiles whose widgets exist (the visible ones and those asked for).
    int builtCount() const;
    // The tile's whole caption, as its lines on screen may show it elided.
    QString captionText(int index) const { return m_views.value(index).caption; }

    // Selection.
    void select(int index, FrameStyle style);
    int selectedIndex() const { return m_selected; }
    FrameStyle frameStyle() const { return m_style; }
    bool frameVisible() const;
    const QVector<int> &multiSelection() const { return m_multi; }
    void clearMultiSelection();
    void toggleMultiSelection(int index);
    void setFrameStyle(FrameStyle style);

    void scrollIntoView(int index);
    QLabel *emptyLabel() const { return m_empty; }
    // Wheel steps are multiplied by this (5 while text is selected in the pane).
    void setWheelBoost(int factor) { m_wheelBoost = factor; }

signals:
    // A tile was selected (press, key, rubber band).
    void tileSelected(int index);
    // Double click or Ctrl+Enter.
    void openRequested(int index);
    void upRequested();
    void contextMenuRequested(int index, const QPoint &globalPos);
    void backgroundMenuRequested(const QPoint &globalPos);
    void deleteRequested(int index);
    // An arrow key in grab style: move the element one place or one row.
    void reorderRequested(int index, int navKey);
    // A dragged tile was let go where the others made room: index from
    // goes to index to (the one text change of the drag).
    void dragReorderRequested(int from, int to);
    void renameRequested(int index);
    // Asked before a press acts; the handler sets *proceed to false to stop.
    void confirmBeforeUse(bool *proceed);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class MenuItemView;
    void tilePress(MenuItemView *tile, QMouseEvent *e);
    void tileRelease(MenuItemView *tile, QMouseEvent *e);
    void tileMove(MenuItemView *tile, QMouseEvent *e);
    MenuItemView *buildTile(int index) const;
    void showView(MenuItemView *t, const TileView &view) const;
    void layoutTiles();
    void measureCaptions();
    void buildVisible();
    int slotOf(int index) const;
    int tileAtSlot(int slot) const;
    QRect slotRect(int slot, int index) const;
    void dragTo(const QPoint &globalPos);
    void autoScroll();
    void endDrag();
    void placeFrame();
    void bandPress(QMouseEvent *e);
    void bandMove(QMouseEvent *e);
    void bandTo(const QPoint &globalPos);
    void bandRelease(QMouseEvent *e);
    void doubleClickTimeout();
    void setTint(int index, bool tinted);

    GridOptions m_options;
    QWidget *m_content;
    QVector<TileView> m_views;
    QVector<QStringList> m_captionLines;
    QHash<QString, QStringList> m_captionCache; // lines of each caption at the current size
    QVector<int> m_captionHeights;
    QVector<bool> m_tinted;
    int m_rowStep = 0; // the tallest tile's height + 5
    QFont m_captionFont;
    int m_stamp = 0; // grows whenever the tile size or caption font changes
    QString m_stampKey;
    mutable QVector<MenuItemView *> m_tiles; // null until built
    QFrame *m_frame;                         // the single selection frame
    QVector<QFrame *> m_multiFrames;
    QVector<int> m_multi;
    QFrame *m_band;            // Sh2
    QLabel *m_empty;           // Label13
    QTimer m_doubleClickTimer; // Timer1: turns two clicks into a double click
    int m_clicks = 0;
    int m_selected = -1;
    FrameStyle m_style = FrameStyle::Normal;
    bool m_banding = false;
    bool m_bandCtrl = false;
    QPoint m_bandOrigin;
    bool m_swallowRelease = false;
    int m_wheelBoost = 1;
    qint64 m_wheelCarry = 0; // wheel turn below a pixel, kept for the next
    // Dragging a tile: where it was pressed, where in the tile, and the
    // index it would land at now (the other tiles make room there).
    bool m_mouseDown = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_grip;
    int m_dragFrom = -1;
    int m_dropAt = -1;
    QPoint m_lastGlobal;  // the pointer, for scrolling without a move
    QTimer m_scrollTimer; // scrolls while a drag or the band is near an edge
};
