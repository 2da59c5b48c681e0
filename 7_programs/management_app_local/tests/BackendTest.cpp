// The back end of the unit: what each hardware error code lets startBackend build, the shutdown
// order, the restarts, the front-panel buttons and the DMX receivers handed to the video engine.
#include "management_app_local/tests/LocalTestSupport.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "artnet/ArtNetNode.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "processor_comms/ProcessorComms.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "sacn/SacnTransport.h"
#include "testing/LogCapture.h"
#include "video_engine/VideoEngine.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts an object into the application's project database at its fixed place.
void place(const Archive::ObjectRef &ref, std::unique_ptr<Archive::ObjectBase> object)
{
    // The add takes effect through a transaction of its own, committed before the function
    // returns, so it must not be called while a caller's own transaction is still open.
    Archive::EditTransaction transaction;
    Archive::ObjectId id = ref.objectId;
    Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(std::move(object)));
    transaction.commit();
}

// Looks the state up anew on each call, so an expectation after elapse() sees what the archive
// holds at that moment. The object must have been placed first, since callers dereference the
// result unchecked.
std::shared_ptr<const VideoModeState> videoMode()
{
    return Archive::getObject(videoModeStateRef).shareAs<VideoModeState>();
}

// The back end built by the launch is taken down, so that each case builds its own.
void tearDownBackend()
{
    // The order of these three calls is part of what ShutdownTakesTheBackEndDownInOrder checks,
    // since its expected steps come from this sequence.
    app().shutdownRemoteSide();
    app().shutdownBackend();
    app().destroyBackendRest();
}

TEST(Backend, TheHardwareErrorCodeDecidesWhatIsBuilt)
{
    inProcessOfItsOwn([] {
        // Of the codes tried, only those containing 0x10000 reduce the back end. 0x10800 is
        // 0x10000 together with 0x800: 0x800 alone still gives the full set, and adding it does
        // not bring the full set back.
        const struct
        {
            quint32 code;
            bool full;
        } cases[] = {{0, true}, {0x800, true}, {0x4000, true}, {0x100000, true}, {0x10000, false}, {0x10800, false}};
        for (const auto &row : cases) {
            SCOPED_TRACE(row.code);
            tearDownBackend();
            // Must come before startBackend, which chooses what to build from the code.
            app().setHardwareErrorCode(row.code);
            ProgressReporter progress;
            // A reduced back end still counts as started: the call returns true, and processor
            // comms, the firmware library and the tick timer exist for every row.
            EXPECT_TRUE(app().startBackend(progress));
            EXPECT_NE(ProcessorComms::instance(), nullptr);
            EXPECT_NE(ProcessorFirmwareLibrary::instance(), nullptr);
            EXPECT_NE(app().tickTimerId(), 0);
            EXPECT_TRUE(app().isBackendStarted());
            // Comparing the null check with row.full tests both directions: the object must exist
            // in a full back end and must be absent in a reduced one.
            EXPECT_EQ(app().panelController() != nullptr, row.full);
            EXPECT_EQ(app().topologyDiscovery() != nullptr, row.full);
            EXPECT_EQ(app().blockReadManager() != nullptr, row.full);
            EXPECT_EQ(app().importFilesFolder() != nullptr, row.full);
            EXPECT_EQ(app().projectImportExportFolder() != nullptr, row.full);
            EXPECT_EQ(app().projectLibraryServer() != nullptr, row.full);
            EXPECT_EQ(app().firmwareLibraryServer() != nullptr, row.full);
            EXPECT_EQ(app().emailClient() != nullptr, row.full);
            // An assertion and not an expectation, because the full rows dereference the
            // controller below.
            ASSERT_EQ(app().remoteIoController() != nullptr, row.full);
            EXPECT_EQ(progress.text() == QStringLiteral("Loading Projects"), row.full);
            if (row.full) {
                EXPECT_TRUE(app().importFilesFolder()->isValid());
                EXPECT_TRUE(app().importFilesFolder()->path().contains(QStringLiteral("/import_files/")));
                // Only the web and telnet servers run on the unit.
                EXPECT_EQ(app().remoteIoController()->serverKinds(),
                          (std::set<int>{RemoteIoController::WebServer, RemoteIoController::TelnetServer}));
                // Made stopped at start; the project's profile decides when they run.
                ProtocolServer *web = app().remoteIoController()->server(RemoteIoController::WebServer);
                ASSERT_NE(web, nullptr);
                EXPECT_FALSE(web->isRunning());
                // Asking for a kind that was not built gives null, not a stopped server.
                EXPECT_EQ(app().remoteIoController()->server(RemoteIoController::LocalConsoleServer), nullptr);
            }
        }
        app().setHardwareErrorCode(0);
    });
}

TEST(Backend, ShutdownTakesTheBackEndDownInOrder)
{
    inProcessOfItsOwn([] {
        // The capture has to exist before the teardown, or the shutdown lines would be missed.
        testing_support::LogCapture log;
        tearDownBackend();
        std::vector<std::string> steps;
        for (const std::string &line : log.lines()) {
            // The marker is 10 characters long, so at + 10 is where the step's name begins:
            // "Shutdown: hardware" yields "hardware". Lines without the marker are skipped.
            const auto at = line.find("Shutdown: ");
            if (at != std::string::npos)
                steps.push_back(QString::fromStdString(line.substr(at + 10)).trimmed().toStdString());
        }
        const std::vector<std::string> expected{
            "remote-control servers", "video engine",  "processor comms", "hardware",
            "firmware library",       "model servers", "panel controller"};
        // Comparing whole vectors fails on a missing, repeated or additional step as well as on a
        // wrong order.
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(ProcessorComms::instance(), nullptr);
        EXPECT_EQ(ProcessorFirmwareLibrary::instance(), nullptr);
        EXPECT_EQ(app().panelController(), nullptr);
        EXPECT_EQ(app().remoteIoController(), nullptr);
        EXPECT_EQ(app().tickTimerId(), 0);
    });
}

TEST(Backend, OnlyALoopsChangeRestartsTheBackEnd)
{
    launched();
    auto before = std::make_shared<ProjectProperties>();
    // Each variant is a copy of the same base with one property changed, so a restart can be
    // traced to that property. The 3 below has to differ from the default, or there would be no
    // change to react to.
    auto otherChange = std::make_shared<ProjectProperties>(*before);
    otherChange->buttonsEnabled = !before->buttonsEnabled;
    auto loopsChange = std::make_shared<ProjectProperties>(*before);
    loopsChange->redundantNetworkLoops = 3;

    const int restarts = app().backendRestarts();
    app().projectPropertiesChange(Archive::ConstObjectPtr(before), Archive::ConstObjectPtr(otherChange));
    // Gives a wrongly queued restart the chance to run; without this the unchanged count would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(app().backendRestarts(), restarts);
    app().projectPropertiesChange(Archive::ConstObjectPtr(before), Archive::ConstObjectPtr(loopsChange));
    // Queued: it runs after the change has been handled.
    EXPECT_EQ(app().backendRestarts(), restarts);
    QCoreApplication::processEvents();
    EXPECT_EQ(app().backendRestarts(), restarts + 1);
}

TEST(Backend, GivingUpControlToThePartnerRestartsTheBackEnd)
{
    launched();
    const auto state = [](std::optional<bool> active) {
        auto object = std::make_shared<FailoverNetworkState>();
        object->active = active;
        return Archive::ConstObjectPtr(object);
    };
    // Only going from true to false restarts; losing the value (true to nullopt) does not. The
    // standby indication depends on the new value alone: 0 for true, 1 for false or nullopt. So
    // nullopt to false shows standby 1 without a restart.
    const struct
    {
        std::optional<bool> before;
        std::optional<bool> after;
        bool restart;
        quint8 standby;
    } cases[] = {
        {true, false, true, 1},          {true, true, false, 0},         {false, true, false, 0},
        {std::nullopt, false, false, 1}, {true, std::nullopt, false, 1},
    };
    for (const auto &row : cases) {
        // Read again for each row, because the first row has already raised the count by one.
        const int restarts = app().backendRestarts();
        app().failoverNetworkStateChange(state(row.before), state(row.after));
        QCoreApplication::processEvents();
        EXPECT_EQ(app().backendRestarts(), restarts + (row.restart ? 1 : 0));
        EXPECT_EQ(app().standbyIndication(), row.standby);
    }
}

// A press is only recorded and starts a timer; the timer's handler later applies it to the video
// mode state. The cases call that handler through elapse() to avoid real waiting, and stand in for
// the archive's change notification by calling videoModeStateChange() themselves.
class Buttons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        place(videoModeStateRef, std::make_unique<VideoModeState>());
        auto failover = std::make_unique<FailoverProperties>();
        // With false, pressing both buttons toggles both modes; the failover case switches this to
        // true.
        failover->setMode(FailoverMode::OnButtonPress, false);
        place(failoverPropertiesRef, std::move(failover));
    }
    // The next case in the same process starts, as after the launch, without a pending press and
    // without these objects.
    void TearDown() override
    {
        // Drops a pending press and stops the timer before the objects go, so that the handler
        // cannot fire later for a press of this case.
        app().videoModeStateChange();
        Archive::EditTransaction transaction;
        for (const auto &ref : {videoModeStateRef, failoverPropertiesRef, failoverNetworkStateRef}) {
            // The failover network state is placed by one case only, so a missing object is normal
            // here.
            if (const Archive::ConstObjectPtr object = Archive::getObject(ref))
                Archive::removeObject(ref.arrayId, object);
        }
        transaction.commit();
    }
    // The timer's handler, as if 100 ms had passed.
    void elapse() { app().applyPendingBackendChanges(); }
};

TEST_F(Buttons, OnePressTogglesBlackoutOnceAndTheChangeStopsTheTimer)
{
    app().buttonPressCallback(1);
    EXPECT_TRUE(app().isButtonTimerActive());
    // The press alone changes nothing yet; the toggle waits for the handler.
    EXPECT_FALSE(videoMode()->blackout);
    elapse();
    EXPECT_TRUE(videoMode()->blackout);
    // The committed change of the video mode state reaches the hook, which stops the timer.
    app().videoModeStateChange();
    EXPECT_FALSE(app().isButtonTimerActive());
    // Were the press still pending, this second run would toggle blackout back to false.
    elapse();
    EXPECT_TRUE(videoMode()->blackout);
}

TEST_F(Buttons, TheTimerCoalescesPressesWithin100ms)
{
    app().buttonPressCallback(1);
    // Here the real timer runs: the wait processes events until blackout is set, and 2000 ms is
    // only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([] { return videoMode()->blackout; }, 2000));
    app().videoModeStateChange();
    app().buttonPressCallback(2);
    app().buttonPressCallback(1);
    // A later press adds to the pending ones instead of replacing them: button 2 and then button 1
    // give 3, which stands for both.
    EXPECT_EQ(app().pendingButtonChanges(), 3u);
}

TEST_F(Buttons, BothButtonsAskForFailoverAndToggleNeither)
{
    {
        // The inner scope ends this transaction before place() opens another one below.
        Archive::EditTransaction transaction;
        auto failover = Archive::editObject(failoverPropertiesRef).shareAs<FailoverProperties>();
        failover->setMode(FailoverMode::OnButtonPress, true);
        // A failover needs it enabled and a partner that is present.
        failover->enabled = true;
        transaction.commit();
    }
    auto network = std::make_unique<FailoverNetworkState>();
    network->setPartnerRole(FailoverRole::Backup);
    place(failoverNetworkStateRef, std::move(network));
    app().buttonPressCallback(1);
    app().buttonPressCallback(2);
    elapse();
    // Checks only that neither mode was toggled; whether the failover itself took place is not
    // examined here.
    EXPECT_FALSE(videoMode()->blackout);
    EXPECT_FALSE(videoMode()->freeze);
}

TEST_F(Buttons, BothButtonsWithoutFrontPanelFailoverToggleBoth)
{
    app().buttonPressCallback(1);
    app().buttonPressCallback(2);
    // One run of the handler applies both presses.
    elapse();
    EXPECT_TRUE(videoMode()->blackout);
    EXPECT_TRUE(videoMode()->freeze);
}

TEST_F(Buttons, AChangeFromElsewhereDropsAPendingPress)
{
    app().buttonPressCallback(2);
    // Stands for a change made by another source while the press waits. The press is discarded, so
    // it cannot undo or add to that change afterwards.
    app().videoModeStateChange();
    EXPECT_FALSE(app().isButtonTimerActive());
    EXPECT_EQ(app().pendingButtonChanges(), 0u);
    elapse();
    EXPECT_FALSE(videoMode()->freeze);
}

} // namespace

namespace {

TEST(Backend, TheEnginesPanelParameterHooksAreTheApplicationObject)
{
    launched();
    // The cast selects the hooks base within the application object, so both sides are addresses
    // of the same subobject.
    EXPECT_EQ(&PanelParameterHooks::instance(), static_cast<PanelParameterHooks *>(&app()));
    // Without a panel controller the hooks do nothing and read nothing.
    inProcessOfItsOwn([] {
        tearDownBackend();
        // -1 reports that no read was started, and the empty callback is passed on that basis. The
        // write returns nothing, so for it the case only shows that the call comes back.
        EXPECT_EQ(PanelParameterHooks::instance().readPanelParameters(1, {PID(520)}, ParameterReadCallback()), -1);
        PanelParameterHooks::instance().writePanelParameter({1}, PID(520), QByteArray(2, '\0'), true);
    });
}

} // namespace

namespace {

TEST(Backend, LiveControlReadsTheUnitsDmxTransports)
{
    launched();
    // Asserted first, because the next line dereferences the engine.
    ASSERT_TRUE(videoEngine());
    const LiveControlEngine::Receivers &receivers = videoEngine()->liveControlEngine().receivers();
    // The addresses are compared, so the engine must hold the unit's own transport objects and not
    // others of the same type.
    EXPECT_EQ(receivers.artNet, static_cast<ArtNetApi *>(&unitArtNetNode()));
    EXPECT_EQ(receivers.sacn, static_cast<SacnApi *>(&unitSacnTransport()));
    EXPECT_EQ(receivers.dmxInput, &Hardware::coprocessorLink());
}

} // namespace
