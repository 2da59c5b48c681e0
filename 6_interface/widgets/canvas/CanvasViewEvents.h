#pragma once
// The notices the canvas view sends synchronously to its scene: the view scrolled by itself while
// a drag held the pointer near an edge, and the pointer entered or left the view. Their types are
// registered once at start-up (RegisteredEventTypes). Main thread.

#include "appengine/state/RegisteredEventTypes.h"

#include <QEvent>
#include <QPointF>

class QGraphicsView;

// An auto-scroll tick scrolled the view by delta (scene units).
class ViewAutoScrollEvent : public QEvent
{
public:
    explicit ViewAutoScrollEvent(const QPointF &delta) : QEvent(eventType()), delta(delta) { }
    static QEvent::Type eventType() { return QEvent::Type(registeredEventTypes().viewAutoScroll); }

    const QPointF delta;
};

// The pointer entered view at scenePosition (or a scene was attached under it).
class GraphicsSceneEnterEvent : public QEvent
{
public:
    GraphicsSceneEnterEvent(QGraphicsView *view, const QPointF &scenePosition)
        : QEvent(eventType()), view(view), scenePosition(scenePosition)
    { }
    static QEvent::Type eventType() { return QEvent::Type(registeredEventTypes().graphicsSceneEnter); }

    QGraphicsView *const view;
    const QPointF scenePosition;
};

// The pointer left view.
class GraphicsSceneLeaveEvent : public QEvent
{
public:
    explicit GraphicsSceneLeaveEvent(QGraphicsView *view) : QEvent(eventType()), view(view) { }
    static QEvent::Type eventType() { return QEvent::Type(registeredEventTypes().graphicsSceneLeave); }

    QGraphicsView *const view;
};
