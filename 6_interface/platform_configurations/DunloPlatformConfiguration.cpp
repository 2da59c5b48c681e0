/*
 * Builds the scaler stage on top of the shared Tavik models and passes project events and object
 * changes on to them. The constructor creates, registers and binds the models; after that, each
 * change handler walks a fixed list of the models that take that change. The handlers use the
 * model pointers without testing them, so they presume a configuration built with models enabled.
 * Low latency is read when a project opens and then followed through the video properties, and it
 * acts on the scaler tile alone.
 */
#include "platform_configurations/DunloPlatformConfiguration.h"

#include "platform_configurations/LowLatencyStep.h"
#include "platform_definitions/DunloPlatformDefinition.h"

#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"

namespace {

// Used for the lookup of the group titles. It must stay equal to the literal in each
// QT_TRANSLATE_NOOP, because the extraction tool reads the literal and not this constant.
constexpr const char *dunloContext = "DunloPlatformConfiguration";

} // namespace

DunloPlatformConfiguration::DunloPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : TavikPlatformConfiguration(variant, modelsEnabled, engine, factory,
                                 std::make_shared<const DunloPlatformDefinition>(), ProcessorStatusVariant::Selvin,
                                 parent),
      m_scalerTile(engine.toolSet->canvasActiveArea.get(), engine.toolSet->propertyWidgetList.get())
{
    // Without models the tile exists but has no model, and both scaler pointers stay null.
    if (!modelsEnabled)
        return;
    // The proxy is made from the model, so the model has to exist first. The proxy is what gets
    // registered and what the tile shows.
    m_scalerModel = factory.createScalerPropertyModel(*this, engine.presetEditor.get());
    m_scalerProxy = factory.createScalerProxyPropertyModel(*this, m_scalerModel);
    completeTavikModels(engine, factory);
    registerPropertyModel(PropertyIds::Scaler, m_scalerProxy);
    m_scalerTile.setModel(m_scalerProxy);
    hideDviSelectAction();
}

DunloPlatformConfiguration::~DunloPlatformConfiguration() = default;

std::vector<PipelineTileGroup> DunloPlatformConfiguration::getPipelineTileGroups() const
{
    return {
        pipelineTileGroup(dunloContext, QT_TRANSLATE_NOOP("DunloPlatformConfiguration", "Inputs"), {&m_dviTile}),
        pipelineTileGroup(dunloContext, QT_TRANSLATE_NOOP("DunloPlatformConfiguration", "Processing"), {&m_scalerTile}),
        tavikOverrideGroup(),
        tavikOutputGroup(),
    };
}

void DunloPlatformConfiguration::projectOpened()
{
    // Each model is refreshed before the proxy that was made from it.
    RefreshStep *const models[] = {m_dviModel, m_dviProxy, m_scalerModel, m_scalerProxy};
    for (RefreshStep *model : models)
        model->refresh();
    refreshSharedPipelineModels(m_systemColourProxy);
    // The condition tests whether a state is known, not whether it is true. A known false still
    // enters and enables the tile again, which matters when the project before this one had low
    // latency active.
    if (const auto active = LowLatencyStep::projectState())
        LowLatencyStep::applyToTiles({&m_scalerTile}, *active);
}

void DunloPlatformConfiguration::projectClosed()
{
    m_dviModel->projectClosed();
    m_scalerModel->projectClosed();
    closeSharedPipelineModels(m_systemColourProxy);
}

void DunloPlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    // The proxies take no input changes here; the scaler and the output model do, besides the
    // input itself.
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
    ActivePresetHandler *const models[] = {m_dviModel, m_dviProxy, m_scalerModel, m_outputModel};
    for (ActivePresetHandler *model : models)
        model->activePresetChanged(change);
}

void DunloPlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    // Live control reaches the input and the scaler through their proxies, not through the source
    // models.
    LiveControlProfileHandler *const models[] = {m_dviProxy, m_scalerProxy, m_systemColourProxy, m_liveControlModel};
    for (LiveControlProfileHandler *model : models)
        model->liveControlProfileChanged(change);
}

void DunloPlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    VideoPropertiesHandler *const models[] = {m_dviModel, m_scalerModel, m_testPatternModel, m_outputModel};
    for (VideoPropertiesHandler *model : models)
        model->videoPropertiesChanged(change);
    // Filled only when the change switches low latency on or off, so other edits of the video
    // properties do not touch the tile.
    if (const auto active = LowLatencyStep::changedState(change))
        LowLatencyStep::applyToTiles({&m_scalerTile}, *active);
}

void DunloPlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    VideoTimingStateHandler *const models[] = {m_dviModel, m_testPatternModel, m_outputModel};
    for (VideoTimingStateHandler *model : models)
        model->videoTimingStateChanged(change);
}
