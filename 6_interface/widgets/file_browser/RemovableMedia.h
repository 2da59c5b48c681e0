#pragma once
// The unit's removable media as the programs on its screen use them: the drive watcher on the
// unit's device folder (USB disks only), the mount guards mounting through the hardware layer's
// USB drive mount on the unit's "/usb", and the file browser showing that mount point. All of it
// goes through the unit's seams, so on a simulated unit it lies under the simulated unit's root.
//
// Main thread: started once the unit's seams are installed, stopped before they go.

void startRemovableMedia();
// Stops the drive watcher; a guard still held keeps its mount until it is released.
void stopRemovableMedia();
