#include "hardware/StoragePaths.h"

#include "hardware/UnitSeams.h"

namespace Hardware {

// Composed on every call rather than kept: tests and a simulated unit install their roots after
// the first use.
QString userStoragePath()
{
    return storageRoots().path("/mnt");
}

QString systemPartitionPath()
{
    return storageRoots().path("/data");
}

} // namespace Hardware
