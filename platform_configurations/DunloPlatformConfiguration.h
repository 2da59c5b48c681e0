/*
 * Holds its tiles by value and its models as plain pointers filled by the constructor. The public
 * getters hand out tiles and the DVI model, while the protected overrides carry project and
 * archive changes to the models.
 */
#pragma once
// The platform configuration of the Dunlo (model 1): one DVI input {1, 0} with its select action
// hidden; the scaler, which low latency disables; test pattern, freeze and blackout; global colour
// and the panel network; control. Main thread only.

#include "platform_configurations/PlatformConfiguration.h"

#include "appengine/pipeline/PipelineTiles.h"

class DunloPlatformConfiguration : public PlatformConfiguration
{
    Q_OBJECT

public:
    DunloPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, QObject *parent = nullptr);
    ~DunloPlatformConfiguration() override;

    std::vector<PipelineTileGroup> getPipelineTileGroups() const override;
    PipelineTileGroup getPipelineSystemGroup() const override;
    VideoInputPropertyModel *videoInputPropertyModel(const VideoInputKey &key) const override;
    PipelineTile *videoInputTile(const VideoInputKey &key) const override;

protected:
    // These overrides rely on the model pointers being set, so they belong to a configuration with
    // models enabled.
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
    // The getters return pointers to these members, so a caller must not keep them beyond the life
    // of this object.
    VideoInputTile m_dviTile;
    ScalerTile m_scalerTile;
    TestPatternTile m_testPatternTile;
    FreezeTile m_freezeTile;
    BlackoutTile m_blackoutTile;
    GlobalColourTile m_globalColourTile;
    NetworkTile m_networkTile;
    ControlTile m_controlTile;
    // These stay null when models are disabled. The defaulted destructor does not delete them.
    VideoInputPropertyModel *m_dviModel = nullptr;
    VideoInputProxyPropertyModel *m_dviProxy = nullptr;
    ScalerPropertyModel *m_scalerModel = nullptr;
    ScalerProxyPropertyModel *m_scalerProxy = nullptr;
    // Set by createSharedPipelineModels through its argument, unlike the four above, which are
    // assigned directly from the factory.
    SystemColourProxyPropertyModel *m_systemColourProxy = nullptr;
};
