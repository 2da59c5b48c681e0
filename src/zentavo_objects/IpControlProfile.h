#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QtGlobal>

// Control over IP and the ports shown to the user (array 0, object 12).
class IpControlProfile : public StandInObject<IpControlProfile, 241>
{
public:
    static constexpr const char *className = "IpControlProfile";

    bool enabled = false;
    quint16 telnetPort = 23;
    quint16 webPort = 80;
};
