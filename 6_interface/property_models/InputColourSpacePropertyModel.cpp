/*
 * Shows the colour targets that the selected video inputs share and builds the commands that edit
 * them. The selection gives the input keys, the current preset gives the targets of each input,
 * and the HDMI input states give the announced colour space, which stands in for the targets of an
 * HDMI input whose override is on. Changes of these sources lead to updateTargets, which merges
 * everything anew and announces the result. The merged override flag also decides whether the
 * targets can be edited, so it has to be stored before flags are announced.
 */
#include "property_models/InputColourSpacePropertyModel.h"

#include "property_models/ColourSpaceSelection.h"
#include "property_models/PropertyValues.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/InputColourSpaceCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <algorithm>

namespace {

using Spectrel::RgbTargets;
using Spectrel::WhiteTargets;

// All four points count, so a change of the white point alone is a new colour space.
bool sameAnnouncedColourSpace(const Chromaticities &a, const Chromaticities &b)
{
    return ColourSpaceSelection::samePoint(a.red(), b.red()) && ColourSpaceSelection::samePoint(a.green(), b.green()) &&
        ColourSpaceSelection::samePoint(a.blue(), b.blue()) && ColourSpaceSelection::samePoint(a.white(), b.white());
}

} // namespace

// Neither pointer is deleted here. The definition may be null, but otherwise must stay valid for
// as long as reload can run.
InputColourSpacePropertyModel::InputColourSpacePropertyModel(const PlatformDefinition *definition, QObject *parent,
                                                             ZentavoSelectionManager *selection)
    : InputColourSpaceModelRole(StackGroup::Input, parent), m_definition(definition), m_selection(selection)
{
    // The colour space assumed until an HDMI state has been taken.
    m_infoFrame.setGamut(RgbTargets::Rec2020);
}

QString InputColourSpacePropertyModel::title() const
{
    return tr("Video Input Colour Space");
}

QVariant InputColourSpacePropertyModel::value(int property) const
{
    // Selected inputs that disagree about the override give an invalid value.
    if (property == ExtraProperty)
        return m_override.isSingle() ? QVariant(m_override.value()) : QVariant();
    return ColourTargetsPropertyModel::value(property);
}

AbstractPropertyModel::Flags InputColourSpacePropertyModel::flags(int property) const
{
    Flags flags = ColourTargetsPropertyModel::flags(property);
    // The targets can be edited only while the selected inputs agree that the override is off. One
    // input with it on and one with it off are enough to disable them.
    if (property >= TargetsType && property <= WhiteTemperature && !(m_override.isSingle() && !m_override.value()))
        flags &= ~Flags(Enabled);
    if (property == ExtraProperty) {
        if (!m_infoFrameSupport)
            flags &= ~Flags(Visible);
        // The test for an empty set is needed because all_of is true for an empty range.
        const bool allHdmi = !m_inputs.empty() && std::all_of(m_inputs.begin(), m_inputs.end(), [](const auto &key) {
            return key.kind == VideoInputKey::Hdmi;
        });
        if (!allHdmi)
            flags &= ~Flags(Enabled);
    }
    return flags;
}

void InputColourSpacePropertyModel::resetToDefaults()
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ResetInputColourSpaceToDefaultsCommand>(m_inputs);
    executeCommand(command);
}

void InputColourSpacePropertyModel::reload()
{
    ColourTargetsPropertyModel::reload();
    // Without a platform definition the property counts as unsupported and is hidden.
    const bool support = m_definition && (m_definition->features & PlatformFeature::Hdr) != 0;
    if (support != m_infoFrameSupport) {
        m_infoFrameSupport = support;
        emitFlagsChanged(ExtraProperty);
    }
    Archive::ConstObjectPtr holder;
    // If there is no HDMI state, the colour space taken last stays in use.
    if (const VideoInputState *state = ColourSpaceSelection::firstHdmiState(holder))
        setInfoFrameColourSpace(*state);
    // The inputs selected before the project changed show the new project's targets.
    if (hasTargets())
        updateTargets();
}

// Without targets there is nothing to read anew; onSelectionChanged merges them once inputs are
// selected.
void InputColourSpacePropertyModel::currentPresetChanged()
{
    if (hasTargets())
        updateTargets();
}

void InputColourSpacePropertyModel::onVideoInputStatesChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    bool applied = false;
    for (const Archive::ArrayObjectChange &object : *change.changes) {
        const auto *state = object.newObject.as<VideoInputState>();
        // Skips removed states, whose new object is null, and inputs of other kinds.
        if (!state || state->key.kind != VideoInputKey::Hdmi)
            continue;
        const auto *previous = object.oldObject.as<VideoInputState>();
        // A state can change for other reasons, and those need no new merge. A state without a
        // predecessor is always taken.
        if (previous && sameAnnouncedColourSpace(previous->inputChromaticities, state->inputChromaticities))
            continue;
        // The model keeps one announced colour space for all inputs, so with several changes in
        // one signal the last of them stays.
        setInfoFrameColourSpace(*state);
        applied = true;
    }
    // Merged once after the loop, however many states have changed.
    if (applied && hasTargets())
        updateTargets();
}

void InputColourSpacePropertyModel::setInfoFrameColourSpace(const VideoInputState &state)
{
    const Chromaticities &announced = state.inputChromaticities;
    ColourSpaceSelection::takeReceivedPoints(m_infoFrame, announced);
    RgbTargets gamut = RgbTargets::Custom;
    WhiteTargets white = WhiteTargets::Custom;
    // The white point is matched first, and a gamut gets its name only together with the white
    // that belongs to it. Rec. 709 primaries with a white that is neither D65 nor ACES leave both
    // kinds Custom.
    if (ColourSpaceSelection::samePoint(announced.white(), StandardWhites::D65)) {
        white = WhiteTargets::D65;
        switch (announced.standardColourSpace()) {
        case StandardColourSpace::Bt709:
            gamut = RgbTargets::Rec709;
            break;
        case StandardColourSpace::Bt2020:
            gamut = RgbTargets::Rec2020;
            break;
        case StandardColourSpace::DciP3:
            gamut = RgbTargets::DciP3;
            break;
        default:
            break;
        }
    } else if (ColourSpaceSelection::samePoint(announced.white(), StandardWhites::Aces)) {
        // The white keeps its name even if the primaries are not AP1; the gamut is then Custom.
        white = WhiteTargets::Aces;
        if (announced.standardColourSpace() == StandardColourSpace::AcesAp1)
            gamut = RgbTargets::AcesCg;
    }
    // The kinds are stored as found: the setters would turn the gamut Custom on every primary.
    m_infoFrame.gamut = gamut;
    m_infoFrame.redMode = m_infoFrame.greenMode = m_infoFrame.blueMode = gamut;
    m_infoFrame.whiteMode = white;
}

// Builds both summaries from nothing, so an input that is no longer selected leaves no trace.
// Without a usable preset they stay empty.
void InputColourSpacePropertyModel::updateTargets()
{
    ColourTargetsSummary summary;
    SelectionSummary<bool> overrides;
    const Archive::ConstObjectPtr preset = ColourSpaceSelection::currentPreset();
    const SpectrelPreset *spectrel = ColourSpaceSelection::spectrelPresetOf(preset);
    for (const VideoInputKey &key : m_inputs) {
        const Spectrel::InputTargets *entry = spectrel ? spectrel->findInput(key) : nullptr;
        // An input that the preset does not know adds nothing to either summary.
        if (!entry)
            continue;
        overrides.merge(entry->overridesTargets);
        // The override has an effect on the targets for HDMI inputs only; others show their own
        // even with the flag set.
        const bool announced = entry->overridesTargets && key.kind == VideoInputKey::Hdmi;
        // The cast gives both branches the common type Targets.
        summary.merge(announced ? m_infoFrame : static_cast<const Spectrel::Targets &>(*entry));
    }
    // The override is stored first, so that the flags announced with the summary are current.
    const bool overrideChanged = overrides != m_override;
    m_override = overrides;
    setTargets(summary);
    // flags() depends on the override, so the target flags are announced even if the merged
    // targets are the same as before.
    if (overrideChanged) {
        emitValueChanged(ExtraProperty);
        for (int property = TargetsType; property <= WhiteTemperature; ++property)
            emitFlagsChanged(property);
    }
}

void InputColourSpacePropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Deselecting alone changes the set too, so both sides are tested.
    if (!deselected.hasType(ZentavoSelectionManager::VideoInputs) &&
        !selected.hasType(ZentavoSelectionManager::VideoInputs))
        return;
    // The whole selection is read again instead of applying the difference, so the set cannot
    // drift from the selection manager.
    std::set<VideoInputKey> inputs = ColourSpaceSelection::inputKeys(
        ColourSpaceSelection::selectedIds(m_selection, ZentavoSelectionManager::VideoInputs));
    if (inputs == m_inputs)
        return;
    // Has to be read before updateTargets, which can change the answer.
    const bool had = hasTargets();
    m_inputs = std::move(inputs);
    updateTargets();
    // Properties 0 to 4 are enabled exactly while inputs are selected.
    if (had != hasTargets()) {
        for (int property = StackGroupProperty; property <= TargetsType; ++property)
            emitFlagsChanged(property);
    }
    // Depends on the kinds of the inputs, so it is announced for each new set: going from an HDMI
    // input to another kind disables the property though targets exist before and after.
    emitFlagsChanged(ExtraProperty);
}

// Fills the flag that commandFor passes on for the override; false means the value could not be
// read as a bool.
bool InputColourSpacePropertyModel::readExtra(const QVariant &value, Edit &edit) const
{
    return PropertyValues::readBool(value, edit.flag);
}

std::unique_ptr<ArchiveCommand> InputColourSpacePropertyModel::commandFor(const Edit &edit) const
{
    const VideoInputKeys &keys = m_inputs;
    // Each case uses the one field of the edit that belongs to its property: a kind, a coordinate,
    // the temperature or the flag.
    switch (edit.property) {
    case TargetsType:
        return std::make_unique<SetInputColourSpaceTargetsTypeCommand>(keys, edit.rgb);
    case RedTargetType:
        return std::make_unique<SetInputColourSpaceRedTargetTypeCommand>(keys, edit.rgb);
    case RedTargetX:
        return std::make_unique<SetInputColourSpaceRedTargetXCommand>(keys, edit.coordinate);
    case RedTargetY:
        return std::make_unique<SetInputColourSpaceRedTargetYCommand>(keys, edit.coordinate);
    case GreenTargetType:
        return std::make_unique<SetInputColourSpaceGreenTargetTypeCommand>(keys, edit.rgb);
    case GreenTargetX:
        return std::make_unique<SetInputColourSpaceGreenTargetXCommand>(keys, edit.coordinate);
    case GreenTargetY:
        return std::make_unique<SetInputColourSpaceGreenTargetYCommand>(keys, edit.coordinate);
    case BlueTargetType:
        return std::make_unique<SetInputColourSpaceBlueTargetTypeCommand>(keys, edit.rgb);
    case BlueTargetX:
        return std::make_unique<SetInputColourSpaceBlueTargetXCommand>(keys, edit.coordinate);
    case BlueTargetY:
        return std::make_unique<SetInputColourSpaceBlueTargetYCommand>(keys, edit.coordinate);
    case WhiteTargetType:
        return std::make_unique<SetInputColourSpaceWhiteTargetTypeCommand>(keys, edit.white);
    case WhiteTargetX:
        return std::make_unique<SetInputColourSpaceWhiteTargetXCommand>(keys, edit.coordinate);
    case WhiteTargetY:
        return std::make_unique<SetInputColourSpaceWhiteTargetYCommand>(keys, edit.coordinate);
    case WhiteTemperature:
        return std::make_unique<SetInputColourSpaceWhiteTemperatureCommand>(keys, edit.temperature);
    case ExtraProperty:
        return std::make_unique<SetInputOverridesTargetsCommand>(keys, edit.flag);
    // The remaining properties have no command here, and the caller gets null.
    default:
        return nullptr;
    }
}
