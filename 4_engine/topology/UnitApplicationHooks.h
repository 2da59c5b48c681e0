#pragma once
// What the interface-side models of the panel network ask of the application object: parameter
// writes to panels, dropping the connection to a panel, and the path of the open project. The
// application object implements it and installs itself as the process-wide instance; without one
// (tests of other parts, tools) every call does nothing and the path is empty. Main thread.

#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/ParameterWriteList.h"

#include <QString>

class UnitApplicationHooks
{
public:
    virtual ~UnitApplicationHooks() = default;

    // Null when none is installed.
    static UnitApplicationHooks *instance();
    static void setInstance(UnitApplicationHooks *hooks);

    virtual void setPanelParameters(const ParameterWriteList &writes, bool checkValid) = 0;
    virtual void connectToPanel(NodeAddress address, bool connect) = 0;
    virtual QString projectPath() const = 0;
};
