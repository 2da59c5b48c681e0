#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QtGlobal>

#include <optional>

// Project-wide settings of buttons, redundant loops and the blackout fade (array 0, object 14).
class ProjectProperties : public StandInObject<ProjectProperties, 321>
{
public:
    static constexpr const char *className = "ProjectProperties";

    quint8 testPattern = 7;
    bool buttonsEnabled = true;
    quint32 freezeButtonBehaviour = 0;
    std::optional<quint32> freezeButtonFrame;
    quint32 redundantNetworkLoops = 0;
    quint8 blackoutFadeTime = 2;
};
