// The removable media as the programs start them (startRemovableMedia) on a simulated unit with a
// USB stick plugged in: the browser lists the stick, entering it mounts it on the unit's "/usb"
// through the hardware layer's USB mount and shows its files, and leaving it unmounts it; a page
// that exports to a file chosen on the stick keeps it mounted until the file is written there; a
// stick pulled out is neither listed nor mounted again.
#include "widgets/file_browser/RemovableMedia.h"

#include "FileBrowserTesting.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "hardware/UnitSeams.h"
#include "hardware/tests/ColdStartedUnit.h"
#include "hardware_simulation/Unit.h"
#include "testing/Files.h"
#include "vortan_widgets/BreadcrumbWidget.h"
#include "widgets/settings/NotificationsSettingsWidget.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RemovableMediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(unit.plugUsbDrive(QStringLiteral("sdb1")));
        startRemovableMedia();
        FileBrowserDialog::setLastUsbDevice(QString());
    }
    void TearDown() override
    {
        stopRemovableMedia();
        FileBrowserDialog::setLastUsbDevice(QString());
        FileBrowserDialog::setUsbMountPoint(QStringLiteral("/usb"));
    }

    // A file of the stick, as its own folder holds it.
    QString onStick(const QString &name)
    {
        return unit.mounts().devicePath(QStringLiteral("/dev/sdb1")) + QLatin1Char('/') + name;
    }
    QString mounted() { return unit.mounts().mountedDevice(QStringLiteral("/usb")); }

    QTemporaryDir root;
    Simulation::Unit unit{testing_support::coldStart(root.path(), 7)};
    Hardware::ScopedUnitSeams seams{unit.seams()};
};

TEST_F(RemovableMediaTest, TheSimulatedUnitsStickMountsThroughTheInstalledOperations)
{
    QFile show(onStick(QStringLiteral("tour.zvb")));
    ASSERT_TRUE(show.open(QIODevice::WriteOnly));
    show.write("project");
    show.close();

    FileBrowserDialog dialog;
    dialog.show();
    ASSERT_EQ(dialog.model()->rowCount(), 1);
    EXPECT_EQ(dialog.model()->index(0).data().toString(), QStringLiteral("USB"));
    file_browser_testing::doubleClickRow(&dialog, 0);
    EXPECT_EQ(dialog.directory(), unit.path(QStringLiteral("/usb")));
    EXPECT_EQ(mounted(), QStringLiteral("/dev/sdb1"));
    EXPECT_TRUE(dialog.model()->indexOfName(QStringLiteral("tour.zvb")).isValid());
    dialog.ui().breadcrumbWidget->emitClick(0);
    EXPECT_EQ(mounted(), QString()) << "leaving the stick unmounts it";
}

// The stick entered and left, then pulled out (its node removed, as `rm dev/sdb1` does): the
// next browser started on its file, as a chooser that remembered it starts, opens the list of
// drives without the stick, and the stick is not mounted again.
TEST_F(RemovableMediaTest, APulledStickIsNeitherListedNorMountedAgain)
{
    ASSERT_TRUE(testing_support::writeFileBytes(onStick(QStringLiteral("pack.ldx")), "pack"));
    {
        FileBrowserDialog dialog;
        dialog.show();
        file_browser_testing::doubleClickRow(&dialog, 0);
        ASSERT_EQ(mounted(), QStringLiteral("/dev/sdb1"));
    }
    ASSERT_EQ(mounted(), QString());

    ASSERT_TRUE(QFile::remove(unit.path(QStringLiteral("/dev/sdb1"))));
    QDeadlineTimer deadline(30000);
    while (DiskNotification::isPresent(QStringLiteral("sdb1")) && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_FALSE(DiskNotification::isPresent(QStringLiteral("sdb1"))) << "the watcher saw the stick go";
    FileBrowserDialog next;
    next.setMode(FileBrowserDialog::OpenFile);
    next.setDirectory(unit.path(QStringLiteral("/usb/pack.ldx")));
    EXPECT_EQ(next.directory(), QString());
    EXPECT_EQ(next.model()->rowCount(), 0);
    EXPECT_EQ(mounted(), QString());
    const boost::shared_ptr<MountGuard> again = acquireMountGuard(QStringLiteral("sdb1"));
    EXPECT_FALSE(again->isMounted());
    EXPECT_EQ(again->error(), ENOENT) << "the drive is no longer there";
}

TEST_F(RemovableMediaTest, AnExportChosenOnTheStickIsWrittenOntoTheStick)
{
    NotificationsSettings settings(root.filePath(QStringLiteral("notifications_settings.xml")));
    settings.resetToDefaults();
    NotificationsSettingsWidget page(&settings, nullptr);
    bool browserOpened = false;
    file_browser_testing::answerModal<FileBrowserDialog>([&](FileBrowserDialog *browser) {
        browserOpened = true;
        // From the list of drives, wherever the browser opened: the stick, then the name.
        browser->ui().breadcrumbWidget->emitClick(0);
        file_browser_testing::doubleClickRow(browser, 0);
        EXPECT_EQ(browser->directory(), unit.path(QStringLiteral("/usb")));
        QLineEdit *name = browser->ui().nameEdit;
        name->setText(QStringLiteral("alerts.xml"));
        emit name->editingFinished();
        file_browser_testing::pressOk(browser);
    });
    page.exportSettings();
    EXPECT_TRUE(browserOpened);
    EXPECT_TRUE(QFileInfo(onStick(QStringLiteral("alerts.xml"))).size() > 0) << "the file is not on the stick";
    EXPECT_EQ(mounted(), QString()) << "the stick stays mounted after the export";
}

} // namespace
