/*
 * Builds the part of the pipeline that the Tavik configurations share and routes changes to it.
 * The constructor creates the status model and the DVI pair; a derived class then creates its own
 * stages and calls completeTavikModels, which adds the shared models, fills the registry and binds
 * the tiles. The creation order is therefore DVI, own stages, shared models. Without models the
 * tiles still exist but the model pointers stay null.
 */
#include "platform_configurations/TavikPlatformConfiguration.h"

#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"

#include <QAction>

// The parameter has been moved from and also hides the accessor of the same name, so the tiles
// that need the definition read it through this->definition(), which the base has already
// received.
TavikPlatformConfiguration::TavikPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory,
                                                       std::shared_ptr<const PlatformDefinition> definition,
                                                       ProcessorStatusVariant statusVariant, QObject *parent)
    : PlatformConfiguration(variant, modelsEnabled, engine, factory, std::move(definition), parent),
      m_dviTile(dviKey, engine.toolSet->propertyWidgetList.get()),
      m_testPatternTile(engine.toolSet->propertyWidgetList.get(), this->definition()),
      m_freezeTile(engine.toolSet->propertyWidgetList.get()),
      m_blackoutTile(engine.toolSet->propertyWidgetList.get()),
      m_globalColourTile(engine.toolSet->propertyWidgetList.get()),
      m_networkTile(engine.toolSet->propertyWidgetList.get(), this->definition()),
      m_controlTile(engine.toolSet->propertyWidgetList.get())
{
    // Created before the check below, so the status model exists even when models are disabled.
    m_processorStatusModel = factory.createProcessorStatusPropertyModel(*this, engine.sharedClientInfo, statusVariant);
    if (!modelsEnabled)
        return;
    m_dviModel = factory.createVideoInputPropertyModel(*this, dviKey, engine.presetEditor.get());
    // The proxy wraps the model from the line above, so these two lines cannot be swapped.
    m_dviProxy = factory.createVideoInputProxyPropertyModel(*this, m_dviModel);
}

TavikPlatformConfiguration::~TavikPlatformConfiguration() = default;

void TavikPlatformConfiguration::completeTavikModels(const ZentavoAppEngine &engine, PlatformModelFactory &factory)
{
    // Must come first: it supplies m_systemColourProxy, which the registration and the tile
    // binding below read.
    createSharedPipelineModels(engine, factory, m_systemColourProxy);
    registerPropertyModel(PropertyIds::DviInput, m_dviProxy);
    registerSharedPipelineModels(m_systemColourProxy);
    // A null entry keeps the id known: hasPropertyModel is true for it while propertyModel returns
    // null.
    registerPropertyModel(PropertyIds::Network, nullptr);
    // The tile follows the model itself, whereas the registry holds the proxy.
    m_dviTile.setModel(m_dviModel);
    bindSharedTiles(m_testPatternTile, m_freezeTile, m_blackoutTile, m_globalColourTile, m_networkTile, m_controlTile,
                    m_systemColourProxy);
}

void TavikPlatformConfiguration::hideDviSelectAction()
{
    // Needs models enabled, as m_dviModel is used unchecked; an input without such an action is
    // left alone.
    if (QAction *select = m_dviModel->action(PropertyNumber::SelectAction))
        select->setVisible(false);
}

PipelineTileGroup TavikPlatformConfiguration::tavikOverrideGroup() const
{
    return overrideGroup(m_testPatternTile, m_freezeTile, m_blackoutTile);
}

PipelineTileGroup TavikPlatformConfiguration::tavikOutputGroup() const
{
    return pipelineTileGroup("TavikPlatformConfiguration", QT_TRANSLATE_NOOP("TavikPlatformConfiguration", "Output"),
                             {&m_globalColourTile, &m_networkTile});
}

PipelineTileGroup TavikPlatformConfiguration::getPipelineSystemGroup() const
{
    return pipelineTileGroup("TavikPlatformConfiguration", QT_TRANSLATE_NOOP("TavikPlatformConfiguration", "System"),
                             {&m_controlTile});
}

VideoInputModelRole *TavikPlatformConfiguration::videoInputPropertyModel(const VideoInputKey &key) const
{
    // The whole key must match, so {Dvi, 1} gives null. Without models the DVI key gives null too.
    return key == dviKey ? m_dviModel : nullptr;
}

PipelineTile *TavikPlatformConfiguration::videoInputTile(const VideoInputKey &key) const
{
    // The cast is needed because the member is const inside a const method, while callers receive
    // a tile they may change.
    return key == dviKey ? const_cast<VideoInputTile *>(&m_dviTile) : nullptr;
}

void TavikPlatformConfiguration::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingPropertiesChanged(change);
    m_dviModel->stackingPropertiesChanged(change);
}

void TavikPlatformConfiguration::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingMemberStateChanged(change);
    m_dviModel->stackingMemberStateChanged(change);
}
