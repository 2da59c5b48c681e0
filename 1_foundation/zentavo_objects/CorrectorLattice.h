#pragma once
// The sampling of a corrector list on the 17 x 17 x 17 lattice that the video hardware's colour
// table holds (steps of 1/16 per channel): every point goes through the correctors in list order
// and the result is clamped to 0 to 1 (NaN to 0). Runs on the calling thread; the list must not
// be used elsewhere meanwhile.

#include "zentavo_objects/ColourCorrector.h"

#include <vector>

constexpr int CorrectorLatticeSize = 17;

// The colour after every corrector of the list, unclamped; the input itself for an empty list.
Rgbf applyColourCorrectors(const ColourCorrectorList &list, const Rgbf &in);

// 17³ colours, red slowest and blue fastest: entry (r * 17 + g) * 17 + b is the point
// (r, g, b) / 16.
std::vector<Rgbf> sampleCorrectorLattice(const ColourCorrectorList &list);
