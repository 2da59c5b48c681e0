#pragma once
// A thumbnailer of an input (region 0: SDI 0x4C1C0, HDMI 0x4C180, 0x40 bytes each): it reduces
// its input to a thumbnail that fits 96 x 54 pixels (scale 1) or 192 x 108 (scale 2), keeping the
// aspect ratio. Registers: 0 and 1 the source size, 3 and 4 the thumbnail size, 5 and 6 the whole
// reduction factors, 7 to 10 the reciprocals of the factors rounded up and down (18 fractional
// bits), 11 = 1 takes them.
//
// A source the thumbnail cannot be made from (a size of 0, or smaller than the thumbnail in
// either direction) is refused: sizes and registers stay as they were. Threads: the engine
// thread.

#include "hardware/VideoComponent.h"

#include <cstdint>
#include <optional>

namespace Nerin {

struct ThumbnailSize
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const ThumbnailSize &other) const { return width == other.width && height == other.height; }
};

// The largest size within scale x (96, 54) of the source's aspect ratio, truncated; none for a
// source of size 0 or one smaller than its thumbnail.
std::optional<ThumbnailSize> thumbnailFit(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t scale);

class Thumbnailer : public VideoComponent
{
public:
    static constexpr uint64_t SdiOffset = 0x4C1C0;
    static constexpr uint64_t HdmiOffset = 0x4C180;
    static constexpr uint32_t Bytes = 0x40;

    bool setSourceSize(uint32_t width, uint32_t height);
    // Level below 2 gives scale 1, else 2.
    void setScale(uint32_t level);

    uint32_t scale() const { return m_scale; }
    uint32_t sourceWidth() const { return m_sourceWidth; }
    uint32_t sourceHeight() const { return m_sourceHeight; }
    uint32_t thumbnailWidth() const { return m_thumbnailWidth; }
    uint32_t thumbnailHeight() const { return m_thumbnailHeight; }

private:
    bool recompute(uint32_t width, uint32_t height);

    uint32_t m_scale = 1;
    uint32_t m_sourceWidth = 0;
    uint32_t m_sourceHeight = 0;
    uint32_t m_thumbnailWidth = 0;
    uint32_t m_thumbnailHeight = 0;
};

} // namespace Nerin
