/*
 * Switches group overrides by moving parameter sets between the project's map and the record's
 * saved map. The constructor picks the affected groups and, for enabling, fills saved with copies
 * of the global set; apply then moves the sets one way or the other. Reverting needs the record
 * that apply returned, as that one holds the sets taken out.
 */
#include "command_helpers/HiddenMarkerGroupSettings.h"

#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <utility>

HiddenMarkerOverrideChange::HiddenMarkerOverrideChange(const Bitvector &groupIds, bool enable)
    : groups(groupIds), enable(enable)
{
    // As the open transaction sees it, when the caller is inside one.
    const Archive::ConstObjectPtr holder = Archive::getPendingObject(videoPropertiesRef);
    const auto *video = holder.as<VideoProperties>();
    for (uint32_t groupId : groupIds) {
        const bool present = video && video->hiddenMarkerOverrides.count(groupId) != 0;
        // Enabling drops groups that already have an override, and disabling drops those that have
        // none. Without video properties all groups are dropped, so apply does nothing.
        if (enable && !present && video)
            saved.emplace(groupId, video->hiddenMarkers);
        else if (enable || !present)
            groups.reset(groupId);
    }
}

HiddenMarkerOverrideChange HiddenMarkerOverrideChange::apply(HiddenMarkerOverrideChange record, bool reverse)
{
    if (record.groups.none())
        return record;
    const Archive::ObjectPtr holder = Archive::editObject(videoPropertiesRef);
    auto *video = holder.as<VideoProperties>();
    if (!video)
        return record;
    auto &overrides = video->hiddenMarkerOverrides;
    // Disabling forwards and enabling backwards both take overrides out; the other two cases put
    // them in.
    if (reverse == record.enable) {
        for (uint32_t groupId : record.groups) {
            auto found = overrides.find(groupId);
            if (found == overrides.end())
                continue;
            record.saved.try_emplace(groupId, std::move(found->second));
            overrides.erase(found);
        }
    } else {
        for (auto it = record.saved.begin(); it != record.saved.end();) {
            // If the group already has an override, try_emplace moves nothing and the set stays in
            // the record.
            if (overrides.try_emplace(it->first, std::move(it->second)).second)
                it = record.saved.erase(it);
            else
                ++it;
        }
    }
    return record;
}

namespace HiddenMarker {

HiddenMarkerOverrideChange setGroupOverridesEnabled(const Bitvector &groupIds, bool enable)
{
    return HiddenMarkerOverrideChange::apply(HiddenMarkerOverrideChange(groupIds, enable), false);
}

void revertGroupOverrides(HiddenMarkerOverrideChange record)
{
    HiddenMarkerOverrideChange::apply(std::move(record), true);
}

} // namespace HiddenMarker
