/*
 * Turns a model id into the configuration object for that model. The id is cast to PlatformType
 * and the matching class is built with the caller's arguments unchanged; the result is shared, and
 * null means that the id has no configuration.
 */
#include "platform_configurations/CreatePlatformConfiguration.h"

#include "platform_configurations/CaskoPlatformConfiguration.h"
#include "platform_configurations/DunloPlatformConfiguration.h"
#include "platform_configurations/FerroPlatformConfiguration.h"
#include "platform_configurations/OrlenPlatformConfiguration.h"
#include "platform_configurations/VarroPlatformConfiguration.h"

std::shared_ptr<PlatformConfiguration> createPlatformConfiguration(quint32 modelId, bool variant, bool modelsEnabled,
                                                                   const ZentavoAppEngine &engine,
                                                                   PlatformModelFactory &factory)
{
    // There is no default label, so an id without a case leaves the switch and reaches the final
    // return: 6 builds the Orlen configuration, 4 gives null. A new PlatformType enumerator needs
    // its own case here, or it ends in null as well.
    switch (PlatformType(modelId)) {
    case PlatformType::Casko:
        return std::make_shared<CaskoPlatformConfiguration>(variant, modelsEnabled, engine, factory);
    case PlatformType::Dunlo:
        return std::make_shared<DunloPlatformConfiguration>(variant, modelsEnabled, engine, factory);
    case PlatformType::Ferro:
        return std::make_shared<FerroPlatformConfiguration>(variant, modelsEnabled, engine, factory);
    case PlatformType::Varro:
        return std::make_shared<VarroPlatformConfiguration>(variant, modelsEnabled, engine, factory);
    case PlatformType::Orlen:
        return std::make_shared<OrlenPlatformConfiguration>(variant, modelsEnabled, engine, factory);
    case PlatformType::PC:
        break; // no configuration of its own
    }
    return nullptr;
}
