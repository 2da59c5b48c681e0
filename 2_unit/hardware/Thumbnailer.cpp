/*
 * Computes how large a thumbnail a video source gets and programs the reduction block for it.
 * thumbnailFit does the geometry on integers alone; recompute turns its result into factors and
 * reciprocals and writes them. Both public setters end in recompute, which remembers the last
 * accepted source size so that a change of scale can reapply it.
 */
#include "hardware/Thumbnailer.h"

namespace Nerin {

namespace {

constexpr uint64_t thumbThumbnailWidth = 96;
constexpr uint64_t thumbThumbnailHeight = 54;
constexpr uint32_t thumbReciprocalUnit = 0x3FFFF;

} // namespace

std::optional<ThumbnailSize> thumbnailFit(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t scale)
{
    if (sourceWidth == 0 || sourceHeight == 0)
        return std::nullopt;
    // Widened to 64 bits because the products below, up to 108 times a 32-bit size, can pass 32
    // bits.
    const uint64_t w = sourceWidth;
    const uint64_t h = sourceHeight;
    const uint64_t fitWidth = scale * thumbThumbnailWidth;
    const uint64_t fitHeight = scale * thumbThumbnailHeight;
    // The smaller of the two factors, in integers: a floating factor such as 54 / 1200 truncates a
    // line short (1200 x 0.045 = 53.99...).
    ThumbnailSize size;
    // Cross-multiplied comparison of fitHeight / h with fitWidth / w. At scale 1, 1920 x 1200
    // gives 103680 <= 115200, so the height is 54 and the width 1920 * 54 / 1200 = 86.
    if (fitHeight * w <= fitWidth * h) {
        size.height = uint32_t(fitHeight);
        size.width = uint32_t(w * fitHeight / h);
    } else {
        size.width = uint32_t(fitWidth);
        size.height = uint32_t(h * fitWidth / w);
    }
    // The block reduces by whole factors of at least 1 (and divides by them).
    if (size.width == 0 || size.height == 0 || size.width > sourceWidth || size.height > sourceHeight)
        return std::nullopt;
    return size;
}

bool Thumbnailer::recompute(uint32_t width, uint32_t height)
{
    const auto size = thumbnailFit(width, height, m_scale);
    if (!size)
        return false;
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_thumbnailWidth = size->width;
    m_thumbnailHeight = size->height;
    const uint32_t factorWidth = width / size->width;
    const uint32_t factorHeight = height / size->height;
    const uint32_t ceilWidth = (width + size->width - 1) / size->width;
    const uint32_t ceilHeight = (height + size->height - 1) / size->height;
    writeRegister(0, width);
    writeRegister(1, height);
    writeRegister(3, size->width);
    writeRegister(4, size->height);
    writeRegister(5, factorWidth);
    writeRegister(6, factorHeight);
    // For width 1920 and thumbnail width 86 the factors are 23 (up) and 22 (down), so registers 7
    // and 8 get 262143 / 23 = 11397 and 262143 / 22 = 11915.
    writeRegister(7, thumbReciprocalUnit / ceilWidth);
    writeRegister(8, thumbReciprocalUnit / factorWidth);
    writeRegister(9, thumbReciprocalUnit / ceilHeight);
    writeRegister(10, thumbReciprocalUnit / factorHeight);
    // Comes last, once the values it makes the block take are all written.
    writeRegister(11, 1);
    return true;
}

bool Thumbnailer::setSourceSize(uint32_t width, uint32_t height)
{
    return recompute(width, height);
}

void Thumbnailer::setScale(uint32_t level)
{
    const uint32_t scale = level < 2 ? 1 : 2;
    if (scale == m_scale)
        return;
    m_scale = scale;
    // Before the first accepted source the new scale is only stored; the next setSourceSize uses
    // it.
    if (m_sourceWidth != 0)
        recompute(m_sourceWidth, m_sourceHeight);
}

} // namespace Nerin
