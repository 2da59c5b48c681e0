/*
 * Builds the long-lived objects of the application in dependency order, loads the notification
 * settings, ties settings and events to one session archive and creates the tool set last, because
 * it takes pointers to earlier members. The log model has its own creation call, which must come
 * before initialise since the tool set filters that model. Project, platform and language changes
 * are then passed on in fixed orders, skipping absent members. shutdown destroys users before what
 * they were given, and the destructor runs it before releasing the processor status, which is
 * either owned or borrowed.
 */
#include "engine_record/ZentavoAppEngine.h"

#include "appengine/notifications/PanelOfflineEventHandler.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/tools/PresetEditor.h"
#include "engine_record/EngineMembers.h"
#include "engine_record/TestEmailResultReceiver.h"
#include "engine_record/ToolSet.h"

#include "appengine/camera/ArriCameraManager.h"
#include "mirel/MirelInterface.h"
#include "mirel/SpectrelServer.h"
#include "models/CalvioSupportTracker.h"
#include "models/LogModel.h"
#include "models/RedundancyErrorMonitor.h"
#include "notifications_dispatch/EmailEventHandler.h"
#include "notifications_dispatch/EventDispatcher.h"
#include "notifications_dispatch/EventProcessor.h"
#include "notifications_dispatch/LoggingEventHandler.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_status/ProcessorStatus.h"
#include "processor_status/SharedClientInfo.h"
#include "session_archive/SessionAccessors.h"
#include "session_archive/SessionArchive.h"
#include "topology/DorskManager.h"
#include "topology/FixtureTopology.h"
#include "topology/LomexMacRemapper.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "video_engine/PanelImageCache.h"
#include "zentavo_session_data/StorageLocations.h"

#include "vortan_core/Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <vector>

using EngineMembers::destroy;
using EngineMembers::forward;
using EngineMembers::replace;

namespace {

// A settings file that holds something but gave nothing usable goes aside under a new name, so
// that the defaults written in its place do not lose it. Returns the new name, or an empty string
// when there was nothing to keep or it could not be moved (then the file must stay as it is).
QString keepUnusableSettingsFile(const QString &path, bool &mustKeepInPlace)
{
    // Set on every path, so the caller can tell the two empty results apart: nothing to keep, or a
    // file that could not be moved.
    mustKeepInPlace = false;
    const QFileInfo info(path);
    // A missing file or one of zero bytes holds nothing worth keeping. Something else at the path,
    // such as a folder, counts as content and is moved aside as well.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = QStringLiteral("%1.unreadable-%2").arg(path, stamp);
    // The counter is needed when two files are put aside within one second: with stamp T the names
    // run .unreadable-T, .unreadable-T-2, .unreadable-T-3.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = QStringLiteral("%1.unreadable-%2-%3").arg(path, stamp).arg(n);
    if (QFile::rename(path, kept))
        return kept;
    mustKeepInPlace = true;
    return QString();
}

} // namespace

ZentavoAppEngine::ZentavoAppEngine() = default;

ZentavoAppEngine::~ZentavoAppEngine()
{
    // The status is released after this, so it still exists while the members are being destroyed.
    // An earlier explicit shutdown does no harm: the members are then empty and are skipped.
    shutdown();
    // A status inside the shared client info is borrowed and must not be deleted here.
    if (ownsProcessorStatus)
        delete processorStatusStorage;
    processorStatusStorage = nullptr;
    ownsProcessorStatus = false;
}

void ZentavoAppEngine::createLogModel()
{
    replace("create LogModel", logModel);
}

// The order follows the constructor arguments: the panel topology before the fixture topology,
// Dorsk manager and Mirel interface, the load calculator before the Dorsk manager, the preset
// editor before the redundancy manager. A member used too early would be passed as null.
void ZentavoAppEngine::initialise()
{
    replace("create NetworkLoadCalculator", networkLoadCalculator);
    replace("create PanelTopology", panelTopology);
    replace("create FixtureTopology", fixtureTopology, panelTopology.get());
    replace("create DorskManager", dorskManager, panelTopology.get(), networkLoadCalculator.get());
    replace("create ArriCameraManager", cameraManager);
    replace("create LomexMacRemapper", lomexMacRemapper);
    replace("create PresetEditor", presetEditor);
    replace("create ProcessorRedundancyManager", redundancyManager, presetEditor.get());
    replace("create MirelInterface", mirelInterface, panelTopology.get());
    replace("create PanelImageCache", panelImageCache);
    replace("create SpectrelServer", spectrelServer);
    // A path set before this call is kept; the standard one is filled in only when none was given.
    if (notificationsSettingsPath.isEmpty())
        notificationsSettingsPath = notificationsSettingsFilePath();
    replace("create NotificationsSettings", notificationsSettings, notificationsSettingsPath);
    replace("create RedundancyErrorMonitor", redundancyErrorMonitor);
    replace("create SessionArchive", sessionArchive);
    // The accessors below share this id, so settings and events end up in the same session
    // database.
    const Archive::DatabaseId sessionId = sessionArchive->databaseId();

    EngineTrace::note("NotificationsSettings::load");
    {
        auto [loaded, problems] = NotificationsSettings::load(notificationsSettingsPath);
        // One non-empty list is enough for the file to count as usable. Only when both are empty
        // do the branches below ask whether the file is missing or unusable.
        if (!loaded.data().notificationSettings.empty() || !loaded.data().emailSettings.empty()) {
            notificationsSettings->adoptSettings(loaded);
        } else if (!QFileInfo::exists(notificationsSettingsPath)) {
            // A fresh unit has not written the file yet: nothing was lost, the defaults are written.
            notificationsSettings->resetToDefaults();
            logQString(LogPriorities::Debug,
                       QStringLiteral("No notifications settings saved yet: %1 created with default data")
                           .arg(notificationsSettingsPath));
        } else {
            bool mustKeepInPlace = false;
            // Has to run before the reset to defaults, which writes to the same path and would
            // overwrite the old content.
            const QString kept = keepUnusableSettingsFile(notificationsSettingsPath, mustKeepInPlace);
            if (mustKeepInPlace) {
                // The file cannot be moved aside: the defaults serve this run without replacing it.
                NotificationsSettings defaults;
                defaults.normalise();
                notificationsSettings->adoptSettings(defaults);
                logQString(LogPriorities::Critical,
                           QStringLiteral("Issues found when loading notifications settings : \n %1\nThe file %2 "
                                          "could not be kept aside; default settings are used without replacing it.")
                               .arg(problems.join(QStringLiteral("\n ")), notificationsSettingsPath));
            } else {
                notificationsSettings->resetToDefaults();
                logQString(LogPriorities::Critical,
                           QStringLiteral("Issues found when loading notifications settings : \n %1\nNew "
                                          "notifications settings file created with default data.")
                               .arg(problems.join(QStringLiteral("\n "))));
                // An empty name here means that the old file held nothing, so there is no second
                // message.
                if (!kept.isEmpty())
                    logQString(LogPriorities::Critical,
                               QStringLiteral("The notifications settings file that could not be used was kept as %1")
                                   .arg(kept));
            }
        }
    }

    EngineTrace::note("NotificationsSettings::createSessionArchiveEntry");
    // The accessor is installed before the entry is created, so the settings already have their
    // way into this session's database.
    notificationsSettings->setDatabaseWriteInterface(
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationsSettings>>(sessionId));
    notificationsSettings->createSessionArchiveEntry();

    replace(
        "create EventProcessor", eventProcessor,
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData>>(sessionId));

    EngineTrace::note("create EmailEventHandler");
    // The handler gets the addresses of the platform model and of the settings data, not copies.
    // setPlatform changes the model later, and both must outlive the handler, so shutdown destroys
    // the dispatcher before the settings.
    auto emailHandler = std::make_unique<EmailEventHandler>(&platformModel, &notificationsSettings->data());
    // Connected while the handler's concrete type is still at hand; below it moves into a list of
    // base pointers. The receiver has to be set before this call, as a later one is not connected
    // here.
    if (testEmailReceiver)
        QObject::connect(emailHandler.get(), &EmailEventHandler::testEmailResult, testEmailReceiver,
                         &TestEmailResultReceiver::onTestEmailResult);
    EngineTrace::note("create LoggingEventHandler");
    std::vector<std::unique_ptr<AbstractEventHandler>> handlers;
    handlers.push_back(std::make_unique<LoggingEventHandler>());
    handlers.push_back(std::move(emailHandler));
    // Panels that went offline are shown on the screen too, after the log and the mail.
    EngineTrace::note("create PanelOfflineEventHandler");
    handlers.push_back(std::make_unique<PanelOfflineEventHandler>());
    // Reads the same kind of event data, from the same session, that the event processor writes;
    // the dispatcher takes over the handlers.
    replace("create EventDispatcher", eventDispatcher,
            std::make_unique<DatabaseWrapper::ArchiveInterface::ReadAccessor<SessionNotificationEventData>>(sessionId),
            std::move(handlers));

    // The set is stored in its member while still without tools, then filled from this record, so
    // it has to come after the members it reads.
    replace("create ToolSet", toolSet);
    toolSet->initialise(*this);
    // Raised only after the tools are built, because a non-null tool set alone does not show that
    // it is complete.
    toolSetReady = true;
}

void ZentavoAppEngine::setUpProcessorStatus(quint32 modelId)
{
    // Remembers the old status only when it is owned. For a borrowed one this stays null and the
    // delete below does nothing.
    ProcessorStatus *previous = ownsProcessorStatus ? processorStatusStorage : nullptr;
    if (sharedClientInfo) {
        processorStatusStorage = &sharedClientInfo->processorStatus;
        ownsProcessorStatus = false;
    } else {
        processorStatusStorage = new ProcessorStatus();
        ownsProcessorStatus = true;
    }
    // Freed after the member points at the new status, so the member does not refer to a deleted
    // object. For example, an owned status from a first call is deleted here once shared client
    // info is used in a second.
    delete previous;

    const ProcessorStatus::FirmwareIdentity firmware{applicationSoftwareVersion(), buildRevision()};
    // Ids 1 and 2 share one filling, as do 3 and 6. For another id, such as 5, nothing is filled:
    // a new status keeps its initial values and a shared one what it already held.
    switch (modelId) {
    case 0:
        processorStatusStorage->fillCasko(firmware);
        break;
    case 1:
    case 2:
        processorStatusStorage->fillSelvin(firmware);
        break;
    case 3:
    case 6:
        processorStatusStorage->fillNerin(firmware);
        break;
    case 4:
        processorStatusStorage->fillPc(firmware);
        break;
    default:
        break;
    }
}

// The tool set comes last, so the topology, the preset editor and the platform model already hold
// the new platform when the tools are told.
void ZentavoAppEngine::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    forward("NetworkLoadCalculator::setPlatformDefinition", networkLoadCalculator,
            [&](auto &object) { object.setPlatformDefinition(definition); });
    forward("DorskManager::setPlatformDefinition", dorskManager,
            [&](auto &object) { object.setPlatformDefinition(definition); });
    forward("ArriCameraManager::setPlatform", cameraManager, [&](auto &object) { object.setPlatform(definition); });
    forward("PanelTopology::setPlatformDefinition", panelTopology,
            [&](auto &object) { object.setPlatformDefinition(definition); });
    forward("PresetEditor::setPlatformDefinition", presetEditor,
            [&](auto &object) { object.setPlatformDefinition(definition); });
    forward("RedundancyErrorMonitor::setPlatformDefinition", redundancyErrorMonitor,
            [&](auto &object) { object.setPlatformDefinition(definition); });
    // A null definition keeps the previous model number, although the members around it still
    // receive the null pointer.
    if (definition)
        platformModel = quint32(definition->platformType());
    forward("ToolSet::setPlatform", toolSet, [&](auto &object) { object.setPlatform(definition, variant); });
}

// The remapper's index is rebuilt before the tools open the project. The tools read the fixture
// library from this record, so it has to be set before this call.
void ZentavoAppEngine::projectOpened()
{
    forward("LomexMacRemapper::rebuildIndex", lomexMacRemapper, [](auto &object) { object.rebuildIndex(); });
    forward("ToolSet::projectOpened", toolSet, [this](auto &object) { object.projectOpened(*this); });
}

// Empties the members but keeps them for the next project. The fixture topology is cleared before
// the panel topology it was built on, and the refresh timer stops before the preset editor closes.
// The tools follow once both topologies are empty, so what they still hold of the project must not
// rely on topology content.
void ZentavoAppEngine::projectClosed()
{
    forward("FixtureTopology::clear", fixtureTopology, [](auto &object) { object.clear(); });
    forward("SpectrelServer::stopRefreshTimer", spectrelServer, [](auto &object) { object.stopRefreshTimer(); });
    forward("PresetEditor::projectClosed", presetEditor, [](auto &object) { object.projectClosed(); });
    forward("DorskManager::reset", dorskManager, [](auto &object) { object.reset(); });
    forward("LomexMacRemapper::reset", lomexMacRemapper, [](auto &object) { object.reset(); });
    forward("PanelTopology::reset", panelTopology, [](auto &object) { object.reset(); });
    forward("NetworkLoadCalculator::reset", networkLoadCalculator, [](auto &object) { object.reset(); });
    forward("RedundancyErrorMonitor::reset", redundancyErrorMonitor, [](auto &object) { object.reset(); });
    forward("ToolSet::projectClosed", toolSet, [](auto &object) { object.projectClosed(); });
    forward("ArriCameraManager::stop", cameraManager, [](auto &object) { object.stop(); });
}

void ZentavoAppEngine::retranslate()
{
    // A language change can arrive while the tools are still being built. The null check in
    // forward would let it through to a half-filled set; this flag does not.
    if (toolSetReady)
        forward("ToolSet::retranslate", toolSet, [](auto &object) { object.retranslate(); });
}

void ZentavoAppEngine::shutdown()
{
    // Lowered first, so that a language change during teardown no longer reaches the tools.
    toolSetReady = false;
    destroy("destroy ToolSet", toolSet);
    // Destroys the handlers too, among them the mail handler that was given the address of the
    // settings data, so this has to come before the settings go.
    destroy("destroy EventDispatcher", eventDispatcher);
    destroy("destroy EventProcessor", eventProcessor);
    destroy("destroy NotificationsSettings", notificationsSettings);
    if (sessionArchive) {
        EngineTrace::note("SessionArchive::stopSynchronisation");
        // Stopped while the archive is still whole, and after the event and settings objects that
        // were given accessors to its database are gone.
        sessionArchive->stopSynchronisation();
    }
    destroy("destroy SessionArchive", sessionArchive);
    destroy("destroy SpectrelServer", spectrelServer);
    destroy("destroy MirelInterface", mirelInterface);
    destroy("destroy PanelImageCache", panelImageCache);
    // The redundancy manager was given the preset editor, so it goes before it. Likewise the Dorsk
    // manager precedes the panel topology and the load calculator, and the fixture topology
    // precedes the panel topology.
    destroy("destroy ProcessorRedundancyManager", redundancyManager);
    destroy("destroy PresetEditor", presetEditor);
    destroy("destroy DorskManager", dorskManager);
    destroy("destroy ArriCameraManager", cameraManager);
    destroy("destroy LomexMacRemapper", lomexMacRemapper);
    destroy("destroy FixtureTopology", fixtureTopology);
    destroy("destroy PanelTopology", panelTopology);
    destroy("destroy NetworkLoadCalculator", networkLoadCalculator);
    // Comes long after the tool set, whose log filter was given this model. Since initialise does
    // not create it, a new start needs createLogModel again.
    destroy("destroy LogModel", logModel);
    destroy("destroy RedundancyErrorMonitor", redundancyErrorMonitor);
    // Only forgotten, not deleted: this record does not free the library here.
    fixtureLibrary = nullptr;
}
