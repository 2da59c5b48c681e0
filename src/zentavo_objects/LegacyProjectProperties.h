#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QColor>
#include <QtGlobal>

// Project settings of old projects, taken over by their successors when loaded.
class LegacyProjectProperties : public StandInObject<LegacyProjectProperties, 137>
{
public:
    static constexpr const char *className = "LegacyProjectProperties";

    quint8 testPattern = 7;
    bool droppedFlag = true;
    quint8 projectByte = 0;
    quint8 patternByte = 2;
    bool patternFlag = true;
    QColor colour1 = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor colour2 = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor colour3 = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    quint32 patternValue = 1;
    quint32 projectFlags = 0;
    quint8 projectLastByte = 2;
};
