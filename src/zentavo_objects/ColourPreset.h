#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/StandInValue.h"
#include "zentavo_objects/VeridelParameters.h"

#include <QtGlobal>

#include <map>

// The colour settings of a preset, globally and per group and fixture.
struct ColourPreset : StandInValue<ColourPreset, 104>
{
    static constexpr const char *className = "ColourPreset";

    ColourParameters parameters;
    VeridelParameters veridel;
    ColourGains gains;
    ColourReplace replace;
    ColourCorrection correction;
    ColourCurves curves;
    ColourLut lut;
    std::map<quint32, ColourParameters> groupParameters;
    std::map<quint32, ColourGains> groupGains;
    std::map<quint32, VeridelParameters> groupVeridel;
    std::map<quint32, ColourGains> fixtureGains;
};
