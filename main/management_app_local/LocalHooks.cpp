// The hooks of the application object that do the unit's work beyond the launch and the back end:
// processor properties and keyboard maps.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "hardware/BoardServices.h"
#include "management_app_local/ReplyPackets.h"
#include "remote_api/RemoteIoController.h"
#include "vortan_core/Log.h"

#include <QGuiApplication>

QString LocalManagementApp::keyboardMapFile(quint8 layout)
{
    const char *code = layout == 1 ? "us" : layout == 2 ? "fr" : layout == 3 ? "de" : "uk";
    return QStringLiteral("/usr/share/keymaps/%1.qmap").arg(QLatin1String(code));
}

void LocalManagementApp::loadKeyboardMap(quint8 layout)
{
    using LoadKeymap = void (*)(const QString &);
    const QFunctionPointer function = QGuiApplication::platformFunction("EglFSLoadKeymap");
    if (function)
        reinterpret_cast<LoadKeymap>(function)(keyboardMapFile(layout));
}

void LocalManagementApp::processorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                                    const ProcessorProperties::Data &newData)
{
    ManagementApp::processorPropertiesChanged(oldData, newData);
    auto *comms = dynamic_cast<LocalProcessorComms *>(ProcessorComms::instance());
    // Before the back end: the stored properties being loaded at start apply nothing here.
    if (!comms)
        return;
    if (isRemoteClientConnected()) {
        if (newData.networkChanged(oldData))
            takeControl();
        else
            ReplyPackets::sendProcessorProperties(SocketIds::Peer, newData, SendTimeoutMs);
    }
    comms->handleProcessorPropertiesChanged(oldData, newData);
    if (oldData.keyboardLayout != newData.keyboardLayout)
        loadKeyboardMap(newData.keyboardLayout);
    if (oldData.watchdogEnabled != newData.watchdogEnabled)
        Hardware::setWatchdogEnabled(newData.watchdogEnabled);
    if (oldData.userName != newData.userName) {
        if (engine().redundancyManager)
            engine().redundancyManager->setProcessorName(newData.userName);
        if (m_remoteIo)
            m_remoteIo->setProcessorName(newData.userName);
    }
}
