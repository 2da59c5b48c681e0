// The Nerin family's answers: the common values, the canvas rules and the port, trunk and loop
// rules of the Orlen (output pairs) and the Varro (four trunks).

#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/PanelNetworkState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CanvasCapacity customCapacity(int width, int height, double rate, bool ultraLowLatency = false)
{
    CanvasCapacity capacity(QSize(width, height), FrameRate(rate, false));
    // Setting the same size again is what marks the capacity as custom. The constructor alone
    // leaves customResolution false, and then only the preset list can allow the capacity.
    capacity.setResolution(QSize(width, height));
    capacity.ultraLowLatency = ultraLowLatency;
    return capacity;
}

// Both ends are included, so range(0, 9) has ten values, and from greater than to gives none. The
// upper end must stay below 0xFFFFFFFF, where the counter would wrap to 0 and the loop would not
// end.
std::vector<quint32> range(quint32 from, quint32 to)
{
    std::vector<quint32> values;
    for (quint32 value = from; value <= to; value++)
        values.push_back(value);
    return values;
}

} // namespace

TEST(NerinFamily, FeatureWordsAndModels)
{
    const OrlenPlatformDefinition orlen;
    const VarroPlatformDefinition varro;
    EXPECT_EQ(orlen.platformType(), PlatformType::Orlen);
    EXPECT_EQ(varro.platformType(), PlatformType::Varro);
    EXPECT_EQ(orlen.features, 0x1F7FE7EFEA4u);
    EXPECT_EQ(orlen.lowLatencyRestrictions, PlatformFeature::SourceScaling);
    // The complete word is compared, so any feature gained or lost fails here. It differs from the
    // Orlen's in the single bit 0x800000, which the last two checks tie to ProcessorRedundancy.
    EXPECT_EQ(varro.features, 0x1F7FEFEFEA4u);
    EXPECT_EQ(varro.lowLatencyRestrictions, 0u);
    // The casts give both list elements one pointer type; without them the type of the braced list
    // could not be deduced.
    for (const PlatformDefinition *platform :
         {static_cast<const PlatformDefinition *>(&orlen), static_cast<const PlatformDefinition *>(&varro)}) {
        // A restriction may only name a feature the platform has: any bit outside the feature word
        // would remain here. The Orlen therefore needs SourceScaling among its features.
        EXPECT_EQ(platform->lowLatencyRestrictions & ~platform->features, 0u);
        EXPECT_EQ(platform->rotationSupport(), 1u);
        EXPECT_FALSE(platform->features & PlatformFeature::LowLatency);
        EXPECT_FALSE(platform->features & PlatformFeature::InterlacedSources);
    }
    EXPECT_FALSE(orlen.features & PlatformFeature::ProcessorRedundancy);
    EXPECT_TRUE(varro.features & PlatformFeature::ProcessorRedundancy);
}

TEST(NerinFamily, CommonValues)
{
    const VideoInputKey sdi1{VideoInputKey::Sdi, 0};
    const VideoInputKey hdmi1{VideoInputKey::Hdmi, 0};
    const VideoInputKey refIn{VideoInputKey::Internal, 1};
    const VideoInputKey active{VideoInputKey::Internal, 2};
    const OrlenPlatformDefinition orlen;
    const VarroPlatformDefinition varro;
    const CanvasProperties canvas;
    for (const PlatformDefinition *platform :
         {static_cast<const PlatformDefinition *>(&orlen), static_cast<const PlatformDefinition *>(&varro)}) {
        EXPECT_TRUE(platform->isVideoInputSupported(sdi1));
        EXPECT_TRUE(platform->isVideoInputSupported(hdmi1));
        // There is one input of each supported kind, so index 1 is already refused.
        EXPECT_FALSE(platform->isVideoInputSupported(VideoInputKey{VideoInputKey::Sdi, 1}));
        EXPECT_FALSE(platform->isVideoInputSupported(VideoInputKey{VideoInputKey::Dvi, 0}));
        // Vectors compare element by element, so the order of the inputs is part of the check. The
        // default is the second entry, so code must not take the first one for it.
        EXPECT_EQ(platform->videoInputs(), (std::vector<VideoInputKey>{sdi1, hdmi1}));
        EXPECT_EQ(platform->defaultVideoInput(), hdmi1);
        EXPECT_EQ(platform->minimumFrameRate(), 23.5);
        EXPECT_EQ(platform->maximumFrameRate(), 251.0);
        EXPECT_EQ(platform->testPatternPixelRate(), 540000000u);
        EXPECT_EQ(platform->genlockSources(), (std::vector<VideoInputKey>{sdi1, hdmi1, refIn, active}));
        EXPECT_EQ(platform->defaultGenlockSource(), active);
        // Internal 0 is accepted although genlockSources() does not list it, so the list cannot
        // replace this query as the test for support.
        EXPECT_TRUE(platform->isGenlockSourceSupported(VideoInputKey{VideoInputKey::Internal, 0}));
        EXPECT_EQ(platform->maximumFrameRateMultiplier(), 10u);
        EXPECT_EQ(platform->defaultCanvasCapacity(), CanvasCapacity(QSize(3840, 2160), FrameRate(60, false)));
        EXPECT_FALSE(platform->defaultCanvasCapacity().customResolution);
        EXPECT_FALSE(platform->isLowLatencyRequired(canvas));
        EXPECT_EQ(platform->maximumFrameDelay(), 4u);
        EXPECT_EQ(platform->defaultTestPattern(), 22u);
        // Stricter than isEmpty(): a null string means the platform has no such message, and an
        // empty but non-null text would fail.
        EXPECT_TRUE(platform->message(PlatformMessage::ScalerLowLatency).isNull());
        EXPECT_EQ(platform->maximumStoredFrames(), 12u);
    }
}

TEST(NerinFamily, CanvasPresets)
{
    const VarroPlatformDefinition varro;
    const auto presets = varro.canvasCapacityPresets();
    const QStringList texts = {
        "4K DCI (4096 x 2160) up to 60Hz",   "4K UHD (3840 x 2160) up to 60Hz",   "Full HD (1920 x 1080) up to 60Hz",
        "3K (3072 x 1728) up to 100Hz",      "2.8K (2800 x 1575) up to 120Hz",    "QHD (2560 x 1440) up to 144Hz",
        "Full HD (1920 x 1080) up to 144Hz", "Full HD (1920 x 1080) up to 250Hz",
    };
    // Fatal on purpose, because the loop below indexes the texts by the number of presets.
    ASSERT_EQ(presets.size(), size_t(texts.size()));
    for (size_t i = 0; i < presets.size(); i++) {
        EXPECT_EQ(canvasCapacityPresetText(presets[i]), texts[int(i)]);
        EXPECT_TRUE(varro.isCanvasCapacityAllowed(presets[i].capacity)) << i;
        EXPECT_TRUE(varro.isCanvasCapacityPreset(presets[i].capacity)) << i;
        EXPECT_FALSE(presets[i].capacity.customResolution);
        EXPECT_FALSE(presets[i].capacity.ultraLowLatency);
    }
    // A preset must match exactly: the fractional rate or ultra low latency make it another one.
    CanvasCapacity fractional = presets[0].capacity;
    fractional.frameRate.fractional = true;
    EXPECT_FALSE(varro.isCanvasCapacityPreset(fractional));
    // The altered preset is still not marked as custom, so once it misses the list the rules for
    // custom sizes do not take over and it is refused.
    EXPECT_FALSE(varro.isCanvasCapacityAllowed(fractional));
    CanvasCapacity lowLatency = presets[2].capacity;
    lowLatency.ultraLowLatency = true;
    EXPECT_FALSE(varro.isCanvasCapacityAllowed(lowLatency));
}

TEST(NerinFamily, CustomCanvasRules)
{
    // The cases fit an even width of 720 to 4094, a height of 720 to 4095 and at most 540,000,000
    // pixels a second, or half of that with ultra low latency. Full HD at 250 Hz needs 518,400,000
    // and passes; QHD at 250 Hz needs 921,600,000 and does not.
    struct Case
    {
        const char *name;
        CanvasCapacity capacity;
        bool allowed;
        // The width is settled first and the height then cut to the pixel limit. QHD at 250 Hz
        // leaves 540,000,000 / 250 / 2560 = 843.75, so 843 lines. The ultra low latency case
        // leaves 270,000,000 / 60 / 3840 = 1171.875, so 1171.
        QSize clamped;
    } cases[] = {
        {"odd width", customCapacity(4095, 2160, 60), false, QSize(4094, 2160)},
        {"largest width", customCapacity(4094, 2160, 60), true, QSize(4094, 2160)},
        {"over 9,000,000 pixels", customCapacity(4094, 2200, 60), false, QSize(4094, 2198)},
        {"Full HD at 250 Hz", customCapacity(1920, 1080, 250), true, QSize(1920, 1080)},
        {"QHD at 250 Hz", customCapacity(2560, 1440, 250), false, QSize(2560, 843)},
        {"narrow", customCapacity(719, 1000, 60), false, QSize(720, 1000)},
        {"smallest", customCapacity(720, 720, 60), true, QSize(720, 720)},
        {"tallest", customCapacity(1000, 4095, 60), true, QSize(1000, 4095)},
        {"too tall", customCapacity(1000, 4096, 60), false, QSize(1000, 4095)},
        {"huge", customCapacity(100000, 100000, 60), false, QSize(4094, 2198)},
        {"negative", customCapacity(-5, -5, 60), false, QSize(720, 720)},
        {"ultra low latency", customCapacity(3840, 2160, 60, true), false, QSize(3840, 1171)},
        {"height cut below 720", customCapacity(4094, 2160, 250, true), false, QSize(4094, 263)},
    };
    const VarroPlatformDefinition varro;
    const OrlenPlatformDefinition orlen;
    for (const Case &c : cases) {
        for (const PlatformDefinition *platform :
             {static_cast<const PlatformDefinition *>(&orlen), static_cast<const PlatformDefinition *>(&varro)}) {
            EXPECT_EQ(platform->isCanvasCapacityAllowed(c.capacity), c.allowed) << c.name;
            // Clamping works in place, so each platform gets its own copy and the case keeps its
            // input for the comparisons below.
            CanvasCapacity clamped = c.capacity;
            platform->clampCanvasCapacity(clamped);
            EXPECT_EQ(clamped.resolution, c.clamped) << c.name;
            EXPECT_TRUE(clamped.customResolution) << c.name;
            // Only the resolution may give way: the frame rate and the latency choice are kept
            // even where lowering them would have saved the height.
            EXPECT_EQ(clamped.frameRate, c.capacity.frameRate) << c.name;
            EXPECT_EQ(clamped.ultraLowLatency, c.capacity.ultraLowLatency) << c.name;
            // Clamping does not promise an allowed result. At 4094 wide, 250 Hz and ultra low
            // latency only 263 lines fit; the height is not raised back to 720, and the capacity
            // stays refused.
            EXPECT_EQ(platform->isCanvasCapacityAllowed(clamped), c.clamped.height() >= 720) << c.name;
        }
    }
    // A capacity the user did not choose is neither allowed (unless a preset) nor clamped.
    CanvasCapacity notChosen(QSize(5000, 5000), FrameRate(60, false));
    varro.clampCanvasCapacity(notChosen);
    EXPECT_EQ(notChosen.resolution, QSize(5000, 5000));
    // 1280 x 720 is within the limits for custom sizes, but it is not marked as custom and matches
    // no preset.
    EXPECT_FALSE(varro.isCanvasCapacityAllowed(CanvasCapacity(QSize(1280, 720), FrameRate(60, false))));
}

TEST(OrlenDefinition, OutputPairs)
{
    const OrlenPlatformDefinition orlen;
    EXPECT_EQ(orlen.outputCount(), 8u);
    EXPECT_EQ(orlen.trunkCount(), 1u);
    EXPECT_EQ(orlen.outputsPerTrunk(), 8u);
    // The eight outputs are still counted as one trunk, so trunkCount() is 1 while this is false.
    // Code must not infer one from the other.
    EXPECT_FALSE(orlen.hasTrunks());
    EXPECT_EQ(orlen.redundantLoopCount(), 4u);
    EXPECT_EQ(orlen.ports(), range(0, 7));
    EXPECT_EQ(orlen.portKind(7u), OutputPortKind::DirectOutput);
    EXPECT_EQ(orlen.portKind(8u), std::nullopt);
    EXPECT_EQ(orlen.trunkPorts(OutputPortKind::DirectOutput, 0), range(0, 7));

    // Bit n of the mask enables loop n, and port p belongs to loop p / 2. Port 5 is in loop 2, so
    // 1u << 2 leads it to 4, while 0x3 enables loops 0 and 1 only and leaves it at 5. Port 70 does
    // not exist and stays itself even with every bit set.
    struct Case
    {
        quint32 port;
        quint32 enabledLoops;
        quint32 primary;
    } primaries[] = {
        {5, 1u << 2, 4}, {5, 0x3, 5}, {4, 1u << 2, 4}, {7, 0xF, 6}, {1, 0x1, 0}, {1, 0x0, 1}, {70, 0xFFFFFFFF, 70},
    };
    for (const Case &c : primaries)
        EXPECT_EQ(orlen.primaryPort(c.port, c.enabledLoops), c.primary) << c.port << " " << c.enabledLoops;
    EXPECT_EQ(orlen.secondaryPort(4), 5u);
    // The odd port of a pair is its own secondary, and no loop mask is involved in that answer.
    EXPECT_EQ(orlen.secondaryPort(5), 5u);
    EXPECT_EQ(orlen.loopOfPort(5), 2u);
    // Loop names use the printed port names, which count from 1, so ports 4 and 5 read as 5&6.
    EXPECT_EQ(orlen.loopName(4), QStringLiteral("5&6"));
    EXPECT_EQ(orlen.portName(7), QStringLiteral("8"));
    EXPECT_FALSE(orlen.isPrimaryPort(5, 1u << 2));
    EXPECT_TRUE(orlen.isPrimaryPort(4, 1u << 2));

    PanelNetworkState network;
    // The cable returns on sub-port 1 although it left from sub-port 0, and the Orlen still takes
    // it for a loop. The Varro refuses such a difference.
    network.channelLoops.addConnection({4, 0}, {5, 1});
    // Ports 2 and 1 are neighbours but not a pair: 2 belongs to loop 1 and 1 to loop 0.
    network.channelLoops.addConnection({2, 0}, {1, 0});
    EXPECT_EQ(orlen.loopState(OutputPortKey(4, 0), network), CableLoopState::LoopFound);
    EXPECT_EQ(orlen.loopState(OutputPortKey(2, 0), network), CableLoopState::IncorrectLoopFound);
    EXPECT_EQ(orlen.loopState(OutputPortKey(6, 0), network), CableLoopState::NoLoopFound);
}

TEST(VarroDefinition, PortsAndTrunks)
{
    const VarroPlatformDefinition varro;
    EXPECT_EQ(varro.outputCount(), 40u);
    EXPECT_EQ(varro.trunkCount(), 4u);
    EXPECT_EQ(varro.outputsPerTrunk(), 10u);
    EXPECT_TRUE(varro.hasTrunks());
    EXPECT_EQ(varro.redundantLoopCount(), 2u);
    // Forty outputs, four switch ports and four direct ports.
    EXPECT_EQ(varro.portTable().size(), 48u);

    // Built in the order the definition uses, each trunk's outputs followed by its direct port,
    // which gives 44 entries. The four switch ports are left out although they have records.
    std::vector<quint32> expectedPorts;
    for (quint32 trunk = 0; trunk < 4; trunk++) {
        for (quint32 port : range(10 * trunk, 10 * trunk + 9))
            expectedPorts.push_back(port);
        expectedPorts.push_back(44 + trunk);
    }
    EXPECT_EQ(varro.ports(), expectedPorts);

    struct KindCase
    {
        quint32 port;
        std::optional<OutputPortKind> kind;
        bool trunkPort;
    } kinds[] = {
        {0, OutputPortKind::TrunkOutput, false},
        {39, OutputPortKind::TrunkOutput, false},
        {40, OutputPortKind::TrunkSwitchPort, false},
        {43, OutputPortKind::TrunkSwitchPort, false},
        {44, OutputPortKind::TrunkDirectPort, true},
        {47, OutputPortKind::TrunkDirectPort, true},
        {48, std::nullopt, false},
        {0xFFFFFFFF, std::nullopt, false},
    };
    for (const KindCase &c : kinds) {
        EXPECT_EQ(varro.portKind(c.port), c.kind) << c.port;
        // The sub-port plays no part in the kind. The last case passes through a signed field as
        // -1 and must come back as the same unknown port.
        EXPECT_EQ(varro.portKind(OutputPortKey(qint32(c.port), 3)), c.kind) << c.port;
        EXPECT_EQ(varro.isTrunkPort(c.port), c.trunkPort) << c.port;
    }

    struct TrunkCase
    {
        OutputPortKind kind;
        quint32 trunk;
        // Empty for DirectOutput and the value 7, kinds that yield no ports on a trunk here, and
        // for trunk 4, one past the last. An unknown trunk is thus told apart from a list without
        // ports.
        std::optional<std::vector<quint32>> ports;
    } trunkPorts[] = {
        {OutputPortKind::TrunkOutput, 0, range(0, 9)},
        {OutputPortKind::TrunkOutput, 2, range(20, 29)},
        {OutputPortKind::TrunkDirectPort, 1, std::vector<quint32>{45}},
        {OutputPortKind::TrunkSwitchPort, 3, std::vector<quint32>{43}},
        {OutputPortKind::DirectOutput, 0, std::nullopt},
        {OutputPortKind::TrunkDirectPort, 4, std::nullopt},
        {OutputPortKind(7), 0, std::nullopt},
    };
    for (const TrunkCase &c : trunkPorts)
        EXPECT_EQ(varro.trunkPorts(c.kind, c.trunk), c.ports) << int(c.kind) << " " << c.trunk;

    EXPECT_EQ(varro.trunkOfPort(19), 1u);
    // Direct and switch ports count their trunk from their own first number: 46 - 44 = 2 and 43 -
    // 40 = 3.
    EXPECT_EQ(varro.trunkOfPort(46), 2u);
    EXPECT_EQ(varro.trunkOfPort(43), 3u);
    EXPECT_EQ(varro.trunkName(0), QStringLiteral("A"));
    EXPECT_EQ(varro.trunkName(3), QStringLiteral("D"));
    EXPECT_EQ(varro.loopOfTrunk(1), 0u);
    EXPECT_EQ(varro.loopOfTrunk(2), 1u);
    EXPECT_EQ(varro.secondaryTrunk(2), 3u);
    EXPECT_EQ(varro.secondaryTrunk(3), 3u);
    // Trunks 2 and 3 form loop 1, which is bit 0x2 of the mask. With 0x1 only loop 0 is enabled,
    // so trunk 3 stays itself on the next line.
    EXPECT_EQ(varro.primaryTrunk(3, 0x2), 2u);
    EXPECT_EQ(varro.primaryTrunk(3, 0x1), 3u);
    EXPECT_EQ(varro.primaryTrunk(1, 0x1), 0u);
    // Trunk 64 would belong to loop 32, which a 32-bit mask cannot hold, so it stays itself
    // although every bit is set.
    EXPECT_EQ(varro.primaryTrunk(64, 0xFFFFFFFF), 64u);
}

TEST(VarroDefinition, NamesAndLoops)
{
    const VarroPlatformDefinition varro;
    // Port 13 is index 3 on trunk 1, hence B4; its pair is 3 and 13, hence A4&B4 with secondary
    // 13. Either port of a pair gives the same loop name. Ports 0, 40 and 44 share name and loop
    // name and differ only in their secondary: 10, 41 and 45.
    struct Case
    {
        quint32 port;
        const char *name;
        const char *loopName;
        quint32 loop;
        quint32 secondary;
    } cases[] = {
        {0, "A1", "A1&B1", 0, 10},     {3, "A4", "A4&B4", 0, 13},  {13, "B4", "A4&B4", 0, 13},
        {19, "B10", "A10&B10", 0, 19}, {25, "C6", "C6&D6", 1, 35}, {39, "D10", "C10&D10", 1, 39},
        {40, "A1", "A1&B1", 0, 41},    {44, "A1", "A1&B1", 0, 45}, {47, "D1", "C1&D1", 1, 47},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(varro.portName(c.port), QString::fromLatin1(c.name)) << c.port;
        EXPECT_EQ(varro.loopName(c.port), QString::fromLatin1(c.loopName)) << c.port;
        EXPECT_EQ(varro.loopOfPort(c.port), c.loop) << c.port;
        EXPECT_EQ(varro.secondaryPort(c.port), c.secondary) << c.port;
    }
    EXPECT_EQ(varro.primaryPort(13, 0x1), 3u);
    EXPECT_EQ(varro.primaryPort(13, 0x2), 13u);
    EXPECT_EQ(varro.primaryPort(25, 0x1), 25u);
    EXPECT_EQ(varro.primaryPort(35, 0x2), 25u);
    // Direct ports follow the same rule as outputs: 45 is the direct port of trunk 1 and leads to
    // 44 while loop 0 is enabled.
    EXPECT_EQ(varro.primaryPort(45, 0x1), 44u);
    EXPECT_TRUE(varro.isPrimaryPort(3, 0x1));
    EXPECT_FALSE(varro.isPrimaryPort(13, 0x1));

    // A port without a record: no trunk, no name, no loop, its own primary and secondary.
    for (quint32 port : {48u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(varro.trunkOfPort(port), VarroPlatformDefinition::NoTrunk);
        EXPECT_TRUE(varro.portName(port).isEmpty());
        EXPECT_EQ(varro.loopOfPort(port), VarroPlatformDefinition::NoLoop);
        EXPECT_TRUE(varro.loopName(port).isEmpty());
        // Every loop is enabled here, so the unchanged answer comes from the missing record and
        // not from a disabled loop.
        EXPECT_EQ(varro.primaryPort(port, 0xFFFFFFFF), port);
        EXPECT_EQ(varro.secondaryPort(port), port);
    }
}

TEST(VarroDefinition, LoopRule)
{
    const VarroPlatformDefinition varro;
    // The key is the port being judged and info holds the places where its chain was seen. The row
    // with two connections includes the right partner 13 and is still an error. In the row from B
    // to C the trunks are neighbours, but 1 and 2 belong to different loops.
    struct Case
    {
        const char *name;
        OutputPortKey key;
        OutputPortInfo info;
        CableLoopState state;
    } cases[] = {
        {"no connection", {3, 0}, {}, CableLoopState::NoLoopFound},
        {"partner, same sub-port", {3, 0}, {{13, 0}}, CableLoopState::LoopFound},
        {"from the secondary side", {13, 2}, {{3, 2}}, CableLoopState::LoopFound},
        {"partner, other sub-port", {3, 0}, {{13, 1}}, CableLoopState::IncorrectLoopFound},
        {"neighbour", {3, 0}, {{4, 0}}, CableLoopState::IncorrectLoopFound},
        {"trunk C to D", {20, 0}, {{30, 0}}, CableLoopState::LoopFound},
        {"trunk B to C", {10, 0}, {{20, 0}}, CableLoopState::IncorrectLoopFound},
        {"direct ports", {44, 0}, {{45, 0}}, CableLoopState::IncorrectLoopFound},
        {"switch ports", {40, 0}, {{41, 0}}, CableLoopState::IncorrectLoopFound},
        {"no record", {48, 0}, {{3, 0}}, CableLoopState::IncorrectLoopFound},
        {"itself", {3, 0}, {{3, 0}}, CableLoopState::IncorrectLoopFound},
        {"secondary port itself", {13, 0}, {{13, 0}}, CableLoopState::IncorrectLoopFound},
        {"two connections", {3, 0}, {{13, 0}, {14, 0}}, CableLoopState::OneToManyError},
    };
    for (const Case &c : cases)
        EXPECT_EQ(varro.loopState(c.key, c.info), c.state) << c.name;

    // The same rule reached through the stored connections. The good cable is recorded in both
    // directions; the wrong one leaves 20 and arrives at 31, one place beside its partner 30.
    PanelNetworkState network;
    network.channelLoops.addConnection({3, 0}, {13, 0});
    network.channelLoops.addConnection({13, 0}, {3, 0});
    network.channelLoops.addConnection({20, 0}, {31, 0});
    EXPECT_EQ(varro.loopState(OutputPortKey(3, 0), network), CableLoopState::LoopFound);
    EXPECT_EQ(varro.loopState(OutputPortKey(20, 0), network), CableLoopState::IncorrectLoopFound);
    EXPECT_EQ(varro.loopState(OutputPortKey(5, 0), network), CableLoopState::NoLoopFound);
    // One correct pair is enough for the whole loop: the other outputs of trunks A and B have no
    // connection and do not spoil the result.
    EXPECT_EQ(varro.redundantLoopState(0, network.channelLoops.loops), CableLoopState::LoopFound);
    EXPECT_EQ(varro.redundantLoopState(1, network.channelLoops.loops), CableLoopState::IncorrectLoopFound);
    // The mask enables loop 0 only, yet the one error reported is the cable on port 20 in loop 1.
    const CableRedundancyErrors errors = varro.redundancyErrors(0x1, network.channelLoops.loops);
    // Fatal, because the next line dereferences begin(), which an empty result does not allow.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.begin()->first, OutputPortKey(20, 0));
}

TEST(VarroDefinition, SharedConstDefinition)
{
    // As a configuration keeps it: one shared object read through a pointer to const.
    const std::shared_ptr<const PlatformDefinition> platform = std::make_shared<VarroPlatformDefinition>();
    // Reached through the base class, so these answers depend on the overrides being virtual and
    // const. Port 39 is index 9 on trunk 3, hence D10.
    EXPECT_EQ(platform->platformType(), PlatformType::Varro);
    EXPECT_EQ(platform->portName(39), QStringLiteral("D10"));
}
