#pragma once
// Measured frame rates (Hz) per video input and the measured rate that the panel processor
// follows (misc_state array 9, object 4); -1.0 stands for unknown.
//
// Registered as "VideoTimingState" (129).

#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <map>

class VideoTimingState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 129; }
    static constexpr double UnknownRate = -1.0;

    VideoTimingState() = default;
    VideoTimingState(const VideoTimingState &) = default;
    VideoTimingState &operator=(const VideoTimingState &) = default;

    // Streams before version 404 start with the empty base block.
    void read(InStream &in) override;
    // A map block (tag 8): uint32 count, per entry in key order the key and a double; then the
    // double output rate.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // UnknownRate for an input never measured.
    double inputFrameRate(const VideoInputKey &key) const;
    void setInputFrameRate(const VideoInputKey &key, double rateHz) { inputFrameRates[key] = rateHz; }

    std::map<VideoInputKey, double> inputFrameRates;
    double outputFrameRate = UnknownRate;
};
