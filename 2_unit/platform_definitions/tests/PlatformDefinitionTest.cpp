// The answers every platform gets from the definition interface itself, asked of a model whose
// own answers come from a table, and the rules built on the virtual operations: rotation, genlock,
// canvas presets, loop states and redundancy errors.

#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/PanelNetworkState.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A model that only answers what the interface leaves abstract, from its fields.
class TablePlatformDefinition : public PlatformDefinition
{
public:
    explicit TablePlatformDefinition(quint64 featureWord = 0, quint32 outputs = 4) : m_outputs(outputs)
    {
        features = featureWord;
    }

    // These overrides answer what the interface leaves abstract, so a value in the default tests
    // that no field here supplies comes from PlatformDefinition itself.
    PlatformType platformType() const override { return PlatformType::Casko; }
    quint32 outputCount() const override { return m_outputs; }
    bool isVideoInputSupported(const VideoInputKey &key) const override { return key == hdmi; }
    std::vector<VideoInputKey> videoInputs() const override { return {hdmi}; }
    VideoInputKey defaultVideoInput() const override { return hdmi; }
    double minimumFrameRate() const override { return 23.5; }
    double maximumFrameRate() const override { return 60; }
    quint32 testPatternPixelRate() const override { return 1000; }
    // Internal is left out of this list on purpose of the genlock test: when it is accepted there,
    // the base rule did it and not this table.
    std::vector<VideoInputKey> genlockSources() const override { return {hdmi}; }
    VideoInputKey defaultGenlockSource() const override { return hdmi; }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    CanvasCapacity defaultCanvasCapacity() const override
    {
        // The base class offers this capacity as its single preset, so it is also the only one the
        // default canvas rule can accept.
        return CanvasCapacity(QSize(1920, 1080), FrameRate(60, false));
    }
    bool isLowLatencyRequired(const CanvasProperties &) const override { return false; }
    quint32 maximumFrameDelay() const override { return 0; }
    quint32 maximumStoredFrames() const override { return 0; }

    static constexpr VideoInputKey hdmi{VideoInputKey::Hdmi, 0};

private:
    quint32 m_outputs;
};

// The same model with the pair rule for its loops.
class PairedPlatformDefinition : public TablePlatformDefinition
{
public:
    using PlatformDefinition::loopState;
    // Eight outputs make four pairs: ports 0 and 1 are loop 0, and ports 6 and 7 are loop 3.
    PairedPlatformDefinition() : TablePlatformDefinition(0, 8) { }
    quint32 loopOfPort(quint32 port) const override { return pairedLoopOfPort(port); }
    // Overriding this overload hides the others of the same name. The using declaration above
    // brings them back, and LoopStateOverNetworkState needs that to pass a PanelNetworkState.
    CableLoopState loopState(const OutputPortKey &key, const OutputPortInfo &info) const override
    {
        return pairLoopState(key, info);
    }
};

OutputPortInfo connectedTo(std::initializer_list<OutputPortKey> ports)
{
    return OutputPortInfo(ports);
}

} // namespace

TEST(PlatformDefinitionDefaults, PortsTrunksAndLoops)
{
    const TablePlatformDefinition platform;
    EXPECT_EQ(platform.portKind(0u), OutputPortKind::DirectOutput);
    EXPECT_EQ(platform.portKind(3u), OutputPortKind::DirectOutput);
    // Ports count from zero, so with four outputs 3 is the last port and 4 the first to get no
    // kind. In the next check the second number of the key, 7, has no influence; only the output
    // counts.
    EXPECT_EQ(platform.portKind(4u), std::nullopt);
    EXPECT_EQ(platform.portKind(OutputPortKey(2, 7)), OutputPortKind::DirectOutput);
    EXPECT_EQ(platform.trunkCount(), 1u);
    EXPECT_EQ(platform.outputsPerTrunk(), 4u);
    EXPECT_FALSE(platform.hasTrunks());
    EXPECT_FALSE(platform.isTrunkPort(0));
    EXPECT_EQ(platform.ports(), (std::vector<quint32>{0, 1, 2, 3}));
    // Trunk 9 does not exist here, yet direct outputs still give the full port list, because the
    // trunk index is not looked at for them. The two trunk kinds give nullopt, which differs from
    // an empty list.
    EXPECT_EQ(platform.trunkPorts(OutputPortKind::DirectOutput, 9), platform.ports());
    EXPECT_EQ(platform.trunkPorts(OutputPortKind::TrunkOutput, 0), std::nullopt);
    EXPECT_EQ(platform.trunkPorts(OutputPortKind::TrunkDirectPort, 0), std::nullopt);
    EXPECT_EQ(platform.trunkOfPort(3), 0u);
    EXPECT_EQ(platform.portName(0), QStringLiteral("1"));
    // The name is the port number plus one. For the largest quint32 that sum must be formed in a
    // wider type: 4294967295 + 1 is 4294967296, while 32-bit arithmetic would wrap to 0.
    EXPECT_EQ(platform.portName(0xFFFFFFFF), QStringLiteral("4294967296"));
    EXPECT_TRUE(platform.trunkName(0).isEmpty());
    EXPECT_EQ(platform.redundantLoopCount(), 0u);
    EXPECT_EQ(platform.loopOfTrunk(3), 3u);
    EXPECT_EQ(platform.loopOfPort(3), 3u);
    // The argument is a port, not a loop number. It is rounded down to the even port of its pair:
    // 5 becomes 4, which reads "5&6" counted from one.
    EXPECT_EQ(platform.loopName(0), QStringLiteral("1&2"));
    EXPECT_EQ(platform.loopName(1), QStringLiteral("1&2"));
    EXPECT_EQ(platform.loopName(4), QStringLiteral("5&6"));
    EXPECT_EQ(platform.loopName(5), QStringLiteral("5&6"));
    // Even with every loop enabled in the mask, a port or trunk is its own primary and its own
    // secondary, since the default definition pairs nothing.
    EXPECT_EQ(platform.primaryPort(5, 0xFFFFFFFF), 5u);
    EXPECT_EQ(platform.primaryTrunk(3, 0xFFFFFFFF), 3u);
    EXPECT_EQ(platform.secondaryPort(4), 4u);
    EXPECT_EQ(platform.secondaryTrunk(2), 2u);
    EXPECT_TRUE(platform.isPrimaryPort(5, 0xFFFFFFFF));
    EXPECT_TRUE(platform.isPrimaryTrunk(1, 0xFFFFFFFF));
    EXPECT_EQ(platform.loopState(OutputPortKey(0, 0), connectedTo({{1, 0}})), CableLoopState::NoLoopFound);
}

TEST(PlatformDefinitionDefaults, ValuesAndMessages)
{
    const TablePlatformDefinition platform;
    EXPECT_EQ(platform.defaultTestPattern(), 22u);
    // A null QString is stricter than an empty one: isNull() fails for "", so a default that
    // returned an empty literal would be caught.
    EXPECT_TRUE(platform.message(PlatformMessage::CanvasSizeLowLatency).isNull());
    EXPECT_TRUE(platform.message(PlatformMessage::ScalerLowLatency).isNull());
    const auto presets = platform.canvasCapacityPresets();
    // The assertion stops the test when the count is wrong, so presets[0] below is not read from
    // an empty list.
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].capacity, platform.defaultCanvasCapacity());
    EXPECT_TRUE(presets[0].name.isEmpty());
    CanvasCapacity custom(QSize(100, 100), FrameRate(60, false));
    custom.setResolution(QSize(100, 100));
    // clampCanvasCapacity changes its argument in place, so a copy is taken first to show that the
    // default leaves even a size that is no preset untouched.
    const CanvasCapacity before = custom;
    platform.clampCanvasCapacity(custom);
    EXPECT_EQ(custom, before);
    // Registration comes before the lookup by name, because QMetaType::type() returns UnknownType
    // for a name that has not been registered.
    registerPlatformDefinitionMetaTypes();
    EXPECT_EQ(qMetaTypeId<LoopCableRedundancyState>(), QMetaType::type("LoopCableRedundancyState"));
    EXPECT_EQ(
        QVariant::fromValue(LoopCableRedundancyState(CableLoopState::OneToManyError)).value<LoopCableRedundancyState>(),
        CableLoopState::OneToManyError);
}

TEST(PlatformDefinitionDefaults, Rotation)
{
    // With Rotation90 the expected values fit an angle whose fraction is dropped before it is
    // tested for a multiple of 90: 90.5 counts as 90 and passes, 89.9 counts as 89 and fails, and
    // -270 passes as a negative multiple. Zero needs no feature, and NaN must be refused rather
    // than converted.
    struct Case
    {
        quint64 features;
        double degrees;
        bool supported;
    } cases[] = {
        {0, 0.0, true},
        {0, 90.0, false},
        {PlatformFeature::Rotation90, 0.0, true},
        {PlatformFeature::Rotation90, 45.0, false},
        {PlatformFeature::Rotation90, 90.5, true},
        {PlatformFeature::Rotation90, -270.0, true},
        {PlatformFeature::Rotation90, 89.9, false},
        {PlatformFeature::Rotation90, std::nan(""), false},
        {PlatformFeature::FreeRotation, 45.0, true},
        {PlatformFeature::FreeRotation | PlatformFeature::Rotation90, 12.5, true},
    };
    for (const Case &c : cases) {
        const TablePlatformDefinition platform(c.features);
        EXPECT_EQ(platform.isRotationSupported(c.degrees), c.supported) << c.features << " " << c.degrees;
    }
    EXPECT_EQ(TablePlatformDefinition(0).rotationSupport(), 0u);
    EXPECT_EQ(TablePlatformDefinition(PlatformFeature::Rotation90).rotationSupport(), 1u);
    // With both flags set the free rotation level wins: the result is 2, neither 1 nor a sum of
    // the two levels.
    EXPECT_EQ(TablePlatformDefinition(PlatformFeature::Rotation90 | PlatformFeature::FreeRotation).rotationSupport(),
              2u);
}

TEST(PlatformDefinitionDefaults, GenlockAcceptsInternalAlways)
{
    const TablePlatformDefinition platform;
    // Internal with index 0 is accepted although genlockSources() lists only HDMI. The exception
    // covers that one key: Internal with index 2 is looked up in the list like other sources and
    // refused.
    EXPECT_TRUE(platform.isGenlockSourceSupported(VideoInputKey{VideoInputKey::Internal, 0}));
    EXPECT_TRUE(platform.isGenlockSourceSupported(TablePlatformDefinition::hdmi));
    EXPECT_FALSE(platform.isGenlockSourceSupported(VideoInputKey{VideoInputKey::Internal, 2}));
    EXPECT_FALSE(platform.isGenlockSourceSupported(VideoInputKey{VideoInputKey::Sdi, 0}));
}

TEST(PlatformDefinitionDefaults, CanvasCapacityRule)
{
    const CanvasCapacity preset(QSize(1920, 1080), FrameRate(60, false));
    CanvasCapacity faster = preset;
    faster.frameRate = FrameRate(61, false);
    CanvasCapacity lowLatency = preset;
    lowLatency.ultraLowLatency = true;
    CanvasCapacity custom = preset;
    // The size stays the same, but setResolution() also turns the capacity into a custom one, so
    // it no longer equals the preset it was copied from.
    custom.setResolution(QSize(1920, 1080));
    CanvasCapacity fractional = preset;
    // The fractional form of 60 is 60 / 1.001, about 59.94 Hz, and it counts as a different rate
    // from plain 60.
    fractional.frameRate = FrameRate(60, true);

    struct Case
    {
        const char *name;
        quint64 features;
        CanvasCapacity capacity;
        bool allowed;
    } cases[] = {
        {"preset", 0, preset, true},
        {"preset above 60 Hz", 0, faster, false},
        {"ultra low latency", 0, lowLatency, false},
        {"ultra low latency, feature but no preset", PlatformFeature::UltraLowLatency, lowLatency, false},
        {"custom equal to a preset", 0, custom, false},
        {"fractional rate of the preset", 0, fractional, false},
    };
    for (const Case &c : cases) {
        const TablePlatformDefinition platform(c.features);
        // The feature flag alone does not admit ultra low latency. The fourth case sets it and is
        // still refused, as no preset carries that mode.
        EXPECT_EQ(platform.isCanvasCapacityAllowed(c.capacity), c.allowed) << c.name;
        // The case name doubles as the expected answer, so renaming the "preset" case breaks this
        // check. Wrapping one side in std::string compares the text; two char pointers would
        // compare addresses.
        EXPECT_EQ(platform.isCanvasCapacityPreset(c.capacity), c.name == std::string("preset")) << c.name;
    }
}

TEST(PlatformDefinitionDefaults, PresetTexts)
{
    EXPECT_EQ(canvasCapacityPresetText({CanvasCapacity(QSize(3840, 2160), FrameRate(60, false)), "4K UHD"}),
              QStringLiteral("4K UHD (3840 x 2160) up to 60Hz"));
    // Without a name the parentheses go as well, leaving the bare size and rate.
    EXPECT_EQ(canvasCapacityPresetText({CanvasCapacity(QSize(1920, 1080), FrameRate(60, false)), QString()}),
              QStringLiteral("1920 x 1080 up to 60Hz"));
}

TEST(PlatformDefinitionRules, PairRule)
{
    // A port's partner is the other port of its even and odd pair: 0 with 1, 2 with 3. Ports 1 and
    // 2 are neighbours but belong to different pairs, so joining them is incorrect. More than one
    // connection is an error of its own even when both end on the partner, so the count is judged
    // before the partner.
    struct Case
    {
        OutputPortKey key;
        OutputPortInfo info;
        CableLoopState state;
    } cases[] = {
        {{0, 0}, {}, CableLoopState::NoLoopFound},
        {{0, 0}, {{1, 0}}, CableLoopState::LoopFound},
        {{1, 0}, {{0, 3}}, CableLoopState::LoopFound}, // sub-ports are not compared
        {{1, 0}, {{2, 0}}, CableLoopState::IncorrectLoopFound},
        {{0, 0}, {{3, 0}}, CableLoopState::IncorrectLoopFound},
        {{2, 0}, {{2, 1}}, CableLoopState::IncorrectLoopFound},
        {{0, 0}, {{1, 0}, {1, 1}}, CableLoopState::OneToManyError},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pairLoopState(c.key, c.info), c.state) << c.key.output << "/" << int(c.key.dorskIndex);
}

TEST(PlatformDefinitionRules, LoopStateOverNetworkState)
{
    const PairedPlatformDefinition platform;
    PanelNetworkState network;
    network.channelLoops.addConnection({0, 0}, {1, 0});
    // The partner of 2 is 3, so ending on 5 makes an incorrect loop. Port 6 is never added, and a
    // port the network does not know reads as not connected.
    network.channelLoops.addConnection({2, 0}, {5, 0});
    EXPECT_EQ(platform.loopState(OutputPortKey(0, 0), network), CableLoopState::LoopFound);
    EXPECT_EQ(platform.loopState(OutputPortKey(2, 0), network), CableLoopState::IncorrectLoopFound);
    EXPECT_EQ(platform.loopState(OutputPortKey(6, 0), network), CableLoopState::NoLoopFound);
    // The default rule knows no loops, whatever the network holds.
    EXPECT_EQ(TablePlatformDefinition().loopState(OutputPortKey(0, 0), network), CableLoopState::NoLoopFound);
}

TEST(PlatformDefinitionRules, RedundantLoopState)
{
    const PairedPlatformDefinition platform;
    const OutputPortMap ports = {
        {{0, 0}, {{1, 0}}}, {{1, 0}, {{0, 0}}}, // loop 0 found from both sides
        {{2, 0}, {{3, 0}}}, {{3, 0}, {}}, // loop 1: the two sides disagree
        {{6, 0}, {{1, 0}}}, {{7, 0}, {{1, 0}}}, // loop 3: both incorrect
    };
    EXPECT_EQ(platform.redundantLoopState(0, ports), CableLoopState::LoopFound);
    // A loop has one state only when both its ports agree. Port 2 sees port 3 and reports a loop,
    // port 3 sees nothing, so the result is nullopt and not one of the two answers. Loop 2 has
    // neither port in the map, which counts as agreement on no loop.
    EXPECT_EQ(platform.redundantLoopState(1, ports), std::nullopt);
    EXPECT_EQ(platform.redundantLoopState(2, ports), CableLoopState::NoLoopFound);
    EXPECT_EQ(platform.redundantLoopState(3, ports), CableLoopState::IncorrectLoopFound);

    // Where the combined state has no value, this call still keeps each side's own connections and
    // state, which tells the two apart.
    const CableRedundancyErrors loop1 = platform.loopPortStates(1, ports);
    ASSERT_EQ(loop1.size(), 2u);
    EXPECT_EQ(loop1.at({2, 0}), (CableRedundancyError{{{3, 0}}, CableLoopState::LoopFound}));
    EXPECT_EQ(loop1.at({3, 0}), (CableRedundancyError{{}, CableLoopState::NoLoopFound}));
}

TEST(PlatformDefinitionRules, RedundancyErrors)
{
    const PairedPlatformDefinition paired;
    const OutputPortMap ports = {
        {{0, 0}, {{1, 0}}}, // loop 0 found
        {{2, 0}, {}}, // loop 1 not found
        {{4, 0}, {{7, 0}}}, // loop 2 incorrect
        {{6, 0}, {}}, // loop 3 not found
    };
    // Loops 0 and 1 enabled: loop 1 is missing; loop 2 is disabled but joined to another output.
    const CableRedundancyErrors errors = paired.redundancyErrors(0x3, ports);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors.at({2, 0}).state, CableLoopState::NoLoopFound);
    EXPECT_EQ(errors.at({4, 0}), (CableRedundancyError{{{7, 0}}, CableLoopState::IncorrectLoopFound}));
    // Loop 0 disabled: its correct loop is reported too.
    EXPECT_EQ(paired.redundancyErrors(0x0, ports).count({0, 0}), 1u);

    // With the default rule every port of an enabled loop is reported as not found, none of a
    // disabled one (the default loop of a port is the port itself).
    const TablePlatformDefinition plain(0, 8);
    // The mask 1u << 2 is 0x4. Under the default rule it enables loop 2, which is port 2 alone,
    // whereas under the pair rule it would mean ports 4 and 5.
    const CableRedundancyErrors plainErrors = plain.redundancyErrors(1u << 2, ports);
    ASSERT_EQ(plainErrors.size(), 1u);
    EXPECT_EQ(plainErrors.begin()->first, OutputPortKey(2, 0));
    EXPECT_EQ(plainErrors.begin()->second.state, CableLoopState::NoLoopFound);
}
