/*
 * Assembles the tiles and property models of the Casko platform on top of the Tavik configuration,
 * adding two SDI inputs, a scaler, colour replacement and colour correction. Construction settles
 * the output count, then creates the models, registers them and hands them to the tiles. From then
 * on the handlers pass project events to fixed lists of models, so a new model has to be entered
 * in the list of each event it needs. They call the models without testing for null and therefore
 * need a configuration built with models enabled.
 */
#include "platform_configurations/CaskoPlatformConfiguration.h"

#include "platform_configurations/LowLatencyStep.h"
#include "platform_definitions/CaskoPlatformDefinition.h"

#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"

#include <QAction>
#include <QActionGroup>

namespace {

// Has to match the literal in the QT_TRANSLATE_NOOP calls below: the macro needs a literal for
// text extraction, while the lookup at run time uses this constant.
constexpr const char *caskoContext = "CaskoPlatformConfiguration";
// Index 0 is the A input and 1 the B input, the same mapping the input tile uses for its name and
// label.
constexpr VideoInputKey caskoSdiA{VideoInputKey::Sdi, 0};
constexpr VideoInputKey caskoSdiB{VideoInputKey::Sdi, 1};

} // namespace

// Creates the definition and delegates, so that the other constructor can hold it as a non-const
// pointer while it is still adjustable.
CaskoPlatformConfiguration::CaskoPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : CaskoPlatformConfiguration(variant, modelsEnabled, engine, factory, std::make_shared<CaskoPlatformDefinition>(),
                                 parent)
{ }

// The definition is copied into the base call, not moved, because the body still sets the output
// count through it. The tiles are members built before any model exists and receive their models
// at the end.
CaskoPlatformConfiguration::CaskoPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory,
                                                       std::shared_ptr<CaskoPlatformDefinition> definition,
                                                       QObject *parent)
    : TavikPlatformConfiguration(variant, modelsEnabled, engine, factory, definition, ProcessorStatusVariant::Casko,
                                 parent),
      m_sdiATile(caskoSdiA, engine.toolSet->propertyWidgetList.get()),
      m_sdiBTile(caskoSdiB, engine.toolSet->propertyWidgetList.get()),
      m_scalerTile(engine.toolSet->canvasActiveArea.get(), engine.toolSet->propertyWidgetList.get()),
      m_colourReplaceTile(engine.toolSet->propertyWidgetList.get()),
      m_colourCorrectTile(engine.toolSet->propertyWidgetList.get())
{
    // Nobody else sees the definition yet: the one moment it may still change.
    const bool expansionCard = m_processorStatusModel->value(PropertyNumber::EthernetExpansionCard).toBool();
    // Done before the test of modelsEnabled, so the count is also right for a configuration
    // without models. The processor status model read above must therefore exist in both cases.
    definition->setOutputCount(expansionCard ? CaskoPlatformDefinition::OutputsWithCard
                                             : CaskoPlatformDefinition::OutputsWithoutCard);
    if (!modelsEnabled)
        return;

    PresetEditor *presetEditor = engine.presetEditor.get();
    // Each proxy is created from its source model, so the source has to come first. The factory
    // receives this object while it is still under construction; models made further down are not
    // there yet for it to use.
    m_sdiAModel = factory.createVideoInputPropertyModel(*this, caskoSdiA, presetEditor);
    m_sdiAProxy = factory.createVideoInputProxyPropertyModel(*this, m_sdiAModel);
    m_sdiBModel = factory.createVideoInputPropertyModel(*this, caskoSdiB, presetEditor);
    m_sdiBProxy = factory.createVideoInputProxyPropertyModel(*this, m_sdiBModel);
    m_scalerModel = factory.createScalerPropertyModel(*this, presetEditor);
    m_scalerProxy = factory.createScalerProxyPropertyModel(*this, m_scalerModel);
    m_colourReplaceModel = factory.createColourReplacePropertyModel(*this, presetEditor);
    m_colourCorrectionModel = factory.createColourCorrectionPropertyModel(*this, presetEditor);
    completeTavikModels(engine, factory);

    // The inputs and the scaler are registered through their proxies, the two colour models
    // directly, as they have none here.
    registerPropertyModel(PropertyIds::SdiAInput, m_sdiAProxy);
    registerPropertyModel(PropertyIds::SdiBInput, m_sdiBProxy);
    registerPropertyModel(PropertyIds::ColourReplace, m_colourReplaceModel);
    registerPropertyModel(PropertyIds::ColourCorrection, m_colourCorrectionModel);
    registerPropertyModel(PropertyIds::Scaler, m_scalerProxy);

    // The SDI tiles get the input models themselves although the proxies are what is registered;
    // the scaler tile gets its proxy.
    m_sdiATile.setModel(m_sdiAModel);
    m_sdiBTile.setModel(m_sdiBModel);
    m_scalerTile.setModel(m_scalerProxy);
    m_colourReplaceTile.setModel(m_colourReplaceModel);
    m_colourCorrectTile.setModel(m_colourCorrectionModel);

    // The exclusive group lets one input's select action be checked at a time across DVI and both
    // SDI inputs. An input model without such an action is left out. The group is a child of this
    // object and is deleted with it.
    m_inputActionGroup = new QActionGroup(this);
    m_inputActionGroup->setExclusive(true);
    for (VideoInputModelRole *input : {m_dviModel, m_sdiAModel, m_sdiBModel}) {
        if (QAction *select = input->action(PropertyNumber::SelectAction))
            m_inputActionGroup->addAction(select);
    }
}

CaskoPlatformConfiguration::~CaskoPlatformConfiguration() = default;

// The groups point to tiles that are members of this object, so they must not outlive it. The list
// gives the order: inputs and processing, then the two groups inherited from Tavik.
std::vector<PipelineTileGroup> CaskoPlatformConfiguration::getPipelineTileGroups() const
{
    return {
        pipelineTileGroup(caskoContext, QT_TRANSLATE_NOOP("CaskoPlatformConfiguration", "Inputs"),
                          {&m_dviTile, &m_sdiATile, &m_sdiBTile}),
        pipelineTileGroup(caskoContext, QT_TRANSLATE_NOOP("CaskoPlatformConfiguration", "Processing"),
                          {&m_scalerTile, &m_colourReplaceTile, &m_colourCorrectTile}),
        tavikOverrideGroup(),
        tavikOutputGroup(),
    };
}

// For SDI, index 0 gives the A model and any other index the B model; the remaining kinds are left
// to the base class.
VideoInputModelRole *CaskoPlatformConfiguration::videoInputPropertyModel(const VideoInputKey &key) const
{
    if (key.kind == VideoInputKey::Sdi)
        return key.index == 0 ? m_sdiAModel : m_sdiBModel;
    return TavikPlatformConfiguration::videoInputPropertyModel(key);
}

PipelineTile *CaskoPlatformConfiguration::videoInputTile(const VideoInputKey &key) const
{
    // In a const method the members' addresses are pointers to const, while callers expect a tile
    // they can change; the cast bridges that and holds as long as the configuration itself is not
    // a const object.
    if (key.kind == VideoInputKey::Sdi)
        return const_cast<VideoInputTile *>(key.index == 0 ? &m_sdiATile : &m_sdiBTile);
    return TavikPlatformConfiguration::videoInputTile(key);
}

// The base call names PlatformConfiguration, so a Tavik override would be passed over; the
// inherited DVI model is therefore listed here. The scaler is absent, in keeping with its tile,
// which is no StackingTile. The array's element type makes the compiler refuse a model that lacks
// the handler.
void CaskoPlatformConfiguration::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingPropertiesChanged(change);
    StackingHandlers *const models[] = {m_colourCorrectionModel, m_colourReplaceModel, m_dviModel, m_sdiAModel,
                                        m_sdiBModel};
    for (StackingHandlers *model : models)
        model->stackingPropertiesChanged(change);
}

// Works on the same five models as stackingPropertiesChanged; a model that takes part in stacking
// belongs in both lists.
void CaskoPlatformConfiguration::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingMemberStateChanged(change);
    StackingHandlers *const models[] = {m_colourCorrectionModel, m_colourReplaceModel, m_dviModel, m_sdiAModel,
                                        m_sdiBModel};
    for (StackingHandlers *model : models)
        model->stackingMemberStateChanged(change);
}

// Each source model is refreshed before its proxy, so the proxy finds current values. The shared
// models follow, and the low latency state is applied last; when projectState returns nothing the
// tiles are left as they are.
void CaskoPlatformConfiguration::projectOpened()
{
    RefreshStep *const models[] = {
        m_dviModel,  m_dviProxy,    m_sdiAModel,   m_sdiAProxy,          m_sdiBModel,
        m_sdiBProxy, m_scalerModel, m_scalerProxy, m_colourReplaceModel, m_colourCorrectionModel};
    for (RefreshStep *model : models)
        model->refresh();
    refreshSharedPipelineModels(m_systemColourProxy);
    if (const auto active = LowLatencyStep::projectState())
        applyLowLatency(*active);
}

// Lists the source models without their proxies, then closes the shared models, the counterpart of
// the shared refresh in projectOpened.
void CaskoPlatformConfiguration::projectClosed()
{
    ProjectClosedStep *const models[] = {m_dviModel,    m_sdiAModel,          m_sdiBModel,
                                         m_scalerModel, m_colourReplaceModel, m_colourCorrectionModel};
    for (ProjectClosedStep *model : models)
        model->projectClosed();
    closeSharedPipelineModels(m_systemColourProxy);
}

// Besides the three inputs, the scaler and the output model are told of changes to the input
// array.
void CaskoPlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    VideoInputArrayHandler *const models[] = {m_dviModel, m_sdiAModel, m_sdiBModel, m_scalerModel, m_outputModel};
    for (VideoInputArrayHandler *model : models)
        model->videoInputsChanged(change);
}

void CaskoPlatformConfiguration::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    CanvasPropertiesHandler *const models[] = {m_dviModel,    m_sdiAModel,   m_sdiBModel,
                                               m_scalerModel, m_scalerProxy, m_outputModel};
    for (CanvasPropertiesHandler *model : models)
        model->canvasPropertiesChanged(change);
}

// The order differs from projectOpened, but here too each input model comes before its proxy.
void CaskoPlatformConfiguration::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    ActivePresetHandler *const models[] = {m_dviModel,  m_sdiAModel, m_sdiBModel,   m_dviProxy,
                                           m_sdiAProxy, m_sdiBProxy, m_scalerModel, m_outputModel};
    for (ActivePresetHandler *model : models)
        model->activePresetChanged(change);
}

// Goes to the proxies and the live control model; the input and scaler source models are not told.
void CaskoPlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    LiveControlProfileHandler *const models[] = {m_dviProxy,    m_sdiAProxy,         m_sdiBProxy,
                                                 m_scalerProxy, m_systemColourProxy, m_liveControlModel};
    for (LiveControlProfileHandler *model : models)
        model->liveControlProfileChanged(change);
}

void CaskoPlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    VideoPropertiesHandler *const models[] = {m_dviModel,    m_sdiAModel,        m_sdiBModel,
                                              m_scalerModel, m_testPatternModel, m_outputModel};
    for (VideoPropertiesHandler *model : models)
        model->videoPropertiesChanged(change);
    // A change that yields no low latency state skips this step, so the tiles are touched only
    // when there is a state to apply.
    if (const auto active = LowLatencyStep::changedState(change))
        applyLowLatency(*active);
}

// The scaler model, which does receive videoPropertiesChanged, is not part of this list.
void CaskoPlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    VideoTimingStateHandler *const models[] = {m_dviModel, m_sdiAModel, m_sdiBModel, m_testPatternModel, m_outputModel};
    for (VideoTimingStateHandler *model : models)
        model->videoTimingStateChanged(change);
}

// Shared by projectOpened and videoPropertiesChanged, so both reach the same tiles. These are the
// three of the Processing group; a tile added there is not covered until it is listed here as
// well.
void CaskoPlatformConfiguration::applyLowLatency(bool active)
{
    LowLatencyStep::applyToTiles({&m_scalerTile, &m_colourReplaceTile, &m_colourCorrectTile}, active);
}
