#include "hardware/EdidTiming.h"
#include "hardware/EdidBaseBlock.h"

#include <cmath>

namespace {

bool isSize(const EdidTiming &timing, uint32_t width, uint32_t height)
{
    return timing.width == width && timing.height == height;
}

template<size_t N> bool rateIn(int rate, const int (&rates)[N])
{
    for (int r : rates) {
        if (r == rate)
            return true;
    }
    return false;
}

// The rates of the CTA-861 progressive formats the builder announces by VIC, in the column order
// of the VIC table below.
constexpr int ceaRates[] = {24, 25, 30, 48, 50, 60};

struct VicRow
{
    uint32_t width;
    uint32_t height;
    uint8_t vics[6]; // for 24, 25, 30, 48, 50 and 60 Hz
};

constexpr VicRow vicRows[] = {
    {1280, 720, {60, 61, 62, 108, 19, 4}},   {1680, 720, {79, 80, 81, 110, 82, 83}},
    {1920, 1080, {32, 33, 34, 111, 31, 16}}, {2560, 1080, {86, 87, 88, 113, 89, 90}},
    {3840, 2160, {93, 94, 95, 114, 96, 97}}, {4096, 2160, {98, 99, 100, 115, 101, 102}},
};

// The VESA established timings, in bit order from byte 35 bit 7 to byte 37 bit 7.
struct EstablishedTiming
{
    uint32_t width;
    uint32_t height;
    int rate;
};

constexpr EstablishedTiming establishedTimings[] = {
    {720, 400, 70},  {720, 400, 88},  {640, 480, 60},  {640, 480, 67},   {640, 480, 72},  {640, 480, 75},
    {800, 600, 56},  {800, 600, 60},  {800, 600, 72},  {800, 600, 75},   {832, 624, 75},  {1024, 768, 87},
    {1024, 768, 60}, {1024, 768, 70}, {1024, 768, 75}, {1280, 1024, 75}, {1152, 870, 75},
};

bool hasAspect(const EdidTiming &timing, uint32_t w, uint32_t h)
{
    return uint64_t(h) * timing.width == uint64_t(w) * timing.height;
}

} // namespace

bool EdidTiming::operator<(const EdidTiming &other) const
{
    if (width != other.width)
        return width < other.width;
    if (height != other.height)
        return height < other.height;
    return rate < other.rate;
}

int roundedRate(const EdidTiming &timing)
{
    return int(std::lround(timing.rate));
}

EdidTimingKind classifyTiming(const EdidTiming &timing)
{
    const int r = roundedRate(timing);
    if ((isSize(timing, 640, 480) && rateIn(r, {60, 67, 72, 75})) ||
        (isSize(timing, 720, 400) && rateIn(r, {70, 88})) ||
        (isSize(timing, 800, 600) && rateIn(r, {56, 60, 72, 75})) ||
        (isSize(timing, 832, 624) && timing.rate == 75.0f) ||
        (isSize(timing, 1024, 768) && rateIn(r, {60, 70, 75, 87})))
        return EdidTimingKind::Established;

    if ((isSize(timing, 720, 480) && timing.rate == 60.0f) || (isSize(timing, 720, 576) && timing.rate == 50.0f))
        return EdidTimingKind::Cea;
    if ((isSize(timing, 1280, 720) || isSize(timing, 1680, 720) || isSize(timing, 1920, 1080) ||
         isSize(timing, 2560, 1080)) &&
        rateIn(r, ceaRates))
        return EdidTimingKind::Cea;
    if (isSize(timing, 3840, 2160) && rateIn(r, {24, 25, 30, 48, 50, 60, 100, 120}))
        return EdidTimingKind::Cea;
    if (isSize(timing, 4096, 2160) && rateIn(r, ceaRates))
        return EdidTimingKind::Cea4096;

    if ((timing.width == 3840 || timing.width == 4096) && timing.height != 2160)
        return EdidTimingKind::Detailed;
    if (timing.width >= 256 && timing.width <= 1024 && timing.rate >= 60.0f && timing.rate <= 123.0f &&
        (hasAspect(timing, 16, 10) || hasAspect(timing, 4, 3) || hasAspect(timing, 5, 4) || hasAspect(timing, 16, 9)))
        return EdidTimingKind::Standard;
    return EdidTimingKind::Detailed;
}

std::optional<uint8_t> vicForTiming(const EdidTiming &timing)
{
    if (isSize(timing, 720, 480) && timing.rate == 60.0f)
        return 2;
    if (isSize(timing, 720, 576) && timing.rate == 50.0f)
        return 17;
    const int r = roundedRate(timing);
    for (const VicRow &row : vicRows) {
        if (!isSize(timing, row.width, row.height))
            continue;
        for (size_t column = 0; column < std::size(ceaRates); ++column) {
            if (ceaRates[column] == r)
                return row.vics[column];
        }
    }
    return std::nullopt;
}

void setEstablishedTiming(const EdidTiming &timing, EdidBaseBlock &base)
{
    const int r = roundedRate(timing);
    for (size_t bit = 0; bit < std::size(establishedTimings); ++bit) {
        const EstablishedTiming &established = establishedTimings[bit];
        if (isSize(timing, established.width, established.height) && established.rate == r) {
            base[35 + bit / 8] |= uint8_t(0x80u >> (bit % 8));
            return;
        }
    }
}

uint16_t standardTimingCode(const EdidTiming &timing)
{
    uint8_t aspect = 0; // 16:10
    if (hasAspect(timing, 4, 3))
        aspect = 1;
    else if (hasAspect(timing, 5, 4))
        aspect = 2;
    else if (hasAspect(timing, 16, 9))
        aspect = 3;
    const uint8_t first = uint8_t(timing.width / 8 - 31);
    const uint8_t second = uint8_t((aspect << 6) | ((int(timing.rate) - 60) & 0x3F));
    return uint16_t(first | (second << 8));
}

QString timingText(const EdidTiming &timing)
{
    return QString::number(timing.width) + 'x' + QString::number(timing.height) + '@' +
        QString::number(double(timing.rate), 'g', 6);
}
