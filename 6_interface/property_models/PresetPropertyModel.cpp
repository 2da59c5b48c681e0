/*
 * Summarises the selected presets into one value per property and turns edits into commands over
 * the same selection. refresh() reads each selected preset from the archive, merges its fields
 * into local summaries and takes over those that differ from the cached ones, announcing each;
 * value() and flags() only read what is cached. The edit methods compare with the caches but do
 * not write them, so a new value appears through the refresh that a preset change triggers. The
 * support flags set by attach() take part in the merging, so a refresh has to follow it.
 */
#include "property_models/PresetPropertyModel.h"

#include "property_models/PropertyValues.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/PresetMaintenanceCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"

#include <algorithm>

PresetPropertyModel::PresetPropertyModel(QObject *parent, ZentavoSelectionManager *selection)
    : PresetModelRole(parent), m_selection(selection)
{ }

QString PresetPropertyModel::title() const
{
    return tr("Preset");
}

QVariant PresetPropertyModel::value(int property) const
{
    switch (property) {
    case PresetName:
        return m_name.isSingle() ? QVariant(m_name.value()) : QVariant();
    case PresetFadeTime:
        return m_fadeTime.isSingle() ? QVariant(uint(m_fadeTime.value())) : QVariant();
    case PresetTransition:
        return m_transition.isSingle() ? QVariant(uint(m_transition.value())) : QVariant();
    default:
        return QVariant();
    }
}

bool PresetPropertyModel::setValue(int property, const QVariant &value)
{
    // The setters also answer false for an unchanged value, so false does not always mean that the
    // value was of the wrong type.
    quint32 number = 0;
    switch (property) {
    case PresetName:
        return value.canConvert<QString>() && setName(value.toString());
    case PresetFadeTime:
        // The whole 32-bit range is let through, so a time above the limit reaches setFadeTime()
        // and is capped there.
        return PropertyValues::readNumber(value, 0, 0xFFFFFFFF, number) && setFadeTime(number);
    case PresetTransition:
        return PropertyValues::readNumber(value, 0, 1, number) && setTransition(number);
    default:
        return false;
    }
}

AbstractPropertyModel::Flags PresetPropertyModel::flags(int property) const
{
    switch (property) {
    case PresetName:
        return m_nameIsDefault ? Flags(Enabled | Visible | Placeholder) : Flags(Enabled | Visible);
    case PresetFadeTime:
        return m_fadeSupported ? Flags(Enabled | Visible) : Flags();
    case PresetTransition:
        return m_transitionSupported ? Flags(Enabled | Visible) : Flags();
    default:
        return Flags(Enabled | Visible);
    }
}

void PresetPropertyModel::attach(const PlatformDefinition &definition)
{
    // Flags are announced here only on a change; the merged values still rest on the old support
    // until the next refresh.
    const bool fade = (definition.features & PlatformFeature::PresetFadeTime) != 0;
    if (fade != m_fadeSupported) {
        m_fadeSupported = fade;
        emitFlagsChanged(PresetFadeTime);
    }
    const bool transition = (definition.features & PlatformFeature::CrossFade) != 0;
    if (transition != m_transitionSupported) {
        m_transitionSupported = transition;
        emitFlagsChanged(PresetTransition);
    }
}

void PresetPropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Both sets are checked because dropping the last preset shows up only among the deselected
    // ids.
    if (deselected.hasType(ZentavoSelectionManager::Presets) || selected.hasType(ZentavoSelectionManager::Presets))
        refresh();
}

void PresetPropertyModel::refresh()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager || manager->currentKind() != qint32(ZentavoSelectionManager::Presets))
        return;
    SelectionSummary<QString> name;
    SelectionSummary<unsigned> fadeTime;
    SelectionSummary<unsigned> transition;
    // Counts ids, not stored presets: with two ids selected and one of them missing from the
    // archive, count is 2 and no default name is made up.
    size_t count = 0;
    quint32 onlyId = Archive::INVALID_OBJECT;
    Archive::ConstObjectPtr onlyHolder;
    for (const quint32 id : selectedPresets()) {
        ++count;
        onlyId = id;
        Archive::ConstObjectPtr holder = Archive::getObject(PRESET_ARRAY_ID, id);
        const auto *preset = holder.as<Preset>();
        // An id without a stored preset adds nothing to the summaries.
        if (!preset)
            continue;
        name.merge(preset->name);
        fadeTime.merge(m_fadeSupported ? preset->fadeTimeMs : 0u);
        // Without fade support every preset merges as 0 and with fades but no choice as 1, so
        // presets that store different transitions still read as agreeing on such hardware.
        transition.merge(m_fadeSupported ? (m_transitionSupported ? unsigned(preset->transition) : 1u) : 0u);
        // Keeps the preset alive past the loop, where its default name is built.
        onlyHolder = std::move(holder);
    }
    bool isDefault = false;
    const auto *only = count == 1 ? onlyHolder.as<Preset>() : nullptr;
    // A lone preset with a non-empty name keeps that name and is not flagged as default.
    if (only && !(name.isSingle() && !name.value().isEmpty())) {
        const Archive::ConstObjectPtr directoryHolder = Archive::getObject(presetDirectoryRef);
        const auto *directory = directoryHolder.as<ArchiveDirectory<Preset, 4u>>();
        name = SelectionSummary<QString>::single(
            presetDisplayName(*only, directory ? directory->numberOf(onlyId) : std::nullopt));
        isDefault = true;
    }
    // Naming a preset exactly like its display name leaves the text the same and changes only the
    // flag, so both are compared.
    if (name != m_name || isDefault != m_nameIsDefault) {
        m_name = name;
        m_nameIsDefault = isDefault;
        emitValueChanged(PresetName);
    }
    if (fadeTime != m_fadeTime) {
        m_fadeTime = fadeTime;
        emitValueChanged(PresetFadeTime);
    }
    if (transition != m_transition) {
        m_transition = transition;
        emitValueChanged(PresetTransition);
    }
}

ZentavoSelectionManager *PresetPropertyModel::selection() const
{
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

const Bitvector &PresetPropertyModel::selectedPresets() const
{
    // Static, so that the returned reference stays valid when there is no selection manager.
    static const Bitvector none;
    ZentavoSelectionManager *manager = selection();
    return manager ? manager->selection(ZentavoSelectionManager::Presets) : none;
}

bool PresetPropertyModel::setName(const QString &name)
{
    // While the presets disagree the command runs even if one of them already has this name.
    if (m_name.isSingle() && m_name.value() == name)
        return false;
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetPresetNameCommand>(selectedPresets(), name);
    return executeCommand(command);
}

bool PresetPropertyModel::setFadeTime(unsigned fadeTimeMs)
{
    // The cap comes before the comparison: 400000 becomes 300000, and presets already at 300000
    // need no command.
    const unsigned capped = std::min(fadeTimeMs, MaxFadeTimeMs);
    if (m_fadeTime.isSingle() && m_fadeTime.value() == capped)
        return false;
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetPresetFadeTimeCommand>(selectedPresets(), capped);
    return executeCommand(command);
}

bool PresetPropertyModel::setTransition(unsigned transition)
{
    // Guards direct callers too, since the number is cast to the enum below.
    if (transition > unsigned(Preset::Transition::FadeThroughBlack))
        return false;
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<SetPresetTransitionCommand>(selectedPresets(), Preset::Transition(transition));
    return executeCommand(command);
}
