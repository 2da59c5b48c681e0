#pragma once
// The panel-network diagram, as far as the platform configuration uses it: the steps through
// which it is told of the project (models/ModelSteps.h). It is a QObject child of the
// configuration, made by its model factory (platform_configurations/PlatformModelFactory.h) with
// the configuration, the panel topology and the redundancy error monitor; the diagram's scene
// class implements this role (SystemPanels::NetworkTopologyScene, NetworkTopologyGraphicsScene.h).
// Main thread only.

#include "property_model_core/ModelSteps.h"

class NetworkTopologyScene : public virtual ProjectOpenedStep,
                             public virtual ProjectClosedStep,
                             public virtual SelectionStep,
                             public virtual PanelChangesHandler,
                             public virtual PanelNetworkStateHandler,
                             public virtual ProjectPropertiesHandler,
                             public virtual DorskConfigurationHandler
{
protected:
    ~NetworkTopologyScene() = default;
};
