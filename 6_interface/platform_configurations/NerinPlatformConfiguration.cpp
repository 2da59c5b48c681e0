/*
 * Holds the tiles and models of a platform with one SDI and one HDMI input, five processing
 * stages, overrides, output and control; the platform definition is handed in. Setup has two
 * steps: the constructor makes only the tiles, and createPlatformModels() later makes the models,
 * registers them by property id and binds them to the tiles. From then on the handlers pass each
 * archive change to a fixed list of models. They use the pointers without testing them, so models
 * must have been created before a change or a project event arrives.
 */
#include "platform_configurations/NerinPlatformConfiguration.h"

#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "vortan_widgets/AbstractCurveModel.h"

#include <QAction>
#include <QActionGroup>

namespace {

// The same two keys build the tiles, create the models and answer the lookups, so a tile and its
// model cannot end up under different inputs.
constexpr VideoInputKey nerinSdiA{VideoInputKey::Sdi, 0};
constexpr VideoInputKey nerinHdmi{VideoInputKey::Hdmi, 0};

// Orlen and Varro translate their titles in this class's context.
constexpr const char *nerinContext = "NerinPlatformConfiguration";

} // namespace

// The parameter is moved into the base class before the members are built, so it is empty by the
// time the tiles need it. That is why the test pattern and network tiles ask this->definition();
// the bare name would mean the moved-from parameter.
NerinPlatformConfiguration::NerinPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory,
                                                       std::shared_ptr<const PlatformDefinition> definition,
                                                       QObject *parent)
    : PlatformConfiguration(variant, modelsEnabled, engine, factory, std::move(definition), parent),
      m_sdiATile(nerinSdiA, engine.toolSet->propertyWidgetList.get()),
      m_hdmiTile(nerinHdmi, engine.toolSet->propertyWidgetList.get()),
      m_scalerTile(engine.toolSet->canvasActiveArea.get(), engine.toolSet->propertyWidgetList.get()),
      m_colourReplaceTile(engine.toolSet->propertyWidgetList.get()),
      m_colourCorrectTile(engine.toolSet->propertyWidgetList.get()),
      m_colourCurvesTile(engine.toolSet->propertyWidgetList.get()),
      m_colourLutTile(engine.toolSet->propertyWidgetList.get()),
      m_testPatternTile(engine.toolSet->propertyWidgetList.get(), this->definition()),
      m_freezeTile(engine.toolSet->propertyWidgetList.get()),
      m_blackoutTile(engine.toolSet->propertyWidgetList.get()),
      m_globalColourTile(engine.toolSet->propertyWidgetList.get()),
      m_networkTile(engine.toolSet->propertyWidgetList.get(), this->definition()),
      m_controlTile(engine.toolSet->propertyWidgetList.get()),
      m_cameraTile(engine.toolSet->propertyWidgetList.get())
{ }

NerinPlatformConfiguration::~NerinPlatformConfiguration() = default;

void NerinPlatformConfiguration::createPlatformModels(const ZentavoAppEngine &engine, PlatformModelFactory &factory)
{
    PlatformModelFactory &f = factory;
    // Created ahead of the check below, so the processor status model exists even when models are
    // disabled. The other model pointers set in this method then keep their initial value and the
    // tiles stay unbound.
    m_processorStatusModel =
        f.createProcessorStatusPropertyModel(*this, engine.sharedClientInfo, ProcessorStatusVariant::Nerin);
    if (!modelsEnabled())
        return;
    PresetEditor *presetEditor = engine.presetEditor.get();
    // Every proxy takes its source model as an argument, so within each pair the model must be
    // created first.
    m_sdiAModel = f.createVideoInputPropertyModel(*this, nerinSdiA, presetEditor);
    m_sdiAProxy = f.createVideoInputProxyPropertyModel(*this, m_sdiAModel);
    m_hdmiModel = f.createVideoInputPropertyModel(*this, nerinHdmi, presetEditor);
    m_hdmiProxy = f.createVideoInputProxyPropertyModel(*this, m_hdmiModel);
    m_scalerModel = f.createScalerPropertyModel(*this, presetEditor);
    m_scalerProxy = f.createScalerProxyPropertyModel(*this, m_scalerModel);
    m_colourReplaceModel = f.createColourReplacePropertyModel(*this, presetEditor);
    m_colourCorrectionModel = f.createColourCorrectionPropertyModel(*this, presetEditor);
    m_colourCurveModel = f.createColourCurveModel(*this);
    m_colourCurvesModel = f.createColourCurvesPropertyModel(*this);
    m_colourLutModel = f.createColourLutPropertyModel(*this, presetEditor);
    // Has to come before the registration and the tile binding further down, which both take
    // m_systemColourProxy.
    createSharedPipelineModels(engine, f, m_systemColourProxy);
    m_hiddenMarkerGlobalModel = f.createHiddenMarkerGlobalPropertyModel(*this);
    m_hiddenMarkerOverrideModel = f.createHiddenMarkerOverridePropertyModel(*this);

    // The inputs and the scaler are registered through their proxies, the colour stages through
    // the models themselves. Registering a source model in place of its proxy would bypass the
    // proxy, which is where live control profile changes are delivered.
    const std::pair<int, AbstractPropertyModel *> entries[] = {
        {PropertyIds::SdiAInput, m_sdiAProxy},
        {PropertyIds::HdmiInput, m_hdmiProxy},
        {PropertyIds::ColourReplace, m_colourReplaceModel},
        {PropertyIds::ColourCorrection, m_colourCorrectionModel},
        {PropertyIds::ColourCurves, m_colourCurvesModel},
        {PropertyIds::ColourLut, m_colourLutModel},
        {PropertyIds::Scaler, m_scalerProxy},
    };
    for (const auto &[id, model] : entries)
        registerPropertyModel(id, model);
    registerSharedPipelineModels(m_systemColourProxy);
    registerPropertyModel(PropertyIds::HiddenMarkerGlobal, m_hiddenMarkerGlobalModel);
    registerPropertyModel(PropertyIds::HiddenMarkerOverride, m_hiddenMarkerOverrideModel);
    // These two ids are registered with a null model, so whoever looks them up must expect null.
    // The camera tile still gets a model below, the output model.
    registerPropertyModel(PropertyIds::Network, nullptr);
    registerPropertyModel(PropertyIds::Camera, nullptr);

    // The SDI A tile follows its model, the HDMI tile the live-control proxy of its model.
    m_sdiATile.setModel(m_sdiAModel);
    m_hdmiTile.setModel(m_hdmiProxy);
    m_scalerTile.setModel(m_scalerProxy);
    m_colourReplaceTile.setModel(m_colourReplaceModel);
    m_colourCorrectTile.setModel(m_colourCorrectionModel);
    m_colourCurvesTile.setModel(m_colourCurvesModel);
    // The cast gives null if the created curve model does not also implement AbstractCurveModel,
    // and the tile is then handed null.
    m_colourCurvesTile.setCurveModel(dynamic_cast<AbstractCurveModel *>(colourCurveModel()));
    m_colourLutTile.setModel(m_colourLutModel);
    bindSharedTiles(m_testPatternTile, m_freezeTile, m_blackoutTile, m_globalColourTile, m_networkTile, m_controlTile,
                    m_systemColourProxy);
    m_cameraTile.setModel(m_outputModel);

    // The group is a child of this configuration, which deletes it. Being exclusive, it keeps at
    // most one checkable select action checked, so choosing HDMI unchecks SDI A.
    m_inputActionGroup = new QActionGroup(this);
    m_inputActionGroup->setExclusive(true);
    for (VideoInputModelRole *input : {m_sdiAModel, m_hdmiModel}) {
        // An input without a select action is left out of the group.
        if (QAction *select = input->action(PropertyNumber::SelectAction))
            m_inputActionGroup->addAction(select);
    }
}

std::vector<PipelineTileGroup> NerinPlatformConfiguration::getPipelineTileGroups() const
{
    // Groups and tiles are listed in a fixed order: inputs, processing, overrides, output. The
    // control tile is absent because getPipelineSystemGroup() supplies it.
    return {
        pipelineTileGroup(nerinContext, QT_TRANSLATE_NOOP("NerinPlatformConfiguration", "Inputs"),
                          {&m_sdiATile, &m_hdmiTile}),
        pipelineTileGroup(
            nerinContext, QT_TRANSLATE_NOOP("NerinPlatformConfiguration", "Processing"),
            {&m_scalerTile, &m_colourReplaceTile, &m_colourCorrectTile, &m_colourCurvesTile, &m_colourLutTile}),
        overrideGroup(m_testPatternTile, m_freezeTile, m_blackoutTile),
        pipelineTileGroup(nerinContext, QT_TRANSLATE_NOOP("NerinPlatformConfiguration", "Output"),
                          {&m_globalColourTile, &m_networkTile, &m_cameraTile}),
    };
}

PipelineTileGroup NerinPlatformConfiguration::getPipelineSystemGroup() const
{
    // The failover tile is asked for only if the definition has processor redundancy. Both the
    // feature and a non-null tile are needed: with the feature set but failoverTile() returning
    // null, the group still holds the control tile alone.
    PipelineTile *failover = definition()->features & PlatformFeature::ProcessorRedundancy ? failoverTile() : nullptr;
    if (failover)
        return pipelineTileGroup(nerinContext, QT_TRANSLATE_NOOP("NerinPlatformConfiguration", "System"),
                                 {failover, &m_controlTile});
    return pipelineTileGroup(nerinContext, QT_TRANSLATE_NOOP("NerinPlatformConfiguration", "System"), {&m_controlTile});
}

// Gives the source model, not its proxy. A key that equals neither input yields null, and so does
// a known key while no models exist.
VideoInputModelRole *NerinPlatformConfiguration::videoInputPropertyModel(const VideoInputKey &key) const
{
    if (key == nerinSdiA)
        return m_sdiAModel;
    if (key == nerinHdmi)
        return m_hdmiModel;
    return nullptr;
}

void NerinPlatformConfiguration::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // The hidden marker override model is null without models, so the method leaves before using
    // it; the base class is not called in that case either.
    if (!modelsEnabled())
        return;
    PlatformConfiguration::handleSelectionChange(deselected, selected);
    m_hiddenMarkerOverrideModel->selectionChanged(deselected, selected);
}

ColourCurveModelRole *NerinPlatformConfiguration::colourCurveModel() const
{
    // Null until createPlatformModels() has run with models enabled.
    return m_colourCurveModel;
}

PipelineTile *NerinPlatformConfiguration::videoInputTile(const VideoInputKey &key) const
{
    // In a const method the member is const, yet the return type is a mutable tile, hence the
    // cast. The pointer refers to a member, so it is valid only as long as this configuration
    // lives.
    if (key == nerinSdiA)
        return const_cast<VideoInputTile *>(&m_sdiATile);
    if (key == nerinHdmi)
        return const_cast<VideoInputTile *>(&m_hdmiTile);
    return nullptr;
}

PipelineTile *NerinPlatformConfiguration::failoverTile() const
{
    // No failover tile here, so getPipelineSystemGroup() falls back to the control tile.
    return nullptr;
}

void NerinPlatformConfiguration::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // The base class handles the change before the models listed here see it.
    PlatformConfiguration::stackingPropertiesChanged(change);
    StackingHandlers *const models[] = {
        m_colourCurvesModel, m_colourCorrectionModel, m_colourReplaceModel, m_sdiAModel, m_hdmiModel, m_outputModel};
    for (StackingHandlers *model : models)
        model->stackingPropertiesChanged(change);
}

void NerinPlatformConfiguration::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    PlatformConfiguration::stackingMemberStateChanged(change);
    // The same six models as in stackingPropertiesChanged(); a model that depends on stacking
    // belongs in both lists.
    StackingHandlers *const models[] = {
        m_colourCurvesModel, m_colourCorrectionModel, m_colourReplaceModel, m_sdiAModel, m_hdmiModel, m_outputModel};
    for (StackingHandlers *model : models)
        model->stackingMemberStateChanged(change);
}

void NerinPlatformConfiguration::projectOpened()
{
    // Source models stand before their proxies, so a proxy is refreshed when its source already
    // has been.
    RefreshStep *const inputsAndProcessing[] = {
        m_sdiAModel,   m_sdiAProxy,   m_hdmiModel,          m_hdmiProxy,
        m_scalerModel, m_scalerProxy, m_colourReplaceModel, m_colourCorrectionModel};
    for (RefreshStep *model : inputsAndProcessing)
        model->refresh();
    // The curve model is opened rather than refreshed, and before the curves property model is
    // refreshed.
    m_colourCurveModel->projectOpened();
    m_colourCurvesModel->refresh();
    m_colourLutModel->refresh();
    refreshSharedPipelineModels(m_systemColourProxy);
    m_hiddenMarkerGlobalModel->refresh();
    m_hiddenMarkerOverrideModel->refresh();
}

void NerinPlatformConfiguration::projectClosed()
{
    // Neither the proxies nor the two curve models are told about the close here; they are brought
    // up to date by the next projectOpened().
    ProjectClosedStep *const models[] = {
        m_sdiAModel, m_hdmiModel, m_scalerModel, m_colourReplaceModel, m_colourCorrectionModel, m_colourLutModel};
    for (ProjectClosedStep *model : models)
        model->projectClosed();
    closeSharedPipelineModels(m_systemColourProxy);
}

void NerinPlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    VideoInputArrayHandler *const models[] = {m_sdiAModel, m_hdmiModel, m_scalerModel, m_outputModel};
    for (VideoInputArrayHandler *model : models)
        model->videoInputsChanged(change);
}

void NerinPlatformConfiguration::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // The scaler is the one stage whose model and proxy both take canvas changes; the input
    // proxies do not.
    CanvasPropertiesHandler *const models[] = {m_sdiAModel, m_hdmiModel, m_scalerModel, m_scalerProxy, m_outputModel};
    for (CanvasPropertiesHandler *model : models)
        model->canvasPropertiesChanged(change);
}

void NerinPlatformConfiguration::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    // Both input models come before both input proxies, so no proxy handles the new preset ahead
    // of its source. The scaler is told through its model only.
    ActivePresetHandler *const models[] = {m_sdiAModel,   m_hdmiModel,        m_sdiAProxy,         m_hdmiProxy,
                                           m_scalerModel, m_colourCurveModel, m_colourCurvesModel, m_outputModel};
    for (ActivePresetHandler *model : models)
        model->activePresetChanged(change);
}

void NerinPlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    // Only proxies and the live control model are listed: the source models take no part in live
    // control profiles.
    LiveControlProfileHandler *const models[] = {m_sdiAProxy, m_hdmiProxy, m_scalerProxy, m_systemColourProxy,
                                                 m_liveControlModel};
    for (LiveControlProfileHandler *model : models)
        model->liveControlProfileChanged(change);
}

void NerinPlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // Both hidden marker models depend on the video properties too, while the proxies are not
    // told.
    VideoPropertiesHandler *const models[] = {m_sdiAModel,
                                              m_hdmiModel,
                                              m_scalerModel,
                                              m_outputModel,
                                              m_hiddenMarkerGlobalModel,
                                              m_hiddenMarkerOverrideModel,
                                              m_testPatternModel};
    for (VideoPropertiesHandler *model : models)
        model->videoPropertiesChanged(change);
}

void NerinPlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    VideoTimingStateHandler *const models[] = {m_sdiAModel, m_hdmiModel, m_testPatternModel, m_outputModel};
    for (VideoTimingStateHandler *model : models)
        model->videoTimingStateChanged(change);
}

void NerinPlatformConfiguration::colourLutDataChanged(const Archive::ArrayChangeSignal &change)
{
    // The lookup table data concerns a single model, so there is no list to walk.
    m_colourLutModel->colourLutDataChanged(change);
}

void NerinPlatformConfiguration::panelOutputStateChanged(const Archive::ObjectChangeSignal &change)
{
    // The panel output state goes to the two input models and the output model; no processing
    // stage takes it.
    PanelOutputStateHandler *const models[] = {m_sdiAModel, m_hdmiModel, m_outputModel};
    for (PanelOutputStateHandler *model : models)
        model->panelOutputStateChanged(change);
}
