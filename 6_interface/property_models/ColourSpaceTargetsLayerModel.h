#pragma once
// The common base of the chart layers of the input and output colour-space targets: the colours
// of the targets (red, green, blue and white brushes; the white enabled pen, a dark grey one for
// disabled targets), the lock that disables every target while this unit follows a stack leader
// for the layer's stack group, the primary test pattern that the outputs show while a target is
// held, and the error bars that show where a requested white point had to be moved into its gamut
// (each from the white point to the point moved inside).
//
// The primary preview follows the project's SpectrelState: off, momentary (the press saves what
// the outputs show and the release puts it back) or sticky (the primary stays). It writes
// VideoModeState directly, never through the undo stack. A press while locked shows nothing; the
// release, and closing the project, always put back what a momentary press saved, also when the
// lock arrived in between; a second press before the release keeps the first saved mode. A write
// that fails is rolled back and logged.
//
// Signals go out only on a real change: the lock, and error bars that differ by the chromaticity
// tolerance from the published ones. Main thread only.

#include "vortan_widgets/ColourTargetsLayerModel.h"

#include "property_model_core/ModelSteps.h"

#include "zentavo_objects/StackingTypes.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/VideoModeState.h"

#include "archive/ObjectChangeSignal.h"

#include <QLineF>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class Chromaticities;
class StackingMemberState;
class StackingProperties;

class ColourSpaceTargetsLayerModel : public ColourTargetsLayerModel,
                                     public virtual ProjectOpenedStep,
                                     public virtual ProjectClosedStep,
                                     public virtual SpectrelStateHandler,
                                     public virtual StackingHandlers
{
    Q_OBJECT

public:
    ColourSpaceTargetsLayerModel(StackGroup group, QObject *parent);

    // Moves only an enabled target, through applyTargetMove.
    bool moveTarget(size_t index, const QPointF &xy) override;
    // A press of a disabled target reports disabledTargetClicked; every press and release then
    // goes to onTargetPressed.
    void setTargetPressed(size_t index, bool pressed) override;
    QPen pen(size_t index) const override;
    // True while not locked.
    bool isMovable(size_t index) const override;

    // A project has been opened: the SpectrelState and the lock as committed.
    virtual void refresh();
    // The project is being closed: puts back a saved video mode, drops the SpectrelState and
    // unlocks.
    virtual void reset();
    virtual void onTargetPressed(size_t, bool) { }
    virtual bool applyTargetMove(size_t, const QPointF &) { return false; }
    // The bars as the project holds them now.
    virtual std::vector<QLineF> errorBars() const { return {}; }

    // Shows a primary (Red, Green or Blue) on the outputs, or with TestPatternType(0) withdraws it.
    void setTestPattern(TestPatternType type);
    void setStackLocked(bool locked);
    void onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void onStackingMemberStateChanged(const Archive::ObjectChangeSignal &change);
    void refreshStackLock();
    // Keeps the change's SpectrelState (none for another class); emits nothing.
    void setSpectrelState(const Archive::ObjectChangeSignal &change);
    void refreshErrorBars();

    // The steps of the configuration that both layers take alike.
    void projectOpened() override { refresh(); }
    void projectClosed() override { reset(); }
    void spectrelStateChanged(const Archive::ObjectChangeSignal &change) override { setSpectrelState(change); }
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    bool isLocked() const { return m_locked; }
    StackGroup stackGroup() const { return m_group; }
    // The bars last published with errorBarsChanged.
    const std::vector<QLineF> &publishedErrorBars() const { return m_errorBars; }
    // Red, green, blue or white (0 to 3).
    const QBrush &colourBrush(size_t colour) const { return m_brushes[colour % 4]; }
    const QPen &disabledPen() const { return m_disabledPen; }

    // The bar of a gamut whose white point lies outside its primaries.
    static std::optional<QLineF> errorBar(const Chromaticities &chromaticities);

signals:
    void disabledTargetClicked(size_t index);
    void errorBarsChanged();

private:
    using VideoMode = std::pair<TestPatternTypeOrFrame, bool>;

    // Writes the selection and the enabled flag of VideoModeState in a transaction of its own.
    void writeVideoMode(const VideoMode &mode);
    void restoreSavedMode();
    // This unit is a member and the leader drives the group here; false when either is absent.
    bool followsLeader(const StackingProperties *properties, const StackingMemberState *member) const;

    Archive::ConstObjectPtr m_spectrelState;
    std::optional<VideoMode> m_savedMode;
    std::vector<QLineF> m_errorBars;
    bool m_locked = false;
    StackGroup m_group;
    QPen m_disabledPen;
    std::array<QBrush, 4> m_brushes;
};
