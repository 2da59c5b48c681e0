/*
 * Connects one DVI input, a scaler and the shared pipeline tiles to their property models. The
 * constructor creates the models through the factory, registers them by property id and binds them
 * to the tiles; the tile groups then arrange those tiles for display. After that, each change
 * handler passes its signal to the models that depend on it. The handlers use the model pointers
 * directly, so they need a configuration built with modelsEnabled set.
 */
#include "platform_configurations/DunloPlatformConfiguration.h"

#include "platform_configurations/DunloPlatformDefinition.h"
#include "platform_configurations/LowLatencyStep.h"

#include "appengine/engine/ZentavoAppEngine.h"

#include <QAction>

namespace {

// The same text is repeated as a literal in QT_TRANSLATE_NOOP, because Qt's extraction tool reads
// literals from the source. The two must agree or translations are not found.
constexpr const char *dunloContext = "DunloPlatformConfiguration";
constexpr VideoInputKey dunloDvi{VideoInputKey::Dvi, 0};

} // namespace

DunloPlatformConfiguration::DunloPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : PlatformConfiguration(variant, modelsEnabled, engine, factory, std::make_shared<const DunloPlatformDefinition>(),
                            parent),
      m_dviTile(dunloDvi, engine.toolSet.propertyWidgetList),
      m_scalerTile(engine.toolSet.canvasActiveArea, engine.toolSet.propertyWidgetList),
      m_testPatternTile(engine.toolSet.propertyWidgetList, this),
      m_freezeTile(engine.toolSet.propertyWidgetList),
      m_blackoutTile(engine.toolSet.propertyWidgetList),
      m_globalColourTile(engine.toolSet.propertyWidgetList),
      m_networkTile(engine.toolSet.propertyWidgetList, this),
      m_controlTile(engine.toolSet.propertyWidgetList)
{
    PlatformModelFactory &f = factory;
    // Created before the modelsEnabled test, so a configuration without the other models still has
    // its processor status.
    m_processorStatusModel =
        f.createProcessorStatusPropertyModel(*this, engine.sharedClientInfo, ProcessorStatusVariant::Selvin);
    if (!modelsEnabled)
        return;

    m_dviModel = f.createVideoInputPropertyModel(*this, dunloDvi, engine.presetEditor);
    // A proxy is built on its model, so the model has to be created first.
    m_dviProxy = f.createVideoInputProxyPropertyModel(*this, m_dviModel);
    m_scalerModel = f.createScalerPropertyModel(*this, engine.presetEditor);
    m_scalerProxy = f.createScalerProxyPropertyModel(*this, m_scalerModel);
    // Sets m_systemColourProxy through the argument; the registration and binding below depend on
    // it.
    createSharedPipelineModels(engine, f, m_systemColourProxy);

    registerPropertyModel(PropertyId::DviInput, m_dviProxy);
    registerPropertyModel(PropertyId::Scaler, m_scalerProxy);
    registerSharedPipelineModels(m_systemColourProxy);
    // Network is registered without a model, although its tile is still bound below.
    registerPropertyModel(PropertyId::Network, nullptr);

    // The DVI tile is bound to the model itself, the scaler tile to the proxy.
    m_dviTile.setModel(m_dviModel);
    m_scalerTile.setModel(m_scalerProxy);
    bindSharedTiles(m_testPatternTile, m_freezeTile, m_blackoutTile, m_globalColourTile, m_networkTile, m_controlTile,
                    m_systemColourProxy);
    // One input: nothing to select.
    if (QAction *select = m_dviModel->action(PropertyNumber::SelectAction))
        select->setVisible(false);
}

DunloPlatformConfiguration::~DunloPlatformConfiguration() = default;

// The control tile is left out here because getPipelineSystemGroup returns it.
std::vector<PipelineTileGroup> DunloPlatformConfiguration::getPipelineTileGroups() const
{
    return {
        pipelineTileGroup(dunloContext, QT_TRANSLATE_NOOP("DunloPlatformConfiguration", "Inputs"), {&m_dviTile}),
        pipelineTileGroup(dunloContext, QT_TRANSLATE_NOOP("DunloPlatformConfiguration", "Processing"), {&m_scalerTile}),
        overrideGroup(dunloContext, m_testPatternTile, m_freezeTile, m_blackoutTile),
        pipelineTileGroup(dunloContext, QT_TRANSLATE_NOOP("DunloPlatformConfiguration", "Output"),
                          {&m_globalColourTile, &m_networkTile}),
    };
}

PipelineTileGroup DunloPlatformConfiguration::getPipelineSystemGroup() const
{
    return pipelineTileGroup(dunloContext, QT_TRANSLATE_NOOP("DunloPlatformConfiguration", "System"), {&m_controlTile});
}

// Gives null for any other key, and also for the DVI key when models are disabled.
VideoInputPropertyModel *DunloPlatformConfiguration::videoInputPropertyModel(const VideoInputKey &key) const
{
    return key == dunloDvi ? m_dviModel : nullptr;
}

PipelineTile *DunloPlatformConfiguration::videoInputTile(const VideoInputKey &key) const
{
    // The method is const but callers get a mutable tile, hence the cast. The tile is a member, so
    // it exists even without models.
    return key == dunloDvi ? const_cast<VideoInputTile *>(&m_dviTile) : nullptr;
}

// The base class handles the change first, then the DVI model.
void DunloPlatformConfiguration::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingPropertiesChanged(change);
    m_dviModel->stackingPropertiesChanged(change);
}

void DunloPlatformConfiguration::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingMemberStateChanged(change);
    m_dviModel->stackingMemberStateChanged(change);
}

void DunloPlatformConfiguration::projectOpened()
{
    // Each model stands before the proxy built on it, so the proxy is refreshed after its source.
    RefreshStep *const models[] = {m_dviModel, m_dviProxy, m_scalerModel, m_scalerProxy};
    for (RefreshStep *model : models)
        model->refresh();
    refreshSharedPipelineModels(m_systemColourProxy);
    // Applies the low-latency state found on opening; later changes arrive through
    // videoPropertiesChanged.
    if (const auto active = LowLatencyStep::projectState())
        LowLatencyStep::applyToTiles({&m_scalerTile}, *active);
}

void DunloPlatformConfiguration::projectClosed()
{
    // The DVI and scaler proxies are not told about closing, just their models.
    m_dviModel->projectClosed();
    m_scalerModel->projectClosed();
    closeSharedPipelineModels(m_systemColourProxy);
}

void DunloPlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    // The array's element type is the handler interface, so adding a model that does not implement
    // it fails to compile. m_outputModel comes from the base class.
    VideoInputArrayHandler *const models[] = {m_dviModel, m_scalerModel, m_outputModel};
    for (VideoInputArrayHandler *model : models)
        model->videoInputsChanged(change);
}

void DunloPlatformConfiguration::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    CanvasPropertiesHandler *const models[] = {m_dviModel, m_scalerModel, m_scalerProxy, m_outputModel};
    for (CanvasPropertiesHandler *model : models)
        model->canvasPropertiesChanged(change);
}

void DunloPlatformConfiguration::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    // Here the DVI proxy takes part and the scaler proxy does not; in canvasPropertiesChanged it
    // is the other way round.
    ActivePresetHandler *const models[] = {m_dviModel, m_dviProxy, m_scalerModel, m_outputModel};
    for (ActivePresetHandler *model : models)
        model->activePresetChanged(change);
}

void DunloPlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    // Goes to the proxies and the live control model, not to the DVI and scaler models.
    LiveControlProfileHandler *const models[] = {m_dviProxy, m_scalerProxy, m_systemColourProxy, m_liveControlModel};
    for (LiveControlProfileHandler *model : models)
        model->liveControlProfileChanged(change);
}

void DunloPlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    VideoPropertiesHandler *const models[] = {m_dviModel, m_scalerModel, m_testPatternModel, m_outputModel};
    for (VideoPropertiesHandler *model : models)
        model->videoPropertiesChanged(change);
    // The scaler tile is touched only if changedState yields a state for this change, and after
    // the models have handled it.
    if (const auto active = LowLatencyStep::changedState(change))
        LowLatencyStep::applyToTiles({&m_scalerTile}, *active);
}

void DunloPlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    VideoTimingStateHandler *const models[] = {m_dviModel, m_testPatternModel, m_outputModel};
    for (VideoTimingStateHandler *model : models)
        model->videoTimingStateChanged(change);
}
