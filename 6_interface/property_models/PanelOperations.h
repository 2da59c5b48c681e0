#pragma once
// The requests the panel property model sends to the devices on the panel network: parameter
// reads and writes, resets, the root-node configuration block transfer and the firmware reload.
// The application object serves them and installs its operations at start-up (and removes them
// before it goes); until one is installed the parameter requests go to the installed panel
// parameter hooks (mirel/PanelParameterHooks.h) and the others do nothing, so that a model
// without a unit behind it sends nothing. Tests install operations that record. Main thread.

#include "os/util/Bitvector.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/ParameterWriteList.h"

#include <QByteArray>

#include <set>

class PanelOperations
{
public:
    virtual ~PanelOperations();

    // Asks the node for one parameter; the reply updates the node's panel record.
    virtual void readPanelParameter(quint64 nodeAddress, const PID &pid);
    // Writes the value to every node of the set; with onlyKnown only to nodes that have the
    // parameter.
    virtual void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                                     bool onlyKnown);
    // Writes every list to its node; with onlyKnown only the parameters the node has.
    virtual void writePanelParameters(const ParameterWriteList &writes, bool onlyKnown);
    // Resets (reboots) the devices.
    virtual void resetPanels(const std::set<quint64> &nodes);
    // Transfers the 1024-byte root-node configuration block to every node of the set.
    virtual void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block);
    // Asks, checks the firmware of the panels (panel ids) and starts their reload; true when it
    // was started.
    virtual bool reloadFirmware(const Bitvector &panelIds);

    // The installed operations, the default ones when none is installed.
    static PanelOperations &current();
    // Null returns to the default ones; not owned.
    static void install(PanelOperations *operations);
};
