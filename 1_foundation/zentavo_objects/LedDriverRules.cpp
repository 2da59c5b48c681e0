/*
 * Turns LED driver settings into limits, sizes and codes by lookups and integer arithmetic. The
 * colour-order functions treat ColourOrder as contiguous ranges of numbers, so they depend on the
 * order of its values. Step codes use one segment table in both directions: stepCodeValue turns a
 * code into a value, and stepCodeFromValue and the two bounds build on it, so they share the same
 * margin of an eighth of a step.
 */
#include "zentavo_objects/LedDriverRules.h"

#include <algorithm>
#include <cstdint>

namespace {

bool inRange(ColourOrder order, ColourOrder first, ColourOrder last)
{
    return qint32(order) >= qint32(first) && qint32(order) <= qint32(last);
}

// Both ends are included, and every number between them must be an enumerator, because the loop
// casts each one.
void addOrders(std::set<ColourOrder> &orders, ColourOrder first, ColourOrder last)
{
    for (qint32 order = qint32(first); order <= qint32(last); ++order)
        orders.insert(ColourOrder(order));
}

std::set<ColourOrder> ordersFrom(std::initializer_list<std::pair<ColourOrder, ColourOrder>> ranges)
{
    std::set<ColourOrder> orders;
    for (const auto &[first, last] : ranges)
        addOrders(orders, first, last);
    return orders;
}

quint32 saturated(uint64_t value)
{
    return quint32(std::min<uint64_t>(value, 0xFFFFFFFFu));
}

// The segments of the step-code scale: their first code, the value of code 0 extended along the
// segment (as value = (code + offset) × step), and the step, all in units of 1/65536.
struct Segment
{
    quint32 firstCode;
    int64_t codeOffset;
    quint32 step;
};
constexpr Segment Segments[] = {
    {0, 94, 16384},
    {26, 34, 32768},
    {66, -16, 65536},
};

const Segment &segmentOf(quint32 code)
{
    if (code >= Segments[2].firstCode)
        return Segments[2];
    return code >= Segments[1].firstCode ? Segments[1] : Segments[0];
}

} // namespace

int bufferModeFactor(BufferMode mode)
{
    return mode == BufferMode::X2WithBuffers || mode == BufferMode::X2WithFlipFlops ? 2 : 1;
}

bool isFlipFlopBuffer(int mode)
{
    return mode == int(BufferMode::X2WithFlipFlops);
}

bool isMultiIcOrder(ColourOrder order)
{
    return inRange(order, ColourOrder::RgbMultiIc, ColourOrder::BgrMultiIc) ||
        inRange(order, ColourOrder::RgbfMultiIc, ColourOrder::FrgbMultiIc);
}

bool isSingleIcOrder(ColourOrder order)
{
    return inRange(order, ColourOrder::RgbSingleIc, ColourOrder::BgrSingleIc);
}

bool colourOrderPermutation(ColourOrder order, std::array<quint8, 3> &channels)
{
    // Indexed by the order within its group of six: RGB, RBG, GRB, GBR, BRG, BGR.
    static constexpr std::array<quint8, 3> Permutations[] = {
        {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0},
    };
    if (inRange(order, ColourOrder::RgbMultiIc, ColourOrder::BgrSingleIc)) {
        // The range check above keeps Invalid (-1) from becoming a negative index. GbrSingleIc is
        // 9, and 9 % 6 = 3 picks {1, 2, 0}, the same row as GbrMultiIc.
        channels = Permutations[qint32(order) % 6];
        return true;
    }
    return inRange(order, ColourOrder::RgbfMultiIc, ColourOrder::FrgbMultiIc);
}

std::set<ColourOrder> singleIcOrders()
{
    static const std::set<ColourOrder> orders = ordersFrom({{ColourOrder::RgbSingleIc, ColourOrder::BgrSingleIc}});
    return orders;
}

std::set<ColourOrder> multiIcOrders(bool withFourColourOrders)
{
    static const std::set<ColourOrder> threeColour = ordersFrom({{ColourOrder::RgbMultiIc, ColourOrder::BgrMultiIc}});
    static const std::set<ColourOrder> all = ordersFrom(
        {{ColourOrder::RgbMultiIc, ColourOrder::BgrMultiIc}, {ColourOrder::RgbfMultiIc, ColourOrder::FrgbMultiIc}});
    return withFourColourOrders ? all : threeColour;
}

std::set<ColourOrder> allowedColourOrders(LedType ledType)
{
    switch (ledType) {
    case LedType::Rgb:
        return ordersFrom({{ColourOrder::RgbMultiIc, ColourOrder::BgrSingleIc},
                           {ColourOrder::SingleColour, ColourOrder::SingleColour}});
    case LedType::Rgbf:
        return ordersFrom({{ColourOrder::RgbMultiIc, ColourOrder::BgrMultiIc},
                           {ColourOrder::RgbfMultiIc, ColourOrder::FrgbMultiIc},
                           {ColourOrder::SingleColour, ColourOrder::SingleColour}});
    }
    return {};
}

int colourOrderLimit(ColourOrder order, bool reduced)
{
    if (isMultiIcOrder(order))
        return reduced ? 8 : 16;
    return reduced ? 32 : 64;
}

int groupSize(int group)
{
    switch (group) {
    case 3:
        return 36;
    case 4:
        return 72;
    case 5:
        return 144;
    default:
        return 0;
    }
}

int groupAddressBits(int group)
{
    // The 36 entries of group 3 would fit in 6 bits, but it is sized as group 4, whose 72 entries
    // need 7 because 64 < 72 <= 128.
    const int entries = groupSize(group == 3 ? 4 : group);
    int bits = 0;
    while ((1 << bits) < entries)
        ++bits;
    return bits;
}

int bufferedGroupSize(int group, BufferMode mode)
{
    return groupSize(group) * bufferModeFactor(mode);
}

quint32 stepCodeValue(quint32 code)
{
    const Segment &segment = segmentOf(code);
    // The sum is signed because the last segment's offset is -16; its codes start at 66, so the
    // sum is never below 50 there. The product needs 64 bits, or it would wrap before saturated
    // could cap it.
    return saturated(uint64_t(int64_t(code) + segment.codeOffset) * segment.step);
}

quint32 stepCodeFromValue(quint32 value)
{
    // Without this exit the unsigned subtraction below would wrap for values under 23.5.
    if (value < stepCodeValue(0))
        return 0;
    const Segment *segment = &Segments[0];
    for (const Segment &candidate : Segments)
        if (value >= stepCodeValue(candidate.firstCode))
            segment = &candidate;
    const quint32 code = segment->firstCode + (value - stepCodeValue(segment->firstCode)) / segment->step;
    // The division rounded down, so the rest decides. 29.9 first gives code 25 (29.75); the rest
    // of 0.15 exceeds 0.25 / 8 = 0.03125, so the result is 26, the next segment's first code.
    // 30.05 stays at 26, as 0.05 is below 0.5 / 8 = 0.0625.
    return value - stepCodeValue(code) > segment->step / 8 ? code + 1 : code;
}

quint32 stepCodeUpperBound(quint32 code)
{
    return saturated(uint64_t(stepCodeValue(code)) + segmentOf(code).step / 8);
}

// Code 0 gives 23.5 - 0.25 + 0.03125 = 23.28125, though stepCodeFromValue returns 0 below that as
// well.
quint32 stepCodeLowerBound(quint32 code)
{
    // The upper bound of the code below; code 0 continues the first segment one step down.
    if (code == 0)
        return stepCodeValue(0) - Segments[0].step + Segments[0].step / 8;
    return stepCodeUpperBound(code - 1);
}

// Only exact values match, with no rounding to the nearest: 5000 gives 11.
int thresholdCode(quint16 threshold)
{
    switch (threshold) {
    case 500:
        return 10;
    case 1000:
        return 9;
    case 2000:
        return 8;
    case 4000:
        return 7;
    case 6000:
        return 6;
    case 8000:
        return 5;
    case 10000:
        return 4;
    case 12000:
        return 3;
    case 14000:
        return 2;
    case 16000:
        return 1;
    case 18000:
        return 0;
    default:
        return 11;
    }
}

int levelCode(quint16 level)
{
    switch (level) {
    case 5:
        return 0;
    case 10:
        return 1;
    case 20:
        return 2;
    case 30:
        return 3;
    case 40:
        return 4;
    default:
        return 5;
    }
}
