/*
 * Answers platform questions for code under test with no hardware behind it. Answers a test may
 * vary sit in public fields that are read anew at each call, so a change takes effect on the next
 * question; the others are constants, and questions that take an argument ignore it.
 */
#pragma once
// A hardware platform for the project tests: the feature bits, trunk count, default canvas and
// low-latency answer that a test gives, and fixed answers for everything else.

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/VideoInputKey.h"

class TestPlatform : public PlatformDefinition
{
public:
    // Assigned in the body because features belongs to the base class and cannot be named in the
    // initialiser list.
    explicit TestPlatform(quint64 featureBits = 0) { features = featureBits; }
    PlatformType platformType() const override { return PlatformType::Orlen; }
    quint32 outputCount() const override { return 4; }
    quint32 trunkCount() const override { return trunks; }
    // Accepts any input although videoInputs lists none, so a test can use an input without
    // declaring it first.
    bool isVideoInputSupported(const VideoInputKey &) const override { return true; }
    std::vector<VideoInputKey> videoInputs() const override { return {}; }
    VideoInputKey defaultVideoInput() const override { return {}; }
    // With maximumFrameRate this brackets the default canvas rate of 60.
    double minimumFrameRate() const override { return 23.5; }
    double maximumFrameRate() const override { return 61.0; }
    quint32 testPatternPixelRate() const override { return 500000000; }
    std::vector<VideoInputKey> genlockSources() const override { return {}; }
    VideoInputKey defaultGenlockSource() const override { return genlockSource; }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    bool isCanvasCapacityAllowed(const CanvasCapacity &) const override { return true; }
    CanvasCapacity defaultCanvasCapacity() const override { return canvasCapacity; }
    bool isLowLatencyRequired(const CanvasProperties &) const override { return lowLatencyRequired; }
    quint32 maximumFrameDelay() const override { return 5; }
    quint32 maximumStoredFrames() const override { return 4; }

    quint32 trunks = 1;
    VideoInputKey genlockSource{VideoInputKey::Internal, 0};
    CanvasCapacity canvasCapacity{QSize(1920, 1080), FrameRate(60, false)};
    bool lowLatencyRequired = false;
};
