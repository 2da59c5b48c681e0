#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

// How the fixtures of a project use one template key.
struct TemplateUsage : StandInValue<TemplateUsage, 171>
{
    static constexpr const char *className = "TemplateUsage";

    quint32 templateObjectId = 0xFFFFFFFF;
    quint32 useCount = 0;
    double horizontalPitch = 0.0;
    double verticalPitch = 0.0;
};

// Which templates the fixtures of the project use (usage_tracker array 11, object 1).
class FixtureUsageTracker : public StandInObject<FixtureUsageTracker, 142>
{
public:
    static constexpr const char *className = "FixtureUsageTracker";
};
