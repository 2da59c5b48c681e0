#pragma once
// The constant tables of the colour code: the colour-matching functions at the samples of a
// Spectrum, and the isotemperature lines of the black-body locus for the temperature fit. Shared,
// read-only data; any thread may read.

#include "vortan_core/CieXyz.h"
#include "vortan_core/Spectrum.h"

#include <array>

// x-bar, y-bar and z-bar (in X, Y and Z) of each sample's wavelength. y-bar peaks at 0.999445 at
// 556 nm; z-bar is 0 from 564 nm on.
const std::array<CieXyz, SpectrumSampleCount> &colourMatchingTable();

struct IsotemperatureRow
{
    // A point of the black-body locus, the unit direction of the isotemperature line through it,
    // and its reciprocal temperature in 1/K.
    double x, y, dx, dy, reciprocalTemperature;
};
constexpr int IsotemperatureRowCount = 32;
// Rows 1 to 30: 1/T = 1e-5 ... 1e-4 in steps of 1e-5, then 1.25e-4 ... 6e-4 in steps of 2.5e-5.
// Rows 0 and 31 close the two ends.
const std::array<IsotemperatureRow, IsotemperatureRowCount> &isotemperatureTable();
