#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QColor>
#include <QtGlobal>

// The settings of the processor's test patterns (array 0, object 15).
class TestPatternProperties : public StandInObject<TestPatternProperties, 322>
{
public:
    static constexpr const char *className = "TestPatternProperties";

    quint32 testPattern = 7;
    // HDR format of the patterns: 1 from input, 2 SDR, 3 PQ, 4 HLG.
    quint8 format = 2;
    bool coloursRestricted = true;
    QColor customColour = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor foregroundColour = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor backgroundColour = QColor::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    Qt::Orientation gradientOrientation = Qt::Horizontal;
};
