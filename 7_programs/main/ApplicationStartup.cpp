// The application object's initialisation steps beside the sequence itself (the Mirel state
// hook-up, the action wiring, the archive replication), the launch's progress handler and the
// delivery of events.
#include "main/ManagementApp.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "comm/Synchro.h"
#include "engine_record/ToolSet.h"
#include "main/ApplicationEvents.h"
#include "main/UserInterface.h"
#include "mirel/MirelInterface.h"
#include "mirel/SpectrelServer.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_comms/CommMessageConduit.h"
#include "processor_comms/LocalProcessorComms.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QState>
#include <QThread>

bool ManagementApp::notify(QObject *receiver, QEvent *event)
{
    // Events of other threads pass here too; the popovers, the eye dropper and the modifier
    // monitor belong to this thread and watch the user's input, which arrives only here.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    auto &ui = UserInterface::instance();
    if (ui.filterPopoverEvent(receiver, event))
        return true;
    if (m_engine.toolSet && m_engine.toolSet->eyeDropper && m_engine.toolSet->eyeDropper->filterEvent(receiver, event))
        return true;
    const bool result = QApplication::notify(receiver, event);
    ui.monitorEvent(event);
    return result;
}

void ManagementApp::connectMirelModeToSpectrel()
{
    if (!m_engine.toolSet || !m_engine.toolSet->stateMachine || !m_engine.spectrelServer)
        return;
    // The Mirel mode state is parallel: its child is entered and left with it. The zebra
    // indications would hide the seams being adjusted.
    auto *spectrelOff = new QState(m_engine.toolSet->stateMachine->mirelModeState());
    spectrelOff->setObjectName(QStringLiteral("spectrelOffState"));
    SpectrelServer *server = m_engine.spectrelServer.get();
    connect(spectrelOff, &QState::entered, server, [server] { server->setZebraEnabled(false); });
    connect(spectrelOff, &QState::exited, server, [server] { server->setZebraEnabled(true); });
}

void ManagementApp::connectApplicationActions()
{
    const std::pair<int, void (ManagementApp::*)()> actions[] = {
        {ActionManager::CommitMirelAdjustments, &ManagementApp::commitMirelMode},
        {ActionManager::DiscardMirelAdjustments, &ManagementApp::discardMirelMode},
        {ActionManager::GroupFixtures, &ManagementApp::groupSelection},
        {ActionManager::Ungroup, &ManagementApp::ungroupSelection},
        {ActionManager::RemoveFromGroup, &ManagementApp::removeSelectionFromGroup},
        {ActionManager::SendToBack, &ManagementApp::sendSelectionToBack},
        {ActionManager::Disassociate, &ManagementApp::disassociateSelection},
        {ActionManager::CopyMirelSettings, &ManagementApp::copyMirel},
        {ActionManager::PasteMirelSettings, &ManagementApp::pasteMirel},
        {ActionManager::ExportMirelSettings, &ManagementApp::exportMirel},
        {ActionManager::ImportMirelSettings, &ManagementApp::importMirel},
    };
    ActionManager *manager = ActionManager::instance();
    for (const auto &[id, handler] : actions) {
        if (QAction *managed = manager->action(id))
            connect(managed, &QAction::triggered, this, handler);
    }
    connect(manager, &ActionManager::setLayerOfSelectedFixturesTriggered, this,
            &ManagementApp::setLayerOfSelectedFixtures);
    connect(manager, &ActionManager::addToGroupTriggered, this, &ManagementApp::addSelectionToGroup);
}

void ManagementApp::startArchiveReplication()
{
    // Only the processor side creates its comms; elsewhere there is nothing to replicate over.
    // Attaching while a conduit is attached does nothing; the comms detach their own conduit
    // when they go.
    auto *comms = qobject_cast<LocalProcessorComms *>(ProcessorComms::instance());
    if (comms)
        Comm::attachMessageConduit(&comms->commMessageConduit());
}

void ManagementApp::stopArchiveReplication()
{
    Comm::detachMessageConduit();
}

void ManagementApp::createLaunchProgressHandler()
{
    if (m_launchProgress)
        return;
    // Each report processes events for at most 100 ms, so the window follows without the
    // operation stalling behind a burst of input.
    m_launchProgress = std::make_unique<ZentavoProgressHandler>(QEventLoop::AllEvents, 100);
    connect(m_launchProgress.get(), &ZentavoProgressHandler::progress, this,
            [](quint64 index, quint64 total) { UserInterface::instance().showOperationProgress(index, total); });
    connect(m_launchProgress.get(), &ZentavoProgressHandler::progressInfo, this,
            [](const QString &text) { UserInterface::instance().showOperationText(text); });
}

void ManagementApp::sendMirelModeParameters(const FixtureConnectionEvent &event)
{
    if (event.fixtureIds.empty() || !m_engine.mirelInterface)
        return;
    std::shared_ptr<const MirelModeData> modeData;
    try {
        modeData = Archive::getObject(mirelModeDataRef).shareAs<MirelModeData>();
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Mirel mode parameters not sent: %s", error.what());
        return;
    }
    if (!modeData)
        return;
    m_engine.mirelInterface->sendModeParameter({event.fixtureIds, true, quint8(modeData->seamCorrectionEnabled)});
    m_engine.mirelInterface->sendModeParameter({event.fixtureIds, false, quint8(modeData->moduleCmsEnabled)});
}

void ManagementApp::handleRemoteIoMessage(QEvent *event)
{
    if (m_platformConfiguration)
        QCoreApplication::sendEvent(m_platformConfiguration.get(), event);
}
