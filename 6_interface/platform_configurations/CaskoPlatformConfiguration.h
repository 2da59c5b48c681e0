#pragma once
// The platform configuration of the Casko (model 0): DVI {1, 0}, SDI A {2, 0} and SDI B {2, 1}
// inputs with one exclusive group of select actions; scaler, colour replace and colour
// correction, which low latency disables; test pattern, freeze and blackout; global colour and the
// panel network; control. Its definition reports 6 outputs with the Ethernet expansion I/O card,
// else 4, as the processor status model tells at construction. Main thread only.

#include "platform_configurations/TavikPlatformConfiguration.h"

class CaskoPlatformDefinition;
class QActionGroup;

class CaskoPlatformConfiguration : public TavikPlatformConfiguration
{
    Q_OBJECT

public:
    CaskoPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, QObject *parent = nullptr);
    ~CaskoPlatformConfiguration() override;

    std::vector<PipelineTileGroup> getPipelineTileGroups() const override;
    // DVI 1; SDI with index 0 the SDI A model, any other index SDI B.
    VideoInputModelRole *videoInputPropertyModel(const VideoInputKey &key) const override;
    PipelineTile *videoInputTile(const VideoInputKey &key) const override;

    QActionGroup *inputActionGroup() const { return m_inputActionGroup; }

protected:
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

private:
    CaskoPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, std::shared_ptr<CaskoPlatformDefinition> definition,
                               QObject *parent);
    void applyLowLatency(bool active);

    QActionGroup *m_inputActionGroup = nullptr;
    VideoInputTile m_sdiATile;
    VideoInputTile m_sdiBTile;
    ScalerTile m_scalerTile;
    ColourReplaceTile m_colourReplaceTile;
    ColourCorrectTile m_colourCorrectTile;
    VideoInputModelRole *m_sdiAModel = nullptr;
    VideoInputModelRole *m_sdiBModel = nullptr;
    VideoInputProxyModelRole *m_sdiAProxy = nullptr;
    VideoInputProxyModelRole *m_sdiBProxy = nullptr;
    ScalerModelRole *m_scalerModel = nullptr;
    ScalerProxyModelRole *m_scalerProxy = nullptr;
    ColourReplaceModelRole *m_colourReplaceModel = nullptr;
    ColourCorrectionModelRole *m_colourCorrectionModel = nullptr;
};
