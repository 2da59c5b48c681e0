/*
 * Reads a bare entry count and checks it before returning it.
 */
#include "archive/CountedBlock.h"

namespace Archive {

uint32_t readCount(InStream &in, uint64_t minimumEntryBytes)
{
    quint32 count = 0;
    in >> count;
    in.checkCount(count, minimumEntryBytes);
    return count;
}

} // namespace Archive
