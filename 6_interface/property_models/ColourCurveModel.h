#pragma once
// The curves of the colour curves view: the four tone curves of the edited preset (0 white,
// 1 red, 2 green, 3 blue) as splines for drawing, and as curve 4 a dashed grey diagonal from
// (0, 0) to (1, 1) for reference. The view's point edits become one command each, which replaces
// the whole point list of the curve: at most 9 points, x and y within 0 to 1 and each x at least
// 0.062 beyond the one before, so an added or moved point is clamped between its neighbours.
// The moves of one point that follow each other within one second (on the model's clock) share a
// merge key, so one drag is one undo step; a pause or another point starts the next.
//
// The model edits its copy before the command runs, so the view follows at once; a refused
// command brings the copy back to the stored curve. The reference diagonal cannot be edited, and
// a point index outside the curve is ignored. Main thread only.

#include "property_models/PropertyModelRoles.h"
#include "vortan_widgets/AbstractCurveModel.h"

#include "os/threads/ClockTimer.h"
#include "vortan_core/CubicSplineCurve.h"

#include <array>

struct ColourCurves;

class ColourCurveModel : public AbstractCurveModel, public ColourCurveModelRole
{
    Q_OBJECT

public:
    static constexpr unsigned ReferenceCurve = 4;
    static constexpr unsigned CurveCount = 5;
    static constexpr int DragPauseMs = 1000;

    explicit ColourCurveModel(QObject *parent, WaitClock &clock = systemWaitClock());
    ~ColourCurveModel() override;

    unsigned curveCount() const override { return CurveCount; }
    // An empty curve for an index above 4.
    CubicSplineCurve curve(unsigned index) const override;
    // Invalid for an index above 4.
    QColor curveColour(unsigned index) const override;
    // No pen for an index above 4.
    Qt::PenStyle curvePenStyle(unsigned index) const override;
    int addPoint(unsigned curve, const QPointF &position) override;
    void movePoint(unsigned curve, unsigned point, const QPointF &position) override;
    bool removePoint(unsigned curve, unsigned point) override;

    // Takes every preset curve that differs from the model's copy and announces it.
    void setCurves(const ColourCurves &curves);
    // Reads the committed edited preset; nothing without one.
    void refresh();
    void projectOpened() override { refresh(); }
    // The new state of the edited preset; nothing for another class.
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;

    quint32 mergeKey() const { return m_mergeKey; }
    bool isDragging() const { return m_dragging; }

private:
    // The command of the curve's points; false (the stored curve read back) when refused.
    bool submit(unsigned curve, quint32 mergeKey);
    void endDrag();

    // Indexed by the ColourCurves curve numbers.
    std::array<CubicSplineCurve, 4> m_curves;
    CubicSplineCurve m_reference;
    quint32 m_mergeKey = 0;
    bool m_dragging = false;
    unsigned m_dragCurve = 0;
    unsigned m_dragPoint = 0;
    ClockTimer m_dragTimer;
};
