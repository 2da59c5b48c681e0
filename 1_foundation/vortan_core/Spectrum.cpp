#include "vortan_core/Spectrum.h"

#include <algorithm>
#include <limits>

void Spectrum::reset()
{
    samples.fill(std::numeric_limits<double>::infinity());
}

bool Spectrum::isComplete() const
{
    return std::none_of(samples.begin(), samples.end(),
                        [](double s) { return s == std::numeric_limits<double>::infinity(); });
}
