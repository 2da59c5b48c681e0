#pragma once
// The application object's panel operations as the property models reach them: the firmware
// reload asks and checks through ManagementApp::reloadFirmware, resets and root-node
// configuration blocks go to the application's virtual panel requests (nothing in the base
// application, the panel controller on the unit), and parameter reads and writes keep the default
// path through the installed panel parameter hooks. The application installs one while it lives.
// Main thread.

#include "property_models/PanelOperations.h"

class ManagementApp;

class ApplicationPanelOperations : public PanelOperations
{
public:
    explicit ApplicationPanelOperations(ManagementApp &app) : m_app(app) { }

    void resetPanels(const std::set<quint64> &nodes) override;
    void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block) override;
    bool reloadFirmware(const Bitvector &panelIds) override;

private:
    ManagementApp &m_app;
};
