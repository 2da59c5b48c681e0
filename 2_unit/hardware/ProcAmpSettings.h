#pragma once
// The ten user-facing parameters of one input's processing amplifier (black level, contrast, hue,
// saturation, and shadow and highlight per channel), each a base value from the preset plus a
// trim from live adjustment, and the amplifier's fixed-point matrix and offsets made from them.
// Mapped values are cached; an index is remapped only after its base or trim changed.
//
// An index outside 0 to 9 is a programming error: it is reported ("Logic error: ...") and ignored.
// Threads: not thread-safe; one owner (the video engine).

#include <array>
#include <bitset>
#include <cstdint>

namespace Hardware {

class ProcAmpSettings
{
public:
    static constexpr int Count = 10;
    enum Index {
        BlackLevel = 0,
        Contrast = 1,
        Hue = 2, // degrees
        Saturation = 3,
        ShadowRed = 4, // green and blue follow
        HighlightRed = 7, // green and blue follow
    };

    // The amplifier's settings: out = matrix x in + offset on a 12-bit scale. The matrix has 10
    // fractional bits and is stored column by column: matrix[3 j + i] takes input channel j to
    // output channel i (red, green, blue); so [0] is red from red, [1] green from red.
    struct Coefficients
    {
        std::array<int32_t, 9> matrix{};
        std::array<int32_t, 3> offsets{}; // red, green, blue
        bool operator==(const Coefficients &other) const { return matrix == other.matrix && offsets == other.offsets; }
    };

    ProcAmpSettings();

    void setBase(int index, int32_t value);
    void setTrim(int index, int32_t value);
    // All trims 0, every index marked changed.
    void clearTrims();

    int32_t base(int index) const;
    int32_t trim(int index) const;
    // The mapped value of base + trim: black level, shadows and highlights -1 to 1, contrast and
    // saturation 0 to 2, hue -pi to pi. Remaps a changed index and clears its change marks.
    float value(int index);
    // Reads all ten values (remapping the changed ones).
    Coefficients coefficients();

    const std::bitset<Count> &baseChanged() const { return m_baseChanged; }
    const std::bitset<Count> &trimChanged() const { return m_trimChanged; }

private:
    static bool isIndex(int index);

    std::array<int32_t, Count> m_base;
    std::array<int32_t, Count> m_trim{};
    std::array<float, Count> m_cache{};
    std::bitset<Count> m_baseChanged;
    std::bitset<Count> m_trimChanged;
};

} // namespace Hardware
