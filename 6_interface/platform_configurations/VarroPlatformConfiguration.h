#pragma once
// The platform configuration of the Varro (model 3): the Nerin pipeline with its own definition,
// and the processor redundancy (failover) tile and model. Main thread only.

#include "platform_configurations/NerinPlatformConfiguration.h"

class VarroPlatformConfiguration : public NerinPlatformConfiguration
{
    Q_OBJECT

public:
    VarroPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, QObject *parent = nullptr);
    ~VarroPlatformConfiguration() override;

    PipelineTile *failoverTile() const override;

protected:
    void projectOpened() override;
    void projectClosed() override;
    void failoverNetworkStateChanged(const Archive::ObjectChangeSignal &change) override;
    void failoverPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

private:
    FailoverTile m_failoverTile;
    FailoverModelRole *m_failoverModel = nullptr;
};
