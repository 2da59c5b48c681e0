/*
 * Moves the scroll bars of an area on a repeating timer, with a step that depends on where the
 * pointer is. Between start and stop each timer event leads to tick, which reads the pointer,
 * computes both new values through scrolledValue and stepAt, and applies them. The active
 * directions and the timer id are the shared state: clearing the last direction in stop also ends
 * the timer.
 */
#include "vortan_widgets/AutoScrollController.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int ZoneMargin = 16;
constexpr int RampDistance = 64;
constexpr int MinimumStep = 16;
constexpr int MaximumStep = 64;
constexpr int TickMs = 50;

// The new value of one scroll bar for a pointer coordinate p on a viewport side of `length`.
int scrolledValue(int value, int p, int length)
{
    // With a length of 200, p = 10 gives value - 16 and p = -32 gives value - 40. The near edge is
    // tested first, so it wins where both margins overlap in a very small viewport.
    if (p < ZoneMargin)
        return value - AutoScrollController::stepAt(std::max(0, -p));
    // The last pixel is length - 1: with a length of 200 the far zone begins at 183, and p = 215
    // is 16 pixels outside, a step of 28.
    if (p >= (length - 1) - ZoneMargin)
        return value + AutoScrollController::stepAt(std::max(0, p - (length - 1)));
    return value;
}

} // namespace

AutoScrollController::AutoScrollController(QAbstractScrollArea *area, QObject *parent) : QObject(parent), m_area(area)
{ }

int AutoScrollController::stepAt(int distance)
{
    // The cap holds the step at its maximum from 64 pixels on; a distance of 32 gives 48 * 0.5 +
    // 16 = 40.
    const double ramp = std::min(1.0, double(distance) / RampDistance);
    return int((MaximumStep - MinimumStep) * ramp + MinimumStep);
}

bool AutoScrollController::isInScrollZone(const QPoint &pos) const
{
    if (!m_enabled || !m_area)
        return false;
    const QWidget *viewport = m_area->viewport();
    const int w = viewport->width();
    const int h = viewport->height();
    return pos.x() < ZoneMargin || pos.x() >= (w - 1) - ZoneMargin || pos.y() < ZoneMargin ||
        pos.y() >= (h - 1) - ZoneMargin;
}

void AutoScrollController::start(Qt::Orientations directions)
{
    if (!m_enabled)
        return;
    // A running timer is kept, so repeated calls during a drag do not put off the next tick.
    if (m_timerId == 0)
        m_timerId = startTimer(TickMs, Qt::CoarseTimer);
    m_directions = directions;
}

void AutoScrollController::stop(Qt::Orientations directions)
{
    m_directions &= ~directions;
    if (m_directions == Qt::Orientations() && m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void AutoScrollController::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        stop(Qt::Horizontal | Qt::Vertical);
}

void AutoScrollController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QObject::timerEvent(event);
        return;
    }
    tick();
}

void AutoScrollController::tick()
{
    if (!m_area) {
        stop(Qt::Horizontal | Qt::Vertical);
        return;
    }
    QWidget *viewport = m_area->viewport();
    // The cursor is read afresh on each tick, so scrolling goes on while the mouse rests and sends
    // no move events.
    const QPoint p = viewport->mapFromGlobal(QCursor::pos());
    QScrollBar *horizontal = m_area->horizontalScrollBar();
    QScrollBar *vertical = m_area->verticalScrollBar();
    const int h = horizontal->value();
    const int v = vertical->value();
    const int newH = (m_directions & Qt::Horizontal) ? scrolledValue(h, p.x(), viewport->width()) : h;
    const int newV = (m_directions & Qt::Vertical) ? scrolledValue(v, p.y(), viewport->height()) : v;
    // An unchanged value means the direction is inactive or the pointer has left its zone;
    // scrolling that way again needs a new start.
    if (newH == h)
        stop(Qt::Horizontal);
    if (newV == v)
        stop(Qt::Vertical);
    if (newH == h && newV == v)
        return;
    if (newH != h)
        horizontal->setValue(newH);
    if (newV != v)
        vertical->setValue(newV);
    // Sent after both bars have been set, so receivers already find the area scrolled.
    emit scrolled(QPoint(newH - h, newV - v));
}
