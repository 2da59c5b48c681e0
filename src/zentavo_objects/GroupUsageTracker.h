#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

#include <array>
#include <map>
#include <set>

// One colour-override slot: the group holding it (-1 free) and how many presets override it.
struct GroupSlot : StandInValue<GroupSlot, 215>
{
    static constexpr const char *className = "GroupSlot";

    qint32 groupId = -1;
    quint16 count = 0;
};

// The colour-override slots of the groups (usage_tracker array 11, object 2).
class GroupUsageTracker : public StandInObject<GroupUsageTracker, 143>
{
public:
    static constexpr const char *className = "GroupUsageTracker";

    // Named groupSlots: "slots" is a Qt keyword.
    std::array<GroupSlot, 64> groupSlots;
    std::map<quint32, std::set<quint32>> presetsOfGroup;
};
