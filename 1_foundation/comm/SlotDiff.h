#pragma once
// One slot that differs between the two replicas, found by the first synchronisation step.
// Local is the synchronising side, remote the answering side; empty means the slot holds no
// object.

#include <cstdint>
#include <map>
#include <vector>

namespace Comm {

struct SlotDiff
{
    uint32_t index = 0;
    uint32_t localSequence = 0;
    uint32_t remoteSequence = 0;
    uint32_t localStamp = 0;
    uint32_t remoteStamp = 0;
    bool localEmpty = true;
    bool remoteEmpty = true;
    bool localNewer = false;
};

// Array id -> its differing slots in ascending index order.
using DifferenceMap = std::map<uint32_t, std::vector<SlotDiff>>;

} // namespace Comm
