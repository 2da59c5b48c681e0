#pragma once
// How the active video input is cropped and placed on the canvas: a source crop, a destination
// rectangle, a scaling mode and a scaler filter, and the effective crop and destination that
// update computes for a measured input size. The canvas is at most 4096 x 4096 pixels and no
// effective size is below 32. The video engine owns one and edits it from the user's settings;
// the pipeline copies it whole and recomputes it when it applies an input.
//
// A plain value; one thread at a time.

#include "zentavo_objects/VideoInputKey.h"

#include <cstdint>

namespace Hardware {

struct CropRect
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0; // 0: to the edge
    uint16_t height = 0;
    bool operator==(const CropRect &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

struct CanvasRect
{
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool operator==(const CanvasRect &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const CanvasRect &other) const { return !(*this == other); }
};

class InputPlacement
{
public:
    enum ScalingMode : uint32_t { OneToOne = 0, Fit = 1, Fill = 2, Stretch = 3 };
    static constexpr int CanvasSize = 4096;
    static constexpr int MinSize = 32;

    // Each setting marks the placement for recomputation (only while enabled, except the filter and
    // the enabled flag themselves) when it changes something.
    void setCrop(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void setDestination(int16_t x, int16_t y, uint16_t width, uint16_t height);
    // The destination as set, moved and resized; width and height held at 0 or more.
    void adjustDestination(int dx, int dy, int dw, int dh);
    void setScalingMode(uint32_t mode);
    void setScalerFilter(uint32_t filter);
    void setEnabled(bool enabled);

    // Recomputes the effective rectangles for an input of width x height; an unchanged size with
    // no setting changed keeps the last results.
    void update(uint16_t width, uint16_t height);

    CanvasRect effectiveCropRect() const { return effectiveCrop; }
    CanvasRect effectiveDestinationRect() const { return effectiveDestination; }
    CanvasRect baseDestinationRect() const { return baseDestination; }

    VideoInputKey key;
    uint32_t engineWord = 1; // the engine's; not read here
    uint8_t engineFlag = 0;
    double engineRate = 60.0;
    uint64_t engineValue = 0;
    CropRect crop;
    CanvasRect baseDestination;
    CanvasRect destination;
    uint32_t scalingMode = Stretch;
    uint8_t enabled = 0;
    uint32_t scalerFilter = 0; // 0 computed, 1 nearest neighbour, other values keep the loaded set
    CanvasRect effectiveCrop;
    CanvasRect effectiveDestination;
    uint8_t valid = 0;
    uint16_t lastInputWidth = 0;
    uint16_t lastInputHeight = 0;
    uint8_t dirty = 0;

private:
    void compute(uint16_t width, uint16_t height);
};

} // namespace Hardware
