/*
 * Reacts to show and hide events seen through an application-wide event filter. A hide stores the
 * window's position and size under its object name; a show looks them up, fits them into the work
 * area, then moves and raises the window. A delayed second pass repeats the fit with the frame
 * included. The events themselves still reach the window.
 */
#include "ui/windowplacer.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace windowplacement {

QRect fitted(const QRect &wanted, const QSize &minimum, const QRect &avail)
{
    QRect g = wanted;
    // The minimum beats the work area: wanted 1200, available 1024 and minimum 1100 give a width
    // of 1100.
    g.setWidth(std::max(std::min(g.width(), avail.width()), minimum.width()));
    g.setHeight(std::max(std::min(g.height(), avail.height()), minimum.height()));
    if (g.right() > avail.right())
        g.moveRight(avail.right());
    if (g.bottom() > avail.bottom())
        g.moveBottom(avail.bottom());
    // Left and top are corrected last, so a window larger than the area keeps its top left corner
    // inside and runs over at the right and bottom.
    if (g.left() < avail.left())
        g.moveLeft(avail.left());
    if (g.top() < avail.top())
        g.moveTop(avail.top());
    return g;
}

} // namespace windowplacement

WindowPlacer::WindowPlacer(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool WindowPlacer::isOurs(const QWidget *w)
{
    // TForm1 has the prefix too but is left out, so it is neither placed nor remembered.
    if (!w || !w->isWindow() || w->objectName() == QLatin1String("TForm1"))
        return false;
    const QString name = w->objectName();
    return name.startsWith(QLatin1String("TForm")) || name.startsWith(QLatin1String("TSVGForm"));
}

QRect WindowPlacer::workAreaOf(const QWidget *w) const
{
    if (m_workArea)
        return *m_workArea;
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void WindowPlacer::place(QWidget *w)
{
    const auto known = m_closedAt.constFind(w->objectName());
    const QRect wanted = known != m_closedAt.cend() ? *known : QRect(w->pos(), w->size());
    const QSize minimum =
        w->minimumSize().expandedTo(w->layout() ? w->layout()->minimumSize() : QSize(0, 0));
    const QRect g = windowplacement::fitted(wanted, minimum, workAreaOf(w));
    if (g.size() != w->size())
        w->resize(g.size());
    w->move(g.topLeft());
    w->raise();
    w->activateWindow();
    // The window manager's frame (the title bar) is known once the window
    // is mapped: then the whole frame is fitted into the work area again.
    QTimer::singleShot(kFrameSettleMs, w, [this, w] { fitFrame(w); });
}

void WindowPlacer::fitFrame(QWidget *w)
{
    if (!w->isVisible())
        return;
    const QRect frame = w->frameGeometry();
    const QSize extra = frame.size() - w->size();
    if (extra.width() <= 0 && extra.height() <= 0)
        return;
    const QRect avail = workAreaOf(w);
    // The minimum grows by the frame's share, since here the whole frame is fitted.
    const QRect fitted = windowplacement::fitted(frame, w->minimumSize() + extra, avail);
    if (fitted == frame)
        return;
    // resize() counts without the frame, move() with it: a 1024x798 frame with a 30 pixel title
    // bar, fitted to 1024x768, leaves the window a height of 738.
    w->resize(fitted.size() - extra);
    w->move(fitted.topLeft());
}

bool WindowPlacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && isOurs(w))
            place(w);
        else if (event->type() == QEvent::Hide && isOurs(w))
            m_closedAt.insert(w->objectName(), QRect(w->pos(), w->size()));
    }
    return QObject::eventFilter(watched, event);
}
