#pragma once
// The platform configuration of the Ferro (model 2): one DVI input {1, 0} with its select action
// hidden; test pattern, freeze and blackout; global colour and the panel network; control. No
// processing stage, so low latency changes no tile. Main thread only.

#include "platform_configurations/TavikPlatformConfiguration.h"

class FerroPlatformConfiguration : public TavikPlatformConfiguration
{
    Q_OBJECT

public:
    FerroPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, QObject *parent = nullptr);
    ~FerroPlatformConfiguration() override;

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
};
