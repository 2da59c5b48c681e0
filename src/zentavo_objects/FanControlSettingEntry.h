#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QtGlobal>

// One fan control setting of a panel type.
struct FanControlSettingEntry : StandInValue<FanControlSettingEntry, 283>
{
    static constexpr const char *className = "FanControlSettingEntry";

    quint32 id = 0xFF;
    QString name;
};
