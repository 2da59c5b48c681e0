#pragma once
// A configuration of a real platform definition for the network panel tests: a given model as the
// output model (22), the network editor id and, where asked, the camera editor id, both registered
// without a model as the platform configurations register them.

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"

#include <memory>
#include <utility>
#include <vector>

namespace panel_testing {

class OutputModelConfiguration : public PlatformConfiguration
{
public:
    OutputModelConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                             std::shared_ptr<const PlatformDefinition> definition, AbstractPropertyModel *output,
                             bool camera)
        : PlatformConfiguration(false, false, engine, factory, std::move(definition), nullptr)
    {
        registerPropertyModel(PropertyIds::Output, output);
        registerPropertyModel(PropertyIds::Network, nullptr);
        if (camera)
            registerPropertyModel(PropertyIds::Camera, nullptr);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

} // namespace panel_testing
