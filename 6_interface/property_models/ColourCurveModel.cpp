/*
 * Keeps spline copies of the four tone curves and turns point edits into commands that carry a
 * curve's whole point list. An edit first finds the free range of x between the neighbours,
 * changes the copy and then goes through submit; a refusal makes submit read the stored curves
 * back. Changes from the project come in through refresh and activePresetChanged, and setCurves
 * announces the curves that differ. Moves also keep a drag state and a timer, which decide when
 * the merge key advances.
 */
#include "property_models/ColourCurveModel.h"

#include "property_models/ColourStageModel.h"

#include "commands/ColourCurveCommands.h"
#include "commands/CommandExecutor.h"
#include "zentavo_objects/ColourPreset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Passed by additions and removals in place of the running key, so they do not join a drag's undo
// step.
constexpr quint32 CurveNeverMerge = 0xFFFFFFFF;
constexpr double CurveSpacing = SetColourCurvesControlPointsCommand::MinimumStep;
constexpr size_t CurveMaximumPoints = SetColourCurvesControlPointsCommand::MaximumPoints;

// The lowest x the command accepts after a point at x: x + 0.062 can round to a step the command
// measures as just below 0.062, so it is moved up to the first value that passes.
double lowestAfter(double x)
{
    // With neighbours at 0 and 1 this gives about 0.062. The loop tests the same difference the
    // command measures and steps up one representable double at a time until it passes.
    double lowest = x + CurveSpacing;
    while (lowest - x < CurveSpacing)
        lowest = std::nextafter(lowest, std::numeric_limits<double>::infinity());
    return lowest;
}

// The highest x the command accepts before a point at x.
double highestBefore(double x)
{
    double highest = x - CurveSpacing;
    while (x - highest < CurveSpacing)
        highest = std::nextafter(highest, -std::numeric_limits<double>::infinity());
    return highest;
}

// The range of x between the neighbours (none: the edges 0 and 1); false when there is no room.
bool roomBetween(const SplinePoint *previous, const SplinePoint *next, double &lo, double &hi)
{
    lo = previous ? lowestAfter(previous->x) : 0.0;
    hi = next ? highestBefore(next->x) : 1.0;
    // Also keeps lo <= hi, which std::clamp requires of its callers. Neighbours at 0.4 and 0.5
    // give lo 0.462 and hi 0.438, so nothing fits; a previous point at 0.97 gives lo 1.032, beyond
    // the right edge.
    return lo <= 1.0 && hi >= 0.0 && lo <= hi;
}

} // namespace

ColourCurveModel::ColourCurveModel(QObject *parent, WaitClock &clock)
    : AbstractCurveModel(parent), m_reference({{0.0, 0.0}, {1.0, 1.0}}), m_dragTimer(clock)
{
    m_dragTimer.setSingleShot(true);
    m_dragTimer.setInterval(DragPauseMs);
    connect(&m_dragTimer, &ClockTimer::timeout, this, &ColourCurveModel::endDrag);
}

ColourCurveModel::~ColourCurveModel() = default;

CubicSplineCurve ColourCurveModel::curve(unsigned index) const
{
    if (index < m_curves.size())
        return m_curves[index];
    return index == ReferenceCurve ? m_reference : CubicSplineCurve();
}

QColor ColourCurveModel::curveColour(unsigned index) const
{
    switch (index) {
    case 0:
        return Qt::white;
    case 1:
        return Qt::red;
    case 2:
        return QColor(0, 192, 0);
    case 3:
        return Qt::blue;
    case ReferenceCurve:
        return QColor(64, 64, 64);
    default:
        return QColor();
    }
}

Qt::PenStyle ColourCurveModel::curvePenStyle(unsigned index) const
{
    if (index < m_curves.size())
        return Qt::SolidLine;
    return index == ReferenceCurve ? Qt::DashLine : Qt::NoPen;
}

int ColourCurveModel::addPoint(unsigned curve, const QPointF &position)
{
    if (curve >= m_curves.size())
        return -1;
    CubicSplineCurve &spline = m_curves[curve];
    const std::vector<SplinePoint> &points = spline.points();
    if (points.size() >= CurveMaximumPoints)
        return -1;
    // Finds the first point at or right of the position; the new point goes before it. A position
    // on an existing x therefore lands left of that point, and at x = 0 with a point already there
    // no room is left, so the addition is refused.
    const auto next =
        std::find_if(points.begin(), points.end(), [&](const SplinePoint &point) { return !(point.x < position.x()); });
    // Taken before the insertion, which may invalidate the iterator and the references into the
    // point list.
    const auto index = size_t(next - points.begin());
    double x = position.x();
    if (!points.empty()) {
        double lo = 0.0;
        double hi = 1.0;
        if (!roomBetween(index ? &points[index - 1] : nullptr, next == points.end() ? nullptr : &*next, lo, hi))
            return -1;
        // With points at 0 and 1, a click at x = 0.03 is moved to about 0.062. In an empty curve x
        // stays as given.
        x = std::clamp(x, lo, hi);
    }
    spline.addPoint({x, position.y()});
    if (!submit(curve, CurveNeverMerge))
        return -1;
    emit curveChanged(curve);
    return int(index);
}

void ColourCurveModel::movePoint(unsigned curve, unsigned point, const QPointF &position)
{
    if (curve >= m_curves.size() || point >= m_curves[curve].points().size())
        return;
    CubicSplineCurve &spline = m_curves[curve];
    const std::vector<SplinePoint> &points = spline.points();
    double lo = 0.0;
    double hi = 1.0;
    if (!roomBetween(point ? &points[point - 1] : nullptr, point + 1 < points.size() ? &points[point + 1] : nullptr, lo,
                     hi))
        return;
    // Only x is clamped; y goes to the command as it came.
    spline.setPoint(point, {std::clamp(position.x(), lo, hi), position.y()});

    // The first move, another curve or another point takes a new key. Further moves of the same
    // point keep it and so merge into one undo step.
    if (!m_dragging || m_dragCurve != curve || m_dragPoint != point) {
        m_dragging = true;
        m_dragCurve = curve;
        m_dragPoint = point;
        ++m_mergeKey;
    }
    // Each move restarts the single-shot timer, so the pause is measured from the last move and
    // not from the start of the drag.
    m_dragTimer.start();
    if (submit(curve, m_mergeKey))
        emit curveChanged(curve);
}

bool ColourCurveModel::removePoint(unsigned curve, unsigned point)
{
    if (curve >= m_curves.size() || point >= m_curves[curve].points().size())
        return false;
    m_curves[curve].removePoint(point);
    if (!submit(curve, CurveNeverMerge))
        return false;
    emit curveChanged(curve);
    return true;
}

void ColourCurveModel::setCurves(const ColourCurves &curves)
{
    for (unsigned k = 0; k < m_curves.size(); ++k) {
        const std::vector<CurveControlPoint> &stored = curves.controlPoints(ColourCurves::Curve(k));
        // Skips curves the copy already matches, so a model edit that comes back as a preset
        // change is not announced a second time.
        if (stored == m_curves[k].points())
            continue;
        m_curves[k].setPoints(stored);
        emit curveChanged(k);
    }
}

void ColourCurveModel::refresh()
{
    if (const ColourPreset *colour = ColourStage::colourPresetOf(ColourStage::committedEditPreset()))
        setCurves(colour->curves);
}

void ColourCurveModel::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    if (const ColourPreset *colour = ColourStage::colourPresetOf(change.newObject))
        setCurves(colour->curves);
}

bool ColourCurveModel::submit(unsigned curve, quint32 mergeKey)
{
    // The copy must hold the edit before this call, since the command takes its points from there.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetColourCurvesControlPointsCommand>(
        ColourCurves::Curve(curve), m_curves[curve].points(), mergeKey);
    if (executeCommand(command))
        return true;
    // The local edit was refused: show the stored curve again (setCurves announces it).
    refresh();
    return false;
}

void ColourCurveModel::endDrag()
{
    m_dragging = false;
    // With the first drag on key 1, the pause moves the key to 2 and the next move to 3, so the
    // two drags never share one.
    ++m_mergeKey;
}
