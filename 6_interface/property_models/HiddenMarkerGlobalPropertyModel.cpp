/*
 * Answers reads from a local copy of the global parameter set and sends edits and the reset out as
 * commands. Neither writes to the copy here; updateFromVideoProperties() is the one place that
 * assigns it.
 */
#include "property_models/HiddenMarkerGlobalPropertyModel.h"

#include "commands/HiddenMarkerCommands.h"
#include "zentavo_objects/VideoProperties.h"

#include <vector>

HiddenMarkerGlobalPropertyModel::HiddenMarkerGlobalPropertyModel(QObject *parent) : HiddenMarkerGlobalModelRole(parent)
{ }

QVariant HiddenMarkerGlobalPropertyModel::value(int property) const
{
    if (property == FrameRateMultiplier)
        return HiddenMarkerPropertyModel::value(property);
    // Reads false while the closed shutter is unavailable, whatever the set stores.
    if (property == ClosedShutterMarkers)
        return closedShutterAvailable() && m_parameters.closedShutterMarkers;
    return parameterValue(m_parameters, property);
}

bool HiddenMarkerGlobalPropertyModel::setValue(int property, const QVariant &value)
{
    // The null stands where the override model passes its selected groups.
    return runEdit(property, value, nullptr);
}

void HiddenMarkerGlobalPropertyModel::updateFromVideoProperties(const VideoProperties &video)
{
    HiddenMarkerPropertyModel::updateFromVideoProperties(video);
    const HiddenMarkerParameters &next = video.hiddenMarkers;
    // Differences are collected against the old copy, so this must come before the assignment. The
    // signals follow it, so a listener reading back gets the new values.
    std::vector<int> changed;
    for (int property : announcementOrder())
        if (!sameValue(parameterValue(m_parameters, property), parameterValue(next, property)))
            changed.push_back(property);
    if (changed.empty())
        return;
    m_parameters = next;
    // The bytes travel in the commands and the project only.
    m_parameters.imageFile.data.clear();
    for (int property : changed)
        emitValueChanged(property);
    updateClearAction();
}

void HiddenMarkerGlobalPropertyModel::resetToDefaults()
{
    HiddenMarker::Command::resetGlobalControls();
}
