/*
 * Declares the interface through which the platform configurations obtain their models, with one
 * pure virtual method for each kind of object. A method takes the configuration being built and
 * then what the new object needs: engine objects, the platform definition, or models made earlier.
 * These parameters set the order of calls, since a proxy or filter can be requested only once its
 * source exists. The first block serves the models common to the platforms, the second the stages
 * a platform picks from, so a configuration may call some methods several times and others not at
 * all.
 */
#pragma once
// Makes the models and views that a platform configuration composes, each as a QObject child of
// the configuration (which is also the configuration argument the Parts' constructors take), in
// the order and with the arguments the configuration chooses. The application supplies the
// factory of the real model classes; tests supply one that records every call. Never returns
// null. Main thread.

#include "models/ItemModelRoles.h"
#include "property_models/PropertyModelRoles.h"
#include "widgets/canvas/RectConstrainers.h"
#include "widgets/system_panels/NetworkTopologyScene.h"

#include "zentavo_objects/VideoInputKey.h"

#include <memory>

// Forward declarations are enough here because these types appear in the signatures only as
// pointers, references or a shared_ptr argument; a factory that uses their members has to include
// their headers itself.
class EmailSettingsModel;
class FixtureLibrary;
class NetworkLoadCalculator;
class NotificationsSettings;
class PanelTopology;
class PlatformConfiguration;
class PlatformDefinition;
class PresetEditor;
class ProcessorRedundancyManager;
class RedundancyErrorMonitor;
class StateMachine;
struct SharedClientInfo;

namespace Calvio {
// Declared inside its own namespace, since a declaration outside it would name a different type
// and the signatures below would no longer compile.
class SupportTracker;
} // namespace Calvio

// A factory must implement each method before it can be instantiated, so adding one here means
// extending both the application's factory and the recording one used by the tests.
class PlatformModelFactory
{
public:
    // Virtual so that deleting a concrete factory through this type runs that factory's own
    // destructor.
    virtual ~PlatformModelFactory();

    // Shared by every platform (PlatformConfiguration).
    virtual ViewportRectConstrainer *createViewportRectConstrainer(PlatformConfiguration &configuration,
                                                                   int canvasWidth, int canvasHeight) = 0;
    // Takes a whole starting state instead of a size. The object later hears of project opening,
    // canvas property changes and active preset changes from the configuration.
    virtual ActiveAreaRectConstrainer *createActiveAreaRectConstrainer(PlatformConfiguration &configuration,
                                                                       const ActiveAreaConstrainerState &state) = 0;
    // Like the viewport constrainer, it is created with the size -1 by -1 in the tests, before a
    // project is open, so an implementation must accept a size that is no real canvas. Project
    // opening and canvas changes are passed on to both later.
    virtual MaskRectConstrainer *createMaskRectConstrainer(PlatformConfiguration &configuration, int canvasWidth,
                                                           int canvasHeight) = 0;
    virtual GenlockFrameRateModel *createGenlockFrameRateModel(PlatformConfiguration &configuration) = 0;
    // The source has to be created first. Canvas changes are told to the source before the proxy,
    // so the proxy never works ahead of the model it reads.
    virtual GenlockFrameRateProxyModel *createGenlockFrameRateProxyModel(PlatformConfiguration &configuration,
                                                                         GenlockFrameRateModel *source) = 0;
    virtual LayerModelRole *createLayerPropertyModel(PlatformConfiguration &configuration,
                                                     StateMachine *stateMachine) = 0;
    virtual LiveControlProfileModel *createLiveControlProfileModel(PlatformConfiguration &configuration) = 0;
    // Needs both the panel topology and the redundancy error monitor, which belong to the engine
    // record; the scene is made along with the models, not on first display.
    virtual NetworkTopologyScene *createNetworkTopologyScene(PlatformConfiguration &configuration,
                                                             PanelTopology *topology,
                                                             RedundancyErrorMonitor *errorMonitor) = 0;
    virtual FixtureTemplateModel *createFixtureTemplateModel(PlatformConfiguration &configuration) = 0;
    virtual FixtureErrorModel *createFixtureErrorModel(PlatformConfiguration &configuration) = 0;
    // Start of a chain of three: the filter below takes this model as its source, and the
    // selection model takes the filter. They can only be created in that order.
    virtual PanelModel *createPanelModel(PlatformConfiguration &configuration, PanelTopology *topology) = 0;
    virtual PanelFilterModel *createPanelFilterModel(PlatformConfiguration &configuration, PanelModel *source) = 0;
    // Works on the filter, not on the panel model itself, so its rows are those of the filtered
    // list.
    virtual PanelSelectionModel *createPanelSelectionModel(PlatformConfiguration &configuration,
                                                           PanelFilterModel *filter) = 0;
    virtual PanelErrorModel *createPanelErrorModel(PlatformConfiguration &configuration) = 0;
    virtual CombinedPanelErrorModel *createCombinedPanelErrorModel(PlatformConfiguration &configuration) = 0;
    virtual ParameterModel *createParameterModel(PlatformConfiguration &configuration) = 0;
    // The definition describes the platform being built; it is passed by reference, so it must
    // already exist when the base models are created.
    virtual TestPatternModel *createTestPatternModel(PlatformConfiguration &configuration,
                                                     const PlatformDefinition &definition) = 0;
    virtual FrameStoreModel *createFrameStoreModel(PlatformConfiguration &configuration) = 0;
    virtual FrameModelRole *createFramePropertyModel(PlatformConfiguration &configuration) = 0;
    virtual FrameUserNumberModel *createFrameUserNumberModel(PlatformConfiguration &configuration) = 0;
    virtual VideoInputModel *createVideoInputModel(PlatformConfiguration &configuration) = 0;
    // Middle of the second such chain: the list of inputs, this proxy, and the selection model
    // that takes the proxy.
    virtual VideoInputProxyModel *createVideoInputProxyModel(PlatformConfiguration &configuration,
                                                             VideoInputModel *source) = 0;
    virtual VideoInputSelectionModel *createVideoInputSelectionModel(PlatformConfiguration &configuration,
                                                                     VideoInputProxyModel *proxy) = 0;
    virtual CanvasModelRole *createCanvasPropertyModel(PlatformConfiguration &configuration,
                                                       PresetEditor *presetEditor) = 0;
    virtual FixtureModelRole *createFixturePropertyModel(PlatformConfiguration &configuration,
                                                         FixtureLibrary *library) = 0;
    // Takes the platform definition, while the output colour space model below needs nothing but
    // the configuration.
    virtual InputColourSpaceModelRole *createInputColourSpacePropertyModel(PlatformConfiguration &configuration,
                                                                           const PlatformDefinition &definition) = 0;
    virtual OutputColourSpaceModelRole *createOutputColourSpacePropertyModel(PlatformConfiguration &configuration) = 0;
    virtual InputColourSpaceTargetsLayerRole *
    createInputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) = 0;
    virtual OutputColourSpaceTargetsLayerRole *
    createOutputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) = 0;
    virtual SpectrelGamutTrianglesLayerRole *
    createSpectrelGamutTrianglesLayerModel(PlatformConfiguration &configuration) = 0;
    virtual GroupModelRole *createGroupPropertyModel(PlatformConfiguration &configuration,
                                                     PresetEditor *presetEditor) = 0;
    // This proxy, not the group model, is what the configuration registers under the group id,
    // while canvas changes go to the group model itself.
    virtual GroupProxyModelRole *createGroupProxyPropertyModel(PlatformConfiguration &configuration,
                                                               GroupModelRole *model) = 0;
    virtual OverridesModelRole *createOverridesPropertyModel(PlatformConfiguration &configuration,
                                                             PresetEditor *presetEditor) = 0;
    // Returns the same role type as the system colour model further down. The two are separate
    // objects: this one belongs to the colour overrides, the other to the pipeline's global
    // colour.
    virtual ColourModelRole *createColourOverridePropertyModel(PlatformConfiguration &configuration,
                                                               PresetEditor *presetEditor,
                                                               Calvio::SupportTracker *calvio) = 0;
    // Depends on two earlier models, the colour override model and the overrides model, so both
    // must be created before it. The system colour proxy has the same role type but needs only its
    // own model.
    virtual ColourProxyModelRole *createColourOverrideProxyPropertyModel(PlatformConfiguration &configuration,
                                                                         ColourModelRole *model,
                                                                         OverridesModelRole *overrides) = 0;
    virtual PanelModelRole *createPanelPropertyModel(PlatformConfiguration &configuration, PanelTopology *topology) = 0;
    virtual PresetModelRole *createPresetPropertyModel(PlatformConfiguration &configuration) = 0;
    virtual EmailSettingsModel *createEmailSettingsModel(PlatformConfiguration &configuration,
                                                         NotificationsSettings *settings) = 0;

    // The pipelines of the platforms.
    virtual ProcessorStatusPropertyModel *
    createProcessorStatusPropertyModel(PlatformConfiguration &configuration,
                                       const std::shared_ptr<SharedClientInfo> &clientInfo,
                                       ProcessorStatusVariant variant) = 0;
    // Called once for each input the platform has, with the key telling them apart. The Casko
    // calls it for {1, 0}, {2, 0} and {2, 1}, the Ferro for {1, 0} alone.
    virtual VideoInputModelRole *createVideoInputPropertyModel(PlatformConfiguration &configuration,
                                                               const VideoInputKey &key,
                                                               PresetEditor *presetEditor) = 0;
    // Takes no key, because the model it wraps already stands for one input; each input model is
    // followed directly by its proxy.
    virtual VideoInputProxyModelRole *createVideoInputProxyPropertyModel(PlatformConfiguration &configuration,
                                                                         VideoInputModelRole *model) = 0;
    virtual ScalerModelRole *createScalerPropertyModel(PlatformConfiguration &configuration,
                                                       PresetEditor *presetEditor) = 0;
    // The proxy is what the registry holds for the scaler, and it is told of live-control profile
    // changes in place of the model.
    virtual ScalerProxyModelRole *createScalerProxyPropertyModel(PlatformConfiguration &configuration,
                                                                 ScalerModelRole *model) = 0;
    virtual ColourReplaceModelRole *createColourReplacePropertyModel(PlatformConfiguration &configuration,
                                                                     PresetEditor *presetEditor) = 0;
    virtual ColourCorrectionModelRole *createColourCorrectionPropertyModel(PlatformConfiguration &configuration,
                                                                           PresetEditor *presetEditor) = 0;
    // Gives the curve itself, which the curves tile shows. It is created before the property model
    // below and has no registry entry of its own.
    virtual ColourCurveModelRole *createColourCurveModel(PlatformConfiguration &configuration) = 0;
    virtual ColourCurvesModelRole *createColourCurvesPropertyModel(PlatformConfiguration &configuration) = 0;
    virtual ColourLutModelRole *createColourLutPropertyModel(PlatformConfiguration &configuration,
                                                             PresetEditor *presetEditor) = 0;
    virtual TestPatternModelRole *createTestPatternPropertyModel(PlatformConfiguration &configuration) = 0;
    virtual FallbackFrameModelRole *createFallbackFramePropertyModel(PlatformConfiguration &configuration) = 0;
    virtual FreezeModelRole *createFreezePropertyModel(PlatformConfiguration &configuration) = 0;
    // Needs the definition, unlike the fallback frame and freeze models beside it.
    virtual BlackoutModelRole *createBlackoutPropertyModel(PlatformConfiguration &configuration,
                                                           const PlatformDefinition &definition) = 0;
    // Takes the same collaborators as the colour override model, but its proxy is made from this
    // model alone.
    virtual ColourModelRole *createSystemColourPropertyModel(PlatformConfiguration &configuration,
                                                             PresetEditor *presetEditor,
                                                             Calvio::SupportTracker *calvio) = 0;
    virtual ColourProxyModelRole *createSystemColourProxyPropertyModel(PlatformConfiguration &configuration,
                                                                       ColourModelRole *model) = 0;
    // The load calculator and the error monitor come from the engine record; the error monitor is
    // the same object that the topology scene receives.
    virtual OutputModelRole *createOutputPropertyModel(PlatformConfiguration &configuration,
                                                       NetworkLoadCalculator *loadCalculator,
                                                       RedundancyErrorMonitor *errorMonitor) = 0;
    // Not to be confused with createLiveControlProfileModel above: this one makes the property
    // model that is registered, the other an unregistered model shared by the platforms.
    virtual LiveControlModelRole *createLiveControlProfilePropertyModel(PlatformConfiguration &configuration) = 0;
    virtual HiddenMarkerGlobalModelRole *
    createHiddenMarkerGlobalPropertyModel(PlatformConfiguration &configuration) = 0;
    virtual HiddenMarkerOverrideModelRole *
    createHiddenMarkerOverridePropertyModel(PlatformConfiguration &configuration) = 0;
    // Used by the Varro, which asks for it after the rest of its pipeline exists.
    virtual FailoverModelRole *createFailoverPropertyModel(PlatformConfiguration &configuration,
                                                           PresetEditor *presetEditor,
                                                           ProcessorRedundancyManager *redundancyManager) = 0;
};
