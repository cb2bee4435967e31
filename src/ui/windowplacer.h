// Places the editor's windows as a desktop user expects: a window opens
// where it was last closed, is never larger than the screen's work area nor
// outside it, and comes to the front above the window that opened it.
// Installed once on the application; it watches every window of ours (their
// object names start with "TForm" or "TSVGForm") as they are shown and hidden.
#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <optional>

class QWidget;

namespace windowplacement {

// The geometry a window of wanted geometry gets in the work area avail: as
// large as wanted but no larger than avail (never below minimum), moved
// inside avail.
QRect fitted(const QRect &wanted, const QSize &minimum, const QRect &avail);

} // namespace windowplacement

class WindowPlacer : public QObject
{
    Q_OBJECT
public:
    explicit WindowPlacer(QObject *parent = nullptr);

    // The work area to fit into; the window's screen's when not set (tests
    // give one, as a 1024x768 screen would).
    void setWorkArea(const std::optional<QRect> &area) { m_workArea = area; }
    // Places w now (what a Show does).
    void place(QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kFrameSettleMs = 100;
    static bool isOurs(const QWidget *w);
    void fitFrame(QWidget *w);
    QRect workAreaOf(const QWidget *w) const;

    std::optional<QRect> m_workArea;
    QHash<QString, QRect> m_closedAt; // by object name
};
