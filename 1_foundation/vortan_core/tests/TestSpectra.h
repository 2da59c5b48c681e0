#pragma once

#include "vortan_core/ColourScience.h"

#include <limits>

// Values shared by the colour science tests.

inline const double inf = std::numeric_limits<double>::infinity();

// The black-body spectrum of 6500 K, built once.
inline const Spectrum &white6500()
{
    static const Spectrum white = [] {
        Spectrum s;
        makeBlackBodySpectrum(s, 6500);
        return s;
    }();
    return white;
}
