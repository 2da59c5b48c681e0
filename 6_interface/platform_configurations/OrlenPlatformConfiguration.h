#pragma once
// The platform configuration of the Orlen (model 6): the Nerin pipeline with its own definition,
// shared for the configuration's lifetime. Main thread only.

#include "platform_configurations/NerinPlatformConfiguration.h"

class OrlenPlatformConfiguration : public NerinPlatformConfiguration
{
    Q_OBJECT

public:
    OrlenPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, QObject *parent = nullptr);
    ~OrlenPlatformConfiguration() override;
};
