#pragma once
// The platform configuration of the units on the Nerin FPGA board (Orlen, Varro): two video
// inputs, SDI A {2, 0} and HDMI {6, 0}; then scaler, colour replace, colour correction, colour
// curves and 3D LUT; test pattern, freeze and blackout overrides; global colour, the panel-network
// output and the camera stage; a control tile in the system group (Varro adds its failover tile).
// Its tiles are members, built before its models and destroyed first. Only its two subclasses
// make it. Main thread only.

#include "platform_configurations/PlatformConfiguration.h"

#include "pipeline_tiles/PipelineTiles.h"

class QActionGroup;

class NerinPlatformConfiguration : public PlatformConfiguration
{
    Q_OBJECT

public:
    ~NerinPlatformConfiguration() override;

    // "Inputs", "Processing", "Override" (freeze and blackout only without the variant flag) and
    // "Output", translated when read.
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override;
    // "System": the failover tile first when the platform has processor redundancy, then control.
    PipelineTileGroup getPipelineSystemGroup() const override;
    VideoInputModelRole *videoInputPropertyModel(const VideoInputKey &key) const override;
    void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    ColourCurveModelRole *colourCurveModel() const override;
    PipelineTile *videoInputTile(const VideoInputKey &key) const override;
    virtual PipelineTile *failoverTile() const;

    // The exclusive group of the two select actions; null without models.
    QActionGroup *inputActionGroup() const { return m_inputActionGroup; }

protected:
    NerinPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, std::shared_ptr<const PlatformDefinition> definition,
                               QObject *parent);

    // Both subclass constructors run it once their own tiles stand: the processor status model
    // always, the pipeline's models with their registry entries, tile bindings and input actions
    // only with models.
    void createPlatformModels(const ZentavoAppEngine &engine, PlatformModelFactory &factory);

    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;
    void projectOpened() override;
    void projectClosed() override;
    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &change) override;
    void colourLutDataChanged(const Archive::ArrayChangeSignal &change) override;
    void panelOutputStateChanged(const Archive::ObjectChangeSignal &change) override;

private:
    QActionGroup *m_inputActionGroup = nullptr;
    VideoInputTile m_sdiATile;
    VideoInputTile m_hdmiTile;
    ScalerTile m_scalerTile;
    ColourReplaceTile m_colourReplaceTile;
    ColourCorrectTile m_colourCorrectTile;
    ColourCurvesTile m_colourCurvesTile;
    ColourLutTile m_colourLutTile;
    TestPatternTile m_testPatternTile;
    FreezeTile m_freezeTile;
    BlackoutTile m_blackoutTile;
    GlobalColourTile m_globalColourTile;
    NetworkTile m_networkTile;
    ControlTile m_controlTile;
    CameraTile m_cameraTile;
    VideoInputModelRole *m_sdiAModel = nullptr;
    VideoInputModelRole *m_hdmiModel = nullptr;
    VideoInputProxyModelRole *m_sdiAProxy = nullptr;
    VideoInputProxyModelRole *m_hdmiProxy = nullptr;
    ScalerModelRole *m_scalerModel = nullptr;
    ScalerProxyModelRole *m_scalerProxy = nullptr;
    ColourReplaceModelRole *m_colourReplaceModel = nullptr;
    ColourCorrectionModelRole *m_colourCorrectionModel = nullptr;
    ColourCurvesModelRole *m_colourCurvesModel = nullptr;
    ColourLutModelRole *m_colourLutModel = nullptr;
    HiddenMarkerGlobalModelRole *m_hiddenMarkerGlobalModel = nullptr;
    HiddenMarkerOverrideModelRole *m_hiddenMarkerOverrideModel = nullptr;
    ColourProxyModelRole *m_systemColourProxy = nullptr;
    ColourCurveModelRole *m_colourCurveModel = nullptr;
};
