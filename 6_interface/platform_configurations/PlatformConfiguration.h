#pragma once
// The composition root of the interface for one hardware model: it holds the model's definition,
// creates (through the model factory) the item models, property models, rectangle constrainers
// and panel-network diagram every platform shares, keeps the registry of property models by
// PropertyId (which the property panels look up, and which decides which editors exist), supplies
// the pipeline tiles of the main window and passes every change of the project database that
// concerns its models on to them, in a fixed order per kind of change.
//
// Abstract: one subclass per model adds its pipeline's tiles and models. A configuration made
// without models (the hardware did not come up) holds its definition and its processor status
// model only; every change, selection and project operation then does nothing.
//
// Owns its models as QObject children; the registry and the other pointers do not own. Main
// thread only; the definition is immutable and may be read from any thread.

#include "models/DerivedChanges.h"
#include "platform_configurations/PlatformModelFactory.h"
#include "platform_definitions/PlatformDefinition.h"

#include "appengine/selection/PropertyId.h"
#include "pipeline_tiles/PipelineTile.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class BlackoutTile;
class ControlTile;
class FreezeTile;
class GlobalColourTile;
class IdChangeSet;
class NetworkTile;
class TestPatternTile;
struct HistogramData;
struct ZentavoAppEngine;

// A titled group of pipeline tiles in display order. The title is translated when it is called;
// the guarded pointers let a holder outlive the configuration's tiles.
struct PipelineTileGroup
{
    std::function<QString()> title;
    std::vector<QPointer<PipelineTile>> tiles;
};

// A group whose title is translated in the context (a class name) when it is read.
PipelineTileGroup pipelineTileGroup(const char *context, const char *title,
                                    std::initializer_list<const PipelineTile *> tiles);

class PlatformConfiguration : public QObject
{
    Q_OBJECT

public:
    ~PlatformConfiguration() override;

    const std::shared_ptr<const PlatformDefinition> &definition() const { return m_definition; }
    bool variant() const { return m_variant; }
    bool modelsEnabled() const { return m_modelsEnabled; }

    // Registry. Null for an absent id and for one registered as null; hasPropertyModel tells the
    // two apart.
    AbstractPropertyModel *propertyModel(int id) const;
    bool hasPropertyModel(int id) const;
    // The model's own value; an invalid QVariant without a model.
    QVariant propertyValue(int id, int property) const;
    const std::map<int, AbstractPropertyModel *> &registry() const { return m_registry; }

    virtual std::vector<PipelineTileGroup> getPipelineTileGroups() const = 0;
    virtual PipelineTileGroup getPipelineSystemGroup() const = 0;
    // Null for a key the platform does not have.
    virtual VideoInputModelRole *videoInputPropertyModel(const VideoInputKey &key) const;
    // Tells the selection-dependent models: both sets, unchanged.
    virtual void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);
    virtual ColourCurveModelRole *colourCurveModel() const;
    virtual void retranslate();
    virtual PipelineTile *videoInputTile(const VideoInputKey &key) const;

    // The changes the application object's dispatch tables assign: each tells its models in a
    // fixed order, then the platform's own step.
    void onFixturesChange(const Archive::ArrayChangeSignal &change);
    void onFixtureTemplatesChange(const Archive::ArrayChangeSignal &change);
    void onFixtureTemplateStatesChange(const Archive::ArrayChangeSignal &change);
    void onGroupsChange(const Archive::ArrayChangeSignal &change);
    void onLayersChange(const Archive::ArrayChangeSignal &change);
    void onOutputColorimetriesChange(const Archive::ArrayChangeSignal &change);
    void onPanelsChange(const PanelChanges &changes);
    void onPresetsChange(const Archive::ArrayChangeSignal &change);
    void onVideoInputsChange(const Archive::ArrayChangeSignal &change);
    void onFramesChange(const Archive::ArrayChangeSignal &change);
    void onColourLutDataChange(const Archive::ArrayChangeSignal &change);
    void onSpectralPreviewPanelsChange(const Archive::ArrayChangeSignal &change);
    void onCanvasPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onVideoPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onCanvasBackgroundChange(const Archive::ObjectChangeSignal &change);
    void onLiveControlProfileChange(const Archive::ObjectChangeSignal &change);
    void onIpControlProfileChange(const Archive::ObjectChangeSignal &change);
    void onStackingPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onProjectPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onTestPatternPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onFallbackFrameChange(const Archive::ObjectChangeSignal &change);
    void onFrameImagesChange(const Archive::ObjectChangeSignal &change);
    void onDorskConfigurationChange(const Archive::ObjectChangeSignal &change);
    void onFailoverPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onActivePresetChange(const Archive::ObjectChangeSignal &change);
    void onVideoModeStateChange(const Archive::ObjectChangeSignal &change);
    // One change of ConfiguredFixtures comes first as this, then as onConfiguredFixtureChanges.
    void onConfiguredFixturesChange(const Archive::ObjectChangeSignal &change);
    void onConfiguredFixtureChanges(const ConfiguredFixtureChanges &changes);
    void onPanelProgressChange(const Archive::ObjectChangeSignal &change);
    void onPanelNetworkStateChange(const Archive::ObjectChangeSignal &change);
    void onVideoTimingStateChange(const Archive::ObjectChangeSignal &change);
    void onLiveControlStateChange(const Archive::ObjectChangeSignal &change);
    void onVideoPipelineStateChange(const Archive::ObjectChangeSignal &change);
    void onFailoverNetworkStateChange(const Archive::ObjectChangeSignal &change);
    void onSpectrelStateChange(const Archive::ObjectChangeSignal &change);
    void onOutputColorimetryStateChange(const Archive::ObjectChangeSignal &change);
    void onPanelOutputStateChange(const Archive::ObjectChangeSignal &change);
    void onCameraStateChange(const Archive::ObjectChangeSignal &change);
    void onStackingMemberStateChange(const Archive::ObjectChangeSignal &change);
    void onStackingCommunicationStateChange(const Archive::ObjectChangeSignal &change);
    void onFixtureErrorsChange(const Archive::ObjectChangeSignal &change);
    void onSpectralPreviewParametersChange(const Archive::ObjectChangeSignal &change);
    void onSpectralPreviewOutputChange(const Archive::ObjectChangeSignal &change);

    // After a project was loaded, and when it closes.
    void onProjectOpened(const ZentavoAppEngine &engine);
    void onProjectClosed(const ZentavoAppEngine &engine);
    // Array 10 (layers) goes to the layer property model; other arrays are the application's.
    void selectObjects(Archive::ArrayId arrayId, const std::vector<Archive::ObjectId> &objectIds);
    // Property 18 of the live-control model, when there is one.
    void setLiveControlFlag(bool flag);
    // Property 54 (55) of the input's model; nothing for an input the platform does not have.
    void setVideoInputSnapshot(const VideoInputKey &key, const QImage &image);
    void setVideoInputHistogram(const VideoInputKey &key, const std::shared_ptr<const HistogramData> &histogram);

    // The members, for the property panels and the main window.
    NetworkTopologyScene *networkTopologyScene() const { return m_networkTopologyScene; }
    BlackoutModelRole *blackoutModel() const { return m_blackoutModel; }
    FreezeModelRole *freezeModel() const { return m_freezeModel; }
    ColourModelRole *systemColourModel() const { return m_systemColourModel; }
    LiveControlModelRole *liveControlModel() const { return m_liveControlModel; }
    OutputModelRole *outputModel() const { return m_outputModel; }
    ProcessorStatusPropertyModel *processorStatusModel() const { return m_processorStatusModel; }
    TestPatternModelRole *testPatternModel() const { return m_testPatternModel; }
    FallbackFrameModelRole *fallbackFrameModel() const { return m_fallbackFrameModel; }
    FrameModelRole *framePropertyModel() const { return m_framePropertyModel; }
    FrameUserNumberModel *frameUserNumberModel() const { return m_frameUserNumberModel; }
    GenlockFrameRateModel *genlockFrameRateModel() const { return m_genlockFrameRateModel; }
    GenlockFrameRateProxyModel *genlockFrameRateProxyModel() const { return m_genlockFrameRateProxyModel; }
    LayerModelRole *layerPropertyModel() const { return m_layerPropertyModel; }
    LiveControlProfileModel *liveControlProfileList() const { return m_liveControlProfileList; }
    ParameterModel *parameterModel() const { return m_parameterModel; }
    TestPatternModel *testPatternList() const { return m_testPatternList; }
    FrameStoreModel *frameStoreModel() const { return m_frameStoreModel; }
    VideoInputModel *videoInputList() const { return m_videoInputList; }
    VideoInputProxyModel *videoInputProxy() const { return m_videoInputProxy; }
    VideoInputSelectionModel *videoInputSelection() const { return m_videoInputSelection; }
    FixtureTemplateModel *fixtureTemplateList() const { return m_fixtureTemplateList; }
    FixtureErrorModel *fixtureErrors() const { return m_fixtureErrors; }
    InputColourSpaceTargetsLayerRole *inputColourSpaceTargets() const { return m_inputColourSpaceTargets; }
    OutputColourSpaceTargetsLayerRole *outputColourSpaceTargets() const { return m_outputColourSpaceTargets; }
    SpectrelGamutTrianglesLayerRole *gamutTriangles() const { return m_gamutTriangles; }
    PanelModel *panelList() const { return m_panelList; }
    PanelFilterModel *panelFilter() const { return m_panelFilter; }
    PanelSelectionModel *panelSelection() const { return m_panelSelection; }
    PanelErrorModel *panelErrors() const { return m_panelErrors; }
    CombinedPanelErrorModel *combinedPanelErrors() const { return m_combinedPanelErrors; }
    CanvasModelRole *canvasModel() const { return m_canvasModel; }
    ColourModelRole *colourOverrideModel() const { return m_colourOverrideModel; }
    ColourProxyModelRole *colourOverrideProxy() const { return m_colourOverrideProxy; }
    FixtureModelRole *fixtureModel() const { return m_fixtureModel; }
    GroupModelRole *groupModel() const { return m_groupModel; }
    GroupProxyModelRole *groupProxy() const { return m_groupProxy; }
    InputColourSpaceModelRole *inputColourSpaceModel() const { return m_inputColourSpaceModel; }
    OutputColourSpaceModelRole *outputColourSpaceModel() const { return m_outputColourSpaceModel; }
    OverridesModelRole *overridesModel() const { return m_overridesModel; }
    PanelModelRole *panelModel() const { return m_panelModel; }
    PresetModelRole *presetModel() const { return m_presetModel; }
    ViewportRectConstrainer *viewportConstrainer() const { return m_viewportConstrainer; }
    ActiveAreaRectConstrainer *activeAreaConstrainer() const { return m_activeAreaConstrainer; }
    MaskRectConstrainer *maskConstrainer() const { return m_maskConstrainer; }
    EmailSettingsModel *emailSettingsModel() const { return m_emailSettingsModel; }

protected:
    // An empty definition ends the process (fatal error report). Without models nothing is made.
    PlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                          PlatformModelFactory &factory, std::shared_ptr<const PlatformDefinition> definition,
                          QObject *parent);

    // Inserts or replaces; does not take ownership.
    void registerPropertyModel(int id, AbstractPropertyModel *model);

    // The models every pipeline has, in this order: test pattern, fallback frame, freeze,
    // blackout, system colour with its proxy, output and live control.
    void createSharedPipelineModels(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                                    ColourProxyModelRole *&systemColourProxy);
    // Ids 17 to 23 with them.
    void registerSharedPipelineModels(ColourProxyModelRole *systemColourProxy);
    // The test pattern tile (with its lists), freeze, blackout, global colour, network and control.
    void bindSharedTiles(TestPatternTile &testPattern, FreezeTile &freeze, BlackoutTile &blackout,
                         GlobalColourTile &globalColour, NetworkTile &network, ControlTile &control,
                         ColourProxyModelRole *systemColourProxy);
    // The refreshes at project opening: the shared models, in the order of their creation.
    void refreshSharedPipelineModels(ColourProxyModelRole *systemColourProxy);
    // Their project-closed steps: test pattern, system colour with its proxy, output.
    void closeSharedPipelineModels(ColourProxyModelRole *systemColourProxy);
    // "Override": the test pattern tile, then freeze and blackout unless the variant flag is set.
    PipelineTileGroup overrideGroup(const PipelineTile &testPattern, const PipelineTile &freeze,
                                    const PipelineTile &blackout) const;

    // The platform's steps after the common work of the change operations.
    virtual void configuredFixturesChanged(const Archive::ObjectChangeSignal &change);
    virtual void framesChanged(const Archive::ArrayChangeSignal &change);
    virtual void ipControlProfileChanged(const Archive::ObjectChangeSignal &change);
    virtual void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void liveControlStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void outputColorimetryStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void projectPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void testPatternPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void videoModeStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void videoPipelineStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void fallbackFrameChanged(const Archive::ObjectChangeSignal &change);
    virtual void cameraStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void projectOpened();
    virtual void projectClosed();
    virtual void panelsChanged(const PanelChanges &changes);
    virtual void videoInputsChanged(const Archive::ArrayChangeSignal &change);
    virtual void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void activePresetChanged(const Archive::ObjectChangeSignal &change);
    virtual void failoverNetworkStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void failoverPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void liveControlProfileChanged(const Archive::ObjectChangeSignal &change);
    virtual void videoPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void videoTimingStateChanged(const Archive::ObjectChangeSignal &change);
    virtual void colourLutDataChanged(const Archive::ArrayChangeSignal &change);
    virtual void panelOutputStateChanged(const Archive::ObjectChangeSignal &change);

    // Filled by the subclasses.
    BlackoutModelRole *m_blackoutModel = nullptr;
    FreezeModelRole *m_freezeModel = nullptr;
    ColourModelRole *m_systemColourModel = nullptr;
    LiveControlModelRole *m_liveControlModel = nullptr;
    OutputModelRole *m_outputModel = nullptr;
    ProcessorStatusPropertyModel *m_processorStatusModel = nullptr;
    TestPatternModelRole *m_testPatternModel = nullptr;
    FallbackFrameModelRole *m_fallbackFrameModel = nullptr;

private:
    NetworkTopologyScene *m_networkTopologyScene = nullptr;
    FrameModelRole *m_framePropertyModel = nullptr;
    FrameUserNumberModel *m_frameUserNumberModel = nullptr;
    std::map<int, AbstractPropertyModel *> m_registry;
    GenlockFrameRateModel *m_genlockFrameRateModel = nullptr;
    GenlockFrameRateProxyModel *m_genlockFrameRateProxyModel = nullptr;
    LayerModelRole *m_layerPropertyModel = nullptr;
    LiveControlProfileModel *m_liveControlProfileList = nullptr;
    ParameterModel *m_parameterModel = nullptr;
    TestPatternModel *m_testPatternList = nullptr;
    FrameStoreModel *m_frameStoreModel = nullptr;
    VideoInputModel *m_videoInputList = nullptr;
    VideoInputProxyModel *m_videoInputProxy = nullptr;
    VideoInputSelectionModel *m_videoInputSelection = nullptr;
    FixtureTemplateModel *m_fixtureTemplateList = nullptr;
    FixtureErrorModel *m_fixtureErrors = nullptr;
    InputColourSpaceTargetsLayerRole *m_inputColourSpaceTargets = nullptr;
    OutputColourSpaceTargetsLayerRole *m_outputColourSpaceTargets = nullptr;
    SpectrelGamutTrianglesLayerRole *m_gamutTriangles = nullptr;
    PanelModel *m_panelList = nullptr;
    PanelFilterModel *m_panelFilter = nullptr;
    PanelSelectionModel *m_panelSelection = nullptr;
    PanelErrorModel *m_panelErrors = nullptr;
    CombinedPanelErrorModel *m_combinedPanelErrors = nullptr;
    CanvasModelRole *m_canvasModel = nullptr;
    ColourModelRole *m_colourOverrideModel = nullptr;
    ColourProxyModelRole *m_colourOverrideProxy = nullptr;
    FixtureModelRole *m_fixtureModel = nullptr;
    GroupModelRole *m_groupModel = nullptr;
    GroupProxyModelRole *m_groupProxy = nullptr;
    InputColourSpaceModelRole *m_inputColourSpaceModel = nullptr;
    OutputColourSpaceModelRole *m_outputColourSpaceModel = nullptr;
    OverridesModelRole *m_overridesModel = nullptr;
    PanelModelRole *m_panelModel = nullptr;
    PresetModelRole *m_presetModel = nullptr;
    ViewportRectConstrainer *m_viewportConstrainer = nullptr;
    ActiveAreaRectConstrainer *m_activeAreaConstrainer = nullptr;
    MaskRectConstrainer *m_maskConstrainer = nullptr;
    EmailSettingsModel *m_emailSettingsModel = nullptr;
    bool m_variant;
    bool m_modelsEnabled;
    std::shared_ptr<const PlatformDefinition> m_definition;
    // From the preset editor to the frame store model while a project is open.
    QMetaObject::Connection m_inputLockConnection;
};
