#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

#include <vector>

// The processor side of the panel network as the hardware sees it (misc_state array 9, object 3).
class PanelNetworkState : public StandInObject<PanelNetworkState, 126>
{
public:
    // The state of one trunk of the panel network.
    struct TrunkState : StandInValue<TrunkState, 341>
    {
        static constexpr const char *className = "PanelNetworkState::TrunkState";

        bool linkUp = false;
        quint32 distributionMode = 0;
        bool autodetect = true;
    };

    static constexpr const char *className = "PanelNetworkState";

    std::vector<TrunkState> trunks;
};
