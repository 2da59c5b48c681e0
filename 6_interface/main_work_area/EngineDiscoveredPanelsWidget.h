#pragma once
// The discovered-panels browser of the main work area, over the engine's panel network (which it
// owns). Its object name is "DiscoveredPanelsWidget"; actions holds "Highlight Strings" for the
// tool bar of the add-from-network page.
//
// Main thread.

#include "widgets/devices/DiscoveredPanelsWidget.h"

#include <memory>
#include <vector>

class EngineDiscoveredPanelsNetwork;
class PlatformConfiguration;
class QAction;
struct ZentavoAppEngine;

class EngineDiscoveredPanelsWidget : public DiscoveredPanelsWidget
{
public:
    explicit EngineDiscoveredPanelsWidget(ZentavoAppEngine &engine, QWidget *parent = nullptr);
    ~EngineDiscoveredPanelsWidget() override;

    // The main widget calls it whenever the platform configuration changes; null clears it.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    std::vector<QAction *> actions;

private:
    EngineDiscoveredPanelsNetwork &engineNetwork() const;
};
