#pragma once
// The rotation handle of the canvas: a pivot (the anchor), drawn as a cross in a ring, and a round
// handle 40 screen pixels from it in the direction of the angle. Dragging the anchor moves the
// pivot, snapped like other canvas drags; dragging the handle turns the angle in steps of 5
// degrees (1 with Shift; 90 on platforms that rotate by quarter turns). The tool edits nothing:
// the scene feeds it input while it is visible, paints it in the foreground and reacts to its
// signals. Sizes are screen pixels, turned into scene units by the view scale s the caller
// passes. Angles are degrees in (-180, 180], 0 pointing up, positive clockwise. GUI thread only.

#include <QObject>
#include <QPointF>

class CanvasScenePrivate;
class PlatformDefinition;
class QPainter;

class RotateTool : public QObject
{
    Q_OBJECT

public:
    enum State {
        Idle = 0,
        AnchorHover = 1,
        HandleHover = 2,
        MovingAnchor = 3,
        Rotating = 4,
    };
    Q_ENUM(State)

    static constexpr double HandleDistance = 40;
    static constexpr double HitRadius = 10;

    // The owner snaps anchor drags; it may be null (no snapping).
    explicit RotateTool(CanvasScenePrivate *owner);
    ~RotateTool() override;
    RotateTool(const RotateTool &) = delete;
    RotateTool &operator=(const RotateTool &) = delete;

    State state() const { return m_state; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    QPointF anchorPos() const { return m_anchor; }
    void setAnchorPos(const QPointF &anchor);
    double angle() const { return m_angle; }
    void setAngle(double degrees);
    int rotationSupport() const { return m_rotationSupport; }
    // 0 no rotation, 1 quarter turns, 2 any angle.
    void setRotationSupport(int support);
    void setPlatformDefinition(const PlatformDefinition &definition);

    // The handle's scene position at view scale s.
    QPointF handlePosition(double s) const;
    // The press is consumed (true) on a hovered anchor or handle, and for every button but the left.
    bool mousePress(const QPointF &scenePos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, double s);
    bool mouseMove(const QPointF &scenePos, Qt::KeyboardModifiers modifiers, double s);
    void mouseRelease(const QPointF &scenePos, Qt::MouseButton button, double s);
    void reset();
    // Drawn in scene coordinates; the view scale is the painter's.
    void paint(QPainter &painter) const;

signals:
    void stateChanged(RotateTool::State oldState, RotateTool::State newState);
    void anchorPosChanged(const QPointF &anchor);
    void angleChanged(double degrees);
    void editingAngleFinished();

private:
    void setState(State state);
    void updateHover(const QPointF &scenePos, double s);

    CanvasScenePrivate *m_owner;
    State m_state = Idle;
    int m_rotationSupport = 2;
    bool m_visible = false;
    QPointF m_anchor;
    double m_angle = 0;
    double m_angleRadians = 0;
    QPointF m_grabOffset;
    QPointF m_dragHandle;
};
