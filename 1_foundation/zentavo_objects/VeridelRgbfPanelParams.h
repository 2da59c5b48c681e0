#pragma once
// What a spectral light panel type reports about its four emitters (red, green, blue and the
// broad-band F emitter): it holds one emission spectrum per emitter, sampled from startWavelength (nm) every
// wavelengthStep (nm), with the coefficients of the panel's colour processing. A panel reports 400
// samples from 380 nm in 1 nm steps; the built-in defaults have 40 in 10 nm steps. Plain values;
// copies copy the samples.

#include <QtGlobal>

#include <array>
#include <vector>

class InStream;
class OutStream;

namespace Veridel {

constexpr int EmitterCount = 4;

struct RgbfPanelParams
{
    // Far more than any panel reports; a stream naming more samples is damaged.
    static constexpr quint32 MaximumSamples = 4096;

    bool operator==(const RgbfPanelParams &other) const;
    bool operator!=(const RgbfPanelParams &other) const { return !(*this == other); }

    double startWavelength = 0.0;
    double wavelengthStep = 0.0;
    std::array<std::vector<double>, EmitterCount> spectra;
    std::array<double, 3> rgbGains{};
    std::array<double, 3> rgbCoefficients{};
    std::array<double, EmitterCount> rgbfCoefficients{};
};

// The default emitter spectra: 40 samples from 380 nm every 10 nm of normal densities (red 4.5 at
// 630 nm, sigma 10; green 3 at 525, sigma 15; blue 3 at 465, sigma 12; F 5 at 550, sigma 60 plus 2
// at 455, sigma 8); every coefficient 0. Built fresh on each call.
RgbfPanelParams defaultLedSpectra();
// The default spectra with the default coefficients: RGB gains (0.69, 0.858, 0.783), RGB
// coefficients 0.9 each, RGBF coefficients (0.33, 0.82, 0.09, 1.0).
RgbfPanelParams defaultRgbfPanelParams();

// double start, double step; an array block (tag 34) of 4 spectra, each a uint32 sample count and
// its doubles; array blocks of the 3 RGB gains, the 3 RGB coefficients and the 4 RGBF
// coefficients, each with its count. A count other than these sizes, or a spectrum of more than
// MaximumSamples, fails the read.
InStream &operator>>(InStream &in, RgbfPanelParams &params);
OutStream &operator<<(OutStream &out, const RgbfPanelParams &params);

} // namespace Veridel
