/*
 * Turns a product name, a resolution and refresh rates into EDID bytes. The public builders differ
 * in the modes, preferred mode and flags they put into an EdidBuilder request; buildEdid then
 * fills the two blocks from it, stamps the unit's identity on them and copies them out. The
 * builders that take a single rate or a rate limit go through buildInputEdid, while the
 * standard-mode one filters a shared table and calls buildEdid itself. A failed build still yields
 * bytes, so only the returned flag tells the two cases apart.
 */
#include "hardware/InputEdid.h"
#include "hardware/CeaExtensionBlock.h"
#include "hardware/Edid.h"
#include "hardware/EdidBaseBlock.h"
#include "hardware/EdidBuilder.h"
#include "zentavo_objects/FrameRate.h"

#include <initializer_list>

namespace {

// "MVR" in the EDID's 5-bit letters (M 13, V 22, R 18): 0x36D2, whose high byte goes first, so
// setManufacturer takes it byte-swapped.
constexpr uint16_t manufacturerId = 0xD236;
constexpr uint16_t productCode = 64;
constexpr uint16_t maxPixelClockMHz = 600;
constexpr float defaultRate = 60.0f;
constexpr size_t videoInputDefinition = 20;
// Digital input; with 8 bits per primary colour (bits 6-4 = 010).
constexpr uint8_t digitalInput = 0x80;
constexpr uint8_t digitalInput8Bits = 0xA0;

struct StandardResolution
{
    uint32_t width;
    uint32_t height;
    std::initializer_list<float> rates;
};

std::set<EdidMode> buildStandardModes()
{
    const StandardResolution resolutions[] = {
        {3840, 2160, {60, 50, 30, 25, 24}},
        {4096, 2160, {60, 50, 48, 30, 25, 24}},
        {2560, 1080, {60, 50, 30, 25, 24}},
        {1920, 1080, {60, 50, 30, 25, 24}},
        {1680, 720, {60}},
        {1280, 720, {60, 50, 30, 25, 24}},
        {1024, 768, {60}},
        {800, 600, {60}},
        {720, 576, {60, 50}},
        {720, 480, {60}},
        {640, 480, {60}},
    };
    std::set<EdidMode> modes;
    for (const StandardResolution &resolution : resolutions) {
        const bool flag = resolution.width == 3840 && resolution.height == 2160;
        for (const float rate : resolution.rates)
            modes.insert(EdidMode{resolution.width, resolution.height, rate, flag});
    }
    return modes;
}

EdidMode modeAt(EdidResolution resolution, float rate)
{
    return EdidMode{resolution.width, resolution.height, rate, false};
}

// Prepares the blocks, builds them and marks them as the unit's, then copies them to out.
bool buildEdid(QByteArray &out, EdidBuilder &request, uint8_t inputDefinition)
{
    EdidBaseBlock base;
    base.reset();
    base.setDefaults();
    base.setRedPrimary(0.64, 0.33);
    base.setGreenPrimary(0.30, 0.60);
    base.setBluePrimary(0.15, 0.06);
    base.setWhitePoint(0.3127, 0.329);
    base.setGamma(2.35f);
    CeaExtensionBlock extension;
    extension.reset();

    request.hasMaxPixelClock = true;
    request.maxPixelClockMHz = maxPixelClockMHz;
    // Kept rather than returned at once: after a failed build the identity, the checksums and the
    // copy below are still carried out.
    const bool built = request.build(base, extension);

    base.setManufacturer(manufacturerId, productCode);
    // ORed in, so bits already set in this byte survive; the caller's value can add bits but not
    // clear them.
    base[videoInputDefinition] |= inputDefinition;
    // The base block changed after the build.
    base.updateChecksum();
    extension.updateChecksum();
    out = edidBytes(base, extension);
    return built;
}

} // namespace

const std::set<EdidMode> &standardEdidModes()
{
    // Built on the first call; the language makes other threads wait for that, and later calls
    // share the same set.
    static const std::set<EdidMode> modes = buildStandardModes();
    return modes;
}

bool buildInputEdid(QByteArray &out, const QString &productName, EdidResolution resolution,
                    const std::vector<float> &rates, bool preferFirstRate, bool detailedOnly, bool hdr)
{
    EdidBuilder request;
    for (const float rate : rates)
        request.timings.insert(modeAt(resolution, rate));
    // Without a rate there is no first one to prefer: 60 Hz, as without the choice.
    const bool firstRatePreferred = preferFirstRate && !rates.empty();
    // The preferred timing is held apart from the timings and need not be among them: rates {50,
    // 30} prefer 50 Hz with the choice and 60 Hz without it, though 60 is not in the list.
    request.preferredTiming = modeAt(resolution, firstRatePreferred ? rates.front() : defaultRate);
    request.hasPreferredTiming = true;
    request.monitorName = productName;
    request.flags = EdidBuilder::VideoCapabilityBlock;
    // Tests the combined condition, so an empty list with preferFirstRate set gets neither the
    // preference nor this flag.
    if (firstRatePreferred)
        request.flags |= EdidBuilder::DoubleHeight;
    if (detailedOnly)
        request.flags |= EdidBuilder::DetailedOnly;
    if (hdr)
        request.flags |= EdidBuilder::HdrBlocks;
    return buildEdid(out, request, digitalInput8Bits);
}

bool buildInputEdidPreferringRate(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr,
                                  float rate)
{
    return buildInputEdid(out, productName, resolution, {rate}, true, true, hdr);
}

bool buildInputEdidWithRate(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr,
                            float rate)
{
    return buildInputEdid(out, productName, resolution, {rate}, false, true, hdr);
}

bool buildInputEdidUpToRate(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr,
                            float maxRate)
{
    std::vector<float> rates;
    // A maxRate below every listed rate leaves the vector empty, and buildInputEdid then reports
    // false.
    for (const FrameRate &rate : standardFrameRatesUpTo(maxRate))
        rates.push_back(float(rate.actualRate()));
    return buildInputEdid(out, productName, resolution, rates, false, false, hdr);
}

bool buildStandardModesEdid(QByteArray &out, const QString &productName, EdidResolution resolution, bool hdr)
{
    // A mode set of this call's own: the builders may run on more than one thread.
    EdidBuilder request;
    const EdidMode largest = modeAt(resolution, defaultRate);
    for (const EdidMode &mode : standardEdidModes()) {
        // Width decides first in mode order: for 1920 x 1080 the narrower 1680 x 720 is taken,
        // while 2560 x 1080 stays out.
        if (mode <= largest)
            request.timings.insert(mode);
    }
    // Only the preference drops to 3840 x 2160; for 4096 x 2160 the modes of that size chosen
    // above stay on offer.
    request.preferredTiming = resolution.width >= 4096 ? modeAt({3840, 2160}, defaultRate) : largest;
    request.hasPreferredTiming = true;
    request.monitorName = productName;
    request.flags = EdidBuilder::VideoCapabilityBlock;
    if (hdr)
        request.flags |= EdidBuilder::HdrBlocks;
    return buildEdid(out, request, digitalInput);
}
