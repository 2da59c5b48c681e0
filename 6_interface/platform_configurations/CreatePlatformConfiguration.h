#pragma once
// The platform configuration of a model id: 0 Casko, 1 Dunlo, 2 Ferro, 3 Varro, 6 Orlen; none for
// any other id. Main thread.

#include "platform_configurations/PlatformConfiguration.h"

#include <memory>

std::shared_ptr<PlatformConfiguration> createPlatformConfiguration(quint32 modelId, bool variant, bool modelsEnabled,
                                                                   const ZentavoAppEngine &engine,
                                                                   PlatformModelFactory &factory);
