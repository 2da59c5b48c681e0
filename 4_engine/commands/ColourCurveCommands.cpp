#include "commands/ColourCurveCommands.h"

#include "commands/ColourParameterCommands.h"

#include "zentavo_objects/ColourPreset.h"

#include <QCoreApplication>

#include <utility>

namespace {

constexpr char curvesEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Curves Enabled");
constexpr char curvesPointsText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Curves Control Points");
constexpr char curvesResetText[] = QT_TRANSLATE_NOOP("QObject", "Reset Colour Curves To Default");

// Within 0 to 1; a NaN is outside.
bool isUnitValue(double value)
{
    return value >= 0.0 && value <= 1.0;
}

} // namespace

SetColourCurvesEnabledCommand::SetColourCurvesEnabledCommand(bool enabled)
    : ExchangeCommand(translatedUndoText<curvesEnabledText>), m_enabled(enabled)
{ }

bool SetColourCurvesEnabledCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    return colour && colour->curves.enabled != m_enabled;
}

void SetColourCurvesEnabledCommand::exchange()
{
    Archive::ObjectPtr holder;
    if (ColourPreset *colour = ColourCommands::editedColourPreset(holder))
        std::swap(colour->curves.enabled, m_enabled);
}

SetColourCurvesControlPointsCommand::SetColourCurvesControlPointsCommand(ColourCurves::Curve curve,
                                                                         const std::vector<CurveControlPoint> &points,
                                                                         quint32 mergeKey)
    : ExchangeCommand(translatedUndoText<curvesPointsText>), m_curve(curve), m_points(points), m_mergeKey(mergeKey)
{ }

bool SetColourCurvesControlPointsCommand::prepare()
{
    if (m_points.size() < MinimumPoints || m_points.size() > MaximumPoints)
        return false;
    for (size_t n = 0; n < m_points.size(); ++n) {
        const CurveControlPoint &point = m_points[n];
        if (!isUnitValue(point.x) || !isUnitValue(point.y))
            return false;
        if (n > 0 && point.x - m_points[n - 1].x < MinimumStep)
            return false;
    }
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour)
        return false;
    if (!colour->curves.enabled)
        m_enableOnApply = true;
    return colour->curves.controlPoints(m_curve) != m_points;
}

bool SetColourCurvesControlPointsCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetColourCurvesControlPointsCommand *>(other);
    // The top command keeps the points it replaced first; nothing is taken over.
    return newer && m_mergeKey != ColourCommands::NoMergeKey && newer->m_mergeKey == m_mergeKey;
}

void SetColourCurvesControlPointsCommand::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    if (!colour)
        return;
    std::vector<CurveControlPoint> kept = colour->curves.controlPoints(m_curve);
    colour->curves.setControlPoints(m_curve, m_points);
    m_points = std::move(kept);
    if (m_enableOnApply)
        std::swap(*m_enableOnApply, colour->curves.enabled);
}

SetColourCurvesResetCommand::SetColourCurvesResetCommand() : ExchangeCommand(translatedUndoText<curvesResetText>) { }

bool SetColourCurvesResetCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour)
        return false;
    m_curves.enabled = colour->curves.enabled;
    return colour->curves != m_curves;
}

void SetColourCurvesResetCommand::exchange()
{
    Archive::ObjectPtr holder;
    if (ColourPreset *colour = ColourCommands::editedColourPreset(holder))
        std::swap(colour->curves, m_curves);
}
