#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/DefaultChromaticities.h"
#include "zentavo_objects/StandInValue.h"

#include <QPointF>
#include <QtGlobal>

namespace Spectrel {

// A colour-space target: the standard or custom gamut and white point wanted, with the resulting coordinates.
struct Targets : StandInValue<Targets, 216>
{
    static constexpr const char *className = "Spectrel::Targets";

    quint8 gamut = 3;
    quint8 redMode = 3;
    quint8 greenMode = 3;
    quint8 blueMode = 3;
    quint8 whiteMode = 1;
    QPointF red = defaultChromaticities::red;
    QPointF green = defaultChromaticities::green;
    QPointF blue = defaultChromaticities::blue;
    QPointF white = defaultChromaticities::white;
    quint16 temperature = 6500;
};

// The colour-space target of one video input.
struct InputTargets : StandInValue<InputTargets, 217, Targets>
{
    static constexpr const char *className = "Spectrel::InputTargets";

    bool extraFlag = false;
};

// The colour-space target of one fixture type, for which the gamut target 5 is the default.
struct OutputTargets : StandInValue<OutputTargets, 210, Targets>
{
    static constexpr const char *className = "Spectrel::OutputTargets";

    OutputTargets() { gamut = 5; }

    bool extraFlag = false;
};

} // namespace Spectrel
