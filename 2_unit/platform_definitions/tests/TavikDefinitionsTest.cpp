// The Tavik family's answers: feature words, the common values and canvas presets, each model's
// outputs, inputs and genlock sources, the low-latency canvas rule and its messages.

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The constant names count connectors from one, while the keys count from zero: sdi3 has index 2.
const VideoInputKey dvi1{VideoInputKey::Dvi, 0};
const VideoInputKey sdi1{VideoInputKey::Sdi, 0};
const VideoInputKey sdi2{VideoInputKey::Sdi, 1};
const VideoInputKey sdi3{VideoInputKey::Sdi, 2};
const VideoInputKey hdmi1{VideoInputKey::Hdmi, 0};
const VideoInputKey internal{VideoInputKey::Internal, 0};
// This shares its type with internal and differs only in the index, so code that compares the type
// alone would confuse the two. The Casko takes it as a genlock source but not as a video input.
const VideoInputKey refIn{VideoInputKey::Internal, 1};

// Pass the nominal rate together with the flag: capacity(1600, 1200, 60, true) is the 59.94 Hz
// form, not 60 Hz.
CanvasCapacity capacity(int width, int height, double rate, bool fractional = false)
{
    return CanvasCapacity(QSize(width, height), FrameRate(rate, fractional));
}

// Only the capacity is set; other canvas properties keep their defaults, so differences between
// the low-latency cases come from the capacity.
CanvasProperties canvasOf(const CanvasCapacity &capacity)
{
    CanvasProperties canvas;
    canvas.capacity = capacity;
    return canvas;
}

} // namespace

TEST(TavikFamily, FeatureWordsAndModels)
{
    const CaskoPlatformDefinition casko;
    const FerroPlatformDefinition ferro;
    const DunloPlatformDefinition dunlo;
    EXPECT_EQ(casko.platformType(), PlatformType::Casko);
    EXPECT_EQ(ferro.platformType(), PlatformType::Ferro);
    EXPECT_EQ(dunlo.platformType(), PlatformType::Dunlo);
    // The whole words are compared, so a single flag added to or removed from a model fails here,
    // and the literal has to change along with the model.
    EXPECT_EQ(casko.features, 0x14774F7Fu);
    EXPECT_EQ(casko.lowLatencyRestrictions, 0x417401Cu);
    EXPECT_EQ(ferro.features, 0x10601C82u);
    EXPECT_EQ(ferro.lowLatencyRestrictions, 0u);
    EXPECT_EQ(dunlo.features, 0x14504F47u);
    EXPECT_EQ(dunlo.lowLatencyRestrictions, 0x4104004u);
    // The casts give the braced list one element type. Pointers to three different classes would
    // leave the compiler unable to deduce it.
    for (const PlatformDefinition *platform :
         {static_cast<const PlatformDefinition *>(&casko), static_cast<const PlatformDefinition *>(&ferro),
          static_cast<const PlatformDefinition *>(&dunlo)}) {
        // Each restricted bit must also be set in the feature word: a model cannot restrict in low
        // latency what it does not offer. For the Dunlo, 0x4104004 lies entirely within
        // 0x14504F47.
        EXPECT_EQ(platform->lowLatencyRestrictions & ~platform->features, 0u);
        for (quint64 absent :
             {PlatformFeature::UltraLowLatency, PlatformFeature::Hdr, PlatformFeature::ProcessorRedundancy,
              PlatformFeature::FrameRemapping, PlatformFeature::QuentSupport, PlatformFeature::Lut3d})
            EXPECT_FALSE(platform->features & absent) << absent;
    }
    // Level 2 is free rotation and level 1 quarter turns only, so the Ferro is the model that
    // refuses an angle such as 45 degrees.
    EXPECT_EQ(casko.rotationSupport(), 2u);
    EXPECT_EQ(dunlo.rotationSupport(), 2u);
    EXPECT_EQ(ferro.rotationSupport(), 1u);
    EXPECT_TRUE(casko.features & PlatformFeature::LowLatency);
    EXPECT_TRUE(dunlo.features & PlatformFeature::LowLatency);
    // The two flags are joined before the test, so this passes only if the Ferro has neither of
    // them.
    EXPECT_FALSE(ferro.features & (PlatformFeature::SourceScaling | PlatformFeature::Genlock));
    EXPECT_FALSE(dunlo.features & PlatformFeature::CableRedundancy);
}

TEST(TavikFamily, CommonValues)
{
    const CaskoPlatformDefinition casko;
    const FerroPlatformDefinition ferro;
    const DunloPlatformDefinition dunlo;
    // The order is part of the expectation, as the offered presets are compared index by index
    // below. The portrait sizes are entries of their own; a preset is not matched with its sides
    // swapped.
    const std::vector<CanvasCapacity> presets{capacity(1920, 1080, 60), capacity(1600, 1200, 60),
                                              capacity(1080, 1920, 60), capacity(2880, 720, 60),
                                              capacity(720, 2880, 60)};
    for (const PlatformDefinition *platform :
         {static_cast<const PlatformDefinition *>(&casko), static_cast<const PlatformDefinition *>(&ferro),
          static_cast<const PlatformDefinition *>(&dunlo)}) {
        EXPECT_EQ(platform->defaultVideoInput(), dvi1);
        EXPECT_EQ(platform->minimumFrameRate(), 23.5);
        EXPECT_EQ(platform->maximumFrameRate(), 61.0);
        EXPECT_EQ(platform->testPatternPixelRate(), 135000000u);
        EXPECT_EQ(platform->defaultGenlockSource(), internal);
        EXPECT_EQ(platform->defaultCanvasCapacity(), capacity(1920, 1080, 60));
        EXPECT_EQ(platform->maximumFrameDelay(), 5u);
        EXPECT_EQ(platform->defaultTestPattern(), 22u);
        EXPECT_EQ(platform->maximumStoredFrames(), 1u);
        EXPECT_EQ(platform->trunkCount(), 1u);
        EXPECT_FALSE(platform->hasTrunks());
        const auto offered = platform->canvasCapacityPresets();
        // Stopping here on a wrong count keeps the loop below from indexing past the end of the
        // offered list.
        ASSERT_EQ(offered.size(), presets.size());
        for (size_t i = 0; i < presets.size(); i++) {
            EXPECT_EQ(offered[i].capacity, presets[i]) << i;
            EXPECT_TRUE(offered[i].name.isEmpty()) << i;
        }

        CanvasCapacity custom = capacity(1920, 1080, 60);
        // Setting the same size again marks the capacity as custom, and that alone makes it
        // refused further down, although its size and rate equal the first preset.
        custom.setResolution(QSize(1920, 1080));
        struct Case
        {
            const char *what;
            CanvasCapacity capacity;
            bool allowed;
        };
        // Size, rate and the fractional flag must all match a preset. 1920 x 1080 at 30 lies
        // within the frame rate limits of 23.5 to 61 and is refused all the same.
        const Case cases[] = {
            {"1600 x 1200 at 60", capacity(1600, 1200, 60), true},
            {"1600 x 1200 at 59.94", capacity(1600, 1200, 60, true), false},
            {"1920 x 1080 at 30", capacity(1920, 1080, 30), false},
            {"custom 1920 x 1080", custom, false},
            {"720 x 2880", capacity(720, 2880, 60), true},
        };
        for (const Case &c : cases)
            EXPECT_EQ(platform->isCanvasCapacityAllowed(c.capacity), c.allowed) << c.what;
        // This size is no preset, yet clamping leaves it as it is. Clamping is therefore no way to
        // turn a refused capacity into an allowed one on these models.
        CanvasCapacity unchanged = capacity(1000, 1000, 60);
        unchanged.setResolution(QSize(1000, 1000));
        CanvasCapacity clamped = unchanged;
        platform->clampCanvasCapacity(clamped);
        EXPECT_EQ(clamped, unchanged);
    }
}

TEST(TavikFamily, OutputsAndLoops)
{
    // Not const, unlike the other models here, because the output count changes during the test.
    // The number of loops follows it, one per pair: 4 outputs give 2 loops, 6 give 3.
    CaskoPlatformDefinition casko;
    EXPECT_EQ(casko.outputCount(), 4u);
    EXPECT_EQ(casko.redundantLoopCount(), 2u);
    EXPECT_EQ(casko.portKind(5u), std::nullopt) << "without the card";
    casko.setOutputCount(6);
    EXPECT_EQ(casko.outputCount(), 6u);
    EXPECT_EQ(casko.redundantLoopCount(), 3u);
    EXPECT_EQ(casko.loopName(5), QStringLiteral("5&6"));
    // Port 5 belongs to loop 5 / 2 = 2. Mask 0x4 has bit 2 set, so the pair is active and its even
    // port 4 is the primary. With mask 0x1 loop 2 is off and port 5 stands for itself.
    EXPECT_EQ(casko.primaryPort(5, 0x4), 4u);
    EXPECT_EQ(casko.primaryPort(5, 0x1), 5u);
    EXPECT_EQ(casko.portKind(5u), OutputPortKind::DirectOutput);
    EXPECT_EQ(casko.ports(), (std::vector<quint32>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(casko.portName(5), QStringLiteral("6"));

    const FerroPlatformDefinition ferro;
    EXPECT_EQ(ferro.outputCount(), 4u);
    EXPECT_EQ(ferro.redundantLoopCount(), 2u);
    EXPECT_EQ(ferro.secondaryPort(2), 3u);

    // A chain leaving output 0 and returning on 1 is a loop on the paired models, not on the Dunlo.
    const OutputPortKey key{0, 0};
    const OutputPortInfo returnsOnOne{OutputPortKey{1, 0}};
    EXPECT_EQ(casko.loopState(key, returnsOnOne), CableLoopState::LoopFound);
    EXPECT_EQ(ferro.loopState(key, returnsOnOne), CableLoopState::LoopFound);
    // Output 2 exists on the Ferro, but the partner of 0 is 1, so a chain that returns there is
    // joined to the wrong pair.
    EXPECT_EQ(ferro.loopState(key, OutputPortInfo{OutputPortKey{2, 0}}), CableLoopState::IncorrectLoopFound);

    const DunloPlatformDefinition dunlo;
    EXPECT_EQ(dunlo.outputCount(), 1u);
    EXPECT_EQ(dunlo.redundantLoopCount(), 0u);
    EXPECT_EQ(dunlo.loopOfPort(0), 0u);
    EXPECT_EQ(dunlo.loopState(key, returnsOnOne), CableLoopState::NoLoopFound);
    const OutputPortMap network{{key, returnsOnOne}};
    // The Dunlo has no redundant loops, but its port 0 still maps to loop 0. Enabling bit 0
    // therefore reports the port as not found, even though the network shows a connection. Callers
    // should not set loop bits for this model.
    const CableRedundancyErrors errors = dunlo.redundancyErrors(0x1, network);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.begin()->first, key);
    EXPECT_EQ(errors.begin()->second.state, CableLoopState::NoLoopFound);
}

TEST(TavikFamily, InputsAndGenlockSources)
{
    const CaskoPlatformDefinition casko;
    const FerroPlatformDefinition ferro;
    const DunloPlatformDefinition dunlo;
    struct Case
    {
        VideoInputKey key;
        // The first flag is the Casko's answer; the second is shared by the Ferro and the Dunlo,
        // which both have the one DVI input.
        bool casko, single;
    };
    for (const Case &c : {Case{dvi1, true, true}, Case{sdi1, true, false}, Case{sdi2, true, false},
                          Case{sdi3, false, false}, Case{hdmi1, false, false}, Case{refIn, false, false}}) {
        EXPECT_EQ(casko.isVideoInputSupported(c.key), c.casko) << videoInputKeyText(c.key).toStdString();
        EXPECT_EQ(ferro.isVideoInputSupported(c.key), c.single) << videoInputKeyText(c.key).toStdString();
        EXPECT_EQ(dunlo.isVideoInputSupported(c.key), c.single) << videoInputKeyText(c.key).toStdString();
    }
    EXPECT_EQ(casko.videoInputs(), (std::vector<VideoInputKey>{dvi1, sdi1, sdi2}));
    EXPECT_EQ(ferro.videoInputs(), (std::vector<VideoInputKey>{dvi1}));
    EXPECT_EQ(dunlo.videoInputs(), (std::vector<VideoInputKey>{dvi1}));
    // The Casko's sources are its video inputs in the same order, followed by the reference input.
    // Equality of vectors checks that order too.
    EXPECT_EQ(casko.genlockSources(), (std::vector<VideoInputKey>{dvi1, sdi1, sdi2, refIn}));
    EXPECT_EQ(ferro.genlockSources(), (std::vector<VideoInputKey>{dvi1}));
    EXPECT_EQ(dunlo.genlockSources(), (std::vector<VideoInputKey>{dvi1}));
    EXPECT_TRUE(casko.isGenlockSourceSupported(internal)) << "Internal is supported without being listed";
    EXPECT_TRUE(casko.isGenlockSourceSupported(refIn));
    // On the Ferro only listed sources and Internal with index 0 pass, so the reference input is
    // refused despite its Internal type.
    EXPECT_FALSE(ferro.isGenlockSourceSupported(refIn));
    EXPECT_EQ(casko.maximumFrameRateMultiplier(), 6u);
    EXPECT_EQ(ferro.maximumFrameRateMultiplier(), 1u);
    EXPECT_EQ(dunlo.maximumFrameRateMultiplier(), 6u);
}

TEST(TavikFamily, LowLatencyCanvasRuleAndMessages)
{
    const CaskoPlatformDefinition casko;
    const FerroPlatformDefinition ferro;
    const DunloPlatformDefinition dunlo;
    CanvasCapacity custom = capacity(1920, 1080, 60);
    custom.setResolution(QSize(1920, 1080));
    CanvasCapacity ultra = capacity(1920, 1080, 60);
    ultra.ultraLowLatency = true;
    struct Case
    {
        const char *what;
        CanvasCapacity capacity;
        bool required; // on Casko and Dunlo
    };
    // A single canvas escapes low latency: plain 1920 x 1080 at 60, neither fractional, custom nor
    // ultra low latency. The last case matters for how the rule is written: NaN is neither below
    // nor above 60, so a check for rates outside a range would let it through, while one that
    // demands a match does not.
    const Case cases[] = {
        {"1920 x 1080 at 60", capacity(1920, 1080, 60), false},
        {"1080 x 1920 at 60", capacity(1080, 1920, 60), true},
        {"1600 x 1200 at 60", capacity(1600, 1200, 60), true},
        {"1920 x 1080 at 59.94", capacity(1920, 1080, 60, true), true},
        {"1920 x 1080 at 50", capacity(1920, 1080, 50), true},
        {"custom 1920 x 1080", custom, true},
        {"ultra low latency", ultra, true},
        {"a rate that is not a number", capacity(1920, 1080, std::numeric_limits<double>::quiet_NaN()), true},
    };
    for (const Case &c : cases) {
        const CanvasProperties canvas = canvasOf(c.capacity);
        EXPECT_EQ(casko.isLowLatencyRequired(canvas), c.required) << c.what;
        EXPECT_EQ(dunlo.isLowLatencyRequired(canvas), c.required) << c.what;
        // The Ferro requires low latency even for 1920 x 1080 at 60, the canvas that the other two
        // exempt.
        EXPECT_TRUE(ferro.isLowLatencyRequired(canvas)) << c.what;
    }

    const QString canvasText = QStringLiteral("Canvas sizes other than 1920x1080 will enforce Low Latency mode.");
    const QString scalerText = QStringLiteral("Scaler is not available in Low Latency mode.");
    for (const PlatformDefinition *platform :
         {static_cast<const PlatformDefinition *>(&casko), static_cast<const PlatformDefinition *>(&dunlo)}) {
        EXPECT_EQ(platform->message(PlatformMessage::CanvasSizeLowLatency), canvasText);
        EXPECT_EQ(platform->message(PlatformMessage::ScalerLowLatency), scalerText);
        // The value 7 is neither of the two messages and must fall through to a null string.
        EXPECT_TRUE(platform->message(PlatformMessage(7)).isNull());
    }
    // Although the Ferro requires low latency, it has no text to explain it, so whoever shows
    // these messages must cope with null.
    EXPECT_TRUE(ferro.message(PlatformMessage::ScalerLowLatency).isNull());
    EXPECT_TRUE(ferro.message(PlatformMessage::CanvasSizeLowLatency).isNull());
}
