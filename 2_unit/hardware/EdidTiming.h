#pragma once
// One video timing as the EDID builder places it: its size and rate, where in the EDID it can be
// announced, its CTA-861 video identification code (VIC), its standard-timing code and its
// established-timing bit. Pure functions; any thread may call.

#include <QString>

#include <cstdint>
#include <optional>

class EdidBaseBlock;

struct EdidTiming
{
    uint32_t width = 0; // pixels
    uint32_t height = 0; // lines
    float rate = 0.0f; // Hz; 1000/1001 rates are passed as such (59.94)
    // Only the builder's two placement passes read it; it takes no part in order or equality.
    bool firstPass = false;

    // Ordered by width, then height, then rate.
    bool operator<(const EdidTiming &other) const;
    bool operator<=(const EdidTiming &other) const { return *this < other || *this == other; }
    bool operator==(const EdidTiming &other) const
    {
        return width == other.width && height == other.height && rate == other.rate;
    }
    bool operator!=(const EdidTiming &other) const { return !(*this == other); }
};

enum class EdidTimingKind { Established = 0, Standard = 1, Detailed = 2, Cea = 3, Cea4096 = 4 };

// The rate rounded to the nearest whole hertz, halves away from zero.
int roundedRate(const EdidTiming &timing);

EdidTimingKind classifyTiming(const EdidTiming &timing);

// The CTA-861 code of 720x480 at exactly 60 Hz, 720x576 at exactly 50 Hz and of 1280x720,
// 1680x720, 1920x1080, 2560x1080, 3840x2160 and 4096x2160 at 24, 25, 30, 48, 50 and 60 Hz (rounded
// rates); nothing for any other timing.
std::optional<uint8_t> vicForTiming(const EdidTiming &timing);

// Sets the timing's bit in bytes 35-37 of the base block; a timing without one changes nothing.
void setEstablishedTiming(const EdidTiming &timing, EdidBaseBlock &base);

// The two bytes of a standard timing slot, the first in the low byte: width / 8 - 31, then the
// aspect code (0 16:10, 1 4:3, 2 5:4, 3 16:9) in bits 7-6 and the whole rate - 60 in bits 5-0.
uint16_t standardTimingCode(const EdidTiming &timing);

// "3840x2160@59.94": width, height and the rate with up to six significant digits.
QString timingText(const EdidTiming &timing);
