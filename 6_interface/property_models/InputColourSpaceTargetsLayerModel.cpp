/*
 * Shows four draggable chart points for each selected video input and turns a drag into a command
 * on the current preset. The selection fills m_inputs, the held preset supplies the stored points,
 * and input state changes refill m_infoFrame; shownTargets() picks between the two for each input.
 * No moved point is stored here: it is read back from the preset. Positions need the preset, taken
 * by refresh() or a preset change, and error bars need the usage tracker, which only refresh()
 * fetches.
 */
#include "property_models/InputColourSpaceTargetsLayerModel.h"

#include "property_models/ColourSpaceSelection.h"
#include "property_models/CommittedObject.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/InputColourSpaceCommands.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <iterator>

InputColourSpaceTargetsLayerModel::InputColourSpaceTargetsLayerModel(QObject *parent,
                                                                     ZentavoSelectionManager *selection)
    : ColourSpaceTargetsLayerModel(StackGroup::Input, parent), m_selection(selection)
{
    m_infoFrame.setGamut(Spectrel::RgbTargets::Rec2020);
}

// The result is not owned by the caller: it belongs to the held preset or is m_infoFrame itself,
// so position() uses it at once and does not keep it.
const Spectrel::Targets *InputColourSpaceTargetsLayerModel::shownTargets(const VideoInputKey &key) const
{
    const SpectrelPreset *spectrel = ColourSpaceSelection::spectrelPresetOf(m_preset);
    const Spectrel::InputTargets *entry = spectrel ? spectrel->findInput(key) : nullptr;
    // The override flag counts only for HDMI inputs; any other kind with the flag set still shows
    // its stored target.
    if (entry && entry->overridesTargets && key.kind == VideoInputKey::Hdmi)
        return &m_infoFrame;
    return entry;
}

QPointF InputColourSpaceTargetsLayerModel::position(size_t index) const
{
    // With two inputs, index 6 gives input 1 and colour 2: the blue point of the second key in set
    // order.
    const size_t input = index / TargetsPerInput;
    if (input >= m_inputs.size())
        return QPointF(0, 0);
    const Spectrel::Targets *targets = shownTargets(*std::next(m_inputs.begin(), std::ptrdiff_t(input)));
    return targets ? targets->primary(Spectrel::TargetColour(index % TargetsPerInput)) : QPointF(0, 0);
}

bool InputColourSpaceTargetsLayerModel::isMovable(size_t index) const
{
    return !m_overridden && ColourSpaceTargetsLayerModel::isMovable(index);
}

void InputColourSpaceTargetsLayerModel::refresh()
{
    ColourSpaceTargetsLayerModel::refresh();
    m_preset = ColourSpaceSelection::currentPreset();
    m_usageTracker = PropertyModels::committedObject(videoInputUsageTrackerRef);
    Archive::ConstObjectPtr holder;
    // The holder is declared outside the condition so that it outlives the raw state pointer taken
    // from it.
    if (const VideoInputState *state = ColourSpaceSelection::firstHdmiState(holder))
        setInfoFrameColourSpace(*state);
}

void InputColourSpaceTargetsLayerModel::reset()
{
    ColourSpaceTargetsLayerModel::reset();
    // Both references go before setInputs(), so whatever reacts to its signals already finds no
    // preset and no tracker.
    m_preset = Archive::ConstObjectPtr();
    m_usageTracker = Archive::ConstObjectPtr();
    setInputs({});
}

void InputColourSpaceTargetsLayerModel::onTargetPressed(size_t index, bool pressed)
{
    // Index 5 gives colour 1, hence Red + 1; this relies on the three primaries being consecutive
    // in the enumeration. Pressing a white point (colour 3) leaves the pattern alone, while any
    // release sets type 0.
    const size_t colour = index % TargetsPerInput;
    if (!pressed)
        setTestPattern(TestPatternType(0));
    else if (colour < 3)
        setTestPattern(TestPatternType(uint32_t(TestPatternType::Red) + colour));
}

bool InputColourSpaceTargetsLayerModel::applyTargetMove(size_t index, const QPointF &xy)
{
    std::unique_ptr<ArchiveCommand> command;
    switch (index % TargetsPerInput) {
    case 0:
        command = std::make_unique<SetInputColourSpaceRedTargetCommand>(m_inputs, xy);
        break;
    case 1:
        command = std::make_unique<SetInputColourSpaceGreenTargetCommand>(m_inputs, xy);
        break;
    case 2:
        command = std::make_unique<SetInputColourSpaceBlueTargetCommand>(m_inputs, xy);
        break;
    default:
        // The white point may be taken onto the Planckian locus: the item waits for the preset.
        command = std::make_unique<SetInputColourSpaceWhiteTargetCommand>(m_inputs, xy);
        executeCommand(command);
        // False tells the caller not to move the item now; it does not mean that the command
        // failed, whose result is dropped here.
        return false;
    }
    return executeCommand(command);
}

std::vector<QLineF> InputColourSpaceTargetsLayerModel::errorBars() const
{
    std::vector<QLineF> bars;
    const auto *tracker = m_usageTracker.as<VideoInputUsageTracker>();
    if (!tracker)
        return bars;
    for (const VideoInputKey &key : m_inputs) {
        // The slot doubles as the object id in the state array, so a negative one has to be
        // filtered out before the conversion. Inputs without a slot, a state or a bar are skipped,
        // and the bars therefore do not line up with the target indices.
        const qint32 slot = tracker->inputSlot(key);
        if (slot < 0)
            continue;
        const Archive::ConstObjectPtr holder = PropertyModels::committedObject(
            Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, Archive::ObjectId(slot)));
        const auto *state = holder.as<VideoInputState>();
        if (!state)
            continue;
        if (const std::optional<QLineF> bar = errorBar(state->inputChromaticities))
            bars.push_back(*bar);
    }
    return bars;
}

void InputColourSpaceTargetsLayerModel::setInputs(const std::set<VideoInputKey> &inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    // m_inputs must already be replaced here, because count() is computed from it.
    emit targetCountChanged();
    updateInfoFrameOverride();
    refreshErrorBars();
}

void InputColourSpaceTargetsLayerModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!deselected.hasType(ZentavoSelectionManager::VideoInputs) &&
        !selected.hasType(ZentavoSelectionManager::VideoInputs))
        return;
    // The whole selection is read again instead of applying the two change sets, which serve only
    // to tell whether video inputs are involved.
    setInputs(ColourSpaceSelection::inputKeys(
        ColourSpaceSelection::selectedIds(m_selection, ZentavoSelectionManager::VideoInputs)));
}

void InputColourSpaceTargetsLayerModel::currentPresetChanged(const Archive::ObjectChangeSignal &change)
{
    // Stored even while no input is shown, so that a later selection finds the current preset. A
    // deleted preset leaves an empty pointer.
    m_preset = change.newObject.as<Preset>() ? change.newObject : Archive::ConstObjectPtr();
    if (m_inputs.empty())
        return;
    updateInfoFrameOverride();
    refreshErrorBars();
    emit targetDataChanged();
}

void InputColourSpaceTargetsLayerModel::onVideoInputStatesChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &object : *change.changes) {
        const auto *state = object.newObject.as<VideoInputState>();
        if (state && state->key.kind == VideoInputKey::Hdmi)
            setInfoFrameColourSpace(*state);
    }
    if (!m_inputs.empty())
        refreshErrorBars();
}

void InputColourSpaceTargetsLayerModel::setInfoFrameColourSpace(const VideoInputState &state)
{
    // The points are taken even for an input that is not shown, so they are up to date once it is
    // selected; only the signal is limited to shown inputs.
    ColourSpaceSelection::takeReceivedPoints(m_infoFrame, state.inputChromaticities);
    if (m_inputs.count(state.key) != 0)
        emit targetDataChanged();
}

void InputColourSpaceTargetsLayerModel::updateInfoFrameOverride()
{
    const SpectrelPreset *spectrel = ColourSpaceSelection::spectrelPresetOf(m_preset);
    const Spectrel::InputTargets *entry =
        spectrel ? spectrel->findInput(ColourSpaceSelection::firstHdmiInput) : nullptr;
    const bool overridden =
        entry && entry->overridesTargets && m_inputs.count(ColourSpaceSelection::firstHdmiInput) != 0;
    if (overridden == m_overridden)
        return;
    m_overridden = overridden;
    // The flag affects isMovable() for all targets, so the views must read them again even where
    // no point moved.
    emit targetDataChanged();
}
