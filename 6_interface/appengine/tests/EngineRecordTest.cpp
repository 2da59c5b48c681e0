// The engine record and its tool set with the real members that exist (topologies, distribution
// units, Lomex remapper, preset editor, redundancy manager and error monitor, notification
// settings and pipeline, session archive, Calvio support tracker, log models) and the stand-ins
// of the rest: every step in order through the engine trace, and what the real members hold.

#include "SettingsStore.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/NotificationTicker.h"
#include "appengine/notifications/PanelOfflineEventHandler.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/tools/AcceleratedAssociationTool.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "appengine/tools/PresetEditor.h"
#include "engine_record/EngineTrace.h"
#include "engine_record/TestEmailResultReceiver.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"

#include "models/LogFilterModel.h"
#include "models/LogModel.h"
#include "notifications_dispatch/EmailEventHandler.h"
#include "notifications_dispatch/EventDispatcher.h"
#include "notifications_dispatch/EventProcessor.h"
#include "notifications_dispatch/LoggingEventHandler.h"
#include "notifications_system/AbstractPanelConnectivityEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "platform_configurations/OrlenPlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "processor_status/ProcessorStatus.h"
#include "processor_status/SharedClientInfo.h"
#include "session_archive/SessionArchive.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/notifications/NotificationWidget.h"
#include "zentavo_objects/ModelNames.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "testing/LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::string>;

// Collects the engine's steps while it lives.
class TraceRecorder
{
public:
    // The sink is one process-wide slot that holds this object's address, so the recorder must
    // stay where it was built, and a second recorder would take the steps away from the first.
    TraceRecorder()
    {
        EngineTrace::setSink([this](const char *step) { m_steps.emplace_back(step); });
    }
    // The sink is cleared here because its lambda would otherwise append to a destroyed vector at
    // the next traced step.
    ~TraceRecorder() { EngineTrace::setSink(nullptr); }

    // The steps since the last call.
    Steps take() { return std::exchange(m_steps, {}); }

private:
    // take() swaps this for an empty vector, so an expectation sees just the steps since the
    // previous take(), and a bare trace.take() throws away the steps of the preparation.
    Steps m_steps;
};

// The tail of the initialise trace, after "create ToolSet". Shutdown expects the reverse of this
// order with one exception: AcceleratedAssociationTool goes just before AssociationTool, although
// it is created long before it. A tool added here needs its place in the shutdown list as well.
const Steps toolSetCreation = {"create PanelOsdController",
                               "create LogFilterModel",
                               "create UndoStack",
                               "create AcceleratedAssociationTool",
                               "create StateMachine",
                               "create PropertyWidgetList",
                               "create PresetTool",
                               "create SupportTracker",
                               "create SpectrelTool",
                               "create EditTopologyTool",
                               "create FixtureTopologyCorrectionsTool",
                               "create HighlightTool",
                               "create ArrayToolPropertyModel",
                               "create AssociationTool",
                               "create FixturePainter",
                               "create AddFixtureProxyModel",
                               "create CanvasActiveArea",
                               "create VideoFrameEyeDropper",
                               "create CanvasScene",
                               "create CanvasNavigatorScene"};

// This order differs from the creation order: the canvas scene comes first. "ToolSet::retranslate"
// is not part of the list, because the refresh steps of the two profile models come between it and
// these steps while a project is open.
const Steps toolSetRetranslation = {"CanvasScene::retranslate",
                                    "SpectrelTool::retranslate",
                                    "StateMachine::retranslateActions",
                                    "UndoStack::retranslate",
                                    "FixturePainter::retranslate",
                                    "CanvasActiveArea::retranslate",
                                    "PresetTool::retranslate",
                                    "HighlightTool::retranslate",
                                    "VideoFrameEyeDropper::retranslate",
                                    "EditTopologyTool::retranslate",
                                    "PropertyWidgetList::retranslate",
                                    "ArrayToolPropertyModel::retranslate",
                                    "FixtureTopologyCorrectionsTool::retranslate"};

// Appends the parts in the order given, so that shared lists can be combined with steps of one
// case. For example, {"ToolSet::retranslate"} joined with the 13 steps of toolSetRetranslation
// gives 14 steps.
Steps joined(std::initializer_list<Steps> parts)
{
    Steps all;
    for (const Steps &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class FakeEmailReceiver : public TestEmailResultReceiver
{
public:
    void onTestEmailResult(const QString &smtpServer, const QString &emailAddress, bool result) override
    {
        results.push_back((smtpServer + QLatin1Char(' ') + emailAddress + QLatin1Char(' ') +
                           (result ? QStringLiteral("ok") : QStringLiteral("failed")))
                              .toStdString());
    }
    std::vector<std::string> results;
};

class EngineRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tool set's canvas scene makes the process's preferences, on the default store.
        appengine_testing::useTemporarySettingsStores();
        // A fatal failure in SetUp keeps the test body from running, so no case goes on without a
        // valid folder for its settings file.
        ASSERT_TRUE(folder.isValid());
        // Both engine fields are filled before any case calls initialise, which reads the settings
        // file and links the mail handler's results to the receiver.
        engine.notificationsSettingsPath = settingsPath();
        engine.testEmailReceiver = &receiver;
    }

    // The folder is new for each case and nothing is written to it beforehand, so initialise finds
    // no file here and takes the default settings.
    QString settingsPath() const { return folder.filePath(QStringLiteral("notifications_settings.xml")); }

    // The process's preferences, which the tool set's canvas scene makes: they go after the
    // engine, with the case.
    struct CasePreferences
    {
        ~CasePreferences() { ZentavoPreferences::destroyInstance(); }
    } preferences;
    QTemporaryDir folder;
    FakeEmailReceiver receiver;
    TraceRecorder trace;
    // Members are destroyed in reverse order, so the engine, declared last, goes first. The
    // receiver it points to, the recorder its last steps go to, the folder and the preferences are
    // all still alive then. Keep it last.
    ZentavoAppEngine engine;
};

TEST_F(EngineRecordTest, InitialiseBuildsTheObjectsInOrderAndTheToolSetLast)
{
    // The model a record holds before setPlatform is called. The processor status case below shows
    // that model 7 fills nothing in.
    EXPECT_EQ(engine.platformModel, 7u);
    engine.retranslate();
    EXPECT_EQ(trace.take(), Steps()) << "nothing to retranslate before the tool set exists";

    engine.createLogModel();
    // Kept for its address alone and not dereferenced after the second createLogModel. The
    // comparison depends on the new model being built while the old one still exists, since a
    // freed address could be handed out again.
    LogModel *firstLogModel = engine.logModel.get();
    engine.createLogModel();
    EXPECT_NE(engine.logModel.get(), nullptr);
    EXPECT_NE(engine.logModel.get(), firstLogModel);
    // Replacing a log model records no destroy step; the two create steps are the whole trace.
    EXPECT_EQ(trace.take(), Steps({"create LogModel", "create LogModel"}));

    engine.initialise();
    // No "create LogModel" appears, because initialise does not make the log model; the caller
    // does that beforehand. The settings object is created before the session archive but loaded
    // after it, since loading is followed by writing an entry into that archive.
    EXPECT_EQ(trace.take(),
              joined({{"create NetworkLoadCalculator",  "create PanelTopology",
                       "create FixtureTopology",        "create DorskManager",
                       "create ArriCameraManager",      "create LomexMacRemapper",
                       "create PresetEditor",           "create ProcessorRedundancyManager",
                       "create MirelInterface",         "create PanelImageCache",
                       "create SpectrelServer",         "create NotificationsSettings",
                       "create RedundancyErrorMonitor", "create SessionArchive",
                       "NotificationsSettings::load",   "NotificationsSettings::createSessionArchiveEntry",
                       "create EventProcessor",         "create EmailEventHandler",
                       "create LoggingEventHandler",    "create PanelOfflineEventHandler",
                       "create EventDispatcher",        "create ToolSet"},
                      toolSetCreation}));
    EXPECT_TRUE(engine.toolSetReady);

    // The settings are mirrored into the new session archive; the dispatcher logs, mails, then
    // shows panels that went offline.
    ASSERT_TRUE(engine.sessionArchive);
    // A valid id together with a count of one shows that the settings were entered in the archive,
    // and entered once.
    EXPECT_NE(engine.notificationsSettings->sessionObjectId(), NotificationsSettings::InvalidSessionObjectId);
    EXPECT_EQ(
        Archive::objectCount(SessionArchive::Detail::notificationSettingsArray, engine.sessionArchive->databaseId()),
        1u);
    // The order in the dispatcher is not the order of creation: the mail handler is created first
    // but stands second, behind the logging handler. Other cases rely on index 1 being the mailer.
    const auto &handlers = engine.eventDispatcher->handlers();
    ASSERT_EQ(handlers.size(), 3u);
    EXPECT_TRUE(dynamic_cast<LoggingEventHandler *>(handlers[0].get()));
    EXPECT_TRUE(dynamic_cast<PanelOfflineEventHandler *>(handlers[2].get()));
    auto *email = dynamic_cast<EmailEventHandler *>(handlers[1].get());
    ASSERT_TRUE(email);
    // The signal is emitted by hand, so no mail is sent. The result has to reach the receiver
    // before the next line, as no event loop runs in between.
    emit email->testEmailResult(QStringLiteral("smtp.example"), QStringLiteral("a@example.com"), true);
    EXPECT_EQ(receiver.results, std::vector<std::string>({"smtp.example a@example.com ok"}));

    // The tool set's links: the log filter over the log model, the association tool's scene.
    ToolSet &tools = *engine.toolSet;
    EXPECT_EQ(tools.logFilterModel->sourceModel(), engine.logModel.get());
    // The cast converts the scene to the base type that the tool stores, so that both sides of the
    // comparison have the same pointer type.
    EXPECT_EQ(tools.associationTool->canvasScene(), static_cast<AssociationCanvasScene *>(tools.canvasScene.get()));
    EXPECT_EQ(&tools.canvasScene->engine(), &engine);
    // A static pointer, shared by the whole process, that refers to this tool set's own tool.
    // Shutdown has to reset it to null, which the shutdown case checks.
    EXPECT_EQ(ToolSet::acceleratedAssociationAction, tools.acceleratedAssociationTool.get());
    // The two profile models belong to an open project: projectOpened creates them and
    // projectClosed destroys them.
    EXPECT_FALSE(tools.profiledTypes);
    EXPECT_FALSE(tools.availableProfiles);
    // -1 means that no check is pending; projectOpened replaces it with a real timer id.
    EXPECT_EQ(tools.topologyCorrectionsTool->checkTimerId(), -1);

    engine.retranslate();
    EXPECT_EQ(trace.take(), joined({{"ToolSet::retranslate"}, toolSetRetranslation}))
        << "the Calvio profile models are absent and skipped";
}

// Cards that stop announcing themselves reach the operator's screen through the engine's own
// notification pipeline, with the default settings: the "Panel Offline" events of three panels,
// raised 10 s ago as the panel controller raises them, wait in their queue for its pass, are then
// stored as one record, logged, and shown as one warning per panel, which the tool bar's ticker
// brings up in turn. A panel that goes offline again replaces its own notice; a stored "Panel
// Online" (its clearing notified) takes it away.
TEST_F(EngineRecordTest, PanelsThatWentOfflineAreLoggedAndShownOnTheTicker)
{
    engine.initialise();
    // Hands the processor the settings for its conditions. They are the defaults here, because the
    // case's folder holds no settings file.
    engine.eventProcessor->applySettings(engine.notificationsSettings->data().notificationSettings);
    // A filter on the application object sees events sent to any object of the main thread, which
    // is how the processor picks up the posted notification events.
    QCoreApplication::instance()->installEventFilter(engine.eventProcessor.get());
    // The controller's notices are static and outlive a case, so they are cleared at both ends;
    // otherwise leftovers would show up in the ticker and in the queue sizes.
    NotificationController::clearAll();
    NotificationToolBar bar;
    // Builds identities that differ in serial number and MAC address: panel(2) has SN2 and
    // 00:1a:2b:3c:4d:02. The address has room for one digit, so n must stay between 0 and 9.
    const auto panel = [](int n) {
        PanelIdentity identity;
        identity.templateKey = FixTemplateKey(0x01, 0x01, 0x0ca1);
        identity.serialNumber = QStringLiteral("SN%1").arg(n);
        identity.macAddress = QStringLiteral("00:1a:2b:3c:4d:0%1").arg(n);
        return identity;
    };
    const auto shown = [&] { return bar.tickerWidget()->textLabel()->text().toStdString(); };
    const auto offlineText = [&](int n) { return "Panel Offline. " + panel(n).text().toStdString(); };
    // One pass of the queue, as its timer runs it.
    const auto pass = [&] {
        // Posted events have to be delivered first, so that they are in the processor's queue when
        // the pass below runs.
        QCoreApplication::sendPostedEvents();
        // Called directly instead of waiting for the timer. The "Panel Online" event further down
        // is handled by this same PanelOffline pass.
        engine.eventProcessor->onQueueTimeout(Condition::PanelOffline);
    };

    // Started after initialise, so the captured text holds nothing from the start-up.
    testing_support::LogCapture log;
    const QDateTime raised = QDateTime::currentDateTime().addSecs(-10);
    // The offsets give the three events distinct, rising times of 1, 2 and 3 ms after the base.
    // The later events use 1 s and 2 s, so each is newer than those before it and still 9 s and 8
    // s in the past.
    for (int n = 1; n <= 3; ++n)
        postNotificationEvent(PanelOfflineEventPayload(panel(n)), raised.addMSecs(n));
    // Delivery alone moves the events into the queue; no notice may exist until the pass has run.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(NotificationController::contains(PanelOfflineEventHandler::noticeId(panel(1))))
        << "the events wait for their queue's pass";
    pass();
    EXPECT_TRUE(log.contains("Panel Offline. ") && log.contains(panel(3).text().toStdString())) << log.text();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(NotificationController::contains(PanelOfflineEventHandler::noticeId(panel(n)))) << n;
    EXPECT_EQ(shown(), "") << "the ticker's first delay";
    // The ticker's timer: the first delay, then the display interval.
    bar.ticker()->advance(1);
    EXPECT_EQ(shown(), offlineText(1));
    // The ticker holds an id, and the notice itself is looked up in the controller. The assertion
    // below guards the access to its level.
    const std::shared_ptr<Notification> first = NotificationController::notification(bar.ticker()->current());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level, Notification::Warning);
    bar.ticker()->advance(1);
    EXPECT_EQ(shown(), offlineText(2));
    bar.ticker()->advance(1);
    EXPECT_EQ(shown(), offlineText(3));

    // The second panel offline again: its notice is replaced, not doubled.
    postNotificationEvent(PanelOfflineEventPayload(panel(2)), raised.addSecs(1));
    pass();
    // Still three entries and not four, because the notice id is derived from the panel and the
    // new notice takes the place of the old one.
    EXPECT_EQ(bar.ticker()->queue().size(), 3);

    // The first panel back, with its clearing notified: its notice goes.
    NotificationsSettingsData settings = engine.notificationsSettings->data();
    settings.notificationSettings[Condition::PanelOffline].notifyOnErrorCleared = true;
    engine.eventProcessor->applySettings(settings.notificationSettings);
    // The notice is removed although this is a different event type: both events lead to the id
    // that noticeId gives for panel 1. Three entries less one leaves two.
    postNotificationEvent(PanelOnlineEventPayload(panel(1)), raised.addSecs(2));
    pass();
    EXPECT_FALSE(NotificationController::contains(PanelOfflineEventHandler::noticeId(panel(1))));
    EXPECT_TRUE(NotificationController::contains(PanelOfflineEventHandler::noticeId(panel(3))));
    EXPECT_EQ(bar.ticker()->queue().size(), 2);

    // The application object lives on after the case while the processor goes with the engine, so
    // the filter is taken off while both exist.
    QCoreApplication::instance()->removeEventFilter(engine.eventProcessor.get());
    NotificationController::clearAll();
}

TEST_F(EngineRecordTest, ShutdownTearsDownInOrderOnceAndLeavesTheProcessorStatus)
{
    engine.createLogModel();
    engine.initialise();
    engine.setUpProcessorStatus(4);
    // Kept to check that shutdown neither replaces nor clears the status, which is freed with the
    // record and not by shutdown.
    ProcessorStatus *status = engine.processorStatus();
    int fixtureLibraryToken = 0;
    // The address of a local integer takes the library's place. Shutdown may therefore only set
    // the pointer to null; reading through it or deleting it would be undefined behaviour.
    engine.fixtureLibrary = reinterpret_cast<FixtureLibrary *>(&fixtureLibraryToken);
    trace.take();

    engine.shutdown();
    // The tool set goes first because its members refer to the engine's objects, as the log filter
    // does to the log model. Synchronisation stops before the archive is destroyed. The event
    // handlers record a create step but no destroy step, so they do not appear here.
    EXPECT_EQ(trace.take(),
              (Steps{"destroy ToolSet",
                     "destroy CanvasNavigatorScene",
                     "destroy CanvasScene",
                     "destroy VideoFrameEyeDropper",
                     "destroy CanvasActiveArea",
                     "destroy AddFixtureProxyModel",
                     "destroy FixturePainter",
                     "destroy AcceleratedAssociationTool",
                     "destroy AssociationTool",
                     "destroy ArrayToolPropertyModel",
                     "destroy HighlightTool",
                     "destroy FixtureTopologyCorrectionsTool",
                     "destroy EditTopologyTool",
                     "destroy SpectrelTool",
                     "destroy SupportTracker",
                     "destroy PresetTool",
                     "destroy PropertyWidgetList",
                     "destroy StateMachine",
                     "destroy UndoStack",
                     "destroy LogFilterModel",
                     "destroy PanelOsdController",
                     "destroy EventDispatcher",
                     "destroy EventProcessor",
                     "destroy NotificationsSettings",
                     "SessionArchive::stopSynchronisation",
                     "destroy SessionArchive",
                     "destroy SpectrelServer",
                     "destroy MirelInterface",
                     "destroy PanelImageCache",
                     "destroy ProcessorRedundancyManager",
                     "destroy PresetEditor",
                     "destroy DorskManager",
                     "destroy ArriCameraManager",
                     "destroy LomexMacRemapper",
                     "destroy FixtureTopology",
                     "destroy PanelTopology",
                     "destroy NetworkLoadCalculator",
                     "destroy LogModel",
                     "destroy RedundancyErrorMonitor"}));
    EXPECT_FALSE(engine.toolSetReady);
    EXPECT_EQ(engine.fixtureLibrary, nullptr);
    EXPECT_EQ(ToolSet::acceleratedAssociationAction, nullptr);
    // The array is looked up by name and database id, so a null result means that the archive's
    // database itself has been removed, not merely the engine's pointer to it.
    EXPECT_FALSE(
        Archive::findArray(SessionArchive::Detail::notificationEventsArray, SessionArchive::Detail::databaseId))
        << "the session archive is gone";
    EXPECT_EQ(engine.processorStatus(), status) << "the status stays until the record goes";

    // Calls after shutdown must be harmless: neither a second shutdown nor a retranslate without a
    // tool set may leave a step.
    engine.shutdown();
    engine.retranslate();
    EXPECT_EQ(trace.take(), Steps()) << "a second shutdown finds nothing to do";
}

TEST_F(EngineRecordTest, AConstructorThatThrowsLeavesWhatWasBuiltForShutdown)
{
    // The session archive's database is taken: its constructor throws in the middle of initialise.
    const SessionArchive occupant;
    EXPECT_THROW(engine.initialise(), Archive::archive_exception);
    // The monitor is the last object built before the archive and the event processor the first
    // one after it, so these checks mark the exact point where initialise stopped.
    EXPECT_TRUE(engine.redundancyErrorMonitor);
    EXPECT_TRUE(engine.notificationsSettings);
    EXPECT_FALSE(engine.sessionArchive);
    EXPECT_FALSE(engine.eventProcessor);
    EXPECT_FALSE(engine.toolSet);
    EXPECT_FALSE(engine.toolSetReady);
    trace.take();

    // With no tool set this leaves no step, so the list below comes from shutdown alone.
    engine.retranslate();
    engine.shutdown();
    const Steps steps = trace.take();
    // The 13 objects built before the throw, each destroyed once. There is no
    // "SessionArchive::stopSynchronisation" because the engine has no archive, and no "destroy
    // LogModel" because this case never created one.
    EXPECT_EQ(steps,
              (Steps{"destroy NotificationsSettings", "destroy SpectrelServer", "destroy MirelInterface",
                     "destroy PanelImageCache", "destroy ProcessorRedundancyManager", "destroy PresetEditor",
                     "destroy DorskManager", "destroy ArriCameraManager", "destroy LomexMacRemapper",
                     "destroy FixtureTopology", "destroy PanelTopology", "destroy NetworkLoadCalculator",
                     "destroy RedundancyErrorMonitor"}));
    EXPECT_TRUE(Archive::findArray(SessionArchive::Detail::notificationEventsArray, SessionArchive::Detail::databaseId))
        << "the archive that was there before is not touched";
}

TEST_F(EngineRecordTest, PlatformReachesTheObjectsThenTheToolsAndTheModelIdTheMailer)
{
    engine.createLogModel();
    engine.initialise();
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory(log);
    // The configuration is given both the engine and the factory, so it is declared after the
    // factory and destroyed before it.
    OrlenPlatformConfiguration configuration(false, false, engine, factory);
    trace.take();

    engine.setPlatform(configuration.definition(), configuration.variant());
    // The engine's own objects receive the platform before the tool set passes it on to the tools.
    EXPECT_EQ(trace.take(),
              (Steps{"NetworkLoadCalculator::setPlatformDefinition", "DorskManager::setPlatformDefinition",
                     "ArriCameraManager::setPlatform", "PanelTopology::setPlatformDefinition",
                     "PresetEditor::setPlatformDefinition", "RedundancyErrorMonitor::setPlatformDefinition",
                     "ToolSet::setPlatform", "ArrayToolPropertyModel::setRotationSupport",
                     "PresetTool::setPlatformDefinition", "SpectrelTool::setPlatform",
                     "FixturePainter::setPlatformDefinition", "VideoFrameEyeDropper::setPlatform",
                     "CanvasScene::setPlatform", "CanvasActiveArea::setPlatform"}));
    EXPECT_EQ(engine.platformModel, quint32(PlatformType::Orlen));
    EXPECT_EQ(engine.presetEditor->platformDefinition(), configuration.definition());

    // The e-mail handler, built before the platform was known, names the model selected now.
    // (No test of this program keeps the processor properties between tests.)
    ProcessorProperties::create();
    // Index 1 is the mailer's place in the dispatcher. If the order changes, the cast gives null
    // and the assertion below stops the case.
    const auto *email = dynamic_cast<const EmailEventHandler *>(engine.eventDispatcher->handlers()[1].get());
    ASSERT_TRUE(email);
    EXPECT_TRUE(email->subjectOf(SessionNotificationEventData()).contains(processorModelShortName(6)))
        << email->subjectOf(SessionNotificationEventData()).toStdString();
    ProcessorProperties::destroy();
}

TEST_F(EngineRecordTest, ProjectOpenedAndClosedInOrderWithTheCorrectionsTimerStartedOnce)
{
    engine.createLogModel();
    engine.initialise();
    trace.take();

    engine.projectOpened();
    // The remapper's index is rebuilt before the tools hear of the project, and the topology check
    // is scheduled last, once the profile models exist.
    EXPECT_EQ(trace.take(),
              (Steps{"LomexMacRemapper::rebuildIndex", "ToolSet::projectOpened", "create ProfiledTypes",
                     "create AvailableProfiles", "SpectrelTool::projectLoaded",
                     "FixtureTopologyCorrectionsTool::scheduleCheck"}));
    const int timerId = engine.toolSet->topologyCorrectionsTool->checkTimerId();
    EXPECT_GT(timerId, 0);
    // Opened again without a close in between: the profile models are made anew, and scheduleCheck
    // is called again but has to keep the timer that is already running.
    engine.projectOpened();
    EXPECT_EQ(trace.take(),
              (Steps{"LomexMacRemapper::rebuildIndex", "ToolSet::projectOpened", "create ProfiledTypes",
                     "create AvailableProfiles", "SpectrelTool::projectLoaded",
                     "FixtureTopologyCorrectionsTool::scheduleCheck"}));
    EXPECT_EQ(engine.toolSet->topologyCorrectionsTool->checkTimerId(), timerId) << "a pending check is not postponed";
    ASSERT_TRUE(engine.toolSet->profiledTypes);
    ASSERT_TRUE(engine.toolSet->availableProfiles);
    engine.retranslate();
    // With a project open, the two profile models refresh their names before the other tools
    // retranslate; without one, these two steps are missing.
    EXPECT_EQ(trace.take(),
              joined({{"ToolSet::retranslate", "ProfiledTypes::refreshNames", "AvailableProfiles::refreshFixtureNames"},
                      toolSetRetranslation}));

    // Locks the input so that closing the project has something to undo; the last line of the case
    // checks that it did.
    engine.presetEditor->setCurrentInputLocked(true);
    engine.projectClosed();
    // The engine's objects are reset before the tool set closes its project. Stopping the
    // ArriCameraManager comes last of all, after the tools have let go of the project.
    EXPECT_EQ(trace.take(),
              (Steps{"FixtureTopology::clear", "SpectrelServer::stopRefreshTimer", "PresetEditor::projectClosed",
                     "DorskManager::reset", "LomexMacRemapper::reset", "PanelTopology::reset",
                     "NetworkLoadCalculator::reset", "RedundancyErrorMonitor::reset", "ToolSet::projectClosed",
                     "SupportTracker::reset", "destroy ProfiledTypes", "destroy AvailableProfiles",
                     "CanvasNavigatorScene::projectClosed", "CanvasScene::projectClosed",
                     "CanvasActiveArea::projectClosed", "FixturePainter::projectClosed", "SpectrelTool::releaseProject",
                     "FixtureTopologyCorrectionsTool::clearCorrections", "ArriCameraManager::stop"}));
    EXPECT_FALSE(engine.presetEditor->isCurrentInputLocked());
}

// The status storage: a record of the engine's own without the crash client information, the
// block at byte 1136 of the segment with it, and the fill for each model.
TEST_F(EngineRecordTest, ProcessorStatusOnTheHeapOrInTheSharedSegmentFilledByModel)
{
    struct Case
    {
        quint32 model;
        quint8 family;
        // Whether the firmware version must equal the application's version. This is what tells
        // model 4 from model 5, which share the same family.
        bool filled;
    };
    // The PC fill and no fill both leave the default family; the PC fill writes the firmware version.
    const Case cases[] = {{0, ProcessorStatus::Casko, true},     {1, ProcessorStatus::Selvin, true},
                          {2, ProcessorStatus::Selvin, true},    {3, ProcessorStatus::Nerin, true},
                          {6, ProcessorStatus::Nerin, true},     {4, ProcessorStatus::NoFamily, true},
                          {5, ProcessorStatus::NoFamily, false}, {7, ProcessorStatus::NoFamily, false},
                          {8, ProcessorStatus::NoFamily, false}};
    // One engine serves all the models, so a heap record must start afresh at each call: model 5
    // comes right after the filled model 4 and is still expected to be unfilled.
    for (const Case &c : cases) {
        engine.setUpProcessorStatus(c.model);
        ASSERT_TRUE(engine.processorStatus());
        EXPECT_TRUE(engine.ownsProcessorStatus);
        EXPECT_EQ(engine.processorStatus()->family, c.family) << "model " << c.model;
        EXPECT_EQ(engine.processorStatus()->firmwareVersion == applicationSoftwareVersion(), c.filled)
            << "model " << c.model;
    }

    // The random part keeps runs at the same time, or a segment left by an earlier run, from
    // sharing this key.
    const QString key = QStringLiteral("CorvaneEngineTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    engine.sharedClientInfo = openSharedClientInfo(key);
    ASSERT_TRUE(engine.sharedClientInfo) << "shared memory is available to any user";
    engine.setUpProcessorStatus(3);
    EXPECT_FALSE(engine.ownsProcessorStatus) << "the heap record was freed for the segment";
    const char *segment = reinterpret_cast<const char *>(engine.sharedClientInfo.get());
    // Both pointers are viewed as char pointers so that the difference counts bytes. The offset is
    // a fixed agreement with the programs that read the segment, so moving the block would break
    // them.
    EXPECT_EQ(reinterpret_cast<const char *>(engine.processorStatus()) - segment, 1136);
    engine.processorStatus()->setSerialNumber(QStringLiteral("NR-0042"));

    // The crash programs see the block through their own attachment.
    QSharedMemory reader(key);
    ASSERT_TRUE(reader.attach(QSharedMemory::ReadOnly));
    // A lower bound, since the system may round a segment up. Past offset 1136 it leaves 1920 -
    // 1136 = 784 bytes, which the copied status has to fit into.
    ASSERT_GE(reader.size(), 1920);
    ProcessorStatus seen;
    // A byte copy works for another process only if the status keeps its text inside the block; a
    // pointer in it would mean nothing outside the engine's process.
    std::memcpy(&seen, static_cast<const char *>(reader.constData()) + 1136, sizeof(seen));
    EXPECT_EQ(seen.serialNumberText(), QStringLiteral("NR-0042"));
    EXPECT_EQ(seen.family, ProcessorStatus::Nerin);

    // Unlike the heap record, the shared block is not started afresh by another call, so the
    // family and serial number from model 3 remain.
    engine.setUpProcessorStatus(5);
    EXPECT_EQ(engine.processorStatus()->family, ProcessorStatus::Nerin)
        << "model 5 fills nothing; the block keeps its values";
    EXPECT_EQ(engine.processorStatus()->serialNumberText(), QStringLiteral("NR-0042"));
}

// The notification settings file as initialise finds it. The defaults replace an empty or
// unreadable file with a critical report; a fresh unit, which has written none yet, takes them
// without one.
TEST_F(EngineRecordTest, NotificationSettingsFileMissingEmptyRecipientsOnlyOrUnreadable)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> content; // none: no file
        // The file is written by NotificationsSettings itself, with one e-mail recipient and
        // nothing else set, instead of from raw content.
        bool recipientsOnly;
        bool defaults;
        // The old file is expected to survive under another name. This applies to the unreadable
        // file but not to the empty one, which has nothing to keep.
        bool keptAside;
        bool reported;
    };
    // An empty QByteArray is still a value, so "empty" makes a file of zero bytes, while nullopt
    // makes no file at all.
    const Case cases[] = {
        {"missing", std::nullopt, false, true, false, false},
        {"empty", QByteArray(), false, true, false, true},
        {"recipients only", std::nullopt, true, false, false, false},
        {"unreadable", QByteArray("<NotificationsSettings><broken"), false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("notifications_settings.xml"));
        if (c.content) {
            // The file is closed at the end of this block, which flushes the content before the
            // engine reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        if (c.recipientsOnly) {
            NotificationsSettings settings;
            ASSERT_FALSE(
                settings.addEmailSettings({QStringLiteral("smtp.example"), QStringLiteral("a@example.com"), {}}));
            settings.save(path);
        }
        // Started after the file has been prepared, so saving it leaves nothing in the captured
        // log.
        testing_support::LogCapture log;
        {
            // A record of its own for each pass, apart from the fixture's engine, which is not
            // initialised in this case. It must be gone before the next pass, because a second
            // session archive would make initialise throw.
            ZentavoAppEngine record;
            record.notificationsSettingsPath = path;
            record.initialise();
            const NotificationsSettingsData &data = record.notificationsSettings->data();
            if (c.recipientsOnly) {
                ASSERT_EQ(data.emailSettings.size(), 1u);
                EXPECT_EQ(data.emailSettings[0].address, QStringLiteral("a@example.com"));
            } else {
                NotificationsSettings defaults;
                // The loaded defaults are in normalised form, so the expected ones have to be
                // normalised before they are compared.
                defaults.normalise();
                EXPECT_EQ(data, defaults.data());
            }
        }
        EXPECT_EQ(log.contains("Issues found when loading notifications settings : \n "), c.reported) << log.text();
        EXPECT_EQ(log.contains("New notifications settings file created with default data."), c.reported);
        // True for the missing file alone: "empty" and "unreadable" also take the defaults but are
        // reported, and "recipients only" does not take them.
        EXPECT_EQ(
            log.contains("No notifications settings saved yet: " + path.toStdString() + " created with default data"),
            c.defaults && !c.reported)
            << log.text();
        // Loads the path again after the engine is done. The second part of the result lists the
        // issues found, and it must be empty in all four cases, so a damaged or missing file has
        // been replaced on disk too.
        const auto loaded = NotificationsSettings::load(path);
        EXPECT_TRUE(loaded.second.isEmpty())
            << "a readable file is in place: " << loaded.second.join(QLatin1Char(';')).toStdString();
        // The name of the kept file ends in a part that varies, so it is found by pattern. The
        // count is asserted before front() is used.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("notifications_settings.xml.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), c.keptAside ? 1 : 0);
        if (c.keptAside) {
            QFile kept(dir.filePath(aside.front()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), *c.content) << "the user's file is kept as it was";
            // The report must name the full path of the kept file, so that the user can find it.
            EXPECT_TRUE(log.contains(("was kept as " + kept.fileName()).toStdString()));
        }
    }
}

} // namespace
