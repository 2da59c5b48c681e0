#include "hardware/VideoScaler.h"

#include "vortan_core/Log.h"

#include <algorithm>
#include <cmath>

namespace Nerin {

namespace {

constexpr const char *blockName = "Video scaler";
constexpr unsigned scalerOutputWidthRegister = 3;
constexpr unsigned scalerOutputHeightRegister = 4;
constexpr unsigned scalerHorizontalPhaseRegister = 12;
constexpr unsigned scalerVerticalPhaseRegister = 13;
constexpr unsigned scalerFirstTapRegister = 14;
constexpr float scalerPi = 3.1415927f;

} // namespace

int scalerTapCount(uint32_t inputSize, uint32_t outputSize, int lobes)
{
    const float width = 2.0f * float(lobes);
    const float taps = outputSize < inputSize ? float(inputSize) / float(outputSize) * width : width;
    return int(std::min(12.0f, std::ceil(taps)));
}

ScalerCoefficients lanczosCoefficients(int lobes, int taps)
{
    ScalerCoefficients result{};
    if (lobes < 1 || taps < 1 || taps > ScalerTaps)
        return result;
    const int first = (ScalerTaps - taps) / 2;
    const float l = float(lobes);
    const float step = taps % 2 ? 2 * l / float(taps + 1) : 2 * l / float(taps);
    for (int phase = 0; phase < ScalerPhases; ++phase) {
        const float offset = float(phase) * step / ScalerPhases;
        std::array<float, ScalerTaps> weights{};
        float sum = 0;
        for (int tap = first; tap < ScalerTaps - first; ++tap) {
            const float m = float(tap - first + 1) * step - offset - l;
            float weight = 0;
            if (m == 0) {
                weight = 1;
            } else if (m >= -l && m <= l) {
                const float x = scalerPi * m;
                weight = std::sin(x) / x * (std::sin(x / l) / (x / l));
            }
            weights[tap] = weight;
            sum += weight;
        }
        if (sum == 0)
            continue;
        for (int tap = 0; tap < ScalerTaps; ++tap)
            result[phase][tap] = int32_t(std::trunc(weights[tap] / sum * ScalerUnity));
    }
    return result;
}

ScalerCoefficients nearestNeighbourCoefficients()
{
    ScalerCoefficients result{};
    for (int phase = 0; phase < ScalerPhases; ++phase)
        result[phase][phase < ScalerPhases / 2 ? 5 : 6] = ScalerUnity;
    return result;
}

void VideoScaler::writeCoefficients(unsigned phaseRegister, const ScalerCoefficients &coefficients) const
{
    for (int phase = 0; phase < ScalerPhases; ++phase) {
        for (int tap = 0; tap < ScalerTaps; ++tap)
            writeRegister(scalerFirstTapRegister + tap, uint32_t(coefficients[phase][tap]));
        writeRegister(phaseRegister, uint32_t(phase));
    }
}

bool VideoScaler::configure(uint32_t inputWidth, uint32_t inputHeight, uint32_t outputWidth, uint32_t outputHeight,
                            int filter, int lobes) const
{
    if (filter == Computed && lobes < 1) {
        debugPrintf("%s: %d lobes refused\n", blockName, lobes);
        return false;
    }
    setGo(false);
    if (!waitForBits(blockName, StatusRegister, BusyBit, 0)) {
        // Whatever it runs with, a running scaler keeps the picture going.
        setGo(true);
        return false;
    }
    if (filter == Computed) {
        writeCoefficients(scalerHorizontalPhaseRegister,
                          lanczosCoefficients(lobes, scalerTapCount(inputWidth, outputWidth, lobes)));
        writeCoefficients(scalerVerticalPhaseRegister,
                          lanczosCoefficients(lobes, scalerTapCount(inputHeight, outputHeight, lobes)));
    } else if (filter == NearestNeighbour) {
        const ScalerCoefficients nearest = nearestNeighbourCoefficients();
        writeCoefficients(scalerHorizontalPhaseRegister, nearest);
        writeCoefficients(scalerVerticalPhaseRegister, nearest);
    }
    writeRegister(scalerOutputWidthRegister, outputWidth);
    writeRegister(scalerOutputHeightRegister, outputHeight);
    setGo(true);
    return true;
}

} // namespace Nerin
