#pragma once
// The Orlen processing unit (model 6, product type 9): the Brisal definition under its model
// number. Immutable; any thread.

#include "platform_definitions/BrisalPlatformDefinition.h"

class OrlenPlatformDefinition : public BrisalPlatformDefinition
{
public:
    OrlenPlatformDefinition() = default;

    PlatformType platformType() const override { return PlatformType::Orlen; }
};
