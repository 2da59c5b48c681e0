/*
 * Runs a colour through a list of correctors and samples that chain on a regular RGB grid.
 */
#include "zentavo_objects/CorrectorLattice.h"

#include "zentavo_objects/CorrectorColour.h"

Rgbf applyColourCorrectors(const ColourCorrectorList &list, const Rgbf &in)
{
    Rgbf colour = in;
    // Each corrector gets the previous one's unclamped result, so list order matters; an empty
    // list returns the input.
    for (const auto &corrector : list) {
        Rgbf next;
        corrector->apply(colour, next);
        colour = next;
    }
    return colour;
}

std::vector<Rgbf> sampleCorrectorLattice(const ColourCorrectorList &list)
{
    constexpr float Step = 1.0f / float(CorrectorLatticeSize - 1);
    std::vector<Rgbf> lattice;
    lattice.reserve(CorrectorLatticeSize * CorrectorLatticeSize * CorrectorLatticeSize);
    // Blue runs fastest, so entry (r, g, b) lies at (r * size + g) * size + b.
    for (int r = 0; r < CorrectorLatticeSize; ++r)
        for (int g = 0; g < CorrectorLatticeSize; ++g)
            for (int b = 0; b < CorrectorLatticeSize; ++b)
                lattice.push_back(
                    CorrectorColour::clampUnit(applyColourCorrectors(list, {r * Step, g * Step, b * Step})));
    return lattice;
}
