/*
 * Passes each panel operation straight on to the application object, which has to outlive this
 * adapter, and returns its reload answer unchanged.
 */
#include "main/ApplicationPanelOperations.h"

#include "main/ManagementApp.h"

void ApplicationPanelOperations::resetPanels(const std::set<quint64> &nodes)
{
    m_app.resetPanels(nodes);
}

void ApplicationPanelOperations::sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block)
{
    m_app.sendRootNodeConfiguration(nodes, block);
}

bool ApplicationPanelOperations::reloadFirmware(const Bitvector &panelIds)
{
    return m_app.reloadFirmware(panelIds);
}
