#pragma once
// The emission spectra of the four emitters of a panel (red, green, blue, F) as the spectral
// preview draws them: sample j of each array lies at startWavelength + j * wavelengthStep (nm).
// Default construction gives the built-in emitter spectra (40 samples from 380 nm every 10 nm).
// The arrays may differ in length; every reader that walks them together stops at sampleCount(),
// the shortest length. Known to the Qt meta-type system as "Veridel::RgbfSpectra". Plain value.

#include "zentavo_objects/VeridelRgbfPanelParams.h"

#include <QMetaType>

#include <array>
#include <cstddef>
#include <vector>

namespace Veridel {

struct RgbfSpectra
{
    RgbfSpectra();
    // Nothing: start and step 0, four empty arrays.
    static RgbfSpectra empty();

    bool operator==(const RgbfSpectra &other) const;
    bool operator!=(const RgbfSpectra &other) const { return !(*this == other); }

    // The length of the shortest array.
    size_t sampleCount() const;

    double startWavelength = 0.0;
    double wavelengthStep = 0.0;
    std::array<std::vector<double>, EmitterCount> spectra;
};

} // namespace Veridel

Q_DECLARE_METATYPE(Veridel::RgbfSpectra)
