/*
 * Decides from the two flags of VideoProperties whether low latency is active, for an open project
 * or for one change, and switches tiles to match. Callers pass a state to applyToTiles() only when
 * the optional holds one.
 */
#include "platform_configurations/LowLatencyStep.h"

#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "pipeline_tiles/PipelineTile.h"

namespace {

bool isActive(const VideoProperties &properties)
{
    return properties.lowLatencyEnabled || properties.lowLatencyRequired;
}

} // namespace

namespace LowLatencyStep {

std::optional<bool> projectState()
{
    try {
        if (const auto *properties = Archive::getObject(videoPropertiesRef).as<VideoProperties>())
            return isActive(*properties);
    } catch (const Archive::archive_exception &) {
        // No project database: nothing to decide.
    }
    return std::nullopt;
}

std::optional<bool> changedState(const Archive::ObjectChangeSignal &change)
{
    const auto *before = change.oldObject.as<VideoProperties>();
    const auto *after = change.newObject.as<VideoProperties>();
    // Compares the combined state, not the single flags: if the canvas already requires low
    // latency, setting the user's flag leaves it active and yields nothing.
    if (!before || !after || isActive(*before) == isActive(*after))
        return std::nullopt;
    return isActive(*after);
}

void applyToTiles(std::initializer_list<PipelineTile *> tiles, bool active)
{
    for (PipelineTile *tile : tiles)
        tile->setEnabled(!active);
}

} // namespace LowLatencyStep
