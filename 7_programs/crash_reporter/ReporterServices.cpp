/*
 * Connects the reporter's two abstract services to the real unit: one class forwards to the
 * hardware layer, the other to the program's own dialogs. Callers get them only through the two
 * factory functions and the interfaces, so a session can run on other implementations just as
 * well.
 */
#include "crash_reporter/ReporterServices.h"

#include "hardware/BoardServices.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/StoragePaths.h"
#include "nerin_ioeth/UnitBoardControllers.h"
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

namespace {

class UnitHardware : public ReporterHardware
{
public:
    UnitHardware()
    {
        // The hardware layer is given the address, so the controllers are static: they are made
        // once, outlive this object and are installed again if a second one is created.
        static IoEth::UnitBoardControllers controllers;
        Hardware::installBoardControllers(&controllers);
    }

    void startCoprocessorLink() override { Hardware::coprocessorLink().startCommsThread(); }
    bool coprocessorLinkUp() override { return Hardware::coprocessorLink().isConnected(); }
    void setWatchdogEnabled(bool enabled) override { Hardware::setWatchdogEnabled(enabled); }
    void setWatchdogTimeout(int seconds) override { Hardware::overrideWatchdogTimeout(seconds); }
    void tickleWatchdog() override { Hardware::tickleWatchdog(); }
    bool reboot() override { return Hardware::reboot(); }
    void prepareShutdown() override { Hardware::prepareShutdown(); }
    uint64_t freeDiskSpaceKiB(const QString &path) override { return Hardware::availableSizeKiB(path); }
    QString systemPartitionPath() override { return Hardware::systemPartitionPath(); }
};

class WidgetDialogs : public ReporterDialogs
{
public:
    bool question(QWidget *parent, const QString &title, const QString &text) override
    {
        // Only Yes counts as consent; every other result is a no.
        return ZentavoMessageBox::question(parent, title, text, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                           QDialogButtonBox::NoButton) == QDialogButtonBox::Yes;
    }
    void critical(QWidget *parent, const QString &title, const QString &text) override
    {
        ZentavoMessageBox::critical(parent, title, text);
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileType, const QString &extension,
                            const QString &proposedName, const QString &settingsKey) override
    {
        return FileDialogs::getSaveFileName(parent, caption, fileType, extension, proposedName, settingsKey);
    }
};

} // namespace

// Each call makes a new object that the caller owns, and making it already installs the board
// controllers, before any method is used.
std::unique_ptr<ReporterHardware> unitReporterHardware()
{
    return std::make_unique<UnitHardware>();
}

std::unique_ptr<ReporterDialogs> widgetReporterDialogs()
{
    return std::make_unique<WidgetDialogs>();
}
