// The unit's application object: construction, the launch hooks and the auto-load decision.
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "appengine/project_loading/ProjectAutoLoader.h"
#include "appengine/selection/PropertyId.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "hardware/BoardControllers.h"
#include "models/FrameUserNumberModel.h"
#include "nerin_ioeth/UnitBoardControllers.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/BlackoutPropertyModel.h"
#include "property_models/FallbackFramePropertyModel.h"
#include "property_models/FramePropertyModel.h"
#include "property_models/FreezePropertyModel.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/AdditionalParameters.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

bool shown(const QString &event)
{
    const auto &events = headless().events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

TEST(LocalLaunch, CreateReturnsTheOneApplicationObject)
{
    int argc = 1;
    char program[] = "corvane-app";
    char *argv[] = {program, nullptr};
    EXPECT_EQ(LocalManagementApp::create(argc, argv), &app());
}

TEST(LocalLaunch, TheLaunchHooksBringUpTheUnitAndTheFixtureLibrary)
{
    launched();
    EXPECT_EQ(app().hardwareErrorCode(), 0u);
    // The bring-up reached the board through the unit's own controllers.
    EXPECT_NE(dynamic_cast<IoEth::UnitBoardControllers *>(&Hardware::boardControllers()), nullptr);
    const std::vector<QString> &launchEvents = launchRecord().events;
    EXPECT_NE(std::find(launchEvents.begin(), launchEvents.end(), QStringLiteral("progress display")),
              launchEvents.end());
    ASSERT_NE(app().fixtureLibraryService(), nullptr);
    EXPECT_EQ(FixtureLibrary::instance(), app().fixtureLibraryService());

    std::vector<quint16> ids;
    for (const Parameter &parameter : additionalParameterDefinitions())
        ids.push_back(parameter.pid.id);
    ASSERT_EQ(ids.size(), 26u);
    EXPECT_EQ(ids.front(), 520);
    EXPECT_EQ(ids.back(), 545);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(additionalParameterDefinitions().front().size, 2);
    EXPECT_EQ(additionalParameterDefinitions().front().type, Parameter::Type::ByteArray);
}

TEST(LocalLaunch, ClientOperationsOfTheFixtureLibraryHoldTheTakeControlAction)
{
    launched();
    ServerFixtureLibrary *library = app().fixtureLibraryService();
    ASSERT_NE(library, nullptr);
    QAction *takeControl = LocalManagementApp::takeControlAction();
    ASSERT_NE(takeControl, nullptr);
    takeControl->setEnabled(true);
    emit library->clientOperationStarted();
    emit library->clientOperationStarted();
    EXPECT_FALSE(takeControl->isEnabled());
    emit library->clientOperationFinished();
    EXPECT_FALSE(takeControl->isEnabled());
    emit library->clientOperationFinished();
    EXPECT_TRUE(takeControl->isEnabled());
    EXPECT_EQ(app().clientOperationsRunning(), 0);
}

TEST(LocalLaunch, TheActionsAreRetranslated)
{
    launched();
    app().retranslateActions();
    EXPECT_EQ(LocalManagementApp::takeControlAction()->text(), QStringLiteral("Take Control"));
    EXPECT_EQ(LocalManagementApp::takeControlAction()->toolTip(), QStringLiteral("Take control from the remote user"));
    EXPECT_EQ(LocalManagementApp::rebootAction()->text(), QStringLiteral("Reboot"));
    EXPECT_FALSE(LocalManagementApp::rebootAction()->isVisible());
}

// The auto-load decision of onLaunched, from a fresh auto-loader each time.
class AutoLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        properties = ProcessorProperties::instance()->data();
        app().opened.clear();
        app().setHardwareErrorCode(0);
        app().recentFiles()->clear();
        app().createAutoLoader();
        headless().clear();
    }
    void TearDown() override
    {
        ProcessorProperties::instance()->setData(properties);
        app().recentFiles()->clear();
        app().setHardwareErrorCode(0);
    }
    void setAutoLoad(bool enabled, quint32 timeoutSecs)
    {
        ProcessorProperties::Data data = ProcessorProperties::instance()->data();
        data.autoLoadEnabled = enabled;
        data.autoLoadTimeoutSecs = timeoutSecs;
        ProcessorProperties::instance()->setData(data);
    }

    ProcessorProperties::Data properties;
    const QString recent = QStringLiteral("/projects/show.zpr");
};

TEST_F(AutoLoad, ATimeOutOfZeroOpensTheMostRecentProjectAtOnce)
{
    setAutoLoad(true, 0);
    app().recentFiles()->add(QStringLiteral("/projects/older.zpr"));
    app().recentFiles()->add(recent);
    app().onLaunched();
    EXPECT_EQ(app().opened, QStringList{recent});
    EXPECT_EQ(app().autoLoader(), nullptr);
}

TEST_F(AutoLoad, AnEmptyRecentListOpensNothingAndReleasesTheLoader)
{
    setAutoLoad(true, 10);
    app().onLaunched();
    EXPECT_TRUE(app().opened.isEmpty());
    EXPECT_EQ(app().autoLoader(), nullptr);
    EXPECT_EQ(app().autoLoadNotifier(), nullptr);
}

TEST_F(AutoLoad, EscapeOnTheProgressPageCancelsBeforeTheCountdown)
{
    setAutoLoad(true, 10);
    app().recentFiles()->add(recent);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(app().eventFilter(UserInterface::instance().progressPageObject(), &escape));
    EXPECT_TRUE(shown(QStringLiteral("progress detail Cancelled project auto-load")));
    app().onLaunched();
    EXPECT_TRUE(app().opened.isEmpty());
    EXPECT_EQ(app().autoLoader(), nullptr);
}

TEST_F(AutoLoad, OtherKeysOnTheProgressPageGoOn)
{
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(app().eventFilter(UserInterface::instance().progressPageObject(), &other));
    ASSERT_NE(app().autoLoader(), nullptr);
    EXPECT_FALSE(app().autoLoader()->isCancelled());
}

TEST_F(AutoLoad, AClickDuringTheCountdownCancelsIt)
{
    setAutoLoad(true, 5);
    app().recentFiles()->add(recent);
    app().onLaunched();
    ASSERT_NE(app().autoLoader(), nullptr);
    EXPECT_TRUE(app().autoLoader()->isCounting());
    QObject target;
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &click);
    EXPECT_TRUE(pumpUntil([] { return app().autoLoader() == nullptr; }));
    EXPECT_TRUE(app().opened.isEmpty());
}

TEST_F(AutoLoad, TheCountdownOpensTheProjectWhenItEnds)
{
    setAutoLoad(true, 2);
    app().recentFiles()->add(recent);
    app().autoLoader()->setTickIntervalMs(10);
    app().onLaunched();
    EXPECT_TRUE(pumpUntil([] { return !app().opened.isEmpty(); }));
    EXPECT_EQ(app().opened, QStringList{recent});
    EXPECT_EQ(app().autoLoader(), nullptr);
}

TEST_F(AutoLoad, AHardwareErrorShowsTheErrorPageAndLoadsNothing)
{
    setAutoLoad(true, 0);
    app().recentFiles()->add(recent);
    app().setHardwareErrorCode(0x800);
    app().onLaunched();
    // The cases after this one in the process have the launch's hardware again.
    app().setHardwareErrorCode(0);
    EXPECT_TRUE(shown(QStringLiteral("initialisation error 800")));
    EXPECT_TRUE(app().opened.isEmpty());
    EXPECT_EQ(app().autoLoader(), nullptr);
}

TEST_F(AutoLoad, AutoLoadOffLoadsNothing)
{
    setAutoLoad(false, 0);
    app().recentFiles()->add(recent);
    app().onLaunched();
    EXPECT_TRUE(app().opened.isEmpty());
}

} // namespace

namespace {

TEST(LocalLaunch, TheUnitsModelFactoryFillsThePlatformConfiguration)
{
    launched();
    // The simulated unit is a product of type 7: platform 3.
    ASSERT_NE(app().platformConfiguration(), nullptr);
    ASSERT_NE(app().platformDefinition(), nullptr);
    EXPECT_EQ(app().platformDefinition()->platformType(), PlatformType::Varro);
    app().selectPlatform(6, false);
    ASSERT_NE(app().platformDefinition(), nullptr);
    EXPECT_EQ(app().platformDefinition()->platformType(), PlatformType::Orlen);
    app().selectPlatform(3, false);
}

TEST(LocalLaunch, TheStillImageModelsAreTheRealOnes)
{
    launched();
    const std::shared_ptr<PlatformConfiguration> configuration = app().platformConfiguration();
    ASSERT_NE(configuration, nullptr);
    EXPECT_NE(dynamic_cast<FallbackFramePropertyModel *>(configuration->propertyModel(PropertyIds::FallbackFrame)),
              nullptr);
    EXPECT_NE(dynamic_cast<FreezePropertyModel *>(configuration->propertyModel(PropertyIds::Freeze)), nullptr);
    auto *blackout = dynamic_cast<BlackoutPropertyModel *>(configuration->propertyModel(PropertyIds::Blackout));
    ASSERT_NE(blackout, nullptr);
    // The simulated Varro fades to blackout.
    EXPECT_EQ(blackout->flags(BlackoutPropertyModel::FadeTime), AbstractPropertyModel::Flags(3));
    EXPECT_EQ(blackout->action(0)->objectName(), "blackoutToggle");
    EXPECT_NE(dynamic_cast<FramePropertyModel *>(configuration->framePropertyModel()), nullptr);
    EXPECT_NE(dynamic_cast<ItemModels::FrameUserNumberModel *>(configuration->frameUserNumberModel()), nullptr);
}

TEST(LocalLaunch, TheApplicationStyleAndItsPaletteAreInstalled)
{
    app();
    EXPECT_EQ(QApplication::style(), ZentavoStyle::instance());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ZentavoStyle::colours().window);
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText),
              ZentavoStyle::colours().editBase);
}

} // namespace
