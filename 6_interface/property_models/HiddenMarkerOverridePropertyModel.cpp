/*
 * Shows the parameter values that the selected groups share and directs edits and resets at those
 * groups. A change of the group selection or of the video properties leads to recompute(), which
 * builds fresh summaries from the committed video properties, stores them if they differ and
 * announces the differences. value() answers from the stored summaries, except for the frame rate
 * multiplier, which the base class supplies.
 */
#include "property_models/HiddenMarkerOverridePropertyModel.h"

#include "property_models/CommittedObject.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/HiddenMarkerCommands.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <vector>

HiddenMarkerOverridePropertyModel::HiddenMarkerOverridePropertyModel(QObject *parent)
    : HiddenMarkerOverrideModelRole(parent)
{ }

QVariant HiddenMarkerOverridePropertyModel::value(int property) const
{
    if (property == FrameRateMultiplier)
        return HiddenMarkerPropertyModel::value(property);
    // The property number indexes m_summaries directly, so it is checked first.
    if (property < 0 || property >= PropertyCount)
        return QVariant();
    const SelectionSummary<Value> &summary = m_summaries[size_t(property)];
    // Groups that disagree read false here, not invalid as for the other summarised properties.
    if (property == ClosedShutterMarkers)
        return closedShutterAvailable() && summary.isSingle() && summary.value().value.toBool();
    return summary.isSingle() ? summary.value().value : QVariant();
}

bool HiddenMarkerOverridePropertyModel::setValue(int property, const QVariant &value)
{
    return runEdit(property, value, &m_selectedGroups);
}

void HiddenMarkerOverridePropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!deselected.hasType(ZentavoSelectionManager::Groups) && !selected.hasType(ZentavoSelectionManager::Groups))
        return;
    ZentavoSelectionManager *manager = ZentavoSelectionManager::instance();
    m_selectedGroups = manager ? manager->selection(ZentavoSelectionManager::Groups) : Bitvector();
    recompute();
}

void HiddenMarkerOverridePropertyModel::updateFromVideoProperties(const VideoProperties &video)
{
    HiddenMarkerPropertyModel::updateFromVideoProperties(video);
    recompute();
}

void HiddenMarkerOverridePropertyModel::recompute()
{
    // Without video properties or selected groups nothing is merged, and properties that had a
    // shared value are announced as changed.
    Summaries fresh;
    const Archive::ConstObjectPtr held = PropertyModels::committedObject(videoPropertiesRef);
    if (const auto *video = held.as<VideoProperties>()) {
        for (const quint32 group : m_selectedGroups) {
            // A group without an own set counts with the global one. If the global value is 5, a
            // group without a set and a group with its own 5 still share 5; an own 7 makes the
            // property read invalid.
            const auto own = video->hiddenMarkerOverrides.find(group);
            const HiddenMarkerParameters &parameters =
                own == video->hiddenMarkerOverrides.end() ? video->hiddenMarkers : own->second;
            for (int property : announcementOrder())
                fresh[size_t(property)].merge(Value{parameterValue(parameters, property)});
        }
    }
    std::vector<int> changed;
    for (int property : announcementOrder())
        if (fresh[size_t(property)] != m_summaries[size_t(property)])
            changed.push_back(property);
    if (changed.empty())
        return;
    // Stored before the signals go out, so a listener calling value() sees the new summaries.
    m_summaries = fresh;
    for (int property : changed)
        emitValueChanged(property);
    updateClearAction();
}

void HiddenMarkerOverridePropertyModel::resetToDefaults()
{
    HiddenMarker::Command::resetControls(m_selectedGroups);
}
