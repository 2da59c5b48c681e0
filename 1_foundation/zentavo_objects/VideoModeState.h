#pragma once
// The overrides that the output shows instead of, or on top of, the video (misc_state array 9,
// object 0): a test pattern or stored frame, freeze, blackout, the seam-adjustment view of live
// video, and two further flags whose meaning the video processor settles.
//
// Registered as "VideoModeState" (115).

#include "zentavo_objects/TestPatternType.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <variant>

class VideoModeState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 115; }

    // A test pattern, or the number of a stored frame.
    using StillImage = std::variant<TestPatternType, quint32>;

    VideoModeState() = default;
    VideoModeState(const VideoModeState &) = default;
    VideoModeState &operator=(const VideoModeState &) = default;

    // Streams up to 426 hold the still image as a uint16 test pattern; up to 440 they lack the
    // first override flag and the fallback flag; before 404 they start with the empty base block.
    void read(InStream &in) override;
    // A variant block (tag 39): uint32 index (0 test pattern, 1 frame) and a uint8 pattern or a
    // uint32 frame; then bool test pattern, freeze, blackout, Mirel video, override flag 1 and the
    // fallback flag.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Shows the test pattern (or not) and clears the fallback flag.
    void setMode(bool enabled);
    void clearStillImage();
    // The first set of override flag 1, test pattern, freeze, blackout and Mirel video, in that
    // order, as 1; 0 when none is set.
    int overridePriority() const;

    bool overrideFlag = false;
    bool testPatternEnabled = false;
    StillImage stillImage = TestPatternType(0);
    bool fallbackFlag = false; // cleared whenever the test pattern flag is set
    bool freeze = false;
    bool blackout = false;
    bool mirelVideo = false;
};

// The still image as property values carry it.
using TestPatternTypeOrFrame = VideoModeState::StillImage;
Q_DECLARE_METATYPE(TestPatternTypeOrFrame)
