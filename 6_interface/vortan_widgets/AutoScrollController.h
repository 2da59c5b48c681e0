#pragma once
// Scrolls a scroll area while the user drags something near or beyond its edge. The owner starts
// the directions while the pointer is in the scroll zone (16 pixels inside each edge of the
// viewport, and everything outside it) and stops them on release. Every 50 ms the active
// directions move by 16 pixels inside the zone, growing linearly to 64 pixels at 64 pixels or more
// outside the viewport; a direction whose value would not change is stopped, and the timer with
// the last one. At the end of the scroll range the bar no longer moves, but the computed value
// still differs, so the ticks go on reporting the computed step while the pointer stays outside.
//
// The area is not owned; once it is destroyed the ticks stop. Main thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QTimerEvent;

class AutoScrollController : public QObject
{
    Q_OBJECT

public:
    AutoScrollController(QAbstractScrollArea *area, QObject *parent);

    // pos in viewport coordinates; false while disabled.
    bool isInScrollZone(const QPoint &pos) const;
    // Nothing while disabled; otherwise the directions replace the active ones and the timer runs.
    void start(Qt::Orientations directions);
    // Removes the directions; the timer stops when none is left.
    void stop(Qt::Orientations directions);
    // Disabling stops both directions.
    void setEnabled(bool enabled);

    bool isEnabled() const { return m_enabled; }
    Qt::Orientations directions() const { return m_directions; }
    bool isRunning() const { return m_timerId != 0; }

    // Pixels per tick at a distance (pixels, 0 or more) beyond the viewport's edge.
    static int stepAt(int distance);

signals:
    // The computed change of the horizontal and vertical values of one tick (not clamped to the
    // scroll bars' ranges).
    void scrolled(QPoint delta);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void tick();

    QPointer<QAbstractScrollArea> m_area;
    Qt::Orientations m_directions;
    bool m_enabled = true;
    int m_timerId = 0;
};
