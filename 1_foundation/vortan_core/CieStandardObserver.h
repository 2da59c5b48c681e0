#pragma once
// The CIE 1931 2-degree standard observer: the colour-matching functions x-bar, y-bar and z-bar at
// 1 nm steps from 360 nm, as the CIE publishes them. The chromaticity picker draws its spectral
// locus from these rows. Constant data; any thread may read.

#include <array>

constexpr int CieObserverFirstWavelengthNm = 360;
// Rows 360 ... 699 nm: the visible locus up to where its chromaticity no longer moves.
constexpr int CieObserverRowCount = 340;

struct CieObserverTable
{
    std::array<double, CieObserverRowCount> xBar;
    std::array<double, CieObserverRowCount> yBar;
    std::array<double, CieObserverRowCount> zBar;
};

// Row i holds the wavelength CieObserverFirstWavelengthNm + i.
const CieObserverTable &cieStandardObserver1nm();
