/*
 * Extends the Nerin pipeline with failover. The constructor lets createPlatformModels build the
 * inherited part, then adds the failover model, its registry entry and its tile binding; the
 * overrides forward project and failover events to that model after any inherited step.
 */
#include "platform_configurations/VarroPlatformConfiguration.h"

#include "platform_definitions/VarroPlatformDefinition.h"

#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"

VarroPlatformConfiguration::VarroPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : NerinPlatformConfiguration(variant, modelsEnabled, engine, factory,
                                 std::make_shared<const VarroPlatformDefinition>(), parent),
      m_failoverTile(engine.toolSet->propertyWidgetList.get())
{
    // Runs before the models check, so the status model is created in either mode.
    createPlatformModels(engine, factory);
    if (!modelsEnabled)
        return;
    // Comes last, so the failover model follows the inherited ones in creation order.
    m_failoverModel =
        factory.createFailoverPropertyModel(*this, engine.presetEditor.get(), engine.redundancyManager.get());
    registerPropertyModel(PropertyIds::Failover, m_failoverModel);
    m_failoverTile.setModel(m_failoverModel);
}

VarroPlatformConfiguration::~VarroPlatformConfiguration() = default;

PipelineTile *VarroPlatformConfiguration::failoverTile() const
{
    // The tile is a member and so exists without models, then with a null model.
    return const_cast<FailoverTile *>(&m_failoverTile);
}

void VarroPlatformConfiguration::projectOpened()
{
    NerinPlatformConfiguration::projectOpened();
    // The inherited models are refreshed first; m_failoverModel must exist here.
    m_failoverModel->refresh();
}

void VarroPlatformConfiguration::projectClosed()
{
    NerinPlatformConfiguration::projectClosed();
    m_failoverModel->projectClosed();
}

void VarroPlatformConfiguration::failoverNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_failoverModel->failoverNetworkStateChanged(change);
}

void VarroPlatformConfiguration::failoverPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_failoverModel->failoverPropertiesChanged(change);
}
