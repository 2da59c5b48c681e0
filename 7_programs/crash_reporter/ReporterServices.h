#pragma once
// What the reporter asks of the unit and of the user, as seams: the coprocessor link, the
// watchdog, reboot and shutdown, the free space of a file system and the system partition's path;
// the question, the error box and the save-file dialog. The program uses the unit's and the
// application's widgets; tests hand recorders. Main thread.

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

class ReporterHardware
{
public:
    virtual ~ReporterHardware() = default;

    virtual void startCoprocessorLink() = 0;
    virtual bool coprocessorLinkUp() = 0;
    virtual void setWatchdogEnabled(bool enabled) = 0;
    virtual void setWatchdogTimeout(int seconds) = 0;
    virtual void tickleWatchdog() = 0;
    virtual bool reboot() = 0;
    virtual void prepareShutdown() = 0;
    // KiB available to unprivileged users; 0xFFFFFFFF when it cannot be queried.
    virtual uint64_t freeDiskSpaceKiB(const QString &path) = 0;
    virtual QString systemPartitionPath() = 0;
};

// The unit's (or the installed simulated unit's) hardware: the board services over the unit's
// board controllers, which this installs.
std::unique_ptr<ReporterHardware> unitReporterHardware();

class ReporterDialogs
{
public:
    virtual ~ReporterDialogs() = default;

    // Yes (true) or No.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileType,
                                    const QString &extension, const QString &proposedName,
                                    const QString &settingsKey) = 0;
};

// ZentavoMessageBox and FileDialogs.
std::unique_ptr<ReporterDialogs> widgetReporterDialogs();
