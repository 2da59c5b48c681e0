/*
 * Creates the models that a platform's user interface reads, keeps them findable by property id,
 * and passes engine events on to them. The constructor makes the base models through the factory;
 * the shared pipeline models come later, when a subclass runs the create, register and bind
 * helpers. An incoming change enters through an "on" method, which tests the models flag, tells
 * the base models concerned and, for many changes, ends in a step that a platform can override.
 * The default steps mostly forward to the shared pipeline models, so those must exist before the
 * first event arrives whenever models are enabled. Opening and closing a project follow the same
 * route, with the platform's step last.
 */
#include "platform_configurations/PlatformConfiguration.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/PresetEditor.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "pipeline_tiles/PipelineTiles.h"
#include "vortan_core/Log.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

#include <iterator>

namespace {

// The ids the base registers, in order.
constexpr int baseRegistryIds[] = {PropertyIds::Fixture,
                                   PropertyIds::Group,
                                   PropertyIds::Override,
                                   PropertyIds::ColourOverride,
                                   PropertyIds::Panel,
                                   PropertyIds::Preset,
                                   PropertyIds::Canvas,
                                   PropertyIds::InputColourSpace,
                                   PropertyIds::OutputColourSpace};

} // namespace

// Builds the base models in dependency order: a proxy, filter or selection model takes its source
// as an argument, so the source has to be created on an earlier line. The shared pipeline models
// are not made here, and a subclass adds them afterwards.
PlatformConfiguration::PlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                             PlatformModelFactory &factory,
                                             std::shared_ptr<const PlatformDefinition> definition, QObject *parent)
    : QObject(parent), m_variant(variant), m_modelsEnabled(modelsEnabled), m_definition(std::move(definition))
{
    // The member is tested because the parameter has already been moved from and is empty by now.
    // The test stands before the models flag, so a configuration without models needs a definition
    // too.
    if (!m_definition)
        reportFatalError("Assert: 'pPlatformDefinition' is FALSE", 78,
                         "platform_configurations/platform_configuration");
    // With models off nothing below is created and no id is registered here, which is why the
    // methods that use these models must test the flag before they touch one.
    if (!m_modelsEnabled)
        return;
    PlatformModelFactory &f = factory;
    const PlatformDefinition &platform = *m_definition;
    // No canvas is known at construction, so the viewport and mask constrainers start with unknown
    // dimensions; onCanvasPropertiesChange and onProjectOpened reach them later.
    m_viewportConstrainer = f.createViewportRectConstrainer(*this, UnknownCanvasDimension, UnknownCanvasDimension);
    m_activeAreaConstrainer = f.createActiveAreaRectConstrainer(*this, ActiveAreaConstrainerState());
    m_maskConstrainer = f.createMaskRectConstrainer(*this, UnknownCanvasDimension, UnknownCanvasDimension);
    // The canvas's active area snaps through this configuration's active-area constrainer.
    if (engine.toolSet && engine.toolSet->canvasActiveArea)
        engine.toolSet->canvasActiveArea->setConstrainer(m_activeAreaConstrainer);
    m_genlockFrameRateModel = f.createGenlockFrameRateModel(*this);
    m_genlockFrameRateProxyModel = f.createGenlockFrameRateProxyModel(*this, m_genlockFrameRateModel);
    m_layerPropertyModel = f.createLayerPropertyModel(*this, engine.toolSet->stateMachine.get());
    m_liveControlProfileList = f.createLiveControlProfileModel(*this);
    m_networkTopologyScene =
        f.createNetworkTopologyScene(*this, engine.panelTopology.get(), engine.redundancyErrorMonitor.get());
    m_fixtureTemplateList = f.createFixtureTemplateModel(*this);
    m_fixtureErrors = f.createFixtureErrorModel(*this);
    // The three panel models form a chain: the filter reads the list and the selection reads the
    // filter. Swapping these lines would pass on a pointer that has not been set yet. The video
    // input list, proxy and selection below are chained in the same way.
    m_panelList = f.createPanelModel(*this, engine.panelTopology.get());
    m_panelFilter = f.createPanelFilterModel(*this, m_panelList);
    m_panelSelection = f.createPanelSelectionModel(*this, m_panelFilter);
    m_panelErrors = f.createPanelErrorModel(*this);
    m_combinedPanelErrors = f.createCombinedPanelErrorModel(*this);
    m_parameterModel = f.createParameterModel(*this);
    m_testPatternList = f.createTestPatternModel(*this, platform);
    m_frameStoreModel = f.createFrameStoreModel(*this);
    m_framePropertyModel = f.createFramePropertyModel(*this);
    m_frameUserNumberModel = f.createFrameUserNumberModel(*this);
    m_videoInputList = f.createVideoInputModel(*this);
    m_videoInputProxy = f.createVideoInputProxyModel(*this, m_videoInputList);
    m_videoInputSelection = f.createVideoInputSelectionModel(*this, m_videoInputProxy);
    m_canvasModel = f.createCanvasPropertyModel(*this, engine.presetEditor.get());
    m_fixtureModel = f.createFixturePropertyModel(*this, engine.fixtureLibrary);
    m_inputColourSpaceModel = f.createInputColourSpacePropertyModel(*this, platform);
    m_outputColourSpaceModel = f.createOutputColourSpacePropertyModel(*this);
    m_inputColourSpaceTargets = f.createInputColourSpaceTargetsLayerModel(*this);
    m_outputColourSpaceTargets = f.createOutputColourSpaceTargetsLayerModel(*this);
    m_gamutTriangles = f.createSpectrelGamutTrianglesLayerModel(*this);
    // The group model is the source and the proxy on the next line wraps it. Both are kept,
    // because changes are delivered to either one, while the registry below exposes only the
    // proxy.
    m_groupModel = f.createGroupPropertyModel(*this, engine.presetEditor.get());
    m_groupProxy = f.createGroupProxyPropertyModel(*this, m_groupModel);
    m_overridesModel = f.createOverridesPropertyModel(*this, engine.presetEditor.get());
    m_colourOverrideModel =
        f.createColourOverridePropertyModel(*this, engine.presetEditor.get(), engine.toolSet->supportTracker.get());
    // This proxy draws on two sources, the colour override model and the overrides model, so both
    // must be created before it.
    m_colourOverrideProxy = f.createColourOverrideProxyPropertyModel(*this, m_colourOverrideModel, m_overridesModel);
    m_panelModel = f.createPanelPropertyModel(*this, engine.panelTopology.get());
    m_presetModel = f.createPresetPropertyModel(*this);
    m_emailSettingsModel = f.createEmailSettingsModel(*this, engine.notificationsSettings.get());

    // Runs parallel to baseRegistryIds: position i here belongs to the id at position i there.
    // Index 1 pairs Group with m_groupProxy and index 3 pairs ColourOverride with
    // m_colourOverrideProxy, so lookups by id get the proxies and not their sources. Adding or
    // moving an entry in one array needs the same change in the other.
    AbstractPropertyModel *const baseModels[] = {
        m_fixtureModel, m_groupProxy,  m_overridesModel,        m_colourOverrideProxy,   m_panelModel,
        m_presetModel,  m_canvasModel, m_inputColourSpaceModel, m_outputColourSpaceModel};
    // The bound comes from the id array alone. An id without a matching model would make the loop
    // read past the end of baseModels.
    for (size_t i = 0; i < std::size(baseRegistryIds); i++)
        registerPropertyModel(baseRegistryIds[i], baseModels[i]);
}

PlatformConfiguration::~PlatformConfiguration() = default;

// Returns null for an id that was not registered. The lookup uses find, so asking for an unknown
// id does not add an entry to the registry.
AbstractPropertyModel *PlatformConfiguration::propertyModel(int id) const
{
    const auto found = m_registry.find(id);
    return found == m_registry.end() ? nullptr : found->second;
}

// Tests for the entry and not for its pointer, so an id registered with a null model still counts
// as present, although propertyModel returns null for it.
bool PlatformConfiguration::hasPropertyModel(int id) const
{
    return m_registry.count(id) != 0;
}

// An unknown id gives an invalid QVariant, so callers can ask for a value without first checking
// that the platform has the model.
QVariant PlatformConfiguration::propertyValue(int id, int property) const
{
    const AbstractPropertyModel *model = propertyModel(id);
    return model ? model->value(property) : QVariant();
}

// A second registration under the same id replaces the first, so a subclass that registers a base
// id after the base constructor has run takes over that id for later lookups.
void PlatformConfiguration::registerPropertyModel(int id, AbstractPropertyModel *model)
{
    m_registry[id] = model;
}

// The base has no model for a single video input, so the answer is null for any key. A platform
// with inputs overrides this, and the snapshot and histogram setters below then reach its models
// through the override.
VideoInputModelRole *PlatformConfiguration::videoInputPropertyModel(const VideoInputKey &) const
{
    return nullptr;
}

// Passes both id sets to the base models that follow the selection. An override that adds its own
// receivers has to call this version as well, or these models miss the change.
void PlatformConfiguration::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!m_modelsEnabled)
        return;
    // Receivers are called in array order. The group model stands before its proxy, and the
    // overrides and colour override models stand before the proxy built on them, so a source has
    // handled the new selection by the time its proxy is told.
    SelectionStep *const receivers[] = {
        m_panelSelection,
        m_parameterModel,
        m_videoInputSelection,
        m_inputColourSpaceTargets,
        m_outputColourSpaceTargets,
        m_gamutTriangles,
        m_networkTopologyScene,
        m_fixtureModel,
        m_groupModel,
        m_groupProxy,
        m_inputColourSpaceModel,
        m_layerPropertyModel,
        m_outputColourSpaceModel,
        m_overridesModel,
        m_colourOverrideModel,
        m_colourOverrideProxy,
        m_panelModel,
        m_presetModel,
    };
    for (SelectionStep *receiver : receivers)
        receiver->selectionChanged(deselected, selected);
}

ColourCurveModelRole *PlatformConfiguration::colourCurveModel() const
{
    return nullptr;
}

// Works in two passes: first the registered models, which include those a subclass has added, then
// a fixed list of models that this class does not register. For groups and colour overrides the
// registry holds the proxy, so it is the proxy that receives the call.
void PlatformConfiguration::retranslate()
{
    if (!m_modelsEnabled)
        return;
    for (const auto &entry : m_registry) {
        // The registry accepts null pointers, so an entry is tested before use.
        if (entry.second)
            entry.second->retranslate();
    }
    // The processor status model is not created by the base constructor but by a later step of the
    // platform, hence the null test in the loop below.
    RetranslateStep *const others[] = {m_layerPropertyModel, m_processorStatusModel, m_testPatternList,
                                       m_frameStoreModel,    m_parameterModel,       m_videoInputList,
                                       m_panelList,          m_framePropertyModel};
    for (RetranslateStep *model : others) {
        if (model)
            model->retranslate();
    }
}

// The base owns no tiles, so there is none to return for any key; a platform with input tiles
// overrides this.
PipelineTile *PlatformConfiguration::videoInputTile(const VideoInputKey &) const
{
    return nullptr;
}

// The change operations. Each does nothing in a configuration made without models.

void PlatformConfiguration::onFixturesChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_parameterModel->fixturesChanged(change);
    m_fixtureModel->fixturesChanged(change);
    m_panelModel->fixturesChanged(change);
}

void PlatformConfiguration::onFixtureTemplatesChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_fixtureTemplateList->fixtureTemplatesChanged(change);
    m_canvasModel->fixtureTemplatesChanged(change);
}

// Goes to the output side only: the output targets, the gamut triangles and the output colour
// space model. The input colour space models are not told.
void PlatformConfiguration::onFixtureTemplateStatesChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_outputColourSpaceTargets->fixtureTemplateStatesChanged(change);
    m_gamutTriangles->fixtureTemplateStatesChanged(change);
    m_outputColourSpaceModel->fixtureTemplateStatesChanged(change);
}

void PlatformConfiguration::onGroupsChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_groupModel->groupsChanged(change);
    m_liveControlProfileList->groupsChanged(change);
}

void PlatformConfiguration::onLayersChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_layerPropertyModel->layersChanged(change);
}

void PlatformConfiguration::onOutputColorimetriesChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_outputColourSpaceTargets->outputColorimetriesChanged(change);
}

// The platform's step comes last, so an override that looks at the panel list or the panel model
// finds them already told about the same change.
void PlatformConfiguration::onPanelsChange(const PanelChanges &changes)
{
    if (!m_modelsEnabled)
        return;
    m_panelList->panelsChanged(changes);
    m_panelErrors->panelsChanged(changes);
    m_parameterModel->panelsChanged(changes);
    m_networkTopologyScene->panelsChanged(changes);
    m_panelModel->panelsChanged(changes);
    panelsChanged(changes);
}

void PlatformConfiguration::onPresetsChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_presetModel->presetsChanged(change);
}

// Only the two input colour space models belong to the base here. The models of the single inputs
// live in the subclass, which gets the change through the step at the end.
void PlatformConfiguration::onVideoInputsChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_inputColourSpaceTargets->videoInputsChanged(change);
    m_inputColourSpaceModel->videoInputsChanged(change);
    videoInputsChanged(change);
}

void PlatformConfiguration::onFramesChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_frameStoreModel->framesChanged(change);
    m_framePropertyModel->framesChanged(change);
    framesChanged(change);
}

// No base model uses the lookup table data, so the whole change goes to the platform's step, which
// does nothing unless it is overridden.
void PlatformConfiguration::onColourLutDataChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    colourLutDataChanged(change);
}

// The system colour model comes from createSharedPipelineModels and not from the constructor, so
// with models enabled that helper must have run before this change can arrive.
void PlatformConfiguration::onSpectralPreviewPanelsChange(const Archive::ArrayChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_systemColourModel->spectralPreviewPanelsChanged(change);
    m_colourOverrideModel->spectralPreviewPanelsChanged(change);
}

void PlatformConfiguration::onCanvasPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    // The order matters for dependent models: the genlock frame rate model precedes its proxy, and
    // the three constrainers precede the canvas, fixture and group models, so the limits have seen
    // the new canvas before those models handle it.
    CanvasPropertiesHandler *const receivers[] = {m_genlockFrameRateModel, m_genlockFrameRateProxyModel,
                                                  m_viewportConstrainer,   m_activeAreaConstrainer,
                                                  m_maskConstrainer,       m_canvasModel,
                                                  m_fixtureModel,          m_groupModel};
    for (CanvasPropertiesHandler *receiver : receivers)
        receiver->canvasPropertiesChanged(change);
    canvasPropertiesChanged(change);
}

void PlatformConfiguration::onVideoPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_canvasModel->videoPropertiesChanged(change);
    m_overridesModel->videoPropertiesChanged(change);
    videoPropertiesChanged(change);
}

void PlatformConfiguration::onCanvasBackgroundChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_canvasModel->canvasBackgroundChanged(change);
}

// The live control profile goes to the group and colour override proxies directly, not to the
// models beneath them. A change to either source model therefore does not need to deal with this
// signal.
void PlatformConfiguration::onLiveControlProfileChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_groupProxy->liveControlProfileChanged(change);
    m_liveControlProfileList->liveControlProfileChanged(change);
    m_colourOverrideProxy->liveControlProfileChanged(change);
    liveControlProfileChanged(change);
}

// The flag test protects the step itself: the default version uses the live control model without
// a null test, and that model is not there when models are off.
void PlatformConfiguration::onIpControlProfileChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        ipControlProfileChanged(change);
}

void PlatformConfiguration::onStackingPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        stackingPropertiesChanged(change);
}

// The network scene is the one base model told here; the output, blackout and live control models
// get the change through the default step.
void PlatformConfiguration::onProjectPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_networkTopologyScene->projectPropertiesChanged(change);
    projectPropertiesChanged(change);
}

void PlatformConfiguration::onTestPatternPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_testPatternList->testPatternPropertiesChanged(change);
    testPatternPropertiesChanged(change);
}

void PlatformConfiguration::onFallbackFrameChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        fallbackFrameChanged(change);
}

// The store, the user number model and the property model each receive the image change
// themselves. Unlike onFramesChange, this has no platform step.
void PlatformConfiguration::onFrameImagesChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_frameStoreModel->frameImagesChanged(change);
    m_frameUserNumberModel->frameImagesChanged(change);
    m_framePropertyModel->frameImagesChanged(change);
}

void PlatformConfiguration::onDorskConfigurationChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_panelList->dorskConfigurationChanged(change);
    m_panelModel->dorskConfigurationChanged(change);
    m_networkTopologyScene->dorskConfigurationChanged(change);
}

// The default step is empty, so this change has an effect only on a platform that overrides it.
void PlatformConfiguration::onFailoverPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        failoverPropertiesChanged(change);
}

// The platform's step runs after the loop, so an override can rely on the input list, the colour
// space models and the active area constrainer having been told of the new preset.
void PlatformConfiguration::onActivePresetChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    ActivePresetHandler *const receivers[] = {m_videoInputList,           m_inputColourSpaceTargets,
                                              m_outputColourSpaceTargets, m_inputColourSpaceModel,
                                              m_outputColourSpaceModel,   m_activeAreaConstrainer};
    for (ActivePresetHandler *receiver : receivers)
        receiver->activePresetChanged(change);
    activePresetChanged(change);
}

void PlatformConfiguration::onVideoModeStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        videoModeStateChanged(change);
}

// Easily confused with onConfiguredFixtureChanges below. This one takes a single object change and
// goes only to the platform's step, which by default informs the output model.
void PlatformConfiguration::onConfiguredFixturesChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        configuredFixturesChanged(change);
}

// Takes a ConfiguredFixtureChanges value and goes to the panel list, the parameter model and the
// combined errors, with no platform step. The two methods share no receiver in the base, so one
// cannot stand in for the other.
void PlatformConfiguration::onConfiguredFixtureChanges(const ConfiguredFixtureChanges &changes)
{
    if (!m_modelsEnabled)
        return;
    m_panelList->configuredFixtureChangesChanged(changes);
    m_parameterModel->configuredFixtureChangesChanged(changes);
    m_combinedPanelErrors->configuredFixtureChangesChanged(changes);
}

void PlatformConfiguration::onPanelProgressChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        m_panelList->panelProgressChanged(change);
}

// Three parties depend on this state: the panel list, the topology scene and, through the default
// step, the output model. An override of the step that leaves out the base version cuts off the
// output model alone.
void PlatformConfiguration::onPanelNetworkStateChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_panelList->panelNetworkStateChanged(change);
    m_networkTopologyScene->panelNetworkStateChanged(change);
    panelNetworkStateChanged(change);
}

void PlatformConfiguration::onVideoTimingStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        videoTimingStateChanged(change);
}

void PlatformConfiguration::onLiveControlStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        liveControlStateChanged(change);
}

void PlatformConfiguration::onVideoPipelineStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        videoPipelineStateChanged(change);
}

void PlatformConfiguration::onFailoverNetworkStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        failoverNetworkStateChanged(change);
}

void PlatformConfiguration::onSpectrelStateChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_inputColourSpaceTargets->spectrelStateChanged(change);
    m_outputColourSpaceTargets->spectrelStateChanged(change);
}

// The two colour models are reached by different routes: the colour override model here, the
// system colour model in the default step. An override that should keep the latter current has to
// call the base step.
void PlatformConfiguration::onOutputColorimetryStateChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_modelsEnabled)
        return;
    m_colourOverrideModel->outputColorimetryStateChanged(change);
    outputColorimetryStateChanged(change);
}

void PlatformConfiguration::onPanelOutputStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        panelOutputStateChanged(change);
}

void PlatformConfiguration::onCameraStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        cameraStateChanged(change);
}

void PlatformConfiguration::onStackingMemberStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        stackingMemberStateChanged(change);
}

// Calls the live control model directly, so a platform cannot intercept it, whereas the member
// state change above passes through an overridable step.
void PlatformConfiguration::onStackingCommunicationStateChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        m_liveControlModel->stackingCommunicationStateChanged(change);
}

void PlatformConfiguration::onFixtureErrorsChange(const Archive::ObjectChangeSignal &change)
{
    if (m_modelsEnabled)
        m_fixtureErrors->fixtureErrorsChanged(change);
}

// The signal serves only as a trigger. Its content is not read, and both colour models are asked
// to refresh their spectral preview themselves.
void PlatformConfiguration::onSpectralPreviewParametersChange(const Archive::ObjectChangeSignal &)
{
    if (!m_modelsEnabled)
        return;
    m_systemColourModel->refreshSpectralPreview();
    m_colourOverrideModel->refreshSpectralPreview();
}

// Responds exactly as a change of the preview parameters does; the two entry points differ only in
// which object changed.
void PlatformConfiguration::onSpectralPreviewOutputChange(const Archive::ObjectChangeSignal &)
{
    if (!m_modelsEnabled)
        return;
    m_systemColourModel->refreshSpectralPreview();
    m_colourOverrideModel->refreshSpectralPreview();
}

// Brings the models up for a project in dependency order: constrainers first, then the property
// models, the lists and the frame models, and finally the platform's own step. Sources come before
// their proxies, as with the group model and its proxy, so a proxy does not start on a source that
// still lacks the project.
void PlatformConfiguration::onProjectOpened(const ZentavoAppEngine &engine)
{
    if (!m_modelsEnabled)
        return;
    const PlatformDefinition &platform = *m_definition;
    m_viewportConstrainer->projectOpened();
    m_activeAreaConstrainer->projectOpened(platform);
    m_maskConstrainer->projectOpened();

    m_canvasModel->projectOpened(platform);
    m_fixtureModel->projectOpened(platform);
    m_groupModel->projectOpened(platform);
    m_groupProxy->projectOpened();
    m_layerPropertyModel->projectOpened();

    m_inputColourSpaceModel->refresh();
    m_outputColourSpaceModel->refresh();

    m_panelModel->projectOpened();
    m_presetModel->projectOpened(platform);
    m_overridesModel->projectOpened(platform);
    // The colour override model is refreshed after the overrides model has opened and before the
    // proxy over both of them opens on the next line.
    m_colourOverrideModel->refresh();
    m_colourOverrideProxy->projectOpened();

    // Called in array order, which keeps the genlock model ahead of its proxy and the panel list
    // ahead of the two panel error models.
    ProjectOpenedStep *const lists[] = {m_fixtureTemplateList,        m_fixtureErrors, m_genlockFrameRateModel,
                                        m_genlockFrameRateProxyModel, m_panelList,     m_panelErrors,
                                        m_combinedPanelErrors};
    for (ProjectOpenedStep *list : lists)
        list->projectOpened();

    m_inputColourSpaceTargets->projectOpened();
    m_outputColourSpaceTargets->projectOpened();
    m_liveControlProfileList->projectOpened(platform);
    m_networkTopologyScene->projectOpened();
    m_testPatternList->projectOpened();

    PresetEditor *presetEditor = engine.presetEditor.get();
    // Gives the frame store the lock state as it is now, since the signal connected below reports
    // only later changes. Without a preset editor the store starts unlocked.
    m_frameStoreModel->projectOpened(presetEditor && presetEditor->isCurrentInputLocked());
    // The variant flag is handed over at opening time because the factory call that created this
    // model did not receive it.
    m_framePropertyModel->projectOpened(m_variant, platform);
    m_frameUserNumberModel->projectOpened();
    if (presetEditor) {
        FrameStoreModel *frameStore = m_frameStoreModel;
        // Dropping the earlier connection first keeps a second opening without a close in between
        // from leaving two connections, which would call the frame store twice for one lock
        // change. On an empty handle the call does nothing.
        disconnect(m_inputLockConnection);
        // Passing this as the context object makes Qt end the connection when the configuration is
        // destroyed, so the captured frame store pointer is not used after that.
        m_inputLockConnection = connect(presetEditor, &PresetEditor::currentInputLockChanged, this,
                                        [frameStore](bool locked) { frameStore->setInputLocked(locked); });
    }

    m_videoInputList->projectOpened(platform);
    // Runs last, so a platform's override finds the base models already opened.
    projectOpened();
}

// The set of models told here differs from the one in onProjectOpened. The parameter model and the
// gamut triangles are closed although opening does not call them, while the constrainers and the
// genlock proxy are opened but not closed. A new model needs its place in each method decided
// separately.
void PlatformConfiguration::onProjectClosed(const ZentavoAppEngine &)
{
    if (!m_modelsEnabled)
        return;
    m_canvasModel->projectClosed();
    m_groupModel->projectClosed();
    m_layerPropertyModel->projectClosed();
    m_panelModel->projectClosed();
    m_overridesModel->projectClosed();
    m_colourOverrideModel->projectClosed();
    m_colourOverrideProxy->projectClosed();
    ProjectClosedStep *const lists[] = {m_fixtureTemplateList,
                                        m_fixtureErrors,
                                        m_genlockFrameRateModel,
                                        m_panelList,
                                        m_panelErrors,
                                        m_parameterModel,
                                        m_combinedPanelErrors,
                                        m_inputColourSpaceTargets,
                                        m_outputColourSpaceTargets,
                                        m_gamutTriangles,
                                        m_liveControlProfileList,
                                        m_networkTopologyScene,
                                        m_testPatternList,
                                        m_frameStoreModel,
                                        m_framePropertyModel};
    for (ProjectClosedStep *list : lists)
        list->projectClosed();
    // From here on lock changes no longer reach the frame store, which was closed in the loop
    // above. The handle is then reset to an empty one, and the next opening makes a new
    // connection.
    disconnect(m_inputLockConnection);
    m_inputLockConnection = QMetaObject::Connection();
    m_videoInputList->projectClosed();
    projectClosed();
}

// Only the layer array is supported; ids from any other array are ignored without a message.
void PlatformConfiguration::selectObjects(Archive::ArrayId arrayId, const std::vector<Archive::ObjectId> &objectIds)
{
    if (m_modelsEnabled && arrayId == LAYER_ARRAY_ID)
        m_layerPropertyModel->selectObjects(objectIds);
}

// Goes through the registry and not through m_liveControlModel, so the call does nothing when no
// live control model is registered, for example in a configuration without models.
void PlatformConfiguration::setLiveControlFlag(bool flag)
{
    if (AbstractPropertyModel *model = propertyModel(PropertyIds::LiveControl))
        model->setValue(PropertyNumber::LiveControlFlag, flag);
}

// The lookup is virtual and lands in the platform's override. An image for a key the platform has
// no model for is dropped.
void PlatformConfiguration::setVideoInputSnapshot(const VideoInputKey &key, const QImage &image)
{
    if (VideoInputModelRole *model = videoInputPropertyModel(key))
        model->setValue(PropertyNumber::Snapshot, image);
}

// The QVariant holds a copy of the shared pointer, not of the histogram, so the data stays alive
// for as long as the model keeps the value.
void PlatformConfiguration::setVideoInputHistogram(const VideoInputKey &key,
                                                   const std::shared_ptr<const HistogramData> &histogram)
{
    if (VideoInputModelRole *model = videoInputPropertyModel(key))
        model->setValue(PropertyNumber::Histogram, QVariant::fromValue(histogram));
}

// The title is kept as a function and translated on each call, so a group built before a language
// change still gives the new text. Only the pointers to context and title are captured, so both
// strings must outlive the group, as string literals do. The same goes for the tiles, which are
// referred to and not copied.
PipelineTileGroup pipelineTileGroup(const char *context, const char *title,
                                    std::initializer_list<const PipelineTile *> tiles)
{
    PipelineTileGroup group{[context, title] { return QCoreApplication::translate(context, title); }, {}};
    // Const getters pass their member tiles as const pointers while the group stores mutable ones,
    // hence the cast. It is valid as long as the tiles themselves were not declared const.
    for (const PipelineTile *tile : tiles)
        group.tiles.emplace_back(const_cast<PipelineTile *>(tile));
    return group;
}

// Makes the pipeline models that platforms have in common. The system colour proxy is returned
// through the reference parameter because the base keeps no pointer to it: the caller stores it
// and passes it back to the register, bind, refresh and close helpers.
void PlatformConfiguration::createSharedPipelineModels(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                                                       ColourProxyModelRole *&systemColourProxy)
{
    m_testPatternModel = factory.createTestPatternPropertyModel(*this);
    m_fallbackFrameModel = factory.createFallbackFramePropertyModel(*this);
    m_freezeModel = factory.createFreezePropertyModel(*this);
    m_blackoutModel = factory.createBlackoutPropertyModel(*this, *m_definition);
    m_systemColourModel =
        factory.createSystemColourPropertyModel(*this, engine.presetEditor.get(), engine.toolSet->supportTracker.get());
    // The proxy wraps the system colour model, so that model must have been created just before.
    systemColourProxy = factory.createSystemColourProxyPropertyModel(*this, m_systemColourModel);
    m_outputModel = factory.createOutputPropertyModel(*this, engine.networkLoadCalculator.get(),
                                                      engine.redundancyErrorMonitor.get());
    m_liveControlModel = factory.createLiveControlProfilePropertyModel(*this);
}

// Stores the pointers as they stand at the time of the call, so it belongs after
// createSharedPipelineModels. Once registered, the models are found by id and are included in
// retranslate.
void PlatformConfiguration::registerSharedPipelineModels(ColourProxyModelRole *systemColourProxy)
{
    registerPropertyModel(PropertyIds::TestPattern, m_testPatternModel);
    registerPropertyModel(PropertyIds::FallbackFrame, m_fallbackFrameModel);
    registerPropertyModel(PropertyIds::Freeze, m_freezeModel);
    registerPropertyModel(PropertyIds::Blackout, m_blackoutModel);
    // As with groups, the proxy is what the id leads to; the system colour model behind it is
    // reached only through the member.
    registerPropertyModel(PropertyIds::GlobalColour, systemColourProxy);
    registerPropertyModel(PropertyIds::Output, m_outputModel);
    registerPropertyModel(PropertyIds::LiveControl, m_liveControlModel);
}

// Connects tiles owned by the subclass to models held here. It needs both the shared models and
// the base lists, since the test pattern tile shows patterns and stored frames next to its own
// properties.
void PlatformConfiguration::bindSharedTiles(TestPatternTile &testPattern, FreezeTile &freeze, BlackoutTile &blackout,
                                            GlobalColourTile &globalColour, NetworkTile &network, ControlTile &control,
                                            ColourProxyModelRole *systemColourProxy)
{
    testPattern.setModel(m_testPatternModel);
    testPattern.setFallbackFrameModel(m_fallbackFrameModel);
    // The role type is not itself used as a Qt item model, so the cast looks for that base in the
    // actual object at run time. It gives null if the factory's object does not derive from
    // QAbstractItemModel.
    testPattern.setTestPatternModel(dynamic_cast<QAbstractItemModel *>(m_testPatternList));
    testPattern.setFrameStoreModel(dynamic_cast<QAbstractItemModel *>(m_frameStoreModel));
    testPattern.setFrameModel(dynamic_cast<AbstractPropertyModel *>(m_framePropertyModel));
    freeze.setModel(m_freezeModel);
    blackout.setModel(m_blackoutModel);
    globalColour.setModel(systemColourProxy);
    network.setModel(m_outputModel);
    control.setModel(m_liveControlModel);
}

// The system colour model is refreshed before the proxy that reads it. The proxy comes in as an
// argument and must not be null, because the loop does not test its entries.
void PlatformConfiguration::refreshSharedPipelineModels(ColourProxyModelRole *systemColourProxy)
{
    RefreshStep *const models[] = {m_testPatternModel,  m_fallbackFrameModel, m_freezeModel, m_blackoutModel,
                                   m_systemColourModel, systemColourProxy,    m_outputModel, m_liveControlModel};
    for (RefreshStep *model : models)
        model->refresh();
}

// Closes four of the eight shared objects that refreshSharedPipelineModels handles. The fallback
// frame, freeze, blackout and live control models are not told here.
void PlatformConfiguration::closeSharedPipelineModels(ColourProxyModelRole *systemColourProxy)
{
    ProjectClosedStep *const models[] = {m_testPatternModel, m_systemColourModel, systemColourProxy, m_outputModel};
    for (ProjectClosedStep *model : models)
        model->projectClosed();
}

PipelineTileGroup PlatformConfiguration::overrideGroup(const PipelineTile &testPattern, const PipelineTile &freeze,
                                                       const PipelineTile &blackout) const
{
    const char *const context = "PlatformConfiguration";
    // The macro only marks the text for the translation tools and yields the plain literal;
    // translation happens later, in the function stored in the group. Its context must equal the
    // one on the line above, or the lookup would not find the entry.
    const char *const title = QT_TRANSLATE_NOOP("PlatformConfiguration", "Override");
    // With the variant flag set the group has one tile, without it three, in the order given.
    if (m_variant)
        return pipelineTileGroup(context, title, {&testPattern});
    return pipelineTileGroup(context, title, {&testPattern, &freeze, &blackout});
}

// The platform's steps: what every platform does unless it says otherwise.

void PlatformConfiguration::configuredFixturesChanged(const Archive::ObjectChangeSignal &change)
{
    m_outputModel->configuredFixturesChanged(change);
}

// Empty because onFramesChange has already told the frame store and the frame property model, and
// no shared pipeline model needs the change.
void PlatformConfiguration::framesChanged(const Archive::ArrayChangeSignal &) { }

void PlatformConfiguration::ipControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    m_liveControlModel->ipControlProfileChanged(change);
}

// Informs the live control model and then nine more, which mix shared pipeline models with colour
// space models from the constructor. The system colour proxy is absent because the base has no
// pointer to it, so a subclass that wants it told must do so in its override.
void PlatformConfiguration::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_liveControlModel->stackingPropertiesChanged(change);
    StackingHandlers *const models[] = {
        m_blackoutModel,           m_freezeModel,           m_testPatternModel,       m_fallbackFrameModel,
        m_systemColourModel,       m_inputColourSpaceModel, m_outputColourSpaceModel, m_inputColourSpaceTargets,
        m_outputColourSpaceTargets};
    for (StackingHandlers *model : models)
        model->stackingPropertiesChanged(change);
}

void PlatformConfiguration::liveControlStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_liveControlModel->liveControlStateChanged(change);
}

void PlatformConfiguration::outputColorimetryStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_systemColourModel->outputColorimetryStateChanged(change);
}

void PlatformConfiguration::panelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_outputModel->panelNetworkStateChanged(change);
}

void PlatformConfiguration::projectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_outputModel->projectPropertiesChanged(change);
    m_blackoutModel->projectPropertiesChanged(change);
    m_liveControlModel->projectPropertiesChanged(change);
}

void PlatformConfiguration::testPatternPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_testPatternModel->testPatternPropertiesChanged(change);
}

// Reaches the same models in the same order as stackingPropertiesChanged. A model that starts to
// follow stacking normally needs an entry in both lists.
void PlatformConfiguration::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_liveControlModel->stackingMemberStateChanged(change);
    StackingHandlers *const models[] = {
        m_blackoutModel,           m_freezeModel,           m_testPatternModel,       m_fallbackFrameModel,
        m_systemColourModel,       m_inputColourSpaceModel, m_outputColourSpaceModel, m_inputColourSpaceTargets,
        m_outputColourSpaceTargets};
    for (StackingHandlers *model : models)
        model->stackingMemberStateChanged(change);
}

// The frame property model is a base model, yet it is told here and not in the entry point, so an
// override that omits the base call leaves it out as well.
void PlatformConfiguration::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    VideoModeStateHandler *const models[] = {m_testPatternModel, m_fallbackFrameModel, m_framePropertyModel,
                                             m_freezeModel, m_blackoutModel};
    for (VideoModeStateHandler *model : models)
        model->videoModeStateChanged(change);
}

void PlatformConfiguration::videoPipelineStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_testPatternModel->videoPipelineStateChanged(change);
}

void PlatformConfiguration::fallbackFrameChanged(const Archive::ObjectChangeSignal &change)
{
    m_fallbackFrameModel->fallbackFrameChanged(change);
}

void PlatformConfiguration::cameraStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_outputModel->cameraStateChanged(change);
}

// These steps are empty so that the entry points can call them without knowing whether the
// platform has anything to do. An override of one of them therefore loses nothing by not calling
// the base version, unlike the forwarding steps above.
void PlatformConfiguration::projectOpened() { }
void PlatformConfiguration::projectClosed() { }
void PlatformConfiguration::panelsChanged(const PanelChanges &) { }
void PlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &) { }
void PlatformConfiguration::canvasPropertiesChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::activePresetChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::failoverNetworkStateChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::failoverPropertiesChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &) { }
void PlatformConfiguration::colourLutDataChanged(const Archive::ArrayChangeSignal &) { }
void PlatformConfiguration::panelOutputStateChanged(const Archive::ObjectChangeSignal &) { }
