#include "hardware/Lut3dUpload.h"

#include "hardware/WholePages.h"

#include "zentavo_objects/CorrectorLattice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Hardware {

Rgbf applyColourCorrectors(const ColourCorrectorList &chain, const Rgbf &input)
{
    Rgbf colour = input;
    Rgbf next;
    for (const auto &corrector : chain) {
        if (!corrector)
            continue;
        corrector->apply(colour, next);
        colour = next;
    }
    // NaN fails both comparisons of std::clamp's order; it is taken as 0.
    const auto clamp = [](float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; };
    return {clamp(colour.red), clamp(colour.green), clamp(colour.blue)};
}

uint64_t lut3dEntry(const Rgbf &colour)
{
    const auto code = [](float value) { return uint64_t(std::lround(4095.0 * double(value))) & 0xFFF; };
    return code(colour.red) << 48 | code(colour.green) << 32 | code(colour.blue) << 16;
}

void fillLut3d(const ColourCorrectorList &chain, uint64_t *entries)
{
    static_assert(Lut3dPoints == CorrectorLatticeSize, "the table is the correctors' lattice");
    // The lattice stage by stage, as the correctors sample it fastest; the chain's empty places
    // are skipped.
    ColourCorrectorList correctors;
    for (const auto &corrector : chain)
        if (corrector)
            correctors.push_back(corrector);
    const std::vector<Rgbf> lattice = sampleCorrectorLattice(correctors);
    for (int index = 0; index < Lut3dEntries; ++index)
        entries[index] = lut3dEntry(lattice[size_t(index)]);
}

bool Lut3dUpload::allocateLut3dBuffer()
{
    return m_dma.isOpen() || m_dma.open(wholePages(Lut3dBytes));
}

bool Lut3dUpload::uploadLut3d(const ColourCorrectorList &chain)
{
    if (!m_dma.isOpen() || !m_dma.buffer())
        return false;
    static_assert(sizeof(uint64_t) == 8, "entries are 8 bytes");
    // The buffer is page-aligned, and the FPGA reads the entries little-endian as the host is.
    fillLut3d(chain, reinterpret_cast<uint64_t *>(m_dma.buffer()));
    return m_dma.writeToDevice(m_dma.size(), 0, Lut3dDeviceAddress);
}

} // namespace Hardware
