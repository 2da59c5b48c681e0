#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QtGlobal>

// One colour calibration bank of a panel type.
struct ColCalEntry : StandInValue<ColCalEntry, 148>
{
    static constexpr const char *className = "ColCalEntry";

    quint32 id = 0xFFFFFFFF;
    QString name;
    qint32 scope = 0;
    qint32 type = 0;
    bool hasMlcData = false;
};
