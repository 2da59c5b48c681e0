#pragma once
// Installs a new operating system on the boot partition ("/boot"): the kernel "kernel.bin"
// replaces "/boot/boot/bzImage" and the root file system "rootfs.bin" is written beside the
// current one as "/boot/boot/rootfs.next", which the next start takes. The kernel is copied to
// "bzImage.next" first and renamed into place in one step once both copies are on disk, so an
// interrupted or failed reload leaves the previous kernel bootable; a failed one also removes its
// ".next" files, so that the previous kernel never meets a half-written or mismatched root file
// system. On success the new kernel's entry is on disk too, and the caller may reset the board at
// once (Hardware::reboot).
//
// While the copies run the coprocessor's watchdog allows 60 s between tickles. Every stage logs
// its duration. Called on the main thread, which it blocks until the files are on disk.

#include <QString>

class ProgressReporter;

namespace Hardware {

// True when both files were installed and the kernel put in place. A directory without either
// file sets errorText to "Firmware image is invalid" (translated) and touches nothing; every other
// failure is logged and leaves errorText as it was. progress, when given, gets one stage of four
// steps: the kernel copy, the root file system copy, the flush and the rename.
bool reloadFirmware(const QString &directory, QString &errorText, ProgressReporter *progress = nullptr);

} // namespace Hardware
