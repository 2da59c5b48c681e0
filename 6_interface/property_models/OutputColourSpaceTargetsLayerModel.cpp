/*
 * Places the red, green and blue targets of the selected panel types on the chart, with their
 * error bars, and turns a drag into a command. Selection and preset changes store their input in
 * m_selected and m_preset, then rebuildTemplates derives m_shown, on which the target indexes
 * rest. Positions are not cached: position looks them up in m_preset whenever it is asked, so a
 * changed preset needs a signal even when the list stays the same.
 */
#include "property_models/OutputColourSpaceTargetsLayerModel.h"

#include "property_models/ColourSpaceSelection.h"
#include "property_models/CommittedObject.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/OutputColourSpaceCommands.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"

OutputColourSpaceTargetsLayerModel::OutputColourSpaceTargetsLayerModel(QObject *parent,
                                                                       ZentavoSelectionManager *selection)
    : ColourSpaceTargetsLayerModel(StackGroup::GlobalColour, parent), m_selection(selection)
{ }

QPointF OutputColourSpaceTargetsLayerModel::position(size_t index) const
{
    // Index 7 is type 2 and colour 1, the green target of the third shown type.
    const size_t shown = index / TargetsPerTemplate;
    if (shown >= m_shown.size())
        return QPointF(0, 0);
    const SpectrelPreset *spectrel = ColourSpaceSelection::spectrelPresetOf(m_preset);
    const Spectrel::OutputTargets *entry = spectrel ? spectrel->findOutput(m_shown[shown].key) : nullptr;
    const Spectrel::OutputTargets &targets = entry ? *entry : Spectrel::defaultOutputTargets();
    const auto colour = Spectrel::TargetColour(index % TargetsPerTemplate);
    // Any mode but Achievable yields the stored primary; an Achievable one has its point in the
    // project's state object, or in a default state without one.
    if (targets.primaryMode(colour) != Spectrel::RgbTargets::Achievable)
        return targets.primary(colour);
    const Archive::ConstObjectPtr holder = ColourSpaceSelection::pendingObject(spectrelStateRef);
    const auto *state = holder.as<SpectrelState>();
    return state ? state->primaryOrDefault(colour) : SpectrelState().primaryOrDefault(colour);
}

void OutputColourSpaceTargetsLayerModel::refresh()
{
    ColourSpaceTargetsLayerModel::refresh();
    m_preset = ColourSpaceSelection::currentPreset();
}

void OutputColourSpaceTargetsLayerModel::reset()
{
    ColourSpaceTargetsLayerModel::reset();
    m_preset = Archive::ConstObjectPtr();
    m_selected.clear();
    // The list is emptied before the signal, so count() already gives 0 to a listener. An empty
    // layer sends no signal.
    if (!m_shown.empty()) {
        // The chart must not keep the targets of the closed project.
        m_shown.clear();
        emit targetCountChanged();
    }
    // Comes after the list is cleared, so that errorBars finds no types and returns no bars.
    refreshErrorBars();
}

void OutputColourSpaceTargetsLayerModel::onTargetPressed(size_t index, bool pressed)
{
    // The colour is added to Red, so the patterns for the three primaries must stay consecutive in
    // red, green, blue order. Index 4 gives remainder 1, one past Red; a release sends pattern 0.
    setTestPattern(pressed ? TestPatternType(uint32_t(TestPatternType::Red) + index % TargetsPerTemplate)
                           : TestPatternType(0));
}

bool OutputColourSpaceTargetsLayerModel::applyTargetMove(size_t index, const QPointF &xy)
{
    // The index selects just the colour: dragging target 4 moves green for all shown types, not
    // for the second alone.
    FixTemplateKeys keys;
    for (const ShownTemplate &shown : m_shown)
        keys.insert(shown.key);
    std::unique_ptr<ArchiveCommand> command;
    switch (index % TargetsPerTemplate) {
    case 0:
        command = std::make_unique<SetOutputColourSpaceRedTargetCommand>(keys, xy);
        break;
    case 1:
        command = std::make_unique<SetOutputColourSpaceGreenTargetCommand>(keys, xy);
        break;
    default:
        command = std::make_unique<SetOutputColourSpaceBlueTargetCommand>(keys, xy);
        break;
    }
    return executeCommand(command);
}

std::vector<QLineF> OutputColourSpaceTargetsLayerModel::errorBars() const
{
    std::vector<QLineF> bars;
    for (const ShownTemplate &shown : m_shown) {
        // A type not in use has index -1 and so no colorimetry slot to look up.
        if (shown.templateIndex < 0)
            continue;
        const Archive::ConstObjectPtr holder = PropertyModels::committedObject(Archive::ObjectRef(
            Archive::CURRENT_DATABASE, OUTPUT_COLORIMETRY_ARRAY_ID, Archive::ObjectId(shown.templateIndex)));
        const auto *colorimetry = holder.as<OutputColorimetry>();
        // Types without colorimetry or without a bar are skipped, so a bar's place in the result
        // does not tell which type it belongs to.
        if (!colorimetry)
            continue;
        if (const std::optional<QLineF> bar = errorBar(colorimetry->output()))
            bars.push_back(*bar);
    }
    return bars;
}

bool OutputColourSpaceTargetsLayerModel::rebuildTemplates()
{
    const Archive::ConstObjectPtr trackerHolder = ColourSpaceSelection::pendingObject(fixtureUsageTrackerRef);
    const auto *tracker = trackerHolder.as<FixtureUsageTracker>();
    const SpectrelPreset *spectrel = ColourSpaceSelection::spectrelPresetOf(m_preset);
    std::vector<ShownTemplate> shown;
    for (const FixTemplateKey &key : ColourSpaceSelection::templateKeys(m_selected)) {
        const Spectrel::OutputTargets *entry = spectrel ? spectrel->findOutput(key) : nullptr;
        // Defaults are not used here: a type without an entry gets no targets, and without a
        // Spectrel preset the list comes out empty.
        if (!entry || entry->gamut == Spectrel::RgbTargets::MatchInput)
            continue;
        shown.push_back({key, tracker ? tracker->templateIndex(key) : -1});
    }
    // The comparison includes the template index, since a type that moves to another slot takes
    // its error bar from there.
    if (shown == m_shown)
        return false;
    // Stored before the bars are refreshed and the count is announced, as both are read from
    // m_shown.
    m_shown = std::move(shown);
    refreshErrorBars();
    emit targetCountChanged();
    return true;
}

void OutputColourSpaceTargetsLayerModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!deselected.hasType(ZentavoSelectionManager::FixtureTemplates) &&
        !selected.hasType(ZentavoSelectionManager::FixtureTemplates))
        return;
    m_selected = ColourSpaceSelection::selectedIds(m_selection, ZentavoSelectionManager::FixtureTemplates);
    rebuildTemplates();
}

void OutputColourSpaceTargetsLayerModel::currentPresetChanged(const Archive::ObjectChangeSignal &change)
{
    // An object that is not a Preset leaves the pointer empty, and the rebuild below then finds no
    // entries and empties the layer.
    m_preset = change.newObject.as<Preset>() ? change.newObject : Archive::ConstObjectPtr();
    // A rebuild that returns true has already refreshed the bars and announced the count. On false
    // the list is the same but the primaries may have moved, so the data is announced here. With
    // nothing selected the preset is just kept for the next selection.
    if (m_selected.any() && !rebuildTemplates()) {
        refreshErrorBars();
        emit targetDataChanged();
    }
}

void OutputColourSpaceTargetsLayerModel::onOutputColorimetryChanged()
{
    // Colorimetry affects the bars alone; neither the list nor the positions read it.
    if (m_selected.any())
        refreshErrorBars();
}
