#pragma once
// The mount points of the unit's two writable partitions, as paths of the machine the program runs
// on: the user storage ("/mnt": projects, packs, firmware, working folders) and the system
// partition ("/data": the unit's settings files and crash dumps). They come through the storage
// roots of the installed seams (UnitSeams.h), so a simulated unit keeps them under its root; on
// the unit they are the texts themselves. Any thread may call.

#include <QString>

namespace Hardware {

QString userStoragePath();
QString systemPartitionPath();

} // namespace Hardware
