// The start screen on the simulated unit, with the unit's application object as its delegate: it
// shows the unit's own status and offers the application's actions.
#include "management_app_local/tests/LocalTestSupport.h"

#include "management_app_local/LocalStartScreen.h"

#include "hardware/HardwareTexts.h"
#include "models/LogModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_core/SoftwareVersion.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

// Builds the start screen with the application as its delegate and compares its labels with values
// read straight from the processor status model and the session properties. It then checks that
// the pages hold the application's own action objects and triggers one to see it reach the
// interface. The platform has to be set before the labels are read.
TEST(StartScreenOnTheUnit, ShowsTheUnitAndActsThroughTheApplication)
{
    launched();
    const std::shared_ptr<PlatformConfiguration> configuration = app().platformConfiguration();
    ASSERT_NE(configuration, nullptr);
    BlankSlateWidget screen(app().engine().logModel.get(), &app(), nullptr, startScreenApplication(app()));
    screen.setPlatform(configuration);
    screen.show();

    EXPECT_EQ(screen.platformModel(), int(configuration->definition()->platformType()));
    EXPECT_EQ(screen.canCreateProjects(), app().isHardwareInitialised());
    const AbstractPropertyModel *status = configuration->processorStatusModel();
    ASSERT_NE(status, nullptr);
    const auto text = [&screen](const char *name) {
        // A missing label yields a text that fails the comparison instead of a null pointer being
        // followed.
        const auto *label = screen.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("no label");
    };
    EXPECT_EQ(text("versionLabel"),
              QStringLiteral("%1 (Revision %2)")
                  .arg(status->value(0).value<SoftwareVersion>().toString(false), status->value(1).toString()));
    const QString serial = status->value(10).toString();
    // Checked separately, since an empty serial on both sides would let the name comparison below
    // pass.
    EXPECT_FALSE(serial.isEmpty());
    EXPECT_EQ(text("processorNameLabel"),
              formatProcessorName(ProcessorProperties::instance()->data().userName, serial));
    EXPECT_EQ(text("bootSourceLabel"), Hardware::bootSourceText(int(status->value(17).toUInt())));

    // The application's own actions: Shutdown and Reboot on the main page, Save Log on the log page.
    QWidget *mainPage = screen.findChild<QWidget *>(QStringLiteral("mainPage"));
    QWidget *logPage = screen.findChild<QWidget *>(QStringLiteral("logPage"));
    // Fatal, because both pages are dereferenced next.
    ASSERT_TRUE(mainPage && logPage);
    EXPECT_TRUE(mainPage->actions().contains(ManagementApp::shutdownAction));
    EXPECT_TRUE(mainPage->actions().contains(LocalManagementApp::rebootAction()));
    EXPECT_EQ(logPage->actions(), QList<QAction *>{ManagementApp::saveLogAction});
    // Leaves the save dialog as the only recorded event, as the exact comparison needs.
    headless().clear();
    ManagementApp::saveLogAction->trigger();
    EXPECT_EQ(headless().events(), std::vector<QString>{QStringLiteral("save dialog Save log log.csv")});
}
