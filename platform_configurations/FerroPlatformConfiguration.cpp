/*
 * Connects one DVI input and the shared pipeline tiles to their property models, with no scaler in
 * between. The constructor creates, registers and binds the models in that order, and the tile
 * groups arrange the tiles for display. Change handlers then pass signals on to the DVI model, its
 * proxy and the shared models. They use the pointers unchecked, so they need a configuration built
 * with modelsEnabled set.
 */
#include "platform_configurations/FerroPlatformConfiguration.h"

#include "platform_configurations/FerroPlatformDefinition.h"

#include "appengine/engine/ZentavoAppEngine.h"

#include <QAction>

namespace {

// Must match the literal context in the QT_TRANSLATE_NOOP calls, which Qt's extraction tool reads
// from the source.
constexpr const char *ferroContext = "FerroPlatformConfiguration";
constexpr VideoInputKey ferroDvi{VideoInputKey::Dvi, 0};

} // namespace

FerroPlatformConfiguration::FerroPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : PlatformConfiguration(variant, modelsEnabled, engine, factory, std::make_shared<const FerroPlatformDefinition>(),
                            parent),
      m_dviTile(ferroDvi, engine.toolSet.propertyWidgetList),
      m_testPatternTile(engine.toolSet.propertyWidgetList, this),
      m_freezeTile(engine.toolSet.propertyWidgetList),
      m_blackoutTile(engine.toolSet.propertyWidgetList),
      m_globalColourTile(engine.toolSet.propertyWidgetList),
      m_networkTile(engine.toolSet.propertyWidgetList, this),
      m_controlTile(engine.toolSet.propertyWidgetList)
{
    PlatformModelFactory &f = factory;
    m_processorStatusModel =
        f.createProcessorStatusPropertyModel(*this, engine.sharedClientInfo, ProcessorStatusVariant::Selvin);
    // Without models the tiles and the processor status model still exist, but nothing is
    // registered or bound.
    if (!modelsEnabled)
        return;

    m_dviModel = f.createVideoInputPropertyModel(*this, ferroDvi, engine.presetEditor);
    m_dviProxy = f.createVideoInputProxyPropertyModel(*this, m_dviModel);
    // Fills m_systemColourProxy through the argument, so it has to run before the registration and
    // binding that use it.
    createSharedPipelineModels(engine, f, m_systemColourProxy);

    registerPropertyModel(PropertyId::DviInput, m_dviProxy);
    registerSharedPipelineModels(m_systemColourProxy);
    // Network has a tile but no property model, so null is registered under its id.
    registerPropertyModel(PropertyId::Network, nullptr);

    m_dviTile.setModel(m_dviModel);
    bindSharedTiles(m_testPatternTile, m_freezeTile, m_blackoutTile, m_globalColourTile, m_networkTile, m_controlTile,
                    m_systemColourProxy);
    // One input: nothing to select.
    if (QAction *select = m_dviModel->action(PropertyNumber::SelectAction))
        select->setVisible(false);
}

FerroPlatformConfiguration::~FerroPlatformConfiguration() = default;

// Three groups: input, overrides and output. The control tile is returned separately by
// getPipelineSystemGroup.
std::vector<PipelineTileGroup> FerroPlatformConfiguration::getPipelineTileGroups() const
{
    return {
        pipelineTileGroup(ferroContext, QT_TRANSLATE_NOOP("FerroPlatformConfiguration", "Input"), {&m_dviTile}),
        overrideGroup(ferroContext, m_testPatternTile, m_freezeTile, m_blackoutTile),
        pipelineTileGroup(ferroContext, QT_TRANSLATE_NOOP("FerroPlatformConfiguration", "Output"),
                          {&m_globalColourTile, &m_networkTile}),
    };
}

PipelineTileGroup FerroPlatformConfiguration::getPipelineSystemGroup() const
{
    return pipelineTileGroup(ferroContext, QT_TRANSLATE_NOOP("FerroPlatformConfiguration", "System"), {&m_controlTile});
}

VideoInputPropertyModel *FerroPlatformConfiguration::videoInputPropertyModel(const VideoInputKey &key) const
{
    // An unknown key gives null, and so does the DVI key when models are disabled.
    return key == ferroDvi ? m_dviModel : nullptr;
}

PipelineTile *FerroPlatformConfiguration::videoInputTile(const VideoInputKey &key) const
{
    // The cast lets a const method return a mutable tile, which exists with or without models.
    return key == ferroDvi ? const_cast<VideoInputTile *>(&m_dviTile) : nullptr;
}

// The base class goes first, then the DVI model receives the same change.
void FerroPlatformConfiguration::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingPropertiesChanged(change);
    m_dviModel->stackingPropertiesChanged(change);
}

void FerroPlatformConfiguration::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingMemberStateChanged(change);
    m_dviModel->stackingMemberStateChanged(change);
}

void FerroPlatformConfiguration::projectOpened()
{
    // The model is refreshed before the proxy that was built on it.
    m_dviModel->refresh();
    m_dviProxy->refresh();
    refreshSharedPipelineModels(m_systemColourProxy);
}

void FerroPlatformConfiguration::projectClosed()
{
    // The DVI proxy gets no call on closing.
    m_dviModel->projectClosed();
    closeSharedPipelineModels(m_systemColourProxy);
}

void FerroPlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    // The output model is inherited and follows the inputs together with the DVI model.
    m_dviModel->videoInputsChanged(change);
    m_outputModel->videoInputsChanged(change);
}

void FerroPlatformConfiguration::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_dviModel->canvasPropertiesChanged(change);
    m_outputModel->canvasPropertiesChanged(change);
}

void FerroPlatformConfiguration::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    // The preset change reaches both the DVI model and its proxy, the model first.
    m_dviModel->activePresetChanged(change);
    m_dviProxy->activePresetChanged(change);
    m_outputModel->activePresetChanged(change);
}

void FerroPlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    // Live control goes to the proxies and the live control model; the DVI model itself is not
    // called.
    m_dviProxy->liveControlProfileChanged(change);
    m_systemColourProxy->liveControlProfileChanged(change);
    m_liveControlModel->liveControlProfileChanged(change);
}

void FerroPlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // No processing stage: neither the test pattern model nor the low-latency step.
    m_dviModel->videoPropertiesChanged(change);
    m_outputModel->videoPropertiesChanged(change);
}

void FerroPlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    // Unlike video properties, timing changes do reach the test pattern model. The interface type
    // of the array makes the compiler reject a model that cannot handle them.
    VideoTimingStateHandler *const models[] = {m_dviModel, m_testPatternModel, m_outputModel};
    for (VideoTimingStateHandler *model : models)
        model->videoTimingStateChanged(change);
}
