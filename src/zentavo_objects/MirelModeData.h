#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QtGlobal>

// The settings of the seam and module adjustment mode (array 0, object 5).
class MirelModeData : public StandInObject<MirelModeData, 136>
{
public:
    static constexpr const char *className = "MirelModeData";

    bool seamCorrectionEnabled = true;
    bool moduleCmsEnabled = true;
    bool hideAdjustments = true;
    bool fineControls = false;
    qint32 selectionMask = 60;
};
