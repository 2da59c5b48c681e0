#pragma once
// The platform configuration of the model in use, as far as its users need it so far: the
// definition of the hardware model it was made for. Shared by those that read it.

#include "platform_configurations/PlatformDefinition.h"

#include <memory>

class PlatformConfiguration
{
public:
    explicit PlatformConfiguration(std::shared_ptr<const PlatformDefinition> definition)
        : m_definition(std::move(definition))
    { }

    // Null only when the configuration was made without one.
    const std::shared_ptr<const PlatformDefinition> &platformDefinition() const { return m_definition; }

private:
    std::shared_ptr<const PlatformDefinition> m_definition;
};
