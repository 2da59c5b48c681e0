#pragma once
// The undoable edits of the colour curves of the current preset: switching them on or off,
// replacing the control points of one curve, and putting all four curves back to (0, 0), (1, 1).
// Each command exchanges its stored value with the preset's, so one function serves redo and
// undo. Every refusal is silent (no error text); a project without the edit preset's colour part
// refuses. Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/ColourCurves.h"

#include <optional>
#include <vector>

class SetColourCurvesEnabledCommand : public ExchangeCommand
{
public:
    explicit SetColourCurvesEnabledCommand(bool enabled);

    bool prepare() override;

protected:
    void exchange() override;

private:
    bool m_enabled;
};

// Replaces the points of one curve: 2 to 9 points, x and y within 0 to 1, each x at least
// MinimumStep beyond the one before. When the curves are off, the command also switches them on
// (and its undo off again). Commands with the same merge key merge, except the key -1.
class SetColourCurvesControlPointsCommand : public ExchangeCommand
{
public:
    static constexpr size_t MinimumPoints = 2;
    static constexpr size_t MaximumPoints = 9;
    static constexpr double MinimumStep = 0.062;

    SetColourCurvesControlPointsCommand(ColourCurves::Curve curve, const std::vector<CurveControlPoint> &points,
                                        quint32 mergeKey);

    bool prepare() override;
    int id() const override { return mergeIdOf<SetColourCurvesControlPointsCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

    quint32 mergeKey() const { return m_mergeKey; }

protected:
    void exchange() override;

private:
    ColourCurves::Curve m_curve;
    std::vector<CurveControlPoint> m_points;
    std::optional<bool> m_enableOnApply;
    quint32 m_mergeKey;
};

// Puts the points of all four curves back to the defaults; the enabled flag stays as it is.
class SetColourCurvesResetCommand : public ExchangeCommand
{
public:
    SetColourCurvesResetCommand();

    bool prepare() override;

protected:
    void exchange() override;

private:
    ColourCurves m_curves;
};
