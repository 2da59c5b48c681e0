#pragma once
// The 3D look-up table of the output: the chain of colour correctors sampled on a 17 x 17 x 17
// lattice and written into the FPGA at 0x4000000000000000 in one DMA transfer. Entry (r, g, b),
// each 0 to 16, sits at index r x 289 + g x 17 + b (blue fastest) as a little-endian u64
// (R << 48) | (G << 32) | (B << 16) of 12-bit values; the low 16 bits are 0.
//
// Threads: the panel processor's thread; the transfer holds the DMA handles' own mutex.

#include "hardware/DmaHandle.h"
#include "zentavo_objects/ColourCorrector.h"

#include <cstdint>

namespace Hardware {

constexpr int Lut3dPoints = 17;
constexpr int Lut3dEntries = Lut3dPoints * Lut3dPoints * Lut3dPoints; // 4,913
constexpr uint32_t Lut3dBytes = Lut3dEntries * 8; // 39,304
constexpr uint64_t Lut3dDeviceAddress = 0x4000000000000000ull;

// The colour of one lattice point: each corrector in order, then every channel clamped to [0, 1].
Rgbf applyColourCorrectors(const ColourCorrectorList &chain, const Rgbf &input);
// The entry of a corrected colour: round(4095 x channel), half away from zero.
uint64_t lut3dEntry(const Rgbf &colour);
// All entries of the chain, in lattice order.
void fillLut3d(const ColourCorrectorList &chain, uint64_t *entries);

class Lut3dUpload
{
public:
    // The buffer of Lut3dBytes rounded up to whole pages, kept for every later upload.
    bool allocateLut3dBuffer();
    // Fills the buffer from the chain and transfers the whole of it; false when the buffer is not
    // allocated or the transfer is refused.
    bool uploadLut3d(const ColourCorrectorList &chain);

    const DmaHandle &buffer() const { return m_dma; }

private:
    DmaHandle m_dma;
};

} // namespace Hardware
