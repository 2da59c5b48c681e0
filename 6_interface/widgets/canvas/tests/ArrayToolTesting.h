#pragma once
// Helpers of the array tool tests: the drag project with the array tool's property model told of
// its canvas and of the 40 x 40 panel template, and scene mouse events with screen positions equal
// to scene positions (the view at 100 %). Main thread only.

#include "widgets/canvas/tests/CanvasDragProject.h"

#include "appengine/tools/ArrayToolPropertyModel.h"

#include <QGraphicsSceneMouseEvent>

#include <memory>

namespace array_tool_test {

struct ArrayProject
{
    canvas_drag_test::DragProject project;
    ArrayToolPropertyModel model{ArrayShapeStates{}};

    ArrayProject()
    {
        project.load();
        model.refresh();
        model.setFixtureTemplateKey(canvas_drag_test::DragPanelKey);
    }
    CanvasScenePrivate *record() { return &project.record(); }
    void setOrigin(const QPointF &origin)
    {
        model.setValue(ArrayToolPropertyModel::XOrigin, origin.x());
        model.setValue(ArrayToolPropertyModel::YOrigin, origin.y());
    }
    QPointF position() const
    {
        return QPointF(model.value(ArrayToolPropertyModel::XPosition).toDouble(),
                       model.value(ArrayToolPropertyModel::YPosition).toDouble());
    }
    quint32 columns() const { return model.value(ArrayToolPropertyModel::Width).toUInt(); }
    quint32 rows() const { return model.value(ArrayToolPropertyModel::Height).toUInt(); }
    double radius() const { return model.value(ArrayToolPropertyModel::Radius).toDouble(); }
};

// A scene mouse event; last positions default to the position (no movement).
inline std::unique_ptr<QGraphicsSceneMouseEvent> mouse(QEvent::Type type, const QPointF &at, Qt::MouseButton button,
                                                       Qt::MouseButtons buttons, const QPointF &last = QPointF(-1, -1),
                                                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
    const QPointF previous = last == QPointF(-1, -1) ? at : last;
    event->setScenePos(at);
    event->setScreenPos(at.toPoint());
    event->setLastScenePos(previous);
    event->setLastScreenPos(previous.toPoint());
    event->setButton(button);
    event->setButtons(buttons);
    event->setModifiers(modifiers);
    event->setAccepted(false);
    return event;
}

inline std::unique_ptr<QGraphicsSceneMouseEvent> press(const QPointF &at, Qt::MouseButton button = Qt::LeftButton,
                                                       Qt::MouseButtons held = Qt::LeftButton)
{
    return mouse(QEvent::GraphicsSceneMousePress, at, button, held);
}
inline std::unique_ptr<QGraphicsSceneMouseEvent> drag(const QPointF &at, const QPointF &from = QPointF(-1, -1),
                                                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return mouse(QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, Qt::LeftButton, from, modifiers);
}
inline std::unique_ptr<QGraphicsSceneMouseEvent> release(const QPointF &at)
{
    return mouse(QEvent::GraphicsSceneMouseRelease, at, Qt::LeftButton, Qt::NoButton);
}
// A move without buttons from `from` (screen pixels equal scene units).
inline std::unique_ptr<QGraphicsSceneMouseEvent> hoverAt(const QPointF &at, const QPointF &from)
{
    return mouse(QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, Qt::NoButton, from);
}

} // namespace array_tool_test
