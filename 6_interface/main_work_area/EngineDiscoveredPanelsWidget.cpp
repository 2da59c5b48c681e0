/*
 * Joins the discovered-panels browser to a network built on the engine: the constructor allocates
 * it, passes it to the base class by reference and makes the widget its QObject parent.
 */
#include "main_work_area/EngineDiscoveredPanelsWidget.h"

#include "main_work_area/EngineDiscoveredPanelsNetwork.h"

EngineDiscoveredPanelsWidget::EngineDiscoveredPanelsWidget(ZentavoAppEngine &engine, QWidget *parent)
    : DiscoveredPanelsWidget(*new EngineDiscoveredPanelsNetwork(engine), parent)
{
    // A child, the network goes after the browser's own destructor has run.
    network().setParent(this);
    setObjectName(QStringLiteral("DiscoveredPanelsWidget"));
    actions.push_back(highlightStringsAction());
}

EngineDiscoveredPanelsWidget::~EngineDiscoveredPanelsWidget() = default;

void EngineDiscoveredPanelsWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    engineNetwork().setPlatformConfiguration(configuration);
}

EngineDiscoveredPanelsNetwork &EngineDiscoveredPanelsWidget::engineNetwork() const
{
    // The unchecked cast holds because the constructor gave the base class exactly this type.
    return static_cast<EngineDiscoveredPanelsNetwork &>(network());
}
