#pragma once
// Switching the hidden-marker overrides of groups on and off inside an open edit transaction: the
// override sets of VideoProperties::hiddenMarkerOverrides, keyed by group id. Used by the override
// switch command and by the commands that remove groups and bring them back. Main thread.

#include "zentavo_objects/HiddenMarkerParameters.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <map>

// The switch of the overrides of a set of groups: the groups whose state changes, the direction,
// and the override sets the record holds while they are not in the project.
class HiddenMarkerOverrideChange
{
public:
    HiddenMarkerOverrideChange() = default;
    // Reads the project as the open transaction sees it (committed outside one): keeps only the groups whose state
    // would change; a new override starts as a copy of the global set as it is now.
    HiddenMarkerOverrideChange(const Bitvector &groupIds, bool enable);

    // Inside the open transaction: forwards (reverse false) or backwards; returns what the record
    // holds afterwards. A record without groups does not open the project.
    static HiddenMarkerOverrideChange apply(HiddenMarkerOverrideChange record, bool reverse);

    Bitvector groups;
    bool enable = false;
    std::map<quint32, HiddenMarkerParameters> saved;
};

namespace HiddenMarker {

// Inside the caller's transaction: builds the switch and applies it at once; the caller keeps the
// record to revert it.
HiddenMarkerOverrideChange setGroupOverridesEnabled(const Bitvector &groupIds, bool enable);
// Inside the caller's transaction: applies the record backwards.
void revertGroupOverrides(HiddenMarkerOverrideChange record);

} // namespace HiddenMarker
