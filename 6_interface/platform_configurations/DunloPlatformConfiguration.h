#pragma once
// The platform configuration of the Dunlo (model 1): one DVI input {1, 0} with its select action
// hidden; the scaler, which low latency disables; test pattern, freeze and blackout; global colour
// and the panel network; control. Main thread only.

#include "platform_configurations/TavikPlatformConfiguration.h"

class DunloPlatformConfiguration : public TavikPlatformConfiguration
{
    Q_OBJECT

public:
    DunloPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, QObject *parent = nullptr);
    ~DunloPlatformConfiguration() override;

    std::vector<PipelineTileGroup> getPipelineTileGroups() const override;

protected:
    void projectOpened() override;
    void projectClosed() override;
    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &change) override;

private:
    ScalerTile m_scalerTile;
    ScalerModelRole *m_scalerModel = nullptr;
    ScalerProxyModelRole *m_scalerProxy = nullptr;
};
