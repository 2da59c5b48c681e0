/*
 * Packs an array id and object id into one key: 2 and 5 give 0x00020005.
 */
#include "comm/ReplicationKey.h"

namespace Comm {

bool ReplicationKey::make(Archive::ArrayId arrayId, Archive::ObjectId objectId, uint32_t &key)
{
    if (arrayId > LargestId || objectId > LargestId)
        return false;
    const uint32_t packed = (arrayId << 16) | objectId;
    // Ids 0xFFFF and 0xFFFF pass the range check, yet pack to the terminator.
    if (packed == EndOfList)
        return false;
    key = packed;
    return true;
}

} // namespace Comm
