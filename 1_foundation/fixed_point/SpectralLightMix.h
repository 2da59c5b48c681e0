#pragma once
// The whole spectral-light mixing of one panel for one colour, as the spectral preview runs it:
// the inputs enter the formats of the panels' arithmetic, the first stage splits the colour into
// four levels and the second stage turns them into the four drive levels. Pure function; any
// thread may call.

#include "fixed_point/FourChannels.h"

struct SpectralLightInputs
{
    // Red, green and blue display levels (0 to 255), each divided by 128.
    std::array<double, 3> colour{};
    // From the panel's spectral parameter block: the fourth-channel gains (how much of each
    // colour channel one unit of the fourth emitter stands for), the three lift coefficients and
    // the four luminance weights (red, green, blue, fourth).
    std::array<double, 3> gains{};
    std::array<double, 3> liftCoefficients{};
    std::array<double, 4> luminanceWeights{};
    // From the spectral light settings that apply to the panel.
    bool spectralBalanceEnabled = false;
    std::array<double, 3> spectralBalancePercent{};
    double spectralPreferencePercent = 100.0;
    double spectralBoost = 1.0;
};

// The four drive levels (red, green, blue, fourth), UQ0.27, each from 0 up to just below 1.
FourChannels spectralLightDrives(const SpectralLightInputs &inputs);
