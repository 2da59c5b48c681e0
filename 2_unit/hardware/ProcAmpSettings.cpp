#include "hardware/ProcAmpSettings.h"

#include "vortan_core/Log.h"

#include <cmath>

namespace Hardware {

namespace {

constexpr float settingsPi = 3.1415927f;

// Rec. 709 luma weights and the divisors of its colour differences.
constexpr double settingsKr = 0.2126;
constexpr double settingsKb = 0.0722;
constexpr double settingsKg = 1.0 - settingsKr - settingsKb;
constexpr double settingsCbDivisor = 1.8556;
constexpr double settingsCrDivisor = 1.5748;

using SettingsMatrix = std::array<std::array<double, 3>, 3>;

SettingsMatrix settingsMultiply(const SettingsMatrix &a, const SettingsMatrix &b)
{
    SettingsMatrix result{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k)
                result[i][j] += a[i][k] * b[k][j];
        }
    }
    return result;
}

struct SettingsLine
{
    double offset = 0;
    double gain = 1;
};

// The map that takes the input range squeezed by a negative low or high control to the full
// output, or the full input to the output range raised by a positive one.
SettingsLine settingsLine(double low, double high)
{
    const double inLow = low < 0 ? -low / 3 : 0;
    const double outLow = low < 0 ? 0 : low / 3;
    const double outHigh = high < 0 ? 1 + high / 3 : 1;
    const double inHigh = high < 0 ? 1 : 1 - high / 3;
    SettingsLine result;
    result.gain = (outHigh - outLow) / (inHigh - inLow);
    result.offset = outLow - result.gain * inLow;
    return result;
}

} // namespace

ProcAmpSettings::ProcAmpSettings()
{
    m_base.fill(100);
    m_base[Hue] = 0;
    m_baseChanged.set();
    m_trimChanged.set();
}

bool ProcAmpSettings::isIndex(int index)
{
    if (index >= 0 && index < Count)
        return true;
    reportInternalError("Logic error: proc amp parameter index " + std::to_string(index) + " outside 0 to 9", __LINE__,
                        __FILE__);
    return false;
}

void ProcAmpSettings::setBase(int index, int32_t value)
{
    if (!isIndex(index) || m_base[index] == value)
        return;
    m_base[index] = value;
    m_baseChanged.set(index);
}

void ProcAmpSettings::setTrim(int index, int32_t value)
{
    if (!isIndex(index) || m_trim[index] == value)
        return;
    m_trim[index] = value;
    m_trimChanged.set(index);
}

void ProcAmpSettings::clearTrims()
{
    m_trim.fill(0);
    m_trimChanged.set();
}

int32_t ProcAmpSettings::base(int index) const
{
    return isIndex(index) ? m_base[index] : 0;
}

int32_t ProcAmpSettings::trim(int index) const
{
    return isIndex(index) ? m_trim[index] : 0;
}

float ProcAmpSettings::value(int index)
{
    if (!isIndex(index))
        return 0;
    if (!m_baseChanged.test(index) && !m_trimChanged.test(index))
        return m_cache[index];
    // Summed in 64 bits: base and trim are any 32-bit values a preset or a client sends.
    const int64_t v = int64_t(m_base[index]) + m_trim[index];
    float mapped;
    if (index == Contrast || index == Saturation)
        mapped = v > 200 ? 2.0f : v > 0 ? float(v) / 100 : 0.0f;
    else if (index == Hue)
        mapped = v > 180 ? settingsPi : v < -179 ? -settingsPi : float(v) * settingsPi / 180;
    else
        mapped = v > 200 ? 1.0f : v > 0 ? float(v - 100) / 100 : -1.0f;
    m_cache[index] = mapped;
    m_baseChanged.reset(index);
    m_trimChanged.reset(index);
    return mapped;
}

ProcAmpSettings::Coefficients ProcAmpSettings::coefficients()
{
    const float hue = value(Hue);
    const double c = std::cos(hue);
    const double s = std::sin(hue);
    const SettingsLine brightnessContrast = settingsLine(value(BlackLevel), double(value(Contrast)) - 1);
    const double sat = value(Saturation);
    std::array<SettingsLine, 3> channels;
    for (int k = 0; k < 3; ++k)
        channels[k] = settingsLine(value(ShadowRed + k), value(HighlightRed + k));

    // RGB to (Y, Cb, Cr) and back; the inverse is exact for the divisors used.
    const SettingsMatrix toYcc{
        {{settingsKr, settingsKg, settingsKb},
         {-settingsKr / settingsCbDivisor, -settingsKg / settingsCbDivisor, (1 - settingsKb) / settingsCbDivisor},
         {(1 - settingsKr) / settingsCrDivisor, -settingsKg / settingsCrDivisor, -settingsKb / settingsCrDivisor}}};
    const SettingsMatrix toRgb{
        {{1, 0, settingsCrDivisor},
         {1, -settingsKb * settingsCbDivisor / settingsKg, -settingsKr * settingsCrDivisor / settingsKg},
         {1, settingsCbDivisor, 0}}};
    // Hue rotation and saturation of the colour differences, less the identity: A = I + T^-1 (H - I) T
    // keeps neutral settings at exactly 1 instead of a rounding error below it.
    const SettingsMatrix hueLessIdentity{{{0, 0, 0}, {0, sat * c - 1, sat * s}, {0, -sat * s, sat * c - 1}}};
    SettingsMatrix a = settingsMultiply(toRgb, settingsMultiply(hueLessIdentity, toYcc));
    for (int i = 0; i < 3; ++i)
        a[i][i] += 1;

    Coefficients result;
    for (int i = 0; i < 3; ++i) {
        const double gain = brightnessContrast.gain * channels[i].gain;
        for (int j = 0; j < 3; ++j)
            result.matrix[3 * j + i] = int32_t(std::trunc(gain * a[i][j] * 1024));
        result.offsets[i] =
            int32_t(std::trunc((brightnessContrast.offset * channels[i].gain + channels[i].offset) * 4095));
    }
    return result;
}

} // namespace Hardware
