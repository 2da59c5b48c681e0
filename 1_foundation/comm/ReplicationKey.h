#pragma once
// The 32-bit key that names one slot in replication messages: the array id in the upper 16 bits
// and the object id in the lower 16. Ids that do not fit (either above 0xFFFF, or the pair that
// would spell the list terminator 0xFFFFFFFF) have no key: they are refused rather than folded
// onto another slot. Such slots reach the peer through the state synchronisation, whose
// messages carry full 32-bit ids.

#include "archive/ArchiveTypes.h"

#include <cstdint>

namespace Comm {

class ReplicationKey
{
public:
    // Ends every list of keys.
    static constexpr uint32_t EndOfList = 0xFFFFFFFFu;
    static constexpr uint32_t LargestId = 0xFFFFu;

    // False (key untouched) when the ids do not fit.
    static bool make(Archive::ArrayId arrayId, Archive::ObjectId objectId, uint32_t &key);
    static Archive::ArrayId arrayIdOf(uint32_t key) { return key >> 16; }
    static Archive::ObjectId objectIdOf(uint32_t key) { return key & LargestId; }
};

} // namespace Comm
