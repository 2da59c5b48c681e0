#include "zentavo_objects/CorrectorLattice.h"

#include "zentavo_objects/CorrectorColour.h"

Rgbf applyColourCorrectors(const ColourCorrectorList &list, const Rgbf &in)
{
    Rgbf colour = in;
    for (const auto &corrector : list) {
        Rgbf next;
        corrector->apply(colour, next);
        colour = next;
    }
    return colour;
}

std::vector<Rgbf> sampleCorrectorLattice(const ColourCorrectorList &list)
{
    constexpr int N = CorrectorLatticeSize;
    constexpr float Step = 1.0f / float(N - 1);
    constexpr size_t Points = N * N * N;
    // The points are corrected red fastest, the order of a 3D table's entries, so that
    // neighbouring points read neighbouring entries; stage by stage over all of them, so that each
    // corrector's loop runs without a virtual call per point and what one point's work shares
    // with the next stays at hand.
    std::vector<Rgbf> work;
    work.reserve(Points);
    for (int b = 0; b < N; ++b)
        for (int g = 0; g < N; ++g)
            for (int r = 0; r < N; ++r)
                work.push_back({r * Step, g * Step, b * Step});
    std::vector<Rgbf> next(list.empty() ? 0 : Points);
    for (const auto &corrector : list) {
        corrector->applyAll(work.data(), next.data(), Points);
        work.swap(next);
    }
    std::vector<Rgbf> lattice(Points);
    for (int b = 0; b < N; ++b)
        for (int g = 0; g < N; ++g)
            for (int r = 0; r < N; ++r)
                lattice[size_t((r * N + g) * N + b)] = CorrectorColour::clampUnit(work[size_t((b * N + g) * N + r)]);
    return lattice;
}
