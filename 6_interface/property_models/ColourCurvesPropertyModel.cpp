/*
 * Offers the number of the curve being edited, the enable switch and the two resets as properties
 * and actions. The curve number lives in this model alone, while the switch and the resets run
 * commands against the project. The switch is set from the committed preset on reload and from the
 * new object on each preset change. Reloading leaves the chosen curve as it is.
 */
#include "property_models/ColourCurvesPropertyModel.h"

#include "property_models/ColourStageActions.h"
#include "property_models/PropertyValues.h"

#include "commands/ColourCurveCommands.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/ColourPreset.h"

#include <QAction>

namespace {

// Keeps a reset of the current curve as an undo step of its own, even straight after a drag or
// another reset.
constexpr quint32 CurvesNeverMerge = 0xFFFFFFFF;

} // namespace

ColourCurvesPropertyModel::ColourCurvesPropertyModel(QObject *parent)
    : ColourStageModel(StackGroup::Curves, parent),
      m_enableAction(ColourStageActions::createEnableSwitch(QStringLiteral("colourCurvesToggle"), this)),
      m_resetAction(ColourStageActions::createIconAction(this)),
      m_resetCurrentAction(ColourStageActions::createIconAction(this))
{
    connect(m_enableAction, &QAction::toggled, this, &ColourCurvesPropertyModel::setEnabled);
    connect(m_resetAction, &QAction::triggered, this, &ColourCurvesPropertyModel::resetToDefaults);
    connect(m_resetCurrentAction, &QAction::triggered, this, &ColourCurvesPropertyModel::resetCurrentCurve);
    // Sets the texts of all three actions, so it has to come after they are created.
    retranslate();
}

ColourCurvesPropertyModel::~ColourCurvesPropertyModel() = default;

QString ColourCurvesPropertyModel::title() const
{
    return tr("Colour Curves");
}

QVariant ColourCurvesPropertyModel::value(int property) const
{
    // Handled before the base is asked, because the chosen curve is no part of the stacking state.
    if (property == CurrentCurve)
        return QVariant::fromValue<uint>(m_currentCurve);
    return StackingPropertyModel::value(property);
}

bool ColourCurvesPropertyModel::setValue(int property, const QVariant &value)
{
    if (property == CurrentCurve) {
        quint32 curve = 0;
        // Anything readNumber cannot take as 0 to 3 leaves the current curve alone. This bound
        // also keeps the cast to ColourCurves::Curve in resetCurrentCurve within the four curves.
        if (!PropertyValues::readNumber(value, 0, LastCurve, curve))
            return false;
        // Choosing the current curve again sends no signal. From here the call falls through to
        // the base for its answer, so false does not mean that the choice was turned down.
        if (curve != m_currentCurve) {
            m_currentCurve = curve;
            emitValueChanged(CurrentCurve);
        }
    }
    return StackingPropertyModel::setValue(property, value);
}

QAction *ColourCurvesPropertyModel::action(int number)
{
    switch (number) {
    case EnableAction:
        return m_enableAction;
    case ResetAction:
        return m_resetAction;
    case ResetCurrentAction:
        return m_resetCurrentAction;
    default:
        return nullptr;
    }
}

void ColourCurvesPropertyModel::retranslate()
{
    ColourStageActions::setTexts(m_enableAction, tr("Enable"), tr("Enable Colour Curves"));
    const QString resetTip = tr("Reset the colour curve settings to defaults");
    ColourStageActions::setTexts(m_resetAction, tr("Reset To Defaults"), resetTip, resetTip);
    const QString currentTip = tr("Reset the current colour curve to default");
    ColourStageActions::setTexts(m_resetCurrentAction, tr("Reset Current Curve To Default"), currentTip, currentTip);
}

void ColourCurvesPropertyModel::reload()
{
    StackingPropertyModel::reload();
    // Reads the committed preset, as no change signal brings one along at this point;
    // activePresetChanged uses the object that comes with its signal.
    updateEnabledAction(ColourStage::committedEditPreset());
}

void ColourCurvesPropertyModel::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    updateEnabledAction(change.newObject);
}

bool ColourCurvesPropertyModel::setEnabled(bool enabled)
{
    return ColourStage::execute(std::make_unique<SetColourCurvesEnabledCommand>(enabled));
}

bool ColourCurvesPropertyModel::resetToDefaults()
{
    return ColourStage::execute(std::make_unique<SetColourCurvesResetCommand>());
}

bool ColourCurvesPropertyModel::resetCurrentCurve()
{
    // Two end points make the straight diagonal, where output equals input. The command replaces
    // the whole point list, so the points between them go as well.
    const std::vector<CurveControlPoint> defaults = {{0.0, 0.0}, {1.0, 1.0}};
    return ColourStage::execute(std::make_unique<SetColourCurvesControlPointsCommand>(
        ColourCurves::Curve(m_currentCurve), defaults, CurvesNeverMerge));
}

void ColourCurvesPropertyModel::updateEnabledAction(const Archive::ConstObjectPtr &preset)
{
    // Without a preset there is nothing to follow; a switch set from the project runs a command
    // that the project already agrees with, which is refused and adds no undo step.
    if (const ColourPreset *colour = ColourStage::colourPresetOf(preset))
        ColourStageActions::setChecked(m_enableAction, colour->curves.enabled);
}
