#pragma once
// A sampled spectrum of light (or of a filter's transmission): 101 samples, sample i at
// 380 + 4 i nanometres (380 to 780 nm). +infinity marks an unset sample; a new spectrum has none set.
// A plain value type.

#include <array>

constexpr int SpectrumSampleCount = 101;

class Spectrum
{
public:
    static constexpr int FirstWavelengthNm = 380;
    static constexpr int StepNm = 4;

    Spectrum() { reset(); }

    // Every sample unset.
    void reset();
    // No sample unset.
    bool isComplete() const;

    double &operator[](int i) { return samples[i]; }
    double operator[](int i) const { return samples[i]; }
    static int wavelengthNm(int i) { return FirstWavelengthNm + StepNm * i; }

    std::array<double, SpectrumSampleCount> samples;
};
