#include "hardware/EdidBuilder.h"
#include "hardware/CeaExtensionBlock.h"
#include "hardware/DetailedTimingDescriptor.h"
#include "hardware/EdidBaseBlock.h"
#include "os/util/Bitvector.h"

#include <QByteArray>

#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <optional>

namespace {

// Base block descriptors: the preferred timing, then the second slot, range limits and name.
constexpr size_t descriptor1 = 54;
constexpr size_t descriptor2 = 72;
constexpr size_t descriptor3 = 90;
constexpr size_t descriptor4 = 108;
constexpr size_t descriptorSize = 18;
constexpr size_t standardTimingSlots = 38;
constexpr uint8_t standardTimingsInBase = 8;
constexpr uint8_t standardTimingsInDescriptor = 6;
// At most 31 short video descriptors: the video data block's length field has five bits.
constexpr uint8_t maxShortVideoDescriptors = 31;
constexpr int lastDescriptorNumber = 7;
// Digital separate sync, both polarities negative.
constexpr uint8_t descriptorSyncFlags = 0x18;
constexpr size_t monitorNameLength = 13;
constexpr size_t featureSupport = 24;
constexpr uint8_t srgbDefault = 0x04;
constexpr size_t chromaticity = 25;
constexpr size_t chromaticityLength = 10;

bool hasSrgbChromaticity(const EdidBaseBlock &base)
{
    EdidBaseBlock srgb;
    srgb.setDefaults(); // the BT.709 primaries and D65 white, which sRGB shares
    return std::equal(base.data() + chromaticity, base.data() + chromaticity + chromaticityLength,
                      srgb.data() + chromaticity);
}

// The 4K timings that HDMI 1.4 sources know by their HDMI VIC.
bool isHdmiVicTiming(uint8_t vic)
{
    return vic == 93 || vic == 94 || vic == 95 || vic == 98;
}

// The formats whose short video descriptor is also offered as YCbCr 4:2:0.
bool isYuv420Vic(uint8_t vic)
{
    return vic == 96 || vic == 97 || vic == 101 || vic == 102 || vic == 106 || vic == 107;
}

uint8_t hdmiVic(const EdidTiming &timing)
{
    switch (roundedRate(timing)) {
    case 30:
        return 1;
    case 25:
        return 2;
    case 24:
        return timing.width == 4096 ? 4 : 3;
    default:
        return 0;
    }
}

void put(uint8_t *destination, std::initializer_list<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), destination);
}

// One build's working state.
class Placement
{
public:
    Placement(const EdidBuilder &request, EdidBaseBlock &base, CeaExtensionBlock &extension,
              const EdidTiming &preferred)
        : m_request(request), m_base(base), m_extension(extension), m_preferred(preferred)
    { }

    void placeTimings(bool pass);
    void appendDataBlocks();
    void placeDetailedTimings(const DetailedTimingDescriptor &preferredDescriptor);

private:
    bool hasFlag(uint32_t flag) const { return m_request.flags & flag; }
    // The pixel-clock check of the timings that need a descriptor or a VIC.
    bool withinClockLimit(const EdidTiming &timing) const;
    void placeStandardTiming(const EdidTiming &timing);
    void placeCeaTiming(const EdidTiming &timing);
    void appendDataBlock(const QByteArray &block);

    const EdidBuilder &m_request;
    EdidBaseBlock &m_base;
    CeaExtensionBlock &m_extension;
    const EdidTiming m_preferred;
    uint8_t m_standardCount = 0;
    uint8_t m_svdCount = 0;
    std::bitset<256> m_placedVics;
    Bitvector m_yuv420Map; // bit i: the i-th short video descriptor
    std::set<EdidTiming> m_detailedSet;
    std::set<EdidTiming> m_hdmiVicSet;
};

bool Placement::withinClockLimit(const EdidTiming &timing) const
{
    const uint32_t clock = pixelClockMHz(timing, hasFlag(EdidBuilder::DoubleHeight));
    if (clock == 0) // its rate cannot be reached at 594 MHz
        return false;
    return !m_request.hasMaxPixelClock || clock <= m_request.maxPixelClockMHz;
}

void Placement::placeTimings(bool pass)
{
    for (auto it = m_request.timings.rbegin(); it != m_request.timings.rend(); ++it) {
        const EdidTiming &timing = *it;
        if (timing.firstPass != pass)
            continue;
        if (hasFlag(EdidBuilder::DetailedOnly)) {
            // A timing that no detailed descriptor can hold is given by its VIC alone.
            if (!detailedTimingDescriptor(timing, m_request.flags) && vicForTiming(timing))
                placeCeaTiming(timing);
            else if (withinClockLimit(timing))
                m_detailedSet.insert(timing);
            continue;
        }
        switch (classifyTiming(timing)) {
        case EdidTimingKind::Established:
            setEstablishedTiming(timing, m_base);
            break;
        case EdidTimingKind::Standard:
            placeStandardTiming(timing);
            break;
        case EdidTimingKind::Detailed:
            if (withinClockLimit(timing))
                m_detailedSet.insert(timing);
            break;
        case EdidTimingKind::Cea:
        case EdidTimingKind::Cea4096:
            placeCeaTiming(timing);
            break;
        }
    }
}

void Placement::placeStandardTiming(const EdidTiming &timing)
{
    const uint8_t n = m_standardCount;
    const uint16_t code = standardTimingCode(timing);
    size_t position;
    if (n < standardTimingsInBase) {
        position = standardTimingSlots + 2 * n;
    } else if (n < standardTimingsInBase + standardTimingsInDescriptor) {
        // The ninth turns descriptor 2 into a standard timing identifier descriptor.
        if (n == standardTimingsInBase) {
            put(&m_base[descriptor2], {0x00, 0x00, 0x00, 0xFA, 0x00});
            std::fill(&m_base[descriptor2 + 5], &m_base[descriptor2 + 17], 0x01);
            m_base[descriptor2 + 17] = 0x20;
        }
        position = descriptor2 + 5 + 2 * (n - standardTimingsInBase);
    } else {
        return;
    }
    m_base[position] = uint8_t(code & 0xFF);
    m_base[position + 1] = uint8_t(code >> 8);
    ++m_standardCount;
}

void Placement::placeCeaTiming(const EdidTiming &timing)
{
    if (timing == m_preferred && hasFlag(EdidBuilder::DoubleHeight))
        return;
    if (!withinClockLimit(timing))
        return;
    if (m_svdCount >= maxShortVideoDescriptors) {
        m_detailedSet.insert(timing);
        return;
    }
    const std::optional<uint8_t> vic = vicForTiming(timing);
    // A VIC stands for its format at both the integer and the 1000/1001 rate (24 and 23.976 Hz
    // are both VIC 32): the second timing of a pair is announced already, and CTA-861 allows
    // each VIC in the video data block once.
    if (!vic || m_placedVics.test(*vic))
        return;
    m_placedVics.set(*vic);
    if (isHdmiVicTiming(*vic))
        m_hdmiVicSet.insert(timing);
    m_extension.addShortVideoDescriptor(*vic);
    ++m_svdCount;
    if (isYuv420Vic(*vic)) {
        if (m_yuv420Map.size() < m_svdCount)
            m_yuv420Map.resize(m_svdCount);
        m_yuv420Map.set(m_svdCount - 1);
    }
}

void Placement::appendDataBlock(const QByteArray &block)
{
    const size_t position = m_extension[2];
    std::copy(block.begin(), block.end(), &m_extension[position]);
    m_extension[2] = uint8_t(position + block.size());
}

void Placement::appendDataBlocks()
{
    // HDMI vendor-specific data block: OUI 00-0C-03, physical address 1.0.0.0, deep colour 30 and
    // 36 bits with YCbCr 4:4:4, 300 MHz TMDS; then the HDMI VICs of the 4K timings.
    QByteArray hdmi("\x00\x03\x0C\x00\x10\x00\x38\x3C", 8);
    if (!m_hdmiVicSet.empty()) {
        hdmi.append(char(0x20)); // HDMI video present
        hdmi.append(char(0x00));
        hdmi.append(char(m_hdmiVicSet.size() << 5));
        for (auto it = m_hdmiVicSet.rbegin(); it != m_hdmiVicSet.rend(); ++it)
            hdmi.append(char(hdmiVic(*it)));
    }
    hdmi[0] = char(0x60 | (hdmi.size() - 1));
    appendDataBlock(hdmi);

    // HDMI Forum vendor-specific data block: OUI C4-5D-D8, version 1, 600 MHz TMDS character
    // rate, SCDC present, deep colour 30 and 36 bits in YCbCr 4:2:0.
    appendDataBlock(QByteArray("\x67\xD8\x5D\xC4\x01\x78\x80\x03", 8));

    // YCbCr 4:2:0 capability map, also when no descriptor is marked.
    QByteArray map(2 + int(m_yuv420Map.byteCount()), '\0');
    map[0] = char(0xE0 | (m_yuv420Map.byteCount() + 1));
    map[1] = char(0x0F);
    m_yuv420Map.toBytes(reinterpret_cast<uint8_t *>(map.data() + 2));
    appendDataBlock(map);

    // Video capability: quantisation range selectable for RGB and YCbCr, over- and underscan.
    if (hasFlag(EdidBuilder::VideoCapabilityBlock))
        appendDataBlock(QByteArray("\xE2\x00\xFF", 3));
    if (hasFlag(EdidBuilder::HdrBlocks)) {
        // HDR static metadata: SDR gamma, SMPTE ST 2084 and HLG, static metadata type 1; then
        // colorimetry: BT.2020 RGB and YCC.
        appendDataBlock(QByteArray("\xE3\x06\x0D\x01", 4));
        appendDataBlock(QByteArray("\xE3\x05\xC0\x00", 4));
    }
}

void Placement::placeDetailedTimings(const DetailedTimingDescriptor &preferredDescriptor)
{
    m_detailedSet.erase(m_preferred);
    std::copy(preferredDescriptor.begin(), preferredDescriptor.end(), &m_base[descriptor1]);
    m_base[descriptor1 + 17] = descriptorSyncFlags;

    // With a standard timing identifier descriptor in the second slot, the base block is full.
    int number = m_standardCount > standardTimingsInBase ? 2 : 1;
    for (auto it = m_detailedSet.rbegin(); it != m_detailedSet.rend() && number <= lastDescriptorNumber; ++it) {
        std::optional<DetailedTimingDescriptor> descriptor = detailedTimingDescriptor(*it, m_request.flags);
        if (!descriptor)
            continue;
        (*descriptor)[17] = descriptorSyncFlags;
        if (number == 1)
            std::copy(descriptor->begin(), descriptor->end(), &m_base[descriptor2]);
        else
            m_extension.addDetailedTiming(descriptor->data(), false);
        ++number;
    }
}

} // namespace

bool EdidBuilder::build(EdidBaseBlock &base, CeaExtensionBlock &extension) const
{
    if (timings.empty())
        return false;

    // The preferred timing; when its rate cannot be reached, the largest timing that can.
    EdidTiming preferred = hasPreferredTiming ? preferredTiming : *timings.rbegin();
    std::optional<DetailedTimingDescriptor> preferredDescriptor = detailedTimingDescriptor(preferred, flags);
    for (auto it = timings.rbegin(); !preferredDescriptor && it != timings.rend(); ++it) {
        preferred = *it;
        preferredDescriptor = detailedTimingDescriptor(preferred, flags);
    }
    if (!preferredDescriptor)
        return false;

    // Display range limits: 23-145 Hz, 15-255 kHz, 600 MHz, default timing formula.
    put(&base[descriptor3],
        {0x00, 0x00, 0x00, 0xFD, 0x00, 0x17, 0x91, 0x0F, 0xFF, 0x3C, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20});

    // Display product name: 13 Latin-1 characters, a shorter name ended by a line feed and blanks.
    put(&base[descriptor4], {0x00, 0x00, 0x00, 0xFC, 0x00});
    const QByteArray name = monitorName.toLatin1().left(int(monitorNameLength));
    std::fill(&base[descriptor4 + 5], &base[descriptor4 + descriptorSize], 0x20);
    std::copy(name.begin(), name.end(), &base[descriptor4 + 5]);
    if (size_t(name.size()) < monitorNameLength)
        base[descriptor4 + 5 + size_t(name.size())] = 0x0A;

    // CTA-861 requires every sink to take 640x480 at 60 Hz.
    setEstablishedTiming(EdidTiming{640, 480, 60.0f, false}, base);

    Placement placement(*this, base, extension, preferred);
    placement.placeTimings(true);
    placement.placeTimings(false);
    placement.appendDataBlocks();
    placement.placeDetailedTimings(*preferredDescriptor);

    extension[3] = 0x30; // YCbCr 4:4:4 and 4:2:2, no native descriptors
    // Feature bit 2: the chromaticity is sRGB's (BT.709 primaries, D65), which an EDID must say.
    if (hasSrgbChromaticity(base))
        base[featureSupport] |= srgbDefault;
    else
        base[featureSupport] &= uint8_t(~srgbDefault);
    base.setExtensionCount(1);
    base.updateChecksum();
    extension.updateChecksum();
    return true;
}
