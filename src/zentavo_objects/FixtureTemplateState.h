#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/StandInObject.h"

// Per-project state of one fixture template key (fixture_template_state array, array 14).
class FixtureTemplateState : public StandInObject<FixtureTemplateState, 214>
{
public:
    static constexpr const char *className = "FixtureTemplateState";

    FixTemplateKey key;
};
