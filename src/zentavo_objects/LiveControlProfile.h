#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/StandInObject.h"

// The project's live-control profile (array 0, object 3): a template with its DMX source and targets.
class LiveControlProfile : public StandInObject<LiveControlProfile, 117>, public LiveControlProfileTemplate
{
public:
    static constexpr const char *className = "LiveControlProfile";
    using StandInObject::read;
    using StandInObject::staticTypeId;
    using StandInObject::typeId;
    using StandInObject::write;
};
