#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QRect>

// The rectangle the FPGA video pipeline reports (misc_state array 9, object 10).
class VideoPipelineState : public StandInObject<VideoPipelineState, 181>
{
public:
    static constexpr const char *className = "VideoPipelineState";

    QRect area;
};
