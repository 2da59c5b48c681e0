#pragma once
// Formatting of the unit's system partition ("/dev/sda2" on "/data") and user partition
// ("/dev/sda3" on "/mnt"), and the text dump of the FPGA driver's debug files for the status
// export. All run through the installed seams (mounts and programs), on the calling thread, and
// block until the programs end.

#include <QByteArray>
#include <QString>

namespace Hardware {

// Unmounts "/data" (not mounted is fine), re-creates its file system and mounts it again, even
// after a failed format: true when both the format and the mount succeeded.
bool formatSystemPartition();
// The same, for the factory reset.
bool formatSystemPartitionForFactoryReset();
// Re-creates the user partition's file system; neither unmounts nor mounts.
bool formatUserPartition();
// Unmounts "/mnt", re-creates it and mounts it again; a busy "/mnt" is left as it is.
bool reformatUserPartition();

// Mounts or unmounts the debug file system with "/bin/mount" and "/bin/umount" (30 s each).
bool mountDebugfs(const QString &mountPoint);
void unmountDebugfs(const QString &mountPoint);
// Every file of the driver's debugfs directory "nerin" but the transceiver tree, each behind a
// header line with its name; "Error mounting debugfs\n" when the file system cannot be reached.
// A debug file system that is already mounted is used as it is and left mounted.
QByteArray dumpDriverDebugfs();

} // namespace Hardware
