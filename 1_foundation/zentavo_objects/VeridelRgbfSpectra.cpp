/*
 * Holds emitter spectra without the coefficients, starting from the default curves unless made by
 * empty().
 */
#include "zentavo_objects/VeridelRgbfSpectra.h"

#include <algorithm>

namespace Veridel {

RgbfSpectra::RgbfSpectra()
{
    RgbfPanelParams defaults = defaultLedSpectra();
    startWavelength = defaults.startWavelength;
    wavelengthStep = defaults.wavelengthStep;
    spectra = std::move(defaults.spectra);
}

RgbfSpectra RgbfSpectra::empty()
{
    // The constructor fills in the defaults, so they have to be cleared again here.
    RgbfSpectra none;
    none.startWavelength = 0.0;
    none.wavelengthStep = 0.0;
    for (std::vector<double> &spectrum : none.spectra)
        spectrum.clear();
    return none;
}

bool RgbfSpectra::operator==(const RgbfSpectra &other) const
{
    return startWavelength == other.startWavelength && wavelengthStep == other.wavelengthStep &&
        spectra == other.spectra;
}

size_t RgbfSpectra::sampleCount() const
{
    // The shortest spectrum decides, so an index below the result is valid in all four: sizes 40,
    // 40, 38 and 40 give 38.
    size_t count = spectra[0].size();
    for (const std::vector<double> &spectrum : spectra)
        count = std::min(count, spectrum.size());
    return count;
}

} // namespace Veridel
