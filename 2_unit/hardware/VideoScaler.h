#pragma once
// The scaler (region 0, 0x4A400, 0x200 bytes): register 3 output width, 4 output height; the
// filter coefficients are written one phase at a time, 12 taps to registers 14 to 25, then the
// phase number to register 12 (horizontal) or 13 (vertical). Taps are signed with 17 fractional
// bits (131072 = 1.0); 16 phases a direction. Coefficients change only while the block is stopped
// and no longer busy.
//
// The coefficient arithmetic is pure (single precision, as the block's own tables were made).
// Threads: the engine thread.

#include "hardware/IntelVipSuiteComponent.h"

#include <array>
#include <cstdint>

namespace Nerin {

constexpr int ScalerTaps = 12;
constexpr int ScalerPhases = 16;
constexpr int32_t ScalerUnity = 131072;
using ScalerCoefficients = std::array<std::array<int32_t, ScalerTaps>, ScalerPhases>;

// Taps of the computed filter for a direction: 2 x lobes, widened by the downscale factor, at most
// 12.
int scalerTapCount(uint32_t inputSize, uint32_t outputSize, int lobes);
// Lanczos filter of lobes (at least 1) over taps (1 to 12) centred in the 12 taps, each phase
// normalised to 1.0.
ScalerCoefficients lanczosCoefficients(int lobes, int taps);
ScalerCoefficients nearestNeighbourCoefficients();

class VideoScaler : public IntelVipSuiteComponent
{
public:
    static constexpr uint64_t Offset = 0x4A400;
    static constexpr uint32_t Bytes = 0x200;
    enum Filter : int { Computed = 0, NearestNeighbour = 1 };

    // Stops the block and waits until it is idle, writes the coefficients of filter (another
    // filter keeps the loaded ones) and the output size, and starts it. When the busy bit does not
    // clear in time it starts the block again with nothing else written and returns false; lobes
    // below 1 are refused before anything is written.
    bool configure(uint32_t inputWidth, uint32_t inputHeight, uint32_t outputWidth, uint32_t outputHeight, int filter,
                   int lobes) const;

private:
    void writeCoefficients(unsigned phaseRegister, const ScalerCoefficients &coefficients) const;
};

} // namespace Nerin
