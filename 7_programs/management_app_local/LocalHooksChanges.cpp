// The change hooks that the remote-control controller follows: after the application's own
// handling, the stacked peers are sent what changed, the panel and configured-fixture figures are
// recounted (changed panels also have their spectral blocks read again), and the IP control
// profile, the stacking settings and the Mirel switches are applied. And the unit's way into Mirel
// mode.
#include "management_app_local/LocalManagementApp.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ArrayChange.h"
#include "archive/EditTransaction.h"
#include "main/MirelAdjacencyPrompt.h"
#include "main/UserInterface.h"
#include "mirel/MirelInterface.h"
#include "panel_comms/BlockReadManager.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

void LocalManagementApp::onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ManagementApp::onFixtureTemplateArrayChange(signal);
    if (m_remoteIo)
        m_remoteIo->onFixtureTemplatesChanged();
}

void LocalManagementApp::onPanelArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ManagementApp::onPanelArrayChange(signal);
    if (m_blockReads && signal.changes) {
        const auto changes = Archive::ArrayChange<Panel>::fromChangeSet(*signal.changes);
        for (const auto &panel : changes.added)
            m_blockReads->refresh(*panel);
        for (const auto &change : changes.changed)
            m_blockReads->refresh(*change.newObject);
    }
    if (m_remoteIo)
        m_remoteIo->onPanelsChanged();
}

void LocalManagementApp::configuredFixturesChanged(const ConfiguredFixturesChangeSet &secondary)
{
    ManagementApp::configuredFixturesChanged(secondary);
    if (m_remoteIo)
        m_remoteIo->onConfiguredFixturesChanged();
}

void LocalManagementApp::onSpectrelStateChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onSpectrelStateChange(signal);
    if (m_remoteIo)
        m_remoteIo->onSpectrelStateChanged();
}

void LocalManagementApp::onVideoPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onVideoPropertiesChange(signal);
    if (m_remoteIo)
        m_remoteIo->onVideoPropertiesChanged();
}

void LocalManagementApp::onIpControlProfileChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onIpControlProfileChange(signal);
    if (m_remoteIo)
        m_remoteIo->onIpControlProfileChanged(signal);
}

void LocalManagementApp::onStackingPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onStackingPropertiesChange(signal);
    // Reconfiguring stacking edits the archive: after the change that is being delivered.
    QMetaObject::invokeMethod(
        this,
        [this, signal] {
            if (m_remoteIo)
                m_remoteIo->onStackingPropertiesChanged(signal);
        },
        Qt::QueuedConnection);
}

void LocalManagementApp::onMirelModeDataChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onMirelModeDataChange(signal);
    if (m_remoteIo)
        m_remoteIo->onMirelModeDataChanged();
    const auto oldData = signal.oldObject.shareAs<MirelModeData>();
    const auto newData = signal.newObject.shareAs<MirelModeData>();
    if (!oldData || !newData)
        return;
    QMetaObject::invokeMethod(
        this, [this, oldData, newData] { sendMirelSwitchChange(*oldData, *newData); }, Qt::QueuedConnection);
}

void LocalManagementApp::sendMirelSwitchChange(const MirelModeData &oldData, const MirelModeData &newData)
{
    MirelInterface *mirel = engine().mirelInterface.get();
    if (!mirel)
        return;
    MirelModeParameterRequest request;
    if (oldData.seamCorrectionEnabled != newData.seamCorrectionEnabled) {
        request.seamSwitch = true;
        request.value = newData.seamCorrectionEnabled ? 1 : 0;
    } else if (oldData.moduleCmsEnabled != newData.moduleCmsEnabled) {
        request.seamSwitch = false;
        request.value = newData.moduleCmsEnabled ? 1 : 0;
    } else {
        return;
    }
    mirel->sendModeParameter(request);
}

void LocalManagementApp::beginMirelMode(bool showProgress)
{
    // The client runs Mirel mode on its own screen.
    if (isRemoteClientConnected())
        return;
    // The adjacency computation is asked to complete now; without the object nothing is pending.
    try {
        Archive::EditTransaction transaction;
        if (auto adjacent = Archive::editObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>()) {
            adjacent->finishRequested = true;
            transaction.commit();
        }
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Mirel mode: the adjacency computation was not asked to finish: %s",
                   error.what());
    }
    QCoreApplication::processEvents();
    if (!showProgress || MirelAdjacencyPrompt::exec(UserInterface::instance().mainWindow()))
        enterMirelMode();
}
