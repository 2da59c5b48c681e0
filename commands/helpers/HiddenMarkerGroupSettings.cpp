/*
 * Takes hidden-marker entries out of a process-wide table and puts them back, with both changes
 * queued as commit actions. The record is filled or emptied at once, while the table still shows
 * the old state until the commit.
 */
#include "commands/helpers/HiddenMarkerGroupSettings.h"

#include "commands/helpers/StepCommitActions.h"

#include <utility>

namespace HiddenMarker {

std::map<quint32, HiddenMarkerParameters> &groupSettings()
{
    static std::map<quint32, HiddenMarkerParameters> table;
    return table;
}

GroupSettingsRecord takeGroupSettings(const Bitvector &groupIds)
{
    GroupSettingsRecord record;
    record.groups = groupIds;
    for (uint32_t groupId : groupIds) {
        const auto found = groupSettings().find(groupId);
        if (found != groupSettings().end())
            record.entries.emplace(groupId, found->second);
    }
    // The ids are captured by value because the action runs after this function has returned.
    StepCommitActions::add([groupIds] {
        for (uint32_t groupId : groupIds)
            groupSettings().erase(groupId);
    });
    return record;
}

void restoreGroupSettings(GroupSettingsRecord &record)
{
    StepCommitActions::add([entries = std::move(record.entries)] {
        for (const auto &[groupId, entry] : entries)
            groupSettings()[groupId] = entry;
    });
    record = GroupSettingsRecord();
}

} // namespace HiddenMarker
