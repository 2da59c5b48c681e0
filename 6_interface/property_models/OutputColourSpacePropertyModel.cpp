/*
 * Summarises the output targets of the selected panel types into shared values and turns property
 * edits into commands for all those types. A change of selection, preset, template states or
 * project leads to updateTargets, which merges the stored or default target of every selected
 * type, hands the summary to the base and keeps the luma-only fraction here. value and flags then
 * answer from these summaries without reading the project again. Edits travel the other way:
 * readExtra checks the fraction, and commandFor builds the command from the edit.
 */
#include "property_models/OutputColourSpacePropertyModel.h"

#include "property_models/ColourSpaceSelection.h"
#include "property_models/PropertyValues.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/OutputColourSpaceCommands.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"

namespace {

using Spectrel::RgbTargets;

// Makes the summary Mixed whatever it held.
void makeMixed(SelectionSummary<double> &summary)
{
    // An empty summary first becomes a single 0.0, so that the next merge has something to differ
    // from. A single 0.0 then gets 1.0 and any other single value, such as 0.3, gets 0.0, so the
    // two always differ.
    if (summary.state() == SelectionSummary<double>::None)
        summary.merge(0.0);
    summary.merge(summary.isSingle() && summary.value() == 0.0 ? 1.0 : 0.0);
}

} // namespace

OutputColourSpacePropertyModel::OutputColourSpacePropertyModel(QObject *parent, ZentavoSelectionManager *selection)
    : OutputColourSpaceModelRole(StackGroup::GlobalColour, parent), m_selection(selection)
{ }

QString OutputColourSpacePropertyModel::title() const
{
    return tr("Panel Output Colour Space");
}

bool OutputColourSpacePropertyModel::followsInput() const
{
    const auto &gamut = targets().gamut;
    // An empty or mixed gamut counts as following the input too. The order matters: value() is
    // read once the summary is known to be single.
    return !gamut.isSingle() || gamut.value() == RgbTargets::MatchInput;
}

QVariant OutputColourSpacePropertyModel::value(int property) const
{
    if (property == ExtraProperty) {
        if (!m_lumaOnlyFraction.isSingle())
            return QVariant();
        // A stored fraction of 128 reads 0 while the gamut follows the input. The member keeps
        // 128, so it shows again as soon as the gamut is one other kind.
        return followsInput() ? 0 : int(m_lumaOnlyFraction.value());
    }
    return ColourTargetsPropertyModel::value(property);
}

AbstractPropertyModel::Flags OutputColourSpacePropertyModel::flags(int property) const
{
    Flags flags = ColourTargetsPropertyModel::flags(property);
    // The base would offer the white point, so its flags are taken away after the base has
    // answered.
    if (property >= WhiteTargetType && property <= WhiteTemperature)
        flags &= ~Flags(Visible | Enabled);
    if (property == ExtraProperty && followsInput())
        flags &= ~Flags(Enabled);
    return flags;
}

void OutputColourSpacePropertyModel::resetToDefaults()
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ResetOutputColourSpaceToDefaultsCommand>(m_templates);
    executeCommand(command);
}

void OutputColourSpacePropertyModel::reload()
{
    ColourTargetsPropertyModel::reload();
    // The panel types selected before the project changed show the new project's targets.
    if (hasTargets())
        updateTargets();
}

void OutputColourSpacePropertyModel::currentPresetChanged()
{
    if (hasTargets())
        updateTargets();
}

void OutputColourSpacePropertyModel::onFixtureTemplateStatesChanged()
{
    if (hasTargets())
        updateTargets();
}

void OutputColourSpacePropertyModel::updateTargets()
{
    ColourTargetsSummary summary;
    SelectionSummary<quint8> fractions;
    const Archive::ConstObjectPtr preset = ColourSpaceSelection::currentPreset();
    const SpectrelPreset *spectrel = ColourSpaceSelection::spectrelPresetOf(preset);
    // The holder has to outlive the loop, since state points into the object it holds.
    const Archive::ConstObjectPtr stateHolder = ColourSpaceSelection::pendingObject(spectrelStateRef);
    const auto *state = stateHolder.as<SpectrelState>();
    // Stands in when the project has no state object, so an Achievable primary still gets a
    // coordinate.
    const SpectrelState achievableDefault;
    for (const FixTemplateKey &key : m_templates) {
        // A selected type without an entry takes part with the default target. One stored gamut
        // and one differing default therefore give a mixed summary.
        const Spectrel::OutputTargets *entry = spectrel ? spectrel->findOutput(key) : nullptr;
        const Spectrel::OutputTargets &target = entry ? *entry : Spectrel::defaultOutputTargets();
        summary.gamut.merge(target.gamut);
        for (int colour = 0; colour < 3; ++colour) {
            const auto targetColour = Spectrel::TargetColour(colour);
            const RgbTargets mode = target.primaryMode(targetColour);
            summary.primaryMode[colour].merge(mode);
            // A primary that follows the input has no coordinate of its own. Forcing Mixed keeps
            // the x of one type, say 0.68, from being shown as shared when a second type matches
            // the input, and it also covers a lone type that matches it.
            if (mode == RgbTargets::MatchInput) {
                makeMixed(summary.primaryX[colour]);
                makeMixed(summary.primaryY[colour]);
                continue;
            }
            const QPointF point = mode == RgbTargets::Achievable
                ? (state ? *state : achievableDefault).primaryOrDefault(targetColour)
                : target.primary(targetColour);
            summary.primaryX[colour].merge(point.x());
            summary.primaryY[colour].merge(point.y());
        }
        fractions.merge(target.lumaOnlyFraction);
    }
    // Compared before setTargets, which replaces the summary that targets() returns.
    const bool sameGamut = summary.gamut == targets().gamut;
    setTargets(summary);
    const bool fractionChanged = fractions != m_lumaOnlyFraction;
    if (fractionChanged)
        m_lumaOnlyFraction = fractions;
    // Property 18 depends on the fraction and, through followsInput, on the gamut, so a change of
    // either announces it. The new fraction is stored by then, and a listener that reads back gets
    // the new value.
    if (fractionChanged || !sameGamut) {
        emitValueChanged(ExtraProperty);
        emitFlagsChanged(ExtraProperty);
    }
}

void OutputColourSpacePropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!deselected.hasType(ZentavoSelectionManager::FixtureTemplates) &&
        !selected.hasType(ZentavoSelectionManager::FixtureTemplates))
        return;
    // Taken before m_templates is replaced, because hasTargets looks at that set.
    const bool had = hasTargets();
    const std::vector<FixTemplateKey> keys = ColourSpaceSelection::templateKeys(
        ColourSpaceSelection::selectedIds(m_selection, ZentavoSelectionManager::FixtureTemplates));
    m_templates = std::set<FixTemplateKey>(keys.begin(), keys.end());
    // Runs for an empty selection as well, unlike in the other handlers: merging nothing leaves
    // empty summaries, which clears the values of the previous selection.
    updateTargets();
    if (had != hasTargets()) {
        // Properties 0 to 4 are enabled exactly while panel types are selected.
        for (int property = StackGroupProperty; property <= TargetsType; ++property)
            emitFlagsChanged(property);
        emitFlagsChanged(ExtraProperty);
    }
}

bool OutputColourSpacePropertyModel::readExtra(const QVariant &value, Edit &edit) const
{
    quint32 number = 0;
    // The bounds 0 to 255 make the cast to quint8 lossless. A refused value leaves the edit
    // untouched.
    if (!PropertyValues::readNumber(value, 0, 0xFF, number))
        return false;
    edit.fraction = quint8(number);
    return true;
}

std::unique_ptr<ArchiveCommand> OutputColourSpacePropertyModel::commandFor(const Edit &edit) const
{
    const FixTemplateKeys &keys = m_templates;
    // The property decides which field of the edit counts: rgb for a type, coordinate for an x or
    // y, fraction for property 18. The white point has no case and ends in the null command.
    switch (edit.property) {
    case TargetsType:
        return std::make_unique<SetOutputColourSpaceTargetsTypeCommand>(keys, edit.rgb);
    case RedTargetType:
        return std::make_unique<SetOutputColourSpaceRedTargetTypeCommand>(keys, edit.rgb);
    case RedTargetX:
        return std::make_unique<SetOutputColourSpaceRedTargetXCommand>(keys, edit.coordinate);
    case RedTargetY:
        return std::make_unique<SetOutputColourSpaceRedTargetYCommand>(keys, edit.coordinate);
    case GreenTargetType:
        return std::make_unique<SetOutputColourSpaceGreenTargetTypeCommand>(keys, edit.rgb);
    case GreenTargetX:
        return std::make_unique<SetOutputColourSpaceGreenTargetXCommand>(keys, edit.coordinate);
    case GreenTargetY:
        return std::make_unique<SetOutputColourSpaceGreenTargetYCommand>(keys, edit.coordinate);
    case BlueTargetType:
        return std::make_unique<SetOutputColourSpaceBlueTargetTypeCommand>(keys, edit.rgb);
    case BlueTargetX:
        return std::make_unique<SetOutputColourSpaceBlueTargetXCommand>(keys, edit.coordinate);
    case BlueTargetY:
        return std::make_unique<SetOutputColourSpaceBlueTargetYCommand>(keys, edit.coordinate);
    case ExtraProperty:
        return std::make_unique<SetSpectrelLumaOnlyFractionCommand>(keys, edit.fraction);
    default:
        return nullptr;
    }
}
