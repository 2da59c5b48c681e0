#pragma once
// Keeps the list of the removable disks and partitions present in the device folder ("/dev") and
// tells registered listeners when one is added or removed. The folder is watched with inotify on
// the "disk notification" thread. A partition stands for the disk that holds it: a new whole disk
// is reported only when none of its partitions appears within a second. With the USB-only flag,
// only disks whose "/sys/block" entry leads through a USB bus are listed.
//
// One process-wide watcher: every function is static. start and stop are called by the owner
// (one thread); the queries and the listener functions by any thread. Listeners run on the
// watcher thread with the lock held: they may query the list (the lock is recursive) but must not
// start or stop the watcher.

#include <QString>

class WaitClock;

using DiskListener = void (*)(const QString &diskName, bool inserted, void *userData);

class DiskNotification
{
public:
    struct Roots
    {
        QString devices = "/dev";
        QString sysBlock = "/sys/block";
    };

    // Starts watching the unit's own folders, or the given ones; the list is filled by an initial
    // scan without calling listeners. A second start while running changes nothing.
    static void start(bool usbOnly);
    static void start(bool usbOnly, const Roots &roots);
    // The same on the given clock, which must outlive the watcher (tests advance it).
    static void start(bool usbOnly, const Roots &roots, WaitClock &clock);
    // Stops the watcher when started; in every case empties the list (listeners are not called).
    static void stop();

    static int diskCount();
    // A null string for an index outside the list.
    static QString diskAt(int index);
    static bool isPresent(const QString &diskName);

    // The same pair may be added twice; removal takes the first listener with the callback.
    static void addListener(DiskListener listener, void *userData);
    static void removeListener(DiskListener listener);

    // What the watcher reports for a disk (also the way to feed it by hand): an unlisted disk that
    // is inserted is listed and announced, a listed one that is removed is announced and unlisted.
    static void diskChanged(const QString &diskName, bool inserted);
};

// True when the "/sys/block" entry of the disk (its name without digits) is a link whose target
// goes through a USB bus; false when it cannot be read.
bool isUsbDisk(const QString &diskName, const QString &sysBlockRoot = "/sys/block");
