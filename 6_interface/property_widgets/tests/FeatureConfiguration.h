#pragma once
// A configuration for the panel tests without models of its own: a Varro definition with a given
// feature word, and one given model under an id.

#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include <memory>

namespace panel_testing {

class FeatureConfiguration : public PlatformConfiguration
{
public:
    FeatureConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, quint64 features, int id,
                         AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, definitionWith(features), nullptr)
    {
        registerPropertyModel(id, model);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }

private:
    static std::shared_ptr<const PlatformDefinition> definitionWith(quint64 features)
    {
        auto definition = std::make_shared<VarroPlatformDefinition>();
        definition->features = features;
        return definition;
    }
};

} // namespace panel_testing
