#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QtGlobal>

#include <limits>

// The live value of one live-control parameter (control array, array 5).
class LiveControlValue : public StandInObject<LiveControlValue, 111>
{
public:
    static constexpr const char *className = "LiveControlValue";

    quint8 code = 31;
    quint8 target = 3;
    VideoInputKey videoInputKey;
    quint32 group = 0xFFFFFFFF;
    double value = std::numeric_limits<double>::infinity();
};
