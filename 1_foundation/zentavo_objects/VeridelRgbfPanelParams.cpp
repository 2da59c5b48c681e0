/*
 * Builds the default panel parameters from normal curves and streams the parameters as nested
 * counted arrays. defaultRgbfPanelParams starts from defaultLedSpectra and adds the coefficients,
 * so a change to the curves reaches both. The two stream operators must keep the same order:
 * wavelengths, spectra, then the three coefficient arrays.
 */
#include "zentavo_objects/VeridelRgbfPanelParams.h"

#include "zentavo_objects/FixedArrayBlock.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Veridel {

namespace {

constexpr int DefaultSampleCount = 40;
constexpr double DefaultStartNm = 380.0;
constexpr double DefaultStepNm = 10.0;
constexpr uint64_t SampleBytes = Archive::minimumBytes<double>();

// The curve has unit area, so its peak is 1 / (sigma × sqrt(2π)): about 0.0399 for sigma 10, which
// the red factor 4.5 raises to about 0.18.
double normalDensity(double x, double mean, double sigma)
{
    const double d = x - mean;
    return std::exp(-d * d / (2.0 * sigma * sigma)) / (sigma * std::sqrt(2.0 * M_PI));
}

} // namespace

bool RgbfPanelParams::operator==(const RgbfPanelParams &other) const
{
    // Vectors and arrays compare element by element and exactly, so a single NaN makes an object
    // unequal even to itself.
    const auto fields = [](const RgbfPanelParams &p) {
        return std::tie(p.startWavelength, p.wavelengthStep, p.spectra, p.rgbGains, p.rgbCoefficients,
                        p.rgbfCoefficients);
    };
    return fields(*this) == fields(other);
}

RgbfPanelParams defaultLedSpectra()
{
    RgbfPanelParams params;
    params.startWavelength = DefaultStartNm;
    params.wavelengthStep = DefaultStepNm;
    for (std::vector<double> &spectrum : params.spectra)
        spectrum.resize(DefaultSampleCount);
    for (int i = 0; i < DefaultSampleCount; ++i) {
        // Computed from the index rather than by repeated addition; the last sample, i = 39, lies
        // at 770 nm.
        const double nm = DefaultStartNm + DefaultStepNm * i;
        params.spectra[0][size_t(i)] = 4.5 * normalDensity(nm, 630.0, 10.0);
        params.spectra[1][size_t(i)] = 3.0 * normalDensity(nm, 525.0, 15.0);
        params.spectra[2][size_t(i)] = 3.0 * normalDensity(nm, 465.0, 12.0);
        // The F emitter is the sum of a broad curve and a narrow blue peak.
        params.spectra[3][size_t(i)] = 5.0 * normalDensity(nm, 550.0, 60.0) + 2.0 * normalDensity(nm, 455.0, 8.0);
    }
    return params;
}

RgbfPanelParams defaultRgbfPanelParams()
{
    RgbfPanelParams params = defaultLedSpectra();
    params.rgbGains = {0.69, 0.858, 0.783};
    params.rgbCoefficients = {0.9, 0.9, 0.9};
    params.rgbfCoefficients = {0.33, 0.82, 0.09, 1.0};
    return params;
}

InStream &operator>>(InStream &in, RgbfPanelParams &params)
{
    in >> params.startWavelength >> params.wavelengthStep;
    // Each spectrum is its own sample count, bounded, then the samples.
    Archive::readCountedBlock(
        in, Archive::TypeCode::Array, Archive::minimumBytes<quint32>(),
        [&](uint32_t index) {
            // The index goes unchecked into an array of four, which is why the count check passed
            // last insists on EmitterCount.
            std::vector<double> &spectrum = params.spectra[index];
            quint32 samples = 0;
            in >> samples;
            // The limit is tested before the vector is sized, so a damaged count cannot cause a
            // huge allocation; 4096 passes, 4097 throws. A throw here leaves params partly
            // overwritten, with the new wavelengths already in place.
            if (samples > RgbfPanelParams::MaximumSamples)
                throw std::runtime_error("A spectrum of " + std::to_string(samples) + " samples is more than " +
                                         std::to_string(RgbfPanelParams::MaximumSamples));
            in.checkCount(samples, SampleBytes);
            // A spectrum already of the right length keeps its storage, as the loop below
            // overwrites every sample.
            if (spectrum.size() != samples)
                spectrum.assign(samples, 0.0);
            for (double &sample : spectrum)
                in >> sample;
        },
        [](uint32_t count) { checkFixedCount(count, EmitterCount, "emitter spectra"); });
    readFixedArrayBlock(in, params.rgbGains, "RGB gains");
    readFixedArrayBlock(in, params.rgbCoefficients, "RGB coefficients");
    readFixedArrayBlock(in, params.rgbfCoefficients, "RGBF coefficients");
    return in;
}

OutStream &operator<<(OutStream &out, const RgbfPanelParams &params)
{
    out << params.startWavelength << params.wavelengthStep;
    Archive::writeCountedBlock(out, Archive::TypeCode::Array, params.spectra, [&](const std::vector<double> &spectrum) {
        // Each spectrum writes its own count, so the four may differ in length.
        out << quint32(spectrum.size());
        for (double sample : spectrum)
            out << sample;
    });
    writeFixedArrayBlock(out, params.rgbGains);
    writeFixedArrayBlock(out, params.rgbCoefficients);
    writeFixedArrayBlock(out, params.rgbfCoefficients);
    return out;
}

} // namespace Veridel
