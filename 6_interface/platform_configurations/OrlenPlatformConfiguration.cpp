/*
 * Hands the Nerin base a newly made Orlen definition, then runs the model creation step from its
 * own constructor body, when the base and its tile members already exist.
 */
#include "platform_configurations/OrlenPlatformConfiguration.h"

#include "platform_definitions/OrlenPlatformDefinition.h"

OrlenPlatformConfiguration::OrlenPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : NerinPlatformConfiguration(variant, modelsEnabled, engine, factory,
                                 std::make_shared<const OrlenPlatformDefinition>(), parent)
{
    createPlatformModels(engine, factory);
}

OrlenPlatformConfiguration::~OrlenPlatformConfiguration() = default;
