// The removable media as the programs start them (startRemovableMedia) on a simulated unit with a
// USB stick plugged in: the browser lists the stick, entering it mounts it on the unit's "/usb"
// through the hardware layer's USB mount and shows its files, and leaving it unmounts it.
#include "widgets/file_browser/RemovableMedia.h"

#include "FileBrowserTesting.h"
#include "hardware/UnitSeams.h"
#include "hardware/simulation/Unit.h"
#include "hardware/tests/ColdStartedUnit.h"
#include "vortan_widgets/BreadcrumbWidget.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RemovableMedia, TheSimulatedUnitsStickMountsThroughTheInstalledOperations)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Simulation::Unit unit(testing_support::coldStart(root.path(), 7));
    Hardware::ScopedUnitSeams seams(unit.seams());
    ASSERT_TRUE(unit.plugUsbDrive(QStringLiteral("sdb1")));
    QFile show(unit.mounts().devicePath(QStringLiteral("/dev/sdb1")) + QStringLiteral("/tour.zvb"));
    ASSERT_TRUE(show.open(QIODevice::WriteOnly));
    show.write("project");
    show.close();

    startRemovableMedia();
    FileBrowserDialog::setLastUsbDevice(QString());
    {
        FileBrowserDialog dialog;
        dialog.show();
        ASSERT_EQ(dialog.model()->rowCount(), 1);
        EXPECT_EQ(dialog.model()->index(0).data().toString(), QStringLiteral("USB"));
        file_browser_testing::doubleClickRow(&dialog, 0);
        EXPECT_EQ(dialog.directory(), unit.path(QStringLiteral("/usb")));
        EXPECT_EQ(unit.mounts().mountedDevice(QStringLiteral("/usb")), QStringLiteral("/dev/sdb1"));
        EXPECT_TRUE(dialog.model()->indexOfName(QStringLiteral("tour.zvb")).isValid());
        dialog.ui().breadcrumbWidget->emitClick(0);
        EXPECT_EQ(unit.mounts().mountedDevice(QStringLiteral("/usb")), QString()) << "leaving the stick unmounts it";
    }
    stopRemovableMedia();
    FileBrowserDialog::setLastUsbDevice(QString());
    FileBrowserDialog::setUsbMountPoint(QStringLiteral("/usb"));
}

} // namespace
